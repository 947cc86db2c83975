#include "vista_teclas.h"

#include "teclas_linhas.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace bissextos::interno {

namespace {

using namespace linhas_de_teclas;

// ---------------------------------------------------------------------------
// The keys' names
// ---------------------------------------------------------------------------

constexpr const char* nomes_das_linhas[NENHUMA] = {
    "Up", "Down", "Left", "Right", "Home", "End", "PgUp", "PgDn", "Insert", "Delete",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "Tab", "Enter", "Escape", "Backspace",
    "Keypad 5", "Keypad Enter", "Keypad -", "Keypad +", "Keypad *", "Keypad /",
    "Keypad 0", "Keypad 1", "Keypad 2", "Keypad 3", "Keypad 4", "Keypad 5", "Keypad 6", "Keypad 7",
    "Keypad 8", "Keypad 9", "Keypad .", "Keypad ,", "Keypad =", "Keypad Space",
};

// A key and the modifiers held with it. Keys with a row are numbered by
// it; a character key by its character on the US layout, past the rows.
struct combinacao {
    // Below primeira_de_caractere this is an index into linhas; from there on it is the unshifted
    // character plus that base, so 'a' is 1097.
    int tecla;
    int mods;
};
// Must stay above NENHUMA, or row numbers and character keys would overlap.
constexpr int primeira_de_caractere = 1000;

// The key of an ASCII character on the US layout: its unshifted
// character. (Whether Shift makes the character does not show in a name:
// the same key without Shift gives the same codes with Ctrl or Alt.)
int tecla_do_caractere(int c)
{
    const char* com_shift = "!@#$%^&*()_+{}:\"~|<>?";
    const char* sem_shift = "1234567890-=[];'`\\,./";
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (const char* p = std::strchr(com_shift, c); p && c != 0) return sem_shift[p - com_shift];
    return c;
}

std::string nome_de(const combinacao& k)
{
    std::string n;
    if (k.mods & CTRL) n += "Ctrl+";
    if (k.mods & ALT) n += "Alt+";
    if (k.mods & SHIFT) n += "Shift+";
    // The names stand in the order of especial, so a new key needs its name at the same position.
    // A name left off the end would be a null pointer here.
    if (k.tecla < primeira_de_caractere) return n + nomes_das_linhas[k.tecla];
    const int c = k.tecla - primeira_de_caractere;
    if (c == ' ') return n + "Space";
    if (c >= 'a' && c <= 'z') return n + char(c - 32);
    return n + char(c);
}

// The keys with a row, from `de` up to `ate`, that give the cell `alvo`.
void pelas_linhas(int alvo, int de, int ate, std::vector<combinacao>& v)
{
    // All eight modifier sets are tried though a row has four columns, so one cell can match
    // several times: Alt and Ctrl+Alt both read the Alt column. as_menores trims these later.
    for (int e = de; e < ate; ++e)
        for (int mods = 0; mods < 8; ++mods)
            if (linhas[e].celula[coluna(mods)] == alvo) v.push_back({e, mods});
}

// Every key, with every set of modifiers, that gives the cell `alvo`: by
// the rows, and by the characters, as the reader turns each into codes.
// The keypad's come last.
std::vector<combinacao> combinacoes_de(int alvo)
{
    std::vector<combinacao> v;
    pelas_linhas(alvo, 0, KP5, v);
    for (int c = ' '; c < 0x7f; ++c) {
        const int tecla = tecla_do_caractere(c);
        for (int mods = 0; mods < 8; ++mods)
            if (celula_caractere(c, mods) == alvo) v.push_back({primeira_de_caractere + tecla, mods});
    }
    pelas_linhas(alvo, KP5, NENHUMA, v);
    return v;
}

// Leaves out what the same key gives with fewer modifiers, and repeats.
std::vector<combinacao> as_menores(const std::vector<combinacao>& v)
{
    std::vector<combinacao> r;
    for (const combinacao& k : v) {
        // Compares with all of v, not just what is kept so far, since the smaller set may come
        // later. Only a proper subset covers: Alt+A removes Alt+Shift+A, but Ctrl and Alt alone do
        // not remove each other.
        const bool coberta = std::any_of(v.begin(), v.end(), [&](const combinacao& o) {
            return o.tecla == k.tecla && o.mods != k.mods && (o.mods & k.mods) == o.mods;
        });
        const bool repetida = std::any_of(r.begin(), r.end(),
                                          [&](const combinacao& o) { return o.tecla == k.tecla && o.mods == k.mods; });
        if (!coberta && !repetida) r.push_back(k);
    }
    return r;
}

// A code point as UTF-8.
std::string utf8(long c)
{
    // Does no checking: the caller must pass a valid code point. U+20AC takes the third branch and
    // gives e2 82 ac.
    std::string s;
    if (c < 0x80) s += char(c);
    else if (c < 0x800) s += {char(0xc0 | (c >> 6)), char(0x80 | (c & 0x3f))};
    else if (c < 0x10000) s += {char(0xe0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3f)), char(0x80 | (c & 0x3f))};
    else
        s += {char(0xf0 | (c >> 18)), char(0x80 | ((c >> 12) & 0x3f)), char(0x80 | ((c >> 6) & 0x3f)),
              char(0x80 | (c & 0x3f))};
    return s;
}

std::string hex(unsigned long v, int digitos)
{
    // Room for the 16 digits of a 64-bit value and the terminator. The width pads with zeros and
    // does not cut: 0x85 with 4 gives "0085".
    char b[24];
    std::snprintf(b, sizeof b, "%0*lx", digitos, v);
    return b;
}

} // namespace

std::string nome_da_tecla(int quantos, const int* codigos)
{
    if (quantos == 1) {
        const long c = codigos[0];
        // A printable character is its own name, so 'A' is not shown as "Shift+A". Space is left
        // to the search, which gives "Space / Keypad Space".
        if (c > ' ' && c < 0x7f) return std::string(1, char(c));
        if (c >= 0xa0 && c <= 0x10ffff && !(c >= 0xd800 && c <= 0xdfff)) return utf8(c);
        if (c >= 0x80 && c < 0xa0) return "U+" + hex(unsigned(c), 4);
    }
    // A pair counts only when its first code is 0, as that is the only kind a table cell can hold.
    if (quantos < 1 || quantos > 2 || (quantos == 2 && codigos[0] != 0)) return "";
    // Codes 0 and 72 become duplo(72), the cell of the Up row, while a single 72 has already
    // returned as "H".
    const int alvo = quantos == 2 ? duplo(codigos[1]) : codigos[0];
    std::string nome;
    // With no matching key the loop does not run and the name stays empty.
    for (const combinacao& k : as_menores(combinacoes_de(alvo))) nome += (nome.empty() ? "" : " / ") + nome_de(k);
    return nome;
}

// ---------------------------------------------------------------------------
// Bytes and records
// ---------------------------------------------------------------------------

std::string mostra_bytes(const unsigned char* bytes, std::size_t n, std::size_t maximo)
{
    std::string s;
    const std::size_t vistos = std::min(n, maximo);
    for (std::size_t i = 0; i < vistos; ++i) {
        const unsigned char b = bytes[i];
        // Digits next to each other stay together so that numbers read whole: the bytes of ESC [ 1
        // 5 ~ show as "ESC [ 15 ~".
        if (!s.empty() && !(b >= '0' && b <= '9' && i > 0 && bytes[i - 1] >= '0' && bytes[i - 1] <= '9')) s += ' ';
        // ESC must be tested before the control range, which would show it as "^["; a bare space
        // would be lost among the separators.
        if (b == 0x1b) s += "ESC";
        else if (b == 0x7f) s += "DEL";
        else if (b == ' ') s += "SP";
        else if (b < 0x20) s += {'^', char(b + 0x40)};
        else if (b < 0x7f) s += char(b);
        else s += hex(b, 2);
    }
    if (n > vistos) s += " ... (" + std::to_string(n) + " bytes)";
    return s;
}

std::string mostra_registro(const registro_visto& r)
{
    struct bit { std::uint32_t valor; const char* nome; };
    const bit bits[] = {{0x0001, "RIGHT_ALT"}, {0x0002, "LEFT_ALT"}, {0x0004, "RIGHT_CTRL"}, {0x0008, "LEFT_CTRL"},
                        {0x0010, "SHIFT"}, {0x0020, "NUMLOCK"}, {0x0040, "SCROLLLOCK"}, {0x0080, "CAPSLOCK"},
                        {0x0100, "ENHANCED_KEY"}};
    std::string estado;
    // Names are joined in table order, so 0x0009 gives "RIGHT_ALT|LEFT_CTRL". A bit without an
    // entry in the table is not shown.
    for (const bit& b : bits)
        if (r.estado & b.valor) estado += (estado.empty() ? "" : "|") + std::string(b.nome);
    std::string s = "registro: vk 0x" + hex(r.tecla_virtual, 2) + ", scan 0x" + hex(r.codigo_varredura, 2) +
                    ", char U+" + hex(r.unidade, 4) + ", " + (estado.empty() ? "sem teclas de controle" : estado);
    if (!r.descida) s += ", solta";
    if (r.repeticoes > 1) s += ", repetida " + std::to_string(r.repeticoes) + " vezes";
    return s;
}

// ---------------------------------------------------------------------------
// What more a key's line says
// ---------------------------------------------------------------------------

namespace {

// Bytes of one key this far apart, from the first read to the last, came
// apart (over ssh, through a multiplexer); closer, they came together.
constexpr long long separados_ms = 5;

} // namespace

std::string mais_da_tecla(const origem_da_tecla& o, const terminfo_das_teclas& t)
{
    std::string s;
    const nome_terminfo n = nome_no_terminfo(t, o.bytes);
    if (!n.nome.empty() && n.no_outro_modo.empty()) s += "(terminfo: " + n.nome + ")";
    if (!n.nome.empty() && !n.no_outro_modo.empty()) {
        const auto* b = reinterpret_cast<const unsigned char*>(n.no_outro_modo.data());
        s += "(terminfo: " + n.nome + " so no modo de aplicacao, " + mostra_bytes(b, n.no_outro_modo.size()) + ")";
    }
    if (o.leituras > 1 && o.intervalo_ms >= separados_ms)
        s += std::string(s.empty() ? "" : "  ") + "(em " + std::to_string(o.leituras) + " leituras, " +
             std::to_string(o.intervalo_ms) + " ms)";
    return s;
}

std::string linha_do_terminfo(const terminfo_das_teclas& t)
{
    if (!t.lido) return "terminfo: nao lido (" + t.porque + ")";
    return "terminfo: a entrada " + t.entrada + ", " + std::to_string(t.teclas.size()) + " teclas";
}

// ---------------------------------------------------------------------------
// The modes
// ---------------------------------------------------------------------------

namespace {

// What DECRQM's states say, by their value.
constexpr const char* estados_dec[] = {"o terminal nao o conhece", "ligado", "desligado", "ligado de vez",
                                       "desligado de vez"};

const char* estado_dec(long valor)
{
    return valor >= 0 && valor < long(std::size(estados_dec)) ? estados_dec[valor] : estados_dec[0];
}

std::string em_vigor(const estado_de_modo& s) { return s.confirmado ? ", em vigor" : ", ainda nao em vigor"; }

// The line of a mode, by its kind; empty where there is nothing to say
// (a mode of ours not set).
std::string linha_do_modo(const modo_teclado& m, const estado_de_modo& s)
{
    const std::string nome = m.nome, valor = std::to_string(m.valor);
    switch (m.especie) {
    case especie_modo::dec:
        if (!s.informado) return nome + ": o terminal nao disse; deixado como esta";
        if (s.posto) return nome + ": ligado (estava desligado)";
        return nome + ": deixado como esta (" + estado_dec(s.valor) + ")";
    case especie_modo::pilha_kitty:
        if (!s.posto) return "";
        return nome + ": flags " + valor + " empilhadas" + em_vigor(s);
    case especie_modo::nivel:
        if (!s.posto) return "";
        if (!s.informado) return nome + ": nivel " + valor + " pedido; o terminal nao disse o seu nivel";
        return nome + ": nivel " + valor + em_vigor(s) + " (o do terminal era " + std::string(s.digitos, s.n_digitos) +
               ")";
    }
    return "";
}

// Who the terminal says it is: the name it gave (XTVERSION), or, where it
// gave none, the numbers of its secondary device attributes.
std::string identidade(const estado_modos& m)
{
    if (m.versao.informado) return "terminal: " + std::string(m.versao.texto, m.versao.n);
    if (!m.consultado || m.atributos.recebidas == 0) return "terminal: nao respondeu quem e";
    if (m.atributos_secundarios.informado)
        return "terminal: nao disse o seu nome; atributos secundarios " +
               std::string(m.atributos_secundarios.texto, m.atributos_secundarios.n);
    return "terminal: nao disse o seu nome";
}

// The modes, the last set first, as they are put back.
void descreve_modos(const estado_modos& m, std::vector<std::string>& v)
{
    if (!m.consultado) {
        v.push_back("modos do teclado: ainda nao perguntados (havia teclas esperando)");
        return;
    }
    if (m.atributos.recebidas == 0) {
        v.push_back("modos do teclado: o terminal nao respondeu a nenhuma consulta; nada mudou");
        return;
    }
    for (int i = modos_conhecidos - 1; i >= 0; --i) {
        const std::string l = linha_do_modo(modos_do_teclado[i], m.modos[i]);
        if (!l.empty()) v.push_back(l);
    }
}

} // namespace

std::vector<std::string> descreve_terminal(const situacao_console& d)
{
    std::vector<std::string> v;
    v.push_back(std::string("TERM: ") + (d.termo && *d.termo ? d.termo : "(nao definido)"));
    if (d.modos && d.modos->console_linux) {
        v.push_back(d.mapa_lido ? "console do Linux: o mapa de teclado lido do proprio console"
                                : "console do Linux pelo TERM: o mapa de teclado nao pode ser lido aqui; "
                                  "F13 a F20 lidas como Shift+F1 a Shift+F8");
    }
    if (d.modos && d.modos->pede && d.modos->pede_identidade) v.push_back(identidade(*d.modos));
    if (!d.modos || !d.modos->pede) v.push_back("modos do teclado: nada e perguntado a este terminal");
    else descreve_modos(*d.modos, v);
    return v;
}

std::vector<std::string> descreve_console(const situacao_console& s)
{
    if (!s.console_windows) return descreve_terminal(s);
    if (!s.em_modo_tecla) return {"console do Windows: fora do modo de teclas"};
    return {"console do Windows: modo de entrada 0x" + hex(s.modo_encontrado, 4) + " como encontrado, 0x" +
            hex(s.modo_tecla, 4) + " enquanto as teclas sao lidas"};
}

} // namespace bissextos::interno
