// Windows key records by virtual-key code and control-key state: the
// virtual key names the row, the state the deciding modifier (Alt, then
// Ctrl, then Shift), and the character comes from the record only where a
// key types one. The keypad's digits have virtual keys of their own; its
// navigation keys (Num Lock off) share the grey keys' virtual keys, told
// apart by ENHANCED_KEY, which a pseudo console may leave out: so nothing
// here makes a digit of a navigation key. The lock bits decide nothing.
#include "registro_tecla.h"

#include "teclas_linhas.h"

#include <algorithm>

namespace bissextos::interno {

namespace {

using namespace linhas_de_teclas;
namespace ec = estado_controle;

// The virtual-key codes this translation knows (the console's values).
enum : std::uint16_t {
    VK_BACK = 0x08, VK_TAB = 0x09, VK_CLEAR = 0x0c, VK_RETURN = 0x0d,
    VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12, VK_PAUSE = 0x13, VK_CAPITAL = 0x14,
    VK_ESCAPE = 0x1b, VK_SPACE = 0x20,
    VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24,
    VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28,
    VK_INSERT = 0x2d, VK_DELETE = 0x2e,
    VK_LWIN = 0x5b, VK_RWIN = 0x5c, VK_APPS = 0x5d,
    VK_NUMPAD0 = 0x60, VK_NUMPAD9 = 0x69,
    VK_MULTIPLY = 0x6a, VK_ADD = 0x6b, VK_SEPARATOR = 0x6c, VK_SUBTRACT = 0x6d, VK_DECIMAL = 0x6e,
    VK_DIVIDE = 0x6f, VK_F1 = 0x70, VK_F12 = 0x7b,
    VK_NUMLOCK = 0x90, VK_SCROLL = 0x91,
};

int mods_do_estado(std::uint32_t estado)
{
    int m = 0;
    if (estado & (ec::alt_direito | ec::alt_esquerdo)) m |= ALT;
    if (estado & (ec::ctrl_direito | ec::ctrl_esquerdo)) m |= CTRL;
    if (estado & ec::shift) m |= SHIFT;
    return m;
}

// The ASCII character of a character key on the US layout, by which Ctrl
// and Alt are numbered (the BIOS numbers them by the key, not by what the
// layout prints on it); 0 for other keys.
int ascii_da_tecla(std::uint16_t vk)
{
    if (vk >= 'A' && vk <= 'Z') return vk - 'A' + 'a';
    if (vk >= '0' && vk <= '9') return vk;
    switch (vk) {
    case 0xba: return ';';
    case 0xbb: return '=';
    case 0xbc: return ',';
    case 0xbd: return '-';
    case 0xbe: return '.';
    case 0xbf: return '/';
    case 0xc0: return '`';
    case 0xdb: return '[';
    case 0xdc: case 0xe2: return '\\';
    case 0xdd: return ']';
    case 0xde: return '\'';
    }
    return 0;
}

// A character a record carries, as it is: no modifier of the record's.
int so_o_caractere(int u) { return celula_caractere(u, 0); }

bool imprimivel(int u) { return u >= 0x20 && u != 0x7f; }

int celula_da_linha(especial e, int mods) { return linhas[e].celula[coluna(mods)]; }

// The grey navigation keys, and the keypad's with Num Lock off. With Shift
// both are the navigation key (the BIOS would give the keypad's digit, but
// a record without ENHANCED_KEY may well be a grey key); Alt with the
// keypad's gives nothing: it is the Alt+number character entry.
int navegacao(especial e, bool do_teclado_numerico, int mods)
{
    if (do_teclado_numerico && coluna(mods) == 3) return NADA;
    return celula_da_linha(e, mods);
}

// The character a key types by itself, where its virtual key names one
// (the space bar, the keypad's digits and signs); 0 for the rest.
int caractere_proprio(std::uint16_t vk)
{
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return '0' + (vk - VK_NUMPAD0);
    switch (vk) {
    case VK_SPACE: return ' ';
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DIVIDE: return '/';
    case VK_SEPARATOR: return ',';
    }
    return 0;
}

int celula(const registro_tecla& r, int mods)
{
    const std::uint16_t vk = r.tecla_virtual;
    const bool cinza = r.estado & ec::estendida;
    const int u = r.unidade;

    // A record that carries another character than its key types by itself
    // types that character: a dead key's accent the console hands over with
    // the Space that follows it (~, ^, the acute accent, `), a layout's own
    // sign on the keypad. Where Ctrl or Alt decides, the key does.
    if (const int proprio = caractere_proprio(vk);
        proprio != 0 && imprimivel(u) && u != proprio && coluna(mods) < 2)
        return so_o_caractere(u);

    // AltGr with a character types that character. Windows takes left Ctrl
    // with left Alt for AltGr too (Ctrl+Alt+Q is '@' on a German layout), so
    // any Ctrl+Alt record that carries a printable character is one; on a
    // US layout they carry none, and Alt decides.
    if ((r.estado & (ec::alt_direito | ec::alt_esquerdo)) && (r.estado & (ec::ctrl_direito | ec::ctrl_esquerdo)) &&
        imprimivel(u))
        return u;

    switch (vk) {
    case VK_UP: return navegacao(CIMA, !cinza, mods);
    case VK_DOWN: return navegacao(BAIXO, !cinza, mods);
    case VK_LEFT: return navegacao(ESQUERDA, !cinza, mods);
    case VK_RIGHT: return navegacao(DIREITA, !cinza, mods);
    case VK_HOME: return navegacao(INICIO, !cinza, mods);
    case VK_END: return navegacao(FIM, !cinza, mods);
    case VK_PRIOR: return navegacao(PGUP, !cinza, mods);
    case VK_NEXT: return navegacao(PGDN, !cinza, mods);
    case VK_INSERT: return navegacao(INSERT, !cinza, mods);
    case VK_DELETE: return navegacao(DELETE, !cinza, mods);
    case VK_CLEAR: return celula_da_linha(KP5, mods);
    case VK_RETURN: return celula_da_linha(cinza ? KP_ENTER : ENTER, mods);
    case VK_TAB: return celula_da_linha(TAB, mods);
    case VK_ESCAPE: return celula_da_linha(ESCAPE, mods);
    case VK_BACK: return celula_da_linha(BACKSPACE, mods);
    case VK_MULTIPLY: return celula_da_linha(KP_VEZES, mods);
    case VK_ADD: return celula_da_linha(KP_MAIS, mods);
    case VK_SUBTRACT: return celula_da_linha(KP_MENOS, mods);
    case VK_DIVIDE: return celula_da_linha(KP_BARRA, mods);
    case VK_SEPARATOR: return celula_da_linha(KP_VIRGULA, mods);
    case VK_DECIMAL:
        // the layout's decimal sign, where it has one of its own
        if (u != 0 && coluna(mods) < 2) return u;
        return celula_da_linha(KP_PONTO, mods);
    case VK_SPACE: return celula_caractere(' ', mods);
    case VK_SHIFT: case VK_CONTROL: case VK_MENU: case VK_LWIN: case VK_RWIN: case VK_APPS:
    case VK_CAPITAL: case VK_NUMLOCK: case VK_SCROLL: case VK_PAUSE:
        return NADA;
    }
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return celula_da_linha(especial(KP_0 + (vk - VK_NUMPAD0)), mods);
    if (vk >= VK_F1 && vk <= VK_F12) return celula_da_linha(especial(F1 + (vk - VK_F1)), mods);
    if (const int c = ascii_da_tecla(vk); c != 0 && (mods & (ALT | CTRL))) return celula_caractere(c, mods);
    // Any other key: the character it types, if any (Shift is in it already).
    return u != 0 ? so_o_caractere(u) : NADA;
}

} // namespace

traducao_registro traduz_registro(const registro_tecla& r, char16_t alta_pendente)
{
    traducao_registro t{0, {0, 0}, 0, 0};
    const char16_t u = r.unidade;
    // Alt's release may carry a character: the end of an Alt+numpad entry,
    // or what a paste or a pseudo console sends for a character no key
    // has. It is that character, with no modifiers. Other releases carry
    // the character of their press, already given.
    const bool caractere_na_soltura = !r.descida && r.tecla_virtual == VK_MENU && u != 0;
    if (!r.descida && !caractere_na_soltura) {
        t.alta_pendente = alta_pendente;  // a release between the two halves changes nothing
        return t;
    }
    int c;
    if (u >= 0xd800 && u <= 0xdbff) {
        t.alta_pendente = u;  // the first half: the key comes with the second
        return t;
    }
    if (u >= 0xdc00 && u <= 0xdfff) {
        if (alta_pendente == 0) return t;  // a second half alone is no character
        c = 0x10000 + ((alta_pendente - 0xd800) << 10) + (u - 0xdc00);
    } else if (caractere_na_soltura) {
        c = so_o_caractere(u);
    } else {
        c = celula(r, mods_do_estado(r.estado));
    }
    if (c == NADA) {
        // A press that is no key and carries nothing (a lone Alt between the
        // two halves of a pasted character) keeps the first half waiting.
        if (u == 0) t.alta_pendente = alta_pendente;
        return t;
    }
    t.vezes = std::max(1, r.repeticoes);
    if (c & DUPLO) {
        t.quantos = 2;
        t.codigos[1] = c & (DUPLO - 1);
    } else {
        t.quantos = 1;
        t.codigos[0] = c;
    }
    return t;
}

marca_evento marca_do_processo(std::uint32_t id, std::uint64_t criado)
{
    // The first number tells a mark from any other menu record.
    constexpr std::uint32_t comando_das_marcas = 0xB155E7C0u;
    return {{comando_das_marcas ^ id, std::uint32_t(criado), std::uint32_t(criado >> 32)}};
}

leitura_marca le_marca(const long long* comandos, std::size_t n, const marca_evento& m)
{
    for (std::size_t k = 0; k < 3; ++k) {
        if (k == n) return leitura_marca::cortada;
        if (comandos[k] != (long long)m.comandos[k]) return leitura_marca::nao;
    }
    return leitura_marca::inteira;
}

} // namespace bissextos::interno
