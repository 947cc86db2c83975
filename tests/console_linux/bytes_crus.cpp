// What a terminal sends, byte for byte: the standard input in raw mode,
// each byte written in hex on a line of its own, up to Ctrl+C alone in a
// read. The console check compares these with the codes teclas shows.
#include <termios.h>
#include <unistd.h>

#include <cstdio>

int main()
{
    termios antes{};
    if (tcgetattr(STDIN_FILENO, &antes) != 0) return 1;
    termios cru = antes;
    cfmakeraw(&cru);
    if (tcsetattr(STDIN_FILENO, TCSANOW, &cru) != 0) return 1;
    unsigned char b[256];
    for (;;) {
        const ssize_t n = read(STDIN_FILENO, b, sizeof b);
        if (n <= 0 || (n == 1 && b[0] == 3)) break;
        for (ssize_t i = 0; i < n; ++i) std::printf("%02x\n", b[i]);
        std::fflush(stdout);
    }
    tcsetattr(STDIN_FILENO, TCSANOW, &antes);
    return 0;
}
