// What each of a terminal's sequences is, as rows of data: the spellings
// of keys (which key a control sequence, a single shift or the Linux
// console's own form names, and the modifiers it implies) and the answers
// and reports that are no keys. The decoder (teclas.cpp) reads a sequence
// by the grammar (teclas_gramatica.h) and looks it up here; what each key
// then gives is teclas_linhas.h's. Internal to the key reader.
//
// A new spelling is one row here and a row in the tables of
// tests/teste_teclas.cpp. A spelling whose bytes are also a report's (CSI I
// and CSI O are focus reports) is refused by the test that reads every row
// of both tables back through the decoder: give it the form that needs a
// modifier parameter (`so_modificada`) instead.
#pragma once

#include "modos_linhas.h"
#include "teclas_linhas.h"
#include "vocabulario_terminal.h"

#include <array>
#include <cstddef>

namespace bissextos::interno {

namespace grafias {

using namespace linhas_de_teclas;

// How a spelling carries the key's number and modifiers.
enum forma : unsigned char {
    letra,          // CSI X, CSI m X (an old form), CSI 1 ; m X: the final byte names the key
    so_modificada,  // only CSI 1 ; m X, with its modifier parameter (bare, the same final is no key)
    nua,            // CSI X with no parameter at all
    com_numero,     // CSI n X with exactly the row's number and nothing more
    til,            // CSI n ~, CSI n ; m ~, and rxvt's CSI n ^ / n @ / n $: the number names the key
    ss3,            // ESC O X, ESC O m X, ESC O 1 ; m X
    linux_f,        // ESC [ [ X: the Linux console's F1 to F5
    kitty,          // CSI n u, CSI n ; m u: kitty's keys by their number
};

// When a row counts.
enum quando : unsigned char {
    sempre,
    sem_kitty,      // only while kitty's protocol is not pushed (under it a bare CSI P is its F1)
    console_linux,  // only on the Linux console (TERM linux), before the rows that count elsewhere
};

struct grafia {
    forma f;
    unsigned char final;  // the final byte
    long numero;          // com_numero, til, kitty: the number it must have; else 0
    quando q;
    especial tecla;
    int mods;             // the modifiers the spelling itself implies
};

inline constexpr grafia tabela[] = {
    // CSI with a final letter: the cursor keys, Home and End, keypad 5 (E:
    // xterm and VTE; G: the Linux console), F1 to F4 (xterm), Shift+Tab.
    {letra, 'A', 0, sempre, CIMA, 0}, {letra, 'B', 0, sempre, BAIXO, 0},
    {letra, 'C', 0, sempre, DIREITA, 0}, {letra, 'D', 0, sempre, ESQUERDA, 0},
    {letra, 'H', 0, sempre, INICIO, 0}, {letra, 'F', 0, sempre, FIM, 0},
    {letra, 'E', 0, sempre, KP5, 0}, {letra, 'G', 0, sempre, KP5, 0},
    {letra, 'P', 0, sempre, F1, 0}, {letra, 'Q', 0, sempre, F2, 0},
    {letra, 'R', 0, sempre, F3, 0}, {letra, 'S', 0, sempre, F4, 0},
    {letra, 'Z', 0, sempre, TAB, SHIFT},
    // rxvt: Shift with the arrows.
    {letra, 'a', 0, sempre, CIMA, SHIFT}, {letra, 'b', 0, sempre, BAIXO, SHIFT},
    {letra, 'c', 0, sempre, DIREITA, SHIFT}, {letra, 'd', 0, sempre, ESQUERDA, SHIFT},
    // st without its keypad-transmit modes. A bare CSI M is st's
    // Ctrl+Delete: it also starts an X10 mouse report, but the program never
    // turns mouse reporting on, and reading one would swallow three keys.
    {nua, 'P', 0, sem_kitty, DELETE, 0}, {nua, 'K', 0, sempre, FIM, SHIFT},
    {nua, 'J', 0, sempre, FIM, CTRL}, {nua, 'L', 0, sempre, INSERT, CTRL},
    {nua, 'M', 0, sempre, DELETE, CTRL},
    {com_numero, 'J', 2, sempre, INICIO, SHIFT}, {com_numero, 'K', 2, sempre, DELETE, SHIFT},
    {com_numero, 'h', 4, sempre, INSERT, 0},
    // CSI n ~ (VT220); 7 and 8 are rxvt's Home and End.
    {til, '~', 1, sempre, INICIO, 0}, {til, '~', 2, sempre, INSERT, 0},
    {til, '~', 3, sempre, DELETE, 0}, {til, '~', 4, sempre, FIM, 0},
    {til, '~', 5, sempre, PGUP, 0}, {til, '~', 6, sempre, PGDN, 0},
    {til, '~', 7, sempre, INICIO, 0}, {til, '~', 8, sempre, FIM, 0},
    {til, '~', 11, sempre, F1, 0}, {til, '~', 12, sempre, F2, 0},
    {til, '~', 13, sempre, F3, 0}, {til, '~', 14, sempre, F4, 0},
    {til, '~', 15, sempre, F5, 0}, {til, '~', 17, sempre, F6, 0},
    {til, '~', 18, sempre, F7, 0}, {til, '~', 19, sempre, F8, 0},
    {til, '~', 20, sempre, F9, 0}, {til, '~', 21, sempre, F10, 0},
    {til, '~', 23, sempre, F11, 0}, {til, '~', 24, sempre, F12, 0},
    // The keymaps that distributions load on the Linux console (kbd's,
    // console-data's, and those console-setup builds from the X layout)
    // put F13 to F20 on Shift+F1 to Shift+F8.
    {til, '~', 25, console_linux, F1, SHIFT}, {til, '~', 26, console_linux, F2, SHIFT},
    {til, '~', 28, console_linux, F3, SHIFT}, {til, '~', 29, console_linux, F4, SHIFT},
    {til, '~', 31, console_linux, F5, SHIFT}, {til, '~', 32, console_linux, F6, SHIFT},
    {til, '~', 33, console_linux, F7, SHIFT}, {til, '~', 34, console_linux, F8, SHIFT},
    // Elsewhere F13 to F20 are rxvt's (and the kernel keymap's) Shift+F3 to
    // Shift+F10; its Shift+F1 and Shift+F2 are F11 and F12.
    {til, '~', 25, sempre, F3, SHIFT}, {til, '~', 26, sempre, F4, SHIFT},
    {til, '~', 28, sempre, F5, SHIFT}, {til, '~', 29, sempre, F6, SHIFT},
    {til, '~', 31, sempre, F7, SHIFT}, {til, '~', 32, sempre, F8, SHIFT},
    {til, '~', 33, sempre, F9, SHIFT}, {til, '~', 34, sempre, F10, SHIFT},
    // ESC O x: the cursor keys, Home, End, keypad 5 and F1 to F4 in the
    // application modes, and the application keypad.
    {ss3, 'A', 0, sempre, CIMA, 0}, {ss3, 'B', 0, sempre, BAIXO, 0},
    {ss3, 'C', 0, sempre, DIREITA, 0}, {ss3, 'D', 0, sempre, ESQUERDA, 0},
    {ss3, 'H', 0, sempre, INICIO, 0}, {ss3, 'F', 0, sempre, FIM, 0},
    {ss3, 'E', 0, sempre, KP5, 0},
    {ss3, 'P', 0, sempre, F1, 0}, {ss3, 'Q', 0, sempre, F2, 0},
    {ss3, 'R', 0, sempre, F3, 0}, {ss3, 'S', 0, sempre, F4, 0},
    {ss3, 'M', 0, sempre, KP_ENTER, 0}, {ss3, 'I', 0, sempre, TAB, 0},
    {ss3, 'X', 0, sempre, KP_IGUAL, 0}, {ss3, ' ', 0, sempre, KP_ESPACO, 0},
    {ss3, 'j', 0, sempre, KP_VEZES, 0}, {ss3, 'k', 0, sempre, KP_MAIS, 0},
    {ss3, 'l', 0, sempre, KP_VIRGULA, 0}, {ss3, 'm', 0, sempre, KP_MENOS, 0},
    {ss3, 'n', 0, sempre, KP_PONTO, 0}, {ss3, 'o', 0, sempre, KP_BARRA, 0},
    {ss3, 'p', 0, sempre, KP_0, 0}, {ss3, 'q', 0, sempre, KP_1, 0},
    {ss3, 'r', 0, sempre, KP_2, 0}, {ss3, 's', 0, sempre, KP_3, 0},
    {ss3, 't', 0, sempre, KP_4, 0}, {ss3, 'u', 0, sempre, KP_5, 0},
    {ss3, 'v', 0, sempre, KP_6, 0}, {ss3, 'w', 0, sempre, KP_7, 0},
    {ss3, 'x', 0, sempre, KP_8, 0}, {ss3, 'y', 0, sempre, KP_9, 0},
    // rxvt: Ctrl with the arrows.
    {ss3, 'a', 0, sempre, CIMA, CTRL}, {ss3, 'b', 0, sempre, BAIXO, CTRL},
    {ss3, 'c', 0, sempre, DIREITA, CTRL}, {ss3, 'd', 0, sempre, ESQUERDA, CTRL},
    // The Linux console's F1 to F5.
    {linux_f, 'A', 0, sempre, F1, 0}, {linux_f, 'B', 0, sempre, F2, 0},
    {linux_f, 'C', 0, sempre, F3, 0}, {linux_f, 'D', 0, sempre, F4, 0},
    {linux_f, 'E', 0, sempre, F5, 0},
    // kitty's numbers for the keypad, from KP_0 (57399) to KP_BEGIN.
    {kitty, 'u', 57399, sempre, KP_0, 0}, {kitty, 'u', 57400, sempre, KP_1, 0},
    {kitty, 'u', 57401, sempre, KP_2, 0}, {kitty, 'u', 57402, sempre, KP_3, 0},
    {kitty, 'u', 57403, sempre, KP_4, 0}, {kitty, 'u', 57404, sempre, KP_5, 0},
    {kitty, 'u', 57405, sempre, KP_6, 0}, {kitty, 'u', 57406, sempre, KP_7, 0},
    {kitty, 'u', 57407, sempre, KP_8, 0}, {kitty, 'u', 57408, sempre, KP_9, 0},
    {kitty, 'u', 57409, sempre, KP_PONTO, 0}, {kitty, 'u', 57410, sempre, KP_BARRA, 0},
    {kitty, 'u', 57411, sempre, KP_VEZES, 0}, {kitty, 'u', 57412, sempre, KP_MENOS, 0},
    {kitty, 'u', 57413, sempre, KP_MAIS, 0}, {kitty, 'u', 57414, sempre, KP_ENTER, 0},
    {kitty, 'u', 57415, sempre, KP_IGUAL, 0}, {kitty, 'u', 57416, sempre, KP_VIRGULA, 0},
    {kitty, 'u', 57417, sempre, ESQUERDA, 0}, {kitty, 'u', 57418, sempre, DIREITA, 0},
    {kitty, 'u', 57419, sempre, CIMA, 0}, {kitty, 'u', 57420, sempre, BAIXO, 0},
    {kitty, 'u', 57421, sempre, PGUP, 0}, {kitty, 'u', 57422, sempre, PGDN, 0},
    {kitty, 'u', 57423, sempre, INICIO, 0}, {kitty, 'u', 57424, sempre, FIM, 0},
    {kitty, 'u', 57425, sempre, INSERT, 0}, {kitty, 'u', 57426, sempre, DELETE, 0},
    {kitty, 'u', 57427, sempre, KP5, 0},
};

// kitty's functional keys have numbers in Unicode's private use area: the
// rows above name the keypad's; the rest (F13 and up, media keys, lone
// modifiers) give nothing. Any other number is a character.
inline constexpr long kitty_privado_de = 57344, kitty_privado_ate = 63743;

// rxvt's finals after a key's number, and the modifiers each stands for.
struct final_rxvt {
    unsigned char final;
    int mods;
};
inline constexpr final_rxvt finais_rxvt[] = {{'^', CTRL}, {'@', CTRL | SHIFT}, {'$', SHIFT}};

// xterm's modifyOtherKeys form of any other key: CSI 27 ; m ; code ~.
inline constexpr long outras_teclas_xterm = 27;

// What the parameter of a sequence that is no key must be.
inline constexpr long qualquer = -2;   // present or not
inline constexpr long presente = -1;   // present, any value

// The terminal's answers to the console's queries: a private mark, an
// intermediate byte (0: none), the final byte and the first parameter;
// `valor` is the parameter that holds what it tells (-1: none), `modo` the
// keyboard mode it answers (-1: none). The device attributes' row, then one
// for each keyboard mode, as its kind's answer reads (modos_linhas.h).
struct resposta_grafada {
    unsigned char marca;
    unsigned char intermediario;
    unsigned char final;
    long numero;
    resposta_terminal resposta;
    int valor;
    int modo;
};

inline constexpr int respostas_fixas = 2;
constexpr std::array<resposta_grafada, respostas_fixas + modos_conhecidos> monta_respostas()
{
    std::array<resposta_grafada, respostas_fixas + modos_conhecidos> r{};
    r[0] = {'?', 0, 'c', qualquer, resposta_terminal::atributos, -1, -1};
    r[1] = {'>', 0, 'c', qualquer, resposta_terminal::atributos_secundarios, -1, -1};
    for (int i = 0; i < modos_conhecidos; ++i) {
        const modo_teclado& m = modos_do_teclado[i];
        const resposta_de_especie e = resposta_da_especie(m.especie);
        r[std::size_t(respostas_fixas + i)] = {e.marca, e.intermediario, e.final, e.com_numero ? m.numero : presente,
                                               resposta_terminal::modo, e.parametro_do_valor, i};
    }
    return r;
}
inline constexpr std::array<resposta_grafada, respostas_fixas + modos_conhecidos> respostas = monta_respostas();

// The answers that are control strings: the string's letter after ESC,
// what its body begins with, and which answer it is.
struct resposta_em_cadeia {
    unsigned char letra;
    const char* comeco;
    resposta_terminal resposta;
};
inline constexpr resposta_em_cadeia respostas_em_cadeia[] = {
    {'P', ">|", resposta_terminal::versao},  // XTVERSION: DCS > | name ST
};

// Reports a terminal sends of itself, no keys: passed over like every
// sequence no row names. They are rows so that no spelling can take their
// bytes (the tests read each of them back through the decoder). `marca` 0:
// no private mark; `numero` 0: no parameter.
struct relato {
    unsigned char marca;
    unsigned char final;
    long numero;
    const char* nome;
};
inline constexpr relato relatos[] = {
    {0, 'I', 0, "focus in"},          {0, 'O', 0, "focus out"},
    {0, '~', 200, "paste start"},     {0, '~', 201, "paste end"},
    {'<', 'M', presente, "SGR mouse press"}, {'<', 'm', presente, "SGR mouse release"},
};

// No spelling takes a report's bytes: a bare final that is a report's
// (focus) has no row of a form that reads it bare, and a report's number
// (a paste marker) no row of CSI n ~. Give such a spelling the form that
// needs a modifier parameter. (The tests try it on tables that break it.)
template <std::size_t G, std::size_t R>
constexpr bool sem_relato_tomado(const grafia (&grafias)[G], const relato (&rs)[R])
{
    for (const grafia& g : grafias)
        for (const relato& r : rs) {
            if (r.marca != 0 || r.final != g.final) continue;
            if (r.numero == 0 && (g.f == letra || g.f == nua)) return false;
            if (r.numero > 0 && g.f == til && g.numero == r.numero) return false;
        }
    return true;
}
static_assert(sem_relato_tomado(tabela, relatos), "a spelling takes a report's bytes");

} // namespace grafias

} // namespace bissextos::interno
