/*
 * Runs a program on a new pseudo-terminal, or on plain pipes, and lets a test type to it, read its
 * screen and follow its state. The forked child sets the mode, streams and signals first, then
 * execs the program, either directly or below a small job-control parent that talks to the test
 * over two pipes. From then on everything goes through one terminal_teste: reads append to its
 * saida and saida_erros, so a search can go back over all that came, and the end of the child is
 * recorded once. The waits loop in short slices against a steady clock, so a silent program cannot
 * hold a test past its deadline. Each start is paired with encerra, which kills what is left and
 * closes the descriptors.
 */
#include "terminal.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
// forkpty lives in a different header on each system.
#if __has_include(<pty.h>)
#include <pty.h>
#elif __has_include(<util.h>)
#include <util.h>
#elif __has_include(<libutil.h>)
#include <libutil.h>
#endif

namespace {

using relogio = std::chrono::steady_clock;

int ms_restantes(relogio::time_point limite)
{
    auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(limite - relogio::now()).count();
    return resta > 0 ? int(resta) : 0;
}

// pipe2 is not everywhere: a pipe, then close-on-exec on both ends.
bool cano(int fds[2])
{
    if (pipe(fds) != 0) return false;
    // Without close-on-exec the program would inherit the test's ends too: holding the write end
    // of its own standard input, it would never see end of file there. The copies that dup2 makes
    // lose the flag, so the standard streams themselves survive the exec.
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    fcntl(fds[1], F_SETFD, FD_CLOEXEC);
    return true;
}

// For a forked child only. If the exec fails it ends with 127, as a shell does for a command it
// cannot run, and by _exit, so the exit handlers and unflushed stdio buffers copied from the test
// do not run a second time in the child.
[[noreturn]] void executa(const std::string& programa, const opcoes_terminal& opcoes)
{
    // A terminal that is asked nothing, unless the test names one: the
    // screen then holds only what the program shows.
    setenv("TERM", "dumb", 1);
    // putenv keeps the pointer, not a copy: the strings must live until the exec, and they do,
    // being in `opcoes`. An entry "TERM=xterm" replaces the "dumb" set above, so this has to come
    // after it.
    for (const std::string& v : opcoes.ambiente) putenv(const_cast<char*>(v.c_str()));
    // A library to preload into the program under test only (never into
    // the tests, whose side of the terminal must stay real).
    if (const char* pre = std::getenv("BISSEXTOS_PRELOAD")) setenv("LD_PRELOAD", pre, 1);
    std::vector<char*> argv{const_cast<char*>(programa.c_str())};
    for (const std::string& a : opcoes.argumentos) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(programa.c_str(), argv.data());
    std::perror(programa.c_str());
    _exit(127);
}

// The child that plays the shell: puts the program in a process group of
// its own, makes it the terminal's foreground job and waits for it, so that
// a stop signal stops it (a group with no parent in the session outside it
// is orphaned, and the kernel drops its stop signals). It reports each stop
// on `aviso` and takes 'b' (bg), 'f' (fg) and 'p' (the foreground given
// back with no SIGCONT) on `ordens`.
[[noreturn]] void como_shell(const std::string& programa, const opcoes_terminal& opcoes, int aviso,
                             int ordens)
{
    // Once the job has the foreground this process is in the background, where its own tcsetpgrp
    // would stop it with SIGTTOU. With SIGPIPE ignored, a report written after the test closed its
    // end fails instead of killing it.
    signal(SIGTTOU, SIG_IGN);
    signal(SIGPIPE, SIG_IGN);
    // the terminal itself: standard input may be a pipe
    const int terminal = open("/dev/tty", O_RDWR | O_CLOEXEC);
    pid_t p = fork();
    if (p == 0) {
        // Parent and child both set the group and the foreground, so it does not matter which runs
        // first. The child still ignores SIGTTOU here, because its new group is in the background
        // when it asks for the terminal; the default comes back only afterwards, since an ignored
        // signal would stay ignored across the exec.
        setpgid(0, 0);
        if (!opcoes.em_segundo_plano) tcsetpgrp(terminal, getpid());
        signal(SIGTTOU, SIG_DFL);
        signal(SIGPIPE, opcoes.ignora_sigpipe ? SIG_IGN : SIG_DFL);
        if (opcoes.ignora_sigttin) signal(SIGTTIN, SIG_IGN);
        close(aviso);
        close(ordens);
        executa(programa, opcoes);
    }
    setpgid(p, p);
    if (!opcoes.em_segundo_plano) tcsetpgrp(terminal, p);
    // The raw pid goes first, before any "T", because inicia_terminal reads exactly sizeof(pid_t)
    // bytes before it hands the pipe to espera_parada.
    if (write(aviso, &p, sizeof p) != sizeof p) _exit(126);
    for (;;) {
        pollfd o{ordens, POLLIN, 0};
        // The 5 ms timeout also paces the waitpid below. With `ordens` at -1, poll gets no
        // descriptors and is just a sleep.
        if (poll(&o, ordens >= 0 ? 1 : 0, 5) == 1) {
            char ordem = 0;
            // End of file means the test closed its end: a pipe left in the poll would be ready at
            // each turn and make the loop spin.
            if (read(ordens, &ordem, 1) != 1) {
                close(ordens);
                ordens = -1;
            }
            if (ordem == 'x') _exit(0);
            if (ordem == 'b' || ordem == 'f' || ordem == 'p') {
                // The foreground moves before SIGCONT, so the program wakes up with its group
                // already where the order puts it. For "b" the terminal goes to this process's own
                // group.
                tcsetpgrp(terminal, ordem == 'b' ? getpgrp() : p);
                if (ordem != 'p') kill(-p, SIGCONT);
            }
        }
        int estado;
        // WUNTRACED makes stops visible as well as the end; WNOHANG returns 0 when nothing
        // changed, and the loop goes back to the orders.
        pid_t w = waitpid(p, &estado, WNOHANG | WUNTRACED);
        if (w < 0 && errno != EINTR) _exit(125);
        if (w != p) continue;
        if (WIFSTOPPED(estado)) {
            if (write(aviso, "T", 1) != 1) {}
            continue;
        }
        // Passes the program's end on as its own: exit 3 stays 3, and a death by SIGKILL (9)
        // becomes exit 137, the number codigo_de_saida gives for a program run directly.
        _exit(WIFEXITED(estado) ? WEXITSTATUS(estado) : 128 + WTERMSIG(estado));
    }
}

// Puts the child's standard streams where the options say.
void redireciona(const opcoes_terminal& opcoes, int entrada, int saida, int erros)
{
    if (opcoes.iflag_a_mais || opcoes.vmin >= 0 || opcoes.vtime >= 0 || opcoes.sem_apagar) {
        termios m{};
        tcgetattr(STDIN_FILENO, &m);  // the terminal, before any stream is moved off it
        m.c_iflag |= opcoes.iflag_a_mais;
        if (opcoes.vmin >= 0) m.c_cc[VMIN] = cc_t(opcoes.vmin);
        if (opcoes.vtime >= 0) m.c_cc[VTIME] = cc_t(opcoes.vtime);
        if (opcoes.sem_apagar) m.c_cc[VERASE] = _POSIX_VDISABLE;
        tcsetattr(STDIN_FILENO, TCSANOW, &m);
    }
    if (opcoes.entrada_por_pipe) dup2(entrada, STDIN_FILENO);
    if (opcoes.saida_por_pipe) dup2(saida, STDOUT_FILENO);
    if (!opcoes.saida_em.empty()) {
        int f = open(opcoes.saida_em.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // If open returned descriptor 1 itself, the file is already in place and closing it would
        // lose the stream.
        if (f >= 0 && f != STDOUT_FILENO) {
            dup2(f, STDOUT_FILENO);
            close(f);
        }
    }
    if (opcoes.erros_por_pipe) dup2(erros, STDERR_FILENO);
    // The closes come after the redirections: were a standard descriptor free earlier, the open
    // above could land on its number.
    if (opcoes.sem_entrada_padrao) close(STDIN_FILENO);
    if (opcoes.sem_saida_padrao) close(STDOUT_FILENO);
    if (opcoes.sem_erros_padrao) close(STDERR_FILENO);
    // Ignored signals stay ignored across exec, so the program starts with them as under nohup or
    // trap.
    if (opcoes.ignora_hangup) signal(SIGHUP, SIG_IGN);
    if (opcoes.ignora_sigpipe) signal(SIGPIPE, SIG_IGN);
    if (opcoes.ignora_sigtstp) signal(SIGTSTP, SIG_IGN);
    if (opcoes.ignora_sigttin) signal(SIGTTIN, SIG_IGN);
    if (opcoes.limite_de_arquivo >= 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limite{rlim_t(opcoes.limite_de_arquivo), rlim_t(opcoes.limite_de_arquivo)};
        setrlimit(RLIMIT_FSIZE, &limite);
    }
    if (opcoes.descritores_ate_o_limite) {
        // room for them, where the hard limit allows: /dev/tty then opens past FD_SETSIZE
        rlimit limite{};
        getrlimit(RLIMIT_NOFILE, &limite);
        // With FD_SETSIZE at 1024 the soft limit becomes 1032: once 0 to 1023 are taken, eight
        // numbers remain for the program to open. RLIM_INFINITY is tested apart, as its value need
        // not compare as the largest.
        if (limite.rlim_max == RLIM_INFINITY || limite.rlim_max > rlim_t(FD_SETSIZE) + 8) {
            limite.rlim_cur = rlim_t(FD_SETSIZE) + 8;
            setrlimit(RLIMIT_NOFILE, &limite);
        }
        // These copies have no close-on-exec flag, so they are still open in the program.
        for (int fd = 3; fd < FD_SETSIZE; ++fd) dup2(STDERR_FILENO, fd);
    }
}

// Collects the end without blocking, and only once: after a successful waitpid the pid no longer
// belongs to this child, so `terminou` guards against asking again.
void colhe(terminal_teste& t)
{
    if (t.terminou || t.pid_espera < 0) return;
    int estado;
    if (waitpid(t.pid_espera, &estado, WNOHANG) == t.pid_espera) {
        t.terminou = true;
        t.estado = estado;
    }
}

// Reads whatever the screen and the error pipe hold, waiting up to `ms`
// for the first of it. Returns false when nothing came.
bool le_uma_vez(terminal_teste& t, int ms)
{
    pollfd p[2] = {{t.mestre, POLLIN, 0}, {t.erros, POLLIN, 0}};
    // The terminal is first in the array, so a count of 1 leaves the error pipe out once it is
    // closed or was never there.
    int k = poll(p, t.erros >= 0 ? 2 : 1, ms);
    if (k <= 0) return false;
    bool leu = false;
    char buf[65536];
    // A hangup is read too, since a writer that closed may have left bytes behind. A read that
    // gives nothing leaves `leu` false.
    if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        ssize_t r = read(t.mestre, buf, sizeof buf);
        if (r > 0) { t.saida.append(buf, std::size_t(r)); leu = true; }
    }
    if (t.erros >= 0 && (p[1].revents & (POLLIN | POLLHUP))) {
        ssize_t r = read(t.erros, buf, sizeof buf);
        // At the end of the error pipe the descriptor goes, or its hangup would make each later
        // poll return at once.
        if (r > 0) { t.saida_erros.append(buf, std::size_t(r)); leu = true; }
        else { close(t.erros); t.erros = -1; }
    }
    return leu;
}

} // namespace

// The pipes are made before the fork so that both sides have them. When a pipe or the fork fails,
// the result comes back with pid -1.
terminal_teste inicia_terminal(const std::string& programa, const opcoes_terminal& opcoes)
{
    terminal_teste t;
    int entrada[2] = {-1, -1}, saida[2] = {-1, -1}, erros[2] = {-1, -1}, aviso[2] = {-1, -1},
        ordens[2] = {-1, -1};
    if (opcoes.entrada_por_pipe && !cano(entrada)) return t;
    if (opcoes.saida_por_pipe && !cano(saida)) return t;
    if (opcoes.erros_por_pipe && !cano(erros)) return t;
    if (opcoes.como_tarefa && (!cano(aviso) || !cano(ordens))) return t;
    // 24 rows by 80 columns, fixed, so the program's layout does not depend on the window the
    // tests run in.
    winsize tamanho{24, 80, 0, 0};
    pid_t pid = forkpty(&t.mestre, nullptr, nullptr, &tamanho);
    if (pid == 0) {
        redireciona(opcoes, entrada[0], saida[1], erros[1]);
        if (opcoes.como_tarefa) como_shell(programa, opcoes, aviso[1], ordens[0]);
        executa(programa, opcoes);
    }
    // The child's ends must be closed here: while the test held a write end, reading saida_pipe or
    // erros would never reach end of file.
    for (int fd : {entrada[0], saida[1], erros[1], aviso[1], ordens[0]})
        if (fd >= 0) close(fd);
    t.entrada = entrada[1];
    t.saida_pipe = saida[0];
    t.erros = erros[0];
    t.ordens = ordens[1];
    t.pid = t.pid_espera = pid;
    if (pid < 0) return t;
    // digita offers all its bytes in one write; on a full queue a blocking master would hang
    // there, with nobody reading the screen.
    fcntl(t.mestre, F_SETFL, fcntl(t.mestre, F_GETFL) | O_NONBLOCK);
    fcntl(t.mestre, F_SETFD, FD_CLOEXEC);
    // O_NOCTTY keeps this from becoming the test's own controlling terminal. While this slave
    // descriptor is open, the master sees no hangup when the program ends.
    t.escravo = open(ptsname(t.mestre), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (opcoes.como_tarefa) {
        pid_t p = -1;
        pollfd a{aviso[0], POLLIN, 0};
        // From here `pid` is the program, the one to inspect and kill, while `pid_espera` stays
        // the parent, the only one of the two this process can wait for.
        if (poll(&a, 1, 10000) == 1 && read(aviso[0], &p, sizeof p) == sizeof p) t.pid = p;
        t.tarefa = aviso[0];
    }
    return t;
}

// `texto` is written whole and the pipe then closed, so the program reads it and then end of file.
// `escravo` stays -1: the calls that look at the terminal's mode or queue have nothing to ask
// here.
terminal_teste inicia_sem_terminal(const std::string& programa, const std::string& texto,
                                   const std::vector<std::string>& argumentos)
{
    terminal_teste t;
    int entrada[2], saida[2], erros[2];
    if (!cano(entrada) || !cano(saida) || !cano(erros)) return t;
    pid_t pid = fork();
    if (pid == 0) {
        setsid();  // a new session has no controlling terminal
        dup2(entrada[0], STDIN_FILENO);
        dup2(saida[1], STDOUT_FILENO);
        dup2(erros[1], STDERR_FILENO);
        opcoes_terminal o;
        o.argumentos = argumentos;
        executa(programa, o);
    }
    close(entrada[0]);
    close(saida[1]);
    close(erros[1]);
    t.pid = t.pid_espera = pid;
    t.mestre = saida[0];  // the screen is the output pipe here
    t.erros = erros[0];
    t.entrada = entrada[1];
    escreve_entrada(t, texto);
    fecha_entrada(t);
    return t;
}

// Goes on for the whole of `ms` even if the screen stays quiet; with 0 it still takes once what is
// already waiting.
void bombeia(terminal_teste& t, int ms)
{
    auto limite = relogio::now() + std::chrono::milliseconds(ms);
    do le_uma_vez(t, ms_restantes(limite));
    while (ms_restantes(limite) > 0);
}

std::string escapado(const std::string& s)
{
    std::string r;
    // As unsigned char, bytes from 0x80 up are 128 to 255 and not negative, so a UTF-8 "é" comes
    // out as \xc3\xa9. The backslash is doubled to tell a typed \n from a real line feed.
    for (unsigned char c : s) {
        if (c == '\r') r += "\\r";
        else if (c == '\n') r += "\\n";
        else if (c == 0x1b) r += "\\e";
        else if (c == '\\') r += "\\\\";
        else if (c >= 0x20 && c < 0x7f) r += char(c);
        else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            r += hex;
        }
    }
    return r;
}

namespace {

// One for the whole process, not one for each terminal: with two terminals in a test, it speaks of
// whichever gave up last.
std::string espera_sem_texto;

} // namespace

// Linux tells it in /proc: the process's state, and the call it sleeps in.
bool programa_espera_entrada(const terminal_teste& t)
{
#if defined(__linux__) && defined(SYS_read)
    char caminho[64];
    std::snprintf(caminho, sizeof caminho, "/proc/%d/stat", int(t.pid));
    FILE* f = std::fopen(caminho, "r");
    if (!f) return false;
    char linha[512] = {};
    const bool leu = std::fgets(linha, sizeof linha, f) != nullptr;
    std::fclose(f);
    // The program's name stands in parentheses and may itself hold spaces or ")", so the state is
    // looked for after the last one: in "12 (a) b) S" that is the S.
    const char* fecha = leu ? std::strrchr(linha, ')') : nullptr;
    if (!fecha || fecha[1] != ' ' || fecha[2] != 'S') return false;  // sleeping, not stopped
    std::snprintf(caminho, sizeof caminho, "/proc/%d/syscall", int(t.pid));
    f = std::fopen(caminho, "r");
    if (!f) return false;
    long chamada = -1;
    // The file holds the word "running" instead of a number when the process is not blocked; the
    // scan then fails and the answer is false. A sleep in poll or select does not count either,
    // only one in read.
    const bool tem = std::fscanf(f, "%ld", &chamada) == 1;
    std::fclose(f);
    return tem && chamada == SYS_read;
#else
    (void)t;
    return false;
#endif
}

bool desiste_de_esperar(const terminal_teste& t, const std::string& texto, std::size_t desde, const char* porque)
{
    // substr throws when the position is past the end, hence the test of the size.
    const std::string depois = t.saida.size() > desde ? t.saida.substr(desde) : "";
    // With 1000 bytes after `desde`, the message gives the count 1000 and quotes the last 400
    // after "ending".
    const std::string cauda = depois.size() > 400 ? depois.substr(depois.size() - 400) : depois;
    espera_sem_texto = "waited for \"" + escapado(texto) + "\" on the screen, gave up: " + porque + "; the screen got " +
                       std::to_string(depois.size()) + " bytes after " + std::to_string(desde) +
                       (depois.size() > cauda.size() ? ", ending \"" : ": \"") + escapado(cauda) + "\"";
    return false;
}

const std::string& ultima_espera_sem_texto() { return espera_sem_texto; }

bool espera_texto(terminal_teste& t, const std::string& texto, int ms, std::size_t desde)
{
    const auto inicio = relogio::now();
    const auto limite = inicio + std::chrono::milliseconds(ms);
    auto ultima_chegada = inicio;
    for (;;) {
        // Searches everything from `desde` at each turn, so it finds a text that was split between
        // two reads or had arrived before the call.
        if (t.saida.size() >= desde && t.saida.find(texto, desde) != std::string::npos) {
            espera_sem_texto.clear();
            return true;
        }
        const int resta = ms_restantes(limite);
        if (resta == 0) return desiste_de_esperar(t, texto, desde, "time is up");
        // At most 50 ms at a time, so the end of a silent program is noticed long before the
        // deadline.
        if (le_uma_vez(t, std::min(resta, 50))) {
            ultima_chegada = relogio::now();
            continue;
        }
        colhe(t);
        // The program may end with output still unread. Only a read that finds nothing allows
        // giving up; otherwise the loop searches again with the new bytes.
        if (t.terminou && !le_uma_vez(t, 0)) {
            if (t.saida.find(texto, desde) != std::string::npos) return true;
            return desiste_de_esperar(t, texto, desde, "the program has ended");
        }
        // The cheap test comes first, so /proc is looked at only after a quiet second. If the last
        // read does bring bytes, the wait goes on.
        const auto agora = relogio::now();
        // (What it wrote before it sat down to wait may not be read yet.)
        if (agora - ultima_chegada >= std::chrono::seconds(1) && programa_espera_entrada(t) && !le_uma_vez(t, 0))
            return desiste_de_esperar(t, texto, desde, "the program waits for input, with nothing new for a second");
    }
}

bool digita(terminal_teste& t, const std::string& bytes, int ms)
{
    auto limite = relogio::now() + std::chrono::milliseconds(ms);
    std::size_t feito = 0;
    while (feito < bytes.size()) {
        // The same descriptor twice, so that room to write and something to read are reported
        // apart.
        pollfd p[2] = {{t.mestre, POLLOUT, 0}, {t.mestre, POLLIN, 0}};
        int resta = ms_restantes(limite);
        if (resta == 0) return false;
        if (poll(p, 2, std::min(resta, 50)) < 0 && errno != EINTR) return false;
        // Reads before writing: a program blocked on a full screen would not take more keys until
        // its output is drained.
        if (p[1].revents & POLLIN) le_uma_vez(t, 0);
        if (p[0].revents & POLLOUT) {
            // all that is left in one write, as a terminal hands over a paste
            ssize_t k = write(t.mestre, bytes.data() + feito, bytes.size() - feito);
            // A write may take only part: if 3 of 10 bytes went in, the next turn offers the other
            // 7. A full queue (EAGAIN) is no failure, only another turn.
            if (k > 0) feito += std::size_t(k);
            else if (k < 0 && errno != EAGAIN && errno != EINTR) return false;
        }
    }
    return true;
}

// The pipe is blocking, so this waits while it is full, with no deadline of its own; partial and
// interrupted writes go on from `feito`.
bool escreve_entrada(terminal_teste& t, const std::string& bytes)
{
    std::size_t feito = 0;
    while (feito < bytes.size()) {
        ssize_t k = write(t.entrada, bytes.data() + feito, bytes.size() - feito);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return false;
        feito += std::size_t(k);
    }
    return true;
}

std::string le_saida_pipe(terminal_teste& t)
{
    std::string tudo;
    char buf[4096];
    // Blocks until end of file, which comes only when the last write end is closed; an interrupted
    // read is tried again, not taken for the end.
    for (ssize_t k; (k = read(t.saida_pipe, buf, sizeof buf)) > 0 || (k < 0 && errno == EINTR);)
        if (k > 0) tudo.append(buf, std::size_t(k));
    return tudo;
}

void fecha_entrada(terminal_teste& t)
{
    if (t.entrada >= 0) close(t.entrada);
    // With -1, a second call or encerra does not close a number that may since belong to another
    // file.
    t.entrada = -1;
}

bool espera_fim(terminal_teste& t, int ms)
{
    auto limite = relogio::now() + std::chrono::milliseconds(ms);
    for (;;) {
        colhe(t);
        if (t.terminou) {
            // The last output may still be in the terminal, so it reads until 20 ms pass with
            // nothing: after a true result `saida` holds it.
            while (le_uma_vez(t, 20)) {}
            return true;
        }
        int resta = ms_restantes(limite);
        if (resta == 0) return false;
        le_uma_vez(t, std::min(resta, 20));
    }
}

bool espera_fim_sem_ler(terminal_teste& t, int ms)
{
    auto limite = relogio::now() + std::chrono::milliseconds(ms);
    for (;;) {
        colhe(t);
        if (t.terminou) return true;
        int resta = ms_restantes(limite);
        if (resta == 0) return false;
        // With no descriptors, poll is only a sleep, at most 5 ms between two looks at the child.
        poll(nullptr, 0, std::min(resta, 5));
    }
}

bool espera_parada(terminal_teste& t, int ms)
{
    auto limite = relogio::now() + std::chrono::milliseconds(ms);
    for (;;) {
        pollfd a{t.tarefa, POLLIN, 0};
        char aviso;
        // Takes one "T" for each call, so two stops reported in a row satisfy two calls. The
        // waiting is done by le_uma_vez below, which keeps the screen drained.
        if (t.tarefa >= 0 && poll(&a, 1, 0) == 1 && read(t.tarefa, &aviso, 1) == 1 && aviso == 'T')
            return true;
        int resta = ms_restantes(limite);
        if (resta == 0) return false;
        le_uma_vez(t, std::min(resta, 10));
    }
}

// Like the three calls after it, this only puts one byte in the pipe; the parent acts on its next
// turn, so the effect may come after the return and a test has to wait for it.
void em_segundo_plano(terminal_teste& t)
{
    if (write(t.ordens, "b", 1) != 1) {}
}

void em_primeiro_plano(terminal_teste& t)
{
    if (write(t.ordens, "f", 1) != 1) {}
}

void a_frente_sem_sigcont(terminal_teste& t)
{
    if (write(t.ordens, "p", 1) != 1) {}
}

void a_tarefa_perde_o_shell(terminal_teste& t)
{
    if (write(t.ordens, "x", 1) != 1) {}
}

bool espera_modo(terminal_teste& t, bool canonico, int ms)
{
    auto limite = relogio::now() + std::chrono::milliseconds(ms);
    for (;;) {
        // A change of mode raises no event to poll for, so it is looked up again at least every 10
        // ms. The first look comes before the deadline is checked.
        if (((modo_do_terminal(t).c_lflag & ICANON) != 0) == canonico) return true;
        int resta = ms_restantes(limite);
        if (resta == 0) return false;
        le_uma_vez(t, std::min(resta, 10));
    }
}

bool espera_entrada_lida(terminal_teste& t, int ms)
{
    auto limite = relogio::now() + std::chrono::milliseconds(ms);
    for (;;) {
        int na_fila = -1;
        // In line mode an unfinished line is not counted, so a 0 there would not prove that it was
        // read.
        if (ioctl(t.escravo, FIONREAD, &na_fila) == 0 && na_fila == 0) return true;
        if (ms_restantes(limite) == 0) return false;
        le_uma_vez(t, 1);
    }
}

termios modo_do_terminal(const terminal_teste& t)
{
    // Zeroed first, so a failed tcgetattr gives an empty mode and not leftover stack bytes.
    termios m{};
    tcgetattr(t.escravo, &m);
    return m;
}

termios modo_de_um_terminal_novo()
{
    termios m{};
    int mestre = -1, escravo = -1;
    // No mode is passed, so the pair starts with the system's defaults, as in inicia_terminal.
    if (openpty(&mestre, &escravo, nullptr, nullptr, nullptr) == 0) {
        tcgetattr(escravo, &m);
        close(escravo);
        close(mestre);
    }
    return m;
}

std::string entrada_pendente(terminal_teste& t)
{
    // Out of line mode the unfinished line can be read too; no byte blocks.
    termios antes = modo_do_terminal(t), cru = antes;
    cru.c_lflag &= ~tcflag_t(ICANON | ECHO);
    // With VMIN and VTIME both 0 an empty queue makes read return 0 at once, which ends the loop
    // below.
    cru.c_cc[VMIN] = 0;
    cru.c_cc[VTIME] = 0;
    // TCSANOW, not TCSAFLUSH, which would throw away the very input wanted here. The old mode goes
    // back at the end, so a later comparison of modes still holds.
    tcsetattr(t.escravo, TCSANOW, &cru);
    std::string resto;
    char buf[4096];
    for (ssize_t k; (k = read(t.escravo, buf, sizeof buf)) > 0;) resto.append(buf, std::size_t(k));
    tcsetattr(t.escravo, TCSANOW, &antes);
    return resto;
}

bool modos_iguais(const termios& a, const termios& b)
{
    // Field by field, since a memcmp of the whole struct would also compare padding and fields
    // left out here, such as the stored speeds.
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

void desliga(terminal_teste& t)
{
    // At -1, poll skips the terminal in later waits, so espera_fim can still follow a hangup, and
    // encerra does not close it twice.
    for (int* fd : {&t.escravo, &t.mestre})
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
}

void encerra(terminal_teste& t)
{
    colhe(t);
    if (!t.terminou && t.pid_espera > 0) {
        // The program goes before its parent, so it does not outlive it. SIGKILL cannot be caught
        // and also ends a stopped process, so the waitpid below can block without a deadline.
        kill(t.pid, SIGKILL);
        if (t.pid_espera != t.pid) kill(t.pid_espera, SIGKILL);
        int estado;
        waitpid(t.pid_espera, &estado, 0);
        t.terminou = true;
        t.estado = estado;
    }
    for (int* fd : {&t.mestre, &t.escravo, &t.entrada, &t.erros, &t.saida_pipe, &t.tarefa, &t.ordens})
        if (*fd >= 0) { close(*fd); *fd = -1; }
}

int codigo_de_saida(const terminal_teste& t)
{
    if (!t.terminou) return -1;
    if (WIFEXITED(t.estado)) return WEXITSTATUS(t.estado);
    // A death by SIGTERM (15) gives 143.
    if (WIFSIGNALED(t.estado)) return 128 + WTERMSIG(t.estado);
    return -1;
}
