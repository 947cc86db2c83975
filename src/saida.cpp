#include "saida.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

void confere_escrita(const char* programa)
{
    if (!std::cout.fail()) return;
    // The stream keeps no cause; the failed write's errno is still the last
    // one set, since every call after it succeeded.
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
