// The grammar of what a terminal sends, with no key in it: where a UTF-8
// character, a control sequence (ECMA-48) or a control string begins and
// ends, and what it holds. Pure. The decoder (teclas.cpp) reads bytes with
// it, and finds which key or answer a sequence is by the rows of
// teclas_grafias.h.
#pragma once

#include "teclas.h"

#include <cstddef>

namespace bissextos::interno {

constexpr unsigned char ESC = 0x1b;

// The length of the UTF-8 character at `p[pos]` (of `n` bytes in all): its
// byte count, 0 when more bytes are needed to tell, -1 when the bytes are
// not UTF-8 (an overlong form, a surrogate, past U+10FFFF included). Its
// code point in `ponto`.
int comprimento_utf8(const unsigned char* p, std::size_t n, std::size_t pos, long& ponto);

// A control sequence's parameters: up to four, each with up to three parts
// split by ':'; -1 where a value is absent. Values saturate at 10,000,000.
struct parametros {
    int quantos = 0;
    long v[4][3];
    bool privado = false;   // starts with < = > ? : a private form
    bool estranho = false;  // a private mark further in
};

parametros le_parametros(const unsigned char* p, std::size_t n);

// A control sequence as read: its parameter and intermediate bytes (DEL,
// which a sequence may hold anywhere, left out), whether a parameter byte
// came after an intermediate one, which makes it malformed, and where the
// bytes that can be inside one ended (`fim`: the final byte's index, or
// where the bytes ran out).
struct sequencia_lida {
    unsigned char par[janela_decodificador];
    std::size_t n_par = 0;
    unsigned char inter[janela_decodificador];
    std::size_t n_inter = 0;
    bool malformada = false;
    bool rxvt_shift = false;  // ended by rxvt's '$' right after its number
    std::size_t fim = 0;
};

// Reads the sequence whose parameters begin at `p[q]`, up to the first byte
// that is neither a parameter nor an intermediate one. rxvt ends a sequence
// with '$' right after its digits, where the grammar would see an
// intermediate byte: that '$' ends it.
void le_sequencia(const unsigned char* p, std::size_t n, std::size_t q, sequencia_lida& s);

// The bytes that end a control sequence, or a single shift's key.
constexpr bool byte_final(unsigned char b) { return b >= 0x40 && b <= 0x7e; }
// Parameter bytes: digits, ';', ':' and the private marks < = > ?.
constexpr bool byte_de_parametro(unsigned char b) { return b >= 0x30 && b <= 0x3f; }

// What may follow ESC to begin what terminals send: a control sequence
// ('['), a single shift 3 ('O'), or a control string (P ] _ ^ X).
constexpr bool introdutor(unsigned char b)
{
    return b == '[' || b == 'O' || b == 'P' || b == ']' || b == '_' || b == '^' || b == 'X';
}

// How the body of a control string from `desde` on stands: ended (`fim`
// just past its terminator, BEL or ESC \), broken off (by the byte at
// `fim`, which cannot be in one), or still open (`fim` where the bytes run
// out, or at an ESC that is their last byte, which may begin the
// terminator).
struct corpo_de_cadeia {
    enum { terminada, quebrada, aberta } estado;
    std::size_t fim;
};

corpo_de_cadeia percorre_cadeia(const unsigned char* p, std::size_t n, std::size_t desde);

} // namespace bissextos::interno
