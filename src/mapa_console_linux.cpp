// The Linux virtual console's keymap, read with the console's own ioctls:
// KDGKBENT gives the keysym of a key (by its keycode) in a modifier table,
// KDGKBSENT the string of a function keysym. Reading needs no privilege.
#include "mapa_console_linux.h"

#include "teclas_linhas.h"

#include <linux/input-event-codes.h>
#include <linux/kd.h>
#include <linux/keyboard.h>
#include <sys/ioctl.h>

#include <cstring>
#include <iterator>

namespace bissextos::interno {

namespace {

using namespace linhas_de_teclas;

// The keys whose strings matter: those that send strings in some keymap.
struct tecla_fisica {
    unsigned char codigo;  // the kernel's keycode
    especial tecla;
};

constexpr tecla_fisica teclas_do_mapa[] = {
    {KEY_F1, F1}, {KEY_F2, F2}, {KEY_F3, F3}, {KEY_F4, F4}, {KEY_F5, F5}, {KEY_F6, F6},
    {KEY_F7, F7}, {KEY_F8, F8}, {KEY_F9, F9}, {KEY_F10, F10}, {KEY_F11, F11}, {KEY_F12, F12},
    {KEY_UP, CIMA}, {KEY_DOWN, BAIXO}, {KEY_LEFT, ESQUERDA}, {KEY_RIGHT, DIREITA},
    {KEY_HOME, INICIO}, {KEY_END, FIM}, {KEY_PAGEUP, PGUP}, {KEY_PAGEDOWN, PGDN},
    {KEY_INSERT, INSERT}, {KEY_DELETE, DELETE},
    {KEY_KP0, KP_0}, {KEY_KP1, KP_1}, {KEY_KP2, KP_2}, {KEY_KP3, KP_3}, {KEY_KP4, KP_4},
    {KEY_KP5, KP_5}, {KEY_KP6, KP_6}, {KEY_KP7, KP_7}, {KEY_KP8, KP_8}, {KEY_KP9, KP_9},
    {KEY_KPDOT, KP_PONTO}, {KEY_KPENTER, KP_ENTER}, {KEY_KPMINUS, KP_MENOS}, {KEY_KPPLUS, KP_MAIS},
    {KEY_KPASTERISK, KP_VEZES}, {KEY_KPSLASH, KP_BARRA},
};

// The modifier tables: a table's number has a bit per modifier held.
struct tabela_de_modificador {
    unsigned char tabela;
    int mods;
};

constexpr tabela_de_modificador modificadores[] = {
    {0, 0}, {1 << KG_SHIFT, SHIFT}, {1 << KG_CTRL, CTRL}, {1 << KG_ALT, ALT},
};

static_assert(tipo_funcao == KT_FN && tipo_cursor == KT_CUR);

bool le_entrada(int fd, const tecla_fisica& t, const tabela_de_modificador& m, entrada_mapa& e)
{
    kbentry k{};
    k.kb_table = m.tabela;
    k.kb_index = t.codigo;
    if (ioctl(fd, KDGKBENT, &k) != 0) return false;
    e.tecla = t.tecla;
    e.mods = m.mods;
    e.simbolo = k.kb_value;
    if (KTYP(k.kb_value) != KT_FN) return true;
    kbsentry s{};
    s.kb_func = static_cast<unsigned char>(KVAL(k.kb_value));
    if (ioctl(fd, KDGKBSENT, &s) != 0) return true;  // no string: the key sends nothing
    const std::size_t n = strnlen(reinterpret_cast<const char*>(s.kb_string), sizeof s.kb_string);
    e.longa = n > sizeof e.cadeia;
    e.tamanho = e.longa ? sizeof e.cadeia : n;
    std::memcpy(e.cadeia, s.kb_string, e.tamanho);
    return true;
}

mapa_console mapa_lido;

} // namespace

const mapa_console* le_mapa_console(int fd)
{
    static_assert(std::size(teclas_do_mapa) * std::size(modificadores) <= maximo_cadeias_console);
    if (fd < 0) return nullptr;
    entrada_mapa entradas[std::size(teclas_do_mapa) * std::size(modificadores)];
    std::size_t n = 0;
    for (const tabela_de_modificador& m : modificadores)
        for (const tecla_fisica& t : teclas_do_mapa)
            if (!le_entrada(fd, t, m, entradas[n++])) return nullptr;
    mapa_lido = monta_mapa_console(entradas, n);
    return &mapa_lido;
}

} // namespace bissextos::interno
