// getch on a POSIX terminal.
//
// A terminal decides what happens to each byte when it arrives: in line
// mode it echoes it, edits the line with it or turns it into a signal. So
// the key mode is taken once and held while keys may be typed ahead, never
// dropped and taken again around each key, and every change uses TCSANOW
// (TCSAFLUSH would throw away the keys that wait). Bytes are read in bulk
// into one buffer and handed to the decoder a key at a time.
//
// The terminal is the key mode's only while this process is the job in
// front. A stop (Ctrl+Z from a shell, SIGTTIN, SIGTTOU) puts the line mode
// back before the process stops; on SIGCONT the key mode is taken again
// only if the process group is the terminal's foreground group. Sent on in
// the background (bg), the process leaves the terminal alone: its next
// read stops it with SIGTTIN, and the fg that follows brings the SIGCONT
// that takes the key mode.
//
// With the key mode go the terminal's keyboard modes that tell more keys
// apart (modos_teclado.h decides which, and what to write for them): this
// file writes what that module gives it when the key mode is taken, when
// the first wait for a key finds nothing waiting, when an answer arrives
// among the keys (the decoder points them out) and on every way back.
#include "console_plataforma.h"
#include "fila_bytes.h"
#include "modos_teclado.h"
#include "teclas.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Every signal whose default ends the process puts the terminal back
// first, then does what it did before: not a list of the usual ones, which
// would miss some (SIGIO, SIGPWR, the real-time signals...), but every
// signal number the system takes, up to this one, save those below.
constexpr int maior_sinal = 128;

// Signals whose default is to do nothing, or to go on: left alone, or a
// resize would put the terminal back and take it again.
bool sinal_inofensivo(int sinal)
{
    return sinal == SIGCHLD || sinal == SIGURG || sinal == SIGWINCH
#ifdef SIGINFO
           || sinal == SIGINFO
#endif
        ;
}

// Signals that stop the process: the terminal is put back for the stop.
bool sinal_de_parada(int sinal) { return sinal == SIGTSTP || sinal == SIGTTIN || sinal == SIGTTOU; }

// All the terminal state of the process. Plain data, so that the signal
// handlers can use it at any moment, even while the program is ending.
//
// The two flags and the terminal's mode change together: the main flow
// changes them only with every handled signal blocked, and a handler runs
// with all signals blocked, so no handler ever sees the flags say one thing
// and the terminal another.
// A request being written: the bytes not yet taken by the terminal.
struct escrita {
    const char* bytes = nullptr;
    std::size_t resta = 0;
};

struct estado_console {
    int fd = -1;                                 // /dev/tty, never 0, 1 or 2; or -1
    int fd_escrita = -1;                         // /dev/tty again, for requests: does not block
    termios salvo{};                             // the mode to put back
    termios tecla{};                             // the key mode
    volatile sig_atomic_t quer_modo_tecla = 0;   // a hold or a getch is on
    volatile sig_atomic_t em_modo_tecla = 0;     // the terminal is in our key mode
    unsigned char apagar = 0;                    // the erase character of the saved mode
    fila_bytes fila;                             // bytes read and not yet decoded, with their arrivals
    int segundo = -1;                            // second code of a two-code key
    pendencia pendente = pendencia::nenhuma;     // what the bytes so far leave open
    bool fechado = false;                        // read gave end of file or failed
    struct sigaction anterior[maior_sinal + 1] = {};  // what each signal did before our handler
    sigset_t tratados;                           // all of them, to block
    bool tratadores_instalados = false;
    volatile sig_atomic_t em_tratador = 0;       // a handler of ours is running
    const sigset_t* mascara_livre = nullptr;     // the main flow's mask before it blocked them
    escrita em_curso;                            // a request the terminal has not taken whole yet

    // The keyboard modes: what is known of them and what is set. Changed,
    // like the flags above, only with the handled signals blocked or inside
    // a handler.
    estado_modos modos;
};

estado_console g;

// A mode change that a signal interrupts is made again: a job just brought
// to the front may see EINTR.
bool muda_modo(const termios& m)
{
    for (;;) {
        if (tcsetattr(g.fd, TCSANOW, &m) == 0) return true;
        if (errno != EINTR) return false;
    }
}

bool em_primeiro_plano() { return tcgetpgrp(g.fd) == getpgrp(); }

// Reads the terminal's mode as it is now and derives the key mode from it.
bool le_modos()
{
    int k;
    while ((k = tcgetattr(g.fd, &g.salvo)) != 0 && errno == EINTR) {}
    if (k != 0) return false;
    g.apagar = g.salvo.c_cc[VERASE] == _POSIX_VDISABLE ? 0 : g.salvo.c_cc[VERASE];
    g.tecla = g.salvo;
    g.tecla.c_lflag &= ~tcflag_t(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
    g.tecla.c_iflag &= ~tcflag_t(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
    g.tecla.c_cc[VMIN] = 1;
    g.tecla.c_cc[VTIME] = 0;
    return true;
}

long long agora_ms()
{
    timespec agora;
    clock_gettime(CLOCK_MONOTONIC, &agora);
    return agora.tv_sec * 1000LL + agora.tv_nsec / 1000000;
}

// How long a signal handler waits on a terminal that takes no more bytes
// (a stalled link, a paused pane) before it gives a request up: the signal
// must still end or stop the program, with the line mode put back.
constexpr int espera_escrita_no_tratador_ms = 150;

// Writes what is left of the request in course (safe inside a handler).
// The descriptor never blocks. Inside a handler the wait for the terminal
// to take more is bounded; in the main flow, which writes with the handled
// signals blocked, they are let in while it waits, and one that comes
// takes over: its handler writes what is left before its own requests.
void escreve_em_curso()
{
    const bool limitado = g.em_tratador > 0 || !g.mascara_livre;
    const long long limite = agora_ms() + espera_escrita_no_tratador_ms;
    while (g.em_curso.resta > 0) {
        const ssize_t k = write(g.fd_escrita, g.em_curso.bytes, g.em_curso.resta);
        if (k > 0) {
            g.em_curso.bytes += k;
            g.em_curso.resta -= std::size_t(k);
            continue;
        }
        if (k < 0 && errno == EINTR) continue;
        if (k >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) break;  // the terminal is gone
        fd_set escrita_pronta;
        FD_ZERO(&escrita_pronta);
        FD_SET(g.fd_escrita, &escrita_pronta);
        if (limitado) {
            const long long resta = limite - agora_ms();
            if (resta <= 0) break;
            timeval t{time_t(resta / 1000), suseconds_t((resta % 1000) * 1000)};
            select(g.fd_escrita + 1, nullptr, &escrita_pronta, nullptr, &t);
        } else if (pselect(g.fd_escrita + 1, nullptr, &escrita_pronta, nullptr, nullptr, g.mascara_livre) < 0 &&
                   errno == EINTR) {
            break;  // a handler ran, and wrote what it could of the rest
        }
    }
    g.em_curso = {};
}

// Writes a request to the terminal, after whatever request a handler found
// half written (safe inside a handler).
void escreve_no_terminal(const pedido_terminal& pedido)
{
    if (g.fd_escrita < 0) return;
    if (g.em_curso.resta > 0) escreve_em_curso();
    if (pedido.n == 0) return;
    g.em_curso = {pedido.bytes, pedido.n};
    escreve_em_curso();
}

// A handler of ours, for as long as it runs: its writes are bounded.
struct dentro_do_tratador {
    int erro = errno;
    dentro_do_tratador() { g.em_tratador = g.em_tratador + 1; }
    ~dentro_do_tratador()
    {
        g.em_tratador = g.em_tratador - 1;
        errno = erro;
    }
    dentro_do_tratador(const dentro_do_tratador&) = delete;
    dentro_do_tratador& operator=(const dentro_do_tratador&) = delete;
};

void poe_terminal_de_volta()
{
    if (!g.em_modo_tecla) return;
    escreve_no_terminal(modos_ao_devolver(g.modos));
    if (muda_modo(g.salvo)) g.em_modo_tecla = 0;
}

// Takes the key mode and the keyboard modes with it.
bool toma_modo_tecla()
{
    if (!muda_modo(g.tecla)) return false;
    if (!g.em_modo_tecla) escreve_no_terminal(modos_ao_tomar(g.modos, agora_ms()));
    g.em_modo_tecla = 1;
    return true;
}

// Takes the key mode if it is wanted and the process is the job in front;
// in the background the terminal is put back instead. A mode taken anew is
// derived from the terminal as it is now (the user may have run stty while
// the job was stopped).
void retoma()
{
    if (!g.quer_modo_tecla || g.fd < 0) return;
    if (!em_primeiro_plano()) {
        poe_terminal_de_volta();
        return;
    }
    if (!g.em_modo_tecla && !le_modos()) return;
    toma_modo_tecla();
}

void desbloqueia(int sinal)
{
    sigset_t so_este;
    sigemptyset(&so_este);
    sigaddset(&so_este, sinal);
    sigprocmask(SIG_UNBLOCK, &so_este, nullptr);
}

void ao_sinal_fatal(int sinal)
{
    dentro_do_tratador dentro;
    poe_terminal_de_volta();
    sigaction(sinal, &g.anterior[sinal], nullptr);
    desbloqueia(sinal);
    raise(sinal);
    // Still here: what was there before did not end the process.
    struct sigaction nosso{};
    nosso.sa_handler = ao_sinal_fatal;
    sigfillset(&nosso.sa_mask);
    sigaction(sinal, &nosso, nullptr);
    retoma();
}

void ao_parar(int sinal)
{
    dentro_do_tratador dentro;
    poe_terminal_de_volta();
    struct sigaction padrao{}, nosso{};
    padrao.sa_handler = SIG_DFL;
    sigemptyset(&padrao.sa_mask);
    sigaction(sinal, &padrao, &nosso);
    desbloqueia(sinal);
    raise(sinal);  // stops here; a group with no shell above it is not stopped
    sigaction(sinal, &nosso, nullptr);
    retoma();
}

void ao_continuar(int)
{
    dentro_do_tratador dentro;
    retoma();
}

void instala(int sinal, void (*tratador)(int), bool reinicia)
{
    struct sigaction nova{};
    nova.sa_handler = tratador;
    sigfillset(&nova.sa_mask);
    nova.sa_flags = reinicia ? SA_RESTART : 0;
    if (sigaction(sinal, &nova, &g.anterior[sinal]) != 0) return;
    // A signal the process was told to ignore (nohup, a shell's trap) stays ignored.
    if (g.anterior[sinal].sa_handler == SIG_IGN) {
        sigaction(sinal, &g.anterior[sinal], nullptr);
        return;
    }
    sigaddset(&g.tratados, sinal);
}

// The handlers go in the first time the key mode is taken and stay: outside
// the key mode each one just hands its signal on to what was there before,
// so until then (while the count is read, say) nothing changes. The signal
// numbers are all those that sigaddset takes (the C library may keep some
// for itself, and they are not ours to catch).
void instala_tratadores()
{
    if (g.tratadores_instalados) return;
    g.tratadores_instalados = true;
    sigemptyset(&g.tratados);
    for (int s = 1; s <= maior_sinal; ++s) {
        sigset_t valido;
        sigemptyset(&valido);
        if (sigaddset(&valido, s) != 0 || sinal_inofensivo(s) || s == SIGKILL || s == SIGSTOP) continue;
        if (s == SIGCONT) instala(s, ao_continuar, true);
        else if (sinal_de_parada(s)) instala(s, ao_parar, true);
        else instala(s, ao_sinal_fatal, false);
    }
}

// Every handled signal held back for the life of the scope, so that the
// main flow changes the mode and its flags as one step.
struct sinais_bloqueados {
    sigset_t antes;
    const sigset_t* livre_antes;
    sinais_bloqueados() : livre_antes(g.mascara_livre)
    {
        sigprocmask(SIG_BLOCK, &g.tratados, &antes);
        g.mascara_livre = &antes;
    }
    ~sinais_bloqueados()
    {
        g.mascara_livre = livre_antes;
        sigprocmask(SIG_SETMASK, &antes, nullptr);
    }
    sinais_bloqueados(const sinais_bloqueados&) = delete;
    sinais_bloqueados& operator=(const sinais_bloqueados&) = delete;
};

// Wants the key mode from now on, and takes it if the process is in front;
// in the background it is taken when the process comes to the front.
bool entra_modo_tecla()
{
    if (g.fd < 0) return false;
    instala_tratadores();
    sinais_bloqueados bloqueio;
    if (!le_modos()) return false;
    g.quer_modo_tecla = 1;
    if (!em_primeiro_plano()) return true;
    if (!toma_modo_tecla()) {
        g.quer_modo_tecla = 0;
        return false;
    }
    return true;
}

// Before a wait for bytes: a key mode left off in the background is taken
// now if the process has come to the front without a SIGCONT of its own.
void toma_se_em_primeiro_plano()
{
    if (g.em_modo_tecla || !g.quer_modo_tecla) return;
    sinais_bloqueados bloqueio;
    retoma();
}

// Waits up to `ms` for the terminal to have bytes: 1 when it has, 0 when
// the time is up, -1 on failure (errno says; EINTR to be tried again).
// select, not poll: on some systems poll does not take terminal devices
// at all (macOS answers POLLNVAL at once).
int espera_bytes(int ms)
{
    fd_set leitura;
    FD_ZERO(&leitura);
    FD_SET(g.fd, &leitura);
    timeval limite{ms / 1000, (ms % 1000) * 1000};
    return select(g.fd + 1, &leitura, nullptr, nullptr, &limite);
}

// A zero-time check: whether the terminal has bytes waiting right now.
bool bytes_esperam()
{
    int k;
    while ((k = espera_bytes(0)) < 0 && errno == EINTR) {}
    return k > 0;
}

int ms_desde(long long desde, long long agora)
{
    const long long ms = agora - desde;
    return ms < 0 ? 0 : ms > INT_MAX ? INT_MAX : int(ms);
}

// Reads all the bytes that are waiting (at least one) onto the queue.
bool le_mais()
{
    unsigned char* onde = fila_prepara_leitura(g.fila);
    for (;;) {
        ssize_t k = read(g.fd, onde, fila_livre(g.fila));
        if (k > 0) {
            fila_chegaram(g.fila, std::size_t(k), agora_ms());
            return true;
        }
        if (k < 0 && errno == EINTR) continue;
        g.fechado = true;  // hang-up (0 or EIO) or another failure
        return false;
    }
}

// An answer of the terminal (its bytes at `bytes`): what it tells is kept
// if it is an answer to us and, with `toma` while the key mode is on, the
// mode it makes possible is taken at once.
void trata_resposta(const leitura_tecla& r, const unsigned char* bytes, bool toma)
{
    sinais_bloqueados bloqueio;
    const resposta_lida lida{r.resposta, r.valor, bytes, r.consumidos};
    escreve_no_terminal(modos_na_resposta(g.modos, lida, toma && g.em_modo_tecla, agora_ms()));
}

// Before the line mode comes back, whose echo would put them on the screen
// and into the shell's next line: the answers owed are awaited, until a
// second after the last query went out, and taken out of the bytes. Keys
// among them stay, in order, for a later getch. No mode is taken now.
void espera_respostas()
{
    std::size_t pos = 0;
    pendencia pendente = g.pendente;
    for (;;) {
        {
            sinais_bloqueados bloqueio;
            if (tira_respostas(g.fila, pos, pendente, g.apagar, g.modos, agora_ms()) &&
                modos_espera_restante_ms(g.modos, agora_ms()) <= 0)
                return;
        }
        const int resta = modos_espera_restante_ms(g.modos, agora_ms());
        if (resta <= 0 || fila_livre(g.fila) == 0) return;
        const int k = espera_bytes(resta);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0 || !le_mais()) return;
    }
}

void sai_modo_tecla()
{
    if (!g.quer_modo_tecla && !g.em_modo_tecla) return;
    if (g.em_modo_tecla) espera_respostas();
    sinais_bloqueados bloqueio;
    g.quer_modo_tecla = 0;
    poe_terminal_de_volta();
}

// About to wait for a key with nothing left to decode: the first time the
// terminal has nothing waiting either, the keyboard modes are asked for.
// (Keys that wait are read first: no mode can change keys already typed.)
void consulta_antes_de_esperar()
{
    if (!g.em_modo_tecla || !modos_a_consultar(g.modos) || bytes_esperam()) return;
    sinais_bloqueados bloqueio;
    escreve_no_terminal(modos_ao_esperar(g.modos, agora_ms()));
}

int proxima_tecla()
{
    for (;;) {
        // First as if no time had passed: what does not hang on the time.
        // The wait for a key still arriving counts from its first byte.
        const long long agora = agora_ms();
        const int esperado = ms_desde(fila_chegada_da_frente(g.fila), agora);
        const modos_teclado modos = modos_do_decodificador(g.modos, agora, esperado);
        auto decodifica = [&](int ms) {
            return decodifica_tecla(g.fila.buf + g.fila.ini, g.fila.fim - g.fila.ini, ms, g.apagar, g.pendente, modos);
        };
        leitura_tecla r = decodifica(0);
        if (r.tipo == tipo_leitura::falta && r.espera_ms >= 0) {
            if (esperado < r.espera_ms) {
                toma_se_em_primeiro_plano();
                const int k = espera_bytes(r.espera_ms - esperado);
                if (k < 0 && errno != EINTR) {
                    g.fechado = true;
                    return -1;
                }
                if (k > 0 && !le_mais()) return -1;
                continue;
            }
            // Its time is up. But the process may have been off the CPU, or
            // stopped, while the rest came: what the terminal already holds
            // is taken before the key is decided without it.
            if (bytes_esperam()) {
                if (!le_mais()) return -1;
                continue;
            }
            r = decodifica(esperado);
        }
        g.pendente = r.pendente;
        if (r.tipo != tipo_leitura::falta) {
            const unsigned char* bytes = g.fila.buf + g.fila.ini;
            if (r.resposta != resposta_terminal::nenhuma) trata_resposta(r, bytes, true);
            fila_consome(g.fila, r.consumidos);
            if (r.tipo == tipo_leitura::nada) continue;
            if (r.quantos == 2) g.segundo = r.codigos[1];
            return r.codigos[0];
        }
        // Nothing at all: wait for the next key.
        toma_se_em_primeiro_plano();
        consulta_antes_de_esperar();
        if (!le_mais()) return -1;
    }
}

// /dev/tty on a descriptor above the standard ones, so that a closed
// standard stream stays closed instead of becoming the terminal; and below
// FD_SETSIZE, so that select can wait on it.
int abre_terminal(int modo)
{
    int fd = open("/dev/tty", modo | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    if (fd <= STDERR_FILENO) {
        int alto = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        close(fd);
        fd = alto;
    }
    if (fd >= FD_SETSIZE) {
        close(fd);
        return -1;
    }
    return fd;
}

// The terminal is opened before main runs and given back after it ends.
struct abertura_console {
    abertura_console()
    {
        g.fd = abre_terminal(O_RDWR);
        if (g.fd >= 0) g.fd_escrita = abre_terminal(O_WRONLY | O_NONBLOCK);
        g.modos.pede = g.fd_escrita >= 0 && termo_pede_modos(std::getenv("TERM"));
    }
    ~abertura_console()
    {
        sai_modo_tecla();
        if (g.fd_escrita >= 0) close(g.fd_escrita);
        if (g.fd >= 0) close(g.fd);
        g.fd = g.fd_escrita = -1;
    }
} abertura;

} // namespace

bool saida_e_terminal() { return isatty(STDOUT_FILENO) == 1; }

namespace plataforma {

bool codigo_pronto(int& c)
{
    if (g.segundo < 0) return false;
    c = g.segundo;
    g.segundo = -1;
    return true;
}

bool legivel() { return g.fd >= 0 && !g.fechado; }
bool entra_modo_tecla() { return ::entra_modo_tecla(); }
void sai_modo_tecla() { ::sai_modo_tecla(); }
int proxima_tecla() { return ::proxima_tecla(); }

} // namespace plataforma
