// The key reader on the terminal. This module alone touches the terminal:
// it opens it before main runs (/dev/tty on POSIX, CONIN$ on Windows),
// puts it in key mode (no echo, no line editing, no signal keys) while keys
// are read, and always puts back the mode it found: at the end, on
// std::exit, and on the signals (POSIX) or console events (Windows) that
// end or stop the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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

// For the key inspector (teclas): where the key that getch last began to
// give came from, and what the reader passed over before it. Kept only
// once inspeciona_teclas has been called (it costs a copy of each key).

// A Windows key record, as the console gave it.
struct registro_visto {
    bool descida = true;
    int repeticoes = 1;
    std::uint16_t tecla_virtual = 0;
    std::uint16_t codigo_varredura = 0;
    char16_t unidade = 0;
    std::uint32_t estado = 0;
};

// Bytes the reader passed over: no key.
struct passado_por_cima {
    std::string bytes;          // the first of them (up to 256)
    std::size_t tamanho = 0;    // how many there were
    bool resposta = false;      // an answer of the terminal to the console's queries
};

struct origem_da_tecla {
    int quantos = 0;            // its codes: 1, or 2 (0 and a second)
    int codigos[2] = {0, 0};
    std::string bytes;          // on a terminal: the bytes read for it
    bool de_registro = false;   // on the Windows console: the record that made it
    registro_visto registro;
    bool de_evento = false;     // on the Windows console: the 3 of a Ctrl+C event
    std::vector<passado_por_cima> antes;
};

void inspeciona_teclas();
origem_da_tecla origem_da_ultima_tecla();

// Waits, once, until the terminal has answered the queries of its keyboard
// modes, or the wait for them is over (keys typed meanwhile stay for
// getch), and says how the terminal or console stands: TERM, the modes in
// force, the Linux console's keymap, the Windows console's mode. Within a
// hold only.
std::vector<std::string> descreve_o_console();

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
