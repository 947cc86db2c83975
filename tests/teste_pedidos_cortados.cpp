// A way back the terminal takes only in part, at a stop (a terminal that
// stops taking bytes in the middle of it, so the handler gives it up): when
// the job comes back, whatever the program writes next reaches the screen,
// as a VT-style parser shows it, at every point the way back can be cut,
// and the keyboard modes end as they were found.
#include "congelamento.h"
#include "dialogo.h"
#include "parser_vt.h"
#include "respostas_terminal.h"
#include "terminal.h"
#include "terminal_lento.h"

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct caso_corte {
    bool kitty;
    std::vector<std::size_t> cortes;  // how many bytes of the way back each stop gets across
};

void PrintTo(const caso_corte& c, std::ostream* os)
{
    *os << (c.kitty ? "kitty" : "xterm");
    for (std::size_t k : c.cortes) *os << " " << k;
}

std::vector<caso_corte> cortes()
{
    std::vector<caso_corte> v;
    for (bool kitty : {false, true}) {
        const std::size_t tamanho = (kitty ? devolve_kitty : devolve_xterm).size();
        for (std::size_t k = 1; k < tamanho; ++k) v.push_back({kitty, {k}});
    }
    // two stops in a row, each cut
    for (const std::vector<std::size_t>& duas : {std::vector<std::size_t>{3, 3}, {5, 2}, {9, 12}, {1, 7}})
        v.push_back({false, duas});
    for (const std::vector<std::size_t>& duas : {std::vector<std::size_t>{3, 3}, {5, 2}}) v.push_back({true, duas});
    return v;
}

class pedidos_cortados : public testing::TestWithParam<caso_corte> {};

TEST_P(pedidos_cortados, o_que_vem_depois_aparece)
{
#ifdef TERMINAL_QUE_CONGELA
    const caso_corte& c = GetParam();
    const congelamento congela;
    ASSERT_FALSE(congela.arquivo.empty());
    opcoes_terminal o = com_termo(c.kitty ? "xterm-kitty" : "xterm-256color");
    o.como_tarefa = true;
    o.argumentos = {"-c"};
    congela.poe_em(o, TERMINAL_QUE_CONGELA);
    terminal_teste t = inicia_terminal(TECLAS, o);
    terminal_lento lento{t, c.kitty ? resposta_kitty : resposta_xterm, 0};
    ASSERT_TRUE(lento.espera(c.kitty ? empurra_kitty : toma_xterm, 10000));
    lento.anda(100);  // the mark answered
    for (std::size_t k : c.cortes) {
        congela.apos(long(k));
        kill(t.pid, SIGTSTP);
        ASSERT_TRUE(espera_parada(t));
        lento.anda(500);  // the terminal takes bytes again
        em_primeiro_plano(t);
        ASSERT_TRUE(espera_modo(t, false));
        lento.anda(100);
    }
    ASSERT_TRUE(digita(t, "\x1bOP\x03"));  // F1, then Ctrl+C
    ASSERT_TRUE(lento.espera_fim_respondendo(10000));
    EXPECT_EQ(codigo_de_saida(t), 0);
    const std::string mostrado = texto_mostrado(t.saida);
    EXPECT_NE(mostrado.find("0\r\n59\r\n3\r\n"), std::string::npos)
        << "the screen shows \"" << escapado(mostrado) << "\" of \"" << escapado(t.saida) << "\"";
    // A cut is ended once, by the first write after it. (A second stop's
    // cut point may already be behind it: at most one CAN a stop.)
    const std::ptrdiff_t cans = std::count(t.saida.begin(), t.saida.end(), '\x18');
    EXPECT_GE(cans, 1) << escapado(t.saida);
    EXPECT_LE(cans, std::ptrdiff_t(c.cortes.size())) << escapado(t.saida);
    lento.modos_como_encontrados();
    encerra(t);
#else
    GTEST_SKIP() << "no preloaded library here";
#endif
}

// A stop while the first queries are only half taken by a terminal that
// pauses (for less than a handler waits on it): the handler, whose own
// way back is empty, finishes them before the job stops, so the shell's
// prompt is shown, not taken for the rest of a sequence.
TEST(pedidos_cortados_na_parada, consultas_pela_metade_acabam_antes_de_parar)
{
#ifdef TERMINAL_QUE_CONGELA
    const congelamento congela;
    ASSERT_FALSE(congela.arquivo.empty());
    congela.apos(5);  // the first request: 5 bytes, then a pause
    opcoes_terminal o = com_termo("xterm-256color");
    o.como_tarefa = true;
    o.argumentos = {"-c"};
    congela.poe_em(o, TERMINAL_QUE_CONGELA);
    o.ambiente.push_back("BISSEXTOS_CONGELA_MS=140");
    terminal_teste t = inicia_terminal(TECLAS, o);
    ASSERT_TRUE(espera_texto(t, consultas.substr(0, 5)));
    kill(t.pid, SIGTSTP);
    ASSERT_TRUE(espera_parada(t));
    bombeia(t, 100);
    EXPECT_EQ(texto_mostrado(t.saida + "$ "), "$ ") << escapado(t.saida);
    em_primeiro_plano(t);
    ASSERT_TRUE(espera_modo(t, false));
    ASSERT_TRUE(digita(t, "\x03"));
    ASSERT_TRUE(espera_fim(t));
    EXPECT_EQ(codigo_de_saida(t), 0);
    EXPECT_EQ(texto_mostrado(t.saida), "3\r\n");
    encerra(t);
#else
    GTEST_SKIP() << "no preloaded library here";
#endif
}

INSTANTIATE_TEST_SUITE_P(bordas, pedidos_cortados, testing::ValuesIn(cortes()),
                         [](const testing::TestParamInfo<caso_corte>& i) {
                             std::string n = i.param.kitty ? "kitty" : "xterm";
                             for (std::size_t k : i.param.cortes) n += "_" + std::to_string(k);
                             return n;
                         });

} // namespace
