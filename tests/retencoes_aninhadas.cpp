// Two holds of the key mode, let go one at a time: after each step it says
// so on a line and waits for a line of its own (read in whatever mode the
// terminal is), so the test can look at the terminal's mode meanwhile.
#include <bissextos/console.h>

#include <cstdio>

namespace {

void diz_e_espera(const char* onde)
{
    char linha[64];
    std::printf("%s\n", onde);
    std::fflush(stdout);
    if (!std::fgets(linha, sizeof linha, stdin)) {}
}

} // namespace

int main()
{
    if (!retem_modo_tecla() || !retem_modo_tecla()) return 1;
    diz_e_espera("dois");
    solta_modo_tecla();
    diz_e_espera("um");
    solta_modo_tecla();
    diz_e_espera("zero");
    return 0;
}
