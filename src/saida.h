// Standard output of the programs: a write that fails is an error to
// report, never a silent success.
#pragma once

// Ends the program with status 1 and "<programa>: erro de escrita: <cause>"
// on standard error when a write to standard output has failed. The console
// module puts the terminal back on the way out.
void confere_escrita(const char* programa);

// Sends what standard output still holds, then checks it as above.
void descarrega_escrita(const char* programa);
