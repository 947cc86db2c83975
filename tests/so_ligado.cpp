// Links the key reader and, with no argument, never calls it: what it finds
// at the start of main is what its parent gave it, since nothing of the
// reader runs at load time: no terminal opened (no descriptor past the
// three standard ones is a terminal) and no signal handler installed. With
// an argument it then reads one key, to show the reader is really there,
// and counts the handlers again: the reader's are in only where there is a
// terminal to put back.
#include <bissextos/console.h>
#include <bissextos/data.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/select.h>
#include <unistd.h>

namespace {

int tratadores()
{
    int n = 0;
    for (int s = 1; s < 65; ++s) {
        struct sigaction a{};
        if (sigaction(s, nullptr, &a) != 0) continue;
        if ((a.sa_flags & SA_SIGINFO) || (a.sa_handler != SIG_DFL && a.sa_handler != SIG_IGN)) ++n;
    }
    return n;
}

} // namespace

int main(int argc, char**)
{
    int terminais = 0;
    for (int fd = 3; fd < FD_SETSIZE; ++fd)
        if (fcntl(fd, F_GETFD) != -1 && isatty(fd)) ++terminais;
    std::printf("terminais abertos: %d, tratadores: %d\n", terminais, tratadores());
    std::fflush(stdout);
    if (argc > 1) {
        const int tecla = getch();
        std::printf("tecla %d, ano_bissexto(2024) %d, tratadores: %d\n", tecla, ano_bissexto(2024), tratadores());
    }
    return 0;
}
