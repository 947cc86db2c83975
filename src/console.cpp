// getch on a POSIX terminal.
//
// A terminal decides what happens to each byte when it arrives: in line
// mode it echoes it, edits the line with it or turns it into a signal. So
// the key mode is taken once and held while keys may be typed ahead, never
// dropped and taken again around each key, and every change uses TCSANOW
// (TCSAFLUSH would throw away the keys that wait). Bytes are read in bulk
// into one buffer and handed to the decoder a key at a time.
#include "console.h"

#include "teclas.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Signals after which the process ends: the terminal is put back first,
// then the signal does what it did before. SIGTSTP and SIGCONT stop and
// resume the key mode instead.
constexpr int sinais_fatais[] = {
    SIGTERM, SIGHUP, SIGQUIT, SIGINT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGSYS,
    SIGTRAP, SIGPIPE, SIGXCPU, SIGXFSZ, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF,
};

// All the terminal state of the process. Plain data, so that the signal
// handlers can use it at any moment, even while the program is ending.
struct estado_console {
    int fd = -1;                           // /dev/tty, or -1
    termios salvo{};                       // the mode to put back
    termios tecla{};                       // the key mode
    volatile sig_atomic_t em_modo_tecla = 0;
    int retencoes = 0;
    unsigned char apagar = 0;              // the erase character of the saved mode
    unsigned char buf[4 * janela_decodificador];
    std::size_t ini = 0, fim = 0;          // bytes read and not yet decoded
    timespec ultimo_byte{};
    int segundo = -1;                      // second code of a two-code key
    bool fechado = false;                  // read gave end of file or failed
    struct sigaction anterior[NSIG];       // what each signal did before our handler
    bool tratadores_instalados = false;
};
static_assert(sizeof(estado_console::buf) >= janela_decodificador);

estado_console g;

void poe_terminal_de_volta() { tcsetattr(g.fd, TCSANOW, &g.salvo); }

void ao_sinal_fatal(int sinal)
{
    if (g.em_modo_tecla) poe_terminal_de_volta();
    sigaction(sinal, &g.anterior[sinal], nullptr);
    sigset_t so_este;
    sigemptyset(&so_este);
    sigaddset(&so_este, sinal);
    sigprocmask(SIG_UNBLOCK, &so_este, nullptr);
    raise(sinal);
}

void ao_suspender(int)
{
    int erro = errno;
    if (g.em_modo_tecla) poe_terminal_de_volta();
    struct sigaction padrao{}, nosso{};
    padrao.sa_handler = SIG_DFL;
    sigemptyset(&padrao.sa_mask);
    sigaction(SIGTSTP, &padrao, &nosso);
    sigset_t so_este;
    sigemptyset(&so_este);
    sigaddset(&so_este, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &so_este, nullptr);
    raise(SIGTSTP);  // stops here; a group with no shell above it is not stopped
    sigaction(SIGTSTP, &nosso, nullptr);
    if (g.em_modo_tecla) tcsetattr(g.fd, TCSANOW, &g.tecla);
    errno = erro;
}

void ao_continuar(int)
{
    int erro = errno;
    if (g.em_modo_tecla) tcsetattr(g.fd, TCSANOW, &g.tecla);
    errno = erro;
}

void instala(int sinal, void (*tratador)(int), bool reinicia)
{
    struct sigaction nova{};
    nova.sa_handler = tratador;
    sigfillset(&nova.sa_mask);
    nova.sa_flags = reinicia ? SA_RESTART : 0;
    if (sigaction(sinal, &nova, &g.anterior[sinal]) != 0) return;
    // A signal the process was told to ignore (nohup, a shell's trap) stays ignored.
    if (g.anterior[sinal].sa_handler == SIG_IGN) sigaction(sinal, &g.anterior[sinal], nullptr);
}

// The handlers go in the first time the key mode is taken and stay: outside
// the key mode each one just hands its signal on to what was there before,
// so until then (while the count is read, say) nothing changes.
void instala_tratadores()
{
    if (g.tratadores_instalados) return;
    g.tratadores_instalados = true;
    for (int s : sinais_fatais) instala(s, ao_sinal_fatal, false);
    instala(SIGTSTP, ao_suspender, true);
    instala(SIGCONT, ao_continuar, true);
}

bool entra_modo_tecla()
{
    if (g.fd < 0 || tcgetattr(g.fd, &g.salvo) != 0) return false;
    g.apagar = g.salvo.c_cc[VERASE] == _POSIX_VDISABLE ? 0 : g.salvo.c_cc[VERASE];
    g.tecla = g.salvo;
    g.tecla.c_lflag &= ~tcflag_t(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
    g.tecla.c_iflag &= ~tcflag_t(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
    g.tecla.c_cc[VMIN] = 1;
    g.tecla.c_cc[VTIME] = 0;
    instala_tratadores();
    g.em_modo_tecla = 1;
    if (tcsetattr(g.fd, TCSANOW, &g.tecla) != 0) {
        g.em_modo_tecla = 0;
        return false;
    }
    return true;
}

void sai_modo_tecla()
{
    if (!g.em_modo_tecla) return;
    poe_terminal_de_volta();
    g.em_modo_tecla = 0;
}

int ms_desde(const timespec& t)
{
    timespec agora;
    clock_gettime(CLOCK_MONOTONIC, &agora);
    long long ms = (agora.tv_sec - t.tv_sec) * 1000LL + (agora.tv_nsec - t.tv_nsec) / 1000000;
    return ms > INT_MAX ? INT_MAX : int(ms);
}

// Reads all the bytes that are waiting (at least one) onto the buffer.
bool le_mais()
{
    if (g.ini > 0) {
        std::memmove(g.buf, g.buf + g.ini, g.fim - g.ini);
        g.fim -= g.ini;
        g.ini = 0;
    }
    for (;;) {
        ssize_t k = read(g.fd, g.buf + g.fim, sizeof g.buf - g.fim);
        if (k > 0) {
            g.fim += std::size_t(k);
            clock_gettime(CLOCK_MONOTONIC, &g.ultimo_byte);
            return true;
        }
        if (k < 0 && errno == EINTR) continue;
        g.fechado = true;  // hang-up (0 or EIO) or another failure
        return false;
    }
}

int proxima_tecla()
{
    for (;;) {
        int esperado = g.fim > g.ini ? ms_desde(g.ultimo_byte) : 0;
        leitura_tecla r = decodifica_tecla(g.buf + g.ini, g.fim - g.ini, esperado, g.apagar);
        if (r.tipo != tipo_leitura::falta) {
            g.ini += r.consumidos;
            if (r.tipo == tipo_leitura::nada) continue;
            if (r.quantos == 2) g.segundo = r.codigos[1];
            return r.codigos[0];
        }
        if (r.espera_ms >= 0) {
            // A key may be still arriving: wait for its rest, but not for ever.
            pollfd p{g.fd, POLLIN, 0};
            int k = poll(&p, 1, r.espera_ms > esperado ? r.espera_ms - esperado : 0);
            if (k < 0 && errno != EINTR) {
                g.fechado = true;
                return -1;
            }
            if (k <= 0) continue;
        }
        if (!le_mais()) return -1;
    }
}

// The terminal is opened before main runs and given back after it ends.
struct abertura_console {
    abertura_console() { g.fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC); }
    ~abertura_console()
    {
        sai_modo_tecla();
        g.retencoes = 0;
        if (g.fd >= 0) close(g.fd);
        g.fd = -1;
    }
} abertura;

} // namespace

int getch()
{
    if (g.segundo >= 0) {
        int c = g.segundo;
        g.segundo = -1;
        return c;
    }
    if (g.fd < 0 || g.fechado) return -1;
    const bool so_esta_chamada = g.retencoes == 0;
    if (so_esta_chamada && !entra_modo_tecla()) return -1;
    int c = proxima_tecla();
    if (so_esta_chamada) sai_modo_tecla();
    return c;
}

bool retem_modo_tecla()
{
    if (g.retencoes == 0 && !entra_modo_tecla()) return false;
    ++g.retencoes;
    return true;
}

void solta_modo_tecla()
{
    if (g.retencoes > 0 && --g.retencoes == 0) sai_modo_tecla();
}
