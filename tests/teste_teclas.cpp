// The byte decoder by tables: terminal bytes in, key codes out.
#include "alimenta.h"
#include "mostra_enums.h"
#include "teclas.h"
#include "teclas_grafias.h"
#include "teclas_linhas.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <iterator>
#include <random>
#include <string>
#include <vector>

using namespace bissextos::interno;

namespace {

// Decodes `bytes` delivered in pieces that end at `cortes`, with no time
// between them; the promises the console relies on must hold throughout.
std::vector<int> decodifica(const std::string& bytes, const std::vector<std::size_t>& cortes,
                            unsigned char apagar = 127)
{
    resultado_alimentacao r = alimenta(bytes, cortes, apagar);
    EXPECT_EQ(r.falha, "");
    return r.codigos;
}

std::vector<int> de_uma_vez(const std::string& b, unsigned char apagar = 127)
{
    return decodifica(b, {}, apagar);
}

std::vector<int> byte_a_byte(const std::string& b, unsigned char apagar = 127)
{
    std::vector<std::size_t> cortes;
    for (std::size_t i = 1; i < b.size(); ++i) cortes.push_back(i);
    return decodifica(b, cortes, apagar);
}

// The codes of `pecas`, each arriving `intervalo_ms` after the one before.
std::vector<int> em_pecas(const std::vector<std::string>& pecas, int intervalo_ms, modos_em_vigor modos = {})
{
    std::string bytes;
    std::vector<std::size_t> cortes;
    std::vector<int> esperas;
    for (const std::string& p : pecas) {
        bytes += p;
        cortes.push_back(bytes.size());
        esperas.push_back(intervalo_ms);
    }
    resultado_alimentacao r = alimenta(bytes, cortes, 127, esperas, modos);
    EXPECT_EQ(r.falha, "");
    return r.codigos;
}

struct linha_tabela {
    const char* nome;
    std::string bytes;
    std::vector<int> codigos;
    unsigned char apagar = 127;
    bool completa = true;  // a whole key: nothing that follows changes it
};

const std::string E = "\x1b";
const std::string CSI = "\x1b[";
const std::string SS3 = "\x1bO";

const linha_tabela mapa[] = {
    // printable ASCII and Space
    {"letra", "a", {97}}, {"maiuscula", "Z", {90}}, {"digito", "5", {53}},
    {"espaco", " ", {32}}, {"til", "~", {126}}, {"barra", "/", {47}},
    // UTF-8 characters: one code, the code point
    {"utf8 2 bytes", "\xc3\xa7", {0xe7}}, {"utf8 3 bytes", "\xe2\x82\xac", {0x20ac}},
    {"utf8 4 bytes", "\xf0\x9f\x98\x80", {0x1f600}},
    {"utf8 f4, o ultimo plano", "\xf4\x8f\xbf\xbf", {0x10ffff}}, {"utf8 f4 80", "\xf4\x80\x80\x80", {0x100000}},
    {"utf8 f4 alem de u+10ffff", "\xf4\x90\x80\x80", {0xf4, 0x90, 0x80, 0x80}},
    // bytes that are not UTF-8: one code each, the byte
    {"continuacao solta", "\x80", {0x80}}, {"byte ff", "\xff", {0xff}},
    {"inicio sem continuacao", "\xc3(", {0xc3, '('}},
    {"forma longa demais", "\xc0\xaf", {0xc0, 0xaf}},
    {"surrogate", "\xed\xa0\x80", {0xed, 0xa0, 0x80}},
    // the lead bytes' edges, and the forms too long for what they hold
    {"utf8 df", "\xdf\xbf", {0x7ff}}, {"utf8 e0", "\xe0\xa0\x80", {0x800}}, {"utf8 ef", "\xef\xbf\xbd", {0xfffd}},
    {"utf8 e0 longa demais", "\xe0\x9f\xbf", {0xe0, 0x9f, 0xbf}},
    {"utf8 f0 longa demais", "\xf0\x8f\xbf\xbf", {0xf0, 0x8f, 0xbf, 0xbf}},
    {"utf8 cortado", "\xe2\x82", {0xe2, 0x82}, 127, false},
    // the erase character and Ctrl+H
    {"erase 127", "\x7f", {8}}, {"ctrl+h", "\x08", {8}},
    {"127 sem ser erase", "\x7f", {127}, 8}, {"erase ^H", "\x08", {8}, 8},
    // Enter, Ctrl+J, Tab; Ctrl+letters; NUL; Ctrl+\ ] ^ _
    {"enter", "\r", {13}}, {"ctrl+j", "\n", {10}}, {"tab", "\t", {9}},
    {"ctrl+a", "\x01", {1}}, {"ctrl+c", "\x03", {3}}, {"ctrl+z", "\x1a", {26}},
    {"nul", std::string(1, '\0'), {0, 3}},
    {"ctrl+\\", "\x1c", {28}}, {"ctrl+_", "\x1f", {31}},
    // a lone Escape
    {"escape", E, {27}, 127, false},
    // arrows, Home, End, Insert, Delete, PgUp, PgDn
    {"cima", CSI + "A", {0, 72}}, {"baixo", CSI + "B", {0, 80}},
    {"direita", CSI + "C", {0, 77}}, {"esquerda", CSI + "D", {0, 75}},
    {"cima ss3", SS3 + "A", {0, 72}}, {"baixo ss3", SS3 + "B", {0, 80}},
    {"direita ss3", SS3 + "C", {0, 77}}, {"esquerda ss3", SS3 + "D", {0, 75}},
    {"home", CSI + "H", {0, 71}}, {"home ss3", SS3 + "H", {0, 71}},
    {"home vt220", CSI + "1~", {0, 71}}, {"home rxvt", CSI + "7~", {0, 71}},
    {"end", CSI + "F", {0, 79}}, {"end ss3", SS3 + "F", {0, 79}},
    {"end vt220", CSI + "4~", {0, 79}}, {"end rxvt", CSI + "8~", {0, 79}},
    {"insert", CSI + "2~", {0, 82}}, {"delete", CSI + "3~", {0, 83}},
    {"pgup", CSI + "5~", {0, 73}}, {"pgdn", CSI + "6~", {0, 81}},
    // F-keys
    {"f1 ss3", SS3 + "P", {0, 59}}, {"f2 ss3", SS3 + "Q", {0, 60}},
    {"f3 ss3", SS3 + "R", {0, 61}}, {"f4 ss3", SS3 + "S", {0, 62}},
    {"f1 vt220", CSI + "11~", {0, 59}}, {"f4 vt220", CSI + "14~", {0, 62}},
    {"f1 linux", CSI + "[A", {0, 59}}, {"f2 linux", CSI + "[B", {0, 60}},
    {"f3 linux", CSI + "[C", {0, 61}}, {"f4 linux", CSI + "[D", {0, 62}},
    {"f5", CSI + "15~", {0, 63}}, {"f5 linux", CSI + "[E", {0, 63}},
    {"f6", CSI + "17~", {0, 64}}, {"f7", CSI + "18~", {0, 65}}, {"f8", CSI + "19~", {0, 66}},
    {"f9", CSI + "20~", {0, 67}}, {"f10", CSI + "21~", {0, 68}},
    {"f11", CSI + "23~", {0, 133}}, {"f12", CSI + "24~", {0, 134}},
    // with a modifier parameter; Alt decides, then Ctrl, then Shift
    {"ctrl+cima", CSI + "1;5A", {0, 141}}, {"shift+f5", CSI + "15;2~", {0, 88}},
    {"alt+f1", CSI + "1;3P", {0, 104}}, {"ctrl+esquerda ss3 digito", SS3 + "5D", {0, 115}},
    {"shift+cima", CSI + "1;2A", {0, 72}}, {"alt+cima", CSI + "1;3A", {0, 152}},
    {"ctrl+alt+cima", CSI + "1;7A", {0, 152}}, {"ctrl+shift+f10", CSI + "21;6~", {0, 103}},
    {"shift+alt+ctrl+f12", CSI + "24;8~", {0, 140}}, {"ctrl+f12", CSI + "24;5~", {0, 138}},
    {"shift+f11", CSI + "23;2~", {0, 135}}, {"alt+f11", CSI + "23;3~", {0, 139}},
    {"ctrl+pgup", CSI + "5;5~", {0, 132}}, {"ctrl+pgdn", CSI + "6;5~", {0, 118}},
    {"ctrl+delete", CSI + "3;5~", {0, 147}}, {"alt+insert", CSI + "2;3~", {0, 162}},
    {"alt+home", CSI + "1;3H", {0, 151}}, {"ctrl+end", CSI + "1;5F", {0, 117}},
    {"ctrl+home", CSI + "1;5H", {0, 119}}, {"alt+end", CSI + "1;3F", {0, 159}},
    {"ctrl+baixo", CSI + "1;5B", {0, 145}}, {"alt+esquerda", CSI + "1;3D", {0, 155}},
    {"ctrl+direita", CSI + "1;5C", {0, 116}}, {"alt+baixo", CSI + "1;3B", {0, 160}},
    {"alt+direita", CSI + "1;3C", {0, 157}}, {"alt+pgup", CSI + "5;3~", {0, 153}},
    {"alt+pgdn", CSI + "6;3~", {0, 161}}, {"alt+delete", CSI + "3;3~", {0, 163}},
    {"ctrl+insert", CSI + "2;5~", {0, 146}},
    {"shift+f1", CSI + "1;2P", {0, 84}}, {"ctrl+f1", CSI + "1;5P", {0, 94}},
    {"shift+f3 xterm", CSI + "1;2R", {0, 86}}, {"ctrl+f10", CSI + "21;5~", {0, 103}},
    {"alt+f10", CSI + "21;3~", {0, 113}}, {"shift+f1 ss3 digito", SS3 + "2P", {0, 84}},
    {"ctrl+cima forma antiga", CSI + "5A", {0, 141}},
    {"meta do xterm nao conta", CSI + "1;9A", {0, 72}},
    // rxvt: Shift and Ctrl forms
    {"rxvt shift+cima", CSI + "a", {0, 72}}, {"rxvt shift+esquerda", CSI + "d", {0, 75}},
    {"rxvt ctrl+cima", SS3 + "a", {0, 141}}, {"rxvt ctrl+baixo", SS3 + "b", {0, 145}},
    {"rxvt ctrl+direita", SS3 + "c", {0, 116}}, {"rxvt ctrl+esquerda", SS3 + "d", {0, 115}},
    {"rxvt shift+insert", CSI + "2$", {0, 82}}, {"rxvt shift+f8", CSI + "19$", {0, 91}},
    {"rxvt shift+f9", CSI + "20$", {0, 92}}, {"csi $ sem numero", CSI + "$", {0, 26, 36}, 127, false},
    {"rxvt ctrl+home", CSI + "7^", {0, 119}},
    {"rxvt ctrl+f1", CSI + "11^", {0, 94}}, {"rxvt shift+f11", CSI + "23$", {0, 135}},
    {"rxvt ctrl+shift+delete", CSI + "3@", {0, 147}},
    {"rxvt e linux shift+f3", CSI + "25~", {0, 86}}, {"shift+f10", CSI + "34~", {0, 93}},
    // Shift+Tab
    {"shift+tab", CSI + "Z", {0, 15}}, {"ctrl+shift+tab", CSI + "1;6Z", {0, 148}},
    // the application keypad; keypad 5 with Num Lock off
    {"kp 0", SS3 + "p", {'0'}}, {"kp 9", SS3 + "y", {'9'}}, {"kp enter", SS3 + "M", {13}},
    {"kp *", SS3 + "j", {'*'}}, {"kp +", SS3 + "k", {'+'}}, {"kp ,", SS3 + "l", {','}},
    {"kp -", SS3 + "m", {'-'}}, {"kp .", SS3 + "n", {'.'}}, {"kp /", SS3 + "o", {'/'}},
    {"kp =", SS3 + "X", {'='}}, {"ctrl+kp +", SS3 + "5k", {0, 144}},
    {"ctrl+kp barra", SS3 + "5o", {0, 149}}, {"ctrl+kp barra kitty", CSI + "57410;5u", {0, 149}},
    {"shift+espaco modifyotherkeys", CSI + "27;2;32~", {32}}, {"shift+digito kitty", CSI + "57;2u", {57}},
    // a second private mark is no key, and no answer
    {"segunda marca no ss3", SS3 + "?P", {}}, {"segunda marca no csi", CSI + "??c", {}},
    // SS3 with finals no key has, a space after modifier digits (Alt+O and
    // what followed), and the modifier as a second parameter
    {"ss3 til", SS3 + "~", {}}, {"ss3 arroba", SS3 + "@", {}},
    {"ss3 digito espaco", SS3 + "1 ", {0, 24, 49, 32}}, {"ss3 1;5 cima", SS3 + "1;5A", {0, 141}},
    {"marca mais adiante", CSI + "?6?c", {}},
    // code points kitty can send that are no keys: nothing, never a lone 0
    {"kitty primeiro uso privado", CSI + "57344u", {}}, {"kitty surrogate", CSI + "55296u", {}},
    {"kitty ultimo uso privado", CSI + "63743u", {}},
    // ESC [ [ and a letter that is no F-key of the Linux console's
    {"linux [ com outra letra", CSI + "[Z", {}},
    {"kitty ultimo surrogate", CSI + "57343u", {}}, {"kitty alem de u+10ffff", CSI + "1114112u", {}},
    {"kitty ultimo codigo", CSI + "1114111u", {0x10ffff}},
    {"kp 5 ss3", SS3 + "E", {0, 76}}, {"kp 5 csi", CSI + "E", {0, 76}},
    {"kp 5 linux", CSI + "G", {0, 76}}, {"ctrl+kp 5", CSI + "1;5E", {0, 143}},
    // Alt with a character (ESC prefix)
    {"alt+a", E + "a", {0, 30}}, {"alt+shift+a", E + "A", {0, 30}}, {"alt+b", E + "b", {0, 48}},
    {"alt+n", E + "n", {0, 49}}, {"alt+m", E + "m", {0, 50}}, {"alt+q", E + "q", {0, 16}},
    {"alt+z", E + "z", {0, 44}}, {"alt+l", E + "l", {0, 38}}, {"alt+o maiusculo", E + "O", {0, 24}, 127, false},
    {"alt+1", E + "1", {0, 120}}, {"alt+9", E + "9", {0, 128}}, {"alt+0", E + "0", {0, 129}},
    {"alt+-", E + "-", {0, 130}}, {"alt+=", E + "=", {0, 131}},
    {"alt+[", E + "[", {0, 26}, 127, false}, {"alt+]", E + "]", {0, 27}, 127, false},
    {"alt+;", E + ";", {0, 39}}, {"alt+'", E + "'", {0, 40}}, {"alt+`", E + "`", {0, 41}},
    {"alt+\\", E + "\\", {0, 43}}, {"alt+,", E + ",", {0, 51}}, {"alt+.", E + ".", {0, 52}},
    {"alt+/", E + "/", {0, 53}}, {"alt+espaco", E + " ", {32}},
    {"ctrl+alt+a", E + "\x01", {0, 30}},
    {"alt+escape antes de ] sem fim", E + E + "]", {0, 1, 93}, 127, false},
    // Alt with what has no code of its own: a byte that is no UTF-8, and
    // U+009F (xterm's Alt+Ctrl+_) give nothing, consumed whole
    {"alt com byte que nao e utf8", E + "\xff", {}}, {"u+009f", "\xc2\x9f", {}},
    {"alt+enter", E + "\r", {0, 28}}, {"alt+escape", E + E, {0, 1}, 127, false},
    {"alt+backspace", E + "\x7f", {0, 14}}, {"alt+ctrl+h", E + "\x08", {0, 14}},
    {"alt+tab", E + "\t", {0, 165}},
    {"alt+cedilha", E + "\xc3\xa7", {}},
    // Alt with a shifted key: numbered by its key on the US layout, as
    // the Windows console's records give it (Alt decides)
    {"alt+shift+1", E + "!", {0, 120}}, {"alt+shift+2", E + "@", {0, 121}}, {"alt+shift+3", E + "#", {0, 122}},
    {"alt+shift+4", E + "$", {0, 123}}, {"alt+shift+5", E + "%", {0, 124}}, {"alt+shift+7", E + "&", {0, 126}},
    {"alt+shift+8", E + "*", {0, 127}}, {"alt+shift+9", E + "(", {0, 128}}, {"alt+shift+0", E + ")", {0, 129}},
    {"alt+shift+=", E + "+", {0, 131}}, {"alt+shift+[", E + "{", {0, 26}}, {"alt+shift+]", E + "}", {0, 27}},
    {"alt+shift+;", E + ":", {0, 39}}, {"alt+shift+'", E + "\"", {0, 40}}, {"alt+shift+`", E + "~", {0, 41}},
    {"alt+shift+\\", E + "|", {0, 43}}, {"alt+shift+,", E + "<", {0, 51}}, {"alt+shift+.", E + ">", {0, 52}},
    {"alt+shift+/", E + "?", {0, 53}},
    // ESC ^ and ESC _ still open a control string; alone, they are Alt+Shift+6 and Alt+Shift+-
    {"alt+shift+6", E + "^", {0, 125}, 127, false}, {"alt+shift+-", E + "_", {0, 130}, 127, false},
    // Alt+Ctrl+Space (and Alt+Ctrl+2): ESC NUL, and xterm's eight-bit form
    {"alt+ctrl+espaco", E + std::string(1, '\0'), {32}},
    // Alt with a key that is itself a sequence
    {"alt+cima rxvt", E + CSI + "A", {0, 152}}, {"alt+f1 rxvt", E + SS3 + "P", {0, 104}},
    {"alt+pgup rxvt", E + CSI + "5~", {0, 153}}, {"alt+ctrl+cima rxvt", E + SS3 + "a", {0, 152}},
    // kitty and xterm's modifyOtherKeys
    {"kitty ctrl+backspace", CSI + "127;5u", {127}}, {"kitty ctrl+enter", CSI + "13;5u", {10}},
    {"kitty alt+b", CSI + "98;3u", {0, 48}}, {"kitty escape", CSI + "27u", {27}},
    {"kitty ctrl+c", CSI + "99;5u", {3}}, {"kitty shift+a", CSI + "97;2u", {'A'}}, {"kitty shift+z", CSI + "122;2u", {'Z'}},
    {"kitty shift+1 com alternativa", CSI + "49:33;2u", {'!'}},
    {"kitty tecla repetida", CSI + "97;1:2u", {'a'}}, {"kitty soltura", CSI + "97;1:3u", {}},
    {"kitty shift+tab", CSI + "9;2u", {0, 15}}, {"kitty alt+escape", CSI + "27;3u", {0, 1}},
    {"kitty backspace", CSI + "127u", {8}}, {"kitty ctrl+2", CSI + "50;5u", {0, 3}},
    {"kitty shift+backspace", CSI + "127;2u", {8}}, {"xterm shift+backspace", CSI + "27;2;127~", {8}},
    {"kitty ctrl+3 sem codigo", CSI + "51;5u", {}}, {"kitty texto associado", CSI + "97;1;97u", {'a'}},
    {"kitty kp 0", CSI + "57399u", {'0'}}, {"kitty kp enter", CSI + "57414u", {13}},
    {"kitty ctrl+kp esquerda", CSI + "57417;5u", {0, 115}},
    {"kitty shift sozinho", CSI + "57441;2u", {}}, {"kitty caps lock", CSI + "57358u", {}},
    {"kitty soltura de seta", CSI + "1;1:3A", {}},
    {"xterm ctrl+enter", CSI + "27;5;13~", {10}}, {"xterm alt+b", CSI + "27;3;98~", {0, 48}},
    {"xterm shift+tab", CSI + "27;2;9~", {0, 15}}, {"xterm espaco", CSI + "27;1;32~", {32}},
    // st without keypad transmit: its own forms
    {"st delete", CSI + "P", {0, 83}}, {"st insert", CSI + "4h", {0, 82}},
    {"st shift+home", CSI + "2J", {0, 71}}, {"st shift+end", CSI + "K", {0, 79}},
    {"st ctrl+end", CSI + "J", {0, 117}}, {"st ctrl+insert", CSI + "L", {0, 146}},
    {"st shift+delete", CSI + "2K", {0, 83}}, {"st ctrl+delete", CSI + "M", {0, 147}},
    {"f1 com ctrl ainda", CSI + "1;5P", {0, 94}}, {"outro modo h", CSI + "?4h", {}},
    // xterm's eight-bit Alt, as UTF-8: U+0080 to U+009F
    {"xterm alt+escape", "\xc2\x9b", {0, 1}}, {"xterm alt+tab", "\xc2\x89", {0, 165}},
    {"xterm alt+enter", "\xc2\x8d", {0, 28}}, {"xterm alt+ctrl+a", "\xc2\x81", {0, 30}},
    {"xterm alt+ctrl+espaco", "\xc2\x80", {32}}, {"a0 e um caractere", "\xc2\xa0", {0xa0}},
    // not key presses: focus, mouse, paste markers, terminal replies
    {"foco entra", CSI + "I", {}}, {"foco sai", CSI + "O", {}},
    {"mouse sgr", CSI + "<0;10;20M", {}}, {"mouse sgr solto", CSI + "<0;10;20m", {}},
    {"mouse urxvt", CSI + "32;10;20M", {}},
    {"colagem", CSI + "200~12" + CSI + "201~", {'1', '2'}},
    {"resposta da", CSI + "?62;22c", {}}, {"posicao do cursor", CSI + "12;40R", {}},
    {"kitty flags", CSI + "?1u", {}},
    {"dcs", E + "P1$r0m" + E + "\\", {}}, {"osc bel", E + "]11;rgb:0000/0000/0000\x07", {}},
    {"osc st", E + "]10;rgb:ffff/ffff/ffff" + E + "\\", {}}, {"apc", E + "_x" + E + "\\", {}},
    // well-formed sequences of keys nobody here knows
    {"til desconhecido", CSI + "99~", {}}, {"final desconhecido", CSI + "1;5X", {}},
    {"intermediario", CSI + "1 q", {}}, {"ss3 desconhecido", SS3 + "z", {}},
    {"f13 do xterm", CSI + "1;2W", {}}, {"numero enorme", CSI + "99999999999999999999~", {}},
    {"parametros demais", CSI + "1;2;3;4;5;6A", {}},
    {"st shift+home com modificador", CSI + "2;5J", {}}, {"st insert com modificador", CSI + "4;5h", {}},
    {"intermediario espaco", CSI + " A", {}}, {"intermediario barra", CSI + "/A", {}},
    {"ss3 mais longo que a janela", SS3 + std::string(1100, '1') + "P", {}},
    {"decrqm malformado", CSI + "?1036$1y", {}}, {"atributos sem numero", CSI + "?c", {}},
    // malformed: a parameter byte after an intermediate, a private mark
    // further in; passed over to the final byte. DEL inside is ignored.
    {"nivel negativo", CSI + ">4;-1m", {}}, {"decrqm negativo", CSI + "?1036;-1$y", {}},
    {"kitty negativo", CSI + "?-1u", {}}, {"parametro depois de intermediario", CSI + "1 2A", {}},
    {"marca privada no meio", CSI + "1?2A", {}}, {"del na resposta", CSI + "?64;\x7f" "1c", {}},
    {"del numa seta", CSI + "1;\x7f" "5A", {0, 141}},
    // ESC before a terminal's answer is Escape: answers never come with Alt
    {"escape e resposta da", E + CSI + "?62;22c", {27}}, {"escape e resposta kitty", E + CSI + "?0u", {27}},
    {"escape e decrqm", E + CSI + "?1036;2$y", {27}}, {"escape e osc", E + E + "]11;rgb:0/0/0\x07", {27}},
    {"escape e dcs", E + E + "P1$r0m" + E + "\\", {27}}, {"escape e mouse", E + CSI + "<0;1;1M", {27}},
    {"alt+[ e resposta", E + "[" + CSI + "?62;22c", {0, 26}},
};

// The row's name and its length: CTest reads the test list gtest prints,
// and a name that ends a line with a backslash (ctrl+\) would join the
// next row's line to it.
void PrintTo(const linha_tabela& l, std::ostream* os) { *os << l.nome << " (" << l.bytes.size() << " bytes)"; }

class mapeamento : public testing::TestWithParam<linha_tabela> {};

TEST_P(mapeamento, decodifica)
{
    const linha_tabela& l = GetParam();
    EXPECT_EQ(de_uma_vez(l.bytes, l.apagar), l.codigos) << "at once";
    EXPECT_EQ(byte_a_byte(l.bytes, l.apagar), l.codigos) << "one byte at a time";
    if (l.completa) {
        // consumed whole: a digit after it is that digit and nothing more
        auto depois = l.codigos;
        depois.push_back('7');
        EXPECT_EQ(de_uma_vez(l.bytes + "7", l.apagar), depois) << "followed by a digit";
        EXPECT_EQ(byte_a_byte(l.bytes + "7", l.apagar), depois) << "followed by a digit";
    }
}

std::string nome_da_linha(const testing::TestParamInfo<linha_tabela>& info)
{
    std::string n;
    for (const char* c = info.param.nome; *c; ++c)
        n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return std::to_string(info.index) + "_" + n;
}

INSTANTIATE_TEST_SUITE_P(teclas, mapeamento, testing::ValuesIn(mapa), nome_da_linha);

// Every control byte but ESC and NUL is its own code, whichever of DEL and
// ^H is the erase character: Ctrl+G is 7, Ctrl+H 8.
TEST(mapeamento, cada_byte_de_controle)
{
    for (int b = 1; b < 0x20; ++b) {
        if (b == 0x1b) continue;
        SCOPED_TRACE(b);
        const std::string byte(1, char(b));
        for (const unsigned char apagar : {127, 8}) {
            EXPECT_EQ(de_uma_vez(byte, apagar), std::vector<int>{b});
            EXPECT_EQ(de_uma_vez(byte + "7", apagar), (std::vector<int>{b, '7'}));
        }
    }
}

// The decoder's sense of time: both sides of each bound, with no sleeping.
TEST(esperas, cada_limite_dos_dois_lados)
{
    auto le = [](const std::string& b, int esperado) {
        return decodifica_tecla(reinterpret_cast<const unsigned char*>(b.data()), b.size(), esperado, 127);
    };
    const struct { std::string bytes; int limite; std::vector<int> depois; std::size_t consumidos; } casos[] = {
        {E, espera_escape_ms, {27}, 1},
        {E + E, espera_escape_ms, {0, 1}, 2},
        {E + "P", espera_escape_ms, {0, 25}, 2},
        {CSI, espera_sequencia_ms, {0, 26}, 2},
        {SS3, espera_sequencia_ms, {0, 24}, 2},
        // never finished: Alt+[ or Alt+O, and the rest read again as keys
        {CSI + "1;", espera_sequencia_ms, {0, 26}, 2},
        {SS3 + "5", espera_sequencia_ms, {0, 24}, 2},
        {E + CSI, espera_sequencia_ms, {27}, 1},  // Escape, then Alt+[
        {"\xe2\x82", espera_sequencia_ms, {0xe2}, 1},
        {E + "P12", espera_sequencia_ms, {0, 25}, 2},
        {CSI + "<0;1", espera_sequencia_ms, {0, 26}, 2},
        // an answer cut short, all come at once: passed over, no key
        {CSI + "?64;", espera_sequencia_ms, {}, 6},
    };
    for (const auto& c : casos) {
        auto antes = le(c.bytes, c.limite - 1);
        EXPECT_EQ(antes.tipo, tipo_leitura::falta) << c.bytes.size();
        EXPECT_EQ(antes.espera_ms, c.limite);
        auto depois = le(c.bytes, c.limite);
        ASSERT_NE(depois.tipo, tipo_leitura::falta);
        EXPECT_EQ(depois.consumidos, c.consumidos);
        std::vector<int> codigos(depois.codigos, depois.codigos + depois.quantos);
        EXPECT_EQ(codigos, c.depois);
    }
    // Alt with a letter needs no wait at all, nor does a complete sequence.
    EXPECT_EQ(le(E + "a", 0).tipo, tipo_leitura::tecla);
    EXPECT_EQ(le(CSI + "A", 0).tipo, tipo_leitura::tecla);
    EXPECT_EQ(le("", 0).espera_ms, -1);
}

// A sequence that never ends gives its keys back once its wait is over:
// Alt+[ or Alt+O, then every byte after it as the key it is, so that
// digits typed after Alt+[ are digits. ESC O with a control key after it
// is Alt+O and that key.
TEST(sequencias, nunca_terminadas_devolvem_as_teclas)
{
    using v = std::vector<int>;
    const struct { std::string bytes; v codigos; } casos[] = {
        {CSI + "01012000", {0, 26, '0', '1', '0', '1', '2', '0', '0', '0'}},
        {CSI + "<0;" "0101", {0, 26, '<', '0', ';', '0', '1', '0', '1'}},
        {SS3 + "12", {0, 24, '1', '2'}},
        {E + CSI + "12", {27, 0, 26, '1', '2'}},
        {CSI + "[", {0, 26, '['}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.bytes);
        // each byte after the first two comes later, within the wait, and
        // then the wait runs out
        std::vector<std::size_t> cortes;
        std::vector<int> esperas;
        for (std::size_t i = 2; i < c.bytes.size(); ++i) {
            cortes.push_back(i);
            esperas.push_back(int(i) * 10);
        }
        resultado_alimentacao r = alimenta(c.bytes, cortes, 127, esperas);
        EXPECT_EQ(r.falha, "");
        EXPECT_EQ(r.codigos, c.codigos);
    }
    EXPECT_EQ(de_uma_vez(SS3 + "\r"), (v{0, 24, 13}));
    EXPECT_EQ(de_uma_vez(SS3 + "\x03"), (v{0, 24, 3}));
    EXPECT_EQ(de_uma_vez(SS3 + E + "[A"), (v{0, 24, 0, 72}));
}

// A sequence broken off by a byte that cannot be in it, or that never
// ends, gives back every byte that came as the key it is, the control
// bytes and ESCs included: Alt+[ or Alt+O, then the rest. An ESC before
// such a sequence is Escape. Only an answer's broken part (ESC [ ? / > / =
// and what came with it) is passed over; what came after it is keys.
TEST(sequencias, interrompidas_devolvem_cada_byte)
{
    using v = std::vector<int>;
    const struct { const char* nome; std::vector<std::string> pecas; int intervalo_ms; v codigos; } casos[] = {
        {"csi, digits, Tab", {CSI + "12\t"}, 0, {0, 26, '1', '2', 9}},
        {"csi, digits, Enter", {CSI + "12\r"}, 0, {0, 26, '1', '2', 13}},
        {"csi, digits, Ctrl+A later", {CSI + "12", "\x01"}, 100, {0, 26, '1', '2', 1}},
        {"csi, parameters, Ctrl+C", {CSI + "1;\x03"}, 0, {0, 26, '1', ';', 3}},
        {"csi, a digit, Up", {CSI + "1" + CSI + "A"}, 0, {0, 26, '1', 0, 72}},
        {"ss3, digits, Tab", {SS3 + "12\t"}, 0, {0, 24, '1', '2', 9}},
        {"ss3, a semicolon, Up", {SS3 + ";", CSI + "A"}, 0, {0, 24, ';', 0, 72}},
        {"ss3, a digit, a slash later", {SS3 + "1", "/"}, 100, {0, 24, '1', '/'}},
        {"ss3, a digit, a slash", {SS3 + "1/"}, 0, {0, 24, '1', '/'}},
        {"escape before a csi that never ends", {E + CSI}, 0, {27, 0, 26}},
        {"escape before an ss3 that never ends", {E + SS3}, 0, {27, 0, 24}},
        {"escape before a csi and a digit", {E + CSI + "1"}, 0, {27, 0, 26, '1'}},
        {"csi, a bracket, a digit", {CSI + "[1"}, 0, {0, 26, '[', '1'}},
        {"csi, a bracket, a digit later", {CSI + "[", "1"}, 100, {0, 26, '[', '1'}},
        {"an answer cut short, keys after it", {CSI + "?64;", "0", "1"}, 150, {'0', '1'}},
        {"a level answer cut short", {CSI + ">4;", "2"}, 150, {'2'}},
        {"an answer broken off by a key", {CSI + "?64;\t"}, 0, {9}},
        {"a mark typed after Alt+[", {CSI, "?", "1"}, 100, {0, 26, '?', '1'}},
        {"a mouse report cut short is no answer", {CSI + "<0;1"}, 0, {0, 26, '<', '0', ';', '1'}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(em_pecas(c.pecas, c.intervalo_ms), c.codigos);
    }
    EXPECT_EQ(de_uma_vez(E + "P12\x03"), (std::vector<int>{0, 25, '1', '2', 3}));
    EXPECT_EQ(de_uma_vez(E + "]0;titulo" + E + "x"), (std::vector<int>{0, 27, '0', ';', 't', 'i', 't', 'u', 'l', 'o', 0, 45}));
    // a long reply is passed over whole
    EXPECT_EQ(de_uma_vez(E + "]0;" + std::string(900, 'x') + "\x07" + "5"), (std::vector<int>{'5'}));
    // the format effectors, BS to CR, are a string's own
    EXPECT_EQ(de_uma_vez(E + "]0;a\x08" "b\r\x07" "5"), (std::vector<int>{'5'}));
}

// A control sequence longer than the window is passed over whole, up to
// its final byte, however it is cut: none of its bytes types anything.
TEST(sequencias, mais_longas_que_a_janela)
{
    using v = std::vector<int>;
    const std::string digitos(1100, '6');
    EXPECT_EQ(de_uma_vez(CSI + "?" + digitos + "c" + "5"), v{'5'});
    EXPECT_EQ(byte_a_byte(CSI + "?" + digitos + "c" + "5"), v{'5'});
    EXPECT_EQ(de_uma_vez(CSI + "?1036;" + std::string(10000, '0') + "$y" + "5"), v{'5'});
    EXPECT_EQ(de_uma_vez(CSI + std::string(3000, ';') + "A" "5"), v{'5'});
    EXPECT_EQ(de_uma_vez(CSI + std::string(2000, '1') + std::string(2000, ' ') + "\x7f" "q" "5"), v{'5'});
    // a megabyte, cut anywhere
    const std::string mega = CSI + "?" + std::string(1 << 20, '1') + "c" + "12";
    std::mt19937 gerador(7);
    std::vector<std::size_t> cortes;
    for (std::size_t i = 1; i < mega.size(); i += 1 + gerador() % 5000) cortes.push_back(i);
    EXPECT_EQ(decodifica(mega, cortes), (v{'1', '2'}));
    // broken off by a byte that cannot be in one: that byte is itself
    EXPECT_EQ(de_uma_vez(CSI + digitos + "\x03" "5"), (v{3, '5'}));
    EXPECT_EQ(de_uma_vez(CSI + digitos + CSI + "A"), (v{0, 72}));
    // ... right where a window ends, or one byte after it; a '?' there is
    // still the sequence's
    for (std::size_t n : {janela_decodificador - 2, janela_decodificador - 1}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(de_uma_vez(CSI + std::string(n, '6') + "\x03" "5"), (v{3, '5'}));
        EXPECT_EQ(de_uma_vez(E + "_" + std::string(n, '7') + "\x03" "5"), (v{3, '5'}));
    }
    EXPECT_EQ(de_uma_vez(CSI + std::string(janela_decodificador - 2, '1') + "?1J" "5"), v{'5'});
    // its rest awaited for the usual time from its last byte, then given up
    const std::string inicio = CSI + digitos;
    for (int espera : {espera_sequencia_ms - 1, espera_sequencia_ms}) {
        resultado_alimentacao r = alimenta(inicio + "9~" "8", {inicio.size()}, 127, {espera});
        EXPECT_EQ(r.falha, "");
        EXPECT_EQ(r.codigos, espera < espera_sequencia_ms ? v{'8'} : (v{'9', '~', '8'})) << espera;
    }
}

// The replies to the console's requests are nothing as keys, and say what
// they answered; other private sequences say nothing.
TEST(respostas, cada_resposta_e_o_que_diz)
{
    using R = resposta_terminal;
    constexpr int nada = -1, kitty = protocolo_do_kitty, nivel = outras_teclas, meta = meta_manda_escape;
    const struct { std::string bytes; R resposta; int modo, valor; } casos[] = {
        {CSI + "?0u", R::modo, kitty, 0},           {CSI + "?31u", R::modo, kitty, 31},
        {CSI + "?62;22c", R::atributos, nada, 0},   {CSI + "?1;2c", R::atributos, nada, 0},
        {CSI + ">4;2m", R::modo, nivel, 2},         {CSI + ">4;0m", R::modo, nivel, 0},
        {CSI + ">4m", R::modo, nivel, 0},           {CSI + "?1036;2$y", R::modo, meta, 2},
        {CSI + "?1036;1$y", R::modo, meta, 1},      {CSI + "?1036;0$y", R::modo, meta, 0},
        {CSI + "?1034;1$y", R::nenhuma, nada, 0},   {CSI + ">1;2m", R::nenhuma, nada, 0},
        {CSI + ">0;276;0c", R::atributos_secundarios, nada, 0}, {CSI + "<0;10;20M", R::nenhuma, nada, 0},
        {CSI + "?12;40R", R::nenhuma, nada, 0},     {CSI + "?1u" + "x", R::modo, kitty, 1},
        // the device attributes with no number at all still answer them
        {CSI + "?c", R::atributos, nada, 0},        {CSI + ">c", R::atributos_secundarios, nada, 0},
        {CSI + "?64;\x7f" "1c", R::atributos, nada, 0}, {CSI + ">4;\x7f" "2m", R::modo, nivel, 2},
        {CSI + ">4;-1m", R::nenhuma, nada, 0},      {CSI + "?-1u", R::nenhuma, nada, 0},
        // kitty's answer always carries its flags: a bare CSI ? u is the
        // query itself, echoed by a terminal that echoes
        {CSI + "?u", R::nenhuma, nada, 0},
        // a second private mark: no answer, so it never closes the queries
        {CSI + "??c", R::nenhuma, nada, 0}, {CSI + "?6?c", R::nenhuma, nada, 0}, {CSI + "?>4;2m", R::nenhuma, nada, 0},
        // XTVERSION's answer, a control string, with either terminator;
        // other strings are no answer
        {E + "P>|XTerm(379)" + E + "\\", R::versao, nada, 0}, {E + "P>|kitty(0.26.5)\x07", R::versao, nada, 0},
        {E + "P1$r0m" + E + "\\", R::nenhuma, nada, 0}, {E + "]>|x\x07", R::nenhuma, nada, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.bytes);
        const auto* p = reinterpret_cast<const unsigned char*>(c.bytes.data());
        leitura_tecla l = decodifica_tecla(p, c.bytes.size(), 0, 127);
        ASSERT_EQ(l.tipo, tipo_leitura::nada);
        EXPECT_EQ(l.resposta, c.resposta);
        EXPECT_EQ(l.modo, c.modo);
        EXPECT_EQ(l.valor, c.valor);
        EXPECT_EQ(de_uma_vez(c.bytes), c.bytes.back() == 'x' ? std::vector<int>{'x'} : std::vector<int>{});
    }
}

// While answers are owed, an 8-bit CSI (raw 0x9B, or U+009B in UTF-8)
// followed by an answer's bytes is that answer; anything else after it,
// and the same bytes when no answer is owed, read as they always do (a
// raw byte that is not UTF-8, or xterm's Alt+Escape).
TEST(respostas, em_8_bits_so_quando_devidas)
{
    using R = resposta_terminal;
    using v = std::vector<int>;
    modos_em_vigor devidas;
    devidas.respostas_devidas = true;
    const struct { std::string bytes; R resposta; v codigos_fora; } casos[] = {
        {"\x9b?1036;2$y", R::modo, {0x9b, '?', '1', '0', '3', '6', ';', '2', '$', 'y'}},
        {"\xc2\x9b?64;1;2c", R::atributos, {0, 1, '?', '6', '4', ';', '1', ';', '2', 'c'}},
        {"\x9b>4;0m", R::modo, {0x9b, '>', '4', ';', '0', 'm'}},
        {"\xc2\x9b?0u", R::modo, {0, 1, '?', '0', 'u'}},
        // reports that are no answer to these queries, in 8-bit form: passed
        // over whole, as their 7-bit forms are (the secondary device
        // attributes are named, for the key inspector, which asks them)
        {"\x9b>0;276;0c", R::atributos_secundarios, {0x9b, '>', '0', ';', '2', '7', '6', ';', '0', 'c'}},
        {"\xc2\x9b>0;276;0c", R::atributos_secundarios, {0, 1, '>', '0', ';', '2', '7', '6', ';', '0', 'c'}},
        {"\x9b<0;10;5M", R::nenhuma, {0x9b, '<', '0', ';', '1', '0', ';', '5', 'M'}},
        {"\xc2\x9b<0;10;5m", R::nenhuma, {0, 1, '<', '0', ';', '1', '0', ';', '5', 'm'}},
        {"\x9bI", R::nenhuma, {0x9b, 'I'}},
        {"\xc2\x9bO", R::nenhuma, {0, 1, 'O'}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.bytes);
        const auto* p = reinterpret_cast<const unsigned char*>(c.bytes.data());
        leitura_tecla l = decodifica_tecla(p, c.bytes.size(), 0, 127, pendencia::nenhuma, devidas);
        ASSERT_EQ(l.tipo, tipo_leitura::nada);
        EXPECT_EQ(l.consumidos, c.bytes.size());
        EXPECT_EQ(l.resposta, c.resposta);
        EXPECT_EQ(de_uma_vez(c.bytes), c.codigos_fora) << "no answer owed";
        EXPECT_EQ(alimenta(c.bytes + "5", {}, 127, {}, devidas).codigos, v{'5'}) << "the key after it, alone";
    }
    // owed, but not an answer after it: read as always
    const std::string alt_escape = "\xc2\x9b" "5";
    const auto* p = reinterpret_cast<const unsigned char*>(alt_escape.data());
    leitura_tecla l = decodifica_tecla(p, alt_escape.size(), 0, 127, pendencia::nenhuma, devidas);
    EXPECT_EQ(l.tipo, tipo_leitura::tecla);
    EXPECT_EQ(l.consumidos, 2u);
    EXPECT_EQ(l.codigos[1], 1);
    // owed, and malformed (a parameter after an intermediate): nobody's
    // answer, its bytes are keys
    EXPECT_EQ(alimenta("\x9b?1036$1y", {}, 127, {}, devidas).codigos,
              (v{0x9b, '?', '1', '0', '3', '6', '$', '1', 'y'}));
    // cut after the introducer: its rest is awaited as a sequence's
    l = decodifica_tecla(p, 2, espera_sequencia_ms - 1, 127, pendencia::nenhuma, devidas);
    EXPECT_EQ(l.tipo, tipo_leitura::falta);
    EXPECT_EQ(l.espera_ms, espera_sequencia_ms);
}

// While answers are owed an ESC waits for them, but what comes after it can
// show that it was Escape: an 8-bit CSI, which starts an answer of its own,
// or a byte that cannot start an answer and came after the usual Escape
// wait, which is a key typed after Escape. Within the wait it is Alt with
// that key, as always; an introducer after it still starts a sequence.
TEST(esperas, escape_enquanto_respostas_devidas)
{
    using v = std::vector<int>;
    modos_em_vigor devidas;
    devidas.respostas_devidas = true;
    devidas.espera_do_escape_ms = 1000;
    const struct { const char* nome; std::vector<std::string> pecas; int intervalo_ms; v codigos; } casos[] = {
        {"a digit later", {E, "1"}, 100, {27, '1'}},
        {"a digit just past the wait", {E, "1"}, espera_escape_ms + 1, {27, '1'}},
        {"a digit within the wait", {E, "1"}, espera_escape_ms, {0, 120}},
        {"a digit at once", {E + "1"}, 0, {0, 120}},
        {"a letter later", {E, "a"}, 300, {27, 'a'}},
        {"Escape later", {E, E}, 100, {27, 27}},
        {"Enter later", {E, "\r"}, 100, {27, 13}},
        {"a UTF-8 letter later", {E, "\xc3\xa7"}, 100, {27, 0xe7}},
        {"an answer later", {E, CSI + "?64;1c"}, 100, {27}},
        {"an 8-bit answer", {E + "\x9b?1036;2$y"}, 0, {27}},
        {"an 8-bit answer later", {E, "\x9b?1036;2$y"}, 100, {27}},
        {"a UTF-8 8-bit answer", {E + "\xc2\x9b?64;1c"}, 0, {27}},
        {"a UTF-8 8-bit answer cut", {E + "\xc2", "\x9b?64;1c"}, 100, {27}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(em_pecas(c.pecas, c.intervalo_ms, devidas), c.codigos);
    }
    // Only ESC [ begins an answer to what the console asks: a late O, P or
    // ], even with more after it, is a key typed after Escape; with nothing
    // owed the same bytes read the same.
    const struct { const char* nome; std::vector<std::string> pecas; std::vector<int> esperas; v codigos; } tarde[] = {
        {"O later, then A", {E, "O", "A"}, {100, 20}, {27, 'O', 'A'}},
        {"O 300 ms later, then A", {E, "O", "A"}, {300, 20}, {27, 'O', 'A'}},
        {"O later", {E, "O"}, {100}, {27, 'O'}},
        {"O later, then 1 later", {E, "O", "1"}, {100, 100}, {27, 'O', '1'}},
        {"P later, then x", {E, "Px"}, {100}, {27, 'P', 'x'}},
        {"] later, then x", {E, "]x"}, {100}, {27, ']', 'x'}},
        {"_ later, then x", {E, "_x"}, {100}, {27, '_', 'x'}},
    };
    for (const auto& c : tarde) {
        SCOPED_TRACE(c.nome);
        std::string bytes;
        std::vector<std::size_t> cortes;
        for (const std::string& p : c.pecas) cortes.push_back((bytes += p).size());
        for (const modos_em_vigor& m : {devidas, modos_em_vigor{}}) {
            resultado_alimentacao r = alimenta(bytes, cortes, 127, c.esperas, m);
            EXPECT_EQ(r.falha, "");
            EXPECT_EQ(r.codigos, c.codigos) << (m.respostas_devidas ? "owed" : "nothing owed");
        }
    }
    // ESC [ later still waits for the answer it may begin; so does ESC P
    // where a control string was asked for (the inspector's XTVERSION)
    EXPECT_EQ(em_pecas({E, "[?64;1c"}, 100, devidas), v{});
    modos_em_vigor com_cadeia = devidas;
    com_cadeia.resposta_em_cadeia = true;
    EXPECT_EQ(em_pecas({E, "P>|XTerm(379)" + E + "\\"}, 100, com_cadeia), v{});
    EXPECT_EQ(em_pecas({E, "O", "A"}, 100, com_cadeia), (v{27, 'O', 'A'}));
    // Alt+a typed at once, and an 8-bit answer after it: Alt+a, the answer passed over
    EXPECT_EQ(alimenta(E + "a" + "\x9b?64;1c", {}, 127, {}, devidas).codigos, (v{0, 30}));
}

// The waits as the documentation gives them: Escape is told from a
// sequence's start by 25 ms, a sequence's rest is awaited 500 ms.
TEST(esperas, as_documentadas)
{
    const auto decide = [](const std::string& bytes, int esperado) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
        return decodifica_tecla(p, bytes.size(), esperado, 127);
    };
    const struct { std::string bytes; int ainda_espera, decide_em; } casos[] = {{E, 24, 25}, {E + "[", 499, 500}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.decide_em);
        EXPECT_EQ(decide(c.bytes, c.ainda_espera).tipo, tipo_leitura::falta);
        EXPECT_EQ(decide(c.bytes, c.decide_em).tipo, tipo_leitura::tecla);
    }
}

// While answers are owed, what begins as an 8-bit answer and never ends
// (0x9B or U+009B, ? and digits, and nothing more) is decided once its wait
// is over, as what the bytes are, never held for a next byte; so is a lone
// Escape after a control string longer than the window.
TEST(esperas, partidas_decididas_a_tempo)
{
    using v = std::vector<int>;
    modos_em_vigor devidas;
    devidas.respostas_devidas = true;
    const struct { const char* nome; std::string bytes; v codigos; } casos[] = {
        {"0x9B ? 6 4", "\x9b?64", {0x9b, '?', '6', '4'}},
        {"U+009B ? 6 4", "\xc2\x9b?64", {0, 1, '?', '6', '4'}},
        {"Escape after a long string", E + "P" + std::string(1100, 'x') + E, {27}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        for (const modos_em_vigor& m : {devidas, modos_em_vigor{}}) {
            // all of it at once; then the time passes
            resultado_alimentacao r = alimenta(c.bytes, {}, 127, {}, m);
            EXPECT_EQ(r.falha, "");
            EXPECT_EQ(r.codigos, c.codigos);
            // and before its time, it is still waited for, with a bound
            r = alimenta(c.bytes, {c.bytes.size()}, 127, {1}, m);
            EXPECT_EQ(r.falha, "");
        }
    }
}

// The wait of an ESC that is the last byte is the console's to set: while
// answers are owed, an answer cut right after its ESC must not make the
// ESC an Escape and the rest keys.
TEST(esperas, escape_espera_o_que_o_console_diz)
{
    modos_em_vigor m;
    m.espera_do_escape_ms = 800;
    for (const std::string& b : {E, E + E}) {
        const auto* p = reinterpret_cast<const unsigned char*>(b.data());
        leitura_tecla l = decodifica_tecla(p, b.size(), 799, 127, pendencia::nenhuma, m);
        EXPECT_EQ(l.tipo, tipo_leitura::falta);
        EXPECT_EQ(l.espera_ms, 800);
        l = decodifica_tecla(p, b.size(), 800, 127, pendencia::nenhuma, m);
        EXPECT_EQ(l.tipo, tipo_leitura::tecla);
        EXPECT_EQ(l.consumidos, b.size());
    }
}

// Under modifyOtherKeys level 2 a bare 8 is Ctrl+Backspace, unless 8 is
// the terminal's erase character, when it is Backspace itself.
TEST(respostas, oito_sob_o_nivel_2)
{
    auto le = [](unsigned char byte, unsigned char apagar, bool nivel_2) {
        modos_em_vigor m;
        m.outras_teclas_2 = nivel_2;
        return decodifica_tecla(&byte, 1, 0, apagar, pendencia::nenhuma, m).codigos[0];
    };
    EXPECT_EQ(le(8, 127, false), 8);
    EXPECT_EQ(le(8, 127, true), 127);
    EXPECT_EQ(le(8, 8, true), 8);
    EXPECT_EQ(le(127, 127, true), 8);
}

// A bare CSI P is st's Delete, but kitty's F1 once its protocol is pushed.
TEST(respostas, csi_p_sob_o_protocolo_kitty)
{
    const std::string b = CSI + "P";
    const auto* p = reinterpret_cast<const unsigned char*>(b.data());
    modos_em_vigor kitty;
    kitty.protocolo_kitty = true;
    EXPECT_EQ(decodifica_tecla(p, b.size(), 0, 127).codigos[1], 83);
    EXPECT_EQ(decodifica_tecla(p, b.size(), 0, 127, pendencia::nenhuma, kitty).codigos[1], 59);
}

// F13 to F20 (CSI 25 ~ to CSI 34 ~) on the Linux console are Shift+F1 to
// Shift+F8, as the keymaps distributions load put them; elsewhere, rxvt's
// Shift+F3 to Shift+F10. F11 and F12 stay what they are.
TEST(sequencias, f13_a_f20_no_console_linux)
{
    const struct { const char* n; int linux_segundo, rxvt_segundo; } casos[] = {
        {"25", 84, 86}, {"26", 85, 87}, {"28", 86, 88}, {"29", 87, 89},
        {"31", 88, 90}, {"32", 89, 91}, {"33", 90, 92}, {"34", 91, 93},
        {"23", 133, 133}, {"24", 134, 134},
    };
    modos_em_vigor console_linux;
    console_linux.console_linux = true;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.n);
        const std::string b = CSI + c.n + "~";
        const auto* p = reinterpret_cast<const unsigned char*>(b.data());
        const leitura_tecla l = decodifica_tecla(p, b.size(), 0, 127, pendencia::nenhuma, console_linux);
        EXPECT_EQ(l.quantos, 2);
        EXPECT_EQ(l.codigos[1], c.linux_segundo);
        EXPECT_EQ(decodifica_tecla(p, b.size(), 0, 127).codigos[1], c.rxvt_segundo);
    }
}

// A control string longer than the window is passed over whole, however
// it is cut; one that breaks off lets the key that broke it through, and
// one whose rest stops coming is given up after the sequence wait.
TEST(sequencias, cadeias_mais_longas_que_a_janela)
{
    const std::string longa(3 * janela_decodificador, '7');
    using v = std::vector<int>;
    EXPECT_EQ(de_uma_vez(E + "P1+r" + longa + E + "\\" + "5"), v{'5'});
    EXPECT_EQ(byte_a_byte(E + "]" + longa + "\x07" + "5"), v{'5'});
    EXPECT_EQ(de_uma_vez(E + "_" + longa + "\x03" "5"), (v{3, '5'}));
    EXPECT_EQ(de_uma_vez(E + "^" + longa + CSI + "A"), (v{0, 72}));
    EXPECT_EQ(de_uma_vez(E + "X" + longa + E + "b"), (v{0, 48}));
    // the terminator's ESC as the window's last byte
    EXPECT_EQ(de_uma_vez(E + "P" + std::string(janela_decodificador - 3, '7') + E + "\\" + "5"), v{'5'});

    const std::string inicio = E + "P" + longa;
    for (int espera : {espera_sequencia_ms - 1, espera_sequencia_ms}) {
        resultado_alimentacao r = alimenta(inicio + "9" + E + "\\" + "8", {inicio.size()}, 127, {espera});
        EXPECT_EQ(r.falha, "");
        // within the wait the 9 is still the string's; after it, a key
        EXPECT_EQ(r.codigos, espera < espera_sequencia_ms ? v{'8'} : (v{'9', 0, 43, '8'})) << espera;
    }
    // its terminator's ESC alone in a read, the backslash 10 ms later: still its end
    const resultado_alimentacao r = alimenta(inicio + E + "\\" + "8", {inicio.size(), inicio.size() + 1}, 127, {0, 10});
    EXPECT_EQ(r.falha, "");
    EXPECT_EQ(r.codigos, v{'8'});
}

// The codes are the same whether the bytes of many keys come all at once,
// one at a time, or in pieces cut anywhere.
TEST(sequencias, mesmos_codigos_em_qualquer_corte)
{
    std::string tudo;
    std::vector<int> esperado;
    for (const linha_tabela& l : mapa)
        if (l.completa && l.apagar == 127) {
            tudo += l.bytes;
            esperado.insert(esperado.end(), l.codigos.begin(), l.codigos.end());
        }
    EXPECT_EQ(de_uma_vez(tudo), esperado);
    EXPECT_EQ(byte_a_byte(tudo), esperado);
    std::mt19937 gerador(12345);
    for (int volta = 0; volta < 50; ++volta) {
        std::vector<std::size_t> cortes;
        for (std::size_t i = 1; i < tudo.size(); ++i)
            if (gerador() % 5 == 0) cortes.push_back(i);
        ASSERT_EQ(decodifica(tudo, cortes), esperado) << "cut pattern " << volta;
    }
}

// Every row of the spellings read back through the decoder, in the form
// it is written in, gives its key; every report of the terminal's gives
// nothing, under every mode. A spelling that takes a report's bytes (a row
// for CSI I, which is focus in) fails here, whichever row it is.
// The check that no spelling takes a report's bytes, on tables made to
// break it and tables that keep it.
TEST(grafias, relato_tomado_se_ve)
{
    using namespace grafias;
    const relato foco[] = {{0, 'I', 0, "focus in"}};
    const relato colagem[] = {{0, '~', 200, "paste start"}};
    const relato marcado[] = {{'<', 'I', 0, "marked"}};
    const relato qualquer_numero[] = {{0, 'I', presente, "any number"}};
    const grafia letra_i[] = {{letra, 'I', 0, sempre, CIMA, 0}};
    const grafia nua_i[] = {{nua, 'I', 0, sempre, CIMA, 0}};
    const grafia com_numero_i[] = {{com_numero, 'I', 3, sempre, CIMA, 0}};
    const grafia so_modificada_i[] = {{so_modificada, 'I', 0, sempre, CIMA, 0}};
    const grafia til_200[] = {{til, '~', 200, sempre, F1, 0}};
    const grafia til_15[] = {{til, '~', 15, sempre, F5, 0}};
    const grafia kitty_200[] = {{kitty, '~', 200, sempre, F1, 0}};
    const relato numero_1[] = {{0, '~', 1, "one"}}, sem_numero[] = {{0, '~', 0, "bare"}};
    const grafia til_1[] = {{til, '~', 1, sempre, INICIO, 0}}, til_0[] = {{til, '~', 0, sempre, INICIO, 0}};
    EXPECT_FALSE(sem_relato_tomado(letra_i, foco));
    EXPECT_FALSE(sem_relato_tomado(nua_i, foco));
    EXPECT_FALSE(sem_relato_tomado(til_200, colagem));
    EXPECT_FALSE(sem_relato_tomado(til_1, numero_1));
    EXPECT_TRUE(sem_relato_tomado(til_0, sem_numero));
    EXPECT_TRUE(sem_relato_tomado(com_numero_i, foco));
    EXPECT_TRUE(sem_relato_tomado(so_modificada_i, foco));
    EXPECT_TRUE(sem_relato_tomado(letra_i, marcado));
    EXPECT_TRUE(sem_relato_tomado(letra_i, qualquer_numero));
    EXPECT_TRUE(sem_relato_tomado(til_15, colagem));
    EXPECT_TRUE(sem_relato_tomado(kitty_200, colagem));
    EXPECT_TRUE(sem_relato_tomado(letra_i, colagem));
}

TEST(grafias, cada_linha_lida_de_volta)
{
    using namespace grafias;
    const auto codigos_da = [](especial tecla, int mods) {
        const int c = linhas_de_teclas::linhas[tecla].celula[linhas_de_teclas::coluna(mods)];
        if (c == linhas_de_teclas::NADA) return std::vector<int>{};
        if (c & linhas_de_teclas::DUPLO) return std::vector<int>{0, c & (linhas_de_teclas::DUPLO - 1)};
        return std::vector<int>{c};
    };
    for (const grafia& g : tabela) {
        const std::string final(1, char(g.final)), numero = std::to_string(g.numero);
        std::string bytes;
        int mods = g.mods;
        switch (g.f) {
        case letra: bytes = CSI + "1;5" + final; mods |= linhas_de_teclas::CTRL; break;
        case so_modificada: bytes = CSI + "1;5" + final; mods |= linhas_de_teclas::CTRL; break;
        case nua: bytes = CSI + final; break;
        case com_numero: bytes = CSI + numero + final; break;
        case til: bytes = CSI + numero + final; break;
        case ss3: bytes = SS3 + final; break;
        case linux_f: bytes = CSI + "[" + final; break;
        case kitty: bytes = CSI + numero + final; break;
        }
        SCOPED_TRACE(bytes.substr(1));
        modos_em_vigor m;
        m.console_linux = g.q == console_linux;
        EXPECT_EQ(alimenta(bytes, {}, 127, {}, m).codigos, codigos_da(g.tecla, mods));
        // a final read bare gives the key bare, but where st's bare form is another key
        const bool st_nua = std::any_of(std::begin(tabela), std::end(tabela),
                                        [&](const grafia& h) { return h.f == nua && h.final == g.final; });
        if (g.f == letra && !st_nua) {
            EXPECT_EQ(alimenta(CSI + final, {}, 127, {}, m).codigos, codigos_da(g.tecla, g.mods)) << "bare";
        }
    }
    for (const relato& r : relatos) {
        std::string bytes = CSI;
        if (r.marca) bytes += char(r.marca);
        if (r.numero == presente) bytes += "0;10;20";
        else if (r.numero != 0) bytes += std::to_string(r.numero);
        bytes += char(r.final);
        SCOPED_TRACE(r.nome);
        for (int modos = 0; modos < 8; ++modos) {
            modos_em_vigor m;
            m.protocolo_kitty = modos & 1;
            m.console_linux = modos & 2;
            m.outras_teclas_2 = modos & 4;
            const resultado_alimentacao a = alimenta(bytes + "7", {}, 127, {}, m);
            EXPECT_EQ(a.falha, "");
            EXPECT_EQ(a.codigos, std::vector<int>{'7'}) << "a report read as a key";
        }
    }
}

} // namespace
