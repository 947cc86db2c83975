// The edges of the reader's own waits, with the test playing the terminal:
// keys typed while answers are owed, an answer too many, a stop while the
// terminal reads nothing, a stop in the end's wait, a signal before the
// terminal has told anything. No key is lost or doubled, and every mode is
// left as the terminal had it.
#include "dialogo.h"
#include "respostas_terminal.h"
#include "terminal.h"
#include "terminal_lento.h"

#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

// teclas -c on a terminal with this TERM: the codes only, one a line.
opcoes_terminal so_codigos(const char* termo)
{
    opcoes_terminal o = com_termo(termo);
    o.argumentos = {"-c"};
    return o;
}

// The codes teclas showed, one a line, with the requests taken out.
std::string codigos_mostrados(const terminal_teste& t)
{
    std::string s = sem_pedidos(t.saida), r;
    for (char c : s)
        if (c != '\r') r += c == '\n' ? ' ' : c;
    return r;
}

// What is typed after Escape: each piece this long after the one before
// it, and the codes the whole gives.
struct depois_do_escape {
    const char* nome;
    std::vector<std::pair<int, std::string>> pecas;
    const char* codigos;
};

struct terminal_devendo {
    const char* nome;
    std::string resposta;
    int atraso_ms;
    bool responde_marcas;
    depois_do_escape depois;
};
void PrintTo(const terminal_devendo& d, std::ostream* os) { *os << d.nome << ' ' << d.depois.nome; }

// The terminals that leave answers owed for a while after the queries: one
// that never answers, one a 300 ms link away, one that never answers a mark.
// After Escape, a digit 50, 150 or 400 ms later, and the bytes that begin
// the escapes that are no answer to what was asked (ESC O, ESC P, ESC ]),
// typed later as keys of their own. (The reader dates a byte when it reads
// it: 50 ms leaves the 25 ms wait room for a program kept off the CPU a
// while by a loaded machine; the wait's own edge is the decoder's rows.)
std::vector<terminal_devendo> devendo()
{
    const depois_do_escape depois[] = {
        {"1_50ms", {{50, "1"}}, "27 49 3 "},
        {"1_150ms", {{150, "1"}}, "27 49 3 "},
        {"1_400ms", {{400, "1"}}, "27 49 3 "},
        {"O_100ms_A", {{100, "O"}, {20, "A"}}, "27 79 65 3 "},
        {"O_300ms_A", {{300, "O"}, {20, "A"}}, "27 79 65 3 "},
        {"O_100ms", {{100, "O"}}, "27 79 3 "},
        {"O_100ms_1_100ms", {{100, "O"}, {100, "1"}}, "27 79 49 3 "},
        {"Px_100ms", {{100, "Px"}}, "27 80 120 3 "},
        {"colchete_x_100ms", {{100, "]x"}}, "27 93 120 3 "},
    };
    std::vector<terminal_devendo> v;
    for (const depois_do_escape& d : depois) {
        v.push_back({"calado", "", 0, true, d});
        v.push_back({"a_300_ms", resposta_xterm, 300, true, d});
        v.push_back({"sem_resposta_a_marca", resposta_xterm, 0, false, d});
    }
    return v;
}

class escape_e_tecla : public testing::TestWithParam<terminal_devendo> {};

// Escape, then keys that cannot begin an answer, typed after the usual
// Escape wait while answers are owed: each key is its own, never Alt with
// the first, nor the start of a sequence.
TEST_P(escape_e_tecla, enquanto_respostas_devidas)
{
    const terminal_devendo& d = GetParam();
    terminal_teste t = inicia_terminal(TECLAS, so_codigos("xterm-256color"));
    terminal_lento lento{t, d.resposta, d.atraso_ms};
    lento.responde_marcas = d.responde_marcas;
    ASSERT_TRUE(lento.espera(consultas, 10000));
    lento.anda(d.responde_marcas ? 0 : 50);  // answered, the mark still owed
    ASSERT_TRUE(digita(t, "\x1b"));
    for (const auto& [ms, bytes] : d.depois.pecas) {
        lento.anda(ms);
        ASSERT_TRUE(digita(t, bytes));
    }
    lento.anda(1100);
    ASSERT_TRUE(digita(t, "\x03"));
    ASSERT_TRUE(lento.espera_fim_respondendo(10000));
    EXPECT_EQ(codigos_mostrados(t), d.depois.codigos);
    encerra(t);
}

INSTANTIATE_TEST_SUITE_P(bordas, escape_e_tecla, testing::ValuesIn(devendo()),
                         [](const testing::TestParamInfo<terminal_devendo>& i) {
                             return std::string(i.param.nome) + "_" + i.param.depois.nome;
                         });

// The same in the date field on a silent terminal: Escape, then the date
// at 120 ms a key; and Escape, then O 100 ms later and A 20 ms after it,
// three keys, three bells.
TEST(bordas, escape_e_a_data_num_terminal_calado)
{
    for (const bool com_o : {false, true}) {
        SCOPED_TRACE(com_o ? "Escape, O, A" : "Escape");
        programa_rodando p(com_termo("xterm-256color"));
        auto& t = p.t;
        ASSERT_NO_FATAL_FAILURE(ate_as_consultas(t));
        const std::size_t marca = t.saida.size();
        terminal_lento lento{t, "", 0};
        ASSERT_TRUE(digita(t, "\x1b"));
        if (com_o) {
            lento.anda(100);
            ASSERT_TRUE(digita(t, "O"));
            lento.anda(20);
            ASSERT_TRUE(digita(t, "A"));
        }
        lento.anda(120);
        ASSERT_NO_FATAL_FAILURE(lento.digita_devagar("01012000", 120));
        ASSERT_TRUE(lento.espera(relatorio(1, 0), 5000));
        EXPECT_EQ(sem_pedidos(t.saida.substr(marca)), (com_o ? "\a\a\a" : "\a") + eco("01012000") + relatorio(1, 0));
    }
}

// The terminal answers in 8-bit form, 200 ms late, and Escape is pressed
// just before, at 150 or 195 ms: the ESC is Escape, and the answer is
// taken whole.
TEST(bordas, escape_logo_antes_de_uma_resposta_de_8_bits)
{
    for (const std::string csi : {"\x9b", "\xc2\x9b"}) {
        std::string resposta = resposta_xterm;
        for (std::size_t p; (p = resposta.find("\x1b[")) != std::string::npos;) resposta.replace(p, 2, csi);
        for (int antes_ms : {150, 195}) {
            SCOPED_TRACE((csi.size() == 1 ? "0x9B at " : "U+009B at ") + std::to_string(antes_ms));
            terminal_teste t = inicia_terminal(TECLAS, so_codigos("xterm-256color"));
            terminal_lento lento{t, resposta, 200};
            ASSERT_TRUE(lento.espera(consultas, 10000));
            lento.anda(antes_ms);
            ASSERT_TRUE(digita(t, "\x1b"));
            lento.anda(1100);
            ASSERT_TRUE(digita(t, "\x03"));
            ASSERT_TRUE(lento.espera_fim_respondendo(10000));
            EXPECT_EQ(codigos_mostrados(t), "27 3 ");
            encerra(t);

            programa_rodando p(com_termo("xterm-256color"));
            auto& d = p.t;
            terminal_lento no_campo{d, resposta, 200};
            ASSERT_TRUE(no_campo.espera(prompt_contagem, 10000));
            ASSERT_TRUE(digita(d, "1\r"));
            ASSERT_TRUE(no_campo.espera(consultas, 10000));
            const std::size_t marca = d.saida.size();
            no_campo.anda(antes_ms);
            ASSERT_TRUE(digita(d, "\x1b"));
            no_campo.anda(300);
            ASSERT_TRUE(digita(d, "01012000"));
            ASSERT_TRUE(no_campo.espera(relatorio(1, 0), 5000));
            EXPECT_EQ(sem_pedidos(d.saida.substr(marca)), "\a" + eco("01012000") + relatorio(1, 0));
        }
    }
}

// One device-attributes answer too many, on a 300 ms link: a terminal that
// answers that query twice, and another program's stale answer arriving
// right after the queries. Ctrl+H typed before the level's own answer
// erases; nothing reaches the shell; every mode ends as it was, 1036 on a
// terminal that had it on included.
TEST(bordas, uma_resposta_de_atributos_a_mais)
{
    const std::string com_meta_ligado = meta("1") + nivel("0") + atributos_xterm;
    for (bool velha : {false, true}) {
        for (const std::string* resposta : {&resposta_xterm, &com_meta_ligado}) {
            SCOPED_TRACE(std::string(velha ? "a stale answer" : "answered twice") +
                         (resposta == &resposta_xterm ? "" : ", 1036 on"));
            programa_rodando p(com_termo("xterm-256color"));
            auto& t = p.t;
            terminal_lento lento{t, *resposta, 300};
            if (velha) lento.antes_das_respostas = atributos_xterm;
            else lento.atributos_duas_vezes = true;
            termios antes;
            ASSERT_NO_FATAL_FAILURE(lento.ate("1", consultas, antes));
            const std::size_t marca = t.saida.size();
            lento.anda(450);  // the answers in, the level's own answer not yet
            ASSERT_TRUE(digita(t, "1\x08"));
            lento.anda(400);
            ASSERT_TRUE(digita(t, "01012000q"));
            ASSERT_TRUE(lento.espera_fim_respondendo(10000));
            EXPECT_EQ(codigo_de_saida(t), 0);
            EXPECT_EQ(sem_pedidos(t.saida.substr(marca)), "1\b \b" + eco("01012000") + relatorio(1, 0));
            ASSERT_NO_FATAL_FAILURE(lento.nada_ficou(antes));
        }
    }
}

// A terminal that stops reading the program's output (Ctrl+S, a stalled
// link) while the job is stopped: the pop of kitty's flags is given up,
// and when the job comes back no second push is made, so the end's one
// pop leaves kitty's stack as it was found.
TEST(bordas, pilha_do_kitty_depois_de_uma_parada_com_o_terminal_parado)
{
    opcoes_terminal o = com_termo("xterm-kitty");
    o.como_tarefa = true;
    programa_rodando p(o);
    auto& t = p.t;
    terminal_lento lento{t, resposta_kitty, 0};
    termios antes;
    ASSERT_NO_FATAL_FAILURE(lento.ate("1", empurra_kitty, antes));
    lento.anda(100);
    ASSERT_TRUE(digita(t, "31"));
    ASSERT_TRUE(lento.espera("31/", 5000));
    ASSERT_EQ(tcflow(t.escravo, TCOOFF), 0);
    kill(t.pid, SIGTSTP);
    const bool parou = espera_parada(t);
    tcflow(t.escravo, TCOON);
    ASSERT_TRUE(parou);
    lento.anda(100);
    em_primeiro_plano(t);
    ASSERT_TRUE(espera_modo(t, false));
    lento.anda(100);
    ASSERT_TRUE(digita(t, "122024\r"));
    ASSERT_TRUE(lento.espera_fim_respondendo(10000));
    EXPECT_EQ(codigo_de_saida(t), 0);
    EXPECT_NE(sem_pedidos(t.saida).find("31/12/2024\r\n" + relatorio(1, 0)), std::string::npos);
    ASSERT_NO_FATAL_FAILURE(lento.nada_ficou(antes));
}

// The end's wait for answers stopped by SIGSTOP and continued past its
// second, the job still in front: the answers that came meanwhile are
// read and taken out, none left for the shell.
TEST(bordas, espera_do_fim_retomada_depois_do_seu_prazo)
{
    opcoes_terminal o = com_termo("xterm-256color");
    o.como_tarefa = true;
    programa_rodando p(o);
    auto& t = p.t;
    terminal_lento lento{t, resposta_xterm, 300};
    termios antes;
    ASSERT_NO_FATAL_FAILURE(lento.ate("1", consultas, antes));
    ASSERT_TRUE(digita(t, "01012000q"));
    ASSERT_TRUE(lento.espera(relatorio(1, 0), 5000));
    ASSERT_TRUE(espera_entrada_lida(t));
    kill(t.pid, SIGSTOP);
    ASSERT_TRUE(espera_parada(t));
    lento.anda(1300);  // the answers come in while it is stopped
    kill(t.pid, SIGCONT);
    ASSERT_TRUE(lento.espera_fim_respondendo(10000));
    EXPECT_EQ(codigo_de_saida(t), 0);
    ASSERT_NO_FATAL_FAILURE(lento.nada_ficou(antes));
}

// 1036 is never changed before the terminal has told how it stands: a
// signal that ends the program before that answer, or a terminal that
// answers the device attributes first, sets nothing and puts nothing back.
TEST(bordas, meta_nunca_mudado_sem_ser_informado)
{
    {
        programa_rodando p(com_termo("xterm-256color"));
        auto& t = p.t;
        ASSERT_NO_FATAL_FAILURE(ate_as_consultas(t));
        kill(t.pid, SIGTERM);
        ASSERT_TRUE(espera_fim(t));
        EXPECT_EQ(codigo_de_saida(t), 128 + SIGTERM);
        EXPECT_EQ(t.saida.find(liga_meta), std::string::npos);
        EXPECT_EQ(t.saida.find(desliga_meta), std::string::npos);
    }
    {
        programa_rodando p(com_termo("xterm-256color"));
        auto& t = p.t;
        ASSERT_NO_FATAL_FAILURE(ate_as_consultas(t));
        ASSERT_TRUE(digita(t, atributos_xterm + meta("1") + nivel("0")));
        ASSERT_TRUE(espera_texto(t, nivel_2_sem_marca));
        ASSERT_TRUE(digita(t, "01012000q"));
        ASSERT_TRUE(espera_fim(t));
        EXPECT_EQ(codigo_de_saida(t), 0);
        const std::size_t depois_das_consultas = t.saida.find(consultas) + consultas.size();
        EXPECT_EQ(t.saida.find("\x1b[?1036", depois_das_consultas), std::string::npos) << "more than the query";
        EXPECT_EQ(depois_de(t, relatorio(1, 0)), devolve_sem_nivel);
    }
}

} // namespace
