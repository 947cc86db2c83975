// The keyboard modes asked of the terminal while dates are typed, with the
// test playing the terminal: it reads the requests off the screen and
// answers as kitty, as xterm, as a terminal that only answers the device
// attributes (zutty), or not at all.
#include "dialogo.h"
#include "terminal.h"

#include <csignal>
#include <gtest/gtest.h>
#include <string>

namespace {

const std::string consultas = "\x1b[?1036$p\x1b[?4m\x1b[?1036h\x1b" "7\x1b[?u\x1b" "8\x1b[c";
const std::string empurra_kitty = "\x1b[>1u";
const std::string tira_kitty = "\x1b[<u";
const std::string nivel_2 = "\x1b[>4;2m";
const std::string meta_desligado = "\x1b[?1036l";

// The answers each kind of terminal gives to the queries.
const std::string resposta_kitty = "\x1b[?0u\x1b[?62;52c";
const std::string resposta_xterm = "\x1b[?1036;2$y\x1b[>4;0m\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";
const std::string resposta_zutty = "\x1b[?1;2c";

programa_rodando com_terminal(const char* term)
{
    opcoes_terminal o;
    o.ambiente.push_back(std::string("TERM=") + term);
    return programa_rodando(o);
}

// Types the count and, once the queries are on the screen, answers them.
void responde_as_consultas(terminal_teste& t, const std::string& resposta)
{
    ASSERT_NO_FATAL_FAILURE(digita_contagem(t, "1"));
    ASSERT_TRUE(espera_texto(t, consultas));
    EXPECT_EQ(t.saida.find(consultas), t.saida.rfind(consultas)) << "asked twice";
    if (!resposta.empty()) {
        ASSERT_TRUE(digita(t, resposta));
    }
}

// What the screen received after the last position of `marca`.
std::string depois_de(const terminal_teste& t, const std::string& marca)
{
    std::size_t p = t.saida.rfind(marca);
    return p == std::string::npos ? "" : t.saida.substr(p + marca.size());
}

// kitty: the disambiguate flag is pushed once it answers, Escape comes as
// CSI 27 u, and the end pops the flag and puts 1036 back off.
TEST(modos, kitty_empurra_e_tira_o_protocolo)
{
    programa_rodando p = com_terminal("xterm-kitty");
    auto& t = p.t;
    ASSERT_TRUE(espera_texto(t, prompt_contagem));
    const termios antes = modo_do_terminal(t);
    ASSERT_NO_FATAL_FAILURE(responde_as_consultas(t, resposta_kitty));
    ASSERT_TRUE(espera_texto(t, empurra_kitty));
    std::size_t marca = t.saida.size();
    ASSERT_TRUE(digita(t, "\x1b[27u" "3\x1b[127;5u" "1"));  // Escape, Ctrl+Backspace: a bell each
    ASSERT_TRUE(espera_texto(t, "\a3\a1/", 5000, marca));
    ASSERT_TRUE(digita(t, "122024\r"));
    ASSERT_TRUE(espera_fim(t));
    EXPECT_EQ(codigo_de_saida(t), 0);
    EXPECT_EQ(t.saida.find(nivel_2), std::string::npos);
    EXPECT_EQ(depois_de(t, relatorio(1, 0)), tira_kitty + meta_desligado);
    EXPECT_TRUE(modos_iguais(antes, modo_do_terminal(t)));
}

// xterm: no kitty answer, a level told: modifyOtherKeys goes to 2 after the
// device attributes, a bare 8 is then Ctrl+Backspace (a bell, not an
// erase), and the end puts back the level it told and 1036 as it was.
TEST(modos, xterm_leva_o_nivel_2_e_o_devolve)
{
    for (const char* meta : {"2", "1"}) {
        SCOPED_TRACE(meta);
        programa_rodando p = com_terminal("xterm-256color");
        auto& t = p.t;
        std::string resposta = resposta_xterm;
        resposta.replace(resposta.find(";2$y"), 4, std::string(";") + meta + "$y");
        ASSERT_NO_FATAL_FAILURE(responde_as_consultas(t, resposta));
        ASSERT_TRUE(espera_texto(t, nivel_2));
        std::size_t marca = t.saida.size();
        ASSERT_TRUE(digita(t, "1\x08" "2\x1b[27;5;104~"));  // Ctrl+Backspace, then Ctrl+H erases
        ASSERT_TRUE(espera_texto(t, "1\a2/\b \b\b \b", 5000, marca));
        ASSERT_TRUE(digita(t, "5122024\r"));
        ASSERT_TRUE(espera_fim(t));
        EXPECT_EQ(codigo_de_saida(t), 0);
        EXPECT_EQ(t.saida.find(empurra_kitty), std::string::npos);
        EXPECT_EQ(depois_de(t, relatorio(1, 0)), std::string("\x1b[>4;0m") + (meta[0] == '2' ? meta_desligado : ""));
    }
}

// A terminal that answers only the device attributes keeps its own
// modifyOtherKeys level: there is nothing known to put back. One that
// answers nothing at all sees no delay: keys typed before any answer are
// read as always.
TEST(modos, sem_resposta_nada_muda_alem_de_1036)
{
    for (const std::string& resposta : {resposta_zutty, std::string()}) {
        SCOPED_TRACE(resposta.empty() ? "none" : "zutty");
        programa_rodando p = com_terminal("xterm");
        auto& t = p.t;
        ASSERT_NO_FATAL_FAILURE(responde_as_consultas(t, resposta));
        ASSERT_TRUE(digita(t, "1\x08" "15\x1b[A" "122024\r"));
        ASSERT_TRUE(espera_fim(t));
        EXPECT_EQ(codigo_de_saida(t), 0);
        EXPECT_NE(t.saida.find("1\b \b15/\a\a12/2024\r\n" + relatorio(1, 0)), std::string::npos);
        EXPECT_EQ(t.saida.find(nivel_2), std::string::npos);
        EXPECT_EQ(t.saida.find(empurra_kitty), std::string::npos);
        EXPECT_EQ(depois_de(t, relatorio(1, 0)), meta_desligado);
    }
}

// Every way out puts the modes back with the termios mode: a fatal signal,
// and a stop, after which going on takes them again.
TEST(modos, sinais_devolvem_os_modos)
{
    {
        programa_rodando p = com_terminal("xterm-kitty");
        auto& t = p.t;
        ASSERT_TRUE(espera_texto(t, prompt_contagem));
        const termios antes = modo_do_terminal(t);
        ASSERT_NO_FATAL_FAILURE(responde_as_consultas(t, resposta_kitty));
        ASSERT_TRUE(espera_texto(t, empurra_kitty));
        kill(t.pid, SIGTERM);
        ASSERT_TRUE(espera_fim(t));
        EXPECT_EQ(codigo_de_saida(t), 128 + SIGTERM);
        EXPECT_EQ(depois_de(t, empurra_kitty), tira_kitty + meta_desligado);
        EXPECT_TRUE(modos_iguais(antes, modo_do_terminal(t)));
    }
    {
        opcoes_terminal o;
        o.como_tarefa = true;
        o.ambiente.push_back("TERM=xterm-256color");
        programa_rodando p(o);
        auto& t = p.t;
        ASSERT_NO_FATAL_FAILURE(responde_as_consultas(t, resposta_xterm));
        ASSERT_TRUE(espera_texto(t, nivel_2));
        kill(t.pid, SIGTSTP);
        ASSERT_TRUE(espera_parada(t));
        EXPECT_EQ(depois_de(t, nivel_2), "\x1b[>4;0m" + meta_desligado);
        std::size_t marca = t.saida.size();
        kill(t.pid, SIGCONT);
        ASSERT_TRUE(espera_texto(t, "\x1b[?1036h" + nivel_2, 5000, marca));
        ASSERT_TRUE(digita(t, "01011900\r"));
        ASSERT_TRUE(espera_fim(t));
        EXPECT_EQ(codigo_de_saida(t), 0);
        EXPECT_EQ(depois_de(t, relatorio(0, 1)), "\x1b[>4;0m" + meta_desligado);
    }
}

// A getch outside a hold takes the modes for the call and puts them back
// before it returns; the terminal is asked only once, and one that answers
// nothing is waited for only once.
TEST(modos, getch_fora_de_retencao)
{
    opcoes_terminal o;
    o.ambiente.push_back("TERM=xterm");
    terminal_teste t = inicia_terminal(GETCH_AVULSO, o);
    ASSERT_TRUE(digita(t, "go\r"));
    ASSERT_TRUE(espera_texto(t, consultas));
    ASSERT_TRUE(digita(t, "a"));
    ASSERT_TRUE(espera_texto(t, meta_desligado + "97\r\n"));
    ASSERT_TRUE(digita(t, "b\r"));
    ASSERT_TRUE(espera_texto(t, "pronto\r\n\x1b[?1036h"));
    ASSERT_TRUE(digita(t, "q"));
    ASSERT_TRUE(espera_fim(t));
    EXPECT_EQ(depois_de(t, "b\r\npronto\r\n"), "\x1b[?1036h" + meta_desligado + "113\r\n");
    EXPECT_EQ(t.saida.find(consultas), t.saida.rfind(consultas));
    encerra(t);
}

} // namespace
