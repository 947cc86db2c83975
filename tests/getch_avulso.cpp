// A caller of getch that holds no key mode: each call must take the key
// mode and put the line mode back. Between keys it reads a line from
// standard input, in line mode; a 0 is followed at once by another call,
// for the second code. 'q' ends it; a getch in an exit handler, after the
// reader has closed the terminal, finds no terminal.
#include <bissextos/console.h>

#include <cstdio>
#include <cstdlib>

int main()
{
    std::atexit([] { std::printf("depois do fim %d\n", getch()); });
    char linha[256];
    if (!std::fgets(linha, sizeof linha, stdin)) return 1;
    for (;;) {
        std::printf("pronto\n");
        std::fflush(stdout);
        int tecla = getch();
        std::printf("%d\n", tecla);
        std::fflush(stdout);
        if (tecla == -1 || tecla == 'q') return 0;
        if (tecla != 0 && !std::fgets(linha, sizeof linha, stdin)) return 1;
    }
}
