#include "saida.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

void confere_escrita(const char* programa)
{
    if (!std::cout.fail()) return;
    // The stream keeps no cause. errno is the failed write's only if
    // nothing set it since (descarrega_escrita clears it before its flush;
    // after other calls it may be another's): EIO when it is 0.
    const int erro = errno != 0 ? errno : EIO;
    std::cerr << programa << ": erro de escrita: " << std::strerror(erro) << '\n';
    std::exit(EXIT_FAILURE);
}

void descarrega_escrita(const char* programa)
{
    errno = 0;
    std::cout.flush();
    confere_escrita(programa);
}
