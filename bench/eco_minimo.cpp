// The least a key-to-echo needs: the terminal without echo or line
// editing, one byte read, the same byte written back. Ctrl+C ends it.
#include <termios.h>
#include <unistd.h>

int main()
{
    termios antes, cru;
    if (tcgetattr(STDIN_FILENO, &antes) != 0) return 1;
    cru = antes;
    cru.c_lflag &= ~tcflag_t(ICANON | ECHO | ISIG | IEXTEN);
    cru.c_cc[VMIN] = 1;
    cru.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &cru);
    char c;
    while (read(STDIN_FILENO, &c, 1) == 1 && c != 3)
        if (write(STDOUT_FILENO, &c, 1) != 1) break;
    tcsetattr(STDIN_FILENO, TCSANOW, &antes);
    return 0;
}
