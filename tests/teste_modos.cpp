// The keyboard modes asked of the terminal while dates are typed, with the
// test playing the terminal: it reads the requests off the screen and
// answers as kitty, as xterm, as a terminal that only answers the device
// attributes (zutty), late as over a slow link, or not at all.
#include "dialogo.h"
#include "respostas_terminal.h"
#include "terminal.h"
#include "terminal_lento.h"

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Types the count and, once the queries are on the screen, answers them.
void responde_as_consultas(terminal_teste& t, const std::string& resposta, const std::string& contagem = "1")
{
    ASSERT_NO_FATAL_FAILURE(digita_contagem(t, contagem));
    ASSERT_TRUE(espera_texto(t, consultas));
    EXPECT_EQ(t.saida.find(consultas), t.saida.rfind(consultas)) << "asked twice";
    EXPECT_EQ(t.saida.find(pede_versao), std::string::npos) << "bissextos asks the modes alone";
    if (!resposta.empty()) {
        ASSERT_TRUE(digita(t, resposta));
    }
}

// kitty: the disambiguate flag is pushed once it answers, Escape comes as
// CSI 27 u, and the end pops the flag and puts 1036 back off.
TEST(modos, kitty_empurra_e_tira_o_protocolo)
{
    programa_rodando p(com_termo("xterm-kitty"));
    auto& t = p.t;
    ASSERT_TRUE(espera_texto(t, prompt_contagem));
    const termios antes = modo_do_terminal(t);
    ASSERT_NO_FATAL_FAILURE(responde_as_consultas(t, resposta_kitty));
    ASSERT_TRUE(espera_texto(t, empurra_kitty));
    std::size_t marca = t.saida.size();
    // the mark's answer, then Escape and Ctrl+Backspace: a bell each
    ASSERT_TRUE(digita(t, marca_kitty + "\x1b[27u" "3\x1b[127;5u" "1"));
    ASSERT_TRUE(espera_texto(t, "\a3\a1/", 5000, marca));
    ASSERT_TRUE(digita(t, "122024\r"));
    ASSERT_TRUE(espera_fim(t));
    EXPECT_EQ(codigo_de_saida(t), 0);
    EXPECT_EQ(t.saida.find(nivel("2")), std::string::npos);
    EXPECT_EQ(depois_de(t, relatorio(1, 0)), devolve_kitty);
    EXPECT_TRUE(modos_iguais(antes, modo_do_terminal(t)));
}

// xterm: no kitty answer, a level told: modifyOtherKeys goes to 2 after the
// device attributes, and 1036 on where it was told off; once the level's
// own answer says 2, a bare 8 is Ctrl+Backspace (a bell, not an erase), and
// the end puts back the level it told and 1036 as it was.
TEST(modos, xterm_leva_o_nivel_2_e_o_devolve)
{
    for (const std::string estado : {"2", "1"}) {
        SCOPED_TRACE(estado);
        programa_rodando p(com_termo("xterm-256color"));
        auto& t = p.t;
        const std::string resposta = meta(estado) + nivel("0") + atributos_xterm;
        ASSERT_NO_FATAL_FAILURE(responde_as_consultas(t, resposta));
        ASSERT_TRUE(espera_texto(t, estado[0] == '2' ? toma_xterm : nivel_2));
        EXPECT_EQ(t.saida.find(liga_meta), estado[0] == '2' ? t.saida.rfind(liga_meta) : std::string::npos);
        std::size_t marca = t.saida.size();
        // the mark's answer, then Ctrl+Backspace and Ctrl+H (which erases)
        ASSERT_TRUE(digita(t, marca_nivel_2 + "1\x08" "2\x1b[27;5;104~"));
        ASSERT_TRUE(espera_texto(t, "1\a2/\b \b\b \b", 5000, marca));
        ASSERT_TRUE(digita(t, "5122024\r"));
        ASSERT_TRUE(espera_fim(t));
        EXPECT_EQ(codigo_de_saida(t), 0);
        EXPECT_EQ(t.saida.find(empurra_kitty), std::string::npos);
        EXPECT_EQ(depois_de(t, relatorio(1, 0)),
                  embrulhado(nivel("0") + (estado[0] == '2' ? desliga_meta : "")));
    }
}

// A terminal that answers only the device attributes (zutty, mlterm) tells
// no modifyOtherKeys level: level 2 is set all the same, with no mark, and
// the end resets the resource to the terminal's own initial value. Such a
// terminal may not have the mode at all (st, VTE), so a bare 8 still
// erases, as Ctrl+H. It told nothing of 1036, which stays as it was.
TEST(modos, sem_nivel_informado_leva_o_nivel_2_e_o_reinicia)
{
    programa_rodando p(com_termo("xterm"));
    auto& t = p.t;
    ASSERT_NO_FATAL_FAILURE(responde_as_consultas(t, resposta_zutty));
    ASSERT_TRUE(espera_texto(t, nivel_2_sem_marca));
    ASSERT_TRUE(digita(t, "1\x7f" "2\x08" "15\x1b[A" "122024\r"));
    ASSERT_TRUE(espera_fim(t));
    EXPECT_EQ(codigo_de_saida(t), 0);
    EXPECT_NE(t.saida.find("1\b \b2\b \b15/\a\a12/2024\r\n" + relatorio(1, 0)), std::string::npos);
    EXPECT_EQ(t.saida.find(empurra_kitty), std::string::npos);
    EXPECT_EQ(depois_de(t, relatorio(1, 0)), devolve_sem_nivel);
}

// Nothing is asked of a dumb terminal nor of the Linux console, whose
// parser takes CSI ? Ps m for its selection mask: not one ESC is written.
TEST(modos, terminais_a_que_nada_se_pede)
{
    for (const char* termo : {"dumb", "linux", "linux-16color", ""}) {
        SCOPED_TRACE(termo);
        programa_rodando p(com_termo(termo));
        auto& t = p.t;
        ASSERT_NO_FATAL_FAILURE(ate_a_primeira_data(t, "1"));
        ASSERT_TRUE(digita(t, "01012000"));
        ASSERT_TRUE(espera_texto(t, relatorio(1, 0)));
        ASSERT_TRUE(digita(t, "x"));
        ASSERT_TRUE(espera_fim(t));
        EXPECT_EQ(t.saida, prompt_contagem + "1\r\n" + prompt_data(1) + eco("01012000") + relatorio(1, 0));
    }
}

// A getch outside a hold takes the modes for the call and puts them back
// before it returns; the terminal is asked only once, and one that answers
// nothing is waited for only within the second after the queries, and has
// nothing changed.
TEST(modos, getch_fora_de_retencao)
{
    terminal_teste t = inicia_terminal(GETCH_AVULSO, com_termo("xterm"));
    ASSERT_TRUE(digita(t, "go\r"));
    ASSERT_TRUE(espera_texto(t, consultas));
    ASSERT_TRUE(digita(t, "a"));
    ASSERT_TRUE(espera_texto(t, consultas + "97\r\n"));
    ASSERT_TRUE(digita(t, "b\r"));
    ASSERT_TRUE(espera_texto(t, "b\r\npronto\r\n"));
    ASSERT_TRUE(espera_modo(t, false));
    ASSERT_TRUE(digita(t, "q"));
    ASSERT_TRUE(espera_fim(t));
    EXPECT_EQ(depois_de(t, "b\r\npronto\r\n"), "113\r\ndepois do fim -1\r\n");
    EXPECT_EQ(t.saida.find(consultas), t.saida.rfind(consultas));
    encerra(t);
}

// Keys typed while the line mode waits to come back for the answers still
// owed, among those answers: the answers are taken out, and the keys stay,
// in the order typed, for the next calls of getch.
TEST(modos, teclas_entre_as_respostas_do_fim_ficam_para_depois)
{
    terminal_teste t = inicia_terminal(GETCH_AVULSO, com_termo("xterm-256color"));
    ASSERT_TRUE(digita(t, "go\r"));
    ASSERT_TRUE(espera_texto(t, consultas));
    ASSERT_TRUE(digita(t, "a"));
    ASSERT_TRUE(digita(t, meta("2") + "b" + nivel("0") + "c\x1b[A" + atributos_xterm + "d"));
    ASSERT_TRUE(espera_texto(t, "97\r\n"));
    // Each call takes level 2 again, with its mark, which the terminal
    // answers; a line between keys; Up's two codes come from one call after
    // another.
    std::size_t marcas = t.saida.rfind(consultas) + consultas.size();
    const auto responde_as_marcas = [&] {
        for (std::size_t p; (p = t.saida.find(pede_nivel, marcas)) != std::string::npos;) {
            marcas = p + 1;
            ASSERT_TRUE(digita(t, marca_nivel_2));
        }
    };
    for (const char* codigos : {"98\r\n", "99\r\n", "0\r\npronto\r\n72\r\n", "100\r\n"}) {
        SCOPED_TRACE(codigos);
        const std::size_t marca = t.saida.size();
        ASSERT_TRUE(digita(t, "\r"));
        for (int vez = 0; !espera_texto(t, codigos, 10, marca); ++vez) {
            ASSERT_NO_FATAL_FAILURE(responde_as_marcas());
            ASSERT_LT(vez, 500) << "no " << codigos;
        }
    }
    ASSERT_TRUE(digita(t, "\r"));
    ASSERT_TRUE(espera_modo(t, false));
    ASSERT_TRUE(digita(t, "q"));
    for (int vez = 0; !espera_fim(t, 10); ++vez) {
        ASSERT_NO_FATAL_FAILURE(responde_as_marcas());
        ASSERT_LT(vez, 500) << "did not end";
    }
    EXPECT_EQ(sem_pedidos(depois_de(t, "97\r\n")),
              "\r\npronto\r\n98\r\n\r\npronto\r\n99\r\n\r\npronto\r\n0\r\npronto\r\n72\r\n\r\npronto\r\n"
              "100\r\n\r\npronto\r\n113\r\ndepois do fim -1\r\n");
    encerra(t);
}

enum class entrada_do_teste { tudo_adiantado, data_devagar, contagem_zero };

struct caso_lento {
    std::string nome;
    const std::string* resposta;
    int atraso_ms;
    entrada_do_teste entrada;
};

void PrintTo(const caso_lento& c, std::ostream* os) { *os << c.nome; }

class respostas_lentas : public testing::TestWithParam<caso_lento> {};

// Whatever the delay (within the second the end waits), no answer reaches
// the shell: after the end nothing is echoed and nothing waits in the input
// queue; every key gave its code and the termios mode is as found.
TEST_P(respostas_lentas, nada_chega_ao_shell)
{
    const caso_lento& c = GetParam();
    programa_rodando p(com_termo(c.resposta == &resposta_kitty ? "xterm-kitty" : "xterm-256color"));
    auto& t = p.t;
    terminal_lento lento{t, *c.resposta, c.atraso_ms};
    ASSERT_TRUE(lento.espera(prompt_contagem, 10000));
    const termios antes = modo_do_terminal(t);
    std::string esperado;
    switch (c.entrada) {
    case entrada_do_teste::tudo_adiantado:
        // count, date and last key in two writes, before any prompt shows
        ASSERT_TRUE(digita(t, "1\r"));
        ASSERT_TRUE(digita(t, "01012000q"));
        esperado = prompt_data(1) + eco("01012000") + relatorio(1, 0);
        break;
    case entrada_do_teste::data_devagar:
        ASSERT_TRUE(digita(t, "1\r"));
        ASSERT_TRUE(lento.espera(prompt_data(1), 10000));
        ASSERT_NO_FATAL_FAILURE(lento.digita_devagar("01012000q", 60));
        esperado = prompt_data(1) + eco("01012000") + relatorio(1, 0);
        break;
    case entrada_do_teste::contagem_zero:
        ASSERT_TRUE(digita(t, "0\r"));
        ASSERT_TRUE(lento.espera(relatorio(0, 0), 10000));
        lento.anda(300);
        ASSERT_TRUE(digita(t, "q"));
        esperado = relatorio(0, 0);
        break;
    }
    const auto ultima_tecla = relogio::now();
    ASSERT_TRUE(lento.espera_fim_respondendo(10000));
    const auto fim = relogio::now();
    EXPECT_EQ(codigo_de_saida(t), 0);
    EXPECT_NE(sem_pedidos(t.saida).find(esperado), std::string::npos) << "every key gives its code";
    if (c.resposta->empty()) {
        // a silent terminal costs at most the second after the queries
        EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(fim - ultima_tecla).count(), 1100);
    }
    const std::size_t no_fim = t.saida.size();
    // the terminal sends what it still owes, and it lands
    ASSERT_NO_FATAL_FAILURE(lento.entrega_o_que_deve());
    EXPECT_EQ(t.saida.substr(no_fim), "") << "echoed after the end";
    EXPECT_TRUE(modos_iguais(antes, modo_do_terminal(t)));
    EXPECT_EQ(entrada_pendente(t), "") << "left for the shell";
}

const std::string sem_resposta;

std::vector<caso_lento> casos_lentos()
{
    std::vector<caso_lento> casos;
    const struct { const char* nome; const std::string* resposta; } terminais[] = {
        {"xterm", &resposta_xterm}, {"kitty", &resposta_kitty}, {"calado", &sem_resposta}};
    const struct { const char* nome; entrada_do_teste e; } entradas[] = {
        {"tudo_adiantado", entrada_do_teste::tudo_adiantado},
        {"data_devagar", entrada_do_teste::data_devagar},
        {"contagem_zero", entrada_do_teste::contagem_zero}};
    for (const auto& term : terminais)
        for (int atraso : {50, 300, 600}) {
            if (term.resposta->empty() && atraso != 50) continue;  // a silent terminal has no delay
            for (const auto& e : entradas) {
                casos.push_back({std::string(term.nome) + "_" + std::to_string(atraso) + "ms_" + e.nome,
                                 term.resposta, atraso, e.e});
            }
        }
    return casos;
}

INSTANTIATE_TEST_SUITE_P(modos, respostas_lentas, testing::ValuesIn(casos_lentos()),
                         [](const testing::TestParamInfo<caso_lento>& i) { return i.param.nome; });

} // namespace
