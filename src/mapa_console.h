// The Linux virtual console's keymap, as the decoder reads it. The console
// sends each key under each modifier by the keymap in force: a keysym per
// key and modifier table, and for the function keysyms a string that the
// keymap sets too. Distributions load keymaps that differ from the
// kernel's own (Shift+F1 is F13 in theirs, F11 in the kernel's), so which
// key a string such as ESC [ 25 ~ is can only be told from the keymap
// itself. mapa_console_linux.cpp reads it from the console; what follows
// only decides, from the entries read, which key each string is.
#pragma once

#include <cstddef>

namespace bissextos::interno {

// A string longer than this is no key's: the console's function strings
// are three to five bytes unless a keymap makes up its own.
inline constexpr std::size_t maximo_cadeia_console = 16;

// One key under one modifier, as the keymap has it.
struct entrada_mapa {
    unsigned char tecla = 0;          // the key's row (linhas_de_teclas::especial)
    int mods = 0;                     // none, or one of SHIFT, CTRL, ALT
    unsigned short simbolo = 0;       // the keysym: type << 8 | value (linux/keyboard.h)
    // For a function keysym, the string the keymap gives it (empty when it
    // has none: the key then sends nothing), or as much of it as fits.
    unsigned char cadeia[maximo_cadeia_console] = {};
    std::size_t tamanho = 0;
    bool longa = false;               // the keymap's string did not fit: no key's
};

// A string the console sends, and the key it is.
struct cadeia_console {
    unsigned char bytes[maximo_cadeia_console] = {};
    std::size_t tamanho = 0;
    unsigned char tecla = 0;
    int mods = 0;
};

// Enough for every key and modifier the console's reader asks about.
inline constexpr std::size_t maximo_cadeias_console = 192;

struct mapa_console {
    cadeia_console cadeias[maximo_cadeias_console];
    std::size_t quantas = 0;
};

// The keysym types that send strings: function keys (KT_FN) send the
// keymap's string; cursor keys (KT_CUR) send ESC [ and a letter, the
// kernel's own. Other types (letters, console switches, the scroll-back,
// the keypad, which sends the edit keys' strings or digits by Num Lock)
// give no string of their own here.
inline constexpr unsigned tipo_funcao = 1;
inline constexpr unsigned tipo_cursor = 6;

// Which key each string is. Where several keys send the same string, the
// key without a modifier wins, and among keys with one the first entry.
mapa_console monta_mapa_console(const entrada_mapa* entradas, std::size_t quantas);

// The key whose string is exactly these bytes, or nullptr.
const cadeia_console* procura_no_mapa(const mapa_console& m, const unsigned char* bytes, std::size_t n);

} // namespace bissextos::interno
