/*
 * Writes and recognises this process's mark among console input records, and settles which process
 * sharing a console window owns the events. prepara_marcas must run first: it fills the mark and
 * the identity the other functions use, and maps the shared claim. Claiming, releasing and testing
 * then work on that one 64-bit value with interlocked calls, where zero means no claim. Without
 * the mapping, claims do nothing and eventos_sao_meus answers true.
 */
#include "marcas_windows.h"

#include <cstdint>

namespace bissextos::interno {

namespace {

struct estado_marcas {
    marca_evento minha{};                 // this process's mark
    LONG64 eu = 0;                        // this process, as the claim names it
    HANDLE mapa = nullptr;                // the console's shared claim, or none
    volatile LONG64* leitor = nullptr;    // which process claims the events: id << 32 | its creation time's low half
};

estado_marcas marcas;

std::uint64_t criado_em(HANDLE processo)
{
    FILETIME criado, fim, nucleo, usuario;
    if (!GetProcessTimes(processo, &criado, &fim, &nucleo, &usuario)) return 0;
    return (std::uint64_t(criado.dwHighDateTime) << 32) | criado.dwLowDateTime;
}

LONG64 processo_como_leitor(DWORD id, std::uint64_t criado)
{
    // Id 0x1234 created at 0x01DA000055667788 gives 0x0000123455667788.
    return LONG64((std::uint64_t(id) << 32) | std::uint32_t(criado));
}

// Whether the process a claim names still runs: one that ended, or whose
// id another process has now, claims nothing.
bool ainda_roda(LONG64 leitor)
{
    const DWORD id = DWORD(std::uint64_t(leitor) >> 32);
    HANDLE p = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, id);
    if (!p) return false;
    // The zero timeout makes this a check, not a wait: WAIT_TIMEOUT means the process has not
    // ended.
    const bool roda = WaitForSingleObject(p, 0) == WAIT_TIMEOUT && processo_como_leitor(id, criado_em(p)) == leitor;
    CloseHandle(p);
    return roda;
}

} // namespace

void prepara_marcas()
{
    const std::uint64_t criado = criado_em(GetCurrentProcess());
    marcas.minha = marca_do_processo(GetCurrentProcessId(), criado);
    marcas.eu = processo_como_leitor(GetCurrentProcessId(), criado);
    const HWND janela = GetConsoleWindow();
    if (!janela) return;
    wchar_t nome[64] = L"Local\\bissextos-leitor-";
    std::size_t k = 0;
    while (nome[k]) ++k;
    // Sixteen hex digits of the window handle, highest first, so processes on the same console
    // window build the same name. With the 23-character prefix and the terminator, 40 of the 64
    // places are used.
    for (int d = 60; d >= 0; d -= 4) nome[k++] = L"0123456789abcdef"[(std::uint64_t(std::uintptr_t(janela)) >> d) & 15];
    nome[k] = 0;
    marcas.mapa = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(LONG64), nome);
    if (!marcas.mapa) return;
    void* vista = MapViewOfFile(marcas.mapa, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(LONG64));
    if (!vista) {
        CloseHandle(marcas.mapa);
        marcas.mapa = nullptr;
        return;
    }
    marcas.leitor = static_cast<volatile LONG64*>(vista);
}

void fecha_marcas()
{
    larga_eventos();
    if (marcas.leitor) UnmapViewOfFile(const_cast<LONG64*>(marcas.leitor));
    if (marcas.mapa) CloseHandle(marcas.mapa);
    marcas.leitor = nullptr;
    marcas.mapa = nullptr;
}

void reivindica_eventos()
{
    if (marcas.leitor) InterlockedExchange64(marcas.leitor, marcas.eu);
}

void larga_eventos()
{
    // Cleared only while it still holds this process's claim, so one made since by another process
    // stays.
    if (marcas.leitor) InterlockedCompareExchange64(marcas.leitor, 0, marcas.eu);
}

bool eventos_sao_meus()
{
    if (!marcas.leitor) return true;
    // Exchanging 0 for 0 changes nothing and serves as an atomic read.
    const LONG64 quem = InterlockedCompareExchange64(marcas.leitor, 0, 0);
    return quem == marcas.eu || quem == 0 || !ainda_roda(quem);
}

void escreve_marca(HANDLE entrada)
{
    INPUT_RECORD registros[3] = {};
    for (int k = 0; k < 3; ++k) {
        registros[k].EventType = MENU_EVENT;
        registros[k].Event.MenuEvent.dwCommandId = marcas.minha.comandos[k];
    }
    DWORD escritos = 0;
    WriteConsoleInputW(entrada, registros, 3, &escritos);
}

leitura_marca marca_em(const INPUT_RECORD* r, DWORD n, DWORD k)
{
    long long comandos[3];
    std::size_t vistos = 0;
    for (; vistos < 3 && k + vistos < n; ++vistos) {
        const INPUT_RECORD& x = r[k + vistos];
        // Command ids are unsigned 32-bit values, so -1 can equal none of them.
        comandos[vistos] = x.EventType == MENU_EVENT ? (long long)x.Event.MenuEvent.dwCommandId : -1;
    }
    return le_marca(comandos, vistos, marcas.minha);
}

} // namespace bissextos::interno
