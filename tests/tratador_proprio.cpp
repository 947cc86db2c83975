// A program with a handler of its own for a signal (SIGINT, or the one its
// argument names: TSTP, TERM), installed before its first getch, then
// waiting for keys in a hold. The handler says on standard error how it
// found the terminal: in line mode ("modo de linha"), since the reader puts
// the terminal back before it hands the signal on, or not. Each key's code
// is a line; q ends it.
//   With a second argument, "linha": its handler asks for no restart of
// the calls it breaks into; it reads one key with getch outside a hold,
// then a line with read(), and says whether the signal broke into it
// ("read: EINTR") or what it read.
#include <bissextos/console.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <termios.h>
#include <unistd.h>

namespace {

void tratador(int)
{
    termios m{};
    const bool linha = tcgetattr(STDIN_FILENO, &m) == 0 && (m.c_lflag & ICANON);
    const char* diz = linha ? "tratador: modo de linha\n" : "tratador: modo de teclas\n";
    if (write(STDERR_FILENO, diz, std::strlen(diz)) < 0) {}
}

} // namespace

int main(int argc, char** argv)
{
    int sinal = SIGINT;
    if (argc > 1 && std::strcmp(argv[1], "TSTP") == 0) sinal = SIGTSTP;
    if (argc > 1 && std::strcmp(argv[1], "TERM") == 0) sinal = SIGTERM;
    struct sigaction a{};
    a.sa_handler = tratador;
    sigemptyset(&a.sa_mask);
    const bool linha = argc > 2 && std::strcmp(argv[2], "linha") == 0;
    a.sa_flags = linha ? 0 : SA_RESTART;
    sigaction(sinal, &a, nullptr);
    if (linha) {
        std::printf("%d\n", getch());
        std::fflush(stdout);
        char b[64];
        const ssize_t k = read(STDIN_FILENO, b, sizeof b);
        if (k < 0 && errno == EINTR) std::printf("read: EINTR\n");
        else std::printf("read: %d\n", int(k));
        return 0;
    }
    modo_tecla_retido modo;
    std::printf("pronto\n");
    std::fflush(stdout);
    for (int c = 0; c != 'q' && c != -1;) {
        c = getch();
        std::printf("%d\n", c);
        std::fflush(stdout);
    }
    return 0;
}
