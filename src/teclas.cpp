// Terminal bytes to key codes.
//
// Codes follow the PC BIOS keyboard numbering: a key with a character gives
// that character's code; a key without one (arrows, F-keys, Alt with a key)
// gives 0 and then a second code. What each key gives is data (the rows of
// teclas_linhas.h), and so is which key each spelling is and which answer
// each of the terminal's sequences is (the rows of teclas_grafias.h). The
// grammar says where a sequence, a character or a control string ends
// (teclas_gramatica.h). What is here: the decisions over time (how long a
// started sequence or an ESC waits, what a sequence that never ends gives
// back), what an ESC before something else is, and the lookups.
//
// Sections: the analysis and its results; the lookups by the rows; control
// sequences; single shift 3; control strings; Escape and what follows it;
// the front of the bytes; the codes.
#include "teclas.h"
#include "mapa_console.h"
#include "teclas_grafias.h"
#include "teclas_gramatica.h"
#include "teclas_linhas.h"

#include <algorithm>
#include <string>

namespace bissextos::interno {

namespace {

using namespace linhas_de_teclas;
using namespace grafias;

// ---------------------------------------------------------------------------
// The analysis and its results
// ---------------------------------------------------------------------------

// What a run of bytes names, before it is turned into codes.
struct tecla_interna {
    enum { direto, de_caractere, de_linha, sem_tecla } genero = sem_tecla;
    long valor = 0;  // direto: the cell; de_caractere: code point; de_linha: the row
    int mods = 0;
};

struct analise {
    tipo_leitura tipo;
    std::size_t consumidos = 0;
    tecla_interna tecla{};
    int espera_ms = 0;  // falta
    pendencia segue = pendencia::nenhuma;  // what the bytes taken leave open
    resposta_terminal resposta = resposta_terminal::nenhuma;
    long valor = 0;
    int modo = -1;
    bool devolvida = false;  // Alt+[ or Alt+O of a sequence that did not end: its rest is read again
};

analise resposta(std::size_t k, resposta_terminal r, long valor, int modo)
{
    return {.tipo = tipo_leitura::nada, .consumidos = k, .resposta = r, .valor = std::max(valor, 0L), .modo = modo};
}

analise falta(int espera) { return {.tipo = tipo_leitura::falta, .espera_ms = espera}; }
analise passa(std::size_t k) { return {.tipo = tipo_leitura::nada, .consumidos = k}; }
analise chave(std::size_t k, tecla_interna t) { return {.tipo = tipo_leitura::tecla, .consumidos = k, .tecla = t}; }
analise direta(std::size_t k, int celula) { return chave(k, {.genero = tecla_interna::direto, .valor = celula}); }
analise caractere(std::size_t k, long c, int mods) { return chave(k, {tecla_interna::de_caractere, c, mods}); }
analise de_linha(std::size_t k, especial tecla, int mods) { return chave(k, {tecla_interna::de_linha, tecla, mods}); }

// The key a row names, with the modifiers the bytes add to the row's own.
analise pela_grafia(std::size_t k, const grafia& g, int mods) { return de_linha(k, g.tecla, g.mods | mods); }
analise pela_grafia(std::size_t k, const grafia& g) { return de_linha(k, g.tecla, g.mods); }

// The bytes taken leave a control string or sequence open for the next call.
analise segue(analise a, pendencia p)
{
    a.segue = p;
    return a;
}

// A sequence that did not end is given back: its introducer is Alt with
// its letter, and the bytes after it are read again as the keys they are.
analise devolve(char letra)
{
    analise a = caractere(2, letra, ALT);
    a.devolvida = true;
    return a;
}

struct entrada {
    const unsigned char* p;
    std::size_t n;
    int esperado_ms;
    unsigned char apagar;
    bool cheia;  // the window is full: nothing more will be looked at
    modos_em_vigor modos;
    std::size_t juntos;  // the bytes that came within the Escape wait of the first

    // Whether a partial key that waits up to `espera` must be decided now.
    bool expirou(int espera) const { return cheia || esperado_ms >= espera; }
};

analise analisa(const entrada& e);

// ---------------------------------------------------------------------------
// The lookups by the rows
// ---------------------------------------------------------------------------

// The modifier bits of a parameter value (1 + bits; absent means none).
// Only Shift, Alt and Ctrl count; kitty's Super, Hyper, Meta and lock bits
// are not modifiers this keyboard numbering knows.
int mods_de(long valor) { return int(std::max(valor - 1, 0L) & 7); }

// The first row of form `f` for `final` whose number `numero_serve` takes
// that counts now: only the Linux console's own rows where `q` asks for
// them, and never those otherwise.
template <class criterio>
const grafia* procura_grafia(forma f, unsigned char final, const modos_em_vigor& m, quando q, criterio&& numero_serve)
{
    for (const grafia& g : tabela) {
        if (g.f != f || g.final != final || !numero_serve(g)) continue;
        if ((q == console_linux) != (g.q == console_linux)) continue;
        if (g.q == sem_kitty && m.protocolo_kitty) continue;
        return &g;
    }
    return nullptr;
}

// A row of a form with no number (nua, so_modificada, letra, linux_f, ss3).
const grafia* grafia_de(forma f, unsigned char final, const modos_em_vigor& m, quando q = sempre)
{
    return procura_grafia(f, final, m, q, [](const grafia&) { return true; });
}
// A row of a form with one (com_numero, til, kitty), for `numero`.
const grafia* grafia_de(forma f, unsigned char final, long numero, const modos_em_vigor& m, quando q = sempre)
{
    return procura_grafia(f, final, m, q, [numero](const grafia& g) { return g.numero == numero; });
}

// The modifiers rxvt's final `f` stands for; -1 when it is none of them.
int mods_rxvt(unsigned char f)
{
    for (const final_rxvt& r : finais_rxvt)
        if (r.final == f) return r.mods;
    return -1;
}

// Whether a bare final byte `f` (no mark, no parameter) is a report of
// the terminal's: focus in and out. (In 7-bit form no row of a key or an
// answer takes a report's bytes, and they are passed over as every
// sequence no row names; the 8-bit form asks.)
bool relato_sem_parametro(unsigned char f)
{
    for (const relato& r : relatos)
        if (r.marca == 0 && r.numero == 0 && r.final == f) return true;
    return false;
}

// A sequence with private parameters (< = > ? first): mouse reports (SGR)
// and the terminal's replies, none of them a key. The replies to the
// console's requests are told apart for it, by their rows.
analise resposta_de(const sequencia_lida& s, unsigned char f, std::size_t tamanho)
{
    const parametros v = le_parametros(s.par + 1, s.n_par - 1);
    if (v.privado || v.estranho) return passa(tamanho);
    const unsigned char inter = s.n_inter == 0 ? 0 : s.n_inter == 1 ? s.inter[0] : 0xff;
    const long p1 = v.v[0][0];
    for (const resposta_grafada& r : respostas) {
        if (r.marca != s.par[0] || r.intermediario != inter || r.final != f) continue;
        if (r.numero == presente ? p1 < 0 : r.numero != qualquer && p1 != r.numero) continue;
        return resposta(tamanho, r.resposta, r.valor < 0 ? 0 : v.v[r.valor][0], r.modo);
    }
    return passa(tamanho);
}

// CSI n ~ (and rxvt's n ^, n @, n $): a key by its number. xterm's
// modifyOtherKeys reports any other key as CSI 27 ; mods ; code ~.
analise tecla_de_numero(const entrada& e, const parametros& par, unsigned char f, std::size_t tamanho)
{
    const long p1 = par.v[0][0];
    if (f == '~' && p1 == outras_teclas_xterm && par.quantos >= 3)
        return caractere(tamanho, par.v[2][0], mods_de(par.v[1][0]));
    if (f == '~' && par.quantos == 1 && e.modos.console_linux)
        if (const grafia* g = grafia_de(til, '~', p1, e.modos, console_linux)) return pela_grafia(tamanho, *g);
    if (f != '~' && par.quantos != 1) return passa(tamanho);
    const grafia* g = grafia_de(til, '~', p1, e.modos);
    if (!g) return passa(tamanho);
    return pela_grafia(tamanho, *g, f == '~' ? mods_de(par.v[1][0]) : mods_rxvt(f));
}

// kitty: CSI code[:shifted[:base]] ; mods[:event] ; text u. Its keypad's
// numbers are rows; its other private-use numbers give nothing; any other
// number is a character, the shifted one where Shift alone is held.
analise tecla_do_kitty(const entrada& e, const parametros& par, std::size_t tamanho)
{
    const long p1 = par.v[0][0];
    int mods = mods_de(par.v[1][0]);
    if (const grafia* g = grafia_de(kitty, 'u', p1, e.modos)) return pela_grafia(tamanho, *g, mods);
    if (p1 >= kitty_privado_de && p1 <= kitty_privado_ate) return passa(tamanho);
    long c = p1;
    if (coluna(mods) == 1 && par.v[0][1] > 0) {
        c = par.v[0][1];
        mods = 0;
    }
    return caractere(tamanho, c, mods);
}

// CSI [1 ;] mods X: a key by its final byte. The forms with no parameter
// at all and with exactly one number (st's) come first; then the modifier
// parameter, as CSI 1 ; m X or, in the old form, CSI m X.
analise tecla_de_letra(const entrada& e, const parametros& par, unsigned char f, std::size_t tamanho)
{
    const long p1 = par.v[0][0];
    if (par.quantos == 0)
        if (const grafia* g = grafia_de(nua, f, e.modos)) return pela_grafia(tamanho, *g);
    if (par.quantos == 1)
        if (const grafia* g = grafia_de(com_numero, f, p1, e.modos)) return pela_grafia(tamanho, *g);
    const bool modificada = par.quantos == 2 && (p1 == -1 || p1 == 1);
    if (!modificada && par.quantos > 1) return passa(tamanho);  // e.g. a cursor report
    const long m = modificada ? par.v[1][0] : p1;
    if (modificada)
        if (const grafia* g = grafia_de(so_modificada, f, e.modos)) return pela_grafia(tamanho, *g, mods_de(m));
    const grafia* g = grafia_de(letra, f, e.modos);
    return g ? pela_grafia(tamanho, *g, mods_de(m)) : passa(tamanho);
}

// A whole control sequence with no private mark, by its final byte.
analise tecla_csi(const entrada& e, const sequencia_lida& s, unsigned char f, std::size_t tamanho)
{
    if (!s.rxvt_shift && s.n_inter > 0) return passa(tamanho);  // intermediates: no key has them
    const parametros par = le_parametros(s.par, s.n_par);
    if (par.privado || par.estranho) return passa(tamanho);  // (a report's bytes no row takes: sem_relato_tomado)
    if (par.v[1][1] == 3) return passa(tamanho);  // a key release
    if (f == '~' || mods_rxvt(f) >= 0) return tecla_de_numero(e, par, f, tamanho);
    if (f == 'u') return tecla_do_kitty(e, par, tamanho);
    return tecla_de_letra(e, par, f, tamanho);
}

// ---------------------------------------------------------------------------
// Control sequences
// ---------------------------------------------------------------------------

// The Linux console's F-keys: ESC [ [ and a letter. Anything else after
// ESC [ [ that is no final byte was Alt+[ and what came after it.
analise f_do_linux(const entrada& e, std::size_t pos, const analise& alt_colchete)
{
    const std::size_t q = pos + 2;
    if (q + 1 == e.n) return e.expirou(espera_sequencia_ms) ? alt_colchete : falta(espera_sequencia_ms);
    const unsigned char f = e.p[q + 1];
    if (const grafia* g = grafia_de(linux_f, f, e.modos)) return pela_grafia(4, *g);
    return byte_final(f) ? passa(4) : alt_colchete;
}

// A control sequence from `pos` that broke off at `s.fim`, or never ended.
// What came is read again as keys, Alt+[ first; but no key sends ESC [ ?,
// ESC [ > or ESC [ =, which begin only a terminal's answers: the bytes of
// such a one that came with its start are an answer's broken part, passed
// over, and only those that came after them are keys.
analise quebrada(const entrada& e, std::size_t pos, const sequencia_lida& s, const analise& alt_colchete)
{
    const std::size_t marca = pos + 2;
    const bool de_resposta = e.p[marca] == '?' || e.p[marca] == '>' || e.p[marca] == '=';
    if (!de_resposta || e.juntos <= marca) return alt_colchete;
    return passa(std::min(e.juntos, s.fim) - pos);
}

// ESC [ ... : a control sequence. One that is not finished within its wait
// was Alt+[ after all, and what came after it is read again as keys.
analise csi(const entrada& e, std::size_t pos)
{
    const std::size_t q = pos + 2;
    const analise alt_colchete = devolve('[');
    if (q == e.n) return e.expirou(espera_sequencia_ms) ? alt_colchete : falta(espera_sequencia_ms);
    if (e.p[q] == '[') return f_do_linux(e, pos, alt_colchete);
    sequencia_lida s;
    le_sequencia(e.p, e.n, q, s);
    if (s.fim == e.n) {
        // Longer than the window and well formed so far: a sequence for
        // sure. Its start is passed over now and the rest on the next calls.
        if (e.cheia) return segue(passa(e.n - pos), pendencia::sequencia);
        return e.expirou(espera_sequencia_ms) ? quebrada(e, pos, s, alt_colchete) : falta(espera_sequencia_ms);
    }
    const unsigned char f = e.p[s.fim];
    const std::size_t tamanho = s.fim + 1 - pos;
    // Broken off by a byte that cannot be in a sequence.
    if (!s.rxvt_shift && !byte_final(f)) return quebrada(e, pos, s, alt_colchete);
    // A private mark first: an answer or a report, never a key; a parameter
    // byte after an intermediate makes it malformed, nobody's answer. (With
    // no mark, an intermediate already makes a sequence no key.)
    if (s.n_par > 0 && s.par[0] >= '<') return s.malformada ? passa(tamanho) : resposta_de(s, f, tamanho);
    return tecla_csi(e, s, f, tamanho);
}

// An 8-bit CSI (0x9B, or U+009B in UTF-8) from `q` on, while answers are
// owed: a terminal that sends its answers in 8-bit form (xterm under
// S8C1T) sends them so, and its reports with them. A whole sequence of
// what answers and reports are made of (a private mark first: the
// answers, the secondary device attributes, SGR mouse) is read as its
// 7-bit form is: an answer, or passed over; so is a report with no
// parameter (focus: CSI I, CSI O). Anything else is what the same bytes
// are when no answer is owed, `fora`.
analise resposta_8_bits(const entrada& e, std::size_t q, const analise& fora)
{
    if (q == e.n) return e.expirou(espera_sequencia_ms) ? fora : falta(espera_sequencia_ms);
    if (relato_sem_parametro(e.p[q])) return passa(q + 1);
    if (e.p[q] < '<' || e.p[q] > '?') return fora;
    sequencia_lida s;
    le_sequencia(e.p, e.n, q, s);
    if (s.fim == e.n) return e.cheia || e.expirou(espera_sequencia_ms) ? fora : falta(espera_sequencia_ms);
    const unsigned char f = e.p[s.fim];
    if (!byte_final(f) || s.malformada) return fora;
    return resposta_de(s, f, s.fim + 1);
}

// Inside a control sequence that began in an earlier call: its bytes up to
// the final one are passed over, a piece at a time as they come. A byte
// that cannot be in one breaks it off, and is read as what it is.
analise resto_de_sequencia(const entrada& e)
{
    for (std::size_t i = 0; i < e.n; ++i) {
        const unsigned char b = e.p[i];
        if (b == 0x7f || (b >= 0x20 && b <= 0x3f)) continue;
        if (byte_final(b)) return passa(i + 1);
        return i > 0 ? passa(i) : analisa(e);
    }
    return segue(passa(e.n), pendencia::sequencia);
}

// ---------------------------------------------------------------------------
// Single shift 3
// ---------------------------------------------------------------------------

// ESC O x : a single shift 3 key, with modifier digits in some terminals.
// ESC O with a control key after it, or with nothing more within the
// sequence wait, was Alt+O.
analise le_ss3(const entrada& e, std::size_t pos)
{
    const std::size_t q = pos + 2;
    const analise alt_o = devolve('O');
    if (q == e.n) return e.expirou(espera_sequencia_ms) ? alt_o : falta(espera_sequencia_ms);
    std::size_t i = q;
    while (i < e.n && byte_de_parametro(e.p[i])) ++i;
    if (i == e.n) {
        // Longer than the window and well formed so far: a sequence for
        // sure, as after CSI. Its start is passed over now and the rest, up
        // to its final byte, on the next calls.
        if (e.cheia) return segue(passa(e.n - pos), pendencia::sequencia);
        return e.expirou(espera_sequencia_ms) ? alt_o : falta(espera_sequencia_ms);
    }
    const unsigned char f = e.p[i];
    // Broken off by a byte that cannot end it: a control byte, or one that
    // is no final byte after the modifier digits (ESC O SP alone is the
    // keypad's space).
    if (f < 0x20 || f > 0x7e) return alt_o;
    if (f < 0x40 && (i != q || !grafia_de(ss3, f, e.modos))) return alt_o;
    const parametros par = le_parametros(e.p + q, i - q);
    if (par.privado || par.estranho) return passa(i + 1 - pos);
    const long m = par.quantos >= 2 ? par.v[1][0] : par.v[0][0];
    const grafia* g = grafia_de(ss3, f, e.modos);
    return g ? pela_grafia(i + 1 - pos, *g, mods_de(m)) : passa(i + 1 - pos);
}

// ---------------------------------------------------------------------------
// Control strings
// ---------------------------------------------------------------------------

// A whole control string of `tamanho` bytes from `pos`: an answer, where a
// row names it, or passed over.
analise cadeia_inteira(const entrada& e, std::size_t pos, std::size_t tamanho)
{
    for (const resposta_em_cadeia& r : respostas_em_cadeia) {
        const std::size_t k = std::char_traits<char>::length(r.comeco);
        if (e.p[pos + 1] == r.letra && tamanho >= 2 + k &&
            std::equal(r.comeco, r.comeco + k, reinterpret_cast<const char*>(e.p + pos + 2)))
            return resposta(tamanho, r.resposta, 0, -1);
    }
    return passa(tamanho);
}

// ESC P, ESC ], ESC _, ESC ^, ESC X: a control string (a terminal's reply)
// up to BEL or ESC \. If anything else breaks it off, or it never ends,
// it was Alt with that key after all.
analise cadeia(const entrada& e, std::size_t pos)
{
    const long letra = e.p[pos + 1];
    if (pos + 2 == e.n) return e.expirou(espera_escape_ms) ? caractere(2, letra, ALT) : falta(espera_escape_ms);
    const corpo_de_cadeia c = percorre_cadeia(e.p, e.n, pos + 2);
    if (c.estado == corpo_de_cadeia::terminada) return cadeia_inteira(e, pos, c.fim - pos);
    if (c.estado == corpo_de_cadeia::quebrada) return caractere(2, letra, ALT);
    // Longer than the window and well formed so far: a control string for
    // sure. Its start is passed over now and the rest on the next calls.
    if (e.cheia) return segue(passa(c.fim - pos), pendencia::cadeia);
    return e.expirou(espera_sequencia_ms) ? caractere(2, letra, ALT) : falta(espera_sequencia_ms);
}

// Inside a control string that began in an earlier call: the bytes up to
// its terminator are passed over, a piece at a time as they come. A byte
// that cannot be in one breaks it off, and is read as what it is.
analise resto_de_cadeia(const entrada& e)
{
    const corpo_de_cadeia c = percorre_cadeia(e.p, e.n, 0);
    if (c.estado == corpo_de_cadeia::terminada) return passa(c.fim);
    if (c.fim > 0)
        return c.estado == corpo_de_cadeia::quebrada ? passa(c.fim) : segue(passa(c.fim), pendencia::cadeia);
    if (c.estado == corpo_de_cadeia::quebrada) return analisa(e);
    // Only an ESC: the start of the terminator, or a key after the string
    // broke off, as the time tells.
    if (e.expirou(espera_sequencia_ms)) return analisa(e);
    return segue(falta(espera_sequencia_ms), pendencia::cadeia);
}

// ---------------------------------------------------------------------------
// Escape and what follows it
// ---------------------------------------------------------------------------

analise escape(const entrada& e, std::size_t pos);

// A whole sequence the Linux console's keymap names is the key it says:
// the keymap in force, not the reading of other terminals, tells which key
// sent it.
analise pelo_mapa(const entrada& e, std::size_t pos, analise a)
{
    if (!e.modos.mapa || a.tipo == tipo_leitura::falta || a.segue != pendencia::nenhuma) return a;
    const cadeia_console* c = procura_no_mapa(*e.modos.mapa, e.p + pos, a.consumidos);
    if (!c) return a;
    if (c->tecla >= NENHUMA) return passa(a.consumidos);
    return de_linha(a.consumidos, especial(c->tecla), c->mods);
}

// While answers are owed, an ESC that is the last byte waits for them. What
// comes after it may show that it was the Escape key after all: an 8-bit CSI
// (0x9B, or U+009B in UTF-8), which begins an answer of its own; or a byte
// that cannot begin an answer to what was asked and came after the usual
// Escape wait, which is a key of its own, typed after Escape. The console's
// answers are control sequences: only ESC [ begins one (a late O, P or ]
// is a key), and ESC P where a control string was asked for too.
bool escape_antes_de_resposta(const entrada& e, std::size_t pos)
{
    if (!e.modos.respostas_devidas) return false;
    const unsigned char b = e.p[pos + 1];
    const bool c2_no_fim = b == 0xc2 && pos + 2 == e.n;  // U+009B or not, the next byte tells
    if (b == 0x9b || (b == 0xc2 && !c2_no_fim && e.p[pos + 2] == 0x9b)) return true;
    const bool pode_comecar = b == '[' || (b == 'P' && e.modos.resposta_em_cadeia);
    return pos + 1 >= e.juntos && !pode_comecar && !c2_no_fim;
}

// ESC ESC: Alt with a key whose own bytes begin with ESC (urxvt: ESC ESC
// [ A), or Alt+Escape. Before what is no key (a terminal's answer, a
// report, a control string) it is the Escape key alone: terminals never
// send those with an Alt prefix. So it is before a sequence that did not
// end, which is read again as keys.
analise escape_e_escape(const entrada& e, std::size_t pos)
{
    const int espera_esc = e.modos.espera_do_escape_ms;
    if (pos + 2 == e.n) return e.expirou(espera_esc) ? caractere(2, 27, ALT) : falta(espera_esc);
    const unsigned char c = e.p[pos + 2];
    if (!introdutor(c)) return caractere(2, 27, ALT);
    analise a = escape(e, pos + 1);
    if (a.tipo == tipo_leitura::falta) return a;
    if (a.tipo == tipo_leitura::nada || a.devolvida) return direta(1, 27);
    if (c != '[' && c != 'O') return caractere(2, 27, ALT);  // a string broken off: Alt+Escape, then its letter
    a.consumidos += 1;
    a.tecla.mods |= ALT;
    return a;
}

// ESC and what follows it: the start of a sequence or a control string, or
// Alt with a key (the erase character is Backspace's byte).
analise escape(const entrada& e, std::size_t pos)
{
    const int espera_esc = e.modos.espera_do_escape_ms;
    if (pos + 1 == e.n) return e.expirou(espera_esc) ? direta(1, 27) : falta(espera_esc);
    if (escape_antes_de_resposta(e, pos)) return direta(1, 27);
    const unsigned char b = e.p[pos + 1];
    switch (b) {
    case '[': return pelo_mapa(e, pos, csi(e, pos));
    case 'O': return pelo_mapa(e, pos, le_ss3(e, pos));
    case 'P': case ']': case '_': case '^': case 'X': return cadeia(e, pos);
    case ESC: return escape_e_escape(e, pos);
    }
    if (b < 0x80) return caractere(2, b == e.apagar && b != 0 ? 127 : b, ALT);
    long ponto;
    const int k = comprimento_utf8(e.p, e.n, pos + 1, ponto);
    if (k > 0) return caractere(1 + k, ponto, ALT);
    if (k == 0 && !e.expirou(espera_sequencia_ms)) return falta(espera_sequencia_ms);
    return caractere(2, b, ALT);
}

// ---------------------------------------------------------------------------
// The front of the bytes
// ---------------------------------------------------------------------------

// A byte below 0x80 that is no ESC: a control key or a character.
analise ascii(const entrada& e, unsigned char b)
{
    if (b == 0) return direta(1, duplo(3));                                         // Ctrl+2, Ctrl+@, Ctrl+Space
    if (b == 8 && e.apagar != 8 && e.modos.outras_teclas_2) return direta(1, 127);  // Ctrl+Backspace
    if (b == 8 || (b == e.apagar && b != 0)) return direta(1, 8);                   // Backspace, Ctrl+H
    return direta(1, b);
}

analise analisa(const entrada& e)
{
    const unsigned char b = e.p[0];
    if (b == ESC) return escape(e, 0);
    if (b == 0x9b && e.modos.respostas_devidas) return resposta_8_bits(e, 1, direta(1, b));
    if (b < 0x80) return ascii(e, b);
    long ponto;
    const int k = comprimento_utf8(e.p, e.n, 0, ponto);
    // U+0080 to U+009F are no characters one types: xterm sends Alt with a
    // control key as one (Alt+Escape U+009B, Alt+Tab U+0089), the key's
    // byte with its eighth bit set.
    if (k > 0 && ponto == 0x9b && e.modos.respostas_devidas)
        return resposta_8_bits(e, std::size_t(k), caractere(k, ponto - 0x80, ALT));
    if (k > 0 && ponto >= 0x80 && ponto <= 0x9f) return caractere(k, ponto - 0x80, ALT);
    if (k > 0) return direta(k, int(ponto));
    if (k == 0 && !e.expirou(espera_sequencia_ms)) return falta(espera_sequencia_ms);
    return direta(1, b);  // not UTF-8: the byte is the key
}

// ---------------------------------------------------------------------------
// The codes
// ---------------------------------------------------------------------------

int celula_de(const tecla_interna& t)
{
    switch (t.genero) {
    case tecla_interna::direto: return int(t.valor);
    case tecla_interna::de_caractere: return celula_caractere(t.valor, t.mods);
    case tecla_interna::de_linha: return linhas[t.valor].celula[coluna(t.mods)];
    case tecla_interna::sem_tecla: return NADA;
    }
    return NADA;
}

// The analysis as the caller gets it: what it took, and the codes.
leitura_tecla resultado(const analise& a)
{
    if (a.tipo == tipo_leitura::falta)
        return {.tipo = tipo_leitura::falta, .espera_ms = a.espera_ms, .pendente = a.segue};
    const int celula = a.tipo == tipo_leitura::tecla ? celula_de(a.tecla) : NADA;
    if (celula == NADA)
        return {.tipo = tipo_leitura::nada, .consumidos = a.consumidos, .pendente = a.segue, .resposta = a.resposta,
                .valor = int(a.valor), .modo = a.modo};
    if (celula & DUPLO)
        return {.tipo = tipo_leitura::tecla, .consumidos = a.consumidos, .quantos = 2,
                .codigos = {0, celula & (DUPLO - 1)}};
    return {.tipo = tipo_leitura::tecla, .consumidos = a.consumidos, .quantos = 1, .codigos = {celula, 0}};
}

} // namespace

leitura_tecla decodifica_tecla(const unsigned char* bytes, std::size_t n, int esperado_ms,
                               unsigned char apagar, pendencia pendente, modos_em_vigor modos, std::size_t juntos)
{
    using P = pendencia;
    const int esperado = std::max(esperado_ms, 0);
    if (n == 0) {
        // Nothing waits. Inside a control string or sequence its rest is
        // awaited for the usual time from its last byte, then given up.
        if (pendente != P::nenhuma && esperado < espera_sequencia_ms)
            return {.tipo = tipo_leitura::falta, .espera_ms = espera_sequencia_ms, .pendente = pendente};
        return {.tipo = tipo_leitura::falta, .espera_ms = -1};
    }
    const std::size_t visto = std::min(n, janela_decodificador);
    const entrada e{bytes, visto, esperado, apagar, n >= janela_decodificador, modos, std::min(juntos, visto)};
    return resultado(pendente == P::cadeia      ? resto_de_cadeia(e)
                     : pendente == P::sequencia ? resto_de_sequencia(e)
                                                : analisa(e));
}

} // namespace bissextos::interno
