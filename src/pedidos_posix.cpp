// The requests to the terminal, written on a descriptor of their own that
// never blocks: a terminal that stops reading (a stalled link, a paused
// pane) must not hold a signal handler, nor the main flow with the handled
// signals blocked.
#include "pedidos_posix.h"

#include "sinais_posix.h"

#include <cerrno>
#include <ctime>
#include <sys/select.h>
#include <unistd.h>

namespace bissextos::interno {

namespace {

// A request being written: the bytes not yet taken by the terminal, and
// where the count of those taken is kept for its writer.
struct escrita {
    const char* bytes = nullptr;
    std::size_t resta = 0;
    std::size_t* escritos = nullptr;
};

struct estado_pedidos {
    int fd = -1;      // /dev/tty, opened to write without blocking; or -1
    escrita em_curso; // a request the terminal has not taken whole yet
};

estado_pedidos pedidos;

} // namespace

long long agora_ms()
{
    timespec agora;
    clock_gettime(CLOCK_MONOTONIC, &agora);
    return agora.tv_sec * 1000LL + agora.tv_nsec / 1000000;
}

namespace {

// How long a signal handler waits on a terminal that takes no more bytes
// (a stalled link, a paused pane) before it gives a request up: the signal
// must still end or stop the program, with the line mode put back.
constexpr int espera_escrita_no_tratador_ms = 150;

// Writes what is left of the request in course (safe inside a handler).
// The descriptor never blocks. Inside a handler the wait for the terminal
// to take more is bounded; in the main flow, which writes with the handled
// signals blocked, they are let in while it waits, and one that comes
// takes over: its handler writes what is left before its own requests.
void escreve_em_curso()
{
    const bool limitado = num_tratador() || !mascara_livre();
    const long long limite = agora_ms() + espera_escrita_no_tratador_ms;
    while (pedidos.em_curso.resta > 0) {
        const ssize_t k = write(pedidos.fd, pedidos.em_curso.bytes, pedidos.em_curso.resta);
        if (k > 0) {
            pedidos.em_curso.bytes += k;
            pedidos.em_curso.resta -= std::size_t(k);
            *pedidos.em_curso.escritos += std::size_t(k);
            continue;
        }
        if (k < 0 && errno == EINTR) continue;
        if (k >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) break;  // the terminal is gone
        fd_set escrita_pronta;
        FD_ZERO(&escrita_pronta);
        FD_SET(pedidos.fd, &escrita_pronta);
        if (limitado) {
            const long long resta = limite - agora_ms();
            if (resta <= 0) break;
            timeval t{time_t(resta / 1000), suseconds_t((resta % 1000) * 1000)};
            select(pedidos.fd + 1, nullptr, &escrita_pronta, nullptr, &t);
        } else if (pselect(pedidos.fd + 1, nullptr, &escrita_pronta, nullptr, nullptr, mascara_livre()) < 0 &&
                   errno == EINTR) {
            break;  // a handler ran, and wrote what it could of the rest
        }
    }
    pedidos.em_curso = {};
}

} // namespace

std::size_t escreve_no_terminal(const pedido_terminal& pedido)
{
    if (pedidos.fd < 0) return 0;
    if (pedidos.em_curso.resta > 0) escreve_em_curso();
    std::size_t escritos = 0;
    if (pedido.n == 0) return escritos;
    pedidos.em_curso = {pedido.bytes, pedido.n, &escritos};
    escreve_em_curso();
    return escritos;
}


void abre_pedidos(int fd) { pedidos.fd = fd; }

bool pedidos_abertos() { return pedidos.fd >= 0; }

void fecha_pedidos()
{
    if (pedidos.fd >= 0) close(pedidos.fd);
    pedidos.fd = -1;
}

} // namespace bissextos::interno
