#include "modos_teclado.h"

#include <cstring>
#include <string>

namespace {

constexpr char salva_cursor[] = "\x1b" "7";
constexpr char restaura_cursor[] = "\x1b" "8";
constexpr char pede_atributos[] = "\x1b[c";
// The queries before the device attributes: 1036 and the modifyOtherKeys
// level as they are, 1036 set, kitty's protocol.
constexpr char consultas[] = "\x1b[?1036$p\x1b[?4m\x1b[?1036h\x1b[?u";
constexpr char apaga_ate_o_fim[] = "\x1b[K";
constexpr char tira_kitty[] = "\x1b[<u";
constexpr char nivel_de[] = "\x1b[>4;";  // then the level's digits and 'm'
constexpr char desliga_meta[] = "\x1b[?1036l";

// The longest requests there are must fit: the way back with both a kitty
// pop and a level of the most digits, and the queries. (At run time a
// request that did not fit is marked `incompleto`, which the tests check on
// every request they make.)
constexpr std::size_t tamanho(const char* s) { return std::char_traits<char>::length(s); }
static_assert(tamanho(salva_cursor) + tamanho(tira_kitty) + tamanho(nivel_de) + maximo_digitos_nivel + 1 +
                  tamanho(desliga_meta) + tamanho(restaura_cursor) <=
              tamanho_maximo_pedido);
static_assert(tamanho(salva_cursor) + tamanho(consultas) + tamanho(pede_atributos) + tamanho(restaura_cursor) +
                  tamanho(apaga_ate_o_fim) <=
              tamanho_maximo_pedido);

void acrescenta(pedido_terminal& p, const char* texto, std::size_t k)
{
    if (p.n + k > sizeof p.bytes) {
        p.incompleto = true;
        return;
    }
    std::memcpy(p.bytes + p.n, texto, k);
    p.n += k;
}

void acrescenta(pedido_terminal& p, const char* texto) { acrescenta(p, texto, std::strlen(texto)); }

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

// A device-attributes query: the queries' last, or the mark after a change.
void pede_os_atributos(pedido_terminal& p, estado_modos& e, long long agora_ms)
{
    acrescenta(p, pede_atributos);
    ++e.atributos_pedidos;
    e.ultimo_pedido_ms = agora_ms;
}

// Kitty's protocol where it answered, modifyOtherKeys level 2 where it did
// not, once the queries' closing answer is in; then the mark.
void toma_modos_das_respostas(pedido_terminal& p, estado_modos& e, long long agora_ms)
{
    if (e.atributos_recebidos == 0) return;
    bool mudou = false;
    if (e.tem_kitty && !e.kitty_empurrado) {
        acrescenta(p, "\x1b[>1u");
        e.kitty_empurrado = mudou = true;
    }
    if (!e.tem_kitty && !e.nivel_2_posto) {
        acrescenta(p, "\x1b[>4;2m");
        e.nivel_2_posto = mudou = true;
    }
    if (!mudou) return;
    pede_os_atributos(p, e, agora_ms);
    e.atributos_da_mudanca = e.atributos_pedidos;
}

// The answers to the queries: after the queries, before their closing
// device-attributes answer.
bool na_janela_das_respostas(const estado_modos& e) { return e.consultado && e.atributos_recebidos == 0; }

// The digits of CSI > 4 ; level m as the terminal wrote them (DEL, which a
// sequence may hold anywhere, left out); no digits is the level 0.
void guarda_nivel(estado_modos& e, const unsigned char* bytes, std::size_t n)
{
    std::size_t i = 0;
    while (i < n && bytes[i] != ';') ++i;
    e.digitos_nivel = 0;
    for (++i; i < n && e.digitos_nivel < sizeof e.nivel_anterior; ++i) {
        if (bytes[i] == 0x7f) continue;
        if (bytes[i] < '0' || bytes[i] > '9') break;
        e.nivel_anterior[e.digitos_nivel++] = char(bytes[i]);
    }
    if (e.digitos_nivel == 0) e.nivel_anterior[e.digitos_nivel++] = '0';
    e.nivel_informado = true;
}

} // namespace

bool termo_console_linux(const char* termo)
{
    return termo && (std::strcmp(termo, "linux") == 0 || std::strncmp(termo, "linux-", 6) == 0);
}

bool termo_pede_modos(const char* termo)
{
    if (!termo || !*termo || std::strcmp(termo, "dumb") == 0) return false;
    return !termo_console_linux(termo);
}

void modos_do_termo(estado_modos& e, const char* termo, bool pode_pedir)
{
    e.pede = pode_pedir && termo_pede_modos(termo);
    e.console_linux = termo_console_linux(termo);
}

pedido_terminal modos_ao_tomar(estado_modos& e, long long agora_ms)
{
    pedido_terminal p;
    if (!e.pede || !e.consultado) return p;
    const std::size_t inicio = abre_embrulho(p);
    if (!e.meta_posto) {
        acrescenta(p, "\x1b[?1036h");
        e.meta_posto = true;
    }
    toma_modos_das_respostas(p, e, agora_ms);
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
    acrescenta(p, consultas);
    pede_os_atributos(p, e, agora_ms);
    fecha_embrulho(p, inicio);
    acrescenta(p, apaga_ate_o_fim);
    e.consultado = true;
    e.meta_posto = true;
    return p;
}

pedido_terminal modos_na_resposta(estado_modos& e, const resposta_lida& r, bool toma, long long agora_ms)
{
    pedido_terminal p;
    if (r.tipo == resposta_terminal::atributos) {
        if (e.atributos_recebidos >= e.atributos_pedidos) return p;  // none owed: not ours
        const bool fecha_as_consultas = ++e.atributos_recebidos == 1;
        if (!fecha_as_consultas || !toma || !e.pede) return p;
        const std::size_t inicio = abre_embrulho(p);
        toma_modos_das_respostas(p, e, agora_ms);
        fecha_embrulho(p, inicio);
        return p;
    }
    if (!na_janela_das_respostas(e)) return p;
    switch (r.tipo) {
    case resposta_terminal::protocolo_kitty: e.tem_kitty = true; break;
    case resposta_terminal::nivel_outras_teclas: guarda_nivel(e, r.bytes, r.n); break;
    case resposta_terminal::meta_com_escape: e.meta_anterior = r.valor; break;
    default: break;
    }
    return p;
}

pedido_terminal modos_ao_devolver(estado_modos& e)
{
    pedido_terminal p;
    const std::size_t inicio = abre_embrulho(p);
    if (e.kitty_empurrado) acrescenta(p, tira_kitty);
    if (e.nivel_2_posto) {
        // The level the terminal told, digit for digit; where it told none,
        // no value, which resets the resource to the terminal's own
        // initial value.
        if (e.nivel_informado) {
            acrescenta(p, nivel_de);
            acrescenta(p, e.nivel_anterior, e.digitos_nivel);
            acrescenta(p, "m");
        } else {
            acrescenta(p, "\x1b[>4m");
        }
    }
    // Off unless the terminal said it was on (set, or permanently set):
    // off is every terminal's default, and one that does not answer the
    // query cannot say.
    if (e.meta_posto && e.meta_anterior != 1 && e.meta_anterior != 3) acrescenta(p, desliga_meta);
    fecha_embrulho(p, inicio);
    e.kitty_empurrado = false;
    e.nivel_2_posto = false;
    e.meta_posto = false;
    return p;
}

int modos_espera_restante_ms(const estado_modos& e, long long agora_ms)
{
    if (e.atributos_recebidos >= e.atributos_pedidos) return 0;
    const long long resta = e.ultimo_pedido_ms + espera_respostas_ms - agora_ms;
    return resta <= 0 ? 0 : resta > espera_respostas_ms ? espera_respostas_ms : int(resta);
}

modos_em_vigor modos_do_decodificador(const estado_modos& e, long long agora_ms, int esperado_ms)
{
    modos_em_vigor m;
    const bool em_vigor = e.atributos_recebidos >= e.atributos_da_mudanca;
    m.outras_teclas_2 = e.nivel_2_posto && e.nivel_informado && em_vigor;
    m.protocolo_kitty = e.kitty_empurrado && em_vigor;
    m.console_linux = e.console_linux;
    m.mapa = e.mapa_do_console;
    const int resta = modos_espera_restante_ms(e, agora_ms);
    m.respostas_devidas = resta > 0;
    // An ESC as the last byte waits until the answers are in or their time
    // is up, counted from the ESC's arrival.
    if (resta > 0) {
        const long long ate_o_fim = (esperado_ms < 0 ? 0LL : esperado_ms) + resta;
        if (ate_o_fim > m.espera_do_escape_ms) m.espera_do_escape_ms = int(ate_o_fim);
    }
    return m;
}
