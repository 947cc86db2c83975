// A terminal's answers where they are not what they seem, with the test
// playing the terminal: stale answers sent before anything was asked,
// requests echoed back, answers cut or sent in 8-bit form, keys typed
// before the terminal has read a mode change, sequences that never end, and
// a terminal that stops reading the program's output.
#include "dialogo.h"
#include "respostas_terminal.h"
#include "terminal.h"
#include "terminal_lento.h"

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace {

void dorme(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Types the date, then the last key, and checks the end: the report after
// exactly the date, the modes put back as `devolve`, the termios mode as
// found, nothing left for the shell.
void termina_com_a_data(terminal_teste& t, const termios& antes, std::size_t marca, const std::string& devolve)
{
    ASSERT_TRUE(digita(t, "01012000"));
    ASSERT_TRUE(espera_texto(t, relatorio(1, 0), 10000, marca));
    ASSERT_TRUE(digita(t, "q"));
    ASSERT_TRUE(espera_fim(t));
    EXPECT_EQ(codigo_de_saida(t), 0);
    EXPECT_EQ(sem_pedidos(t.saida.substr(marca)), eco("01012000") + relatorio(1, 0));
    EXPECT_EQ(depois_de(t, relatorio(1, 0)), devolve);
    EXPECT_TRUE(modos_iguais(antes, modo_do_terminal(t)));
    EXPECT_EQ(entrada_pendente(t), "");
}

// xterm's answers with its level told as `nivel` (its CSI > 4 ; n m).
std::string xterm_com_nivel(const std::string& nivel)
{
    std::string r = resposta_xterm;
    r.replace(r.find("\x1b[>4;0m"), 7, nivel);
    return r;
}

// Plays xterm through the queries and the mark after level 2, with its
// answers as `resposta` and the mark's as `marca_do_nivel`; then the date,
// and the end puts the level back as `devolvido`.
void com_o_nivel_2_ate_o_fim(const std::string& resposta, const std::string& marca_do_nivel,
                             const std::string& devolvido)
{
    programa_rodando p(com_termo("xterm-256color"));
    auto& t = p.t;
    termios antes;
    ASSERT_NO_FATAL_FAILURE(ate_as_consultas(t, &antes));
    const std::size_t marca = t.saida.size();
    ASSERT_TRUE(digita(t, resposta));
    ASSERT_TRUE(espera_texto(t, toma_xterm, 5000, marca));
    ASSERT_TRUE(digita(t, marca_do_nivel));
    ASSERT_NO_FATAL_FAILURE(termina_com_a_data(t, antes, marca, devolve_nivel(devolvido)));
}

// A device-attributes answer already waiting before the queries (a shell
// prompt's query answered late) is nobody's answer to us: no mode is taken
// before the queries, the level put back is the one the queries' answer
// tells, and the end still waits for the real answers on a slow link.
TEST(respostas_estranhas, antigas_nao_contam)
{
    {
        programa_rodando p(com_termo("xterm-256color"));
        auto& t = p.t;
        ASSERT_TRUE(espera_texto(t, prompt_contagem));
        const termios antes = modo_do_terminal(t);
        ASSERT_TRUE(digita(t, "1\r" + atributos_xterm));
        ASSERT_TRUE(espera_texto(t, consultas));
        EXPECT_EQ(t.saida.find("\x1b[>4"), std::string::npos) << "a level set before the queries";
        std::size_t marca = t.saida.size();
        ASSERT_TRUE(digita(t, xterm_com_nivel("\x1b[>4;1m")));
        ASSERT_TRUE(espera_texto(t, toma_xterm, 5000, marca));
        ASSERT_TRUE(digita(t, marca_nivel_2));
        ASSERT_NO_FATAL_FAILURE(termina_com_a_data(t, antes, marca, devolve_nivel("1")));
    }
    {   // on a slow link
        programa_rodando p(com_termo("xterm-256color"));
        auto& t = p.t;
        terminal_lento lento{t, resposta_xterm, 300};
        ASSERT_TRUE(lento.espera(prompt_contagem, 10000));
        const termios antes = modo_do_terminal(t);
        ASSERT_TRUE(digita(t, "1\r" + atributos_xterm));
        ASSERT_TRUE(digita(t, "01012000q"));
        ASSERT_TRUE(lento.espera_fim_respondendo(10000));
        EXPECT_EQ(codigo_de_saida(t), 0);
        const std::size_t no_fim = t.saida.size();
        ASSERT_NO_FATAL_FAILURE(lento.entrega_o_que_deve());
        EXPECT_EQ(t.saida.substr(no_fim), "") << "echoed after the end";
        EXPECT_TRUE(modos_iguais(antes, modo_do_terminal(t)));
        EXPECT_EQ(entrada_pendente(t), "") << "left for the shell";
    }
}

// A terminal that sends every request back before it answers (a line with
// echo on): the echoes are not answers, so no kitty protocol is pushed
// where there is none, and the level put back is the one the terminal told.
TEST(respostas_estranhas, pedidos_ecoados_nao_contam)
{
    const std::string calado;
    const struct { const char* termo; const std::string* resposta; std::string devolve; } casos[] = {
        {"xterm-256color", &resposta_xterm, devolve_xterm},
        {"xterm-kitty", &resposta_kitty, devolve_kitty},
        {"xterm-256color", &calado, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.termo + (" " + *c.resposta));
        programa_rodando p(com_termo(c.termo));
        auto& t = p.t;
        terminal_lento lento{t, *c.resposta, 20, true};
        ASSERT_TRUE(lento.espera(prompt_contagem, 10000));
        const termios antes = modo_do_terminal(t);
        ASSERT_TRUE(digita(t, "1\r"));
        ASSERT_TRUE(lento.espera(consultas, 10000));
        lento.anda(200);
        ASSERT_TRUE(digita(t, "01012000"));
        ASSERT_TRUE(lento.espera(relatorio(1, 0), 10000));
        lento.ecoa = false;  // the way back's echo would be the shell's
        ASSERT_TRUE(digita(t, "q"));
        ASSERT_TRUE(lento.espera_fim_respondendo(10000));
        EXPECT_EQ(codigo_de_saida(t), 0);
        EXPECT_NE(sem_pedidos(t.saida).find(eco("01012000") + relatorio(1, 0)), std::string::npos);
        if (c.resposta != &resposta_kitty) {
            EXPECT_EQ(t.saida.find(empurra_kitty), std::string::npos);
        }
        EXPECT_EQ(depois_de(t, relatorio(1, 0)), c.devolve);
        ASSERT_NO_FATAL_FAILURE(lento.entrega_o_que_deve());
        EXPECT_TRUE(modos_iguais(antes, modo_do_terminal(t)));
        EXPECT_EQ(entrada_pendente(t), "");
    }
}

// Ctrl+H typed before the terminal has read the request for level 2 (in
// the same write as the answer that makes the program ask for it, or soon
// after, as over ssh) was typed under the old mode: it erases. Once the
// mark after the request is answered, a bare 8 is Ctrl+Backspace.
TEST(respostas_estranhas, modo_so_depois_que_o_terminal_o_leu)
{
    for (int depois_ms : {0, 5, 50, 150}) {
        SCOPED_TRACE(depois_ms);
        programa_rodando p(com_termo("xterm-256color"));
        auto& t = p.t;
        termios antes;
        ASSERT_NO_FATAL_FAILURE(ate_as_consultas(t, &antes));
        const std::size_t marca = t.saida.size();
        ASSERT_TRUE(digita(t, "1"));
        ASSERT_TRUE(espera_texto(t, "1", 5000, marca));
        if (depois_ms == 0) {
            ASSERT_TRUE(digita(t, resposta_xterm + "\x08"));
        } else {
            ASSERT_TRUE(digita(t, resposta_xterm));
            dorme(depois_ms);
            ASSERT_TRUE(digita(t, "\x08"));
        }
        ASSERT_TRUE(espera_texto(t, "\b \b", 5000, marca)) << "Ctrl+H did not erase";
        ASSERT_TRUE(espera_texto(t, toma_xterm, 5000, marca));
        const std::size_t marca_2 = t.saida.size();
        ASSERT_TRUE(digita(t, marca_nivel_2 + "2\x08"));
        ASSERT_TRUE(espera_texto(t, "2\a", 5000, marca_2)) << "a bare 8 under level 2 is Ctrl+Backspace";
    }
}

// Sequences that are started and never ended, typed slowly after them: the
// wait for the rest counts from the sequence's start, and what came is then
// read again as keys. Alt+[ is two bells, and every digit of the date after
// it reaches the field.
TEST(respostas_estranhas, sequencias_sem_fim_devolvem_as_teclas)
{
    for (int intervalo_ms : {150, 300}) {
        SCOPED_TRACE(intervalo_ms);
        programa_rodando p;
        auto& t = p.t;
        ASSERT_NO_FATAL_FAILURE(ate_a_primeira_data(t, "1"));
        const std::size_t marca = t.saida.size();
        ASSERT_TRUE(digita(t, "\x1b["));
        for (char c : std::string("01012000")) {
            dorme(intervalo_ms);
            ASSERT_TRUE(digita(t, std::string(1, c)));
        }
        ASSERT_TRUE(espera_texto(t, relatorio(1, 0), 10000, marca));
        EXPECT_EQ(t.saida.substr(marca), "\a\a" + eco("01012000") + relatorio(1, 0));
    }
}

// The codes of the same, shown by the key inspector: Alt+O and the control
// key after it; an answer cut short is passed over, and the keys typed
// after it are keys.
TEST(respostas_estranhas, sequencias_sem_fim_mostram_os_codigos)
{
    const struct { std::string inicio, depois, codigos; } casos[] = {
        {"\x1bO", "\x7f", "0 24 8"},
        {"\x1bO", "\r", "0 24 13"},
        {"\x1b[?64;", "01", "48 49"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigos);
        opcoes_terminal o = com_termo("dumb");
        o.argumentos = {"-c"};
        terminal_teste t = inicia_terminal(TECLAS, o);
        ASSERT_TRUE(espera_modo(t, false));
        ASSERT_TRUE(digita(t, c.inicio));
        for (char k : c.depois) {
            dorme(150);
            ASSERT_TRUE(digita(t, std::string(1, k)));
        }
        dorme(600);
        ASSERT_TRUE(digita(t, "\x03"));
        ASSERT_TRUE(espera_fim(t));
        std::string esperado;
        for (std::size_t i = 0, f; i < c.codigos.size(); i = f + 1) {
            f = c.codigos.find(' ', i);
            if (f == std::string::npos) f = c.codigos.size();
            esperado += c.codigos.substr(i, f - i) + "\r\n";
        }
        EXPECT_EQ(t.saida, esperado + "3\r\n");
        encerra(t);
    }
}

// Answers cut right after one of their ESCs, the rest 26 or 30 ms later (a
// link's packets): while answers are owed, an ESC waits for its rest, so
// nothing of them types a key.
struct corte { const char* termo; const std::string* resposta; const std::string* marca; int atraso_ms; };
void PrintTo(const corte& c, std::ostream* os) { *os << c.termo << ' ' << c.atraso_ms << " ms"; }
class respostas_cortadas : public testing::TestWithParam<corte> {};

TEST_P(respostas_cortadas, nada_digitam)
{
    const corte& c = GetParam();
    const std::string resposta = *c.resposta;
    for (std::size_t p = resposta.find('\x1b'); p != std::string::npos; p = resposta.find('\x1b', p + 1)) {
        for (std::size_t depois : {1, 2}) {
            SCOPED_TRACE(resposta.substr(0, p + depois));
            programa_rodando prog(com_termo(c.termo));
            auto& t = prog.t;
            termios antes;
            ASSERT_NO_FATAL_FAILURE(ate_as_consultas(t, &antes));
            const std::size_t marca = t.saida.size();
            ASSERT_TRUE(digita(t, resposta.substr(0, p + depois)));
            dorme(c.atraso_ms);
            ASSERT_TRUE(digita(t, resposta.substr(p + depois)));
            const std::string& mudanca = c.resposta == &resposta_kitty ? empurra_kitty : toma_xterm;
            ASSERT_TRUE(espera_texto(t, mudanca, 5000, marca));
            // the mark's answer, cut after its ESC too
            ASSERT_TRUE(digita(t, "\x1b"));
            dorme(c.atraso_ms);
            ASSERT_TRUE(digita(t, c.marca->substr(1)));
            ASSERT_NO_FATAL_FAILURE(termina_com_a_data(
                t, antes, marca, c.resposta == &resposta_kitty ? devolve_kitty : devolve_xterm));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(respostas_estranhas, respostas_cortadas,
                         testing::Values(corte{"xterm-256color", &resposta_xterm, &marca_nivel_2, 26},
                                         corte{"xterm-256color", &resposta_xterm, &marca_nivel_2, 30},
                                         corte{"xterm-kitty", &resposta_kitty, &marca_kitty, 26},
                                         corte{"xterm-kitty", &resposta_kitty, &marca_kitty, 30}),
                         [](const testing::TestParamInfo<corte>& i) {
                             return std::string(i.param.resposta == &resposta_kitty ? "kitty_" : "xterm_") +
                                    std::to_string(i.param.atraso_ms) + "ms";
                         });

// Answers with an 8-bit CSI, as a raw byte or as U+009B in UTF-8, are read
// as answers while they are owed: none of their bytes types a key, and the
// level they tell is put back.
TEST(respostas_estranhas, em_8_bits)
{
    for (const char* csi : {"\x9b", "\xc2\x9b"}) {
        SCOPED_TRACE(csi[0] == '\x9b' ? "0x9B" : "U+009B");
        const auto de_8_bits = [&](std::string s) {
            for (std::size_t p; (p = s.find("\x1b[")) != std::string::npos;) s.replace(p, 2, csi);
            return s;
        };
        ASSERT_NO_FATAL_FAILURE(
            com_o_nivel_2_ate_o_fim(de_8_bits(xterm_com_nivel("\x1b[>4;1m")), de_8_bits(marca_nivel_2), "1"));
    }
}

// Reports that are no answer (the secondary device attributes, an SGR
// mouse report, a focus report) in 8-bit form, while answers are owed: none
// of their bytes types a key in the date field, and the date typed after
// them is the date.
TEST(respostas_estranhas, relatos_de_8_bits_nada_digitam)
{
    for (const std::string csi : {"\x9b", "\xc2\x9b"}) {
        SCOPED_TRACE(csi[0] == '\x9b' ? "0x9B" : "U+009B");
        programa_rodando p(com_termo("xterm-256color"));
        auto& t = p.t;
        ASSERT_NO_FATAL_FAILURE(ate_as_consultas(t));
        const std::size_t marca = t.saida.size();
        ASSERT_TRUE(digita(t, csi + ">0;276;0c" + csi + "<0;10;5M" + csi + "I" + "01012000"));
        ASSERT_TRUE(espera_texto(t, relatorio(1, 0), 5000, marca));
        EXPECT_EQ(sem_pedidos(t.saida.substr(marca)), eco("01012000") + relatorio(1, 0));
    }
}

// The level is put back digit for digit as the terminal told it, however
// many digits it has; a level told with no digits is 0.
TEST(respostas_estranhas, nivel_devolvido_como_informado)
{
    const struct { std::string informado, devolvido; } casos[] = {
        {"\x1b[>4;99999999999m", "99999999999"},
        {"\x1b[>4;1m", "1"},
        {"\x1b[>4m", "0"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.informado.substr(1));
        ASSERT_NO_FATAL_FAILURE(com_o_nivel_2_ate_o_fim(xterm_com_nivel(c.informado), marca_nivel_2, c.devolvido));
    }
}

// A terminal that stops reading the program's output (a stalled link, a
// paused pane) while the program is blocked writing: a signal still ends
// it at once, with the line mode put back, though nothing it writes can
// get through. Blocked writing its echo, and blocked writing a request.
TEST(respostas_estranhas, terminal_parado_nao_segura_os_sinais)
{
    for (int sinal : {SIGTERM, SIGINT, SIGHUP}) {
        for (bool no_pedido : {false, true}) {
            SCOPED_TRACE(std::to_string(sinal) + (no_pedido ? " writing a request" : " writing the echo"));
            programa_rodando p(com_termo("xterm-256color"));
            auto& t = p.t;
            termios antes;
            ASSERT_NO_FATAL_FAILURE(ate_as_consultas(t, &antes));
            ASSERT_EQ(tcflow(t.escravo, TCOOFF), 0);
            // the answer makes it ask for level 2; a digit, to echo it
            ASSERT_TRUE(digita(t, no_pedido ? resposta_xterm : "1"));
            dorme(100);
            kill(t.pid, sinal);
            const bool terminou = espera_fim_sem_ler(t, 3000);
            tcflow(t.escravo, TCOON);
            ASSERT_TRUE(terminou) << "held by a terminal that reads nothing";
            EXPECT_EQ(codigo_de_saida(t), 128 + sinal);
            EXPECT_TRUE(modos_iguais(antes, modo_do_terminal(t)));
        }
    }
}

} // namespace
