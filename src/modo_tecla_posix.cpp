/*
 * Turns a saved termios into the key mode on a copy, so muda_modo can later put the original back.
 */
#include "modo_tecla_posix.h"

#include <cerrno>
#include <unistd.h>

namespace bissextos::interno {

termios modo_tecla_de(const termios& salvo)
{
    termios m = salvo;
    m.c_lflag &= ~tcflag_t(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
    m.c_iflag &= ~tcflag_t(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
    m.c_cc[VMIN] = 1;
    m.c_cc[VTIME] = 0;
    return m;
}

// _POSIX_VDISABLE is 0 on Linux but 0xff on macOS, where it would otherwise pass for a real key.
unsigned char apagar_de(const termios& m) { return m.c_cc[VERASE] == _POSIX_VDISABLE ? 0 : m.c_cc[VERASE]; }

bool le_modo(int fd, termios& m)
{
    int k;
    while ((k = tcgetattr(fd, &m)) != 0 && errno == EINTR) {}
    return k == 0;
}

bool muda_modo(int fd, const termios& m)
{
    for (;;) {
        // Success means at least one of the changes was made, not all.
        if (tcsetattr(fd, TCSANOW, &m) == 0) return true;
        if (errno != EINTR) return false;
    }
}

} // namespace bissextos::interno
