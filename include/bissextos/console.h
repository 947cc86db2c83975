/* The key reader of bissextos: getch and the hold of the terminal's key
 * mode, on a POSIX terminal (/dev/tty) or the Windows console (CONIN$).
 *
 * Nothing happens when a program that links the reader starts: the
 * terminal is opened at the first getch, retem_modo_tecla or abre_console,
 * and only then are its mode and the signals touched (see libbissextos(3)).
 * From then on the reader puts the terminal back as it found it: at the
 * end, on exit(), and on every signal (POSIX) or console event (Windows)
 * that ends or stops the process.
 *
 * Plain C: the three functions are callable from C and C++ alike; the
 * scoped hold at the end is C++ only. */
#ifndef BISSEXTOS_CONSOLE_H
#define BISSEXTOS_CONSOLE_H

#ifndef __cplusplus
#include <stdbool.h>
#endif

/* What the libraries give their users; everything else in them is hidden. */
#if defined(_WIN32) && defined(BISSEXTOS_DLL)
#if defined(BISSEXTOS_COMPILANDO)
#define BISSEXTOS_API __declspec(dllexport)
#else
#define BISSEXTOS_API __declspec(dllimport)
#endif
#elif defined(__GNUC__) || defined(__clang__)
#define BISSEXTOS_API __attribute__((visibility("default")))
#else
#define BISSEXTOS_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Waits for the next key and returns its code: a key with a character gives
 * that character's code (Unicode), Backspace and Ctrl+H 8, Enter 13, Escape
 * 27, Ctrl with a letter 1 to 26. A key with no character of its own (the
 * arrows, F1 to F12, Home, End, Insert, Delete, Page Up and Down, and Alt
 * with a key) gives 0 here and, on the next call at once, a second code in
 * the PC BIOS numbering (Up 72, F1 59, Alt+A 30). -1 when the terminal
 * cannot be read, or its mode cannot be read or changed. Outside a hold
 * the call takes the key mode and puts the previous mode back before it
 * returns. */
BISSEXTOS_API int getch(void);

/* Holds the key mode from now until the matching solta_modo_tecla, so that
 * keys typed ahead wait unseen and unchanged for getch: over a hold the
 * terminal never goes back to line mode, where it would echo, edit or turn
 * into signals the keys it has not handed over yet. Holds nest. False when
 * the terminal cannot be put in key mode. */
BISSEXTOS_API bool retem_modo_tecla(void);
BISSEXTOS_API void solta_modo_tecla(void);

/* Opens the terminal now, as the first getch or hold otherwise does, for a
 * program that wants its own access to the keyboard before it reads
 * anything else. Changes no mode and installs no handler. False when there
 * is no terminal to open. */
BISSEXTOS_API bool abre_console(void);

#ifdef __cplusplus
}

/* A hold for the life of a scope. */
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
#endif

#endif
