// The key inspector, and suspending and resuming the key mode as a shell's
// job.
#include "terminal.h"

#include <csignal>
#include <gtest/gtest.h>

namespace {

TEST(teclas, mostra_um_codigo_por_linha_e_acaba_no_ctrl_c)
{
    terminal_teste t = inicia_terminal(TECLAS);
    ASSERT_TRUE(espera_modo(t, false));
    // typed ahead in one write: shown by the program, never echoed by the terminal
    ASSERT_TRUE(digita(t, std::string("a\x1b[A\x1b" "b\x7f\x08\r") + '\0' + "\x1b[15;5~\xc3\xa7\x1b[1;5Pz\x03" "q"));
    ASSERT_TRUE(espera_fim(t));
    EXPECT_EQ(t.saida, "97\r\n0\r\n72\r\n0\r\n48\r\n8\r\n8\r\n13\r\n0\r\n3\r\n0\r\n98\r\n231\r\n0\r\n94\r\n"
                       "122\r\n3\r\n");
    EXPECT_EQ(codigo_de_saida(t), 0);
    encerra(t);
}

TEST(teclas, sem_terminal_de_controle_mostra_menos_um)
{
    terminal_teste t = inicia_sem_terminal(TECLAS, "");
    ASSERT_TRUE(espera_fim(t));
    EXPECT_EQ(t.saida, "-1\n");
    EXPECT_NE(codigo_de_saida(t), 0);
    encerra(t);
}

// SIGTSTP from outside, as a shell's job: the terminal is put back while
// the program is stopped, and the key mode is taken again when it goes on.
TEST(suspensao, devolve_o_terminal_parado_e_retoma_ao_continuar)
{
    opcoes_terminal o;
    o.como_tarefa = true;
    terminal_teste t = inicia_terminal(BISSEXTOS, o);
    ASSERT_TRUE(espera_texto(t, "Digite o numero de datas"));
    const termios antes = modo_do_terminal(t);
    ASSERT_TRUE(digita(t, "1\r"));
    ASSERT_TRUE(espera_texto(t, "Digite a data 1 :"));
    ASSERT_TRUE(digita(t, "31"));
    ASSERT_TRUE(espera_texto(t, "31/"));
    ASSERT_TRUE(espera_modo(t, false));

    kill(t.pid, SIGTSTP);
    ASSERT_TRUE(espera_parada(t));
    EXPECT_TRUE(modos_iguais(antes, modo_do_terminal(t)));

    kill(t.pid, SIGCONT);
    ASSERT_TRUE(espera_modo(t, false));
    ASSERT_TRUE(digita(t, "122024"));
    ASSERT_TRUE(espera_texto(t, "31/12/2024\r\n\r\nBisextos: 1\r\nNao bisextos: 0"));
    EXPECT_EQ(t.saida.find("122024"), std::string::npos) << "typed keys were echoed";

    // stopped again, by a plain SIGSTOP this time: SIGCONT still takes the key mode back
    kill(t.pid, SIGSTOP);
    ASSERT_TRUE(espera_parada(t));
    kill(t.pid, SIGCONT);
    ASSERT_TRUE(espera_modo(t, false));
    ASSERT_TRUE(digita(t, "\r"));
    ASSERT_TRUE(espera_fim(t));
    EXPECT_EQ(codigo_de_saida(t), 0);
    EXPECT_TRUE(modos_iguais(antes, modo_do_terminal(t)));
    encerra(t);
}

} // namespace
