// What the decoder and the console's keyboard modes share: the terminal's
// answers the decoder names, and what the decoder must know of the modes.
// The console negotiates the modes (modos_teclado.h); the decoder
// (teclas.h) only reads what this says.
#pragma once

namespace bissextos::interno {

struct mapa_console;

// How long an ESC with nothing behind it waits before it is the Escape key.
inline constexpr int espera_escape_ms = 25;

// The terminal's replies to the console's requests, which are "nothing" as
// keys but tell the console what the terminal can do.
enum class resposta_terminal {
    nenhuma,
    atributos,              // CSI ? ... c: primary device attributes, the answer every terminal gives
    modo,                   // the answer to a keyboard mode's query (modos_linhas.h): which mode, and what it tells
    atributos_secundarios,  // CSI > ... c: the secondary device attributes (the key inspector asks)
    versao,                 // DCS > | text ST: the terminal's name and version, XTVERSION's answer (likewise)
};

// What the console knows of the terminal, for the decoder: the modes in
// force (the terminal has read them), and whether answers are owed.
struct modos_em_vigor {
    // modifyOtherKeys level 2 is on in a terminal known to have it: Ctrl+H
    // arrives as CSI 27;5;104~, so a bare 8 that is not the erase character
    // can only be Ctrl+Backspace.
    bool outras_teclas_2 = false;
    // kitty's protocol is pushed: a bare CSI P is its F1, not st's Delete.
    bool protocolo_kitty = false;
    // Answers to the console's queries are on their way: an 8-bit CSI
    // (0x9B, or U+009B in UTF-8) followed by an answer's bytes is that
    // answer, not keys.
    bool respostas_devidas = false;
    // Among them one that is a control string (ESC P, XTVERSION's): a late
    // P after an ESC may begin it. Every other answer is a control sequence.
    bool resposta_em_cadeia = false;
    // How long an ESC that is the last byte waits before it is the Escape
    // key: espera_escape_ms, or longer while answers are owed, since an
    // answer cut right after its ESC must not turn into keys.
    int espera_do_escape_ms = espera_escape_ms;
    // The terminal is the Linux console (TERM linux or linux-...): F13 to
    // F20 (CSI 25 ~ to CSI 34 ~) are Shift+F1 to Shift+F8, as the keymaps
    // that distributions load have them, not rxvt's Shift+F3 to Shift+F10.
    bool console_linux = false;
    // The keymap of the Linux virtual console the keys come from, when it
    // could be read (mapa_console.h): the strings it sends are the keys it
    // says, before any other reading of the same bytes.
    const mapa_console* mapa = nullptr;
};

} // namespace bissextos::interno
