// Takes the key mode, then ends the way its argument says: "abortar"
// (abort()), "terminar" (an exception nobody catches, so std::terminate),
// "falha" (a fault nothing handles). The console's mode must be as it was
// once it has ended.
#include <bissextos/console.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <windows.h>

int main(int argc, char** argv)
{
    // no error box, no debugger: the process just ends
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    modo_tecla_retido modo;
    if (!modo.retido || argc < 2) return 2;
    if (std::strcmp(argv[1], "abortar") == 0) std::abort();
    if (std::strcmp(argv[1], "terminar") == 0) throw std::runtime_error("ninguem apanha");
    if (std::strcmp(argv[1], "falha") == 0) {
        volatile int* nada = nullptr;
        *nada = 1;
    }
    return 0;
}
