// Terminal bytes to key codes.
//
// Codes follow the PC BIOS keyboard numbering: a key with a character gives
// that character's code; a key without one (arrows, F-keys, Alt with a key)
// gives 0 and then a second code. What each key gives is data: the rows of
// teclas_linhas.h, and here the tables from the final byte or number of a
// sequence to its key. The code below walks the ECMA-48 grammar to find
// which row and which modifiers a run of bytes names; besides, it checks
// UTF-8 (a malformed byte is a key of its own), passes control strings
// (OSC, DCS, APC...) and reports (mouse, focus, paste) over whole, and names
// the terminal's answers to the console's queries.
#include "teclas.h"
#include "mapa_console.h"
#include "teclas_linhas.h"

#include <algorithm>
#include <iterator>

namespace {

using namespace linhas_de_teclas;

constexpr unsigned char ESC = 0x1b;

// A key named by a sequence, with the modifiers the sequence itself implies.
struct destino {
    especial tecla = NENHUMA;
    int mods = 0;
};

// A row of a sequence table: the final byte (or number) and its key.
struct regra {
    int chave;
    destino d;
};

template <std::size_t N>
struct mapa {
    destino d[N];
};

template <std::size_t N, std::size_t M>
constexpr mapa<N> monta(const regra (&regras)[M])
{
    mapa<N> t{};
    for (const regra& r : regras) t.d[r.chave] = r.d;
    return t;
}

// ESC [ ... X, by the final byte.
constexpr regra regras_csi[] = {
    {'A', {CIMA}}, {'B', {BAIXO}}, {'C', {DIREITA}}, {'D', {ESQUERDA}},
    {'H', {INICIO}}, {'F', {FIM}},
    {'E', {KP5}}, {'G', {KP5}},  // xterm and VTE; the Linux console
    {'P', {F1}}, {'Q', {F2}}, {'R', {F3}}, {'S', {F4}},
    {'Z', {TAB, SHIFT}},
    // rxvt: Shift with the arrows
    {'a', {CIMA, SHIFT}}, {'b', {BAIXO, SHIFT}}, {'c', {DIREITA, SHIFT}}, {'d', {ESQUERDA, SHIFT}},
};
constexpr auto csi_letras = monta<128>(regras_csi);

// st without its keypad-transmit modes: ESC [ X with no number, and ESC [ 2 X.
// (With a number, ESC [ 1 ; m P is still F1 with modifiers; and under
// kitty's protocol a bare ESC [ P is kitty's F1.) A bare ESC [ M is st's
// Ctrl+Delete. It is also how an X10 mouse report starts, but the program
// never turns mouse reporting on, and reading it as one would swallow the
// next three keys.
constexpr regra regras_st_sem_numero[] = {
    {'P', {DELETE}}, {'K', {FIM, SHIFT}}, {'J', {FIM, CTRL}}, {'L', {INSERT, CTRL}}, {'M', {DELETE, CTRL}},
};
constexpr auto st_sem_numero = monta<128>(regras_st_sem_numero);
constexpr regra regras_st_com_2[] = {{'J', {INICIO, SHIFT}}, {'K', {DELETE, SHIFT}}};
constexpr auto st_com_2 = monta<128>(regras_st_com_2);

// ESC O x, by the final byte.
constexpr regra regras_ss3[] = {
    {'A', {CIMA}}, {'B', {BAIXO}}, {'C', {DIREITA}}, {'D', {ESQUERDA}},
    {'H', {INICIO}}, {'F', {FIM}}, {'E', {KP5}},
    {'P', {F1}}, {'Q', {F2}}, {'R', {F3}}, {'S', {F4}},
    // the application keypad
    {'M', {KP_ENTER}}, {'I', {TAB}}, {'X', {KP_IGUAL}}, {' ', {KP_ESPACO}},
    {'j', {KP_VEZES}}, {'k', {KP_MAIS}}, {'l', {KP_VIRGULA}},
    {'m', {KP_MENOS}}, {'n', {KP_PONTO}}, {'o', {KP_BARRA}},
    {'p', {KP_0}}, {'q', {KP_1}}, {'r', {KP_2}}, {'s', {KP_3}}, {'t', {KP_4}},
    {'u', {KP_5}}, {'v', {KP_6}}, {'w', {KP_7}}, {'x', {KP_8}}, {'y', {KP_9}},
    // rxvt: Ctrl with the arrows
    {'a', {CIMA, CTRL}}, {'b', {BAIXO, CTRL}}, {'c', {DIREITA, CTRL}}, {'d', {ESQUERDA, CTRL}},
};
constexpr auto ss3_teclas = monta<128>(regras_ss3);

// ESC [ n ~, by the number n.
constexpr regra regras_til[] = {
    {1, {INICIO}}, {2, {INSERT}}, {3, {DELETE}}, {4, {FIM}},
    {5, {PGUP}}, {6, {PGDN}}, {7, {INICIO}}, {8, {FIM}},  // 7 and 8: rxvt
    {11, {F1}}, {12, {F2}}, {13, {F3}}, {14, {F4}}, {15, {F5}},
    {17, {F6}}, {18, {F7}}, {19, {F8}}, {20, {F9}}, {21, {F10}},
    {23, {F11}}, {24, {F12}},
    // rxvt, and the Linux console under the kernel's built-in keymap, send
    // Shift+F1 and Shift+F2 as F11 and F12, Shift+F3 to Shift+F10 as F13 to
    // F20.
    {25, {F3, SHIFT}}, {26, {F4, SHIFT}}, {28, {F5, SHIFT}}, {29, {F6, SHIFT}},
    {31, {F7, SHIFT}}, {32, {F8, SHIFT}}, {33, {F9, SHIFT}}, {34, {F10, SHIFT}},
};
constexpr auto til = monta<35>(regras_til);

// The keymaps that distributions load on the Linux console (kbd's,
// console-data's, and those console-setup builds from the X layout) put F13
// to F20 on Shift+F1 to Shift+F8 instead.
constexpr regra regras_til_console_linux[] = {
    {25, {F1, SHIFT}}, {26, {F2, SHIFT}}, {28, {F3, SHIFT}}, {29, {F4, SHIFT}},
    {31, {F5, SHIFT}}, {32, {F6, SHIFT}}, {33, {F7, SHIFT}}, {34, {F8, SHIFT}},
};
constexpr auto til_console_linux = monta<35>(regras_til_console_linux);

// kitty's numbers for the keypad keys, from KP_0 (57399) to KP_BEGIN.
constexpr int kitty_teclado_numerico = 57399;
constexpr especial kitty_numerico[] = {
    KP_0, KP_1, KP_2, KP_3, KP_4, KP_5, KP_6, KP_7, KP_8, KP_9,
    KP_PONTO, KP_BARRA, KP_VEZES, KP_MENOS, KP_MAIS, KP_ENTER, KP_IGUAL, KP_VIRGULA,
    ESQUERDA, DIREITA, CIMA, BAIXO, PGUP, PGDN, INICIO, FIM, INSERT, DELETE, KP5,
};

// What a run of bytes names, before it is turned into codes.
struct tecla_interna {
    enum { direto, de_caractere, de_linha, sem_tecla } genero = sem_tecla;
    long valor = 0;  // direto: the cell; de_caractere: code point; de_linha: the row
    int mods = 0;
};

struct analise {
    tipo_leitura tipo;
    std::size_t consumidos;
    tecla_interna tecla;
    int espera_ms;
    pendencia segue = pendencia::nenhuma;  // what the bytes taken leave open
    resposta_terminal resposta = resposta_terminal::nenhuma;
    long valor = 0;
    bool devolvida = false;  // Alt+[ or Alt+O of a sequence that did not end: its rest is read again
};

analise resposta(std::size_t k, resposta_terminal r, long valor)
{
    analise a{tipo_leitura::nada, k, {}, 0};
    a.resposta = r;
    a.valor = valor < 0 ? 0 : valor;
    return a;
}

analise falta(int espera) { return {tipo_leitura::falta, 0, {}, espera}; }
analise passa(std::size_t k) { return {tipo_leitura::nada, k, {}, 0}; }
analise chave(std::size_t k, tecla_interna t) { return {tipo_leitura::tecla, k, t, 0}; }
analise direta(std::size_t k, int celula) { return chave(k, {tecla_interna::direto, celula, 0}); }
analise caractere(std::size_t k, long c, int mods)
{
    return chave(k, {tecla_interna::de_caractere, c, mods});
}
analise chave_linha(std::size_t k, destino d, int mods)
{
    if (d.tecla == NENHUMA) return passa(k);
    return chave(k, {tecla_interna::de_linha, d.tecla, d.mods | mods});
}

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

// Length of the UTF-8 character at `pos`: its byte count, 0 when more bytes
// are needed to tell, -1 when the bytes are not UTF-8.
int utf8(const entrada& e, std::size_t pos, long& ponto)
{
    unsigned char b = e.p[pos];
    int resto;
    unsigned char min2 = 0x80, max2 = 0xbf;
    if (b >= 0xc2 && b <= 0xdf) { resto = 1; ponto = b & 0x1f; }
    else if (b >= 0xe0 && b <= 0xef) {
        resto = 2; ponto = b & 0x0f;
        if (b == 0xe0) min2 = 0xa0;
        if (b == 0xed) max2 = 0x9f;  // no surrogates
    } else if (b >= 0xf0 && b <= 0xf4) {
        resto = 3; ponto = b & 0x07;
        if (b == 0xf0) min2 = 0x90;
        if (b == 0xf4) max2 = 0x8f;  // nothing past U+10FFFF
    } else
        return -1;
    for (int k = 1; k <= resto; ++k) {
        if (pos + k >= e.n) return 0;
        unsigned char c = e.p[pos + k];
        if (c < (k == 1 ? min2 : 0x80) || c > (k == 1 ? max2 : 0xbf)) return -1;
        ponto = (ponto << 6) | (c & 0x3f);
    }
    return resto + 1;
}

// Parameters of a sequence: up to four, each with up to three parts split
// by ':'; -1 where a value is absent.
struct parametros {
    int quantos = 0;
    long v[4][3];
    bool privado = false;  // starts with < = > ? : a private form
    bool estranho = false; // a private mark further in
};

parametros le_parametros(const unsigned char* p, std::size_t n)
{
    parametros r;
    for (auto& a : r.v) for (auto& b : a) b = -1;
    if (n == 0) return r;
    if (p[0] >= '<') { r.privado = true; return r; }
    int k = 0, s = 0;
    r.quantos = 1;
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char b = p[i];
        if (b >= '0' && b <= '9') {
            if (k < 4 && s < 3) {
                long& v = r.v[k][s];
                v = std::min((v < 0 ? 0 : v * 10) + (b - '0'), 10000000L);  // saturates
            }
        } else if (b == ';') {
            ++k; s = 0; ++r.quantos;
        } else if (b == ':') {
            ++s;
        } else
            r.estranho = true;
    }
    return r;
}

// The modifier bits of a parameter value (1 + bits; absent means none).
// Only Shift, Alt and Ctrl count; kitty's Super, Hyper, Meta and lock bits
// are not modifiers this keyboard numbering knows.
int mods_de(long valor) { return valor >= 1 ? int((valor - 1) & 7) : 0; }

analise escape(const entrada& e, std::size_t pos);
analise analisa(const entrada& e);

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
    bool rxvt_shift = false;  // ended by rxvt's '$' (Shift) right after its number
    std::size_t fim = 0;
};

bool so_digitos(const unsigned char* p, std::size_t n)
{
    return std::all_of(p, p + n, [](unsigned char c) { return c >= '0' && c <= '9'; });
}

// The grammar of ECMA-48 from `q` on: parameter bytes, then intermediate
// bytes, up to the first byte that is neither. A parameter byte after an
// intermediate one makes the sequence malformed: it is passed over all the
// same, up to its final byte, so that none of its digits types anything.
void le_sequencia(const entrada& e, std::size_t q, sequencia_lida& s)
{
    std::size_t i = q;
    for (; i < e.n; ++i) {
        const unsigned char b = e.p[i];
        if (b == 0x7f) continue;
        if (b >= 0x30 && b <= 0x3f) {
            if (s.n_inter > 0) s.malformada = true;
            else s.par[s.n_par++] = b;
            continue;
        }
        if (b >= 0x20 && b <= 0x2f) {
            // rxvt ends a modified key with '$' (Shift) right after its
            // number, where the grammar would see an intermediate byte.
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

// A sequence with private parameters (< = > ? first): mouse reports (SGR)
// and the terminal's replies, none of them a key. The replies to the
// console's requests are told apart for it; kitty's always carries its
// flags (a bare CSI ? u is the query itself, echoed).
analise resposta_de(const sequencia_lida& s, unsigned char f, std::size_t tamanho)
{
    const unsigned char marca = s.par[0];
    const unsigned char* inter = s.inter;
    const std::size_t n_inter = s.n_inter;
    parametros v = le_parametros(s.par + 1, s.n_par - 1);
    if (v.privado || v.estranho) return passa(tamanho);
    if (marca == '?' && n_inter == 0 && f == 'u' && v.v[0][0] >= 0)
        return resposta(tamanho, resposta_terminal::protocolo_kitty, v.v[0][0]);
    if (marca == '?' && n_inter == 0 && f == 'c') return resposta(tamanho, resposta_terminal::atributos, 0);
    if (marca == '>' && n_inter == 0 && f == 'm' && v.v[0][0] == 4)
        return resposta(tamanho, resposta_terminal::nivel_outras_teclas, v.v[1][0]);
    if (marca == '?' && n_inter == 1 && inter[0] == '$' && f == 'y' && v.v[0][0] == 1036)
        return resposta(tamanho, resposta_terminal::meta_com_escape, v.v[1][0]);
    return passa(tamanho);
}

// CSI n ~ (and rxvt's n ^, n @, n $): a key by its number. xterm's
// modifyOtherKeys reports any other key as CSI 27 ; mods ; code ~.
analise tecla_de_numero(const parametros& par, unsigned char f, std::size_t tamanho, bool console_linux)
{
    const long p1 = par.v[0][0];
    if (f == '~' && p1 == 27 && par.quantos >= 3) return caractere(tamanho, par.v[2][0], mods_de(par.v[1][0]));
    if (p1 < 0 || p1 >= long(sizeof til.d / sizeof til.d[0])) return passa(tamanho);
    if (console_linux && f == '~' && par.quantos == 1 && til_console_linux.d[p1].tecla != NENHUMA)
        return chave_linha(tamanho, til_console_linux.d[p1], 0);
    if (f != '~' && par.quantos != 1) return passa(tamanho);
    const int mods = f == '^' ? CTRL : f == '@' ? CTRL | SHIFT : f == '$' ? SHIFT : mods_de(par.v[1][0]);
    return chave_linha(tamanho, til.d[p1], mods);
}

// kitty: CSI code[:shifted[:base]] ; mods[:event] ; text u. Its functional
// keys have numbers in Unicode's private use area (57344 to 63743): the
// keypad's are rows here; the rest (F13 and up, media keys, lone
// modifiers) give nothing.
analise tecla_do_kitty(const parametros& par, std::size_t tamanho)
{
    const long p1 = par.v[0][0];
    int mods = mods_de(par.v[1][0]);
    if (p1 >= kitty_teclado_numerico && p1 < kitty_teclado_numerico + long(std::size(kitty_numerico)))
        return chave_linha(tamanho, {kitty_numerico[p1 - kitty_teclado_numerico]}, mods);
    if (p1 >= 57344 && p1 <= 63743) return passa(tamanho);
    long c = p1;
    if (coluna(mods) == 1 && par.v[0][1] > 0) { c = par.v[0][1]; mods = 0; }
    return caractere(tamanho, c, mods);
}

// CSI [1 ;] mods X: a key by its final byte, and st's own forms, which no
// other terminal sends as input (a bare CSI P is kitty's F1 once its
// protocol is on).
analise tecla_de_letra(const entrada& e, const parametros& par, unsigned char f, std::size_t tamanho)
{
    const long p1 = par.v[0][0];
    if (f >= 128) return passa(tamanho);
    if (f == 'h') return par.quantos == 1 && p1 == 4 ? chave_linha(tamanho, {INSERT}, 0) : passa(tamanho);
    const bool f1_do_kitty = f == 'P' && e.modos.protocolo_kitty;
    if (par.quantos == 0 && !f1_do_kitty && st_sem_numero.d[f].tecla != NENHUMA)
        return chave_linha(tamanho, st_sem_numero.d[f], 0);
    if (par.quantos == 1 && p1 == 2 && st_com_2.d[f].tecla != NENHUMA) return chave_linha(tamanho, st_com_2.d[f], 0);
    long m;
    if (par.quantos == 2 && (p1 == -1 || p1 == 1)) m = par.v[1][0];   // CSI 1 ; m X
    else if (par.quantos <= 1) m = p1;                                // CSI m X (old form)
    else return passa(tamanho);                                       // e.g. a cursor report
    return chave_linha(tamanho, csi_letras.d[f], mods_de(m));
}

// A whole control sequence with no private mark, by its final byte.
analise tecla_csi(const entrada& e, const sequencia_lida& s, unsigned char f, std::size_t tamanho)
{
    if (!s.rxvt_shift && s.n_inter > 0) return passa(tamanho);  // intermediates: no key has them
    const parametros par = le_parametros(s.par, s.n_par);
    if (par.privado || par.estranho) return passa(tamanho);
    if (par.v[1][1] == 3) return passa(tamanho);  // a key release
    switch (f) {
    case '~': case '^': case '@': case '$': return tecla_de_numero(par, f, tamanho, e.modos.console_linux);
    case 'u': return tecla_do_kitty(par, tamanho);
    default: return tecla_de_letra(e, par, f, tamanho);
    }
}

// The Linux console's F1 to F5: ESC [ [ A to ESC [ [ E.
analise f_do_linux(const entrada& e, std::size_t pos, analise alt_colchete)
{
    const std::size_t q = pos + 2;
    if (q + 1 == e.n) return e.expirou(espera_sequencia_ms) ? alt_colchete : falta(espera_sequencia_ms);
    const unsigned char f = e.p[q + 1];
    if (f >= 'A' && f <= 'E') return chave_linha(4, {especial(F1 + (f - 'A'))}, 0);
    return f >= 0x40 && f <= 0x7e ? passa(4) : alt_colchete;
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
    le_sequencia(e, q, s);
    if (s.fim == e.n) {
        // Longer than the window and well formed so far: a sequence for
        // sure. Its start is passed over now and the rest on the next calls.
        if (e.cheia) return segue(passa(e.n - pos), pendencia::sequencia);
        return e.expirou(espera_sequencia_ms) ? quebrada(e, pos, s, alt_colchete) : falta(espera_sequencia_ms);
    }
    const unsigned char f = e.p[s.fim];
    const std::size_t tamanho = s.fim + 1 - pos;
    // Broken off by a byte that cannot be in a sequence.
    if (!s.rxvt_shift && (f < 0x40 || f > 0x7e)) return quebrada(e, pos, s, alt_colchete);
    if (s.malformada) return passa(tamanho);
    if (s.n_par > 0 && s.par[0] >= '<') return resposta_de(s, f, tamanho);
    return tecla_csi(e, s, f, tamanho);
}

// An 8-bit CSI (0x9B, or U+009B in UTF-8) from `q` on, while answers are
// owed: a terminal that sends its answers in 8-bit form (xterm under
// S8C1T) sends them so. Anything but one of the answers is what the same
// bytes are when no answer is owed, `fora`.
analise resposta_8_bits(const entrada& e, std::size_t q, analise fora)
{
    if (q == e.n) return e.expirou(espera_sequencia_ms) ? fora : falta(espera_sequencia_ms);
    if (e.p[q] < '<' || e.p[q] > '?') return fora;
    sequencia_lida s;
    le_sequencia(e, q, s);
    if (s.fim == e.n) return e.cheia || e.expirou(espera_sequencia_ms) ? fora : falta(espera_sequencia_ms);
    const unsigned char f = e.p[s.fim];
    if (f < 0x40 || f > 0x7e || s.malformada) return fora;
    const analise a = resposta_de(s, f, s.fim + 1);
    return a.resposta != resposta_terminal::nenhuma ? a : fora;
}

// ESC O x : a single shift 3 key, with modifier digits in some terminals.
// ESC O with a control key after it, or with nothing more within the
// sequence wait, was Alt+O.
analise ss3(const entrada& e, std::size_t pos)
{
    const std::size_t q = pos + 2;
    const analise alt_o = devolve('O');
    if (q == e.n) return e.expirou(espera_sequencia_ms) ? alt_o : falta(espera_sequencia_ms);
    std::size_t i = q;
    while (i < e.n && e.p[i] >= 0x30 && e.p[i] <= 0x3f) ++i;
    if (i == e.n) {
        if (e.cheia) return passa(e.n - pos);
        return e.expirou(espera_sequencia_ms) ? alt_o : falta(espera_sequencia_ms);
    }
    const unsigned char f = e.p[i];
    // Broken off by a byte that cannot end it: a control byte, or one that
    // is no final byte after the modifier digits (ESC O SP alone is the
    // keypad's space).
    if (f < 0x20 || f > 0x7e) return alt_o;
    if (f < 0x40 && (i != q || ss3_teclas.d[f].tecla == NENHUMA)) return alt_o;
    parametros par = le_parametros(e.p + q, i - q);
    if (par.privado || par.estranho) return passa(i + 1 - pos);
    long m = par.quantos >= 2 ? par.v[1][0] : par.v[0][0];
    return chave_linha(i + 1 - pos, ss3_teclas.d[f], mods_de(m));
}

// What a control string may hold: text, and the format effectors.
bool byte_de_cadeia(unsigned char b) { return (b >= 0x08 && b <= 0x0d) || b >= 0x20; }

// How the body of a control string from `desde` on stands: ended (`fim`
// just past its terminator), broken off (by the byte at `fim`), or still
// open (`fim` where the bytes run out, or at an ESC that is their last byte,
// which may begin the terminator).
struct corpo_de_cadeia {
    enum { terminada, quebrada, aberta } estado;
    std::size_t fim;
};

corpo_de_cadeia percorre_cadeia(const entrada& e, std::size_t desde)
{
    for (std::size_t i = desde; i < e.n; ++i) {
        const unsigned char b = e.p[i];
        if (b == 0x07) return {corpo_de_cadeia::terminada, i + 1};
        if (b == ESC) {
            if (i + 1 == e.n) return {corpo_de_cadeia::aberta, i};
            if (e.p[i + 1] == '\\') return {corpo_de_cadeia::terminada, i + 2};
            return {corpo_de_cadeia::quebrada, i};
        }
        if (!byte_de_cadeia(b)) return {corpo_de_cadeia::quebrada, i};
    }
    return {corpo_de_cadeia::aberta, e.n};
}

// ESC P, ESC ], ESC _, ESC ^, ESC X: a control string (a terminal's reply)
// up to BEL or ESC \. If anything else breaks it off, or it never ends,
// it was Alt with that key after all.
analise cadeia(const entrada& e, std::size_t pos)
{
    const long letra = e.p[pos + 1];
    if (pos + 2 == e.n) return e.expirou(espera_escape_ms) ? caractere(2, letra, ALT) : falta(espera_escape_ms);
    const corpo_de_cadeia c = percorre_cadeia(e, pos + 2);
    if (c.estado == corpo_de_cadeia::terminada) return passa(c.fim - pos);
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
    const corpo_de_cadeia c = percorre_cadeia(e, 0);
    if (c.estado == corpo_de_cadeia::terminada) return passa(c.fim);
    if (c.fim > 0)
        return c.estado == corpo_de_cadeia::quebrada ? passa(c.fim) : segue(passa(c.fim), pendencia::cadeia);
    if (c.estado == corpo_de_cadeia::quebrada) return analisa(e);
    // Only an ESC: the start of the terminator, or a key after the string
    // broke off, as the time tells.
    if (e.expirou(espera_sequencia_ms)) return analisa(e);
    return segue(falta(espera_sequencia_ms), pendencia::cadeia);
}

// Inside a control sequence that began in an earlier call: its bytes up to
// the final one are passed over, a piece at a time as they come. A byte
// that cannot be in one breaks it off, and is read as what it is.
analise resto_de_sequencia(const entrada& e)
{
    for (std::size_t i = 0; i < e.n; ++i) {
        const unsigned char b = e.p[i];
        if (b == 0x7f || (b >= 0x20 && b <= 0x3f)) continue;
        if (b >= 0x40 && b <= 0x7e) return passa(i + 1);
        return i > 0 ? passa(i) : analisa(e);
    }
    return segue(passa(e.n), pendencia::sequencia);
}

// What may follow ESC to begin what terminals send: a control sequence,
// a single shift 3 key, or a control string.
bool introdutor(unsigned char b)
{
    return b == '[' || b == 'O' || b == 'P' || b == ']' || b == '_' || b == '^' || b == 'X';
}

// A whole sequence the Linux console's keymap names is the key it says:
// the keymap in force, not the reading of other terminals, tells which key
// sent it.
analise pelo_mapa(const entrada& e, std::size_t pos, analise a)
{
    if (!e.modos.mapa || a.tipo == tipo_leitura::falta || a.segue != pendencia::nenhuma) return a;
    const cadeia_console* c = procura_no_mapa(*e.modos.mapa, e.p + pos, a.consumidos);
    if (!c) return a;
    return chave_linha(a.consumidos, {especial(c->tecla), c->mods}, 0);
}

// While answers are owed, an ESC that is the last byte waits for them. What
// comes after it may show that it was the Escape key after all: an 8-bit CSI
// (0x9B, or U+009B in UTF-8), which begins an answer of its own; or a byte
// that cannot begin an answer and came after the usual Escape wait, which
// is a key of its own, typed after Escape.
bool escape_antes_de_resposta(const entrada& e, std::size_t pos)
{
    if (!e.modos.respostas_devidas) return false;
    const unsigned char b = e.p[pos + 1];
    const bool c2_no_fim = b == 0xc2 && pos + 2 == e.n;  // U+009B or not, the next byte tells
    if (b == 0x9b || (b == 0xc2 && !c2_no_fim && e.p[pos + 2] == 0x9b)) return true;
    return pos + 1 >= e.juntos && !introdutor(b) && !c2_no_fim;
}

analise escape(const entrada& e, std::size_t pos)
{
    const int espera_esc = e.modos.espera_do_escape_ms;
    if (pos + 1 == e.n) return e.expirou(espera_esc) ? direta(1, 27) : falta(espera_esc);
    if (escape_antes_de_resposta(e, pos)) return direta(1, 27);
    const unsigned char b = e.p[pos + 1];
    switch (b) {
    case '[': return pelo_mapa(e, pos, csi(e, pos));
    case 'O': return pelo_mapa(e, pos, ss3(e, pos));
    case 'P': case ']': case '_': case '^': case 'X': return cadeia(e, pos);
    case ESC: {
        // Alt with a key whose own bytes begin with ESC (urxvt: ESC ESC [ A),
        // or Alt+Escape. Before what is no key (a terminal's answer, a
        // report, a control string) it is the Escape key alone: terminals
        // never send those with an Alt prefix. So it is before a sequence
        // that did not end, which is read again as keys.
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
    }
    if (b < 0x80) return caractere(2, b == e.apagar && b != 0 ? 127 : b, ALT);
    long ponto;
    int k = utf8(e, pos + 1, ponto);
    if (k > 0) return caractere(1 + k, ponto, ALT);
    if (k == 0 && !e.expirou(espera_sequencia_ms)) return falta(espera_sequencia_ms);
    return caractere(2, b, ALT);
}

analise analisa(const entrada& e)
{
    const unsigned char b = e.p[0];
    if (b == ESC) return escape(e, 0);
    if (b == 0x9b && e.modos.respostas_devidas) return resposta_8_bits(e, 1, direta(1, b));
    if (b < 0x80) {
        if (b == 0) return direta(1, duplo(3));                      // Ctrl+2, Ctrl+@, Ctrl+Space
        if (b == 8 && e.apagar != 8 && e.modos.outras_teclas_2) return direta(1, 127);  // Ctrl+Backspace
        if (b == 8 || (b == e.apagar && b != 0)) return direta(1, 8); // Backspace, Ctrl+H
        return direta(1, b);
    }
    long ponto;
    int k = utf8(e, 0, ponto);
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

int celula_de(const tecla_interna& t)
{
    switch (t.genero) {
    case tecla_interna::direto: return int(t.valor);
    case tecla_interna::de_caractere: return celula_caractere(t.valor, t.mods);
    case tecla_interna::de_linha: return linhas[t.valor].celula[coluna(t.mods)];
    default: return NADA;
    }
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
    analise a = pendente == P::cadeia      ? resto_de_cadeia(e)
                : pendente == P::sequencia ? resto_de_sequencia(e)
                                           : analisa(e);
    if (a.tipo == tipo_leitura::falta)
        return {.tipo = tipo_leitura::falta, .espera_ms = a.espera_ms, .pendente = a.segue};
    int celula = a.tipo == tipo_leitura::tecla ? celula_de(a.tecla) : NADA;
    if (celula == NADA)
        return {.tipo = tipo_leitura::nada, .consumidos = a.consumidos, .pendente = a.segue, .resposta = a.resposta,
                .valor = int(a.valor)};
    if (celula & DUPLO)
        return {.tipo = tipo_leitura::tecla, .consumidos = a.consumidos, .quantos = 2,
                .codigos = {0, celula & (DUPLO - 1)}};
    return {.tipo = tipo_leitura::tecla, .consumidos = a.consumidos, .quantos = 1, .codigos = {celula, 0}};
}
