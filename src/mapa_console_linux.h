// Reading the keymap of a Linux virtual console (mapa_console.h).
#pragma once

#include "mapa_console.h"

namespace bissextos::interno {

#ifdef __linux__
// The keymap of the console on `fd`, or nullptr when `fd` is no Linux
// virtual console (a pseudo-terminal, a serial line) or the keymap cannot
// be read. Called once, when the terminal is opened; the map read stays.
const mapa_console* le_mapa_console(int fd);
#else
inline const mapa_console* le_mapa_console(int) { return nullptr; }
#endif

} // namespace bissextos::interno
