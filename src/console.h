// The key reader on the terminal. This module alone touches the terminal:
// it opens it before main runs (/dev/tty on POSIX, CONIN$ on Windows),
// puts it in key mode (no echo, no line editing, no signal keys) while keys
// are read, and always puts back the mode it found: at the end, on
// std::exit, and on the signals (POSIX) or console events (Windows) that
// end or stop the process.
#pragma once

// Waits for the next key and returns its code (see teclas.h for the codes);
// a key with two codes gives 0 here and its second code on the next call,
// at once. -1 when the terminal cannot be read, or its mode cannot be read
// or changed. Outside a hold (below) the call takes the key mode and puts
// the previous mode back before it returns.
int getch();

// Whether standard output is a terminal (on Windows, a console), where
// each write must be on the screen before the next key is awaited. Not a
// file, a pipe or the null device.
bool saida_e_terminal();

// Holds the key mode from now until the matching solta_modo_tecla, so that
// keys typed ahead wait unseen and unchanged for getch. Over a hold the
// terminal never goes back to line mode, where it would echo, edit or turn
// into signals the keys it has not handed over yet. False when the
// terminal cannot be put in key mode.
bool retem_modo_tecla();
void solta_modo_tecla();

// A hold for the life of a scope.
struct modo_tecla_retido {
    bool retido;
    modo_tecla_retido() : retido(retem_modo_tecla()) {}
    ~modo_tecla_retido()
    {
        if (retido) solta_modo_tecla();
    }
    modo_tecla_retido(const modo_tecla_retido&) = delete;
    modo_tecla_retido& operator=(const modo_tecla_retido&) = delete;
};
