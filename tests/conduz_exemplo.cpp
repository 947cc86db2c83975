// Runs a key-reading example (examples/teclas.c or teclas.cpp, built
// against an installed bissextos) on a pseudo-terminal, as a person would:
// once it is ready, types Up, a and q, and checks that it printed the codes
// 0 72, 97 and 113 and left the terminal's mode as it found it. Its output
// goes to a pipe, so that what it printed is read as it is, also under
// wine, whose console draws the screen in its own way.
//   conduz_exemplo [--wine] PROGRAM [ARGUMENT...]
// With --wine, PROGRAM runs under wine (WINEPREFIX as the caller set it)
// and the terminal's mode is wine's to keep.
#include "terminal.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace {

using relogio = std::chrono::steady_clock;

// Reads the output pipe until `texto` is in it, for up to `ms`.
bool le_ate(terminal_teste& t, std::string& saida, const std::string& texto, int ms)
{
    const auto fim = relogio::now() + std::chrono::milliseconds(ms);
    while (saida.find(texto) == std::string::npos) {
        const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(fim - relogio::now()).count();
        if (resta <= 0) return false;
        bombeia(t, 0);  // the screen too, so the program never blocks on it
        pollfd p{t.saida_pipe, POLLIN, 0};
        if (poll(&p, 1, int(resta < 20 ? resta : 20)) == 1) {
            char buf[4096];
            const ssize_t k = read(t.saida_pipe, buf, sizeof buf);
            if (k == 0) return false;
            // a Windows program's text output ends its lines with CR LF
            for (ssize_t i = 0; i < k; ++i)
                if (buf[i] != '\r') saida += buf[i];
        }
    }
    return true;
}

int falha(const std::string& o_que, const std::string& saida)
{
    std::fprintf(stderr, "conduz_exemplo: %s; the program printed \"%s\"\n", o_que.c_str(),
                 escapado(saida).c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    int a = 1;
    const bool wine = a < argc && std::strcmp(argv[a], "--wine") == 0;
    if (wine) ++a;
    if (a >= argc) {
        std::fprintf(stderr, "uso: conduz_exemplo [--wine] PROGRAMA [ARGUMENTO...]\n");
        return 2;
    }
    opcoes_terminal o;
    o.saida_por_pipe = true;
    std::string programa = argv[a++];
    if (wine) {
        o.argumentos.push_back(programa);
        programa = "wine";
    }
    for (; a < argc; ++a) o.argumentos.push_back(argv[a]);
    terminal_teste t = inicia_terminal(programa, o);
    std::string saida;
    const int espera_ms = wine ? 60000 : 10000;
    int status = 0;
    if (!le_ate(t, saida, "q termina.\n", espera_ms)) status = falha("it never said it was ready", saida);
    else if (!digita(t, "\x1b[A") || !le_ate(t, saida, "0 72\n", espera_ms)) status = falha("Up did not give 0 72", saida);
    else if (!digita(t, "a") || !le_ate(t, saida, "\n97\n", espera_ms)) status = falha("a did not give 97", saida);
    else if (!digita(t, "q") || !le_ate(t, saida, "\n113\n", espera_ms)) status = falha("q did not give 113", saida);
    else if (!espera_fim(t, espera_ms)) status = falha("it did not end after q", saida);
    else if (codigo_de_saida(t) != 0) status = falha("it ended with status " + std::to_string(codigo_de_saida(t)), saida);
    else if (!wine && !modos_iguais(modo_do_terminal(t), modo_de_um_terminal_novo()))
        status = falha("the terminal's mode was not put back", saida);
    encerra(t);
    if (status == 0)
        std::printf("%s: 0 72 97 113%s\n", argv[wine ? 2 : 1], wine ? "" : ", the terminal as it was");
    return status;
}
