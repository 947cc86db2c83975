// Decoder of terminal input: turns the bytes a terminal sends into key codes.
//
// Pure logic: no file descriptors, no clock, no termios. The caller owns the
// byte buffer and tells the decoder how long it has waited, since the last
// byte arrived, for more bytes to come. The decoder looks at the front of the
// buffer and says one of three things:
//   - a key: how many bytes it took and its one or two codes;
//   - nothing: how many bytes it took that are not a key press (focus and
//     mouse reports, paste markers, terminal replies, unknown and malformed
//     sequences);
//   - more is needed: the front of the buffer could still become a longer
//     key, and the caller should wait up to `espera_ms` (counted from the
//     arrival of the first byte in the buffer) before calling again with
//     the time it has waited.
// One fact outlives a call: that the bytes taken so far leave a control
// string or a control sequence open (one longer than the window is passed
// over a piece at a time, up to its end). The decoder keeps it nowhere:
// each result says it, and the caller hands it back on the next call, as
// it hands over the time. Everything else the decoder knows is in the
// buffer. Inside such a string or sequence, "more is needed" may come with
// an empty buffer: its rest is awaited up to `espera_ms` from its last
// byte, and after that the call with the time waited gives it up.
//
// The codes are those of the PC BIOS keyboard service: a key with a
// character gives that character's code (a UTF-8 character its code point,
// the terminal's erase character and Ctrl+H 8); a key without one gives 0
// and a second code (Up 0,72; F1 0,59; Alt+B 0,48; Ctrl+2 0,3). With
// several modifiers, Alt decides first, then Ctrl, then Shift.
#pragma once

#include "vocabulario_terminal.h"

#include <cstddef>
#include <cstdint>

namespace bissextos::interno {

// How long the rest of a started sequence (after ESC [ or ESC O, inside a
// UTF-8 character or a control string) is awaited, counted from its first
// byte, before it is given up. What came is then read again as keys, every
// byte of it: ESC [ is Alt+[, and the bytes after it are what they are, so
// a key typed after a sequence's start is never lost. The same when a byte
// that cannot be in a sequence breaks it off. (No key sends ESC [ ?, ESC [ >
// or ESC [ =, which only begin a terminal's answers: of such a sequence, the
// bytes that came with its start are an answer's broken part, and only what
// came after them is read as keys.)
inline constexpr int espera_sequencia_ms = 500;
// The decoder never looks past this many bytes: once the buffer holds them
// it always decides, so a caller's buffer of at least this size never fills
// up waiting for a key that cannot end.
inline constexpr std::size_t janela_decodificador = 1024;

enum class tipo_leitura { tecla, nada, falta };

// What the bytes taken so far leave open, to hand back on the next call.
enum class pendencia {
    nenhuma,
    cadeia,     // a control string (ESC P, ESC ], ESC _, ESC ^, ESC X), up to BEL or ESC backslash
    sequencia,  // a control sequence (ESC [), up to its final byte
};

struct leitura_tecla {
    tipo_leitura tipo = tipo_leitura::nada;
    std::size_t consumidos = 0;     // bytes taken from the front (tecla, nada)
    int quantos = 0;                // codes of the key: 1, or 2 when the first is 0
    int codigos[2] = {0, 0};
    int espera_ms = 0;              // falta: wait bound; -1: none
    pendencia pendente = pendencia::nenhuma;  // to pass on the next call: what is left open
    resposta_terminal resposta = resposta_terminal::nenhuma;  // nada: a reply of the terminal, and its value
    int valor = 0;
    int modo = -1;                  // resposta modo: which keyboard mode (modos_linhas.h) it answers
};

// `apagar` is the terminal's erase character (VERASE), 0 when it has none.
// `pendente` is the `pendente` of the previous result (nothing at first).
// `juntos` is how many of the bytes, from the first, arrived within the
// Escape wait (espera_escape_ms) of the first: bytes that came later were
// typed later. Left out, all of them came together.
leitura_tecla decodifica_tecla(const unsigned char* bytes, std::size_t n, int esperado_ms,
                               unsigned char apagar, pendencia pendente = pendencia::nenhuma,
                               modos_em_vigor modos = {}, std::size_t juntos = SIZE_MAX);

} // namespace bissextos::interno
