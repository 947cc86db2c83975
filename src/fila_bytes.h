// The bytes read from a terminal and not yet decoded, with when each read
// came, and what the end does with them. Pure: no descriptor and no clock
// (times come in from the caller); the POSIX console reads into it.
//
// The wait for the rest of a key counts from the arrival of the key's first
// byte, so each read's arrival is kept beside the bytes. The end's wait for
// answers (tira_respostas) takes the terminal's answers out from among the
// keys, and keeps the keys, in order, for a later getch.
#pragma once

#include "modos_teclado.h"
#include "teclas.h"

#include <cstddef>

namespace bissextos::interno {

// When bytes came: those before `ate` (counted from the first byte ever
// taken in) by `ms`.
struct chegada {
    unsigned long long ate;
    long long ms;
};
inline constexpr int maximo_chegadas = 64;

struct fila_bytes {
    unsigned char buf[4 * janela_decodificador];
    std::size_t ini = 0, fim = 0;              // the bytes not yet decoded: buf[ini, fim)
    unsigned long long base = 0;               // bytes taken in before buf[0] (only differences count)
    chegada chegadas[maximo_chegadas] = {};    // of the bytes not yet decoded, oldest first
    int n_chegadas = 0;
    long long ultima_chegada_ms = 0;           // when the last read came
};
static_assert(sizeof(fila_bytes::buf) >= janela_decodificador);

// Room for the next read: the bytes not yet decoded moved to the front.
// Returns where the read goes; `fila_livre` bytes fit there.
unsigned char* fila_prepara_leitura(fila_bytes& f);
inline std::size_t fila_livre(const fila_bytes& f) { return sizeof f.buf - f.fim; }

// `k` bytes were read where fila_prepara_leitura said, at `agora_ms`.
void fila_chegaram(fila_bytes& f, std::size_t k, long long agora_ms);

// The `k` bytes at the front are decoded: the arrivals they used go.
void fila_consome(fila_bytes& f, std::size_t k);

// When the first byte not yet decoded came; with none, the last arrival.
long long fila_chegada_da_frente(const fila_bytes& f);
// How many bytes, from the one `desde` bytes past the first not yet
// decoded, came within `ms` of it.
std::size_t fila_juntos(const fila_bytes& f, std::size_t desde, int ms);
// How long, at `agora_ms`, that byte has waited.
int fila_esperado_ms(const fila_bytes& f, long long agora_ms);

// How the first `k` bytes not yet decoded came: in how many reads, and how
// long from the first of them to the last.
struct vinda_dos_bytes {
    int leituras = 0;
    long long intervalo_ms = 0;
};
vinda_dos_bytes fila_vinda(const fila_bytes& f, std::size_t k);

// The end's wait, one step: from `pos` (an offset from the front, kept
// between calls with `pendente`), every answer the decoder names is told to
// the keyboard modes (no mode is taken now) and taken out of the bytes;
// every key is passed over and stays. True when all the bytes are decided;
// false when the rest of one must still come (the caller waits, reads, and
// calls again).
bool tira_respostas(fila_bytes& f, std::size_t& pos, pendencia& pendente, unsigned char apagar, estado_modos& e,
                    long long agora_ms);

} // namespace bissextos::interno
