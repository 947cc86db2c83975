#include "modos_teclado.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace bissextos::interno {

namespace {

// The bytes of every request that are no mode's own: the wrap around the
// requests, the erase after the queries, the closing query.
constexpr const char salva_cursor[] = "\x1b" "7";
constexpr const char restaura_cursor[] = "\x1b" "8";
constexpr const char apaga_ate_o_fim[] = "\x1b[K";
constexpr const char pede_atributos[] = "\x1b[c";
// The terminal's name and version (XTVERSION), and its secondary device
// attributes: asked only for the key inspector.
constexpr const char pede_versao[] = "\x1b[>q";
constexpr const char pede_atributos_secundarios[] = "\x1b[>c";

const modo_teclado& linha(int i) { return modos_do_teclado[i]; }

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

// Request `o` of mode `i`; for a level's way back, the digits it told
// (`dito`, where the terminal told them).
void acrescenta(pedido_terminal& p, int i, pedido_do_modo o, const estado_de_modo* dito = nullptr)
{
    char b[maior_pedido_de_modo];
    const bool com_digitos = dito && dito->informado;
    acrescenta(p, b, bytes_do_pedido(linha(i), o, b, com_digitos ? dito->digitos : nullptr,
                                     com_digitos ? dito->n_digitos : 0));
}

// The requests between a save and a restore of the cursor: abre_embrulho
// before them, fecha_embrulho after. A wrap with nothing in it is taken
// out again: where nothing is asked, nothing is written.
void abre_embrulho(pedido_terminal& p) { acrescenta(p, salva_cursor); }

void fecha_embrulho(pedido_terminal& p)
{
    if (p.n == sizeof salva_cursor - 1) p.n = 0;
    else acrescenta(p, restaura_cursor);
}

bool em_falta(const devidas& d) { return d.recebidas < d.pedidas; }

// A query whose answer is now owed, asked at `agora_ms`.
void deve(estado_modos& e, devidas& d, long long agora_ms)
{
    ++d.pedidas;
    e.ultimo_pedido_ms = agora_ms;
}

// The queries' closing answer is in: what they told is all there is to know.
bool respostas_completas(const estado_modos& e) { return e.consultado && e.atributos.recebidas > 0; }

// The answers to the queries: after the queries, before their closing
// device-attributes answer.
bool na_janela_das_respostas(const estado_modos& e) { return e.consultado && e.atributos.recebidas == 0; }

// Whether mode `i` is to be set, by what the terminal told: a DEC mode
// where it said reset, kitty's flags where it answered, a level always;
// none where the mode it yields to answered.
bool quer(const estado_modos& e, int i)
{
    const modo_teclado& m = linha(i);
    if (m.cede_a != i && e.modos[m.cede_a].informado) return false;
    const estado_de_modo& s = e.modos[i];
    switch (m.especie) {
    case especie_modo::dec: return s.informado && s.valor == dec_desligado;
    case especie_modo::pilha_kitty: return s.informado;
    case especie_modo::nivel: break;
    }
    return true;  // a level
}

// Once the queries' closing answer is in: every mode wanted set, each with
// its mark where the decoder must know of it and the terminal told how the
// mode stood (a mark the terminal would not answer would keep every ESC
// waiting for nothing).
void toma_modos_das_respostas(pedido_terminal& p, estado_modos& e, long long agora_ms)
{
    if (!respostas_completas(e)) return;
    for (int i = 0; i < modos_conhecidos; ++i) {
        estado_de_modo& s = e.modos[i];
        if (s.posto || !quer(e, i)) continue;
        acrescenta(p, i, pedido_do_modo::muda);
        p.fim_mudanca[i] = p.n;
        s.posto = true;
        s.confirmado = false;
        if (linha(i).fato == fato_decodificador::nenhum || !s.informado) continue;
        acrescenta(p, i, pedido_do_modo::consulta);
        p.fim_marca[i] = p.n;
        deve(e, s.marcas, agora_ms);
    }
}

// What an answer in the queries' window tells of mode `i`: its value, and
// a level's digits as the terminal wrote them (DEL, which a sequence may
// hold anywhere, left out; no digits is the level 0).
void guarda(estado_de_modo& s, const modo_teclado& m, const resposta_lida& r)
{
    s.informado = true;
    s.valor = r.valor;
    if (m.especie != especie_modo::nivel) return;
    std::size_t i = 0;
    while (i < r.n && r.bytes[i] != ';') ++i;
    s.n_digitos = 0;
    // (An answer the decoder names holds at most its window, which the
    // digits' room holds whole: maximo_digitos_nivel.)
    for (++i; i < r.n; ++i) {
        if (r.bytes[i] == 0x7f) continue;
        if (r.bytes[i] < '0' || r.bytes[i] > '9') break;
        s.digitos[s.n_digitos++] = char(r.bytes[i]);
    }
    if (s.n_digitos == 0) s.digitos[s.n_digitos++] = '0';
}

// What the terminal told of itself in the queries' window, from `desde`
// bytes into the answer and `fim` bytes before its end.
void guarda_dito(dito_pelo_terminal& d, const resposta_lida& r, std::size_t desde, std::size_t fim)
{
    d.informado = true;
    d.n = 0;
    for (std::size_t i = desde; i + fim < r.n && d.n < sizeof d.texto; ++i) d.texto[d.n++] = char(r.bytes[i]);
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
    abre_embrulho(p);
    toma_modos_das_respostas(p, e, agora_ms);
    fecha_embrulho(p);
    return p;
}

bool modos_a_consultar(const estado_modos& e) { return e.pede && !e.consultado; }

pedido_terminal modos_ao_esperar(estado_modos& e, long long agora_ms)
{
    pedido_terminal p;
    if (!modos_a_consultar(e)) return p;
    // Each mode as it stands, and the device attributes last: every
    // terminal answers them, in order, so their answer says that no other
    // answer is still to come.
    abre_embrulho(p);
    for (int i = 0; i < modos_conhecidos; ++i) acrescenta(p, i, pedido_do_modo::consulta);
    if (e.pede_identidade) {
        acrescenta(p, pede_versao);
        acrescenta(p, pede_atributos_secundarios);
    }
    acrescenta(p, pede_atributos);
    p.fim_atributos = p.n;
    deve(e, e.atributos, agora_ms);
    fecha_embrulho(p);
    acrescenta(p, apaga_ate_o_fim);
    e.consultado = true;
    return p;
}

pedido_terminal modos_na_resposta(estado_modos& e, const resposta_lida& r, bool toma, long long agora_ms)
{
    pedido_terminal p;
    switch (r.tipo) {
    case resposta_terminal::nenhuma: return p;
    case resposta_terminal::atributos:
        if (!em_falta(e.atributos)) return p;  // none owed: not ours
        ++e.atributos.recebidas;
        if (!toma || !e.pede) return p;
        abre_embrulho(p);
        toma_modos_das_respostas(p, e, agora_ms);
        fecha_embrulho(p);
        return p;
    case resposta_terminal::versao:  // ESC P > | name, then ESC \ or BEL
        if (na_janela_das_respostas(e))
            guarda_dito(e.versao, r, 4, r.bytes[r.n - 1] == '\\' ? 2 : 1);
        return p;
    case resposta_terminal::atributos_secundarios:  // ESC [ > numbers c
        if (na_janela_das_respostas(e)) guarda_dito(e.atributos_secundarios, r, 3, 1);
        return p;
    case resposta_terminal::modo: {  // (by the decoder's rows, r.modo is a row of modos_do_teclado)
        estado_de_modo& s = e.modos[r.modo];
        if (na_janela_das_respostas(e)) guarda(s, linha(r.modo), r);
        else if (responde_marca(s.marcas)) s.confirmado = r.valor == linha(r.modo).valor;
        return p;
    }
    }
    return p;
}

pedido_terminal modos_ao_devolver(estado_modos& e)
{
    pedido_terminal p;
    p.volta = true;
    abre_embrulho(p);
    for (int i = modos_conhecidos - 1; i >= 0; --i) {
        estado_de_modo& s = e.modos[i];
        if (!s.posto) continue;
        acrescenta(p, i, pedido_do_modo::devolve, &s);
        p.fim_mudanca[i] = p.n;
        s.posto = false;
    }
    fecha_embrulho(p);
    return p;
}

void modos_escritos(estado_modos& e, const pedido_terminal& p, std::size_t escritos)
{
    // What a request did not get across is as it was before it.
    const bool mudou = !p.volta;
    for (int i = 0; i < modos_conhecidos; ++i) {
        estado_de_modo& s = e.modos[i];
        if (p.fim_mudanca[i] > escritos) s.posto = !mudou;
        // A query that did not go out is owed no answer.
        if (p.fim_marca[i] > escritos) --s.marcas.pedidas;
    }
    if (p.fim_atributos > escritos) --e.atributos.pedidas;
}

int modos_espera_restante_ms(const estado_modos& e, long long agora_ms)
{
    bool devida = em_falta(e.atributos);
    for (const estado_de_modo& s : e.modos) devida = devida || em_falta(s.marcas);
    if (!devida) return 0;
    const long long resta = e.ultimo_pedido_ms + espera_respostas_ms - agora_ms;
    return resta <= 0 ? 0 : resta > espera_respostas_ms ? espera_respostas_ms : int(resta);
}

modos_em_vigor modos_do_decodificador(const estado_modos& e, long long agora_ms, int esperado_ms)
{
    modos_em_vigor m;
    for (int i = 0; i < modos_conhecidos; ++i) {
        const bool em_vigor = e.modos[i].posto && e.modos[i].confirmado;
        switch (linha(i).fato) {
        case fato_decodificador::nenhum: break;
        case fato_decodificador::protocolo_kitty: m.protocolo_kitty = m.protocolo_kitty || em_vigor; break;
        case fato_decodificador::outras_teclas_2: m.outras_teclas_2 = m.outras_teclas_2 || em_vigor; break;
        }
    }
    m.console_linux = e.console_linux;
    m.mapa = e.mapa_do_console;
    const int resta = modos_espera_restante_ms(e, agora_ms);
    m.respostas_devidas = resta > 0;
    m.resposta_em_cadeia = resta > 0 && e.pede_identidade && e.consultado && e.atributos.recebidas == 0;
    // An ESC as the last byte waits until the answers are in or their time
    // is up, counted from the ESC's arrival.
    if (resta > 0) {
        const long long ate_o_fim = std::min<long long>((long long)esperado_ms + resta, INT_MAX);
        if (ate_o_fim > m.espera_do_escape_ms) m.espera_do_escape_ms = int(ate_o_fim);
    }
    return m;
}

} // namespace bissextos::interno
