/*
 * Opens the terminal, waits on it and reads from it. A wait through pselect comes first, then one
 * bulk read that lands on the byte queue and is dated there. A signal ends espera_bytes early with
 * nada, whereas bytes_esperam and le_para_a_fila try again.
 */
#include "descritor_posix.h"

#include "pedidos_posix.h"
#include "tempo_posix.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/select.h>
#include <unistd.h>

namespace bissextos::interno {

int abre_dev_tty(int modo)
{
    int fd = open("/dev/tty", modo | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    if (fd <= STDERR_FILENO) {
        // A duplicate at 3 or above replaces a descriptor that landed on 0 to 2. If fcntl fails,
        // alto is -1, which passes the range check below and is returned as the failure.
        int alto = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        close(fd);
        fd = alto;
    }
    if (fd >= FD_SETSIZE) {
        close(fd);
        return -1;
    }
    return fd;
}

namespace {

// select on `fd` alone for up to `ms`: 1, 0, or -1 with errno.
int seleciona(int fd, int ms)
{
    fd_set leitura;
    FD_ZERO(&leitura);
    FD_SET(fd, &leitura);
    const timespec limite = limite_de(ms);
    return pselect(fd + 1, &leitura, nullptr, nullptr, &limite, nullptr);
}

} // namespace

fim_da_espera espera_bytes(int fd, int ms)
{
    const int k = seleciona(fd, ms);
    if (k > 0) return fim_da_espera::bytes;
    return k == 0 || errno == EINTR ? fim_da_espera::nada : fim_da_espera::falha;
}

bool bytes_esperam(int fd)
{
    int k;
    while ((k = seleciona(fd, 0)) < 0 && errno == EINTR) {}
    return k > 0;
}

bool le_para_a_fila(int fd, fila_bytes& fila)
{
    unsigned char* onde = fila_prepara_leitura(fila);
    for (;;) {
        ssize_t k = read(fd, onde, fila_livre(fila));
        if (k > 0) {
            fila_chegaram(fila, std::size_t(k), agora_ms());
            return true;
        }
        if (k < 0 && errno == EINTR) continue;
        return false;  // hang-up (0 or EIO) or another failure
    }
}

} // namespace bissextos::interno
