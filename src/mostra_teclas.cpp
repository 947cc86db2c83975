// teclas: shows the codes the key reader returns for each key pressed, one
// per line, in decimal. Ctrl+C (code 3) ends it, once shown.
#include "console.h"
#include "saida.h"

#include <cstdlib>
#include <iostream>

int main()
{
    std::ios::sync_with_stdio(false);
    if (saida_e_terminal()) std::cout << std::unitbuf;

    modo_tecla_retido modo;
    int anterior = -1;
    for (;;) {
        int tecla = getch();
        std::cout << tecla << '\n';
        confere_escrita("teclas");
        if (tecla == -1) {
            std::cerr << "teclas: o teclado do terminal nao pode ser lido\n";
            return EXIT_FAILURE;
        }
        // A 3 right after a 0 is the second code of Ctrl+2, not Ctrl+C.
        if (tecla == 3 && anterior != 0) {
            descarrega_escrita("teclas");
            return 0;
        }
        anterior = tecla;
    }
}
