// Standard output on POSIX: a terminal is what isatty says.
#include "saida.h"

#include <unistd.h>

bool saida_e_terminal() { return isatty(STDOUT_FILENO) == 1; }
