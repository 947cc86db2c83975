// Preloaded into the program under test: standard output refuses every
// write with EPERM, the smallest errno there is (as a file a security
// module keeps from being written would).
#include <cerrno>
#include <dlfcn.h>
#include <sys/uio.h>
#include <unistd.h>

extern "C" ssize_t write(int fd, const void* bytes, size_t n)
{
    using tipo_write = ssize_t (*)(int, const void*, size_t);
    static const tipo_write real = reinterpret_cast<tipo_write>(dlsym(RTLD_NEXT, "write"));
    if (fd == STDOUT_FILENO) {
        errno = EPERM;
        return -1;
    }
    return real(fd, bytes, n);
}

extern "C" ssize_t writev(int fd, const iovec* partes, int n)
{
    using tipo_writev = ssize_t (*)(int, const iovec*, int);
    static const tipo_writev real = reinterpret_cast<tipo_writev>(dlsym(RTLD_NEXT, "writev"));
    if (fd == STDOUT_FILENO) {
        errno = EPERM;
        return -1;
    }
    return real(fd, partes, n);
}
