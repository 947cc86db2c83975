// The bytes read and not yet decoded, and the end's wait for answers, by
// tables: bytes arrive in reads at given times, answers are taken out from
// among the keys, and the keys stay in order.
#include "fila_bytes.h"
#include "pedidos_e_respostas.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A read of `bytes` at `ms`, as the console makes it.
void chega(fila_bytes& f, const std::string& bytes, long long ms)
{
    unsigned char* onde = fila_prepara_leitura(f);
    ASSERT_LE(bytes.size(), fila_livre(f));
    bytes.copy(reinterpret_cast<char*>(onde), bytes.size());
    fila_chegaram(f, bytes.size(), ms);
}

std::string que_resta(const fila_bytes& f)
{
    return std::string(reinterpret_cast<const char*>(f.buf + f.ini), f.fim - f.ini);
}

// A terminal that was asked, at time 0, and owes every answer.
estado_modos consultado()
{
    estado_modos e;
    e.pede = true;
    modos_ao_esperar(e, 0);
    return e;
}

// The end's wait over reads that come one after another: the answers go,
// the keys stay in the order typed, whatever the cuts.
TEST(fila_bytes, o_fim_tira_as_respostas_e_guarda_as_teclas)
{
    const std::string com_teclas = "a" "\x1b[?1036;2$y" "b\x1b[A" "\x1b[>4;1m" "c" + atributos_xterm + "d";
    const struct { const char* nome; std::vector<std::string> leituras; std::string resta; } casos[] = {
        {"at once", {com_teclas}, "ab\x1b[Acd"},
        {"an answer split across reads", {"1\x1b[?10", "36;2$y2"}, "12"},
        {"split after its ESC", {"\x1b", "[?64;1c" "5"}, "5"},
        {"each byte a read", {}, "ab\x1b[Acd"},
        {"only answers", {resposta_xterm}, ""},
        {"only keys", {"0101\x1b[15~"}, "0101\x1b[15~"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        std::vector<std::string> leituras = c.leituras;
        if (leituras.empty())
            for (char b : com_teclas) leituras.emplace_back(1, b);
        fila_bytes f;
        estado_modos e = consultado();
        std::size_t pos = 0;
        pendencia pendente = pendencia::nenhuma;
        long long ms = 10;
        for (const std::string& l : leituras) {
            ASSERT_NO_FATAL_FAILURE(chega(f, l, ms++));
            tira_respostas(f, pos, pendente, 127, e, ms);
        }
        EXPECT_TRUE(tira_respostas(f, pos, pendente, 127, e, ms));
        EXPECT_EQ(que_resta(f), c.resta);
        EXPECT_EQ(pos, c.resta.size()) << "everything decided";
    }
}

// What the answers tell is told to the keyboard modes, and only what can be
// an answer to us: a second device-attributes answer, owed to nobody, is
// taken out all the same and changes nothing.
TEST(fila_bytes, o_fim_conta_as_respostas)
{
    fila_bytes f;
    estado_modos e = consultado();
    ASSERT_NO_FATAL_FAILURE(chega(f, "x" + resposta_xterm + "y" + atributos_xterm, 10));
    std::size_t pos = 0;
    pendencia pendente = pendencia::nenhuma;
    EXPECT_TRUE(tira_respostas(f, pos, pendente, 127, e, 20));
    EXPECT_EQ(que_resta(f), "xy");
    EXPECT_EQ(e.atributos.recebidas, 1);
    EXPECT_EQ(e.meta_anterior, 2);
    EXPECT_TRUE(e.nivel_informado);
    EXPECT_EQ(modos_espera_restante_ms(e, 20), 0) << "nothing owed";
}

// An answer cut at the time limit: the step says its rest must still come
// and takes nothing out; when no more comes, its bytes stay, for the
// decoder to read as keys once their time is up.
TEST(fila_bytes, resposta_cortada_no_limite_fica)
{
    fila_bytes f;
    estado_modos e = consultado();
    ASSERT_NO_FATAL_FAILURE(chega(f, "7\x1b[?64;", 10));
    std::size_t pos = 0;
    pendencia pendente = pendencia::nenhuma;
    EXPECT_FALSE(tira_respostas(f, pos, pendente, 127, e, 999));
    EXPECT_EQ(que_resta(f), "7\x1b[?64;");
    EXPECT_EQ(pos, 1u);
}

// A full queue of keys with an answer at its end: the answer goes, every
// key stays; and the arrivals follow the bytes that are taken out.
TEST(fila_bytes, fila_cheia_e_chegadas)
{
    fila_bytes f;
    estado_modos e = consultado();
    const std::string teclas(sizeof f.buf - atributos_xterm.size(), '9');
    ASSERT_NO_FATAL_FAILURE(chega(f, teclas.substr(0, 100), 10));
    ASSERT_NO_FATAL_FAILURE(chega(f, atributos_xterm, 20));
    ASSERT_NO_FATAL_FAILURE(chega(f, teclas.substr(100), 30));
    EXPECT_EQ(fila_livre(f), 0u);
    std::size_t pos = 0;
    pendencia pendente = pendencia::nenhuma;
    EXPECT_TRUE(tira_respostas(f, pos, pendente, 127, e, 40));
    EXPECT_EQ(que_resta(f), teclas);
    EXPECT_EQ(fila_chegada_da_frente(f), 10);
    fila_consome(f, 100);
    EXPECT_EQ(fila_chegada_da_frente(f), 30) << "the answer's arrival went with it";
    fila_consome(f, teclas.size() - 100);
    EXPECT_EQ(fila_chegada_da_frente(f), 30) << "with none left, the last arrival";
}

} // namespace
