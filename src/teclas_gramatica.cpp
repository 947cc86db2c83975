/*
 * Splits raw terminal bytes into UTF-8 characters, control sequences and control strings, without
 * deciding what any of them means. Each function scans forward from a given index and keeps
 * nothing between calls, so the same bytes can be read again once more have arrived. The bytes
 * le_sequencia gathers in `par` are in the form le_parametros takes.
 */
#include "teclas_gramatica.h"

#include <algorithm>

namespace bissextos::interno {

// `pos` must be below `n`. ASCII also gives -1, so it has to be handled elsewhere. E2 82 AC builds
// 2, 130, then 8364 (U+20AC).
int comprimento_utf8(const unsigned char* p, std::size_t n, std::size_t pos, long& ponto)
{
    const unsigned char b = p[pos];
    int resto;
    unsigned char min2 = 0x80, max2 = 0xbf;
    if (b >= 0xc2 && b <= 0xdf) {
        resto = 1;
        ponto = b & 0x1f;
    } else if (b >= 0xe0 && b <= 0xef) {
        resto = 2;
        ponto = b & 0x0f;
        if (b == 0xe0) min2 = 0xa0;
        if (b == 0xed) max2 = 0x9f;  // no surrogates
    } else if (b >= 0xf0 && b <= 0xf4) {
        resto = 3;
        ponto = b & 0x07;
        if (b == 0xf0) min2 = 0x90;
        if (b == 0xf4) max2 = 0x8f;  // nothing past U+10FFFF
    } else {
        return -1;
    }
    for (int k = 1; k <= resto; ++k) {
        if (pos + k >= n) return 0;
        const unsigned char c = p[pos + k];
        // Only the second byte has the narrowed range, which shuts out overlong forms, surrogates
        // and values past U+10FFFF.
        if (c < (k == 1 ? min2 : 0x80) || c > (k == 1 ? max2 : 0xbf)) return -1;
        ponto = (ponto << 6) | (c & 0x3f);
    }
    return resto + 1;
}

parametros le_parametros(const unsigned char* p, std::size_t n)
{
    parametros r;
    for (auto& a : r.v)
        for (auto& b : a) b = -1;
    if (n == 0) return r;
    if (p[0] >= '<') {
        r.privado = true;
        return r;
    }
    int k = 0, s = 0;
    r.quantos = 1;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char b = p[i];
        if (b >= '0' && b <= '9') {
            // Values beyond the fourth parameter or third part are dropped, though `quantos` still
            // counts the parameters. ";5" leaves the first at -1 and sets the second to 5.
            if (k < 4 && s < 3) {
                long& v = r.v[k][s];
                v = std::min((v < 0 ? 0 : v * 10) + (b - '0'), 10000000L);  // saturates
            }
        } else if (b == ';') {
            ++k;
            s = 0;
            ++r.quantos;
        } else if (b == ':') {
            ++s;
        } else {
            r.estranho = true;
        }
    }
    return r;
}

namespace {

bool so_digitos(const unsigned char* p, std::size_t n)
{
    return std::all_of(p, p + n, [](unsigned char c) { return c >= '0' && c <= '9'; });
}

} // namespace

// `s` must arrive fresh, since bytes are appended to it, and `n - q` must not exceed
// janela_decodificador, the size of its arrays.
void le_sequencia(const unsigned char* p, std::size_t n, std::size_t q, sequencia_lida& s)
{
    std::size_t i = q;
    for (; i < n; ++i) {
        const unsigned char b = p[i];
        if (b == 0x7f) continue;
        if (byte_de_parametro(b)) {
            if (s.n_inter > 0) s.malformada = true;
            else s.par[s.n_par++] = b;
            continue;
        }
        if (b >= 0x20 && b <= 0x2f) {
            // "3$" ends here, but in "?1;2$y" the '$' stays an intermediate byte, because the
            // parameters are not all digits.
            if (b == '$' && s.n_inter == 0 && s.n_par > 0 && so_digitos(s.par, s.n_par)) {
                s.rxvt_shift = true;
                break;
            }
            s.inter[s.n_inter++] = b;
            continue;
        }
        break;
    }
    s.fim = i;
}

namespace {

// What a control string may hold: text, and the format effectors.
bool byte_de_cadeia(unsigned char b) { return (b >= 0x08 && b <= 0x0d) || b >= 0x20; }

} // namespace

corpo_de_cadeia percorre_cadeia(const unsigned char* p, std::size_t n, std::size_t desde)
{
    for (std::size_t i = desde; i < n; ++i) {
        const unsigned char b = p[i];
        if (b == 0x07) return {corpo_de_cadeia::terminada, i + 1};
        if (b == ESC) {
            // `fim` stays on the ESC, so that a later scan from there sees it together with the
            // byte that follows.
            if (i + 1 == n) return {corpo_de_cadeia::aberta, i};
            if (p[i + 1] == '\\') return {corpo_de_cadeia::terminada, i + 2};
            return {corpo_de_cadeia::quebrada, i};
        }
        if (!byte_de_cadeia(b)) return {corpo_de_cadeia::quebrada, i};
    }
    return {corpo_de_cadeia::aberta, n};
}

} // namespace bissextos::interno
