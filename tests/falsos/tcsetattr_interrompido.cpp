// Preloaded into the program under test: its first tcsetattr() fails with
// EINTR and changes nothing, as on systems where a job just brought to the
// front sees its first mode change interrupted. Later calls are real.
#include <cerrno>
#include <dlfcn.h>
#include <termios.h>

extern "C" int tcsetattr(int fd, int quando, const termios* modo)
{
    static bool primeira = true;
    if (primeira) {
        primeira = false;
        errno = EINTR;
        return -1;
    }
    using tipo_tcsetattr = int (*)(int, int, const termios*);
    tipo_tcsetattr real = reinterpret_cast<tipo_tcsetattr>(dlsym(RTLD_NEXT, "tcsetattr"));
    return real(fd, quando, modo);
}
