// The key capabilities of a terminfo entry, read with the system's
// terminfo library (ncurses' libtinfo): setupterm, then tigetstr for every
// standard key capability and xterm's extended ones. Only teclas links it.
#include "terminfo_teclas.h"

#include <term.h>
#include <unistd.h>

namespace bissextos::interno {

terminfo_das_teclas le_terminfo(const char* termo)
{
    terminfo_das_teclas t;
    if (!termo || !*termo) {
        t.porque = "TERM nao definido";
        return t;
    }
    t.entrada = termo;
    // The descriptor is only for the window's size, which setupterm reads
    // and nothing here uses: standard output's does.
    int erro = 0;
    TERMINAL* antes = cur_term;
    const bool lido = setupterm(const_cast<char*>(termo), STDOUT_FILENO, &erro) == 0;
    if (!lido) {
        t.porque = erro == -1 ? "a base do terminfo nao foi achada" : "sem entrada para TERM=" + t.entrada;
        return t;
    }
    const auto guarda = [&](const char* nome) {
        const char* s = tigetstr(const_cast<char*>(nome));
        if (s && s != reinterpret_cast<const char*>(-1) && *s) t.teclas.push_back({nome, s});
    };
    for (const char* const* nome = strnames; *nome; ++nome)
        if (**nome == 'k') guarda(*nome);
    for (const std::string& nome : nomes_estendidos_de_teclas()) guarda(nome.c_str());
    del_curterm(cur_term);
    set_curterm(antes);
    t.lido = true;
    return t;
}

} // namespace bissextos::interno
