/* Prints the codes of each key pressed, a line a key, until q: a key with
 * two codes (an arrow, an F-key, Alt with a key) gives 0 and its second
 * code on one line. Built with find_package(bissextos) or with pkg-config:
 *   cc teclas.c $(pkg-config --cflags --libs --static bissextos-console) */
#include <bissextos/console.h>

#include <stdio.h>

int main(void)
{
    if (!retem_modo_tecla()) {
        fprintf(stderr, "teclas: o teclado do terminal nao pode ser lido\n");
        return 1;
    }
    printf("Aperte as teclas; q termina.\n");
    fflush(stdout);
    for (;;) {
        int c = getch();
        if (c == -1) break;
        if (c == 0) printf("0 %d\n", getch());
        else printf("%d\n", c);
        fflush(stdout);
        if (c == 'q') break;
    }
    solta_modo_tecla();
    return 0;
}
