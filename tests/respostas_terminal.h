// For the tests that play the terminal on a pseudo-terminal's master side:
// the requests and answers (pedidos_e_respostas.h), and reading them off
// the screen.
#pragma once

#include "dialogo.h"
#include "pedidos_e_respostas.h"
#include "terminal.h"

#include <string>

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

// Types the count 1 and waits for the queries that the first wait for a key
// sends; `antes`, if given, gets the terminal's mode as the program found it.
inline void ate_as_consultas(terminal_teste& t, termios* antes = nullptr)
{
    ASSERT_TRUE(espera_texto(t, prompt_contagem));
    if (antes) *antes = modo_do_terminal(t);
    ASSERT_NO_FATAL_FAILURE(digita_contagem(t, "1"));
    ASSERT_TRUE(espera_texto(t, consultas));
}

// What the screen received after the last position of `marca`.
inline std::string depois_de(const terminal_teste& t, const std::string& marca)
{
    std::size_t p = t.saida.rfind(marca);
    return p == std::string::npos ? "" : t.saida.substr(p + marca.size());
}
