// What the dialogue of bissextos puts on the screen, and the steps every
// test of it takes, for the tests that run it on a pseudo-terminal.
#pragma once

#include "terminal.h"
#include "textos_dialogo.h"

#include <gtest/gtest.h>
#include <string>

inline const std::string programa = BISSEXTOS;
inline const std::string prompt_contagem = na_tela(texto_contagem);

inline std::string prompt_data(int n) { return na_tela(texto_data(n)); }

// What the field shows for a date typed as eight digits.
inline std::string eco(const std::string& d) { return na_tela(texto_eco(d)); }

inline std::string relatorio(int bix, long nao) { return na_tela(texto_relatorio(bix, nao)); }

struct programa_rodando {
    terminal_teste t;
    explicit programa_rodando(const opcoes_terminal& o = {}) : t(inicia_terminal(programa, o)) {}
    ~programa_rodando() { encerra(t); }
};

// Types the count at its prompt.
inline void digita_contagem(terminal_teste& t, const std::string& contagem)
{
    ASSERT_TRUE(espera_texto(t, prompt_contagem));
    ASSERT_TRUE(digita(t, contagem + "\r"));
}

// Types the count and waits until the first date is asked for.
inline void ate_a_primeira_data(terminal_teste& t, const std::string& contagem)
{
    ASSERT_NO_FATAL_FAILURE(digita_contagem(t, contagem));
    ASSERT_TRUE(espera_texto(t, prompt_data(1)));
}

