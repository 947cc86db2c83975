// The keyboard modes a terminal is asked for while keys are read, a row
// each, and how each kind of mode is asked, answered, changed and put
// back: the one home of the modes for the decisions (modos_teclado.h), the
// decoder (which names their answers), the key inspector's header and the
// tests, which play terminals and build the bytes they expect from here.
// Pure data and constexpr functions; nothing to link.
//
// A new mode of an existing kind is one row here: a name in `modo` and its
// row in `modos_do_teclado`, in the same place.
#pragma once

#include <cstddef>

namespace bissextos::interno {

// What the decoder may count on once a mode is in force.
enum class fato_decodificador : unsigned char {
    nenhum,           // nothing: the mode changes what keys send, not how they read
    protocolo_kitty,  // kitty's protocol is pushed: a bare CSI P is its F1, not st's Delete
    outras_teclas_2,  // modifyOtherKeys at level 2: a bare 8 that is no erase is Ctrl+Backspace
};

// How a mode is asked for, answered, changed and put back.
enum class especie_modo : unsigned char {
    // A DEC private mode, asked with DECRQM (CSI ? n $ p, answered
    // CSI ? n ; s $ y: s 1 set, 2 reset, 3 set for good, 4 reset for good,
    // 0 not known). Set (CSI ? n h) only where the terminal told it was
    // reset, and put back (CSI ? n l) only where it was set.
    dec,
    // kitty's stack of keyboard flags: asked with CSI ? u, answered
    // CSI ? flags u (a bare CSI ? u is the query echoed). The flags are
    // pushed (CSI > f u) only where the terminal answered, and popped
    // (CSI < u) on the way back.
    pilha_kitty,
    // An xterm resource's level (modifyOtherKeys is resource 4): asked with
    // CSI ? r m, answered CSI > r ; level m. Set (CSI > r ; v m) whether or
    // not the terminal told its level (mlterm and zutty honour it and tell
    // none); put back to the level told, digit for digit, or, where none
    // was told, with no value (CSI > r m), which resets it to the
    // terminal's own initial value.
    nivel,
};

struct modo_teclado {
    especie_modo especie;
    long numero;              // dec: the mode's number; nivel: the resource's; pilha_kitty: none (0)
    long valor;               // what is set: the flags pushed, the level; dec: nothing (0)
    fato_decodificador fato;  // what the decoder counts on once the mode's mark says it is in force
    int cede_a;               // the mode whose answer makes this one unneeded (`modo`); its own: none
    const char* nome;         // how the key inspector names it
};

// The modes, in the order they are asked for and set (and put back in the
// reverse order). modifyOtherKeys only where kitty's protocol is not there:
// under kitty's it changes nothing, and a terminal that had both would send
// some keys the one way and some the other.
enum modo : unsigned char { meta_manda_escape, outras_teclas, protocolo_do_kitty, modos_conhecidos };

inline constexpr modo_teclado modos_do_teclado[modos_conhecidos] = {
    {especie_modo::dec, 1036, 0, fato_decodificador::nenhum, meta_manda_escape, "1036 (Alt manda ESC)"},
    {especie_modo::nivel, 4, 2, fato_decodificador::outras_teclas_2, protocolo_do_kitty, "modifyOtherKeys"},
    {especie_modo::pilha_kitty, 0, 1, fato_decodificador::protocolo_kitty, protocolo_do_kitty,
     "protocolo de teclado do kitty"},
};

// How the answer of each kind reads: its private mark, its intermediate
// byte (0: none), its final byte, whether its first parameter must be the
// mode's number (else any value, present), and which parameter holds what
// it tells.
struct resposta_de_especie {
    unsigned char marca;
    unsigned char intermediario;
    unsigned char final;
    bool com_numero;
    int parametro_do_valor;
};

constexpr resposta_de_especie resposta_da_especie(especie_modo e)
{
    switch (e) {
    case especie_modo::dec: return {'?', '$', 'y', true, 1};
    case especie_modo::pilha_kitty: return {'?', 0, 'u', false, 0};
    case especie_modo::nivel: break;
    }
    return {'>', 0, 'm', true, 1};
}

// A DECRQM state: set (1, or 3 for good), reset (2, or 4 for good), or
// not known to the terminal (0).
inline constexpr long dec_desligado = 2;

// The level's digits as the terminal told them are kept, and put back as
// told: an answer the decoder names holds at most its window.
inline constexpr std::size_t maximo_digitos_nivel = 1024;

// ---------------------------------------------------------------------------
// The bytes
// ---------------------------------------------------------------------------

enum class pedido_do_modo : unsigned char {
    consulta,  // how it stands (also the mark after a change)
    muda,      // set it to what is wanted
    devolve,   // put it back as it was found
};

// The most bytes one of a mode's requests (or its answer) takes: CSI, a
// mark, two numbers and a final byte fit in 48, and a level's way back
// has the digits the terminal told.
inline constexpr std::size_t maior_pedido_de_modo = 48 + maximo_digitos_nivel;

namespace bytes_dos_modos {

constexpr std::size_t poe(char* b, std::size_t k, const char* s)
{
    while (*s) b[k++] = *s++;
    return k;
}

constexpr std::size_t poe_numero(char* b, std::size_t k, long n)
{
    char d[24] = {};
    int q = 0;
    do {
        d[q++] = char('0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (q > 0) b[k++] = d[--q];
    return k;
}

// CSI, a private mark, then `resto`; or with a number between them.
constexpr std::size_t csi(char* b, char marca, const char* resto)
{
    std::size_t k = poe(b, 0, "\x1b[");
    b[k++] = marca;
    return poe(b, k, resto);
}
constexpr std::size_t csi(char* b, char marca, long numero, const char* resto)
{
    std::size_t k = csi(b, marca, "");
    return poe(b, poe_numero(b, k, numero), resto);
}

constexpr std::size_t pedido_dec(const modo_teclado& m, pedido_do_modo o, char* b)
{
    switch (o) {
    case pedido_do_modo::consulta: return csi(b, '?', m.numero, "$p");
    case pedido_do_modo::muda: return csi(b, '?', m.numero, "h");
    case pedido_do_modo::devolve: break;
    }
    return csi(b, '?', m.numero, "l");
}

constexpr std::size_t pedido_pilha_kitty(const modo_teclado& m, pedido_do_modo o, char* b)
{
    switch (o) {
    case pedido_do_modo::consulta: return csi(b, '?', "u");
    case pedido_do_modo::muda: return csi(b, '>', m.valor, "u");
    case pedido_do_modo::devolve: break;
    }
    return csi(b, '<', "u");
}

constexpr std::size_t pedido_nivel(const modo_teclado& m, pedido_do_modo o, char* b, const char* digitos,
                                   std::size_t n)
{
    switch (o) {
    case pedido_do_modo::consulta: return csi(b, '?', m.numero, "m");
    case pedido_do_modo::muda: return poe(b, poe_numero(b, csi(b, '>', m.numero, ";"), m.valor), "m");
    case pedido_do_modo::devolve: break;
    }
    if (n == 0) return csi(b, '>', m.numero, "m");
    std::size_t k = csi(b, '>', m.numero, ";");
    for (std::size_t i = 0; i < n; ++i) b[k++] = digitos[i];
    return poe(b, k, "m");
}

} // namespace bytes_dos_modos

// The bytes of request `o` of mode `m` into `b` (room for
// maior_pedido_de_modo); for a level's way back, the digits it told
// (`n` of them; none: it told none). Returns how many.
constexpr std::size_t bytes_do_pedido(const modo_teclado& m, pedido_do_modo o, char* b, const char* digitos,
                                      std::size_t n)
{
    switch (m.especie) {
    case especie_modo::dec: return bytes_dos_modos::pedido_dec(m, o, b);
    case especie_modo::pilha_kitty: return bytes_dos_modos::pedido_pilha_kitty(m, o, b);
    case especie_modo::nivel: break;
    }
    return bytes_dos_modos::pedido_nivel(m, o, b, digitos, n);
}

// The answer a terminal gives to mode `m`'s query, telling `valor` (as its
// digits, `n` of them), into `b`: for the tests, which play terminals.
constexpr std::size_t bytes_da_resposta(const modo_teclado& m, const char* valor, std::size_t n, char* b)
{
    using namespace bytes_dos_modos;
    const resposta_de_especie r = resposta_da_especie(m.especie);
    std::size_t k = poe(b, 0, "\x1b[");
    b[k++] = char(r.marca);
    if (r.com_numero) k = poe(b, poe_numero(b, k, m.numero), ";");
    for (std::size_t i = 0; i < n; ++i) b[k++] = valor[i];
    if (r.intermediario) b[k++] = char(r.intermediario);
    b[k++] = char(r.final);
    return k;
}

} // namespace bissextos::interno
