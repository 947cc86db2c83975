// Preloaded into the program under test: each write to standard output is
// also recorded, whole, in the file BISSEXTOS_REGISTRO_ESCRITAS names, as
// its length, a colon and its bytes. The test sees what each write held:
// one per text on a terminal, the stream's buffer elsewhere.
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/uio.h>
#include <unistd.h>

namespace {

using tipo_write = ssize_t (*)(int, const void*, size_t);
using tipo_writev = ssize_t (*)(int, const iovec*, int);

tipo_write write_real()
{
    static const tipo_write real = reinterpret_cast<tipo_write>(dlsym(RTLD_NEXT, "write"));
    return real;
}

void registra(const std::string& bytes)
{
    const char* nome = std::getenv("BISSEXTOS_REGISTRO_ESCRITAS");
    if (!nome) return;
    const int fd = open(nome, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const std::string registro = std::to_string(bytes.size()) + ":" + bytes;
    if (write_real()(fd, registro.data(), registro.size()) < 0) {}
    close(fd);
}

} // namespace

extern "C" ssize_t write(int fd, const void* bytes, size_t n)
{
    const ssize_t k = write_real()(fd, bytes, n);
    if (fd == STDOUT_FILENO && k > 0) registra(std::string(static_cast<const char*>(bytes), size_t(k)));
    return k;
}

extern "C" ssize_t writev(int fd, const iovec* partes, int quantas)
{
    static const tipo_writev real = reinterpret_cast<tipo_writev>(dlsym(RTLD_NEXT, "writev"));
    const ssize_t k = real(fd, partes, quantas);
    if (fd == STDOUT_FILENO && k > 0) {
        std::string tudo;
        for (int i = 0; i < quantas; ++i) tudo.append(static_cast<const char*>(partes[i].iov_base), partes[i].iov_len);
        tudo.resize(size_t(k));
        registra(tudo);
    }
    return k;
}
