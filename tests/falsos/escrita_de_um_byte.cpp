// Preloaded into the program under test: a write to a terminal takes one
// byte at a time, as a terminal that is slow to drain its input may take
// less than it is given. A writer that does not go on from where a partial
// write stopped sends a request cut or doubled.
#include <dlfcn.h>
#include <unistd.h>

extern "C" ssize_t write(int fd, const void* bytes, size_t n)
{
    using tipo_write = ssize_t (*)(int, const void*, size_t);
    static const tipo_write real = reinterpret_cast<tipo_write>(dlsym(RTLD_NEXT, "write"));
    if (n > 1 && isatty(fd)) n = 1;
    return real(fd, bytes, n);
}
