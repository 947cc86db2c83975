// getch and the key-mode hold, the same on every platform: the hold counts
// its holders, and a getch outside any hold takes the key mode for itself.
// The terminal is opened at the first call of any of them, never before.
#include "console_plataforma.h"

namespace {

namespace plataforma = bissextos::interno::plataforma;

int retencoes = 0;

} // namespace

int getch()
{
    int c;
    if (plataforma::codigo_pronto(c)) return c;
    if (!plataforma::abre()) return -1;
    const bool so_esta_chamada = retencoes == 0;
    if (so_esta_chamada && !plataforma::entra_modo_tecla()) return -1;
    c = plataforma::proxima_tecla();
    if (so_esta_chamada) plataforma::sai_modo_tecla();
    return c;
}

bool retem_modo_tecla()
{
    if (retencoes == 0 && (!plataforma::abre() || !plataforma::entra_modo_tecla())) return false;
    ++retencoes;
    return true;
}

void solta_modo_tecla()
{
    if (retencoes > 0 && --retencoes == 0) plataforma::sai_modo_tecla();
}

bool abre_console() { return plataforma::abre(); }

namespace bissextos::interno {

void inspeciona_teclas() { plataforma::inspeciona(); }
origem_da_tecla origem_da_ultima_tecla() { return plataforma::origem(); }
situacao_console situacao_do_console(bool espera) { return plataforma::situacao(espera); }
void ao_mudar_os_modos(void (*aviso)()) { plataforma::ao_mudar_os_modos(aviso); }

} // namespace bissextos::interno
