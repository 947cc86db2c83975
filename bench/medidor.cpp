// Benchmarks of bissextos on a pseudo-terminal, side by side with minimal
// programs that do the least the same job needs. Prints one table; each
// figure is a median or a ratio of medians, with its target.
//
//   medidor BISSEXTOS ECO_MINIMO PROMPT_MINIMO
#include "pedidos_e_respostas.h"
#include "terminal.h"
#include "textos_dialogo.h"

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using relogio = std::chrono::steady_clock;

std::string programa_bissextos, eco_minimo, prompt_minimo;
const std::string prompt_contagem = na_tela(texto_contagem);

double ms_desde(relogio::time_point t0)
{
    return std::chrono::duration<double, std::milli>(relogio::now() - t0).count();
}

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

[[noreturn]] void falhou(const std::string& o_que)
{
    std::fprintf(stderr, "medidor: %s\n", o_que.c_str());
    std::exit(1);
}

std::string prompt_data(int n) { return na_tela(texto_data(n)); }

// Pastes `n` dates after the count and waits for the report.
void cola_datas(terminal_teste& t, int n)
{
    if (!espera_texto(t, prompt_contagem)) falhou("no count prompt");
    if (!digita(t, std::to_string(n) + "\r")) falhou("count not typed");
    if (!espera_texto(t, prompt_data(1))) falhou("no first date prompt");
    std::string teclas;
    teclas.reserve(std::size_t(n) * 8);
    for (int k = 0; k < n; ++k) teclas += k % 4 ? "15081999" : "29022000";
    if (!digita(t, teclas, 600000)) falhou("paste not typed");
    const int bissextos = (n + 3) / 4;  // every fourth date, from the first, is 29/02/2000
    if (!espera_texto(t, na_tela(texto_relatorio(bissextos, n - bissextos)), 600000,
                      t.saida.size() > 200 ? t.saida.size() - 200 : 0))
        falhou("no report");
}

void termina_com_tecla(terminal_teste& t)
{
    digita(t, "\r");
    if (!espera_fim(t, 20000)) falhou("did not end");
}

struct linha {
    std::string medida, valor, alvo;
    bool cumpre;
};
std::vector<linha> tabela;

std::string fmt(const char* f, double a, double b = 0, double c = 0)
{
    char s[200];
    std::snprintf(s, sizeof s, f, a, b, c);
    return s;
}

struct chamadas {
    long total = -1, writes = 0, reads = 0, sigactions = 0;
};

// The system calls of a whole run that pastes `n` dates, by strace -c.
chamadas chamadas_de_uma_colagem(int n)
{
    char nome[] = "/tmp/bissextos-strace-XXXXXX";
    int fd = mkstemp(nome);
    if (fd < 0) falhou("mkstemp");
    close(fd);
    opcoes_terminal o;
    o.argumentos = {"-c", "-U", "calls,name", "-o", nome, programa_bissextos};
    terminal_teste t = inicia_terminal("strace", o);
    cola_datas(t, n);
    termina_com_tecla(t);
    encerra(t);
    std::ifstream f(nome);
    std::string l;
    chamadas c;
    while (std::getline(f, l)) {
        std::istringstream in(l);
        long quantas;
        std::string nome_chamada;
        if (!(in >> quantas >> nome_chamada)) continue;
        if (nome_chamada == "total") c.total = quantas;
        if (nome_chamada == "write") c.writes = quantas;
        if (nome_chamada == "read") c.reads = quantas;
        if (nome_chamada == "rt_sigaction") c.sigactions = quantas;
    }
    unlink(nome);
    if (c.total < 0) falhou("no strace summary (is strace installed?)");
    return c;
}

// System calls per typed date: what 1,999 more dates cost, a run of 2,000
// dates against a run of one, so that the run's own cost (the loader, the
// handlers for every signal, the modes) is not spread over the dates; that
// cost is shown beside.
void chamadas_por_data()
{
    const int n = 2000;
    const chamadas uma = chamadas_de_uma_colagem(1), todas = chamadas_de_uma_colagem(n);
    const double por_data = double(todas.total - uma.total) / (n - 1);
    const long da_execucao = uma.total - std::lround(por_data);
    tabela.push_back({"system calls per date, 2,000-date paste against 1 date (floor 14)",
                      fmt("%.3f (%.0f writes, %.0f reads in all)", por_data, double(todas.writes),
                          double(todas.reads)),
                      "<= 14.05", por_data <= 14.05});
    tabela.push_back({"system calls of the run itself, beyond its dates",
                      fmt("%.0f (%.0f of them rt_sigaction; %.3f a date over 2,000)", double(da_execucao),
                          double(uma.sigactions), double(todas.total) / n),
                      "-", true});
}

// Time from a lone ESC to the bell it rings, 20 presses: on a terminal that
// is asked nothing, and on one that answered at once (this driver playing
// xterm, the mark after level 2 answered too), where nothing is owed and
// Escape waits no longer.
void escape_sozinho(bool xterm)
{
    opcoes_terminal o;
    if (xterm) o.ambiente = {"TERM=xterm-256color"};
    terminal_teste t = inicia_terminal(programa_bissextos, o);
    if (!espera_texto(t, prompt_contagem) || !digita(t, "1\r") || !espera_texto(t, prompt_data(1)))
        falhou("no date prompt");
    if (xterm && (!espera_texto(t, consultas) || !digita(t, resposta_xterm) || !espera_texto(t, toma_xterm) ||
                  !digita(t, marca_nivel_2)))
        falhou("the answers were not taken");
    std::vector<double> tempos;
    for (int k = 0; k < 20; ++k) {
        std::size_t marca = t.saida.size();
        auto t0 = relogio::now();
        digita(t, "\x1b");
        if (!espera_texto(t, "\a", 5000, marca)) falhou("no bell after Escape");
        tempos.push_back(ms_desde(t0));
    }
    encerra(t);
    double m = mediana(tempos);
    tabela.push_back({xterm ? "lone Escape to bell, answering xterm played, 20 presses (median, worst)"
                            : "lone Escape to bell, 20 presses (median, worst)",
                      fmt("%.1f ms, %.1f ms", m, *std::max_element(tempos.begin(), tempos.end())),
                      "median <= 30 ms", m <= 30});
}

// The same under kitty's keyboard protocol, with this driver playing a kitty
// terminal: it answers the queries, and Escape then arrives as CSI 27 u,
// a whole sequence that needs no wait.
void escape_sob_kitty()
{
    opcoes_terminal o;
    o.ambiente = {"TERM=xterm-kitty"};
    terminal_teste t = inicia_terminal(programa_bissextos, o);
    if (!espera_texto(t, prompt_contagem) || !digita(t, "1\r") || !espera_texto(t, consultas) ||
        !digita(t, resposta_kitty) || !espera_texto(t, empurra_kitty) || !digita(t, marca_kitty))
        falhou("no kitty protocol pushed");
    std::vector<double> tempos;
    for (int k = 0; k < 20; ++k) {
        std::size_t marca = t.saida.size();
        auto t0 = relogio::now();
        digita(t, "\x1b[27u");
        if (!espera_texto(t, "\a", 5000, marca)) falhou("no bell after Escape");
        tempos.push_back(ms_desde(t0));
    }
    encerra(t);
    double m = mediana(tempos);
    tabela.push_back({"lone Escape to bell under kitty's protocol, 20 presses (median, worst)",
                      fmt("%.2f ms, %.2f ms", m, *std::max_element(tempos.begin(), tempos.end())),
                      "median <= 1 ms", m <= 1});
}

// From the last key to the end of the process: the key typed, then a
// blocking wait for the process (its last writes are a few bytes, which the
// pseudo-terminal takes without blocking).
double fim_apos_a_tecla(terminal_teste& t)
{
    auto t0 = relogio::now();
    digita(t, "q");
    int estado;
    if (waitpid(t.pid_espera, &estado, 0) != t.pid_espera) falhou("waitpid");
    double ms = ms_desde(t0);
    t.terminou = true;
    t.estado = estado;
    return ms;
}

// The end's delay after the last key, on a terminal that is asked nothing
// and on one that is asked and has answered (this driver playing xterm),
// the mark after level 2 included: with every answer in, the end waits for
// nothing.
void fim_com_respostas()
{
    std::vector<double> mudo, xterm;
    for (int k = 0; k < 20; ++k) {
        {
            terminal_teste t = inicia_terminal(programa_bissextos);
            if (!espera_texto(t, prompt_contagem) || !digita(t, "0\r") || !espera_texto(t, na_tela(texto_relatorio(0, 0))) ||
                !espera_modo(t, false))
                falhou("no report on the dumb terminal");
            bombeia(t, 50);  // the last getch is waiting
            mudo.push_back(fim_apos_a_tecla(t));
            encerra(t);
        }
        {
            opcoes_terminal o;
            o.ambiente = {"TERM=xterm-256color"};
            terminal_teste t = inicia_terminal(programa_bissextos, o);
            if (!espera_texto(t, prompt_contagem) || !digita(t, "0\r") || !espera_texto(t, consultas) ||
                !digita(t, resposta_xterm) || !espera_texto(t, toma_xterm) || !digita(t, marca_nivel_2))
                falhou("the answers were not taken");
            xterm.push_back(fim_apos_a_tecla(t));
            encerra(t);
        }
    }
    double a = mediana(xterm), b = mediana(mudo);
    tabela.push_back({"last key to the end, 20 runs (median; answering xterm played vs dumb)",
                      fmt("%.2f ms vs %.2f ms: %+.2f ms", a, b, a - b), "<= +1 ms", a - b <= 1});
}

// Key to echo: one digit typed, the time until its echo arrives.
std::vector<double> ida_e_volta(const std::string& programa, int digitos, bool datas)
{
    terminal_teste t = inicia_terminal(programa);
    if (datas) {
        if (!espera_texto(t, prompt_contagem) || !digita(t, std::to_string((digitos + 7) / 8) + "\r"))
            falhou("no count prompt");
    } else if (!espera_modo(t, false)) {
        falhou("the minimal echo program did not take the key mode");
    }
    std::vector<double> tempos;
    for (int k = 0; k < digitos; ++k) {
        if (datas && k % 8 == 0 && !espera_texto(t, prompt_data(k / 8 + 1), 10000, t.saida.size() > 40 ? t.saida.size() - 40 : 0))
            falhou("no date prompt");
        std::string d(1, "15081999"[k % 8]);
        std::size_t marca = t.saida.size();
        auto t0 = relogio::now();
        digita(t, d);
        if (!espera_texto(t, d, 5000, marca)) falhou("no echo");
        tempos.push_back(ms_desde(t0));
    }
    encerra(t);
    return tempos;
}

void eco_de_teclas()
{
    const int n = 1000;
    // interleave the two so that the machine's moods fall on both alike
    std::vector<double> nosso, minimo;
    for (int rodada = 0; rodada < 4; ++rodada) {
        auto a = ida_e_volta(programa_bissextos, n / 4, true);
        auto b = ida_e_volta(eco_minimo, n / 4, false);
        nosso.insert(nosso.end(), a.begin(), a.end());
        minimo.insert(minimo.end(), b.begin(), b.end());
    }
    double a = mediana(nosso) * 1000, b = mediana(minimo) * 1000;
    tabela.push_back({"key to echo, 1,000 digits (median; minimal raw echo)",
                      fmt("%.0f us vs %.0f us: %.2fx", a, b, a / b), "<= 1.3x", a <= 1.3 * b});
}

// Start-up to the first prompt on the screen.
double ate_o_prompt(const std::string& programa)
{
    auto t0 = relogio::now();
    terminal_teste t = inicia_terminal(programa);
    if (!espera_texto(t, prompt_contagem)) falhou("no prompt from " + programa);
    double ms = ms_desde(t0);
    encerra(t);
    return ms;
}

void partida()
{
    std::vector<double> nosso, minimo;
    for (int k = 0; k < 60; ++k) {
        nosso.push_back(ate_o_prompt(programa_bissextos));
        minimo.push_back(ate_o_prompt(prompt_minimo));
    }
    double a = mediana(nosso), b = mediana(minimo);
    tabela.push_back({"start-up to first prompt, 60 runs (median; minimal C++)",
                      fmt("%.2f ms vs %.2f ms: %.2fx", a, b, a / b), "<= 1.2x", a <= 1.2 * b});
}

// Peak resident set of the running program. (wait4's ru_maxrss would not
// do: it keeps the high-water mark from before exec, that is the driver's.)
double pico_rss_kb(pid_t pid)
{
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string chave;
    double kb;
    while (f >> chave)
        if (chave == "VmHWM:" && f >> kb) return kb;
    falhou("no VmHWM for the program");
}

// After the report every date has been through the program.
double rss_de(int datas)
{
    terminal_teste t = inicia_terminal(programa_bissextos);
    cola_datas(t, datas);
    double kb = pico_rss_kb(t.pid);
    termina_com_tecla(t);
    encerra(t);
    return kb;
}

// Peak RSS moves by a few pages from run to run (the kernel maps pages in
// around a fault in groups), so each figure is a median of several runs.
void memoria()
{
    std::vector<double> um, cem_mil, minimo;
    for (int k = 0; k < 5; ++k) {
        um.push_back(rss_de(1));
        terminal_teste t = inicia_terminal(prompt_minimo);
        if (!espera_texto(t, prompt_contagem)) falhou("minimal program");
        minimo.push_back(pico_rss_kb(t.pid));
        encerra(t);
        if (k < 3) cem_mil.push_back(rss_de(100000));
    }
    double a = mediana(um), b = mediana(cem_mil), m = mediana(minimo);
    bool cumpre = b <= a * 1.05 && a <= m * 1.1;
    tabela.push_back({"peak RSS, 1 and 100,000 dates (medians; minimal C++)",
                      fmt("%.0f KiB, %.0f KiB (%.0f KiB)", a, b, m), "constant; <= 1.1x minimal", cumpre});
}

// CPU time the process uses while it waits 2 s for a key.
double cpu_ms(pid_t pid)
{
    std::ifstream f("/proc/" + std::to_string(pid) + "/schedstat");
    double ns = -1;
    f >> ns;
    return ns / 1e6;
}

void espera_ociosa()
{
    terminal_teste t = inicia_terminal(programa_bissextos);
    if (!espera_texto(t, prompt_contagem) || !digita(t, "1\r") || !espera_texto(t, prompt_data(1)))
        falhou("no date prompt");
    bombeia(t, 100);
    double antes = cpu_ms(t.pid);
    bombeia(t, 2000);
    double depois = cpu_ms(t.pid);
    encerra(t);
    tabela.push_back({"CPU while waiting 2 s for a key", fmt("%.3f ms", depois - antes), "0",
                      depois - antes < 0.001});
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) falhou("usage: medidor BISSEXTOS ECO_MINIMO PROMPT_MINIMO");
    programa_bissextos = argv[1];
    eco_minimo = argv[2];
    prompt_minimo = argv[3];
    const struct { const char* nome; void (*medida)(); } medidas[] = {
        {"system calls", chamadas_por_data}, {"Escape", [] { escape_sozinho(false); }},
        {"Escape under xterm", [] { escape_sozinho(true); }},
        {"Escape under kitty", escape_sob_kitty}, {"the end after answers", fim_com_respostas},
        {"echo", eco_de_teclas},
        {"start-up", partida}, {"memory", memoria}, {"idle CPU", espera_ociosa},
    };
    for (auto m : medidas) {
        std::fprintf(stderr, "measuring %s...\n", m.nome);
        m.medida();
    }

    std::size_t w0 = 7, w1 = 5, w2 = 6;
    for (const linha& l : tabela) {
        w0 = std::max(w0, l.medida.size());
        w1 = std::max(w1, l.valor.size());
        w2 = std::max(w2, l.alvo.size());
    }
    std::printf("| %-*s | %-*s | %-*s | met |\n", int(w0), "measure", int(w1), "value", int(w2), "target");
    std::printf("|%s|%s|%s|-----|\n", std::string(w0 + 2, '-').c_str(), std::string(w1 + 2, '-').c_str(),
                std::string(w2 + 2, '-').c_str());
    bool todos = true;
    for (const linha& l : tabela) {
        std::printf("| %-*s | %-*s | %-*s | %-3s |\n", int(w0), l.medida.c_str(), int(w1), l.valor.c_str(),
                    int(w2), l.alvo.c_str(), l.cumpre ? "yes" : "NO");
        todos = todos && l.cumpre;
    }
    return todos ? 0 : 2;
}
