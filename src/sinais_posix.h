// The signals of a process that holds a POSIX terminal in its key mode,
// between the console's terminal file (console_posix.cpp) and the file of
// the handlers (sinais_posix.cpp). Internal to the POSIX console.
#pragma once

#include <csignal>

namespace bissextos::interno {

// The handlers go in the first time the key mode is taken and stay: outside
// the key mode each one just hands its signal on to what was there before,
// so until then (while the count is read, say) nothing changes. The signal
// numbers are all those that sigaddset takes (the C library may keep some
// for itself, and they are not ours to catch).
void instala_tratadores();

// A handler of ours is running: its writes to the terminal are bounded.
bool num_tratador();

// How many times a handler of ours has come in: a wait that a signal broke
// tells by it whether the signal was one of ours (which took over what the
// main flow was doing) or a program's own.
long tratadores_vindos();

// While the main flow has the handled signals blocked (sinais_bloqueados),
// its mask from before the outermost block, to let them in while it waits
// (asked for only then). The main flow's alone: no handler reads it.
const sigset_t* mascara_livre();

// Every handled signal held back for the life of the scope, so that the
// main flow changes the mode and its flags as one step. Blocks nest.
struct sinais_bloqueados {
    sigset_t antes;
    sinais_bloqueados();
    ~sinais_bloqueados();
    sinais_bloqueados(const sinais_bloqueados&) = delete;
    sinais_bloqueados& operator=(const sinais_bloqueados&) = delete;
};

// What the terminal's file gives the handlers; both safe in a handler.
// Puts the terminal back: the keyboard modes, then the line mode.
void devolve_terminal();
// Takes the key mode again if it is wanted and the process is the job in
// front; in the background, puts the terminal back instead.
void retoma_terminal();

} // namespace bissextos::interno
