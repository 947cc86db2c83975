// What each platform's console layer (console_posix.cpp, console_windows.cpp)
// gives the part of getch that is the same everywhere (console.cpp): the
// terminal opened, the key mode taken and put back, and the keys. Internal
// to the key reader.
#pragma once

#include "inspetor.h"

namespace bissextos::interno::plataforma {

// Opens the terminal the first time it is called (and only then reads what
// the environment says of it): false when there is none. From then on it
// is put back and closed when the process ends, whichever way.
bool abre();
// A code that is already here (the second code of a two-code key, a key
// read with others): true, with the code in `c`.
bool codigo_pronto(int& c);
// Takes the key mode (false when it cannot); puts back the mode it found.
bool entra_modo_tecla();
void sai_modo_tecla();
// Waits for the next key and gives its first code, or -1.
int proxima_tecla();
// The key inspector's (inspetor.h).
void inspeciona();
origem_da_tecla origem();
situacao_console situacao(bool espera);
void ao_mudar_os_modos(void (*aviso)());

} // namespace bissextos::interno::plataforma
