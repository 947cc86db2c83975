#include "fila_bytes.h"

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
        if (c.ate > de) c.ate = c.ate - de > k ? c.ate - k : de;
        if (c.ate <= antes) continue;
        f.chegadas[ficam++] = c;
        antes = c.ate;
    }
    f.n_chegadas = ficam;
}

} // namespace

unsigned char* fila_prepara_leitura(fila_bytes& f)
{
    if (f.ini > 0) {
        std::memmove(f.buf, f.buf + f.ini, f.fim - f.ini);
        f.fim -= f.ini;
        f.base += f.ini;
        f.ini = 0;
    }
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
    std::memmove(f.chegadas, f.chegadas + fora, std::size_t(f.n_chegadas - fora) * sizeof f.chegadas[0]);
    f.n_chegadas -= fora;
}

long long fila_chegada_da_frente(const fila_bytes& f)
{
    // (Bytes wait exactly when an arrival is kept: the arrivals go with the
    // bytes they brought.)
    return f.n_chegadas > 0 ? f.chegadas[0].ms : f.ultima_chegada_ms;
}

std::size_t fila_juntos(const fila_bytes& f, std::size_t desde, int ms)
{
    const unsigned long long de = f.base + f.ini + desde;
    int i = 0;
    while (i < f.n_chegadas && f.chegadas[i].ate <= de) ++i;
    if (i == f.n_chegadas) return 0;
    const long long primeiro = f.chegadas[i].ms;
    unsigned long long ate = de;
    for (; i < f.n_chegadas && f.chegadas[i].ms <= primeiro + ms; ++i) ate = f.chegadas[i].ate;
    return std::size_t(ate - de);
}

int fila_esperado_ms(const fila_bytes& f, long long agora_ms)
{
    const long long ms = agora_ms - fila_chegada_da_frente(f);
    return ms < 0 ? 0 : ms > INT_MAX ? INT_MAX : int(ms);
}

vinda_dos_bytes fila_vinda(const fila_bytes& f, std::size_t k)
{
    vinda_dos_bytes v;
    const unsigned long long de = f.base + f.ini, ate = de + k;
    long long primeira = 0;
    for (int i = 0; i < f.n_chegadas && k > 0; ++i) {
        if (f.chegadas[i].ate <= de) continue;
        if (v.leituras++ == 0) primeira = f.chegadas[i].ms;
        v.intervalo_ms = f.chegadas[i].ms - primeira;
        if (f.chegadas[i].ate >= ate) break;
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
