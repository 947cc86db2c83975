#include "modos_teclado.h"

#include <charconv>
#include <cstring>

namespace {

constexpr const char* salva_cursor = "\x1b" "7";
constexpr const char* restaura_cursor = "\x1b" "8";

void acrescenta(pedido_terminal& p, const char* texto)
{
    const std::size_t k = std::strlen(texto);
    if (p.n + k > sizeof p.bytes) return;  // never: the longest request is well below
    std::memcpy(p.bytes + p.n, texto, k);
    p.n += k;
}

void acrescenta_numero(pedido_terminal& p, long v)
{
    char texto[24];
    *std::to_chars(texto, texto + sizeof texto - 1, v).ptr = '\0';
    acrescenta(p, texto);
}

// The requests between a save and a restore of the cursor: abre_embrulho
// before them, fecha_embrulho after. A wrap with nothing in it is taken
// out again: where nothing is asked, nothing is written.
std::size_t abre_embrulho(pedido_terminal& p)
{
    const std::size_t inicio = p.n;
    acrescenta(p, salva_cursor);
    return inicio;
}

void fecha_embrulho(pedido_terminal& p, std::size_t inicio)
{
    if (p.n == inicio + std::strlen(salva_cursor)) p.n = inicio;
    else acrescenta(p, restaura_cursor);
}

// modifyOtherKeys level 2 where kitty's protocol is not there, once the
// device attributes have told that no kitty answer is coming.
bool quer_nivel_2(const estado_modos& e) { return e.respondido && !e.tem_kitty; }

void poe_kitty(pedido_terminal& p, estado_modos& e)
{
    acrescenta(p, "\x1b[>1u");
    e.kitty_empurrado = true;
}

void poe_nivel_2(pedido_terminal& p, estado_modos& e)
{
    acrescenta(p, "\x1b[>4;2m");
    e.nivel_2_posto = true;
}

} // namespace

bool termo_pede_modos(const char* termo)
{
    if (!termo || !*termo || std::strcmp(termo, "dumb") == 0) return false;
    if (std::strcmp(termo, "linux") == 0 || std::strncmp(termo, "linux-", 6) == 0) return false;
    return true;
}

pedido_terminal modos_ao_tomar(estado_modos& e)
{
    pedido_terminal p;
    if (!e.pede || !e.consultado) return p;
    const std::size_t inicio = abre_embrulho(p);
    if (!e.meta_posto) {
        acrescenta(p, "\x1b[?1036h");
        e.meta_posto = true;
    }
    if (e.tem_kitty && !e.kitty_empurrado) poe_kitty(p, e);
    if (quer_nivel_2(e) && !e.nivel_2_posto) poe_nivel_2(p, e);
    fecha_embrulho(p, inicio);
    return p;
}

bool modos_a_consultar(const estado_modos& e) { return e.pede && !e.consultado; }

pedido_terminal modos_ao_esperar(estado_modos& e, long long agora_ms)
{
    pedido_terminal p;
    if (!modos_a_consultar(e)) return p;
    // 1036 and the modifyOtherKeys level as they are before anything
    // changes, 1036 set, then kitty's protocol, and the device attributes
    // last: every terminal answers them, in order, so their answer says
    // that no other answer is still to come.
    const std::size_t inicio = abre_embrulho(p);
    acrescenta(p, "\x1b[?1036$p\x1b[?4m\x1b[?1036h\x1b[?u\x1b[c");
    fecha_embrulho(p, inicio);
    acrescenta(p, "\x1b[K");
    e.consultado = true;
    e.consultado_ms = agora_ms;
    e.meta_posto = true;
    return p;
}

pedido_terminal modos_na_resposta(estado_modos& e, resposta_terminal r, int valor, bool toma)
{
    pedido_terminal p;
    const std::size_t inicio = abre_embrulho(p);
    switch (r) {
    case resposta_terminal::protocolo_kitty:
        e.tem_kitty = true;
        if (toma && e.pede && !e.kitty_empurrado) poe_kitty(p, e);
        break;
    case resposta_terminal::nivel_outras_teclas: e.nivel_anterior = valor < 0 ? 0 : valor; break;
    case resposta_terminal::meta_com_escape: e.meta_anterior = valor; break;
    case resposta_terminal::atributos:
        e.respondido = true;
        if (toma && e.pede && quer_nivel_2(e) && !e.nivel_2_posto) poe_nivel_2(p, e);
        break;
    case resposta_terminal::nenhuma: break;
    }
    fecha_embrulho(p, inicio);
    return p;
}

pedido_terminal modos_ao_devolver(estado_modos& e)
{
    pedido_terminal p;
    const std::size_t inicio = abre_embrulho(p);
    if (e.kitty_empurrado) acrescenta(p, "\x1b[<u");
    if (e.nivel_2_posto) {
        // The level the terminal told; where it told none, no value, which
        // resets the resource to the terminal's own initial value.
        if (e.nivel_anterior >= 0) {
            acrescenta(p, "\x1b[>4;");
            acrescenta_numero(p, e.nivel_anterior);
            acrescenta(p, "m");
        } else {
            acrescenta(p, "\x1b[>4m");
        }
    }
    // Off unless the terminal said it was on (set, or permanently set):
    // off is every terminal's default, and one that does not answer the
    // query cannot say.
    if (e.meta_posto && e.meta_anterior != 1 && e.meta_anterior != 3) acrescenta(p, "\x1b[?1036l");
    fecha_embrulho(p, inicio);
    e.kitty_empurrado = false;
    e.nivel_2_posto = false;
    e.meta_posto = false;
    return p;
}

int modos_espera_restante_ms(const estado_modos& e, long long agora_ms)
{
    if (!e.consultado || e.respondido) return 0;
    const long long resta = e.consultado_ms + espera_respostas_ms - agora_ms;
    return resta <= 0 ? 0 : resta > espera_respostas_ms ? espera_respostas_ms : int(resta);
}

modos_teclado modos_do_decodificador(const estado_modos& e)
{
    modos_teclado m;
    m.outras_teclas_2 = e.nivel_2_posto && e.nivel_anterior >= 0;
    m.protocolo_kitty = e.kitty_empurrado;
    return m;
}
