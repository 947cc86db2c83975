// The keyboard modes' decisions by tables: what the terminal answers goes
// in, the bytes to write to it come out. No terminal here.
#include "modos_teclado.h"
#include "mostra_enums.h"
#include "pedidos_e_respostas.h"

#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

using namespace bissextos::interno;

namespace {

std::string texto(const pedido_terminal& p)
{
    EXPECT_FALSE(p.incompleto) << "a request that did not fit";
    return std::string(p.bytes, p.n);
}

estado_modos pedinte()
{
    estado_modos e;
    e.pede = true;
    return e;
}

// The answers in `bytes`, each as the decoder names it, handed over at
// `agora`; what they make the console write.
std::string responde(estado_modos& e, const std::string& bytes, long long agora = 0, bool toma = true)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::string escrito;
    for (std::size_t pos = 0; pos < bytes.size();) {
        const leitura_tecla l = decodifica_tecla(p + pos, bytes.size() - pos, 1 << 20, 127);
        if (l.tipo == tipo_leitura::falta) break;
        if (l.resposta != resposta_terminal::nenhuma)
            escrito += texto(modos_na_resposta(e, resposta_de(l, p + pos), toma, agora));
        pos += l.consumidos;
    }
    return escrito;
}

modos_em_vigor para_o_decodificador(const estado_modos& e) { return modos_do_decodificador(e, 0, 0); }

// Each mode's row gives the bytes terminals take, written out here by
// hand: the query, the change, the way back (a level's with the digits it
// told, and with none), and what a terminal answers.
TEST(modos_linhas, bytes_de_cada_modo)
{
    using O = pedido_do_modo;
    const struct { modo m; std::string consulta, muda, devolve_dito, devolve, resposta; } casos[] = {
        {meta_manda_escape, "\x1b[?1036$p", "\x1b[?1036h", "\x1b[?1036l", "\x1b[?1036l", "\x1b[?1036;2$y"},
        {outras_teclas, "\x1b[?4m", "\x1b[>4;2m", "\x1b[>4;12m", "\x1b[>4m", "\x1b[>4;12m"},
        {protocolo_do_kitty, "\x1b[?u", "\x1b[>1u", "\x1b[<u", "\x1b[<u", "\x1b[?12u"},
    };
    ASSERT_EQ(std::size(casos), std::size_t(modos_conhecidos)) << "a row here for every mode";
    for (const auto& c : casos) {
        SCOPED_TRACE(modos_do_teclado[c.m].nome);
        EXPECT_EQ(pedidos::de(c.m, O::consulta), c.consulta);
        EXPECT_EQ(pedidos::de(c.m, O::muda), c.muda);
        EXPECT_EQ(pedidos::de(c.m, O::devolve, "12"), c.devolve_dito);
        EXPECT_EQ(pedidos::de(c.m, O::devolve), c.devolve);
        EXPECT_EQ(pedidos::resposta(c.m, c.m == meta_manda_escape ? "2" : "12"), c.resposta);
        const std::string r = c.resposta;
        const leitura_tecla l =
            decodifica_tecla(reinterpret_cast<const unsigned char*>(r.data()), r.size(), 0, 127);
        EXPECT_EQ(l.resposta, resposta_terminal::modo) << "the decoder names the answer";
        EXPECT_EQ(l.modo, c.m);
    }
    estado_modos e = pedinte();
    EXPECT_EQ(texto(modos_ao_esperar(e, 0)), "\x1b" "7" "\x1b[?1036$p\x1b[?4m\x1b[?u\x1b[c" "\x1b" "8" "\x1b[K");
}

// Which terminals are asked, and which are the Linux console, by TERM: the
// decoder is told of the console, and nothing is asked where no request can
// be written.
TEST(modos_teclado, o_que_o_termo_diz)
{
    const struct { const char* termo; bool pede, console_linux; } casos[] = {
        {nullptr, false, false}, {"", false, false}, {"dumb", false, false},
        {"linux", false, true}, {"linux-16color", false, true}, {"linux-m1b", false, true},
        {"xterm", true, false}, {"xterm-256color", true, false}, {"xterm-kitty", true, false},
        {"screen", true, false}, {"tmux-256color", true, false}, {"st-256color", true, false},
        {"linuxx", true, false}, {"vt100", true, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.termo ? c.termo : "(unset)");
        EXPECT_EQ(termo_pede_modos(c.termo), c.pede);
        EXPECT_EQ(termo_console_linux(c.termo), c.console_linux);
        estado_modos e;
        modos_do_termo(e, c.termo, true);
        EXPECT_EQ(e.pede, c.pede);
        EXPECT_EQ(modos_do_decodificador(e, 0, 0).console_linux, c.console_linux);
        modos_do_termo(e, c.termo, false);
        EXPECT_FALSE(e.pede) << "no requests can be written";
    }
}

// Before the first wait with nothing waiting, nothing is written, and
// there is nothing to put back or to wait for.
TEST(modos_teclado, nada_antes_das_consultas)
{
    estado_modos e = pedinte();
    EXPECT_EQ(texto(modos_ao_tomar(e, 0)), "");
    EXPECT_TRUE(modos_a_consultar(e));
    EXPECT_EQ(modos_espera_restante_ms(e, 5000), 0);
    EXPECT_EQ(texto(modos_ao_devolver(e)), "");

    estado_modos mudo;  // a terminal not to ask
    EXPECT_FALSE(modos_a_consultar(mudo));
    EXPECT_EQ(texto(modos_ao_esperar(mudo, 0)), "");
    EXPECT_EQ(responde(mudo, resposta_xterm), "");
    EXPECT_EQ(texto(modos_ao_devolver(mudo)), "");
}

// One terminal after another: the answers it gives, what they make the
// console write, what the decoder is told before and after the mark's
// answer, and what the end writes. 1036 is set only where the terminal told
// it was reset, and put back only then; a mark's answer puts its mode in
// force only with the value asked for.
TEST(modos_teclado, cada_terminal_do_inicio_ao_fim)
{
    const struct {
        const char* nome;
        std::string respostas;
        std::string escrito;
        std::string marca;  // the mark's answer
        std::string ao_devolver;
        bool oito_e_ctrl_backspace, kitty;  // what the decoder is told once the mark is answered
    } casos[] = {
        {"xterm", resposta_xterm, toma_xterm, marca_nivel_2, devolve_xterm, true, false},
        {"xterm with its level at 1 and 1036 on", meta("1") + nivel("1") + atributos_xterm, nivel_2,
         marca_nivel_2, embrulhado(nivel("1")), true, false},
        {"a level above 9, put back as told", nivel("12") + atributos_xterm, nivel_2, marca_nivel_2,
         embrulhado(nivel("12")), true, false},
        {"a level with sub-parameters, put back as the plain level", nivel("2:1") + atributos_xterm, nivel_2,
         marca_nivel_2, embrulhado(nivel("2")), true, false},
        {"a level with a DEL in it (a serial line's padding)", nivel("\x7f" "1") + atributos_xterm, nivel_2,
         marca_nivel_2, embrulhado(nivel("1")), true, false},
        {"a level mark answered with another level", resposta_xterm, toma_xterm, nivel("0"), devolve_xterm,
         false, false},
        {"kitty", meta("0") + resposta_kitty, empurra_kitty, marca_kitty, devolve_kitty, false, true},
        {"kitty's mark answered with other flags", resposta_kitty, empurra_kitty, flags("0"), devolve_kitty, false,
         false},
        // Level 2 asked for where no level was told: set, with no mark, and
        // a bare 8 is still Ctrl+H, since the terminal may not have the mode
        // (st, VTE).
        {"VTE: 1036 on", meta("1") + "\x1b[?65;1;9c", nivel_2_sem_marca, "", embrulhado(nivel_inicial), false,
         false},
        {"1036 on for good", meta("3") + atributos_zutty, nivel_2_sem_marca, "", devolve_sem_nivel, false,
         false},
        {"1036 off for good", meta("4") + atributos_zutty, nivel_2_sem_marca, "", devolve_sem_nivel, false,
         false},
        {"zutty, mlterm: no level told", resposta_zutty, nivel_2_sem_marca, "", devolve_sem_nivel, false, false},
        {"silent", "", "", "", "", false, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        estado_modos e = pedinte();
        EXPECT_EQ(texto(modos_ao_esperar(e, 1000)), consultas);
        EXPECT_FALSE(modos_a_consultar(e));
        EXPECT_EQ(texto(modos_ao_esperar(e, 1001)), "") << "asked once";
        EXPECT_EQ(responde(e, c.respostas, 1100), c.escrito);
        // the mode is not in force until the terminal shows it has read it
        modos_em_vigor m = para_o_decodificador(e);
        EXPECT_FALSE(m.outras_teclas_2 || m.protocolo_kitty);
        // the mark's answer owed, or the queries' on a silent terminal
        EXPECT_EQ(modos_espera_restante_ms(e, 1100) > 0, !c.marca.empty() || c.respostas.empty());
        EXPECT_EQ(responde(e, c.marca, 1200), "");
        if (!c.respostas.empty()) {
            EXPECT_EQ(modos_espera_restante_ms(e, 1200), 0);
        }
        m = para_o_decodificador(e);
        EXPECT_EQ(m.outras_teclas_2, c.oito_e_ctrl_backspace);
        EXPECT_EQ(m.protocolo_kitty, c.kitty);
        EXPECT_EQ(texto(modos_ao_devolver(e)), c.ao_devolver);
        EXPECT_EQ(texto(modos_ao_devolver(e)), "") << "put back once";
        m = para_o_decodificador(e);
        EXPECT_FALSE(m.outras_teclas_2 || m.protocolo_kitty);
    }
}

// An answer counts only between the queries and their closing device
// attributes: a stale one before the queries, an echo of the requests, a
// stray report after the close, change nothing.
TEST(modos_teclado, respostas_so_na_sua_janela)
{
    {   // a shell prompt's late answer, read before anything was asked
        estado_modos e = pedinte();
        EXPECT_EQ(responde(e, nivel("5") + flags("1") + meta("1") + atributos_xterm), "");
        modos_ao_esperar(e, 0);
        EXPECT_EQ(modos_espera_restante_ms(e, 10), 990) << "the queries' answers are still owed";
        EXPECT_EQ(responde(e, resposta_xterm), toma_xterm);
        EXPECT_EQ(texto(modos_ao_devolver(e)), devolve_xterm) << "the level told after the queries";
    }
    {   // a terminal that echoes every request: the echo holds no answer
        estado_modos e = pedinte();
        const std::string pedidos = texto(modos_ao_esperar(e, 0));
        EXPECT_EQ(responde(e, pedidos), "");
        EXPECT_EQ(responde(e, resposta_zutty), nivel_2_sem_marca);
        EXPECT_EQ(responde(e, nivel_2_sem_marca + atributos_zutty), "") << "the echo of level 2, then a stray answer";
        EXPECT_EQ(responde(e, flags("1") + nivel("2") + atributos_zutty), "") << "nothing owed any more";
        EXPECT_FALSE(para_o_decodificador(e).outras_teclas_2 || para_o_decodificador(e).protocolo_kitty);
        EXPECT_EQ(texto(modos_ao_devolver(e)), devolve_sem_nivel);
    }
    {   // of two answers to the same query, the later one counts
        estado_modos e = pedinte();
        modos_ao_esperar(e, 0);
        EXPECT_EQ(responde(e, nivel("1") + meta("1") + resposta_xterm), toma_xterm);
        EXPECT_EQ(texto(modos_ao_devolver(e)), devolve_xterm);
    }
}

// One device-attributes answer too many: a terminal that answers a query
// twice, or another program's stale answer that comes after the queries.
// It never stands in for a mark: the mode comes in force only with its own
// answer, and the end still waits for it. A stale one that closes the
// window early leaves the later answers unheard, so nothing they would
// have told is changed: 1036 is neither set nor put back.
TEST(modos_teclado, uma_resposta_de_atributos_a_mais)
{
    {   // answered twice
        estado_modos e = pedinte();
        modos_ao_esperar(e, 0);
        EXPECT_EQ(responde(e, resposta_xterm + atributos_xterm, 100), toma_xterm);
        EXPECT_FALSE(para_o_decodificador(e).outras_teclas_2) << "before the level's own answer";
        EXPECT_EQ(modos_espera_restante_ms(e, 150), 950) << "the mark still owed";
        EXPECT_EQ(responde(e, marca_nivel_2, 200), "");
        EXPECT_TRUE(para_o_decodificador(e).outras_teclas_2);
        EXPECT_EQ(modos_espera_restante_ms(e, 200), 0);
    }
    {   // a stale one before the terminal's own answers, on a terminal with 1036 on
        estado_modos e = pedinte();
        modos_ao_esperar(e, 0);
        EXPECT_EQ(responde(e, atributos_xterm, 100), nivel_2_sem_marca);
        EXPECT_EQ(responde(e, meta("1") + nivel("0") + atributos_xterm, 300), "");
        EXPECT_FALSE(para_o_decodificador(e).outras_teclas_2);
        EXPECT_EQ(texto(modos_ao_devolver(e)), devolve_sem_nivel);
    }
}

// 1036 is changed only once the terminal has told how it stands: nothing
// to put back before the answer (a signal that ends the program then), nor
// when the terminal answered the device attributes before it.
TEST(modos_teclado, meta_so_depois_de_informado)
{
    {
        estado_modos e = pedinte();
        modos_ao_esperar(e, 0);
        EXPECT_EQ(texto(modos_ao_devolver(e)), "") << "ended before any answer";
    }
    {
        estado_modos e = pedinte();
        modos_ao_esperar(e, 0);
        EXPECT_EQ(responde(e, meta("1"), 10), "");
        EXPECT_EQ(texto(modos_ao_devolver(e)), "") << "ended before the window closed";
    }
    {
        estado_modos e = pedinte();
        modos_ao_esperar(e, 0);
        EXPECT_EQ(responde(e, atributos_zutty + meta("2"), 10), nivel_2_sem_marca);
        EXPECT_EQ(texto(modos_ao_devolver(e)), devolve_sem_nivel) << "the state told after the window";
    }
}

// A stop puts the modes back and going on takes them again, with a mark:
// the decoder is told only once the terminal has read them again. An
// answer that comes while the modes are being left (the end's wait) is
// kept, but takes nothing.
TEST(modos_teclado, parar_continuar_e_respostas_na_saida)
{
    estado_modos xterm = pedinte();
    modos_ao_esperar(xterm, 0);
    responde(xterm, resposta_xterm + marca_nivel_2);
    EXPECT_TRUE(para_o_decodificador(xterm).outras_teclas_2);
    EXPECT_EQ(texto(modos_ao_devolver(xterm)), devolve_xterm);
    EXPECT_EQ(texto(modos_ao_tomar(xterm, 5000)), toma_xterm);
    EXPECT_FALSE(para_o_decodificador(xterm).outras_teclas_2) << "before the mark's answer";
    EXPECT_EQ(modos_espera_restante_ms(xterm, 5400), 600);
    responde(xterm, marca_nivel_2);
    EXPECT_TRUE(para_o_decodificador(xterm).outras_teclas_2);
    EXPECT_EQ(texto(modos_ao_tomar(xterm, 6000)), "") << "already taken";

    estado_modos kitty = pedinte();
    modos_ao_esperar(kitty, 0);
    EXPECT_EQ(texto(modos_ao_devolver(kitty)), "") << "stopped before any answer";
    EXPECT_EQ(texto(modos_ao_tomar(kitty, 10)), "") << "nothing known yet";
    EXPECT_EQ(responde(kitty, resposta_kitty), empurra_kitty);

    estado_modos saindo = pedinte();
    modos_ao_esperar(saindo, 0);
    EXPECT_EQ(responde(saindo, resposta_kitty, 10, false), "");
    EXPECT_EQ(modos_espera_restante_ms(saindo, 10), 0) << "answered";
    EXPECT_EQ(texto(modos_ao_devolver(saindo)), "");
}

// A request the terminal took only in part changed only the modes whose
// bytes it took whole. A way back given up before kitty's pop leaves the
// flags pushed: the next take pushes nothing, and the end pops once, so
// the stack ends as found. A take given up before its push pushed nothing,
// and is owed no mark.
TEST(modos_teclado, pedido_escrito_em_parte)
{
    const auto empurroes = [](const std::string& s) {
        int n = 0;
        for (std::size_t p = 0; (p = s.find(empurra_flags, p)) != std::string::npos; ++p) ++n;
        for (std::size_t p = 0; (p = s.find(tira_flags, p)) != std::string::npos; ++p) --n;
        return n;
    };
    {
        estado_modos e = pedinte();
        modos_ao_esperar(e, 0);
        std::string escrito = responde(e, resposta_kitty + marca_kitty, 10);
        const pedido_terminal volta = modos_ao_devolver(e);
        modos_escritos(e, volta, 2);  // only its ESC 7
        EXPECT_TRUE(para_o_decodificador(e).protocolo_kitty) << "the flags are still pushed";
        EXPECT_EQ(texto(modos_ao_tomar(e, 20)), "") << "pushed again";
        escrito += texto(modos_ao_devolver(e));
        EXPECT_EQ(empurroes(escrito), 0) << escrito;
    }
    {
        estado_modos e = pedinte();
        modos_ao_esperar(e, 0);
        const auto* p = reinterpret_cast<const unsigned char*>(resposta_kitty.data());
        const leitura_tecla l = decodifica_tecla(p + 5, resposta_kitty.size() - 5, 0, 127);
        responde(e, resposta_kitty.substr(0, 5));
        const pedido_terminal toma =
            modos_na_resposta(e, resposta_de(l, p + 5), true, 10);
        EXPECT_EQ(texto(toma), empurra_kitty);
        modos_escritos(e, toma, 0);
        EXPECT_EQ(modos_espera_restante_ms(e, 10), 0) << "a mark that never went out";
        EXPECT_EQ(texto(modos_ao_devolver(e)), "") << "a pop with no push";
    }
}

// Answers still missing are awaited until a second after the last query,
// the marks' included; while they are owed, the decoder reads 8-bit
// answers and an ESC waits for them, counted from its arrival.
TEST(modos_teclado, espera_conta_da_ultima_consulta)
{
    estado_modos e = pedinte();
    modos_ao_esperar(e, 50000);
    const struct { long long agora; int resta; } casos[] = {
        {50000, 1000}, {50001, 999}, {50600, 400}, {50999, 1}, {51000, 0}, {90000, 0}, {40000, 1000},
    };
    for (const auto& c : casos) EXPECT_EQ(modos_espera_restante_ms(e, c.agora), c.resta) << c.agora;
    modos_em_vigor m = modos_do_decodificador(e, 50600, 30);
    EXPECT_TRUE(m.respostas_devidas);
    EXPECT_EQ(m.espera_do_escape_ms, 430);
    m = modos_do_decodificador(e, 50990, 3);
    EXPECT_EQ(m.espera_do_escape_ms, espera_escape_ms) << "never less than the usual wait";

    responde(e, meta("2") + nivel("1"), 50600);
    EXPECT_EQ(modos_espera_restante_ms(e, 50600), 400) << "only the device attributes end the wait";
    EXPECT_EQ(responde(e, atributos_zutty, 50700), toma_xterm);
    EXPECT_EQ(modos_espera_restante_ms(e, 51000), 700) << "the mark is owed as the queries were";
    responde(e, marca_nivel_2, 51000);
    EXPECT_EQ(modos_espera_restante_ms(e, 51000), 0);
    m = modos_do_decodificador(e, 51000, 0);
    EXPECT_FALSE(m.respostas_devidas);
    EXPECT_EQ(m.espera_do_escape_ms, espera_escape_ms);
}

// The key inspector also asks the terminal's name and its secondary device
// attributes, before the closing query (and only it: bissextos asks the
// modes alone); what the terminal tells of itself counts, as every answer,
// only between the queries and their closing answer. While those answers
// are owed, a control string (ESC P) may begin one.
TEST(modos_teclado, o_inspetor_pergunta_quem_e)
{
    estado_modos so_modos = pedinte();
    EXPECT_EQ(texto(modos_ao_esperar(so_modos, 0)).find(pede_versao), std::string::npos);
    EXPECT_FALSE(modos_do_decodificador(so_modos, 10, 0).resposta_em_cadeia);

    estado_modos e = pedinte();
    e.pede_identidade = true;
    EXPECT_EQ(texto(modos_ao_esperar(e, 0)), consultas_do_inspetor);
    EXPECT_TRUE(modos_do_decodificador(e, 10, 0).resposta_em_cadeia);
    EXPECT_EQ(responde(e, versao("XTerm(379)") + atributos_secundarios_xterm + resposta_xterm, 20), toma_xterm);
    EXPECT_FALSE(modos_do_decodificador(e, 30, 0).resposta_em_cadeia) << "the window closed";
    EXPECT_EQ(std::string(e.versao.texto, e.versao.n), "XTerm(379)");
    EXPECT_EQ(std::string(e.atributos_secundarios.texto, e.atributos_secundarios.n), "41;379;0");
    responde(e, versao("outro") + "\x1b[>1;2;3c", 40);
    EXPECT_EQ(std::string(e.versao.texto, e.versao.n), "XTerm(379)") << "after the window: nobody's";

    estado_modos bel = pedinte();
    bel.pede_identidade = true;
    modos_ao_esperar(bel, 0);
    responde(bel, "\x1bP>|kitty(0.26.5)\x07" + resposta_kitty);
    EXPECT_EQ(std::string(bel.versao.texto, bel.versao.n), "kitty(0.26.5)") << "ended by BEL";
    EXPECT_FALSE(bel.atributos_secundarios.informado);
}

// The level is put back digit for digit, however many the terminal told,
// up to the longest answer the decoder can name; every request fits.
TEST(modos_teclado, nivel_devolvido_como_foi_dito)
{
    const std::string longo(janela_decodificador - 10, '9');
    for (const std::string& digitos : {std::string("99999999999"), std::string("007"), longo}) {
        SCOPED_TRACE(digitos.size());
        estado_modos e = pedinte();
        modos_ao_esperar(e, 0);
        const std::string resposta = nivel(digitos);
        ASSERT_LT(resposta.size(), janela_decodificador);
        EXPECT_EQ(responde(e, meta("2") + resposta + atributos_xterm), toma_xterm);
        EXPECT_EQ(texto(modos_ao_devolver(e)), devolve_nivel(digitos));
    }
}

} // namespace
