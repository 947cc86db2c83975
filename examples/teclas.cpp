// Prints the codes of each key pressed, a line a key, until q, as
// teclas.c does, with the hold of the key mode as a scope's.
#include <bissextos/console.h>

#include <iostream>

int main()
{
    modo_tecla_retido modo;
    if (!modo.retido) {
        std::cerr << "teclas: o teclado do terminal nao pode ser lido\n";
        return 1;
    }
    std::cout << "Aperte as teclas; q termina." << std::endl;
    for (int c = 0; c != 'q';) {
        c = getch();
        if (c == -1) return 1;
        if (c == 0) std::cout << "0 " << getch() << std::endl;
        else std::cout << c << std::endl;
    }
}
