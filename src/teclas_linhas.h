// What each key gives: the one table of the key reader, which both of its
// front-ends use (the terminal-byte walker in teclas.cpp and the Windows
// key-record translator in registro_tecla.cpp), so that a key gives the same
// codes whichever way it arrives.
//
// One row per key with a column per deciding modifier; a cell holds one
// code, two codes (0 and then the cell's low bits), or nothing. Keys with a
// character take their codes from the character, with the tables of what
// Ctrl and Alt give with an ASCII one. Internal to the key reader.
#pragma once

#include <cstddef>

namespace bissextos::interno {

namespace linhas_de_teclas {

// Modifier bits, as the xterm parameter encodes them (value = 1 + bits).
inline constexpr int SHIFT = 1;
inline constexpr int ALT = 2;
inline constexpr int CTRL = 4;

// A cell says what one key gives under one modifier: a single code, two
// codes (0 and then the cell's low bits), or nothing at all.
inline constexpr int NADA = -1;
inline constexpr int DUPLO = 1 << 24;
constexpr int duplo(int segundo) { return DUPLO | segundo; }

// Alt decides first, then Ctrl, then Shift.
constexpr int coluna(int mods)
{
    if (mods & ALT) return 3;
    if (mods & CTRL) return 2;
    if (mods & SHIFT) return 1;
    return 0;
}

// Keys with a row of their own.
enum especial : unsigned char {
    CIMA, BAIXO, ESQUERDA, DIREITA, INICIO, FIM, PGUP, PGDN, INSERT, DELETE,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    TAB, ENTER, ESCAPE, BACKSPACE,
    KP5, KP_ENTER, KP_MENOS, KP_MAIS, KP_VEZES, KP_BARRA,
    KP_0, KP_1, KP_2, KP_3, KP_4, KP_5, KP_6, KP_7, KP_8, KP_9,
    KP_PONTO, KP_VIRGULA, KP_IGUAL, KP_ESPACO,
    NENHUMA
};

struct linha {
    especial tecla;  // the key the row is for
    int celula[4];   // plain, Shift, Ctrl, Alt
};

// What each key gives. Each row names its key, and is found by it: the
// rows are in the order of `especial`, which the check below holds to.
inline constexpr linha linhas[] = {
    {CIMA, {duplo(72), duplo(72), duplo(141), duplo(152)}},       // Up
    {BAIXO, {duplo(80), duplo(80), duplo(145), duplo(160)}},      // Down
    {ESQUERDA, {duplo(75), duplo(75), duplo(115), duplo(155)}},   // Left
    {DIREITA, {duplo(77), duplo(77), duplo(116), duplo(157)}},    // Right
    {INICIO, {duplo(71), duplo(71), duplo(119), duplo(151)}},     // Home
    {FIM, {duplo(79), duplo(79), duplo(117), duplo(159)}},        // End
    {PGUP, {duplo(73), duplo(73), duplo(132), duplo(153)}},       // Page Up
    {PGDN, {duplo(81), duplo(81), duplo(118), duplo(161)}},       // Page Down
    {INSERT, {duplo(82), duplo(82), duplo(146), duplo(162)}},     // Insert
    {DELETE, {duplo(83), duplo(83), duplo(147), duplo(163)}},     // Delete
    {F1, {duplo(59), duplo(84), duplo(94), duplo(104)}},          // F1
    {F2, {duplo(60), duplo(85), duplo(95), duplo(105)}},          // F2
    {F3, {duplo(61), duplo(86), duplo(96), duplo(106)}},          // F3
    {F4, {duplo(62), duplo(87), duplo(97), duplo(107)}},          // F4
    {F5, {duplo(63), duplo(88), duplo(98), duplo(108)}},          // F5
    {F6, {duplo(64), duplo(89), duplo(99), duplo(109)}},          // F6
    {F7, {duplo(65), duplo(90), duplo(100), duplo(110)}},         // F7
    {F8, {duplo(66), duplo(91), duplo(101), duplo(111)}},         // F8
    {F9, {duplo(67), duplo(92), duplo(102), duplo(112)}},         // F9
    {F10, {duplo(68), duplo(93), duplo(103), duplo(113)}},        // F10
    {F11, {duplo(133), duplo(135), duplo(137), duplo(139)}},      // F11
    {F12, {duplo(134), duplo(136), duplo(138), duplo(140)}},      // F12
    {TAB, {9, duplo(15), duplo(148), duplo(165)}},                // Tab
    {ENTER, {13, 13, 10, duplo(28)}},                             // Enter
    {ESCAPE, {27, 27, 27, duplo(1)}},                             // Escape
    {BACKSPACE, {8, 8, 127, duplo(14)}},                          // Backspace
    {KP5, {duplo(76), '5', duplo(143), NADA}},                    // keypad 5, Num Lock off
    {KP_ENTER, {13, 13, 10, duplo(166)}},                         // keypad Enter
    {KP_MENOS, {'-', '-', duplo(142), duplo(74)}},                // keypad -
    {KP_MAIS, {'+', '+', duplo(144), duplo(78)}},                 // keypad +
    {KP_VEZES, {'*', '*', duplo(150), duplo(55)}},                // keypad *
    {KP_BARRA, {'/', '/', duplo(149), duplo(164)}},               // keypad /
    {KP_0, {'0', '0', NADA, NADA}}, {KP_1, {'1', '1', NADA, NADA}}, {KP_2, {'2', '2', NADA, NADA}},
    {KP_3, {'3', '3', NADA, NADA}}, {KP_4, {'4', '4', NADA, NADA}}, {KP_5, {'5', '5', NADA, NADA}},
    {KP_6, {'6', '6', NADA, NADA}}, {KP_7, {'7', '7', NADA, NADA}}, {KP_8, {'8', '8', NADA, NADA}},
    {KP_9, {'9', '9', NADA, NADA}},                               // keypad digits, Num Lock on
    {KP_PONTO, {'.', '.', NADA, NADA}},                           // keypad .
    {KP_VIRGULA, {',', ',', NADA, NADA}},                         // keypad ,
    {KP_IGUAL, {'=', '=', NADA, NADA}},                           // keypad =
    {KP_ESPACO, {' ', ' ', ' ', ' '}},                            // keypad space
};
constexpr bool linhas_na_ordem()
{
    for (int i = 0; i < int(sizeof linhas / sizeof linhas[0]); ++i)
        if (linhas[i].tecla != i) return false;
    return true;
}
static_assert(sizeof linhas / sizeof linhas[0] == NENHUMA, "a row for every key");
static_assert(linhas_na_ordem(), "each row where its key is in especial");

// What Ctrl and Alt give with an ASCII character. The BIOS numbers Alt with
// a letter by the key's scan code, which runs along the keyboard's rows.
struct tabelas_ascii {
    int ctrl[128];
    int alt[128];
};

constexpr tabelas_ascii monta_ascii()
{
    tabelas_ascii t{};
    for (int c = 0; c < 128; ++c) t.ctrl[c] = t.alt[c] = NADA;
    const char* fileiras[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    const int primeiro[] = {16, 30, 44};
    for (int f = 0; f < 3; ++f)
        for (int k = 0; fileiras[f][k]; ++k) {
            int letra = fileiras[f][k];
            int codigo = duplo(primeiro[f] + k);
            t.alt[letra] = t.alt[letra - 32] = codigo;
            t.alt[letra & 31] = codigo;  // ESC with Ctrl+letter: Alt decides
            t.ctrl[letra] = t.ctrl[letra - 32] = letra & 31;
        }
    const char* fila_digitos = "1234567890-=";
    for (int k = 0; fila_digitos[k]; ++k) t.alt[int(fila_digitos[k])] = duplo(120 + k);
    const struct { char c; int alt; } pontuacao[] = {
        {'[', 26}, {']', 27}, {';', 39}, {'\'', 40}, {'`', 41}, {'\\', 43},
        {',', 51}, {'.', 52}, {'/', 53},
    };
    for (auto p : pontuacao) t.alt[int(p.c)] = duplo(p.alt);
    t.alt[int(' ')] = ' ';
    // Alt with a shifted key gives the key's code, as the Windows console's
    // records give it (Alt decides; keys are named on the US layout).
    const char* com_shift = "!@#$%^&*()_+{}:\"~|<>?";
    const char* sem_shift = "1234567890-=[];'`\\,./";
    for (int k = 0; com_shift[k]; ++k) t.alt[int(com_shift[k])] = t.alt[int(sem_shift[k])];
    const struct { char c; int ctrl; } controle[] = {
        {'2', duplo(3)}, {'@', duplo(3)}, {'6', 30}, {'^', 30}, {'-', 31}, {'_', 31},
        {'[', 27}, {']', 29}, {'\\', 28}, {' ', ' '},
    };
    for (auto p : controle) t.ctrl[int(p.c)] = p.ctrl;
    return t;
}
inline constexpr tabelas_ascii ascii = monta_ascii();

// The cell for a character key `c` typed with `mods`.
inline int celula_caractere(long c, int mods)
{
    switch (c) {
    case 8: case 127: return linhas[BACKSPACE].celula[coluna(mods)];
    case 9: return linhas[TAB].celula[coluna(mods)];
    case 13: return linhas[ENTER].celula[coluna(mods)];
    case 27: return linhas[ESCAPE].celula[coluna(mods)];
    // NUL is Ctrl+Space (or Ctrl+2, Ctrl+@); with Alt, Alt decides.
    case 0: return coluna(mods) == 3 ? ascii.alt[int(' ')] : duplo(3);
    }
    if (c <= 0 || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) return NADA;
    switch (coluna(mods)) {
    case 3: return c < 128 ? ascii.alt[c] : NADA;
    case 2: return c < 128 ? ascii.ctrl[c] : NADA;
    case 1: return c >= 'a' && c <= 'z' ? int(c - 32) : int(c);
    default: return int(c);
    }
}

} // namespace linhas_de_teclas

} // namespace bissextos::interno
