// What the key inspector (teclas) shows of a key, pure: the names of the
// keys that give a code or a pair of codes, by the same table the key
// reader uses (teclas_linhas.h), so that the two cannot drift; a
// terminal's bytes, readably and unambiguously; a Windows key record; and
// the keyboard modes a terminal was left in.
#pragma once

#include "inspetor.h"
#include "modos_teclado.h"
#include "terminfo_teclas.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bissextos::interno {

// Every key that gives these codes (`quantos` 1: codigos[0]; 2: 0 and
// codigos[1]), with its modifiers, e.g. "Up", "Shift+F1", "Alt+A",
// "Backspace / Ctrl+H"; a key that another one gives with fewer modifiers
// is left out (Shift+Up gives what Up gives). A character's own code is
// the character; empty for codes no key gives.
std::string nome_da_tecla(int quantos, const int* codigos);

// A terminal's bytes, one token each, separated by spaces: ESC, a control
// byte as ^X (^H, ^@), DEL, a space as SP, the digits of a number together
// (ESC [ 25 ~, so a reader can tell it from ESC [ 2 SP 5 ~), any other
// ASCII character as itself, and a byte past ASCII as two hex digits
// (c3 a7). Past `maximo` bytes, the rest is counted, not shown.
std::string mostra_bytes(const unsigned char* bytes, std::size_t n, std::size_t maximo = 64);

// A Windows key record (inspetor.h), as the console gave it.
std::string mostra_registro(const registro_visto& r);

// What more a key's line says, after the bytes that made it: what the
// terminfo entry calls them (or the same key in the other cursor mode),
// and, for bytes that came apart (in more than one read, more than a few
// milliseconds from the first to the last), in how many reads and how
// long. Empty where there is nothing more.
std::string mais_da_tecla(const origem_da_tecla& o, const terminfo_das_teclas& t);

// The header's line on terminfo: the entry read, or why none was.
std::string linha_do_terminfo(const terminfo_das_teclas& t);

// How the terminal or console stands while keys are read, as lines: on a
// terminal TERM and its keyboard modes (what was asked, what the terminal
// told, what was set), on the Windows console its input mode.
std::vector<std::string> descreve_console(const situacao_console& s);
std::vector<std::string> descreve_terminal(const situacao_console& s);

} // namespace bissextos::interno
