// The keyboard modes' decisions by tables: what the terminal answers goes
// in, the bytes to write to it come out. No terminal here.
#include "modos_teclado.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using R = resposta_terminal;

std::string texto(const pedido_terminal& p) { return std::string(p.bytes, p.n); }
std::string embrulhado(const std::string& pedidos) { return "\x1b" "7" + pedidos + "\x1b" "8"; }

const std::string consultas = embrulhado("\x1b[?1036$p\x1b[?4m\x1b[?1036h\x1b[?u\x1b[c") + "\x1b[K";

estado_modos pedinte()
{
    estado_modos e;
    e.pede = true;
    return e;
}

TEST(modos_teclado, termos_a_que_se_pede)
{
    const struct { const char* termo; bool pede; } casos[] = {
        {nullptr, false}, {"", false}, {"dumb", false}, {"linux", false}, {"linux-16color", false},
        {"linux-m1b", false}, {"xterm", true}, {"xterm-256color", true}, {"xterm-kitty", true},
        {"screen", true}, {"tmux-256color", true}, {"st-256color", true}, {"linuxx", true}, {"vt100", true},
    };
    for (const auto& c : casos) EXPECT_EQ(termo_pede_modos(c.termo), c.pede) << (c.termo ? c.termo : "(unset)");
}

// Before the first wait with nothing waiting, nothing is written, and
// there is nothing to put back or to wait for.
TEST(modos_teclado, nada_antes_das_consultas)
{
    estado_modos e = pedinte();
    EXPECT_EQ(texto(modos_ao_tomar(e)), "");
    EXPECT_TRUE(modos_a_consultar(e));
    EXPECT_EQ(modos_espera_restante_ms(e, 5000), 0);
    EXPECT_EQ(texto(modos_ao_devolver(e)), "");

    estado_modos mudo;  // a terminal not to ask
    EXPECT_FALSE(modos_a_consultar(mudo));
    EXPECT_EQ(texto(modos_ao_esperar(mudo, 0)), "");
    EXPECT_EQ(texto(modos_na_resposta(mudo, R::atributos, 0, true)), "");
    EXPECT_EQ(texto(modos_ao_devolver(mudo)), "");
}

// One terminal after another: the answers it gives, what each makes the
// console write, what the end writes, and what the decoder is told.
TEST(modos_teclado, cada_terminal_do_inicio_ao_fim)
{
    struct resposta {
        R r;
        int valor;
        std::string escrito;
    };
    const struct {
        const char* nome;
        std::vector<resposta> respostas;
        std::string ao_devolver;
        bool oito_e_ctrl_backspace, kitty;  // what the decoder is told
    } casos[] = {
        {"xterm", {{R::meta_com_escape, 2, ""}, {R::nivel_outras_teclas, 0, ""},
                   {R::atributos, 0, embrulhado("\x1b[>4;2m")}},
         embrulhado("\x1b[>4;0m\x1b[?1036l"), true, false},
        {"xterm with its level at 1 and 1036 on", {{R::meta_com_escape, 1, ""}, {R::nivel_outras_teclas, 1, ""},
                                                   {R::atributos, 0, embrulhado("\x1b[>4;2m")}},
         embrulhado("\x1b[>4;1m"), true, false},
        {"a level above 9, put back as told", {{R::nivel_outras_teclas, 12, ""}, {R::atributos, 0, embrulhado("\x1b[>4;2m")}},
         embrulhado("\x1b[>4;12m\x1b[?1036l"), true, false},
        {"kitty", {{R::meta_com_escape, 0, ""}, {R::protocolo_kitty, 0, embrulhado("\x1b[>1u")}, {R::atributos, 0, ""}},
         embrulhado("\x1b[<u\x1b[?1036l"), false, true},
        // Level 2 asked for where no level was told: set, but a bare 8 is
        // still Ctrl+H, since the terminal may not have the mode (st, VTE).
        {"VTE: 1036 on", {{R::meta_com_escape, 1, ""}, {R::atributos, 0, embrulhado("\x1b[>4;2m")}},
         embrulhado("\x1b[>4m"), false, false},
        {"1036 on for good", {{R::meta_com_escape, 3, ""}, {R::atributos, 0, embrulhado("\x1b[>4;2m")}},
         embrulhado("\x1b[>4m"), false, false},
        {"zutty, mlterm: no level told", {{R::atributos, 0, embrulhado("\x1b[>4;2m")}},
         embrulhado("\x1b[>4m\x1b[?1036l"), false, false},
        {"silent", {}, embrulhado("\x1b[?1036l"), false, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        estado_modos e = pedinte();
        EXPECT_EQ(texto(modos_ao_esperar(e, 1000)), consultas);
        EXPECT_FALSE(modos_a_consultar(e));
        EXPECT_EQ(texto(modos_ao_esperar(e, 1001)), "") << "asked once";
        for (const resposta& r : c.respostas) EXPECT_EQ(texto(modos_na_resposta(e, r.r, r.valor, true)), r.escrito);
        const modos_teclado m = modos_do_decodificador(e);
        EXPECT_EQ(m.outras_teclas_2, c.oito_e_ctrl_backspace);
        EXPECT_EQ(m.protocolo_kitty, c.kitty);
        EXPECT_EQ(texto(modos_ao_devolver(e)), c.ao_devolver);
        EXPECT_EQ(texto(modos_ao_devolver(e)), "") << "put back once";
        const modos_teclado depois = modos_do_decodificador(e);
        EXPECT_FALSE(depois.outras_teclas_2 || depois.protocolo_kitty);
    }
}

// A stop puts the modes back and going on takes them again, from what the
// answers told; an answer that comes while the modes are being left (the
// end's wait) is kept, but takes nothing.
TEST(modos_teclado, parar_continuar_e_respostas_na_saida)
{
    estado_modos xterm = pedinte();
    modos_ao_esperar(xterm, 0);
    modos_na_resposta(xterm, R::nivel_outras_teclas, 0, true);
    modos_na_resposta(xterm, R::atributos, 0, true);
    EXPECT_EQ(texto(modos_ao_devolver(xterm)), embrulhado("\x1b[>4;0m\x1b[?1036l"));
    EXPECT_EQ(texto(modos_ao_tomar(xterm)), embrulhado("\x1b[?1036h\x1b[>4;2m"));
    EXPECT_EQ(texto(modos_ao_tomar(xterm)), "") << "already taken";

    estado_modos kitty = pedinte();
    modos_ao_esperar(kitty, 0);
    EXPECT_EQ(texto(modos_ao_devolver(kitty)), embrulhado("\x1b[?1036l")) << "stopped before any answer";
    EXPECT_EQ(texto(modos_ao_tomar(kitty)), embrulhado("\x1b[?1036h"));
    EXPECT_EQ(texto(modos_na_resposta(kitty, R::protocolo_kitty, 0, true)), embrulhado("\x1b[>1u"));

    estado_modos saindo = pedinte();
    modos_ao_esperar(saindo, 0);
    EXPECT_EQ(texto(modos_na_resposta(saindo, R::protocolo_kitty, 0, false)), "");
    EXPECT_EQ(texto(modos_na_resposta(saindo, R::atributos, 0, false)), "");
    EXPECT_EQ(modos_espera_restante_ms(saindo, 10), 0) << "answered";
    EXPECT_EQ(texto(modos_ao_devolver(saindo)), embrulhado("\x1b[?1036l"));
}

// Answers still missing are awaited until a second after the queries.
TEST(modos_teclado, espera_conta_das_consultas)
{
    estado_modos e = pedinte();
    modos_ao_esperar(e, 50000);
    const struct { long long agora; int resta; } casos[] = {
        {50000, 1000}, {50001, 999}, {50600, 400}, {50999, 1}, {51000, 0}, {90000, 0}, {40000, 1000},
    };
    for (const auto& c : casos) EXPECT_EQ(modos_espera_restante_ms(e, c.agora), c.resta) << c.agora;
    modos_na_resposta(e, R::meta_com_escape, 2, true);
    EXPECT_EQ(modos_espera_restante_ms(e, 50600), 400) << "only the device attributes end the wait";
    modos_na_resposta(e, R::atributos, 0, true);
    EXPECT_EQ(modos_espera_restante_ms(e, 50600), 0);
}

} // namespace
