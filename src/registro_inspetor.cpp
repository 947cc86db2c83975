#include "registro_inspetor.h"

#include <algorithm>

namespace bissextos::interno {

namespace {

// What a line of the inspector keeps of bytes passed over, and how many
// such lines come before a key at most.
constexpr std::size_t bytes_guardados = 256;
constexpr std::size_t passados_guardados = 64;

} // namespace

void registra_decisao(registro_inspetor& ri, const leitura_tecla& r, const unsigned char* bytes,
                      vinda_dos_bytes vinda)
{
    const std::string lidos(reinterpret_cast<const char*>(bytes), std::min(r.consumidos, bytes_guardados));
    if (r.tipo == tipo_leitura::nada) {
        if (ri.passados.size() < passados_guardados)
            ri.passados.push_back({lidos, r.consumidos, r.resposta != resposta_terminal::nenhuma});
        return;
    }
    ri.ultima = {};  // (its codes are getch's, as the inspector reads them)
    ri.ultima.bytes = lidos;
    ri.ultima.leituras = vinda.leituras;
    ri.ultima.intervalo_ms = vinda.intervalo_ms;
    ri.ultima.antes.swap(ri.passados);
    ri.passados.clear();
}

} // namespace bissextos::interno
