// The termios key mode of a POSIX terminal: derived from the mode found,
// read and set. The derivation is pure; the rest are the two calls, made
// again when a signal interrupts them.
#pragma once

#include <termios.h>

namespace bissextos::interno {

// The key mode for a terminal found in mode `salvo`: no line editing, echo
// or signal keys (ICANON, ECHO, ECHONL, ISIG, and IEXTEN, whose Ctrl+V and
// Ctrl+O would take a key); no flow control (IXON would take Ctrl+S and
// Ctrl+Q); Enter as it comes (no ICRNL, INLCR or IGNCR) and all eight bits
// (no ISTRIP); a read returns with one byte. Output is left as it was:
// OPOST turns the program's "\n" into "\r\n".
termios modo_tecla_de(const termios& salvo);

// The erase character of mode `m`, 0 where it is disabled.
unsigned char apagar_de(const termios& m);

bool le_modo(int fd, termios& m);

// Every change is TCSANOW: TCSAFLUSH would throw away the keys that wait. A
// change that a signal interrupts is made again (a job just brought to the
// front may see EINTR).
bool muda_modo(int fd, const termios& m);

} // namespace bissextos::interno
