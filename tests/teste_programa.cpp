// bissextos as a person uses it, on a pseudo-terminal of its own.
#include "dialogo.h"
#include "respostas_terminal.h"
#include "terminal.h"
#include "terminal_lento.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <sys/ioctl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

TEST(dialogo, a_tela_do_exemplo_byte_a_byte)
{
    programa_rodando p;
    auto& t = p.t;
    ASSERT_NO_FATAL_FAILURE(ate_a_primeira_data(t, "2"));
    ASSERT_TRUE(digita(t, "29022001"));
    ASSERT_TRUE(espera_texto(t, "2001\r\n" + prompt_data(1)));
    ASSERT_TRUE(digita(t, "2902200015081999"));
    ASSERT_TRUE(espera_texto(t, relatorio(1, 1)));
    bombeia(t, 100);
    EXPECT_EQ(t.saida, prompt_contagem + "2\r\n" + prompt_data(1) + eco("29022001") + prompt_data(1) +
                           eco("29022000") + prompt_data(2) + eco("15081999") + relatorio(1, 1));
    EXPECT_FALSE(t.terminou) << "waits for one last key";
    ASSERT_TRUE(digita(t, "\r"));
    ASSERT_TRUE(espera_fim(t));
    EXPECT_EQ(codigo_de_saida(t), 0);
}

// The manual page's example is the screen of that same run, line by line
// (the page leaves out the empty line the first prompt begins with).
TEST(dialogo, o_exemplo_do_manual_e_o_do_programa)
{
    std::ifstream pagina(PAGINA_DO_MANUAL);
    ASSERT_TRUE(pagina) << PAGINA_DO_MANUAL;
    std::string linha, exemplo;
    bool no_exemplo = false, dentro = false;
    while (std::getline(pagina, linha)) {
        if (linha.rfind(".SH", 0) == 0) no_exemplo = linha == ".SH EXEMPLO";
        else if (no_exemplo && linha == ".nf") dentro = true;
        else if (no_exemplo && linha == ".fi") dentro = false;
        else if (dentro) exemplo += linha + "\n";
    }
    ASSERT_FALSE(exemplo.empty()) << "no example in the page";
    programa_rodando p;
    auto& t = p.t;
    ASSERT_NO_FATAL_FAILURE(ate_a_primeira_data(t, "2"));
    ASSERT_TRUE(digita(t, "29022001" "29022000" "15081999"));
    ASSERT_TRUE(espera_texto(t, relatorio(1, 1)));
    bombeia(t, 100);
    std::string tela;
    for (char c : t.saida)
        if (c != '\r') tela += c;
    EXPECT_EQ("\n" + exemplo, tela + "\n");
}

TEST(dialogo, contagens_com_base_e_sinal)
{
    const struct { const char* contagem; int datas; long nao_bisextos; } casos[] = {
        {"0", 0, 0}, {"3abc", 3, 2}, {"010", 8, 6}, {"0x10", 16, 12}, {"0X1", 1, 0},
        {"08", 0, 0}, {"09", 0, 0}, {"-0x10", 0, -16}, {"-3", 0, -3}, {"+2", 2, 1},
        {"  \t 1", 1, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.contagem);
        programa_rodando p;
        auto& t = p.t;
        digita_contagem(t, c.contagem);
        std::string datas, esperado;
        for (int k = 0; k < c.datas; ++k) {
            std::string d = k % 4 == 0 ? "29022000" : "01011900";
            datas += d;
            esperado += prompt_data(k + 1) + eco(d);
        }
        if (c.datas > 0) {
            ASSERT_TRUE(espera_texto(t, prompt_data(1)));
            ASSERT_TRUE(digita(t, datas));
        }
        int bix = (c.datas + 3) / 4;
        esperado += relatorio(bix, c.nao_bisextos);
        ASSERT_TRUE(espera_texto(t, esperado));
        EXPECT_EQ(t.saida.substr(t.saida.find(c.contagem) + std::string(c.contagem).size()), "\r\n" + esperado);
        ASSERT_TRUE(digita(t, "x"));
        ASSERT_TRUE(espera_fim(t));
        EXPECT_EQ(codigo_de_saida(t), 0);
    }
}

// The last key: what gives no code (a lone Shift, a focus report) does not
// end the wait; a two-code key ends it at its first code.
TEST(dialogo, ultima_tecla)
{
    programa_rodando p;
    auto& t = p.t;
    ASSERT_NO_FATAL_FAILURE(digita_contagem(t, "0"));
    ASSERT_TRUE(espera_texto(t, relatorio(0, 0)));
    ASSERT_TRUE(espera_modo(t, false));
    ASSERT_TRUE(digita(t, "\x1b[57441;2u\x1b[I\x1b[O"));
    EXPECT_FALSE(espera_fim(t, 300));
    ASSERT_TRUE(digita(t, "\x1b[A"));
    ASSERT_TRUE(espera_fim(t));
    EXPECT_EQ(codigo_de_saida(t), 0);
    EXPECT_EQ(t.saida, prompt_contagem + "0\r\n" + relatorio(0, 0));
}

TEST(dialogo, enter_antes_da_contagem_so_muda_de_linha)
{
    programa_rodando p;
    auto& t = p.t;
    digita_contagem(t, "\r\r");
    bombeia(t, 100);
    EXPECT_EQ(t.saida.find(prompt_data(1)), std::string::npos);
    ASSERT_TRUE(digita(t, "1\r"));
    ASSERT_TRUE(espera_texto(t, prompt_data(1)));
}

TEST(dialogo, data_recusada_pede_de_novo_a_mesma)
{
    programa_rodando p;
    auto& t = p.t;
    ASSERT_NO_FATAL_FAILURE(ate_a_primeira_data(t, "1"));
    ASSERT_TRUE(digita(t, "2902200128022001"));
    ASSERT_TRUE(espera_texto(t, relatorio(0, 1)));
    EXPECT_NE(t.saida.find(prompt_data(1) + eco("29022001") + prompt_data(1) + eco("28022001") +
                           relatorio(0, 1)),
              std::string::npos);
    EXPECT_EQ(t.saida.find(prompt_data(2)), std::string::npos);
}

// Thousands of dates pasted in one go, with refused dates and erased digits
// among them: every key counts, none is echoed by the terminal itself, and
// the screen is exactly what the dialogue writes.
TEST(dialogo, colagem_grande_de_uma_vez)
{
    programa_rodando p;
    auto& t = p.t;
    const int n = 2400;
    ASSERT_NO_FATAL_FAILURE(ate_a_primeira_data(t, std::to_string(n)));
    std::string teclas, esperado;
    int bix = 0;
    for (int k = 0; k < n; ++k) {
        if (k % 10 == 3) {  // refused: 31 April
            teclas += "31042001";
            esperado += prompt_data(k + 1) + eco("31042001");
        }
        std::string d = k % 4 == 0 ? "29022000" : "15081999";
        bix += k % 4 == 0;
        esperado += prompt_data(k + 1);
        if (k % 7 == 0) {  // a digit typed and taken back, over a slash
            teclas += d.substr(0, 2) + "9\x7f\x7f";
            esperado += d.substr(0, 2) + "/9\b \b\b \b\b \b";
            d = d.substr(1);
            esperado += d.substr(0, 1) + "/" + d.substr(1, 2) + "/" + d.substr(3) + "\r\n";
        } else {
            esperado += eco(d);
        }
        teclas += d;
    }
    esperado += relatorio(bix, n - bix);
    ASSERT_GE(teclas.size(), 20000u);
    ASSERT_TRUE(digita(t, teclas));
    ASSERT_TRUE(espera_texto(t, relatorio(bix, n - bix), 60000));
    bombeia(t, 100);
    const std::string inicio = prompt_contagem + std::to_string(n) + "\r\n";
    ASSERT_EQ(t.saida.substr(0, inicio.size()), inicio);
    EXPECT_TRUE(t.saida.substr(inicio.size()) == esperado) << "the screen differs from what the dialogue writes";
}

TEST(dialogo, contagem_de_um_pipe_e_teclas_do_terminal)
{
    opcoes_terminal o;
    o.entrada_por_pipe = true;
    programa_rodando p(o);
    auto& t = p.t;
    // the rest of the count's line, and more lines, stay in standard input
    ASSERT_TRUE(escreve_entrada(t, "1 99999999\n01012000\n"));
    ASSERT_TRUE(espera_texto(t, prompt_contagem + prompt_data(1)));
    ASSERT_TRUE(digita(t, "01012001"));
    ASSERT_TRUE(espera_texto(t, eco("01012001") + relatorio(0, 1)));
    ASSERT_TRUE(digita(t, "\x1b"));
    ASSERT_TRUE(espera_fim(t));
    EXPECT_EQ(codigo_de_saida(t), 0);
}

TEST(dialogo, sem_terminal_de_controle)
{
    {
        terminal_teste t = inicia_sem_terminal(programa, "1\n");
        ASSERT_TRUE(espera_fim(t));
        EXPECT_NE(codigo_de_saida(t), 0);
        EXPECT_EQ(t.saida, texto_contagem + texto_data(1));
        EXPECT_NE(t.saida_erros.find("teclado do terminal nao pode ser lido"), std::string::npos) << t.saida_erros;
        encerra(t);
    }
    {   // no date to type: the report still comes, and the last key is not awaited
        terminal_teste t = inicia_sem_terminal(programa, "0\n");
        ASSERT_TRUE(espera_fim(t));
        EXPECT_EQ(t.saida, texto_contagem + texto_relatorio(0, 0));
        EXPECT_EQ(codigo_de_saida(t), 0);
        encerra(t);
    }
}

TEST(dialogo, contagem_que_nao_se_le)
{
    const char* casos[] = {"abc", "+", "-x", "0x", "0xg", "99999999999", "2147483648", "-2147483649", "\x04"};
    for (const char* c : casos) {
        SCOPED_TRACE(c);
        opcoes_terminal o;
        o.erros_por_pipe = true;
        programa_rodando p(o);
        auto& t = p.t;
        ASSERT_TRUE(espera_texto(t, prompt_contagem));
        const termios antes = modo_do_terminal(t);
        ASSERT_TRUE(digita(t, std::string(c) + (c[0] == '\x04' ? "" : "\r")));
        ASSERT_TRUE(espera_fim(t));
        EXPECT_EQ(codigo_de_saida(t), 1);
        EXPECT_NE(t.saida_erros.find("numero de datas nao pode ser lido"), std::string::npos);
        EXPECT_EQ(t.saida.find(prompt_data(1)), std::string::npos);
        EXPECT_TRUE(modos_iguais(antes, modo_do_terminal(t)));
    }
}

TEST(dialogo, os_limites_de_32_bits_se_leem)
{
    for (const char* c : {"2147483647", "-2147483648", "0x7fffffff"}) {
        programa_rodando p;
        auto& t = p.t;
        digita_contagem(t, c);
        EXPECT_TRUE(espera_texto(t, c[0] == '-' ? relatorio(0, -2147483648L) : prompt_data(1))) << c;
    }
}

// A write of the dialogue that fails ends the program with the cause on
// standard error and a failure status, never as a success, the terminal's
// mode put back: on a full disk (found when the count is read, since the
// prompt goes out first); on a pipe whose reader goes once the count is
// asked for, SIGPIPE ignored (the report cannot be written, and the key
// mode held for the dates is put back); and on a closed standard output,
// which stays closed (the terminal is never opened in its place).
TEST(saida, falhas_de_escrita)
{
    enum class como { disco_cheio, pipe_sem_leitor, saida_fechada };
    const struct { como c; int erro; } casos[] = {
        {como::disco_cheio, ENOSPC}, {como::pipe_sem_leitor, EPIPE}, {como::saida_fechada, EBADF}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(strerror(caso.erro));
        opcoes_terminal o;
        o.erros_por_pipe = true;
        o.saida_em = caso.c == como::disco_cheio ? "/dev/full" : "";
        o.saida_por_pipe = o.ignora_sigpipe = caso.c == como::pipe_sem_leitor;
        o.sem_saida_padrao = caso.c == como::saida_fechada;
        programa_rodando p(o);
        auto& t = p.t;
        const termios antes = modo_do_terminal(t);
        if (caso.c == como::pipe_sem_leitor) {
            char buf[64];
            ASSERT_GT(read(t.saida_pipe, buf, sizeof buf), 0);  // the first prompt
            close(t.saida_pipe);
            t.saida_pipe = -1;
            ASSERT_TRUE(digita(t, "1\r"));
            ASSERT_TRUE(espera_modo(t, false));
            ASSERT_TRUE(digita(t, "01012000"));
        }
        ASSERT_TRUE(espera_fim(t));
        EXPECT_EQ(codigo_de_saida(t), 1);
        EXPECT_NE(t.saida_erros.find("bissextos: erro de escrita: " + std::string(strerror(caso.erro))),
                  std::string::npos) << t.saida_erros;
        EXPECT_TRUE(modos_iguais(antes, modo_do_terminal(t)));
        EXPECT_EQ(t.saida.find(texto_contagem + 1), std::string::npos) << "the dialogue went to the terminal";
    }
}

// The same pipe read to the end of the dialogue and closed only after the
// report was written: the program ends well.
TEST(saida, pipe_lido_ate_o_fim_e_sucesso)
{
    opcoes_terminal o;
    o.saida_por_pipe = true;
    o.ignora_sigpipe = true;
    programa_rodando p(o);
    auto& t = p.t;
    ASSERT_TRUE(digita(t, "1\r"));
    ASSERT_TRUE(espera_modo(t, false));
    ASSERT_TRUE(digita(t, "29022000\r"));
    ASSERT_TRUE(espera_fim(t));
    EXPECT_EQ(codigo_de_saida(t), 0);
    EXPECT_EQ(le_saida_pipe(t), texto_contagem + texto_data(1) + texto_eco("29022000") + texto_relatorio(1, 0));
}

// A closed standard input stays closed: the count cannot be read, and the
// program says so instead of reading it from the terminal.
TEST(saida, entrada_padrao_fechada)
{
    opcoes_terminal o;
    o.sem_entrada_padrao = true;
    o.erros_por_pipe = true;
    programa_rodando p(o);
    auto& t = p.t;
    ASSERT_TRUE(espera_fim(t));
    EXPECT_EQ(codigo_de_saida(t), 1);
    EXPECT_NE(t.saida_erros.find("o numero de datas nao pode ser lido"), std::string::npos) << t.saida_erros;
}

TEST(terminal, ctrl_c_na_contagem_encerra)
{
    programa_rodando p;
    auto& t = p.t;
    ASSERT_TRUE(espera_texto(t, prompt_contagem));
    const termios antes = modo_do_terminal(t);
    ASSERT_TRUE(digita(t, "1\x03"));
    ASSERT_TRUE(espera_fim(t));
    EXPECT_EQ(codigo_de_saida(t), 128 + SIGINT);
    EXPECT_TRUE(modos_iguais(antes, modo_do_terminal(t)));
}

TEST(terminal, ctrl_c_e_ctrl_z_numa_data_sao_so_teclas)
{
    programa_rodando p;
    auto& t = p.t;
    ASSERT_NO_FATAL_FAILURE(ate_a_primeira_data(t, "1"));
    ASSERT_TRUE(digita(t, "1\x03\x1a\x1c" "2"));
    ASSERT_TRUE(espera_texto(t, prompt_data(1) + "1\a\a\a2/"));
    EXPECT_FALSE(t.terminou);
}

// The terminal hangs up while a date is typed. With SIGHUP ignored the read
// fails instead, and the program ends with a message, not with bells.
TEST(terminal, terminal_que_desliga_durante_uma_data)
{
    opcoes_terminal o;
    o.erros_por_pipe = true;
    o.ignora_hangup = true;
    programa_rodando p(o);
    auto& t = p.t;
    ASSERT_NO_FATAL_FAILURE(ate_a_primeira_data(t, "1"));
    desliga(t);
    ASSERT_TRUE(espera_fim(t));
    EXPECT_EQ(codigo_de_saida(t), 1);
    EXPECT_NE(t.saida_erros.find("teclado do terminal nao pode ser lido"), std::string::npos);
}

// A terminal whose erase character is disabled (stty erase undef): no
// byte is the erase character, not even NUL, the disabled value. Ctrl+H
// still erases, DEL is a key of its own (a bell), NUL is Ctrl+2 (two
// bells), and the mode is put back with its erase still disabled.
TEST(teclas_no_campo, sem_caractere_de_apagar)
{
    programa_rodando p;
    auto& t = p.t;
    termios sem_apagar = modo_do_terminal(t);
    sem_apagar.c_cc[VERASE] = _POSIX_VDISABLE;
    ASSERT_EQ(tcsetattr(t.escravo, TCSANOW, &sem_apagar), 0);
    const termios antes = modo_do_terminal(t);
    ASSERT_NO_FATAL_FAILURE(ate_a_primeira_data(t, "1"));
    const std::size_t marca = t.saida.size();
    ASSERT_TRUE(digita(t, std::string("1") + '\0' + "\x7f" "\x08" "01012000"));
    ASSERT_TRUE(espera_texto(t, relatorio(1, 0), 5000, marca));
    EXPECT_EQ(t.saida.substr(marca), "1\a\a\a\b \b" + eco("01012000") + relatorio(1, 0));
    ASSERT_TRUE(digita(t, "q"));
    ASSERT_TRUE(espera_fim(t));
    EXPECT_TRUE(modos_iguais(antes, modo_do_terminal(t)));
}

// A few keys of each family, end to end: what the entry field shows.
TEST(teclas_no_campo, familias_de_teclas)
{
    programa_rodando p;
    auto& t = p.t;
    ASSERT_NO_FATAL_FAILURE(ate_a_primeira_data(t, "1"));
    std::size_t marca = t.saida.size();
    // a lone Escape rings once the short wait is over
    ASSERT_TRUE(digita(t, "\x1b"));
    ASSERT_TRUE(espera_texto(t, "\a", 5000, marca));
    const std::string teclas =
        "\x1b[A"           // Up: two bells
        "1"
        "\x1b" "b"         // Alt+B: a bell, then 0
        "\x7f"             // Backspace over the slash: leaves 1
        "\x1bOP"           // F1: two bells
        "\x1b[<0;5;5M"     // a mouse report: nothing
        "\x1b[I"           // focus: nothing
        "2"
        "\x1b[200~1\x1b[201~"  // pasted 1 between markers
        "\xc3\xa7"         // a UTF-8 letter: one bell
        "\x1b[13;5u"       // kitty Ctrl+Enter (10): one bell
        "\x1b[1;5D"        // Ctrl+Left: two bells
        "2\x08"            // a digit and Ctrl+H
        "\x1bOr"           // keypad 2: a digit
        "2024";
    ASSERT_TRUE(digita(t, teclas));
    ASSERT_TRUE(espera_texto(t, relatorio(1, 0), 5000, marca));
    EXPECT_EQ(t.saida.substr(marca, t.saida.find("\r\n" + relatorio(1, 0), marca) - marca),
              "\a" "\a\a" "1" "\a0/" "\b \b\b \b" "\a\a" "2/" "1" "\a" "\a" "\a\a" "2/" "\b \b\b \b" "2/"
              "2024");
}

// A control string far longer than any key (a terminal's reply to a
// request, say) is passed over whole, up to its end, however long it is.
TEST(teclas_no_campo, cadeia_de_controle_longa_nao_digita_nada)
{
    programa_rodando p;
    auto& t = p.t;
    ASSERT_NO_FATAL_FAILURE(ate_a_primeira_data(t, "1"));
    std::size_t marca = t.saida.size();
    ASSERT_TRUE(digita(t, "\x1bP1+r" + std::string(1100, '7') + "\x1b\\" "\x1b]" + std::string(5000, '5') +
                              "\a" "1"));
    ASSERT_TRUE(digita(t, "5082024"));
    ASSERT_TRUE(espera_texto(t, relatorio(1, 0), 5000, marca));
    EXPECT_EQ(t.saida.substr(marca), "15/08/2024\r\n" + relatorio(1, 0));
}

// The bytes of one key split across writes, with time between them, are
// still one key; a resize of the window changes nothing in the field.
TEST(teclas_no_campo, tecla_partida_entre_escritas_e_janela_redimensionada)
{
    programa_rodando p;
    auto& t = p.t;
    ASSERT_NO_FATAL_FAILURE(ate_a_primeira_data(t, "1"));
    std::size_t marca = t.saida.size();
    ASSERT_TRUE(digita(t, "\x1b["));
    bombeia(t, 100);  // past the Escape wait, within the sequence wait
    ASSERT_TRUE(digita(t, "A"));
    ASSERT_TRUE(digita(t, "\xc3"));
    bombeia(t, 100);
    ASSERT_TRUE(digita(t, "\xa7" "1"));
    ASSERT_TRUE(espera_texto(t, "\a\a\a1", 5000, marca));
    winsize nova{40, 100, 0, 0};
    ASSERT_EQ(ioctl(t.mestre, TIOCSWINSZ, &nova), 0);
    ASSERT_TRUE(digita(t, "5082024"));
    ASSERT_TRUE(espera_texto(t, prompt_data(1) + "\a\a\a15/08/2024\r\n" + relatorio(1, 0)));
}

// Escape, Escape and 5 typed ahead: Alt+Escape (two bells) and the 5, in
// the date field; and typed with the last key, on a terminal whose answers
// are still owed, they are passed over in the end's wait, which ends.
TEST(teclas_no_campo, escape_escape_e_5_de_uma_vez)
{
    {
        programa_rodando p;
        auto& t = p.t;
        ASSERT_NO_FATAL_FAILURE(ate_a_primeira_data(t, "1"));
        const std::size_t marca = t.saida.size();
        ASSERT_TRUE(digita(t, "\x1b\x1b" "5\x7f" "01012000x"));
        ASSERT_TRUE(espera_fim(t));
        EXPECT_EQ(t.saida.substr(marca), "\a\a5\b \b" + eco("01012000") + relatorio(1, 0));
    }
    {
        programa_rodando p(com_termo("xterm-256color"));
        auto& t = p.t;
        ASSERT_NO_FATAL_FAILURE(ate_a_primeira_data(t, "1"));
        ASSERT_TRUE(digita(t, "01012000" "x\x1b\x1b" "5"));
        ASSERT_TRUE(espera_fim(t, 5000)) << "the end's wait never ended";
        EXPECT_EQ(codigo_de_saida(t), 0);
    }
}

// SIGHUP ignored, the terminal hangs up in the middle of a date: while
// getch waits for a key, for the rest of an Escape, for the rest of a
// sequence, or while the program is stopped in an Escape's wait. It ends
// with the read error, and rings no bell for a key it never read.
struct caso_desligado {
    const char* nome;
    std::string antes;  // typed before the hang-up
    bool parado;        // stopped over the hang-up
};
void PrintTo(const caso_desligado& c, std::ostream* os) { *os << c.nome; }

class desligado_numa_data : public testing::TestWithParam<caso_desligado> {};

// An xterm that will hang up, SIGHUP ignored (as nohup leaves it), the
// program's output and errors on pipes that outlast the terminal.
opcoes_terminal que_se_desliga()
{
    opcoes_terminal o = com_termo("xterm-256color");
    o.ignora_hangup = true;
    o.saida_por_pipe = true;
    o.erros_por_pipe = true;
    return o;
}

TEST_P(desligado_numa_data, termina_sem_tecla_a_mais)
{
    const caso_desligado& c = GetParam();
    // a terminal that answers nothing: an Escape waits for the answers owed,
    // up to a second, so the hang-up comes within its wait however slow the
    // machine
    programa_rodando p(que_se_desliga());
    auto& t = p.t;
    ASSERT_TRUE(digita(t, "1\r"));
    ASSERT_TRUE(espera_modo(t, false));
    ASSERT_TRUE(digita(t, "3" + c.antes));
    ASSERT_TRUE(espera_entrada_lida(t));  // a hang-up takes away what is still unread
    if (c.parado) kill(t.pid, SIGSTOP);
    bombeia(t, c.parado ? 100 : 10);
    desliga(t);
    if (c.parado) kill(t.pid, SIGCONT);
    ASSERT_TRUE(espera_fim_sem_ler(t, 5000));
    EXPECT_EQ(codigo_de_saida(t), 1);
    const std::string saida = le_saida_pipe(t);
    EXPECT_NE(saida.find(texto_data(1) + "3"), std::string::npos) << escapado(saida);
    EXPECT_EQ(saida.find('\a'), std::string::npos) << escapado(saida);
    char erros[512] = {};
    const ssize_t n = t.erros >= 0 ? read(t.erros, erros, sizeof erros - 1) : 0;
    EXPECT_NE(std::string(erros, n > 0 ? std::size_t(n) : 0).find("o teclado do terminal nao pode ser lido"),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(terminal, desligado_numa_data,
                         testing::Values(caso_desligado{"esperando_uma_tecla", "", false},
                                         caso_desligado{"esperando_o_resto_de_um_esc", "\x1b", false},
                                         caso_desligado{"esperando_o_resto_de_uma_sequencia", "\x1b[", false},
                                         caso_desligado{"parado_na_espera_de_um_esc", "\x1b", true}),
                         [](const testing::TestParamInfo<caso_desligado>& i) { return std::string(i.param.nome); });

// The same with the modes taken (a played xterm): the way back at the end
// meets a terminal that is gone, and the program ends all the same, with
// the read error, instead of writing to it for ever.
TEST(terminal, desligado_com_os_modos_tomados)
{
    programa_rodando p(que_se_desliga());
    auto& t = p.t;
    terminal_lento lento{t, resposta_xterm, 0};
    ASSERT_TRUE(digita(t, "1\r"));
    ASSERT_TRUE(lento.espera(toma_xterm, 10000));
    desliga(t);
    ASSERT_TRUE(espera_fim_sem_ler(t, 5000)) << "the way back never gave up on a terminal that is gone";
    EXPECT_EQ(codigo_de_saida(t), 1);
}

} // namespace
