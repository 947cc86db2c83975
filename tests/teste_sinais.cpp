// Signals from outside: every one that ends the process puts the terminal
// and its keyboard modes back first, and every stop puts them back for the
// shell and takes them again when the job goes on in front.
#include "dialogo.h"
#include "respostas_terminal.h"
#include "terminal.h"

#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Where the program is when the signal comes.
enum class momento {
    numa_data,      // two digits of a date typed
    no_relatorio,   // the report shown, the last key awaited
    com_os_modos,   // the terminal has answered and its mode is taken
};

struct caso_sinal {
    std::string nome;
    int sinal;
    const char* termo;
    momento quando;
};

void PrintTo(const caso_sinal& c, std::ostream* os) { *os << c.nome; }

// Types the count and, on a terminal that is asked, plays it: answers the
// queries, and the mark after the mode they make possible. Returns, in
// `mudanca`, the request that took the mode (empty on a dumb terminal).
void ate_os_modos(terminal_teste& t, const char* termo, const std::string& contagem, std::string& mudanca)
{
    ASSERT_NO_FATAL_FAILURE(digita_contagem(t, contagem));
    mudanca.clear();
    if (std::string(termo) == "dumb") return;
    const bool kitty = std::string(termo) == "xterm-kitty";
    ASSERT_TRUE(espera_texto(t, consultas));
    ASSERT_TRUE(digita(t, kitty ? resposta_kitty : resposta_xterm));
    mudanca = kitty ? empurra_kitty : toma_xterm;
    ASSERT_TRUE(espera_texto(t, mudanca));
    ASSERT_TRUE(digita(t, kitty ? marca_kitty : marca_nivel_2));
    // read before anything else happens: the terminal driver takes typed
    // bytes in a little later (its input queue shows them only then), and
    // bytes it took after a signal put the line mode back would be echoed
    bombeia(t, 50);
    ASSERT_TRUE(espera_entrada_lida(t));
}

std::string devolve_de(const char* termo)
{
    return std::string(termo) == "xterm-kitty" ? devolve_kitty : devolve_xterm;
}

class sinais_fatais : public testing::TestWithParam<caso_sinal> {};

// The process still ends by the same signal, with the line mode and the
// keyboard modes as they were found.
TEST_P(sinais_fatais, devolvem_o_terminal)
{
    const caso_sinal& c = GetParam();
    programa_rodando p(com_termo(c.termo));
    auto& t = p.t;
    ASSERT_TRUE(espera_texto(t, prompt_contagem));
    const termios antes = modo_do_terminal(t);
    std::string mudanca;
    ASSERT_NO_FATAL_FAILURE(ate_os_modos(t, c.termo, c.quando == momento::no_relatorio ? "0" : "1", mudanca));
    if (c.quando == momento::numa_data) {
        ASSERT_TRUE(digita(t, "12"));
        ASSERT_TRUE(espera_texto(t, "12/"));
    } else if (c.quando == momento::no_relatorio) {
        ASSERT_TRUE(espera_texto(t, relatorio(0, 0)));
    }
    ASSERT_TRUE(espera_modo(t, false));
    kill(t.pid, c.sinal);
    ASSERT_TRUE(espera_fim(t));
    EXPECT_EQ(codigo_de_saida(t), 128 + c.sinal);
    EXPECT_TRUE(modos_iguais(antes, modo_do_terminal(t)));
    if (!mudanca.empty()) {
        EXPECT_EQ(depois_de(t, mudanca), devolve_de(c.termo));
    }
}

std::vector<caso_sinal> casos_fatais()
{
    std::vector<caso_sinal> casos{
        {"sigterm_numa_data", SIGTERM, "dumb", momento::numa_data},
        {"sighup_no_relatorio", SIGHUP, "dumb", momento::no_relatorio},
        {"sigquit_no_relatorio", SIGQUIT, "dumb", momento::no_relatorio},
        {"sigint_no_relatorio", SIGINT, "dumb", momento::no_relatorio},
        {"sigsegv_no_relatorio", SIGSEGV, "dumb", momento::no_relatorio},
        {"sigterm_sob_o_kitty", SIGTERM, "xterm-kitty", momento::com_os_modos},
        {"sigterm_sob_o_xterm", SIGTERM, "xterm-256color", momento::com_os_modos},
        // signals no one expects a program like this to get
        {"sigio", SIGIO, "xterm-256color", momento::com_os_modos},
        {"sigrtmin", SIGRTMIN, "xterm-256color", momento::com_os_modos},
        {"sigrtmin_mais_5", SIGRTMIN + 5, "xterm-256color", momento::com_os_modos},
        {"sigrtmax", SIGRTMAX, "xterm-256color", momento::com_os_modos},
    };
#ifdef SIGPWR
    casos.push_back({"sigpwr", SIGPWR, "xterm-256color", momento::com_os_modos});
#endif
#ifdef SIGSTKFLT
    casos.push_back({"sigstkflt", SIGSTKFLT, "xterm-256color", momento::com_os_modos});
#endif
#ifdef SIGEMT
    casos.push_back({"sigemt", SIGEMT, "xterm-256color", momento::com_os_modos});
#endif
#ifdef SIGLOST
    casos.push_back({"siglost", SIGLOST, "xterm-256color", momento::com_os_modos});
#endif
    return casos;
}

INSTANTIATE_TEST_SUITE_P(sinais, sinais_fatais, testing::ValuesIn(casos_fatais()),
                         [](const testing::TestParamInfo<caso_sinal>& i) { return i.param.nome; });

class paradas : public testing::TestWithParam<caso_sinal> {};

// As a shell's job, stopped in the middle of a date: while it is stopped
// the terminal is as the shell had it (a plain SIGSTOP cannot be caught,
// and leaves it as it is); when it goes on, the key mode and the keyboard
// modes are taken again, the keys typed then are not echoed, and the date
// goes on where it was.
TEST_P(paradas, devolvem_e_retomam_o_terminal)
{
    const caso_sinal& c = GetParam();
    opcoes_terminal o = com_termo(c.termo);
    o.como_tarefa = true;
    programa_rodando p(o);
    auto& t = p.t;
    ASSERT_TRUE(espera_texto(t, prompt_contagem));
    const termios antes = modo_do_terminal(t);
    std::string mudanca;
    ASSERT_NO_FATAL_FAILURE(ate_os_modos(t, c.termo, "1", mudanca));
    ASSERT_TRUE(digita(t, "31"));
    ASSERT_TRUE(espera_texto(t, "31/"));
    ASSERT_TRUE(espera_modo(t, false));

    kill(t.pid, c.sinal);
    ASSERT_TRUE(espera_parada(t));
    if (c.sinal != SIGSTOP) {
        EXPECT_TRUE(modos_iguais(antes, modo_do_terminal(t)));
        if (!mudanca.empty()) {
            // written before the stop; the stop's report may come first
            EXPECT_TRUE(espera_texto(t, "31/" + devolve_de(c.termo), 5000));
            EXPECT_EQ(depois_de(t, "31/"), devolve_de(c.termo));
        }
    }

    const std::size_t marca = t.saida.size();
    kill(t.pid, SIGCONT);
    ASSERT_TRUE(espera_modo(t, false));
    if (!mudanca.empty()) {
        ASSERT_TRUE(espera_texto(t, toma_xterm, 5000, marca));
        ASSERT_TRUE(digita(t, marca_nivel_2));
    }
    ASSERT_TRUE(digita(t, "122024"));
    ASSERT_TRUE(espera_texto(t, relatorio(1, 0)));
    EXPECT_NE(sem_pedidos(t.saida).find("31/12/2024\r\n" + relatorio(1, 0)), std::string::npos);
    EXPECT_EQ(t.saida.find("122024"), std::string::npos) << "typed keys were echoed";
    ASSERT_TRUE(digita(t, "\r"));
    ASSERT_TRUE(espera_fim(t));
    EXPECT_EQ(codigo_de_saida(t), 0);
    EXPECT_TRUE(modos_iguais(antes, modo_do_terminal(t)));
    if (!mudanca.empty()) {
        EXPECT_EQ(depois_de(t, relatorio(1, 0)), devolve_de(c.termo));
    }
}

INSTANTIATE_TEST_SUITE_P(sinais, paradas,
                         testing::Values(caso_sinal{"sigtstp", SIGTSTP, "dumb", momento::numa_data},
                                         caso_sinal{"sigttin", SIGTTIN, "dumb", momento::numa_data},
                                         caso_sinal{"sigttou", SIGTTOU, "dumb", momento::numa_data},
                                         caso_sinal{"sigstop", SIGSTOP, "dumb", momento::numa_data},
                                         caso_sinal{"sigtstp_sob_o_xterm", SIGTSTP, "xterm-256color",
                                                    momento::numa_data}),
                         [](const testing::TestParamInfo<caso_sinal>& i) { return i.param.nome; });

// Two stops in the same date, each after an fg: the second still puts the
// terminal back as the shell had it, and takes the key mode again after it.
TEST(sinais, segunda_parada_depois_do_fg)
{
    opcoes_terminal o;
    o.como_tarefa = true;
    programa_rodando p(o);
    auto& t = p.t;
    ASSERT_TRUE(espera_texto(t, prompt_contagem));
    const termios antes = modo_do_terminal(t);
    ASSERT_NO_FATAL_FAILURE(ate_a_primeira_data(t, "1"));
    ASSERT_TRUE(espera_modo(t, false));
    for (const char* digitos : {"3", "1"}) {
        SCOPED_TRACE(digitos);
        kill(t.pid, SIGTSTP);
        ASSERT_TRUE(espera_parada(t));
        EXPECT_TRUE(modos_iguais(antes, modo_do_terminal(t))) << "stopped in the key mode";
        em_primeiro_plano(t);
        ASSERT_TRUE(espera_modo(t, false));
        ASSERT_TRUE(digita(t, digitos));
    }
    ASSERT_TRUE(digita(t, "122024\r"));
    ASSERT_TRUE(espera_fim(t));
    EXPECT_EQ(codigo_de_saida(t), 0);
    EXPECT_NE(t.saida.find("31/12/2024\r\n" + relatorio(1, 0)), std::string::npos);
    EXPECT_TRUE(modos_iguais(antes, modo_do_terminal(t)));
}

} // namespace
