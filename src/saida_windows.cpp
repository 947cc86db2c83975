// Standard output on Windows: a console answers GetConsoleMode; a file, a
// pipe or NUL does not (the C runtime's _isatty is true for any character
// device, NUL included).
#include "saida.h"

#include <windows.h>

bool saida_e_terminal()
{
    DWORD modo = 0;
    return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &modo) != 0;
}
