// The POSIX console's terminal: its state, which one object holds for the
// whole process, and what the two halves of the console give each other.
// console_posix.cpp holds the terminal (opens it, takes and puts back its
// key mode, and gives the handlers what they call); leitura_posix.cpp
// reads keys from it. Internal to the POSIX console.
#pragma once

#include "descritor_posix.h"
#include "fila_bytes.h"
#include "modos_teclado.h"
#include "registro_inspetor.h"
#include "teclas.h"

#include <csignal>
#include <optional>
#include <termios.h>

namespace bissextos::interno {

// All the terminal state of the process. Plain data, so that the signal
// handlers can use it at any moment, even while the program is ending.
//
// The two flags and the terminal's mode change together: the main flow
// changes them only with every handled signal blocked, and a handler runs
// with all signals blocked, so no handler ever sees the flags say one thing
// and the terminal another.
struct estado_terminal {
    int fd = sem_terminal;                       // /dev/tty, never 0, 1 or 2
    termios salvo{};                             // the mode to put back
    termios tecla{};                             // the key mode
    volatile sig_atomic_t quer_modo_tecla = 0;   // a hold or a getch is on
    volatile sig_atomic_t em_modo_tecla = 0;     // the terminal is in our key mode
    unsigned char apagar = 0;                    // the erase character of the saved mode
    fila_bytes fila;                             // bytes read and not yet decoded, with their arrivals
    std::optional<int> segundo;                  // second code of a two-code key, still to give
    pendencia pendente = pendencia::nenhuma;     // what the bytes so far leave open
    bool aberto = false;                         // the opening was tried (once: see abre_terminal_uma_vez)

    // The keyboard modes, what is known of them and what is set: changed,
    // like the flags above, only with the handled signals blocked or in one.
    estado_modos modos;
};

// Defined in console_posix.cpp.
extern estado_terminal terminal;

// For the key inspector, when it asks: kept by the main flow only, never
// by a handler.
extern registro_inspetor inspetor;

// console_posix.cpp's. Writes a request of the keyboard modes; what the
// terminal did not take of it changed nothing.
void escreve_modos(const pedido_terminal& p);
// Before a wait for bytes: a key mode left off in the background is taken
// now if the process has come to the front without a SIGCONT of its own.
void toma_se_em_primeiro_plano();

// leitura_posix.cpp's. Who the inspector asked to be told when an answer
// changed the modes (ao_mudar_os_modos), or nullptr.
extern void (*aviso_dos_modos)();
// The next key's first code (its second waits in
// `terminal.segundo`), or -1 when the terminal cannot be read.
int le_tecla();
// Before the line mode comes back: the answers owed awaited and taken out.
void espera_respostas();
// For the inspector: the answers to the queries awaited, once.
void espera_os_modos();

} // namespace bissextos::interno
