// bissextos: asks how many dates follow, takes each one through the masked
// entry field until it is a real date, and tells how many fall in a leap
// year and how many in a common year.
#include "contagem.h"
#include "saida.h"

#include <bissextos/console.h>
#include <bissextos/data.h>

#include <cstdlib>
#include <iostream>

namespace {

const char* const nome = "bissextos";

// The keyboard is the program's own before main runs, apart from standard
// input: the count may come from a file or a pipe, the keys still come from
// the terminal.
[[maybe_unused]] const bool teclado_aberto = abre_console();

// cout flushes after every write on a terminal, so each prompt and echo is
// on the screen before the next key is awaited; cin is tied to cout, so
// reading the count flushes the prompt in any case.
void prepara_fluxos()
{
    std::ios::sync_with_stdio(false);
    if (saida_e_terminal()) std::cout << std::unitbuf;
}

// A key for the date field; when the keyboard cannot be read there is no
// date to wait for, and the program ends instead of ringing the bell for
// ever (the console module puts the terminal back on the way out).
int tecla_da_data()
{
    int tecla = getch();
    if (tecla == -1) {
        std::cerr << "\nbissextos: o teclado do terminal nao pode ser lido; "
                     "a data nao pode ser digitada\n";
        std::exit(EXIT_FAILURE);
    }
    return tecla;
}

} // namespace

int main()
{
    prepara_fluxos();

    std::cout << "\nDigite o numero de datas";
    descarrega_escrita(nome);
    int n;
    if (!le_contagem(std::cin, n)) {
        std::cerr << "bissextos: o numero de datas nao pode ser lido; digite um numero inteiro "
                     "de -2147483648 a 2147483647 (0x para hexadecimal, 0 inicial para octal)\n";
        return EXIT_FAILURE;
    }

    modo_tecla_retido modo;
    tipodata dt;
    int i = 0;
    int bix = 0;
    while (i < n) {
        std::cout << "\nDigite a data " << i + 1 << " :";
        confere_escrita(nome);
        le_data(dt, tecla_da_data);
        confere_escrita(nome);
        if (!valida_data(dt)) continue;
        if (ano_bissexto(dt.ano) == 1) ++bix;
        ++i;
    }
    std::cout << "\nBisextos: " << bix;
    std::cout << "\nNao bisextos: " << n - bix;
    descarrega_escrita(nome);
    getch();
    return 0;
}
