// getch and the key-mode hold, the same on every platform: the hold counts
// its holders, and a getch outside any hold takes the key mode for itself.
#include "console.h"

#include "console_plataforma.h"

namespace {

int retencoes = 0;

} // namespace

int getch()
{
    int c;
    if (plataforma::codigo_pronto(c)) return c;
    if (!plataforma::legivel()) return -1;
    const bool so_esta_chamada = retencoes == 0;
    if (so_esta_chamada && !plataforma::entra_modo_tecla()) return -1;
    c = plataforma::proxima_tecla();
    if (so_esta_chamada) plataforma::sai_modo_tecla();
    return c;
}

bool retem_modo_tecla()
{
    if (retencoes == 0 && !plataforma::entra_modo_tecla()) return false;
    ++retencoes;
    return true;
}

void solta_modo_tecla()
{
    if (retencoes > 0 && --retencoes == 0) plataforma::sai_modo_tecla();
}

void inspeciona_teclas() { plataforma::inspeciona(); }
origem_da_tecla origem_da_ultima_tecla() { return plataforma::origem(); }
std::vector<std::string> descreve_o_console() { return plataforma::descreve(); }
