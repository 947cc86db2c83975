// The key reader under hostile and unlucky input, with the test playing the
// terminal: answers far longer than any key, an Escape typed beside an
// answer, a busy machine that keeps the program off the CPU between the
// bytes of one key, and signals the program has no reason to expect.
#include "dialogo.h"
#include "respostas_terminal.h"
#include "terminal.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/syscall.h>
#include <thread>

namespace {

// Answers longer than the decoder's window, however long, are passed over
// whole: not one of their digits types anything, and nothing of them is
// left for the shell.
TEST(hostil, respostas_longas_nao_digitam_nada)
{
    const std::string respostas[] = {
        "\x1b[?" + std::string(1100, '6') + "c",
        "\x1b[?1036;" + std::string(10000, '0') + "$y",
        "\x1b[?" + std::string(1 << 20, '1') + "c",
    };
    for (const std::string& resposta : respostas) {
        SCOPED_TRACE(resposta.size());
        programa_rodando p(com_termo("xterm-256color"));
        auto& t = p.t;
        ASSERT_NO_FATAL_FAILURE(ate_as_consultas(t));
        const std::size_t marca = t.saida.size();
        ASSERT_TRUE(digita(t, resposta, 60000));
        ASSERT_TRUE(digita(t, "01012000"));
        ASSERT_TRUE(espera_texto(t, relatorio(1, 0), 20000, marca));
        EXPECT_EQ(sem_pedidos(t.saida.substr(marca)), "01/01/2000\r\n" + relatorio(1, 0));
        ASSERT_TRUE(digita(t, "q"));
        ASSERT_TRUE(espera_fim(t));
        EXPECT_EQ(codigo_de_saida(t), 0);
        EXPECT_EQ(entrada_pendente(t), "");
    }
}

// Terminals never send an answer with an Alt prefix: an Escape typed just
// before an answer arrives is the Escape key (one bell), and Alt+[ is
// Alt+[ (two bells); the answer is still taken.
TEST(hostil, escape_junto_de_uma_resposta)
{
    const struct { const char* nome; std::string antes; std::string sinos; } casos[] = {
        {"Escape", "\x1b", "\a"},
        {"Alt+[", "\x1b[", "\a\a"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        programa_rodando p(com_termo("xterm-256color"));
        auto& t = p.t;
        ASSERT_NO_FATAL_FAILURE(ate_as_consultas(t));
        const std::size_t marca = t.saida.size();
        ASSERT_TRUE(digita(t, c.antes + resposta_xterm));
        ASSERT_TRUE(espera_texto(t, toma_xterm, 5000, marca)) << "the answer was taken";
        ASSERT_TRUE(digita(t, "01012000"));
        ASSERT_TRUE(espera_texto(t, relatorio(1, 0), 5000, marca));
        EXPECT_EQ(sem_pedidos(t.saida.substr(marca)), c.sinos + "01/01/2000\r\n" + relatorio(1, 0));
    }
    {   // typed ahead with the count: asked only once it is decided
        programa_rodando p(com_termo("xterm-kitty"));
        auto& t = p.t;
        ASSERT_TRUE(espera_texto(t, prompt_contagem));
        ASSERT_TRUE(digita(t, "1\r\x1b"));
        ASSERT_TRUE(espera_texto(t, consultas));
        ASSERT_TRUE(digita(t, resposta_kitty + "01012000"));
        ASSERT_TRUE(espera_texto(t, relatorio(1, 0)));
        EXPECT_NE(sem_pedidos(t.saida).find(prompt_data(1) + "\a01/01/2000\r\n"), std::string::npos);
    }
}

// Waits up to `ms` until the program waits in select, as it does for the
// rest of a key; false where /proc cannot tell (not Linux).
bool espera_em_select(pid_t pid, int ms)
{
    const auto fim = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < fim) {
        std::ifstream f("/proc/" + std::to_string(pid) + "/syscall");
        std::string primeiro;
        if (!(f >> primeiro)) return false;
        const long numero = primeiro == "running" ? -1 : std::stol(primeiro);
#ifdef SYS_select
        if (numero == SYS_select) return true;
#endif
#ifdef SYS_pselect6
        if (numero == SYS_pselect6) return true;
#endif
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return false;
}

// Alt+1 arrives as ESC, then 1 a few milliseconds later. A program kept off
// the CPU between the two (a SIGSTOP stands for the scheduler here) finds
// the 25 ms over when it runs again; the 1 is already waiting by then, and
// must still be read with its ESC: two bells, no digit.
TEST(hostil, escape_cujo_resto_ja_espera)
{
    programa_rodando p;
    auto& t = p.t;
    ASSERT_NO_FATAL_FAILURE(ate_a_primeira_data(t, "1"));
    for (int vez = 0; vez < 10; ++vez) {
        SCOPED_TRACE(vez);
        const std::size_t marca = t.saida.size();
        ASSERT_TRUE(digita(t, "\x1b"));
        if (!espera_em_select(t.pid, 5000)) GTEST_SKIP() << "no /proc/PID/syscall to see the wait";
        kill(t.pid, SIGSTOP);  // read, and waiting for the rest of its key
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(digita(t, "1"));
        std::this_thread::sleep_for(std::chrono::milliseconds(55));
        kill(t.pid, SIGCONT);
        ASSERT_TRUE(espera_texto(t, "\a\a", 5000, marca));
        bombeia(t, 50);
        EXPECT_EQ(t.saida.substr(marca), "\a\a") << "Alt+1 is 0 and 120: two bells";
    }
    ASSERT_TRUE(digita(t, "01012000"));
    ASSERT_TRUE(espera_texto(t, eco("01012000") + relatorio(1, 0)));
}

// Signals whose default is to do nothing (a resize, a child's end, urgent
// data, a continue) change nothing at all: no mode is put back and taken
// again, and keys typed meanwhile are not echoed by the terminal.
TEST(hostil, sinais_que_nada_fazem_nao_mexem_no_terminal)
{
    programa_rodando p(com_termo("xterm-256color"));
    auto& t = p.t;
    ASSERT_NO_FATAL_FAILURE(ate_as_consultas(t));
    ASSERT_TRUE(digita(t, resposta_xterm));
    ASSERT_TRUE(espera_texto(t, toma_xterm));
    const termios em_modo_tecla = modo_do_terminal(t);
    const std::size_t marca = t.saida.size();
    for (int sinal : {SIGWINCH, SIGCHLD, SIGURG, SIGCONT}) {
        kill(t.pid, sinal);
        ASSERT_TRUE(digita(t, "1"));
        ASSERT_TRUE(espera_entrada_lida(t));
        ASSERT_TRUE(digita(t, "\x7f"));
    }
    ASSERT_TRUE(digita(t, "01012000"));
    ASSERT_TRUE(espera_texto(t, relatorio(1, 0), 5000, marca));
    std::string esperado;
    for (int k = 0; k < 4; ++k) esperado += "1\b \b";
    EXPECT_EQ(t.saida.substr(marca), esperado + "01/01/2000\r\n" + relatorio(1, 0));
    EXPECT_FALSE(t.terminou);
    EXPECT_TRUE(modos_iguais(em_modo_tecla, modo_do_terminal(t)));
}

} // namespace
