// The marks of Ctrl+C events in the Windows console's queue, and which of
// the processes on one console a Ctrl+C event is for. Every process on a
// console gets every event; the key 3 is the one process's that reads the
// keys at that moment, so only that one marks it: the last to claim the
// console's events (by taking the key mode, or waiting for a key), or, if
// none that claimed is still running, any in key mode. The claim is shared
// between the console's processes by a name that the console's window
// gives; where it has none, every process in key mode marks its own.
// Internal to the Windows console.
#pragma once

#include "registro_tecla.h"

#include <windows.h>

namespace bissextos::interno {

// This process's mark and its share of the console's claim: once, when
// the console is opened; and given back when it is closed.
void prepara_marcas();
void fecha_marcas();

// This process reads the console's keys from now on; and no longer does.
void reivindica_eventos();
void larga_eventos();

// In the control handler: whether a Ctrl+C event is this process's to
// mark.
bool eventos_sao_meus();

// This process's mark written into the console's queue, where the event
// came (its three records at once, so that nothing comes between them).
void escreve_marca(HANDLE entrada);

// The `n` records at `r`, from the `k`th on, as this process's mark.
leitura_marca marca_em(const INPUT_RECORD* r, DWORD n, DWORD k);

} // namespace bissextos::interno
