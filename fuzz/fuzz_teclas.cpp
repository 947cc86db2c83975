// Arbitrary bytes, cuts and waits for the decoder. Beside crashes and
// undefined behaviour, it checks that every call makes progress, that
// nothing waits once the window is full or the time is up, that every key
// is well formed, and that without waits the codes do not depend on where
// the bytes were cut.
#include "alimenta.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>

namespace {

[[noreturn]] void quebrou(const char* onde, const std::string& falha)
{
    std::fprintf(stderr, "%s: %s\n", onde, falha.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho)
{
    FuzzedDataProvider fonte(dados, tamanho);
    const unsigned char apagar = fonte.PickValueInArray<unsigned char>({127, 8, 0});
    const std::size_t n_cortes = fonte.ConsumeIntegralInRange<std::size_t>(0, 16);
    std::vector<std::size_t> cortes;
    std::vector<int> esperas;
    for (std::size_t k = 0; k < n_cortes; ++k) {
        cortes.push_back(fonte.ConsumeIntegralInRange<std::size_t>(0, 4096));
        esperas.push_back(fonte.PickValueInArray<int>({0, 1, 24, 25, 26, 499, 500, 501, 100000}));
    }
    std::sort(cortes.begin(), cortes.end());
    const std::string bytes = fonte.ConsumeRemainingBytesAsString();

    resultado_alimentacao junto = alimenta(bytes, {}, apagar);
    if (!junto.falha.empty()) quebrou("at once", junto.falha);

    resultado_alimentacao cortado = alimenta(bytes, cortes, apagar);
    if (!cortado.falha.empty()) quebrou("in pieces", cortado.falha);
    if (cortado.codigos != junto.codigos) quebrou("in pieces", "codes differ from the bytes at once");

    // With time between the pieces the codes may differ (an Escape that
    // waited is an Escape), but every promise still holds.
    resultado_alimentacao com_tempo = alimenta(bytes, cortes, apagar, esperas);
    if (!com_tempo.falha.empty()) quebrou("with waits", com_tempo.falha);
    return 0;
}
