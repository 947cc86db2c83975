// bissextos as a shell's job: stopped, sent to the background and back, and
// ending under a storm of signals. The terminal must always be left as the
// shell had it whenever the program is not the one reading it.
#include "dialogo.h"
#include "terminal.h"

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

opcoes_terminal como_tarefa()
{
    opcoes_terminal o;
    o.como_tarefa = true;
    return o;
}

// Stopped, then sent on in the background with bg: the terminal is the
// shell's, in its line mode, for as long as the program is not in front.
// Its next read stops it again; after fg it takes the key mode and the
// date goes on where it was.
TEST(tarefa, em_segundo_plano_nao_toma_o_terminal)
{
    programa_rodando p(como_tarefa());
    auto& t = p.t;
    ASSERT_TRUE(espera_texto(t, prompt_contagem));
    const termios antes = modo_do_terminal(t);
    ASSERT_NO_FATAL_FAILURE(ate_a_primeira_data(t, "1"));
    ASSERT_TRUE(digita(t, "12"));
    ASSERT_TRUE(espera_texto(t, "12/"));
    ASSERT_TRUE(espera_modo(t, false));

    kill(t.pid, SIGTSTP);
    ASSERT_TRUE(espera_parada(t));
    em_segundo_plano(t);
    ASSERT_TRUE(espera_parada(t));  // its read in the background: SIGTTIN
    bombeia(t, 100);
    EXPECT_TRUE(modos_iguais(antes, modo_do_terminal(t)));

    em_primeiro_plano(t);
    ASSERT_TRUE(espera_modo(t, false));
    ASSERT_TRUE(digita(t, "032000\r"));
    ASSERT_TRUE(espera_fim(t));
    EXPECT_EQ(codigo_de_saida(t), 0);
    EXPECT_NE(t.saida.find("12/03/2000\r\n" + relatorio(1, 0)), std::string::npos);
    EXPECT_TRUE(modos_iguais(antes, modo_do_terminal(t)));
}

// Sent to the background with bg while it waits, with select, for the rest
// of a key (an ESC, while the terminal's answers are owed): it puts the
// terminal back for the shell and waits on without reading, so nothing
// stops it. Given the front again with no SIGCONT of its own, it takes the
// key mode back by itself before it reads: the date after it is not echoed.
TEST(tarefa, de_volta_a_frente_sem_sigcont)
{
    opcoes_terminal o = como_tarefa();
    o.ambiente.push_back("TERM=xterm-256color");
    programa_rodando p(o);
    auto& t = p.t;
    ASSERT_TRUE(espera_texto(t, prompt_contagem));
    const termios antes = modo_do_terminal(t);
    ASSERT_NO_FATAL_FAILURE(digita_contagem(t, "1"));
    ASSERT_TRUE(espera_texto(t, "\x1b[c"));  // the queries, which this terminal leaves unanswered
    const std::size_t antes_do_escape = t.saida.size();
    ASSERT_TRUE(digita(t, "\x1b"));
    em_segundo_plano(t);
    ASSERT_TRUE(espera_modo(t, true));
    EXPECT_TRUE(modos_iguais(antes, modo_do_terminal(t)));
    a_frente_sem_sigcont(t);
    ASSERT_TRUE(espera_modo(t, false));
    // The Escape is decided once its wait is up: a digit typed before that
    // would make it Alt with the digit.
    ASSERT_TRUE(espera_texto(t, "\a", 5000, antes_do_escape));
    const std::size_t marca = t.saida.size();
    ASSERT_TRUE(digita(t, "01012000"));
    ASSERT_TRUE(espera_texto(t, relatorio(1, 0), 10000, marca));
    EXPECT_EQ(t.saida.find("01012000"), std::string::npos) << "typed keys were echoed";
    ASSERT_TRUE(digita(t, "q"));
    ASSERT_TRUE(espera_fim(t));
    EXPECT_EQ(codigo_de_saida(t), 0);
    EXPECT_TRUE(modos_iguais(antes, modo_do_terminal(t)));
}

// A process that does nothing but send SIGCONT to `alvo`, a few
// microseconds apart: back to back, each signal would come in while the
// handler for the one before still runs, and the program (slower still
// under the sanitizers) would never get on with ending.
pid_t rajada_de_sigcont(pid_t alvo)
{
    pid_t p = fork();
    if (p == 0) {
        const timespec pausa{0, 20000};
        for (;;) {
            if (kill(alvo, SIGCONT) != 0) _exit(0);
            nanosleep(&pausa, nullptr);
        }
    }
    return p;
}

// SIGCONT arriving at any moment while the program ends, the last key
// typed and the terminal being put back, must never leave the key mode
// behind. Another process sends them as fast as it can, on another CPU;
// over many runs some land inside every step of the ending.
TEST(tarefa, rajada_de_sigcont_no_fim_nao_deixa_o_modo_de_tecla)
{
    const int rodadas = 100;
    int deixado = 0, outros = 0;
    // Under the sanitizers, the leak check at the end stops the process
    // with ptrace, and a storm of signals keeps it from ever finishing.
    opcoes_terminal o;
    const char* asan = std::getenv("ASAN_OPTIONS");
    o.ambiente.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":detect_leaks=0");
    for (int k = 0; k < rodadas; ++k) {
        programa_rodando p(o);
        auto& t = p.t;
        ASSERT_TRUE(espera_texto(t, prompt_contagem));
        const termios antes = modo_do_terminal(t);
        ASSERT_NO_FATAL_FAILURE(digita_contagem(t, "0"));
        ASSERT_TRUE(espera_texto(t, relatorio(0, 0)));
        ASSERT_TRUE(espera_modo(t, false));
        pid_t rajada = rajada_de_sigcont(t.pid);
        ASSERT_GT(rajada, 0);
        ASSERT_TRUE(digita(t, "x"));
        bool fim = espera_fim(t);
        kill(rajada, SIGKILL);
        waitpid(rajada, nullptr, 0);
        ASSERT_TRUE(fim);
        if (codigo_de_saida(t) != 0) ++outros;
        if (!modos_iguais(antes, modo_do_terminal(t))) ++deixado;
    }
    EXPECT_EQ(deixado, 0) << "runs that left the key mode behind, of " << rodadas;
    EXPECT_EQ(outros, 0);
}

} // namespace
