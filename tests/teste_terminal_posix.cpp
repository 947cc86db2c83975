// The POSIX terminal layer when things go wrong around it: a job started in
// the background, a terminal that fails or hangs up, output stopped at the
// end, a terminal that takes a byte a write, descriptors closed or used up,
// signals ignored from the start, holds inside holds; and what the dialogue
// writes, write by write.
#include "congelamento.h"
#include "dialogo.h"
#include "respostas_terminal.h"
#include "terminal.h"
#include "terminal_lento.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/mman.h>
#include <sys/select.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

void dorme(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Started in the background (`bissextos < arquivo &`): its count comes from
// the file, and its first read of the terminal stops it, before it has
// asked the terminal anything, so no answer can land in the shell. In
// front again, it takes the key mode, and the date goes on.
TEST(terminal_posix, iniciado_em_segundo_plano_nada_pergunta)
{
    opcoes_terminal o = com_termo("xterm-256color");
    o.como_tarefa = o.em_segundo_plano = o.entrada_por_pipe = true;
    programa_rodando p(o);
    auto& t = p.t;
    ASSERT_TRUE(escreve_entrada(t, "1\n"));
    ASSERT_TRUE(espera_parada(t));  // its read of the terminal, in the background: SIGTTIN
    EXPECT_EQ(t.saida.find('\x1b'), std::string::npos) << "asked from the background";
    em_primeiro_plano(t);
    ASSERT_TRUE(espera_modo(t, false));
    ASSERT_TRUE(digita(t, "01012000q"));
    ASSERT_TRUE(espera_fim(t));
    EXPECT_EQ(codigo_de_saida(t), 0);
    EXPECT_NE(sem_pedidos(t.saida).find(eco("01012000") + relatorio(1, 0)), std::string::npos);
}

// A background job whose read of the terminal fails with EIO, as an
// orphaned job's does (here SIGTTIN is ignored, which the kernel answers
// the same way): it ends with its message and status 1, at once, never
// spinning on the failed read.
TEST(terminal_posix, leitura_em_segundo_plano_que_falha)
{
    opcoes_terminal o;
    o.como_tarefa = o.em_segundo_plano = o.entrada_por_pipe = o.ignora_sigttin = o.erros_por_pipe = true;
    programa_rodando p(o);
    auto& t = p.t;
    ASSERT_TRUE(escreve_entrada(t, "1\n"));
    ASSERT_TRUE(espera_fim(t, 5000)) << "still running: it spins on the failed read";
    EXPECT_EQ(codigo_de_saida(t), 1);
    EXPECT_NE(t.saida_erros.find("teclado do terminal nao pode ser lido"), std::string::npos) << t.saida_erros;
}

// The terminal hangs up once the count is typed, SIGHUP ignored: the
// first date's prompt cannot be written, and the program ends at once with
// the cause, before any date, never waiting for keys that cannot come.
TEST(terminal_posix, desliga_depois_da_contagem)
{
    opcoes_terminal o;
    o.erros_por_pipe = o.ignora_hangup = true;
    programa_rodando p(o);
    auto& t = p.t;
    ASSERT_TRUE(espera_texto(t, prompt_contagem));
    // output stopped, so that the prompt's write is still waiting when the
    // terminal goes
    ASSERT_EQ(tcflow(t.escravo, TCOOFF), 0);
    ASSERT_TRUE(digita(t, "1\r"));
    ASSERT_TRUE(espera_entrada_lida(t));
    dorme(50);
    desliga(t);
    ASSERT_TRUE(espera_fim(t));
    EXPECT_EQ(codigo_de_saida(t), 1);
    EXPECT_NE(t.saida_erros.find("bissextos: erro de escrita: " + std::string(std::strerror(EIO))), std::string::npos)
        << t.saida_erros;
}

// The terminal stops reading the program's output (Ctrl+S) as the last key
// comes, for less than a handler would wait: the way back waits for it, and
// goes out whole once output resumes, every mode as it was.
TEST(terminal_posix, saida_parada_no_fim_por_pouco_tempo)
{
    programa_rodando p(com_termo("xterm-256color"));
    auto& t = p.t;
    terminal_lento lento{t, resposta_xterm, 0};
    termios antes;
    ASSERT_NO_FATAL_FAILURE(lento.ate("1", toma_xterm, antes));
    lento.anda(50);
    ASSERT_TRUE(digita(t, "01012000"));
    ASSERT_TRUE(lento.espera(relatorio(1, 0), 5000));
    ASSERT_EQ(tcflow(t.escravo, TCOOFF), 0);
    ASSERT_TRUE(digita(t, "q"));
    dorme(100);
    tcflow(t.escravo, TCOON);
    ASSERT_TRUE(lento.espera_fim_respondendo(10000));
    EXPECT_EQ(codigo_de_saida(t), 0);
    EXPECT_EQ(depois_de(t, relatorio(1, 0)), devolve_xterm);
    EXPECT_TRUE(modos_iguais(antes, modo_do_terminal(t)));
    lento.modos_como_encontrados();
}

// A terminal that takes no output for a while (a stalled link, a paused
// pane: its buffer held full) as the program ends, longer than a handler
// would wait: the way back still goes out whole once it takes bytes again,
// and every mode ends as it was found; so after a stop and fg.
TEST(terminal_posix, volta_num_terminal_que_nada_toma_por_um_tempo)
{
#ifdef TERMINAL_QUE_CONGELA
    for (const bool depois_de_parar : {false, true}) {
        SCOPED_TRACE(depois_de_parar ? "after a stop and fg" : "at the end");
        const congelamento congela;
        ASSERT_FALSE(congela.arquivo.empty());
        opcoes_terminal o = com_termo("xterm-256color");
        o.como_tarefa = true;
        o.argumentos = {"-c"};
        congela.poe_em(o, TERMINAL_QUE_CONGELA);
        terminal_teste t = inicia_terminal(TECLAS, o);
        terminal_lento lento{t, resposta_xterm, 0};
        ASSERT_TRUE(lento.espera(toma_xterm, 10000));
        lento.anda(100);
        if (depois_de_parar) {
            kill(t.pid, SIGTSTP);
            ASSERT_TRUE(espera_parada(t));
            lento.anda(100);
            const std::size_t marca = t.saida.size();
            em_primeiro_plano(t);
            for (int vez = 0; vez < 250 && t.saida.find(toma_xterm, marca) == std::string::npos; ++vez) lento.anda(20);
            ASSERT_NE(t.saida.find(toma_xterm, marca), std::string::npos) << "the modes taken again";
            lento.anda(100);
        }
        congela.apos(0);  // from now on, nothing taken for 400 ms
        ASSERT_TRUE(digita(t, "\x03"));
        ASSERT_TRUE(lento.espera_fim_respondendo(10000));
        EXPECT_EQ(codigo_de_saida(t), 0);
        EXPECT_EQ(depois_de(t, "3\r\n"), devolve_xterm);
        lento.modos_como_encontrados();
        encerra(t);
    }
#else
    GTEST_SKIP() << "no preloaded library here";
#endif
}

// SIGCONT while the last key, Alt+[, waits for the rest of its ESC [, the
// terminal's answers still on their way over a slow link: they are still
// awaited and taken out, none left for the shell.
TEST(terminal_posix, sigcont_na_espera_do_resto_de_um_esc_no_fim)
{
    opcoes_terminal o = com_termo("xterm-256color");
    o.como_tarefa = true;
    programa_rodando p(o);
    auto& t = p.t;
    terminal_lento lento{t, resposta_xterm, 300};
    termios antes;
    ASSERT_NO_FATAL_FAILURE(lento.ate("0", consultas, antes));
    ASSERT_TRUE(digita(t, "\x1b["));
    lento.anda(100);
    kill(t.pid, SIGCONT);
    ASSERT_TRUE(lento.espera_fim_respondendo(10000));
    EXPECT_EQ(codigo_de_saida(t), 0);
    ASSERT_NO_FATAL_FAILURE(lento.nada_ficou(antes));
}

// A terminal that takes one byte of every other write: every request still
// arrives whole and exact, the queries, the modes taken and the way back.
TEST(terminal_posix, pedidos_escritos_um_byte_por_vez)
{
#ifdef ESCRITA_DE_UM_BYTE
    opcoes_terminal o = com_termo("xterm-256color");
    o.ambiente.push_back(std::string("LD_PRELOAD=") + ESCRITA_DE_UM_BYTE);
    programa_rodando p(o);
    auto& t = p.t;
    ASSERT_NO_FATAL_FAILURE(ate_as_consultas(t));
    ASSERT_TRUE(digita(t, resposta_xterm));
    ASSERT_TRUE(espera_texto(t, toma_xterm));
    ASSERT_TRUE(digita(t, marca_nivel_2 + "01012000q"));
    ASSERT_TRUE(espera_fim(t));
    EXPECT_EQ(codigo_de_saida(t), 0);
    EXPECT_EQ(t.saida, prompt_contagem + "1\r\n" + prompt_data(1) + consultas + toma_xterm + eco("01012000") +
                           relatorio(1, 0) + devolve_xterm);
#else
    GTEST_SKIP() << "no preloaded library here";
#endif
}

// A terminal left by an earlier program in a mode of its own: the key
// mode reads every byte as it comes all the same (Ctrl+J stays 10 under
// INLCR, Enter still comes under IGNCR, ç keeps its eighth bit under
// ISTRIP), a read that would end after VTIME with nothing is no hang-up
// (the key mode has VMIN 1 and no timer), with no erase character no key
// is taken for one, and the mode found is the mode put back.
TEST(terminal_posix, modo_deixado_por_outro_programa)
{
    const struct {
        const char* nome;
        tcflag_t iflag;
        int vmin, vtime;
        bool sem_apagar;
        std::string bytes, codigos;
    } casos[] = {
        {"INLCR", INLCR, -1, -1, false, "\n", "10\r\n"},
        {"IGNCR", IGNCR, -1, -1, false, "\r", "13\r\n"},
        {"ISTRIP", ISTRIP, -1, -1, false, "\xc3\xa7", "231\r\n"},
        {"VMIN 0, VTIME 5", 0, 0, 5, false, "a", "97\r\n"},
        {"VERASE disabled", 0, -1, -1, true, "\x01\x7f", "1\r\n127\r\n"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        opcoes_terminal o;
        o.argumentos = {"-c"};
        o.iflag_a_mais = c.iflag;
        o.vmin = c.vmin;
        o.vtime = c.vtime;
        o.sem_apagar = c.sem_apagar;
        terminal_teste t = inicia_terminal(TECLAS, o);
        ASSERT_TRUE(espera_modo(t, false));
        const termios tecla = modo_do_terminal(t);
        EXPECT_EQ(tecla.c_cc[VMIN], 1);
        EXPECT_EQ(tecla.c_cc[VTIME], 0);
        dorme(c.vtime > 0 ? 800 : 0);  // past VTIME with nothing typed
        ASSERT_TRUE(digita(t, c.bytes + "\x03"));
        ASSERT_TRUE(espera_fim(t));
        EXPECT_EQ(t.saida, c.codigos + "3\r\n");
        EXPECT_EQ(codigo_de_saida(t), 0);
        const termios depois = modo_do_terminal(t);
        EXPECT_EQ(depois.c_iflag & c.iflag, c.iflag) << "the mode found, put back";
        if (c.vtime >= 0) {
            EXPECT_EQ(depois.c_cc[VMIN], c.vmin);
            EXPECT_EQ(depois.c_cc[VTIME], c.vtime);
        }
        encerra(t);
    }
}

// Standard input and output both closed: the terminal is opened above
// them, so nothing of the dialogue reaches the terminal, and the program
// ends with the write error and its cause.
TEST(terminal_posix, entrada_e_saida_fechadas)
{
    opcoes_terminal o;
    o.sem_entrada_padrao = o.sem_saida_padrao = o.erros_por_pipe = true;
    programa_rodando p(o);
    auto& t = p.t;
    ASSERT_TRUE(espera_fim(t));
    EXPECT_EQ(codigo_de_saida(t), 1);
    EXPECT_NE(t.saida_erros.find("bissextos: erro de escrita: " + std::string(std::strerror(EBADF))),
              std::string::npos) << t.saida_erros;
    EXPECT_EQ(t.saida, "") << "the dialogue went to the terminal";
}

// Standard error closed (and standard input too): the terminal opens on a
// standard descriptor's number, and is moved above them, so that what the
// program writes to its standard error goes nowhere, as the user asked,
// not onto the screen. A count that cannot be read says so on it.
TEST(terminal_posix, erros_fechados_nao_vao_a_tela)
{
    for (bool sem_entrada : {false, true}) {
        SCOPED_TRACE(sem_entrada ? "no standard input either" : "standard input open");
        opcoes_terminal o;
        o.sem_erros_padrao = true;
        o.sem_entrada_padrao = sem_entrada;
        programa_rodando p(o);
        auto& t = p.t;
        ASSERT_TRUE(espera_texto(t, prompt_contagem));
        if (!sem_entrada) {
            ASSERT_TRUE(digita(t, "x\r"));
        }
        ASSERT_TRUE(espera_fim(t));
        EXPECT_EQ(codigo_de_saida(t), 1);
        EXPECT_EQ(t.saida.find("nao pode ser lido"), std::string::npos) << t.saida;
    }
}

// Descriptors up to the select limit already open: the terminal would
// open past it, where select cannot watch it. The keys cannot be read,
// and the program says so and ends with status 1; it never reads keys from
// its standard input instead, nor waits for ever.
TEST(terminal_posix, descritores_ate_o_limite_do_select)
{
    opcoes_terminal o;
    o.descritores_ate_o_limite = o.erros_por_pipe = true;
    programa_rodando p(o);
    auto& t = p.t;
    ASSERT_TRUE(espera_texto(t, prompt_contagem));
    ASSERT_TRUE(digita(t, "1\r"));
    ASSERT_TRUE(espera_fim(t));
    EXPECT_EQ(codigo_de_saida(t), 1);
    EXPECT_NE(t.saida_erros.find("teclado do terminal nao pode ser lido"), std::string::npos) << t.saida_erros;
    EXPECT_EQ(t.saida.find(prompt_data(1) + "01"), std::string::npos);
}

// SIGTSTP ignored when the program starts (a shell without job control):
// it stays ignored, Ctrl+Z from outside stops nothing and takes nothing
// back, and the date goes on in the key mode.
TEST(terminal_posix, sigtstp_ignorado_fica_ignorado)
{
    opcoes_terminal o;
    o.como_tarefa = o.ignora_sigtstp = true;
    programa_rodando p(o);
    auto& t = p.t;
    ASSERT_NO_FATAL_FAILURE(ate_a_primeira_data(t, "1"));
    ASSERT_TRUE(espera_modo(t, false));
    kill(t.pid, SIGTSTP);
    EXPECT_FALSE(espera_parada(t, 300)) << "stopped";
    EXPECT_TRUE(espera_modo(t, false, 0));
    ASSERT_TRUE(digita(t, "01012000q"));
    ASSERT_TRUE(espera_fim(t));
    EXPECT_EQ(codigo_de_saida(t), 0);
    EXPECT_EQ(t.saida.find("01012000"), std::string::npos) << "echoed by the terminal";
}

// Holds inside holds: the key mode stays until the last one is let go,
// and only that one puts the terminal back.
TEST(terminal_posix, retencoes_aninhadas)
{
    terminal_teste t = inicia_terminal(RETENCOES_ANINHADAS);
    ASSERT_TRUE(espera_texto(t, "dois\r\n"));
    EXPECT_TRUE(espera_modo(t, false, 0));
    ASSERT_TRUE(digita(t, "\n"));
    ASSERT_TRUE(espera_texto(t, "um\r\n"));
    EXPECT_TRUE(espera_modo(t, false, 0)) << "given back with a hold still on";
    ASSERT_TRUE(digita(t, "\n"));
    ASSERT_TRUE(espera_texto(t, "zero\r\n"));
    // the line mode the terminal began in (read here, not at the start: the
    // program may have taken the key mode before the test could look)
    const tcflag_t linha = modo_do_terminal(t).c_lflag;
    EXPECT_EQ(linha & (ICANON | ECHO | ISIG), tcflag_t(ICANON | ECHO | ISIG)) << "not given back by the last hold";
    ASSERT_TRUE(digita(t, "\r"));
    // one let go too many: the getch after it still takes the key mode
    ASSERT_TRUE(espera_modo(t, false));
    ASSERT_TRUE(digita(t, "k"));
    ASSERT_TRUE(espera_texto(t, "tecla 107\r\nfim\r\n"));
    EXPECT_EQ(t.saida.find("k"), std::string::npos) << "echoed: read in the line mode";
    ASSERT_TRUE(digita(t, "\r"));
    ASSERT_TRUE(espera_fim(t));
    encerra(t);
}

// A terminal whose mode cannot be read, or cannot be changed: the key
// mode cannot be taken, getch gives -1, and the date field ends with the
// message instead of waiting for keys it cannot read as keys.
TEST(terminal_posix, modo_que_nao_se_le_nem_se_muda)
{
#ifdef MODO_RECUSADO
    for (const char* como : {"le", "muda"}) {
        SCOPED_TRACE(como);
        opcoes_terminal o;
        o.ambiente.push_back(std::string("LD_PRELOAD=") + MODO_RECUSADO);
        o.ambiente.push_back(std::string("BISSEXTOS_MODO_RECUSADO=") + como);
        o.erros_por_pipe = true;
        programa_rodando p(o);
        auto& t = p.t;
        ASSERT_NO_FATAL_FAILURE(ate_a_primeira_data(t, "1"));
        ASSERT_TRUE(espera_fim(t));
        EXPECT_EQ(codigo_de_saida(t), 1);
        EXPECT_NE(t.saida_erros.find("o teclado do terminal nao pode ser lido"), std::string::npos) << t.saida_erros;
        EXPECT_EQ(t.saida.find('\a'), std::string::npos) << "a bell for a key never read";
        // and a getch outside a hold, which takes the mode for itself, says
        // -1 at once: no key, not a key 0 that would ask for a second code
        terminal_teste a = inicia_terminal(GETCH_AVULSO, o);
        ASSERT_TRUE(digita(a, "go\r"));
        ASSERT_TRUE(espera_texto(a, "pronto\r\n-1\r\n"));
        ASSERT_TRUE(espera_fim(a));
        EXPECT_EQ(codigo_de_saida(a), 0);
        encerra(a);
    }
#else
    GTEST_SKIP() << "no preloaded library here";
#endif
}

#ifdef REGISTRA_ESCRITAS
// What each write to standard output held, in order, as the preloaded
// library recorded it in `arquivo`.
std::vector<std::string> escritas_em(const std::string& arquivo)
{
    std::ifstream f(arquivo, std::ios::binary);
    const std::string tudo((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::vector<std::string> v;
    for (std::size_t p = 0; p < tudo.size();) {
        const std::size_t dois = tudo.find(':', p);
        if (dois == std::string::npos) break;
        const std::size_t n = std::stoul(tudo.substr(p, dois - p));
        v.push_back(tudo.substr(dois + 1, n));
        p = dois + 1 + n;
    }
    return v;
}

#endif

// To a terminal each text of the dialogue is written at once, whole, in a
// write of its own; to a file the stream keeps its buffer: the prompt, sent
// before the count is read, then the rest in one write at the end.
TEST(saida, cada_escrita_o_que_leva)
{
#ifdef REGISTRA_ESCRITAS
    for (bool num_arquivo : {false, true}) {
        SCOPED_TRACE(num_arquivo ? "to a file" : "to the terminal");
        char modelo[] = "/tmp/bissextos-escritas-XXXXXX";
        const int fd = mkstemp(modelo);
        ASSERT_GE(fd, 0);
        close(fd);
        const std::string registro = modelo, saida = registro + ".saida";
        opcoes_terminal o;
        o.ambiente.push_back(std::string("LD_PRELOAD=") + REGISTRA_ESCRITAS);
        o.ambiente.push_back("BISSEXTOS_REGISTRO_ESCRITAS=" + registro);
        if (num_arquivo) o.saida_em = saida;
        {
            programa_rodando p(o);
            auto& t = p.t;
            ASSERT_TRUE(num_arquivo ? espera_modo(t, true) : espera_texto(t, prompt_contagem));
            dorme(num_arquivo ? 100 : 0);
            ASSERT_TRUE(digita(t, "1\r"));
            ASSERT_TRUE(espera_modo(t, false));
            ASSERT_TRUE(digita(t, "0101200"));
            if (!num_arquivo) {
                ASSERT_TRUE(espera_texto(t, "01/01/200"));
            }
            ASSERT_TRUE(digita(t, "0q"));
            ASSERT_TRUE(espera_fim(t));
            EXPECT_EQ(codigo_de_saida(t), 0);
        }
        if (num_arquivo) {
            std::ifstream f(saida, std::ios::binary);
            const std::string escrito((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
            EXPECT_EQ(escrito, texto_contagem + texto_data(1) + texto_eco("01012000") + texto_relatorio(1, 0));
        }
        const std::vector<std::string> escritas = escritas_em(registro);
        if (escritas.empty()) {
            // The dialogue was written (the waits above saw it), by calls the
            // preloaded library cannot see: libc++ writes through the C
            // library's own stdio, whose calls to write stay inside it.
            std::remove(registro.c_str());
            std::remove(saida.c_str());
            GTEST_SKIP() << "the writes to standard output are not seen with this C++ library";
        }
        std::vector<std::string> esperadas;
        if (num_arquivo) {
            esperadas = {texto_contagem, texto_data(1) + texto_eco("01012000") + texto_relatorio(1, 0)};
        } else {
            esperadas = {texto_contagem, texto_data_antes, "1", texto_data_depois};
            for (char c : std::string("01/01/2000")) esperadas.emplace_back(1, c);
            esperadas.insert(esperadas.end(), {"\n", texto_bissextos, "1", texto_nao_bissextos, "0"});
        }
        EXPECT_EQ(escritas, esperadas);
        std::remove(registro.c_str());
        std::remove(saida.c_str());
    }
#else
    GTEST_SKIP() << "no preloaded library here";
#endif
}

// A write that fails for a cause other than a hang-up reports that cause:
// a file past its size limit (SIGXFSZ ignored) gives "File too large".
TEST(saida, causa_da_falha_de_escrita)
{
    char modelo[] = "/tmp/bissextos-grande-XXXXXX";
    const int fd = mkstemp(modelo);
    ASSERT_GE(fd, 0);
    close(fd);
    opcoes_terminal o;
    o.saida_em = modelo;
    o.limite_de_arquivo = 10;
    o.erros_por_pipe = true;
    {
        programa_rodando p(o);
        auto& t = p.t;
        ASSERT_TRUE(espera_fim(t));
        EXPECT_EQ(codigo_de_saida(t), 1);
        EXPECT_NE(t.saida_erros.find("bissextos: erro de escrita: " + std::string(std::strerror(EFBIG))),
                  std::string::npos) << t.saida_erros;
    }
    std::remove(modelo);
}

// A standard output that refuses with EPERM, the smallest errno there is:
// its own cause, "Operation not permitted", never "Input/output error".
// A memory file sealed against writing refuses every write with EPERM,
// whichever C library call makes it (libc++ writes through stdio, where a
// preloaded write would not be seen).
TEST(saida, causa_da_falha_de_escrita_eperm)
{
#ifdef __linux__
    const int selado = memfd_create("bissextos-selado", MFD_ALLOW_SEALING);
    ASSERT_GE(selado, 0) << std::strerror(errno);
    ASSERT_EQ(fcntl(selado, F_ADD_SEALS, F_SEAL_WRITE), 0) << std::strerror(errno);
    opcoes_terminal o;
    o.saida_em = "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(selado);
    o.erros_por_pipe = true;
    {
        programa_rodando p(o);
        auto& t = p.t;
        ASSERT_TRUE(espera_fim(t));
        EXPECT_EQ(codigo_de_saida(t), 1);
        EXPECT_NE(t.saida_erros.find("bissextos: erro de escrita: " + std::string(std::strerror(EPERM))),
                  std::string::npos)
            << t.saida_erros;
    }
    close(selado);
#else
    GTEST_SKIP() << "no sealed memory files here";
#endif
}

} // namespace
