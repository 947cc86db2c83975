// The Linux console's keymap: which key each string it sends is, and the
// decoder reading the console's strings through it.
#include "alimenta.h"
#include "fila_bytes.h"
#include "mapa_console.h"
#include "modos_teclado.h"
#include "teclas.h"
#include "teclas_linhas.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace bissextos::interno;

namespace {

using namespace linhas_de_teclas;

// Keysyms as the kernel writes them (linux/keyboard.h): type << 8 | value.
constexpr unsigned short funcao(unsigned v) { return static_cast<unsigned short>(1 << 8 | v); }  // KT_FN
constexpr unsigned short cursor(unsigned v) { return static_cast<unsigned short>(6 << 8 | v); }  // KT_CUR
constexpr unsigned short muda_console(unsigned v) { return static_cast<unsigned short>(5 << 8 | v); }  // KT_CONS
constexpr unsigned short teclado(unsigned v) { return static_cast<unsigned short>(3 << 8 | v); }  // KT_PAD

entrada_mapa entrada(especial tecla, int mods, unsigned short simbolo, const std::string& cadeia = "")
{
    entrada_mapa e;
    e.tecla = tecla;
    e.mods = mods;
    e.simbolo = simbolo;
    e.longa = cadeia.size() > sizeof e.cadeia;
    e.tamanho = e.longa ? sizeof e.cadeia : cadeia.size();
    for (std::size_t i = 0; i < e.tamanho; ++i) e.cadeia[i] = static_cast<unsigned char>(cadeia[i]);
    return e;
}

const std::string E = "\x1b";

// The kernel's own keymap, as the console has it where nothing is loaded:
// Shift+F1 and Shift+F2 are F11 and F12, Shift+F3 on F13; Ctrl with an
// F-key is the F-key; Alt with one switches consoles; Shift with an arrow
// is the arrow. Shift+F1 comes before F11 here: the key without a
// modifier wins all the same.
std::vector<entrada_mapa> mapa_do_nucleo()
{
    return {
        entrada(F1, SHIFT, funcao(10), E + "[23~"), entrada(F1, 0, funcao(0), E + "[[A"),
        entrada(F3, 0, funcao(2), E + "[[C"),       entrada(F3, SHIFT, funcao(12), E + "[25~"),
        entrada(F10, SHIFT, funcao(19), E + "[34~"), entrada(F11, 0, funcao(10), E + "[23~"),
        entrada(F1, CTRL, funcao(0), E + "[[A"),    entrada(F1, ALT, muda_console(0)),
        entrada(CIMA, 0, cursor(3)),                entrada(CIMA, SHIFT, cursor(3)),
        entrada(KP_7, 0, teclado(7)),               entrada(INICIO, 0, funcao(20), E + "[1~"),
    };
}

// Debian's and Ubuntu's keymaps: F13 on Shift+F1; F25, which has no string,
// on Ctrl+F1; a string too long to be a key's.
std::vector<entrada_mapa> mapa_de_distribuicao()
{
    return {
        entrada(F1, 0, funcao(0), E + "[[A"),       entrada(F1, SHIFT, funcao(12), E + "[25~"),
        entrada(F8, SHIFT, funcao(19), E + "[34~"), entrada(F1, CTRL, funcao(24)),
        entrada(F2, CTRL, funcao(25), std::string(40, 'x')),
        entrada(F11, 0, funcao(10), E + "[23~"),    entrada(F11, SHIFT, funcao(22), E + "[1;2P"),
    };
}

struct esperado {
    std::string cadeia;
    especial tecla;
    int mods;
};

void confere(const std::vector<entrada_mapa>& entradas, const std::vector<esperado>& cadeias)
{
    const mapa_console m = monta_mapa_console(entradas.data(), entradas.size());
    ASSERT_EQ(m.quantas, cadeias.size());
    for (const esperado& c : cadeias) {
        SCOPED_TRACE(c.cadeia.substr(1));
        const auto* p = reinterpret_cast<const unsigned char*>(c.cadeia.data());
        const cadeia_console* achada = procura_no_mapa(m, p, c.cadeia.size());
        ASSERT_NE(achada, nullptr);
        EXPECT_EQ(achada->tecla, c.tecla);
        EXPECT_EQ(achada->mods, c.mods);
    }
}

TEST(mapa_console, cada_cadeia_e_a_tecla_sem_modificador_que_a_manda)
{
    confere(mapa_do_nucleo(), {{E + "[[A", F1, 0}, {E + "[[C", F3, 0}, {E + "[23~", F11, 0}, {E + "[A", CIMA, 0},
                               {E + "[1~", INICIO, 0}, {E + "[25~", F3, SHIFT}, {E + "[34~", F10, SHIFT}});
    confere(mapa_de_distribuicao(), {{E + "[[A", F1, 0}, {E + "[23~", F11, 0}, {E + "[25~", F1, SHIFT},
                                     {E + "[34~", F8, SHIFT}, {E + "[1;2P", F11, SHIFT}});
    // Among keys with a modifier, the first entry.
    confere({entrada(F5, CTRL, funcao(30), E + "[99~"), entrada(F6, SHIFT, funcao(30), E + "[99~")},
            {{E + "[99~", F5, CTRL}});
    confere({}, {});
}

std::vector<int> codigos(const std::string& bytes, const mapa_console* m)
{
    modos_em_vigor modos;
    modos.console_linux = true;
    modos.mapa = m;
    const resultado_alimentacao r = alimenta(bytes, {}, 127, {}, modos);
    EXPECT_EQ(r.falha, "");
    return r.codigos;
}

// The same bytes are the keys each keymap says; where a keymap says
// nothing of a string it is read as on any Linux console.
TEST(mapa_console, o_decodificador_le_as_cadeias_pelo_mapa)
{
    const auto nucleo = mapa_do_nucleo(), distribuicao = mapa_de_distribuicao();
    const mapa_console mn = monta_mapa_console(nucleo.data(), nucleo.size());
    const mapa_console md = monta_mapa_console(distribuicao.data(), distribuicao.size());
    using v = std::vector<int>;
    const struct { std::string bytes; v pelo_nucleo, pela_distribuicao, sem_mapa; } casos[] = {
        {E + "[25~", {0, 86}, {0, 84}, {0, 84}},
        {E + "[34~", {0, 93}, {0, 91}, {0, 91}},
        {E + "[23~", {0, 133}, {0, 133}, {0, 133}},
        {E + "[[A", {0, 59}, {0, 59}, {0, 59}},
        {E + "[1;2P", {0, 84}, {0, 135}, {0, 84}},
        {E + "[A" + E + "[1~", {0, 72, 0, 71}, {0, 72, 0, 71}, {0, 72, 0, 71}},
        {E + E + "[25~", {0, 106}, {0, 104}, {0, 104}},  // Alt with it: by the keymap too
        {"a" + E + "[26~", {'a', 0, 85}, {'a', 0, 85}, {'a', 0, 85}},  // in neither map
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.bytes.substr(1));
        EXPECT_EQ(codigos(c.bytes, &mn), c.pelo_nucleo);
        EXPECT_EQ(codigos(c.bytes, &md), c.pela_distribuicao);
        EXPECT_EQ(codigos(c.bytes, nullptr), c.sem_mapa);
    }
    // a string the keymap gives a key with no row: that key's, no other's,
    // and it has no code
    const std::vector<entrada_mapa> sem_linha = {entrada(NENHUMA, 0, funcao(40), E + "[26~")};
    const mapa_console ms = monta_mapa_console(sem_linha.data(), sem_linha.size());
    EXPECT_EQ(codigos(E + "[26~" "5", &ms), v{'5'});
}

// The kernel's cursor keysyms send ESC [ and their own letter: a keymap
// that gives them to other keys makes each letter that key, Right not Down.
TEST(mapa_console, teclas_de_cursor_pelas_suas_letras)
{
    const std::vector<entrada_mapa> cursores = {entrada(F1, 0, cursor(0)), entrada(F2, 0, cursor(1)),
                                                entrada(F3, 0, cursor(2)), entrada(F4, 0, cursor(3))};
    confere(cursores, {{E + "[B", F1, 0}, {E + "[D", F2, 0}, {E + "[C", F3, 0}, {E + "[A", F4, 0}});
    // a cursor value the kernel has no letter for sends nothing
    confere({entrada(F5, 0, cursor(4)), entrada(F6, 0, cursor(255))}, {});
}

// The keymap the console read reaches the decoder through the keyboard
// modes' state, as the console hands it over.
TEST(mapa_console, do_estado_dos_modos_ao_decodificador)
{
    const auto nucleo = mapa_do_nucleo();
    const mapa_console m = monta_mapa_console(nucleo.data(), nucleo.size());
    estado_modos e;
    modos_do_termo(e, "linux", true);
    e.mapa_do_console = &m;
    const resultado_alimentacao r = alimenta(E + "[25~", {}, 127, {}, modos_do_decodificador(e, 0, 0));
    EXPECT_EQ(r.falha, "");
    EXPECT_EQ(r.codigos, (std::vector<int>{0, 86})) << "Shift+F3 by the kernel's keymap";
}

// F1 read from the queue, then, later, Alt+[ alone at the same place of
// it, over the bytes F1 left there: the keymap is asked about Alt+['s own
// two bytes only, never about what lies past them.
TEST(mapa_console, so_os_bytes_da_propria_tecla)
{
    const auto nucleo = mapa_do_nucleo();
    const mapa_console m = monta_mapa_console(nucleo.data(), nucleo.size());
    modos_em_vigor modos;
    modos.console_linux = true;
    modos.mapa = &m;
    fila_bytes f;
    const std::string f1 = E + "[[A", alt_colchete = E + "[";
    fila_prepara_leitura(f);
    std::copy(f1.begin(), f1.end(), f.buf + f.fim);
    fila_chegaram(f, f1.size(), 10);
    leitura_tecla l = decodifica_tecla(f.buf + f.ini, f.fim - f.ini, 0, 127, pendencia::nenhuma, modos);
    ASSERT_EQ(l.tipo, tipo_leitura::tecla);
    EXPECT_EQ(l.codigos[1], 59);
    fila_consome(f, l.consumidos);
    unsigned char* onde = fila_prepara_leitura(f);
    ASSERT_EQ(onde, f.buf) << "the next read at the same place";
    std::copy(alt_colchete.begin(), alt_colchete.end(), onde);
    fila_chegaram(f, alt_colchete.size(), 20);
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(f.buf), 4), E + "[[A") << "F1's bytes still past it";
    l = decodifica_tecla(f.buf + f.ini, f.fim - f.ini, espera_sequencia_ms, 127, pendencia::nenhuma, modos);
    ASSERT_EQ(l.tipo, tipo_leitura::tecla);
    EXPECT_EQ(l.consumidos, 2u);
    EXPECT_EQ(l.codigos[1], 26) << "Alt+[, not F1";
}

} // namespace
