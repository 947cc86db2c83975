// What the console asks of a terminal, and what terminals answer, for the
// tests that play the terminal on a pseudo-terminal's master side.
#pragma once

#include "terminal.h"

#include <string>

// Every request goes between a save and a restore of the cursor.
inline std::string embrulhado(const std::string& pedidos) { return "\x1b" "7" + pedidos + "\x1b" "8"; }

inline const std::string consultas = embrulhado("\x1b[?1036$p\x1b[?4m\x1b[?1036h\x1b[?u\x1b[c") + "\x1b[K";
inline const std::string empurra_kitty = embrulhado("\x1b[>1u");
inline const std::string nivel_2 = embrulhado("\x1b[>4;2m");
inline const std::string meta_ligado = embrulhado("\x1b[?1036h");
inline const std::string meta_desligado = embrulhado("\x1b[?1036l");
inline const std::string devolve_kitty = embrulhado("\x1b[<u\x1b[?1036l");
inline const std::string devolve_xterm = embrulhado("\x1b[>4;0m\x1b[?1036l");

// The answers each kind of terminal gives to the queries.
inline const std::string resposta_kitty = "\x1b[?0u\x1b[?62;52c";
inline const std::string resposta_xterm = "\x1b[?1036;2$y\x1b[>4;0m\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";
inline const std::string resposta_zutty = "\x1b[?64;1;9;15;21;22c";

inline opcoes_terminal com_termo(const char* term)
{
    opcoes_terminal o;
    o.ambiente.push_back(std::string("TERM=") + term);
    return o;
}

// The screen without the requests: each between ESC 7 and ESC 8, the
// queries followed by an erase to the end of the line.
inline std::string sem_pedidos(std::string tela)
{
    for (std::size_t p; (p = tela.find("\x1b" "7")) != std::string::npos;) {
        std::size_t f = tela.find("\x1b" "8", p);
        if (f == std::string::npos) break;
        f += 2;
        if (tela.compare(f, 3, "\x1b[K") == 0) f += 3;
        tela.erase(p, f - p);
    }
    return tela;
}

// What the screen received after the last position of `marca`.
inline std::string depois_de(const terminal_teste& t, const std::string& marca)
{
    std::size_t p = t.saida.rfind(marca);
    return p == std::string::npos ? "" : t.saida.substr(p + marca.size());
}
