// Standard output of the programs: whether it is a terminal, and a write
// that fails is an error to report, never a silent success.
#pragma once

// Whether standard output is a terminal (on Windows, a console), where
// each write must be on the screen before the next key is awaited. Not a
// file, a pipe or the null device.
bool saida_e_terminal();

// Ends the program with status 1 and "<programa>: erro de escrita: <cause>"
// on standard error when a write to standard output has failed. The key
// reader puts the terminal back on the way out.
void confere_escrita(const char* programa);

// Sends what standard output still holds, then checks it as above.
void descarrega_escrita(const char* programa);
