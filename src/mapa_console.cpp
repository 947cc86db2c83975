/*
 * Builds a table of the strings keys send and searches it. monta_mapa_console hands entries to
 * poe, which gets the string from cadeia_de and drops it when it is empty, already present or
 * beyond the table's room. The duplicate check uses procura_no_mapa, the same exact match that
 * outside callers get.
 */
#include "mapa_console.h"

#include <algorithm>

namespace bissextos::interno {

namespace {

// The kernel's cursor keysyms, by value: Down, Left, Right, Up.
constexpr unsigned char letras_cursor[] = {'B', 'D', 'C', 'A'};

// The string an entry's key sends under its modifier, if any.
std::size_t cadeia_de(const entrada_mapa& e, unsigned char (&bytes)[maximo_cadeia_console])
{
    // Keysym 0x0601 splits into type 6 and value 1, which gives ESC [ D, the Left key.
    const unsigned tipo = e.simbolo >> 8, valor = e.simbolo & 0xff;
    if (tipo == tipo_funcao && !e.longa) {
        std::copy(e.cadeia, e.cadeia + e.tamanho, bytes);
        return e.tamanho;
    }
    if (tipo == tipo_cursor && valor < sizeof letras_cursor) {
        bytes[0] = 0x1b;
        bytes[1] = '[';
        bytes[2] = letras_cursor[valor];
        return 3;
    }
    return 0;
}

void poe(mapa_console& m, const entrada_mapa& e)
{
    cadeia_console c;
    c.tamanho = cadeia_de(e, c.bytes);
    if (c.tamanho == 0 || m.quantas == maximo_cadeias_console) return;
    if (procura_no_mapa(m, c.bytes, c.tamanho)) return;
    c.tecla = e.tecla;
    c.mods = e.mods;
    m.cadeias[m.quantas++] = c;
}

} // namespace

mapa_console monta_mapa_console(const entrada_mapa* entradas, std::size_t quantas)
{
    // Two passes, because poe keeps the first key stored for a string: a key without a modifier
    // wins even when it comes later in the entries.
    mapa_console m;
    for (std::size_t i = 0; i < quantas; ++i)
        if (entradas[i].mods == 0) poe(m, entradas[i]);
    for (std::size_t i = 0; i < quantas; ++i)
        if (entradas[i].mods != 0) poe(m, entradas[i]);
    return m;
}

const cadeia_console* procura_no_mapa(const mapa_console& m, const unsigned char* bytes, std::size_t n)
{
    const cadeia_console* fim = m.cadeias + m.quantas;
    const cadeia_console* c = std::find_if(m.cadeias, fim, [&](const cadeia_console& c) {
        return std::equal(bytes, bytes + n, c.bytes, c.bytes + c.tamanho);
    });
    return c == fim ? nullptr : c;
}

} // namespace bissextos::interno
