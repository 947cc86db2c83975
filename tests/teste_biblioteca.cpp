// The key reader as a library in another program: nothing of it runs until
// the program calls it, and the program's own signal handlers keep working.
#include "terminal.h"

#include <csignal>
#include <gtest/gtest.h>
#include <string>

namespace {

// A program that links the reader and never calls it finds no terminal
// opened and no handler installed at the start of main, and leaves the
// terminal's mode and screen alone; once it calls getch, the reader works.
TEST(biblioteca, nada_acontece_ao_carregar)
{
    for (const bool chama : {false, true}) {
        SCOPED_TRACE(chama ? "then calls getch" : "never calls it");
        opcoes_terminal o;
        o.ambiente = {"TERM=xterm-256color"};
        if (chama) o.argumentos = {"chama"};
        terminal_teste t = inicia_terminal(SO_LIGADO, o);
        ASSERT_TRUE(espera_texto(t, "terminais abertos: 0, tratadores: 0\r\n"));
        if (chama) {
            ASSERT_TRUE(digita(t, "a"));
            ASSERT_TRUE(espera_texto(t, "tecla 97, ano_bissexto(2024) 1"));
        }
        ASSERT_TRUE(espera_fim(t));
        EXPECT_EQ(codigo_de_saida(t), 0);
        if (!chama) {
            EXPECT_EQ(t.saida, "terminais abertos: 0, tratadores: 0\r\n") << "written to the terminal";
        }
        EXPECT_TRUE(modo_do_terminal(t).c_lflag & ICANON);
        encerra(t);
    }
}

// With no terminal at all, getch gives -1 and the program's signals are
// left as they were: there is nothing to put back.
TEST(biblioteca, sem_terminal_nada_se_instala)
{
    terminal_teste t = inicia_sem_terminal(SO_LIGADO, "", {"chama"});
    ASSERT_TRUE(espera_fim(t));
    EXPECT_EQ(t.saida, "terminais abertos: 0, tratadores: 0\ntecla -1, ano_bissexto(2024) 1, tratadores: 0\n");
    EXPECT_EQ(codigo_de_saida(t), 0);
    encerra(t);
}

struct caso_tratador {
    const char* nome;
    int sinal;
};

void PrintTo(const caso_tratador& c, std::ostream* os) { *os << c.nome; }

class tratador_do_programa : public testing::TestWithParam<caso_tratador> {};

// A handler the program installed before its first call runs when its
// signal comes while getch waits, after the terminal is put back in line
// mode; then, since the program goes on, the key mode is taken again and
// the keys come as before.
TEST_P(tratador_do_programa, roda_depois_que_o_terminal_volta)
{
    const caso_tratador& c = GetParam();
    opcoes_terminal o;
    o.erros_por_pipe = true;
    o.argumentos = {c.nome};
    terminal_teste t = inicia_terminal(TRATADOR_PROPRIO, o);
    const termios antes = modo_de_um_terminal_novo();  // it takes the key mode at once
    ASSERT_TRUE(espera_texto(t, "pronto\r\n"));
    ASSERT_TRUE(espera_modo(t, false));
    kill(t.pid, c.sinal);
    for (int k = 0; k < 500 && t.saida_erros.find('\n') == std::string::npos; ++k) bombeia(t, 10);
    EXPECT_EQ(t.saida_erros, "tratador: modo de linha\n");
    ASSERT_TRUE(espera_modo(t, false)) << "the key mode taken again";
    ASSERT_TRUE(digita(t, "aq"));
    ASSERT_TRUE(espera_texto(t, "97\r\n113\r\n"));
    ASSERT_TRUE(espera_fim(t));
    EXPECT_EQ(codigo_de_saida(t), 0);
    EXPECT_TRUE(modos_iguais(antes, modo_do_terminal(t)));
    encerra(t);
}

// A handler the program installed without SA_RESTART breaks into the
// program's own read once the reader has put its own handler in (a getch
// outside a hold): the program sees EINTR, as it asked, not a read that
// goes on as if nothing had come.
TEST(biblioteca, tratador_sem_restart_interrompe_a_leitura)
{
    opcoes_terminal o;
    o.erros_por_pipe = true;
    o.argumentos = {"INT", "linha"};
    terminal_teste t = inicia_terminal(TRATADOR_PROPRIO, o);
    ASSERT_TRUE(espera_modo(t, false));
    ASSERT_TRUE(digita(t, "a"));
    ASSERT_TRUE(espera_texto(t, "97\r\n"));
    for (int k = 0; k < 1000 && !programa_espera_entrada(t); ++k) bombeia(t, 5);
    ASSERT_TRUE(programa_espera_entrada(t)) << "never reached its read";
    kill(t.pid, SIGINT);
    ASSERT_TRUE(espera_texto(t, "read: EINTR\r\n", 3000));
    ASSERT_TRUE(espera_fim(t));
    EXPECT_EQ(codigo_de_saida(t), 0);
    encerra(t);
}

INSTANTIATE_TEST_SUITE_P(biblioteca, tratador_do_programa,
                         testing::Values(caso_tratador{"INT", SIGINT}, caso_tratador{"TSTP", SIGTSTP},
                                         caso_tratador{"TERM", SIGTERM}),
                         [](const testing::TestParamInfo<caso_tratador>& i) { return std::string(i.param.nome); });

} // namespace
