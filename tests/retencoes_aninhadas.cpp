// Two holds of the key mode, let go one at a time, then one let go too
// many and a getch: after each step it says so on a line and waits for a
// line of its own (read in whatever mode the terminal is), so the test can
// look at the terminal's mode meanwhile.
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
    // One let go too many changes nothing: the next getch takes the key
    // mode for itself, as ever.
    solta_modo_tecla();
    std::printf("tecla %d\n", getch());
    std::fflush(stdout);
    diz_e_espera("fim");
    return 0;
}
