// The requests to a POSIX terminal (the keyboard modes' bytes that
// modos_teclado.h gives), written on a descriptor of their own that never
// blocks. Internal to the POSIX console.
#pragma once

#include "modos_teclado.h"
#include "tempo_posix.h"

namespace bissextos::interno {

// The descriptor for requests (sem_terminal: none, and nothing is asked),
// and its end.
void abre_pedidos(int fd);
bool pedidos_abertos();
void fecha_pedidos();

// Writes a request to the terminal; safe inside a handler, which first
// writes what is left of a request the main flow was writing. A handler
// waits at most 150 ms for a terminal that takes nothing; the main flow,
// which writes with the handled signals blocked, lets them in while it
// waits. Returns how many of the request's bytes the terminal took (a
// handler that came meanwhile may have written some of them, or given up on
// them).
// Every request after one the terminal took only in part (its parser may
// be inside one of our sequences) begins with CAN, which ends it; an empty
// request writes that CAN alone.
std::size_t escreve_no_terminal(const pedido_terminal& pedido);

// The CAN owed after a request taken in part, written now if one is owed
// (the end, where nothing else may be written): the main flow's.
void termina_pedido_cortado();

} // namespace bissextos::interno
