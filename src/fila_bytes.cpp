#include "fila_bytes.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace bissextos::interno {

namespace {

// The bytes at buf[pos, pos + k) taken out, those after them moved down,
// and the arrivals with them: an arrival left holding no byte (all it
// brought was taken out) goes, or the next bytes read would be dated by it.
void tira(fila_bytes& f, std::size_t pos, std::size_t k)
{
    std::memmove(f.buf + pos, f.buf + pos + k, f.fim - pos - k);
    f.fim -= k;
    const unsigned long long de = f.base + pos;
    unsigned long long antes = f.base + f.ini;
    int ficam = 0;
    for (int i = 0; i < f.n_chegadas; ++i) {
        chegada c = f.chegadas[i];
        c.ate -= std::min(std::max(c.ate, de) - de, (unsigned long long)k);  // by the bytes it had in the gap
        if (c.ate <= antes) continue;
        f.chegadas[ficam++] = c;
        antes = c.ate;
    }
    f.n_chegadas = ficam;
}

// The first arrival that brought a byte at or past `de` (they are in
// order), or the end of the arrivals.
const chegada* primeira_depois_de(const fila_bytes& f, unsigned long long de)
{
    return std::partition_point(f.chegadas, f.chegadas + f.n_chegadas, [de](const chegada& c) { return c.ate <= de; });
}

} // namespace

unsigned char* fila_prepara_leitura(fila_bytes& f)
{
    std::memmove(f.buf, f.buf + f.ini, f.fim - f.ini);
    f.fim -= f.ini;
    f.base += f.ini;
    f.ini = 0;
    return f.buf + f.fim;
}

void fila_chegaram(fila_bytes& f, std::size_t k, long long agora_ms)
{
    if (k == 0) return;  // a read of nothing brought nothing to date
    f.fim += k;
    f.ultima_chegada_ms = agora_ms;
    const chegada c{f.base + f.fim, agora_ms};
    // Past the last slot the newest bytes join the last arrival: they are
    // only taken for older than they are.
    if (f.n_chegadas < maximo_chegadas) f.chegadas[f.n_chegadas++] = c;
    else f.chegadas[maximo_chegadas - 1].ate = c.ate;
}

void fila_consome(fila_bytes& f, std::size_t k)
{
    f.ini += k;
    int fora = 0;
    while (fora < f.n_chegadas && f.chegadas[fora].ate <= f.base + f.ini) ++fora;
    if (fora == 0) return;
    std::memmove(f.chegadas, f.chegadas + fora, std::size_t(f.n_chegadas - fora) * sizeof(chegada));
    f.n_chegadas -= fora;
}

long long fila_chegada_da_frente(const fila_bytes& f)
{
    // (Bytes wait exactly when an arrival is kept: the arrivals go with the
    // bytes they brought.) With none, the wait inside a sequence whose bytes
    // so far were all decoded counts from the last of them.
    return f.n_chegadas > 0 ? f.chegadas[0].ms : f.ultima_chegada_ms;
}

std::size_t fila_juntos(const fila_bytes& f, std::size_t desde, int ms)
{
    const unsigned long long de = f.base + f.ini + desde;
    const chegada* fim = f.chegadas + f.n_chegadas;
    const chegada* c = primeira_depois_de(f, de);
    unsigned long long ate = de;
    for (const chegada* p = c; p != fim && p->ms <= c->ms + ms; ++p) ate = p->ate;
    return std::size_t(ate - de);
}

int fila_esperado_ms(const fila_bytes& f, long long agora_ms)
{
    return int(std::clamp<long long>(agora_ms - fila_chegada_da_frente(f), 0, INT_MAX));
}

vinda_dos_bytes fila_vinda(const fila_bytes& f, std::size_t k)
{
    vinda_dos_bytes v;
    if (k == 0) return v;
    const unsigned long long de = f.base + f.ini, ate = de + k;
    const chegada* fim = f.chegadas + f.n_chegadas;
    const chegada* c = primeira_depois_de(f, de);
    for (const chegada* p = c; p != fim; ++p) {
        ++v.leituras;
        v.intervalo_ms = p->ms - c->ms;
        if (p->ate >= ate) break;
    }
    return v;
}

bool tira_respostas(fila_bytes& f, std::size_t& pos, pendencia& pendente, unsigned char apagar, estado_modos& e,
                    long long agora_ms)
{
    while (f.ini + pos < f.fim) {
        const std::size_t em = f.ini + pos;
        const modos_em_vigor m = modos_do_decodificador(e, agora_ms, 0);
        const leitura_tecla r = decodifica_tecla(f.buf + em, f.fim - em, 0, apagar, pendente, m,
                                                 fila_juntos(f, pos, espera_escape_ms));
        if (r.tipo == tipo_leitura::falta) return false;
        pendente = r.pendente;
        if (r.resposta == resposta_terminal::nenhuma) {
            pos += r.consumidos;
            continue;
        }
        modos_na_resposta(e, resposta_de(r, f.buf + em), false, agora_ms);
        tira(f, em, r.consumidos);
    }
    return true;
}

} // namespace bissextos::interno
