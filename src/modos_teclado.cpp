#include "modos_teclado.h"

#include <cstring>
#include <string>

namespace bissextos::interno {

namespace {

// Each request's bytes, named once: a request is made only of these pieces
// (and a level's digits), so the bound below, built from all of them, holds
// for every request there is, and a new piece cannot be left out of it.
enum peca : unsigned char {
    salva_cursor, restaura_cursor, apaga_ate_o_fim,
    pede_atributos, pede_meta, pede_nivel, pede_kitty,  // queries: the device attributes, DECRQM 1036, the level, kitty's flags
    liga_meta, desliga_meta, empurra_kitty, tira_kitty,
    nivel_2, nivel_de, fim_do_nivel, nivel_inicial,     // CSI > 4 ; then the digits and 'm'; CSI > 4 m: the initial level
    pecas
};
constexpr const char* bytes_das_pecas[pecas] = {
    "\x1b" "7", "\x1b" "8", "\x1b[K",
    "\x1b[c", "\x1b[?1036$p", "\x1b[?4m", "\x1b[?u",
    "\x1b[?1036h", "\x1b[?1036l", "\x1b[>1u", "\x1b[<u",
    "\x1b[>4;2m", "\x1b[>4;", "m", "\x1b[>4m",
};

// The flags pushed, and the level set: a mark's answer puts the mode in
// force only with these.
constexpr int flags_kitty = 1;
constexpr int nivel_pedido = 2;

constexpr std::size_t tamanho(const char* s) { return std::char_traits<char>::length(s); }
constexpr std::size_t todas_as_pecas()
{
    std::size_t n = 0;
    for (const char* b : bytes_das_pecas) n += tamanho(b);
    return n;
}
// Every piece once, and a level of the most digits: more than any request
// holds. (At run time a request that did not fit is marked `incompleto`,
// which the tests check on every request they make.)
static_assert(todas_as_pecas() + maximo_digitos_nivel <= tamanho_maximo_pedido);

void acrescenta(pedido_terminal& p, const char* texto, std::size_t k)
{
    if (p.n + k > sizeof p.bytes) {
        p.incompleto = true;
        return;
    }
    std::memcpy(p.bytes + p.n, texto, k);
    p.n += k;
}

void acrescenta(pedido_terminal& p, peca pedaco)
{
    const char* b = bytes_das_pecas[pedaco];
    acrescenta(p, b, tamanho(b));
}

// A part of the request: its bytes, and where they end.
void acrescenta(pedido_terminal& p, parte_pedido parte, peca pedaco)
{
    acrescenta(p, pedaco);
    p.fim[parte] = p.n;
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
    if (p.n == inicio + tamanho(bytes_das_pecas[salva_cursor])) p.n = inicio;
    else acrescenta(p, restaura_cursor);
}

// A query whose answer is now owed, asked at `agora_ms`.
void pede(pedido_terminal& p, estado_modos& e, parte_pedido parte, peca consulta, devidas& d, long long agora_ms)
{
    acrescenta(p, parte, consulta);
    ++d.pedidas;
    e.ultimo_pedido_ms = agora_ms;
}

bool em_falta(const devidas& d) { return d.recebidas < d.pedidas; }

// The queries' closing answer is in: what they told is all there is to know.
bool respostas_completas(const estado_modos& e) { return e.consultado && e.atributos.recebidas > 0; }

// The answers to the queries: after the queries, before their closing
// device-attributes answer.
bool na_janela_das_respostas(const estado_modos& e) { return e.consultado && e.atributos.recebidas == 0; }

// Once the queries' closing answer is in: 1036 set where it was told
// reset, kitty's protocol where it answered, modifyOtherKeys level 2 where
// it did not; each with its mark where the decoder must know of it.
void toma_modos_das_respostas(pedido_terminal& p, estado_modos& e, long long agora_ms)
{
    if (!respostas_completas(e)) return;
    if (e.meta_informado && e.meta_anterior == 2 && !e.meta_posto) {
        acrescenta(p, parte_meta, liga_meta);
        e.meta_posto = true;
    }
    if (e.tem_kitty && !e.kitty_empurrado) {
        acrescenta(p, parte_kitty, empurra_kitty);
        e.kitty_empurrado = true;
        e.kitty_confirmado = false;
        pede(p, e, parte_marca_kitty, pede_kitty, e.marcas_kitty, agora_ms);
    }
    if (!e.tem_kitty && !e.nivel_2_posto) {
        acrescenta(p, parte_nivel, nivel_2);
        e.nivel_2_posto = true;
        e.nivel_2_confirmado = false;
        if (e.nivel_informado) pede(p, e, parte_marca_nivel, pede_nivel, e.marcas_nivel, agora_ms);
    }
}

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

// A mark's answer, if one is owed: true when it answers the last mark
// asked for, whose value then says whether the mode is in force.
bool responde_marca(devidas& d)
{
    if (!em_falta(d)) return false;
    return ++d.recebidas == d.pedidas;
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
    if (!e.pede) return p;
    const std::size_t inicio = abre_embrulho(p);
    toma_modos_das_respostas(p, e, agora_ms);
    fecha_embrulho(p, inicio);
    return p;
}

bool modos_a_consultar(const estado_modos& e) { return e.pede && !e.consultado; }

pedido_terminal modos_ao_esperar(estado_modos& e, long long agora_ms)
{
    pedido_terminal p;
    if (!modos_a_consultar(e)) return p;
    // 1036 and the modifyOtherKeys level as they are, kitty's protocol, and
    // the device attributes last: every terminal answers them, in order,
    // so their answer says that no other answer is still to come.
    const std::size_t inicio = abre_embrulho(p);
    acrescenta(p, pede_meta);
    acrescenta(p, pede_nivel);
    acrescenta(p, pede_kitty);
    pede(p, e, parte_atributos, pede_atributos, e.atributos, agora_ms);
    fecha_embrulho(p, inicio);
    acrescenta(p, apaga_ate_o_fim);
    e.consultado = true;
    return p;
}

pedido_terminal modos_na_resposta(estado_modos& e, const resposta_lida& r, bool toma, long long agora_ms)
{
    pedido_terminal p;
    const bool na_janela = na_janela_das_respostas(e);
    switch (r.tipo) {
    case resposta_terminal::atributos: {
        if (!em_falta(e.atributos)) return p;  // none owed: not ours
        ++e.atributos.recebidas;
        if (!toma || !e.pede) return p;
        const std::size_t inicio = abre_embrulho(p);
        toma_modos_das_respostas(p, e, agora_ms);
        fecha_embrulho(p, inicio);
        return p;
    }
    case resposta_terminal::protocolo_kitty:
        if (na_janela) e.tem_kitty = true;
        else if (responde_marca(e.marcas_kitty)) e.kitty_confirmado = r.valor == flags_kitty;
        return p;
    case resposta_terminal::nivel_outras_teclas:
        if (na_janela) guarda_nivel(e, r.bytes, r.n);
        else if (responde_marca(e.marcas_nivel)) e.nivel_2_confirmado = r.valor == nivel_pedido;
        return p;
    case resposta_terminal::meta_com_escape:
        if (na_janela) {
            e.meta_informado = true;
            e.meta_anterior = r.valor;
        }
        return p;
    default:
        return p;
    }
}

pedido_terminal modos_ao_devolver(estado_modos& e)
{
    pedido_terminal p;
    p.volta = true;
    const std::size_t inicio = abre_embrulho(p);
    if (e.kitty_empurrado) acrescenta(p, parte_kitty, tira_kitty);
    if (e.nivel_2_posto) {
        // The level the terminal told, digit for digit; where it told none,
        // no value, which resets the resource to the terminal's own
        // initial value.
        if (e.nivel_informado) {
            acrescenta(p, nivel_de);
            acrescenta(p, e.nivel_anterior, e.digitos_nivel);
            acrescenta(p, parte_nivel, fim_do_nivel);
        } else {
            acrescenta(p, parte_nivel, nivel_inicial);
        }
    }
    // Set only where the terminal told it was reset.
    if (e.meta_posto) acrescenta(p, parte_meta, desliga_meta);
    fecha_embrulho(p, inicio);
    e.kitty_empurrado = false;
    e.nivel_2_posto = false;
    e.meta_posto = false;
    return p;
}

void modos_escritos(estado_modos& e, const pedido_terminal& p, std::size_t escritos)
{
    const auto nao_foi = [&](parte_pedido parte) { return p.fim[parte] > escritos; };
    // What a request did not get across is as it was before it.
    const bool mudou = !p.volta;
    if (nao_foi(parte_meta)) e.meta_posto = !mudou;
    if (nao_foi(parte_kitty)) e.kitty_empurrado = !mudou;
    if (nao_foi(parte_nivel)) e.nivel_2_posto = !mudou;
    // A query that did not go out is owed no answer.
    if (nao_foi(parte_atributos)) --e.atributos.pedidas;
    if (nao_foi(parte_marca_kitty)) --e.marcas_kitty.pedidas;
    if (nao_foi(parte_marca_nivel)) --e.marcas_nivel.pedidas;
}

int modos_espera_restante_ms(const estado_modos& e, long long agora_ms)
{
    if (!em_falta(e.atributos) && !em_falta(e.marcas_kitty) && !em_falta(e.marcas_nivel)) return 0;
    const long long resta = e.ultimo_pedido_ms + espera_respostas_ms - agora_ms;
    return resta <= 0 ? 0 : resta > espera_respostas_ms ? espera_respostas_ms : int(resta);
}

modos_em_vigor modos_do_decodificador(const estado_modos& e, long long agora_ms, int esperado_ms)
{
    modos_em_vigor m;
    m.outras_teclas_2 = e.nivel_2_posto && e.nivel_informado && e.nivel_2_confirmado;
    m.protocolo_kitty = e.kitty_empurrado && e.kitty_confirmado;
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

} // namespace bissextos::interno
