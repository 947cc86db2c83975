// A program with a handler of its own for a signal (SIGINT, or the one its
// argument names: TSTP, TERM), installed before its first getch, then
// waiting for keys in a hold. The handler says on standard error how it
// found the terminal: in line mode ("modo de linha"), since the reader puts
// the terminal back before it hands the signal on, or not. Each key's code
// is a line; q ends it.
#include <bissextos/console.h>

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
    a.sa_flags = SA_RESTART;
    sigaction(sinal, &a, nullptr);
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
