// Preloaded into the program under test: of two writes to a terminal, the
// first takes one byte and the next all it is given, by turns, as a
// terminal that is slow to drain its input may take less than it is given.
// A writer that does not go on from where a partial write stopped sends a
// request cut or doubled; one that asks for more than is left after it
// sends bytes past the request's end.
#include <dlfcn.h>
#include <unistd.h>

extern "C" ssize_t write(int fd, const void* bytes, size_t n)
{
    using tipo_write = ssize_t (*)(int, const void*, size_t);
    static const tipo_write real = reinterpret_cast<tipo_write>(dlsym(RTLD_NEXT, "write"));
    static bool um_byte = false;
    if (n > 1 && isatty(fd)) {
        um_byte = !um_byte;
        if (um_byte) n = 1;
    }
    return real(fd, bytes, n);
}
