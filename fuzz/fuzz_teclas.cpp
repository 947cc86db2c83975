// Arbitrary bytes, cuts and waits for the decoder. Beside crashes and
// undefined behaviour, it checks that every call makes progress, that
// nothing waits once the window is full or the time is up, that every key
// is well formed, and that without waits the codes do not depend on where
// the bytes were cut; and that the end's wait for answers keeps the keys.
#include "alimenta.h"
#include "fila_bytes.h"
#include "mapa_console.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <fuzzer/FuzzedDataProvider.h>

namespace {

[[noreturn]] void quebrou(const char* onde, const std::string& falha)
{
    std::fprintf(stderr, "%s: %s\n", onde, falha.c_str());
    std::abort();
}

// The end's wait over the same bytes in the same pieces, on a terminal
// that owes its answers: it ends, it only ever takes whole runs out (what
// stays is the bytes in their order, less some), it never reaches past
// what it was given, and every arrival it keeps holds bytes.
void fim_sobre(const std::string& bytes, const std::vector<std::size_t>& cortes, unsigned char apagar)
{
    static fila_bytes f;
    f = fila_bytes{};
    estado_modos e;
    e.pede = true;
    modos_ao_esperar(e, 0);
    std::size_t pos = 0, de = 0;
    pendencia pendente = pendencia::nenhuma;
    std::vector<std::size_t> ate = cortes;
    ate.push_back(bytes.size());
    long long ms = 1;
    for (std::size_t c : ate) {
        c = std::min(std::max(c, de), bytes.size());
        if (c - de > fila_livre(f)) c = de + fila_livre(f);
        unsigned char* onde = fila_prepara_leitura(f);
        bytes.copy(reinterpret_cast<char*>(onde), c - de, de);
        fila_chegaram(f, c - de, ms++);
        de = c;
        tira_respostas(f, pos, pendente, apagar, e, ms);
        if (f.ini + pos > f.fim) quebrou("the end's wait", "its position past the bytes");
        unsigned long long antes = f.base + f.ini;
        for (int i = 0; i < f.n_chegadas; ++i) {
            if (f.chegadas[i].ate <= antes) quebrou("the end's wait", "an arrival that holds no byte");
            antes = f.chegadas[i].ate;
        }
        if (f.ini < f.fim && (f.n_chegadas == 0 || antes != f.base + f.fim))
            quebrou("the end's wait", "bytes no arrival holds");
    }
    const std::string resta(reinterpret_cast<const char*>(f.buf + f.ini), f.fim - f.ini);
    std::size_t j = 0;
    for (std::size_t i = 0; i < de && j < resta.size(); ++i)
        if (bytes[i] == resta[j]) ++j;
    if (j != resta.size()) quebrou("the end's wait", "what stays is not the bytes in their order");
}

// A Linux console's keymap with the strings a keymap may give its keys:
// the kernel's own, a string inside another, forms no terminal sends, an
// answer's shape, a lone ESC [.
const mapa_console& mapa_de_amostra()
{
    static const mapa_console m = [] {
        const char* cadeias[] = {"\x1b[[A", "\x1b[25~", "\x1b[2", "\x1b[25;5~", "\x1bOP", "\x1b[?1;2c",
                                 "\x1b[", "\x1b\x1b[A", "\x1b[1;2P", "\x1b[M"};
        entrada_mapa entradas[std::size(cadeias)];
        for (std::size_t i = 0; i < std::size(cadeias); ++i) {
            entradas[i].tecla = static_cast<unsigned char>(i);
            entradas[i].mods = int(i % 3);
            entradas[i].simbolo = static_cast<unsigned short>(tipo_funcao << 8 | i);
            entradas[i].tamanho = std::strlen(cadeias[i]);
            std::memcpy(entradas[i].cadeia, cadeias[i], entradas[i].tamanho);
        }
        return monta_mapa_console(entradas, std::size(cadeias));
    }();
    return m;
}

// A sequence broken off by a control byte, or never ended: every byte that
// came is given back as the key it is alone, Alt+[ or Alt+O first. (Not for
// ESC [ ? / > / =, whose bytes that come with it are an answer's broken part.)
void devolucao_sobre(FuzzedDataProvider& fonte, unsigned char apagar)
{
    const bool colchete = fonte.ConsumeBool();
    std::string bytes = colchete ? "\x1b[" : "\x1bO";
    const std::size_t n = fonte.ConsumeIntegralInRange<std::size_t>(0, 8);
    for (std::size_t k = 0; k < n; ++k) {
        unsigned char b = fonte.ConsumeIntegralInRange<unsigned char>(0x30, 0x3f);
        if (k == 0 && colchete && (b == '?' || b == '>' || b == '=')) b = '1';
        bytes += char(b);
    }
    const bool quebra = fonte.ConsumeBool();
    if (quebra) {
        unsigned char c = fonte.ConsumeIntegralInRange<unsigned char>(0x00, 0x1f);
        if (c == 0x1b) c = 0x1a;
        bytes += char(c);
    }
    std::vector<int> esperado = {0, colchete ? 26 : 24};
    for (std::size_t i = 2; i < bytes.size(); ++i) {
        const resultado_alimentacao so = alimenta(bytes.substr(i, 1), {}, apagar);
        esperado.insert(esperado.end(), so.codigos.begin(), so.codigos.end());
    }
    const resultado_alimentacao r = alimenta(bytes, {}, apagar);
    if (!r.falha.empty()) quebrou("given back", r.falha);
    if (r.codigos != esperado) quebrou("given back", "the keys are not the bytes that came");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho)
{
    FuzzedDataProvider fonte(dados, tamanho);
    const unsigned char apagar = fonte.PickValueInArray<unsigned char>({127, 8, 0});
    if (fonte.ConsumeBool()) {
        devolucao_sobre(fonte, apagar);
        return 0;
    }
    const std::size_t n_cortes = fonte.ConsumeIntegralInRange<std::size_t>(0, 16);
    std::vector<std::size_t> cortes;
    std::vector<int> esperas;
    for (std::size_t k = 0; k < n_cortes; ++k) {
        cortes.push_back(fonte.ConsumeIntegralInRange<std::size_t>(0, 4096));
        esperas.push_back(fonte.PickValueInArray<int>({0, 1, 24, 25, 26, 499, 500, 501, 100000}));
    }
    std::sort(cortes.begin(), cortes.end());
    modos_em_vigor modos;
    modos.console_linux = fonte.ConsumeBool();
    if (fonte.ConsumeBool()) modos.mapa = &mapa_de_amostra();
    const std::string bytes = fonte.ConsumeRemainingBytesAsString();

    resultado_alimentacao junto = alimenta(bytes, {}, apagar, {}, modos);
    if (!junto.falha.empty()) quebrou("at once", junto.falha);

    resultado_alimentacao cortado = alimenta(bytes, cortes, apagar, {}, modos);
    if (!cortado.falha.empty()) quebrou("in pieces", cortado.falha);
    if (cortado.codigos != junto.codigos) quebrou("in pieces", "codes differ from the bytes at once");

    // With time between the pieces the codes may differ (an Escape that
    // waited is an Escape), but every promise still holds.
    resultado_alimentacao com_tempo = alimenta(bytes, cortes, apagar, esperas, modos);
    if (!com_tempo.falha.empty()) quebrou("with waits", com_tempo.falha);

    fim_sobre(bytes, cortes, apagar);
    return 0;
}
