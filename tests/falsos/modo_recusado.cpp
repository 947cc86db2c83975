// Preloaded into the program under test: the key reader's own terminal
// (a descriptor above the standard ones) refuses to be read or changed, as
// BISSEXTOS_MODO_RECUSADO says: "le" (tcgetattr fails) or "muda"
// (tcsetattr fails), with EIO, as a terminal that went away would. The
// standard streams keep theirs, so the count is still read in line mode.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <termios.h>

namespace {

bool recusa(int fd, const char* o_que)
{
    const char* modo = std::getenv("BISSEXTOS_MODO_RECUSADO");
    return fd > 2 && modo && std::strcmp(modo, o_que) == 0;
}

} // namespace

extern "C" int tcgetattr(int fd, termios* modo)
{
    if (recusa(fd, "le")) {
        errno = EIO;
        return -1;
    }
    using tipo = int (*)(int, termios*);
    static const tipo real = reinterpret_cast<tipo>(dlsym(RTLD_NEXT, "tcgetattr"));
    return real(fd, modo);
}

extern "C" int tcsetattr(int fd, int quando, const termios* modo)
{
    if (recusa(fd, "muda")) {
        errno = EIO;
        return -1;
    }
    using tipo = int (*)(int, int, const termios*);
    static const tipo real = reinterpret_cast<tipo>(dlsym(RTLD_NEXT, "tcsetattr"));
    return real(fd, quando, modo);
}
