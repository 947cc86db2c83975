// What the key inspector is told of each decision the terminal decoder
// took: the key, the bytes that made it, and what was passed over before
// it. Pure; kept by the POSIX console's main flow only, and only once the
// inspector asked (it costs a copy of each key's bytes).
#pragma once

#include "fila_bytes.h"
#include "inspetor.h"
#include "teclas.h"

#include <vector>

namespace bissextos::interno {

struct registro_inspetor {
    bool ligada = false;
    origem_da_tecla ultima;                 // the key last decoded, and what came before it
    std::vector<passado_por_cima> passados; // passed over since the last key
};

// The decision `r`, taken on `bytes` that came as `vinda` says, kept: the
// caller asks only when the inspector is on (`ligada`).
void registra_decisao(registro_inspetor& ri, const leitura_tecla& r, const unsigned char* bytes,
                      vinda_dos_bytes vinda);

} // namespace bissextos::interno
