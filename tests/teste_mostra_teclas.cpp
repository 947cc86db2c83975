// The key inspector, and a getch called with no hold around it.
#include "respostas_terminal.h"
#include "terminal.h"
#include "terminal_lento.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// teclas -c: the codes only, one a line, as scripts read them.
opcoes_terminal so_codigos(opcoes_terminal o = {})
{
    o.argumentos = {"-c"};
    return o;
}

TEST(teclas, mostra_um_codigo_por_linha_e_acaba_no_ctrl_c)
{
    terminal_teste t = inicia_terminal(TECLAS, so_codigos());
    ASSERT_TRUE(espera_modo(t, false));
    // typed ahead in one write: shown by the program, never echoed by the terminal
    ASSERT_TRUE(digita(t, std::string("a\x1b[A\x1b" "b\x7f\x08\r") + '\0' + "\x1b[15;5~\xc3\xa7\x1b[1;5Pz\x03" "q"));
    ASSERT_TRUE(espera_fim(t));
    EXPECT_EQ(t.saida, "97\r\n0\r\n72\r\n0\r\n48\r\n8\r\n8\r\n13\r\n0\r\n3\r\n0\r\n98\r\n231\r\n0\r\n94\r\n"
                       "122\r\n3\r\n");
    EXPECT_EQ(codigo_de_saida(t), 0);
    encerra(t);
}

// On the Linux console (TERM linux) F13 to F20 are Shift+F1 to Shift+F8,
// as distributions' keymaps send them; on other terminals, rxvt's reading.
TEST(teclas, shift_com_f_no_console_linux)
{
    const struct { const char* termo; const char* codigos; } casos[] = {
        {"TERM=linux", "0\r\n84\r\n0\r\n91\r\n0\r\n133\r\n3\r\n"},
        {"TERM=dumb", "0\r\n86\r\n0\r\n93\r\n0\r\n133\r\n3\r\n"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.termo);
        opcoes_terminal o = so_codigos();
        o.ambiente.push_back(c.termo);
        terminal_teste t = inicia_terminal(TECLAS, o);
        ASSERT_TRUE(espera_modo(t, false));
        ASSERT_TRUE(digita(t, "\x1b[25~\x1b[34~\x1b[23~\x03"));
        ASSERT_TRUE(espera_fim(t));
        EXPECT_EQ(t.saida, c.codigos);
        encerra(t);
    }
}

// The line teclas shows for each key, in its own form: the codes, the
// key's name, the bytes that made it.
std::string linha(const std::string& codigos, const std::string& nome, const std::string& bytes)
{
    std::string l = codigos;
    l.resize(8, ' ');
    std::string n = nome;
    std::size_t caracteres = 0;
    for (unsigned char c : n)
        if ((c & 0xc0) != 0x80) ++caracteres;
    if (caracteres < 22) n.append(22 - caracteres, ' ');
    return l + "  " + n + "  " + bytes + "\r\n";
}

// The header's last line, whole: the terminal driver writes a line's
// "\r\n" apart from its text, and what comes after the header is read from
// the end of this line.
const std::string convite = "Aperte as teclas; Ctrl+C termina. Em cada linha: os codigos, a tecla, o que a fez.\r\n";

// Each key a line of its own, typed one at a time or pasted in one go:
// its codes, its name, and exactly its own bytes; a sequence that never
// ended is given back, each key with the bytes it took; a terminal's
// answer is passed over on a line of its own, never as a key.
TEST(teclas, cada_tecla_com_o_nome_e_os_bytes)
{
    terminal_teste t = inicia_terminal(TECLAS);
    ASSERT_TRUE(espera_texto(t, convite));
    ASSERT_TRUE(espera_modo(t, false));
    const std::size_t marca = t.saida.size();
    const struct { std::string bytes; std::string linhas; } casos[] = {
        {"\x1b[A", linha("0 72", "Up", "ESC [ A")},
        {"\x1b[1;2P", linha("0 84", "Shift+F1", "ESC [ 1 ; 2 P")},
        {"\x1b" "a", linha("0 30", "Alt+A", "ESC a")},
        {"\x08", linha("8", "Backspace / Ctrl+H", "^H")},
        {"\x7f", linha("8", "Backspace / Ctrl+H", "DEL")},
        {"\xc3\xa7", linha("231", "\xc3\xa7", "c3 a7")},
        {"\x1b[25~", linha("0 86", "Shift+F3", "ESC [ 25 ~")},
        {"ab\x1b[A", linha("97", "a", "a") + linha("98", "b", "b") + linha("0 72", "Up", "ESC [ A")},
        {"\x1b[?64;1;2c" "z", "        (passado por cima, resposta do terminal: ESC [ ? 64 ; 1 ; 2 c)\r\n" +
                                  linha("122", "z", "z")},
        // a long one shows its first 64 bytes and says how long it was, once
        {"\x1b[" + std::string(61, '1') + "J" "z",
         "        (passado por cima, nao e tecla: ESC [ " + std::string(61, '1') + " J)\r\n" + linha("122", "z", "z")},
        {"\x1b[" + std::string(62, '1') + "J" "z",
         "        (passado por cima, nao e tecla: ESC [ " + std::string(62, '1') + " ... (65 bytes))\r\n" +
             linha("122", "z", "z")},
        {"\x1b[" + std::string(298, '1') + "J" "z",
         "        (passado por cima, nao e tecla: ESC [ " + std::string(62, '1') + " ... (301 bytes))\r\n" +
             linha("122", "z", "z")},
    };
    std::string esperado;
    for (const auto& c : casos) {
        ASSERT_TRUE(digita(t, c.bytes));
        esperado += c.linhas;
        ASSERT_TRUE(espera_texto(t, esperado, 5000, marca));
    }
    ASSERT_TRUE(digita(t, "\x1b[1"));  // never ended: Alt+[, then the 1
    esperado += linha("0 26", "Alt+[", "ESC [") + linha("49", "1", "1");
    ASSERT_TRUE(espera_texto(t, esperado, 5000, marca));
    ASSERT_TRUE(digita(t, "\x03"));
    ASSERT_TRUE(espera_fim(t));
    EXPECT_EQ(t.saida.substr(marca), esperado + linha("3", "Ctrl+C", "^C"));
    EXPECT_EQ(codigo_de_saida(t), 0);
    encerra(t);
}

// Before the first key, how the terminal stands once it has answered: the
// modes in force as the terminal played told them, or that it answered
// none; and a key in kitty's own form, under kitty's protocol.
TEST(teclas, o_cabecalho_diz_os_modos_em_vigor)
{
    const struct { const char* termo; std::string resposta; std::vector<std::string> diz; } casos[] = {
        {"xterm-256color", resposta_xterm,
         {"TERM: xterm-256color", "modifyOtherKeys: nivel 2, em vigor (o do terminal era 0)",
          "1036 (Alt manda ESC): ligado (estava desligado)"}},
        {"xterm-kitty", resposta_kitty,
         {"TERM: xterm-kitty", "protocolo de teclado do kitty: flags 1 empilhadas, em vigor",
          "1036 (Alt manda ESC): o terminal nao disse; deixado como esta"}},
        {"xterm-256color", "", {"modos do teclado: o terminal nao respondeu a nenhuma consulta; nada mudou"}},
        {"dumb", "", {"TERM: dumb", "modos do teclado: nada e perguntado a este terminal"}},
        // a pseudo-terminal, not the console: its keymap cannot be read
        {"linux", "", {"TERM: linux", "console do Linux pelo TERM: o mapa de teclado nao pode ser lido aqui; "
                                      "F13 a F20 lidas como Shift+F1 a Shift+F8"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.termo + (" " + escapado(c.resposta)));
        terminal_teste t = inicia_terminal(TECLAS, com_termo(c.termo));
        terminal_lento lento{t, c.resposta, 50};
        ASSERT_TRUE(lento.espera(convite, 5000));
        const std::string cabecalho = sem_pedidos(t.saida.substr(0, t.saida.find(convite)));
        for (const std::string& d : c.diz) EXPECT_NE(cabecalho.find(d + "\r\n"), std::string::npos) << cabecalho;
        if (c.resposta == resposta_kitty) {
            const std::size_t marca = t.saida.size();
            ASSERT_TRUE(digita(t, "\x1b[97;3u"));
            EXPECT_TRUE(lento.espera(linha("0 30", "Alt+A", "ESC [ 97 ; 3 u"), 5000)) << t.saida.substr(marca);
        }
        ASSERT_TRUE(digita(t, "\x03"));
        ASSERT_TRUE(lento.espera_fim_respondendo(5000));
        lento.modos_como_encontrados();
        encerra(t);
    }
}

// teclas asks the terminal who it is, with its other queries: the header
// shows the name it gave (XTVERSION), or the numbers of its secondary
// device attributes, or that it told nothing. A terminal that answers
// nothing costs the usual second; a key typed then is itself alone, and
// nothing of the queries or their answers is left for the shell.
TEST(teclas, o_cabecalho_diz_quem_e_o_terminal)
{
    const struct { std::string resposta, diz; } casos[] = {
        {meta("2") + nivel("0") + versao("XTerm(379)") + atributos_secundarios_xterm + atributos_xterm,
         "terminal: XTerm(379)"},
        {meta("2") + nivel("0") + atributos_secundarios_xterm + atributos_xterm,
         "terminal: nao disse o seu nome; atributos secundarios 41;379;0"},
        {"", "terminal: nao respondeu quem e"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.diz);
        terminal_teste t = inicia_terminal(TECLAS, com_termo("xterm-256color"));
        terminal_lento lento{t, c.resposta, 50};
        const auto inicio = relogio::now();
        ASSERT_TRUE(lento.espera(convite, 5000));
        EXPECT_LT(relogio::now() - inicio, std::chrono::milliseconds(2500)) << "waited more than the usual second";
        EXPECT_NE(t.saida.find(consultas_do_inspetor), std::string::npos);
        const std::string cabecalho = sem_pedidos(t.saida.substr(0, t.saida.find(convite)));
        EXPECT_NE(cabecalho.find(c.diz + "\r\n"), std::string::npos) << cabecalho;
        const std::size_t marca = t.saida.size();
        ASSERT_TRUE(digita(t, "a"));
        ASSERT_TRUE(lento.espera(linha("97", "a", "a"), 5000));
        const std::string depois = sem_pedidos(t.saida.substr(marca));
        EXPECT_EQ(depois.find("nao e tecla"), std::string::npos) << "an answer read as something else: " << depois;
        ASSERT_TRUE(digita(t, "\x03"));
        ASSERT_TRUE(lento.espera_fim_respondendo(5000));
        EXPECT_EQ(codigo_de_saida(t), 0);
        const std::size_t no_fim = t.saida.size();
        ASSERT_NO_FATAL_FAILURE(lento.entrega_o_que_deve());
        EXPECT_EQ(t.saida.substr(no_fim), "") << "echoed after the end";
        EXPECT_EQ(entrada_pendente(t), "") << "left for the shell";
        lento.modos_como_encontrados();
        encerra(t);
    }
}

// What the terminfo entry of TERM calls each key's bytes, on the key's
// line, and the entry read in the header; with TERM=dumb, whose entry has
// no keys, nothing of the kind, and teclas ends as ever.
TEST(teclas, o_que_o_terminfo_chama_cada_tecla)
{
#if BISSEXTOS_TERMINFO_LIDO
    const struct { const char* termo; std::string cabecalho; std::vector<std::string> linhas; } casos[] = {
        {"xterm-256color", "terminfo: a entrada xterm-256color",
         {linha("0 84", "Shift+F1", "ESC [ 1 ; 2 P  (terminfo: kf13)"), linha("0 63", "F5", "ESC [ 15 ~  (terminfo: kf5)"),
          linha("0 141", "Ctrl+Up", "ESC [ 1 ; 5 A  (terminfo: kUP5)"),
          linha("0 72", "Up", "ESC [ A  (terminfo: kcuu1 so no modo de aplicacao, ESC O A)")}},
        {"dumb", "terminfo: a entrada dumb, 0 teclas",
         {linha("0 84", "Shift+F1", "ESC [ 1 ; 2 P"), linha("0 63", "F5", "ESC [ 15 ~"),
          linha("0 141", "Ctrl+Up", "ESC [ 1 ; 5 A"), linha("0 72", "Up", "ESC [ A")}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.termo);
        terminal_teste t = inicia_terminal(TECLAS, com_termo(c.termo));
        terminal_lento lento{t, std::string(c.termo) == "dumb" ? "" : resposta_xterm, 0};
        ASSERT_TRUE(lento.espera(convite, 5000));
        EXPECT_NE(t.saida.find(c.cabecalho), std::string::npos) << t.saida;
        const std::size_t marca = t.saida.size();
        ASSERT_TRUE(digita(t, "\x1b[1;2P\x1b[15~\x1b[1;5A\x1b[A"));
        std::string esperado;
        for (const std::string& l : c.linhas) esperado += l;
        ASSERT_TRUE(lento.espera(esperado, 5000));
        EXPECT_NE(sem_pedidos(t.saida.substr(marca)).find(esperado), std::string::npos);
        ASSERT_TRUE(digita(t, "\x03"));
        ASSERT_TRUE(lento.espera_fim_respondendo(5000));
        EXPECT_EQ(codigo_de_saida(t), 0);
        encerra(t);
    }
#else
    terminal_teste t = inicia_terminal(TECLAS);
    ASSERT_TRUE(espera_texto(t, "terminfo: nao lido (teclas foi compilado sem a biblioteca do terminfo)"));
    ASSERT_TRUE(digita(t, "\x03"));
    ASSERT_TRUE(espera_fim(t));
    encerra(t);
    GTEST_SKIP() << "teclas was built without the terminfo library";
#endif
}

// With no entry to read, the header says why: TERM unset or empty, or an
// entry terminfo does not have; teclas goes on, and ends as ever.
TEST(teclas, terminfo_sem_entrada)
{
#if BISSEXTOS_TERMINFO_LIDO
    const struct { const char* ambiente; const char* diz; } casos[] = {
        {"TERM", "terminfo: nao lido (TERM nao definido)"},  // a name alone: glibc's putenv takes it out
        {"TERM=", "terminfo: nao lido (TERM nao definido)"},
        {"TERM=bissextos-nao-existe", "terminfo: nao lido (sem entrada para TERM=bissextos-nao-existe)"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.ambiente);
        opcoes_terminal o;
        o.ambiente.push_back(c.ambiente);
        terminal_teste t = inicia_terminal(TECLAS, o);
        ASSERT_TRUE(espera_texto(t, convite));
        EXPECT_NE(t.saida.find(std::string(c.diz) + "\r\n"), std::string::npos) << escapado(t.saida);
        ASSERT_TRUE(digita(t, "\x1b[15~\x03"));
        ASSERT_TRUE(espera_fim(t));
        EXPECT_NE(t.saida.find(linha("0 63", "F5", "ESC [ 15 ~")), std::string::npos);
        EXPECT_EQ(codigo_de_saida(t), 0);
        encerra(t);
    }
#else
    GTEST_SKIP() << "teclas was built without the terminfo library";
#endif
}

// A key whose bytes came apart shows how: F5 whose last byte came 60 ms
// after the rest; Up sent at once shows nothing of the kind.
TEST(teclas, os_bytes_que_vieram_separados)
{
    terminal_teste t = inicia_terminal(TECLAS);
    terminal_lento lento{t, "", 0};
    ASSERT_TRUE(lento.espera(convite, 5000));
    const std::size_t marca = t.saida.size();
    ASSERT_TRUE(digita(t, "\x1b[15"));
    lento.anda(60);
    ASSERT_TRUE(digita(t, "~"));
    ASSERT_TRUE(lento.espera("ESC [ 15 ~  (em 2 leituras, ", 5000));
    const std::size_t ms = t.saida.find("leituras, ", marca) + 10;
    EXPECT_GE(std::atoi(t.saida.c_str() + ms), 55) << t.saida.substr(marca);
    const std::size_t depois = t.saida.size();
    ASSERT_TRUE(digita(t, "\x1b[A"));
    ASSERT_TRUE(lento.espera(linha("0 72", "Up", "ESC [ A"), 5000));
    EXPECT_EQ(t.saida.substr(depois), linha("0 72", "Up", "ESC [ A"));
    ASSERT_TRUE(digita(t, "\x03"));
    ASSERT_TRUE(lento.espera_fim_respondendo(5000));
    encerra(t);
}

// On a link with a 1.3 s round trip the header says the terminal answered
// nothing; then the answers come, the modes are taken, and a line after
// the header says what is in force now, in the header's words, again when
// the mark confirms it.
TEST(teclas, modos_que_mudam_depois_do_cabecalho)
{
    const struct { const char* termo; std::string resposta; std::vector<std::string> linhas; } casos[] = {
        {"xterm-256color", resposta_xterm,
         {"agora: modifyOtherKeys: nivel 2, ainda nao em vigor (o do terminal era 0)",
          "agora: 1036 (Alt manda ESC): ligado (estava desligado)",
          "agora: modifyOtherKeys: nivel 2, em vigor (o do terminal era 0)"}},
        {"xterm-kitty", resposta_kitty,
         {"agora: protocolo de teclado do kitty: flags 1 empilhadas, ainda nao em vigor",
          "agora: protocolo de teclado do kitty: flags 1 empilhadas, em vigor"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.termo);
        terminal_teste t = inicia_terminal(TECLAS, com_termo(c.termo));
        terminal_lento lento{t, c.resposta, 1300};
        ASSERT_TRUE(lento.espera(convite, 5000));
        EXPECT_NE(t.saida.find("o terminal nao respondeu a nenhuma consulta"), std::string::npos);
        for (const std::string& l : c.linhas) {
            ASSERT_TRUE(lento.espera(l + "\r\n", 6000));
        }
        EXPECT_LT(t.saida.find(c.linhas.front()), t.saida.find(c.linhas.back()));
        ASSERT_TRUE(digita(t, "\x03"));
        ASSERT_TRUE(lento.espera_fim_respondendo(5000));
        EXPECT_EQ(codigo_de_saida(t), 0);
        lento.modos_como_encontrados();
        encerra(t);
    }
}

// Any argument but -c or --codigos is refused, with the usage on standard
// error and status 2; --codigos is -c.
TEST(teclas, argumentos)
{
    for (const char* argumento : {"-x", "--ajuda", "c"}) {
        SCOPED_TRACE(argumento);
        opcoes_terminal o;
        o.argumentos = {argumento};
        o.erros_por_pipe = true;
        terminal_teste t = inicia_terminal(TECLAS, o);
        ASSERT_TRUE(espera_fim(t));
        EXPECT_EQ(codigo_de_saida(t), 2);
        EXPECT_NE(t.saida_erros.find("uso: teclas [-c | --codigos]"), std::string::npos) << t.saida_erros;
        encerra(t);
    }
    opcoes_terminal o;
    o.argumentos = {"--codigos"};
    terminal_teste t = inicia_terminal(TECLAS, o);
    ASSERT_TRUE(espera_modo(t, false));
    ASSERT_TRUE(digita(t, "\x1b[Aq\x03"));
    ASSERT_TRUE(espera_fim(t));
    EXPECT_EQ(t.saida, "0\r\n72\r\n113\r\n3\r\n");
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

// A getch with no hold around it, once: the line that starts it, then one
// key, `a`, read in the key mode the call takes; back in the line mode.
void um_getch_avulso(terminal_teste& t)
{
    ASSERT_TRUE(digita(t, "go\r"));
    ASSERT_TRUE(espera_texto(t, "pronto\r\n"));
    ASSERT_TRUE(espera_modo(t, false));
    ASSERT_TRUE(digita(t, "a"));
    ASSERT_TRUE(espera_texto(t, "97\r\n"));
    ASSERT_TRUE(espera_modo(t, true));
}

// The next getch of getch_avulso: a line ends the one it waits for, then
// `tecla` is typed in the key mode and `codigo` is shown, in line mode
// again.
void outro_getch_avulso(terminal_teste& t, const std::string& tecla, const std::string& codigo)
{
    const std::size_t marca = t.saida.size();
    ASSERT_TRUE(digita(t, "\r"));
    ASSERT_TRUE(espera_texto(t, "pronto\r\n", 10000, marca));
    ASSERT_TRUE(espera_modo(t, false));
    ASSERT_TRUE(digita(t, tecla));
    ASSERT_TRUE(espera_texto(t, codigo + "\r\n", 10000, marca));
    ASSERT_TRUE(espera_modo(t, true));
}

// A getch with no hold around it takes the key mode for the call and puts
// the line mode back after it; a second code comes at once, with no key.
TEST(getch, fora_de_retencao_devolve_o_modo_apos_cada_chamada)
{
    terminal_teste t = inicia_terminal(GETCH_AVULSO);
    const termios antes = modo_do_terminal(t);  // it waits for a line before any getch
    ASSERT_NO_FATAL_FAILURE(um_getch_avulso(t));
    EXPECT_TRUE(modos_iguais(antes, modo_do_terminal(t)));
    // back in line mode: the terminal itself echoes the line
    std::size_t marca = t.saida.size();
    ASSERT_TRUE(digita(t, "xy\r"));
    ASSERT_TRUE(espera_texto(t, "xy\r\npronto\r\n", 10000, marca));
    ASSERT_TRUE(espera_modo(t, false));
    ASSERT_TRUE(digita(t, "\x1b[A"));
    ASSERT_TRUE(espera_texto(t, "0\r\npronto\r\n72\r\n", 10000, marca));
    ASSERT_TRUE(espera_modo(t, true));
    EXPECT_TRUE(modos_iguais(antes, modo_do_terminal(t)));
    ASSERT_NO_FATAL_FAILURE(outro_getch_avulso(t, "q", "113"));
    EXPECT_TRUE(espera_texto(t, "113\r\ndepois do fim -1\r\n"));
    ASSERT_TRUE(espera_fim(t));
    EXPECT_EQ(codigo_de_saida(t), 0);
    EXPECT_TRUE(modos_iguais(antes, modo_do_terminal(t)));
    encerra(t);
}

// A getch outside a hold puts its handlers in, once however many calls
// there are; SIGTERM after two, while the program reads a line in the line
// mode, ends it by SIGTERM, the terminal as it was.
TEST(getch, sigterm_depois_de_um_getch_fora_de_retencao)
{
    terminal_teste t = inicia_terminal(GETCH_AVULSO);
    const termios antes = modo_do_terminal(t);
    ASSERT_NO_FATAL_FAILURE(um_getch_avulso(t));
    ASSERT_NO_FATAL_FAILURE(outro_getch_avulso(t, "b", "98"));
    kill(t.pid, SIGTERM);
    ASSERT_TRUE(espera_fim(t));
    EXPECT_EQ(codigo_de_saida(t), 128 + SIGTERM);
    EXPECT_TRUE(modos_iguais(antes, modo_do_terminal(t)));
    encerra(t);
}

// A stop and fg while the program, between two getch calls, reads a line
// in line mode: the read goes on, as it would without the reader (the
// handler the reader put in restarts what it breaks into, as the default
// did), and the line typed after it is read.
TEST(getch, parada_durante_uma_leitura_de_linha)
{
    opcoes_terminal o;
    o.como_tarefa = true;
    terminal_teste t = inicia_terminal(GETCH_AVULSO, o);
    ASSERT_NO_FATAL_FAILURE(um_getch_avulso(t));
    kill(t.pid, SIGTSTP);
    ASSERT_TRUE(espera_parada(t));
    em_primeiro_plano(t);
    const std::size_t marca = t.saida.size();
    ASSERT_TRUE(digita(t, "xy\r"));
    ASSERT_TRUE(espera_texto(t, "xy\r\npronto\r\n", 10000, marca));
    ASSERT_TRUE(espera_modo(t, false));
    ASSERT_TRUE(digita(t, "q"));
    ASSERT_TRUE(espera_fim(t));
    EXPECT_EQ(codigo_de_saida(t), 0);
    encerra(t);
}

// getch outside a hold on a terminal that answers: the answers come after
// a key, read with it, and the end of the call takes them out; the level
// they told is kept as told, so the next call, which takes level 2, puts
// that level back after it. So where the level's answer is the first
// (a terminal that does not answer DECRQM).
TEST(getch, nivel_dito_depois_de_uma_tecla_fora_de_retencao)
{
    for (const std::string& respostas : {meta("1") + nivel("1") + atributos_xterm, nivel("1") + atributos_xterm}) {
        SCOPED_TRACE(escapado(respostas));
        terminal_teste t = inicia_terminal(GETCH_AVULSO, com_termo("xterm-256color"));
        ASSERT_TRUE(digita(t, "go\r"));
        ASSERT_TRUE(espera_texto(t, consultas));
        ASSERT_TRUE(digita(t, "a" + respostas));
        ASSERT_TRUE(espera_texto(t, "97\r\n"));
        ASSERT_TRUE(espera_modo(t, true));
        std::size_t marca = t.saida.size();
        ASSERT_TRUE(digita(t, "\r"));
        ASSERT_TRUE(espera_texto(t, nivel_2, 10000, marca));
        ASSERT_TRUE(digita(t, "b" + marca_nivel_2));
        ASSERT_TRUE(espera_texto(t, "98\r\n", 10000, marca));
        ASSERT_TRUE(espera_modo(t, true));
        EXPECT_NE(t.saida.find(embrulhado(nivel("1")), marca), std::string::npos) << escapado(t.saida.substr(marca));
        ASSERT_TRUE(digita(t, "\r"));
        ASSERT_TRUE(espera_texto(t, "pronto\r\n", 10000, marca));
        ASSERT_TRUE(espera_modo(t, false));
        ASSERT_TRUE(digita(t, "q"));
        ASSERT_TRUE(espera_fim(t));
        EXPECT_EQ(codigo_de_saida(t), 0);
        encerra(t);
    }
}

} // namespace
