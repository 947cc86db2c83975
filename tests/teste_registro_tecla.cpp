// Windows key records to codes, by tables: the same codes as the terminal's
// bytes give for the same keys.
#include "mostra_enums.h"
#include "registro_tecla.h"
#include "teclas.h"

#include <gtest/gtest.h>
#include <tuple>
#include <string>
#include <vector>

using namespace bissextos::interno;

namespace {

namespace ec = estado_controle;

constexpr std::uint32_t SH = ec::shift, CT = ec::ctrl_esquerdo, AL = ec::alt_esquerdo, GR = ec::estendida,
                        NL = ec::num_lock, CL = ec::caps_lock;

std::vector<int> codigos(const registro_tecla& r)
{
    traducao_registro t = traduz_registro(r);
    std::vector<int> v;
    for (int k = 0; k < t.vezes; ++k) v.insert(v.end(), t.codigos, t.codigos + t.quantos);
    return v;
}

registro_tecla tecla(std::uint16_t vk, char16_t u = 0, std::uint32_t estado = 0)
{
    registro_tecla r;
    r.tecla_virtual = vk;
    r.unidade = u;
    r.estado = estado;
    return r;
}

TEST(registro_tecla, cada_tecla_e_modificador)
{
    using v = std::vector<int>;
    const struct { const char* nome; registro_tecla r; v esperado; } casos[] = {
        {"a", tecla('A', 'a'), {'a'}},
        {"shift+a", tecla('A', 'A', SH), {'A'}},
        {"caps lock nao decide", tecla('A', 'A', CL | NL), {'A'}},
        {"ctrl+a", tecla('A', 1, CT), {1}},
        {"ctrl+shift+a", tecla('A', 1, CT | SH), {1}},
        {"alt+b", tecla('B', 'b', AL), {0, 48}},
        {"alt+shift+b", tecla('B', 'B', AL | SH), {0, 48}},
        {"alt direito+q", tecla('Q', 'q', ec::alt_direito), {0, 16}},
        {"alt+1", tecla('1', '1', AL), {0, 120}},
        {"alt+menos", tecla(0xbd, '-', AL), {0, 130}},
        {"alt+ponto e virgula", tecla(0xba, ';', AL), {0, 39}},
        {"alt+barra invertida", tecla(0xdc, '\\', AL), {0, 43}},
        {"ctrl+2", tecla('2', 0, CT), {0, 3}},
        {"ctrl+6", tecla('6', 30, CT), {30}},
        {"ctrl+colchete", tecla(0xdb, 27, CT), {27}},
        {"ctrl+espaco", tecla(0x20, ' ', CT), {32}},
        {"alt+espaco", tecla(0x20, ' ', AL), {32}},
        {"digito", tecla('7', '7'), {'7'}},
        {"shift+1", tecla('1', '!', SH), {'!'}},
        {"cedilha", tecla(0xba, u'\u00e7'), {0xe7}},
        {"seta cinza", tecla(0x26, 0, GR), {0, 72}},
        {"shift+seta", tecla(0x26, 0, GR | SH), {0, 72}},
        {"ctrl+esquerda", tecla(0x25, 0, GR | CT), {0, 115}},
        {"ctrl+alt+cima", tecla(0x26, 0, GR | CT | AL), {0, 152}},
        {"home cinza", tecla(0x24, 0, GR), {0, 71}},
        {"ctrl+end", tecla(0x23, 0, GR | CT), {0, 117}},
        {"alt+pgdn", tecla(0x22, 0, GR | AL), {0, 161}},
        {"insert", tecla(0x2d, 0, GR), {0, 82}},
        {"ctrl+delete", tecla(0x2e, 0, GR | CT), {0, 147}},
        {"alt+delete cinza", tecla(0x2e, 0, GR | AL), {0, 163}},
        {"f1", tecla(0x70), {0, 59}},
        {"shift+f2", tecla(0x71, 0, SH), {0, 85}},
        {"ctrl+f10", tecla(0x79, 0, CT), {0, 103}},
        {"alt+f12", tecla(0x7b, 0, AL), {0, 140}},
        {"f11", tecla(0x7a), {0, 133}},
        {"f13 nao tem codigo", tecla(0x7c), {}},
        {"escape (o caractere 0 no wine)", tecla(0x1b, 0), {27}},
        {"alt+escape", tecla(0x1b, 27, AL), {0, 1}},
        {"tab", tecla(0x09, 9), {9}},
        {"shift+tab", tecla(0x09, 9, SH), {0, 15}},
        {"ctrl+tab", tecla(0x09, 9, CT), {0, 148}},
        {"alt+tab", tecla(0x09, 9, AL), {0, 165}},
        {"enter", tecla(0x0d, 13), {13}},
        {"ctrl+enter", tecla(0x0d, 10, CT), {10}},
        {"alt+enter", tecla(0x0d, 13, AL), {0, 28}},
        {"enter do teclado numerico", tecla(0x0d, 13, GR), {13}},
        {"alt+enter do teclado numerico", tecla(0x0d, 13, GR | AL), {0, 166}},
        {"backspace", tecla(0x08, 8), {8}},
        {"ctrl+backspace", tecla(0x08, 127, CT), {127}},
        {"alt+backspace", tecla(0x08, 8, AL), {0, 14}},
        {"shift+backspace", tecla(0x08, 8, SH), {8}},
        // Down with every modifier, the grey key's and the keypad's (Num
        // Lock off: Alt with it is the Alt+number entry)
        {"baixo", tecla(0x28, 0, GR), {0, 80}}, {"shift+baixo", tecla(0x28, 0, GR | SH), {0, 80}},
        {"ctrl+baixo", tecla(0x28, 0, GR | CT), {0, 145}}, {"alt+baixo", tecla(0x28, 0, GR | AL), {0, 160}},
        {"ctrl+shift+baixo", tecla(0x28, 0, GR | CT | SH), {0, 145}},
        {"alt+ctrl+baixo", tecla(0x28, 0, GR | AL | CT), {0, 160}},
        {"kp baixo", tecla(0x28, 0), {0, 80}}, {"ctrl+kp baixo", tecla(0x28, 0, CT), {0, 145}},
        {"alt+kp baixo", tecla(0x28, 0, AL), {}},
        {"alt+direita cinza", tecla(0x27, 0, GR | AL), {0, 157}}, {"alt+kp 6", tecla(0x27, 0, AL), {}},
        {"alt+insert cinza", tecla(0x2d, 0, GR | AL), {0, 162}}, {"alt+kp 0", tecla(0x2d, 0, AL), {}},
        // the keypad: digits with Num Lock on, its navigation keys with it off
        {"kp 1", tecla(0x61, '1', NL), {'1'}},
        {"kp 0", tecla(0x60, '0', NL), {'0'}},
        {"kp 0 com outro caractere", tecla(0x60, 'x', NL), {'x'}},
        {"kp 9 com outro caractere", tecla(0x69, 'x', NL), {'x'}},
        {"alt+a, a primeira letra", tecla('A', 'a', AL), {0, 30}},
        {"alt com uma tecla que nao e de caractere", tecla(0xe1, 0, AL), {}},
        {"shift esquerdo", tecla(0xa0, 0, SH), {}}, {"alt direito", tecla(0xa5, 0, AL), {}},
        {"alt+esquerda cinza", tecla(0x25, 0, GR | AL), {0, 155}}, {"alt+kp 4", tecla(0x25, 0, AL), {}},
        {"alt+home cinza", tecla(0x24, 0, GR | AL), {0, 151}}, {"alt+kp 7", tecla(0x24, 0, AL), {}},
        // a record that leaves the character out (a pseudo console may):
        // the key's own
        {"kp 0 sem o caractere", tecla(0x60, 0, NL), {'0'}}, {"kp 9 sem o caractere", tecla(0x69, 0, NL), {'9'}},
        {"ponto do teclado numerico sem o caractere", tecla(0x6e, 0, NL), {'.'}},
        {"virgula decimal do teclado numerico", tecla(0x6e, ',', NL), {','}},
        {"ctrl+ponto do teclado numerico com um caractere: a tecla decide", tecla(0x6e, ',', CT | NL), {}},
        {"kp end", tecla(0x23), {0, 79}},
        {"alt+z, a ultima letra", tecla('Z', 'z', AL), {0, 44}},
        {"alt+end cinza", tecla(0x23, 0, GR | AL), {0, 159}},
        {"alt+pgup cinza", tecla(0x21, 0, GR | AL), {0, 153}},
        {"alt+end do teclado numerico e a entrada de um numero", tecla(0x23, 0, AL), {}},
        {"alt+pgup do teclado numerico", tecla(0x21, 0, AL), {}},
        {"separador do teclado numerico abnt2", tecla(0x6c, 0), {44}},
        // A dead key, then Space: the console hands the accent over in the
        // Space's record (ABNT2, US-International, German layouts)
        {"til morto e espaco", tecla(0x20, '~'), {'~'}},
        {"circunflexo morto e espaco", tecla(0x20, '^'), {'^'}},
        {"agudo morto e espaco", tecla(0x20, u'\u00b4'), {0xb4}},
        {"crase morta e espaco", tecla(0x20, '`'), {'`'}},
        {"shift, til morto e espaco", tecla(0x20, '~', SH), {'~'}},
        {"ctrl+espaco com um caractere: a tecla decide", tecla(0x20, '~', CT), {32}},
        {"o sinal do proprio layout no teclado numerico", tecla(0x6b, u'\u00b1'), {0xb1}},
        {"kp cima", tecla(0x26), {0, 72}},
        // a navigation key never types a digit: with Shift it is the
        // navigation key, enhanced or not (a pseudo console may leave the
        // flag out on the grey keys)
        {"shift+cima sem enhanced", tecla(0x26, 0, SH), {0, 72}},
        {"shift+esquerda sem enhanced", tecla(0x25, 0, SH), {0, 75}},
        {"shift+home sem enhanced", tecla(0x24, 0, SH), {0, 71}},
        {"shift+insert sem enhanced", tecla(0x2d, 0, SH), {0, 82}},
        {"shift+delete sem enhanced", tecla(0x2e, 0, SH), {0, 83}},
        {"ctrl+kp cima", tecla(0x26, 0, CT), {0, 141}},
        {"alt+kp cima: nada", tecla(0x26, 0, AL), {}},
        {"kp 5 sem num lock", tecla(0x0c), {0, 76}},
        {"ctrl+kp 5", tecla(0x0c, 0, CT), {0, 143}},
        {"kp del", tecla(0x2e), {0, 83}},
        {"kp ponto", tecla(0x6e, '.', NL), {'.'}},
        {"kp virgula do layout", tecla(0x6e, ',', NL), {','}},
        {"kp mais", tecla(0x6b, '+'), {'+'}},
        {"ctrl+kp mais", tecla(0x6b, '+', CT), {0, 144}},
        {"alt+kp barra", tecla(0x6f, '/', GR | AL), {0, 164}},
        {"kp vezes", tecla(0x6a, '*'), {'*'}},
        // AltGr types its character; left Ctrl with left Alt is Alt
        {"altgr+q: @", tecla('Q', '@', ec::alt_direito | ec::ctrl_esquerdo), {'@'}},
        {"altgr+e: euro", tecla('E', u'\u20ac', ec::alt_direito | ec::ctrl_esquerdo), {0x20ac}},
        {"ctrl+alt+q esquerdos", tecla('Q', 0, ec::alt_esquerdo | ec::ctrl_esquerdo), {0, 16}},
        {"ctrl+alt esquerdos como altgr: @", tecla('Q', '@', ec::alt_esquerdo | ec::ctrl_esquerdo), {'@'}},
        {"ctrl direito+alt direito com caractere", tecla('E', u'\u20ac', ec::alt_direito | ec::ctrl_direito), {0x20ac}},
        // nothing: lone modifiers and locks, no key at all
        {"shift sozinho", tecla(0x10, 0, SH), {}},
        {"ctrl sozinho", tecla(0x11, 0, CT), {}},
        {"alt sozinho", tecla(0x12, 0, AL), {}},
        {"shift esquerdo", tecla(0xa0, 0, SH), {}},
        {"caps lock", tecla(0x14, 0, CL), {}},
        {"num lock", tecla(0x90, 0, NL), {}},
        {"windows", tecla(0x5b), {}},
        {"sem tecla nem caractere", tecla(0, 0), {}},
        {"um caractere sem tecla", tecla(0, u'\u00e3'), {0xe3}},
    };
    for (const auto& c : casos) EXPECT_EQ(codigos(c.r), c.esperado) << c.nome;
}

// Characters that come on Alt's release: Alt+numpad entry (Alt held, keypad
// digits, Alt let go), and what a paste or a pseudo console sends for a
// character no key has. They carry no modifiers.
TEST(registro_tecla, caracteres_na_soltura_do_alt)
{
    auto solta = [](registro_tecla r) {
        r.descida = false;
        return r;
    };
    const registro_tecla alt = tecla(0x12, 0, AL);
    // Alt, keypad 5 and 0, Alt let go with U+0032
    const registro_tecla sequencia[] = {
        alt, tecla(0x65, 0, AL | NL), solta(tecla(0x65, 0, AL | NL)), tecla(0x60, 0, AL | NL),
        solta(tecla(0x60, 0, AL | NL)), solta(tecla(0x12, '2', NL)),
    };
    std::vector<int> v;
    char16_t alta = 0;
    for (const registro_tecla& r : sequencia) {
        traducao_registro t = traduz_registro(r, alta);
        alta = t.alta_pendente;
        v.insert(v.end(), t.codigos, t.codigos + t.quantos);
    }
    EXPECT_EQ(v, std::vector<int>{'2'});
    EXPECT_EQ(codigos(solta(tecla(0x12, u'\u00e9'))), std::vector<int>{0xe9});
    EXPECT_EQ(codigos(solta(tecla(0x12, u'\t'))), std::vector<int>{9}) << "a Tab, with no Shift";
    EXPECT_EQ(codigos(solta(tecla(0x12, 0, AL))), std::vector<int>{}) << "a lone Alt";
    EXPECT_EQ(codigos(solta(tecla('A', 'a'))), std::vector<int>{}) << "other keys' releases";

    // U+1F600 pasted as two Alt releases, with a lone Alt press between
    traducao_registro a = traduz_registro(solta(tecla(0x12, 0xd83d)));
    EXPECT_EQ(a.quantos, 0);
    traducao_registro b = traduz_registro(alt, a.alta_pendente);
    EXPECT_EQ(b.quantos, 0);
    traducao_registro c = traduz_registro(solta(tecla(0x12, 0xde00)), b.alta_pendente);
    ASSERT_EQ(c.quantos, 1);
    EXPECT_EQ(c.codigos[0], 0x1f600);
}

TEST(registro_tecla, soltura_repeticao_e_pares_substitutos)
{
    registro_tecla solta = tecla('A', 'a');
    solta.descida = false;
    EXPECT_EQ(codigos(solta), std::vector<int>{});

    registro_tecla repetida = tecla(0x26, 0, GR);
    repetida.repeticoes = 3;
    EXPECT_EQ(codigos(repetida), (std::vector<int>{0, 72, 0, 72, 0, 72}));
    repetida.repeticoes = 0;  // a record that says 0 times is still the key once
    EXPECT_EQ(codigos(repetida), (std::vector<int>{0, 72}));

    // U+1F600 as its two halves, with a release between them
    traducao_registro a = traduz_registro(tecla(0, 0xd83d));
    EXPECT_EQ(a.quantos, 0);
    EXPECT_EQ(a.alta_pendente, 0xd83d);
    registro_tecla r = tecla(0, 0xd83d);
    r.descida = false;
    traducao_registro b = traduz_registro(r, a.alta_pendente);
    EXPECT_EQ(b.alta_pendente, 0xd83d);
    traducao_registro c = traduz_registro(tecla(0, 0xde00), b.alta_pendente);
    ASSERT_EQ(c.quantos, 1);
    EXPECT_EQ(c.codigos[0], 0x1f600);
    EXPECT_EQ(c.alta_pendente, 0);
    // the first and the last pair
    for (const auto& [alta, baixa, codigo] : {std::tuple{0xd800, 0xdc00, 0x10000}, {0xdbff, 0xdfff, 0x10ffff}}) {
        const traducao_registro p = traduz_registro(tecla(0, char16_t(alta)));
        const traducao_registro q = traduz_registro(tecla(0, char16_t(baixa)), p.alta_pendente);
        EXPECT_EQ(p.quantos, 0);
        ASSERT_EQ(q.quantos, 1);
        EXPECT_EQ(q.codigos[0], codigo);
    }
    // a second half alone, or a first half followed by another key
    EXPECT_EQ(traduz_registro(tecla(0, 0xde00)).quantos, 0);
    traducao_registro d = traduz_registro(tecla('A', 'a'), 0xd83d);
    EXPECT_EQ(d.codigos[0], 'a');
    EXPECT_EQ(d.alta_pendente, 0);
}

// Alt with every character key of the US layout, shifted or not, and
// Alt+Ctrl+Space: the key record and the terminal's ESC prefix give the
// same codes (Alt decides, and numbers the key, not its character).
TEST(registro_tecla, alt_igual_nas_duas_frentes)
{
    const struct { std::uint16_t vk; char sem_shift, com_shift; } teclas_us[] = {
        {'1', '1', '!'}, {'2', '2', '@'}, {'3', '3', '#'}, {'4', '4', '$'}, {'5', '5', '%'},
        {'6', '6', '^'}, {'7', '7', '&'}, {'8', '8', '*'}, {'9', '9', '('}, {'0', '0', ')'},
        {0xbd, '-', '_'}, {0xbb, '=', '+'}, {0xdb, '[', '{'}, {0xdd, ']', '}'}, {0xba, ';', ':'},
        {0xde, '\'', '"'}, {0xc0, '`', '~'}, {0xdc, '\\', '|'}, {0xbc, ',', '<'}, {0xbe, '.', '>'},
        {0xbf, '/', '?'}, {'Q', 'q', 'Q'}, {'M', 'm', 'M'},
    };
    auto do_terminal = [](const std::string& b) {
        std::vector<int> v;
        std::size_t pos = 0;
        while (pos < b.size()) {
            leitura_tecla l = decodifica_tecla(reinterpret_cast<const unsigned char*>(b.data()) + pos,
                                               b.size() - pos, 1 << 20, 127);
            if (l.tipo == tipo_leitura::falta) break;
            pos += l.consumidos;
            v.insert(v.end(), l.codigos, l.codigos + l.quantos);
        }
        return v;
    };
    for (const auto& k : teclas_us) {
        SCOPED_TRACE(k.com_shift);
        const std::vector<int> janelas = codigos(tecla(k.vk, char16_t(k.sem_shift), AL));
        EXPECT_EQ(codigos(tecla(k.vk, char16_t(k.com_shift), AL | SH)), janelas) << "Alt+Shift is Alt";
        EXPECT_EQ(do_terminal(std::string("\x1b") + k.sem_shift), janelas);
        EXPECT_EQ(do_terminal(std::string("\x1b") + k.com_shift), janelas);
    }
    EXPECT_EQ(codigos(tecla(0x20, ' ', AL | CT)), do_terminal(std::string("\x1b") + '\0'));
    EXPECT_EQ(codigos(tecla(0x20, ' ', AL | CT)), std::vector<int>{32});
}

// Whose a Ctrl+C event's mark is: three menu records naming the process
// by its id and its creation time. Another process's, one with the same
// id created at another time (a later process given the id again), and a
// mark with a record missing are not this one's; a mark whose rest is past
// the records seen says so.
TEST(marcas, de_quem_e_a_marca)
{
    const marca_evento nossa = marca_do_processo(4242, 0x01dc0123456789abULL);
    const auto como_lida = [](const marca_evento& m) {
        return std::vector<long long>{m.comandos[0], m.comandos[1], m.comandos[2]};
    };
    using L = leitura_marca;
    const struct { const char* nome; std::vector<long long> comandos; L leitura; } casos[] = {
        {"this one's", como_lida(nossa), L::inteira},
        {"another process's", como_lida(marca_do_processo(4243, 0x01dc0123456789abULL)), L::nao},
        {"the same id, created later", como_lida(marca_do_processo(4242, 0x01dc0123456789acULL)), L::nao},
        {"the same id, created 2^32 ticks later", como_lida(marca_do_processo(4242, 0x01dc0124456789abULL)), L::nao},
        {"a key between", {como_lida(nossa)[0], -1, como_lida(nossa)[2]}, L::nao},
        {"only its first record seen", {como_lida(nossa)[0]}, L::cortada},
        {"two of its records seen", {como_lida(nossa)[0], como_lida(nossa)[1]}, L::cortada},
        {"a menu record that is no mark", {7}, L::nao},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(le_marca(c.comandos.data(), c.comandos.size(), nossa), c.leitura);
    }
    // What its records carry, which every reader of the queue must read
    // alike: the id beside a fixed number, the creation time's two halves.
    EXPECT_EQ(nossa.comandos[0], 0xB155E7C0u ^ 4242u);
    EXPECT_EQ(nossa.comandos[1], 0x456789abu);
    EXPECT_EQ(nossa.comandos[2], 0x01dc0123u);
}

} // namespace
