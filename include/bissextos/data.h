// The date module of bissextos: the date record and every routine that
// works on it. C++ (it writes to std::cout); the keys of le_data come from
// the key reader (bissextos/console.h).
#ifndef BISSEXTOS_DATA_H
#define BISSEXTOS_DATA_H

#include "console.h"

// A date as three signed integers; any three values can stand in it, and
// valida_data tells a real calendar date from the rest.
struct tipodata {
    int dia;
    int mes;
    int ano;
};
static_assert(sizeof(int) == 4, "the date fields are 32-bit integers");

// 1 when `ano` is a leap year of the Gregorian calendar, 0 when it is not.
BISSEXTOS_API int ano_bissexto(int ano);

// Whether `dt` is a date the calendar has (years from 1 on).
BISSEXTOS_API bool valida_data(tipodata dt);

// Reads one date from the keyboard through a dd/mm/yyyy mask: digits only,
// the slashes written by the field itself, Backspace (code 8) taking back
// what was typed, the bell for every other key. Ends by itself on the tenth
// character and only then writes all three fields of `dt`.
// The keys come from `proxima_tecla`, the key reader's getch unless told.
BISSEXTOS_API void le_data(tipodata& dt, int (*proxima_tecla)() = getch);

// The day of the year of `dt`, 1 for 1 January.
BISSEXTOS_API int dias_no_ano(tipodata dt);

// -1 when `dt1` comes before `dt2`, 1 when after, 0 when the same date.
BISSEXTOS_API int compara_data(tipodata dt1, tipodata dt2);

// Writes `dt` to standard output as dd/mm/yyyy and returns 0. Leaves '0' as
// the fill character of the stream.
BISSEXTOS_API int imprime_data(tipodata dt);

#endif
