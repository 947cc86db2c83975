// The bytes read and not yet decoded, and the end's wait for answers, by
// tables: bytes arrive in reads at given times, answers are taken out from
// among the keys, and the keys stay in order.
#include "fila_bytes.h"
#include "mostra_enums.h"
#include "pedidos_e_respostas.h"

#include <climits>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace bissextos::interno;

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
    EXPECT_EQ(e.modos[meta_manda_escape].valor, 2);
    EXPECT_TRUE(e.modos[outras_teclas].informado);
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
    EXPECT_EQ(fila_vinda(f, 0).leituras, 0);
}

// How long the front byte has waited: from its own read; with every byte
// decoded (a sequence that goes on), from the last read, however many
// reads the last decoding took; never less than nothing, nor past an int.
TEST(fila_bytes, espera_contada_da_chegada)
{
    const struct { std::size_t consumidos; long long frente; } casos[] = {{0, 10}, {2, 30}, {3, 30}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.consumidos);
        fila_bytes f;
        ASSERT_NO_FATAL_FAILURE(chega(f, "ab", 10));
        ASSERT_NO_FATAL_FAILURE(chega(f, "c", 30));
        fila_consome(f, c.consumidos);
        EXPECT_EQ(fila_chegada_da_frente(f), c.frente);
        EXPECT_EQ(fila_esperado_ms(f, 40), 40 - c.frente);
        EXPECT_EQ(fila_esperado_ms(f, c.frente), 0);
        EXPECT_EQ(fila_esperado_ms(f, 5), 0) << "a clock that went back";
        EXPECT_EQ(fila_esperado_ms(f, c.frente + 3000000000LL), INT_MAX);
    }
    // keys, then an answer in the last read, taken out once the first key
    // was decoded: the key left keeps its own
    fila_bytes f;
    estado_modos e = consultado();
    ASSERT_NO_FATAL_FAILURE(chega(f, "xa", 10));
    ASSERT_NO_FATAL_FAILURE(chega(f, atributos_xterm, 30));
    fila_consome(f, 1);
    std::size_t pos = 0;
    pendencia pendente = pendencia::nenhuma;
    EXPECT_TRUE(tira_respostas(f, pos, pendente, 127, e, 40));
    EXPECT_EQ(que_resta(f), "a");
    EXPECT_EQ(fila_chegada_da_frente(f), 10);
}

// What the arrivals must always be: at most their table's size, each
// further on than the one before, the first past the bytes already
// decoded, the last at the end of the bytes read.
void chegadas_coerentes(const fila_bytes& f)
{
    ASSERT_LE(f.n_chegadas, maximo_chegadas);
    ASSERT_GE(f.n_chegadas, 0);
    unsigned long long antes = f.base + f.ini;
    for (int i = 0; i < f.n_chegadas; ++i) {
        ASSERT_GT(f.chegadas[i].ate, antes) << "arrival " << i << " holds no byte";
        antes = f.chegadas[i].ate;
    }
    if (f.ini < f.fim) {
        ASSERT_GT(f.n_chegadas, 0);
        EXPECT_EQ(f.chegadas[f.n_chegadas - 1].ate, f.base + f.fim);
    }
}

// More reads pending than the table has room for (a long answer arriving a
// byte a read, over a slow link): the arrivals stay within their table and
// cover the bytes, when an answer is taken out from among them and when the
// keys are decoded a part at a time; and the keys' own arrivals are kept.
TEST(fila_bytes, mais_leituras_que_chegadas)
{
    fila_bytes f;
    estado_modos e = consultado();
    const std::string resposta = "\x1b[?64;" + std::string(150, '1') + "c";
    ASSERT_NO_FATAL_FAILURE(chega(f, "ab", 1));
    long long ms = 2;
    for (char c : resposta) {
        ASSERT_NO_FATAL_FAILURE(chega(f, std::string(1, c), ms++));
        ASSERT_NO_FATAL_FAILURE(chegadas_coerentes(f));
    }
    for (char c : std::string("cd")) ASSERT_NO_FATAL_FAILURE(chega(f, std::string(1, c), ms++));
    std::size_t pos = 0;
    pendencia pendente = pendencia::nenhuma;
    EXPECT_TRUE(tira_respostas(f, pos, pendente, 127, e, ms));
    EXPECT_EQ(que_resta(f), "abcd");
    ASSERT_NO_FATAL_FAILURE(chegadas_coerentes(f));
    EXPECT_EQ(fila_chegada_da_frente(f), 1);
    fila_consome(f, 1);
    ASSERT_NO_FATAL_FAILURE(chegadas_coerentes(f));
    fila_consome(f, 1);
    ASSERT_NO_FATAL_FAILURE(chegadas_coerentes(f));
    // c and d came after the answer: never taken for older than the answer's start
    EXPECT_GE(fila_chegada_da_frente(f), 2);
    fila_consome(f, 2);
    ASSERT_NO_FATAL_FAILURE(chegadas_coerentes(f));
    EXPECT_EQ(f.n_chegadas, 0);
}

// A key split across reads is one key, by the arrival of its first byte:
// after the end's wait took an answer out, when that answer was all the
// queue held too, and after the queue is moved down for a read.
TEST(fila_bytes, tecla_partida_depois_do_fim_e_da_mudanca)
{
    const auto decide = [](const fila_bytes& f, long long agora) {
        return decodifica_tecla(f.buf + f.ini, f.fim - f.ini, fila_esperado_ms(f, agora), 127, pendencia::nenhuma,
                                {}, fila_juntos(f, 0, espera_escape_ms));
    };
    for (const std::string& antes : {std::string(""), std::string("7")}) {
        SCOPED_TRACE(antes.empty() ? "the answer all the queue held" : "a key before the answer");
        fila_bytes f;
        estado_modos e = consultado();
        ASSERT_NO_FATAL_FAILURE(chega(f, antes + atributos_xterm, 10));
        std::size_t pos = 0;
        pendencia pendente = pendencia::nenhuma;
        EXPECT_TRUE(tira_respostas(f, pos, pendente, 127, e, 20));
        ASSERT_NO_FATAL_FAILURE(chegadas_coerentes(f));
        if (!antes.empty()) fila_consome(f, antes.size());
        ASSERT_NO_FATAL_FAILURE(chega(f, "\x1b", 2000));
        EXPECT_EQ(fila_chegada_da_frente(f), 2000) << "the ESC dated by the answer taken out";
        EXPECT_EQ(decide(f, 2010).tipo, tipo_leitura::falta) << "a lone ESC, 10 ms old";
        ASSERT_NO_FATAL_FAILURE(chega(f, "[A", 2010));
        const leitura_tecla l = decide(f, 2010);
        ASSERT_EQ(l.tipo, tipo_leitura::tecla);
        EXPECT_EQ(l.codigos[1], 72);
        fila_consome(f, l.consumidos);
    }
    {   // the queue moved down between the two halves
        fila_bytes f;
        ASSERT_NO_FATAL_FAILURE(chega(f, "12\x1b", 100));
        fila_consome(f, 2);
        ASSERT_NO_FATAL_FAILURE(chega(f, "[A", 110));  // the read moves the ESC to the front first
        EXPECT_EQ(f.ini, 0u);
        ASSERT_NO_FATAL_FAILURE(chegadas_coerentes(f));
        EXPECT_EQ(fila_chegada_da_frente(f), 100);
        EXPECT_EQ(fila_juntos(f, 0, espera_escape_ms), 3u);
        const leitura_tecla l = decide(f, 110);
        ASSERT_EQ(l.tipo, tipo_leitura::tecla);
        EXPECT_EQ(l.codigos[1], 72);
    }
}

// How many bytes came within the Escape wait of a given one.
TEST(fila_bytes, juntos_pelas_chegadas)
{
    fila_bytes f;
    ASSERT_NO_FATAL_FAILURE(chega(f, "\x1b", 0));
    ASSERT_NO_FATAL_FAILURE(chega(f, "[1", espera_escape_ms));
    ASSERT_NO_FATAL_FAILURE(chega(f, "2", espera_escape_ms + 1));
    ASSERT_NO_FATAL_FAILURE(chega(f, "34", 100));
    const struct { std::size_t desde; std::size_t juntos; } casos[] = {{0, 3}, {1, 3}, {3, 1}, {4, 2}, {5, 1}, {6, 0}};
    for (const auto& c : casos) EXPECT_EQ(fila_juntos(f, c.desde, espera_escape_ms), c.juntos) << c.desde;
}

// A key whose bytes came a byte a read, in more reads than half the
// arrivals' table (a slow link, a long kitty key): decoded whole, it takes
// every one of its arrivals with it, and the next key is dated by its own.
TEST(fila_bytes, tecla_de_muitas_leituras)
{
    fila_bytes f;
    const std::string tecla = "\x1b[" + std::string(40, '0') + "1~";  // Home, its number written long
    long long ms = 1;
    for (char c : tecla) {
        ASSERT_NO_FATAL_FAILURE(chega(f, std::string(1, c), ms++));
        ASSERT_NO_FATAL_FAILURE(chegadas_coerentes(f));
    }
    ASSERT_NO_FATAL_FAILURE(chega(f, "x", 100));
    const leitura_tecla l = decodifica_tecla(f.buf + f.ini, f.fim - f.ini, 0, 127);
    ASSERT_EQ(l.tipo, tipo_leitura::tecla);
    ASSERT_EQ(l.consumidos, tecla.size());
    const vinda_dos_bytes v = fila_vinda(f, l.consumidos);
    EXPECT_EQ(v.leituras, int(tecla.size()));
    EXPECT_EQ(v.intervalo_ms, (long long)tecla.size() - 1);
    fila_consome(f, l.consumidos);
    ASSERT_NO_FATAL_FAILURE(chegadas_coerentes(f));
    EXPECT_EQ(f.n_chegadas, 1);
    EXPECT_EQ(fila_chegada_da_frente(f), 100) << "the next key by its own arrival";
    EXPECT_EQ(fila_vinda(f, 1).leituras, 1);
}

} // namespace
