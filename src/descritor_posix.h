// The terminal's descriptor on POSIX: opened where select can wait on it
// and where no standard stream can land on it, waited on, and read in
// bulk onto the byte queue. Internal to the POSIX console.
#pragma once

#include "fila_bytes.h"

namespace bissextos::interno {

// No terminal: none was opened (abre_dev_tty's failure), or it was closed.
inline constexpr int sem_terminal = -1;

// /dev/tty opened in `modo` (O_RDWR, or O_WRONLY | O_NONBLOCK), close-on-
// exec, above the standard descriptors, so that a closed standard stream
// stays closed instead of becoming the terminal, and below FD_SETSIZE for
// select. -1 (sem_terminal) when it cannot be.
int abre_dev_tty(int modo);

// How a wait for bytes ended: they came; nothing came (the time is up, or
// a signal came first: the caller looks again at how things stand); or
// the wait failed.
enum class fim_da_espera { bytes, nada, falha };

// Waits up to `ms` for `fd` to have bytes. (p)select, not poll: on some
// systems poll does not take terminal devices at all (macOS answers
// POLLNVAL at once).
fim_da_espera espera_bytes(int fd, int ms);

// A zero-time check: whether `fd` has bytes waiting right now.
bool bytes_esperam(int fd);

// Reads all the bytes that are waiting (at least one, waiting for it) onto
// `fila`, dated by when they came. False when the terminal hung up (end of
// file, EIO) or the read failed otherwise.
bool le_para_a_fila(int fd, fila_bytes& fila);

} // namespace bissextos::interno
