// What each signal does to the terminal held by the POSIX console: one
// handler, put in once for every signal whose default ends or stops the
// process, and for SIGCONT. It puts the terminal back (for any signal but
// a continue), hands the signal on to what was there before, as if the
// reader were not there (a default ends or stops the process, the
// program's own handler runs), and, if the process goes on, takes the key
// mode again where it is wanted and the process is in front.
// The terminal itself is the console's (console_posix.cpp): this file only
// calls what it gives for the handlers.
#include "sinais_posix.h"

#include <algorithm>
#include <cerrno>
#include <iterator>

namespace bissextos::interno {

namespace {

// Every signal whose default ends the process puts the terminal back
// first, then does what it did before: not a list of the usual ones, which
// would miss some (SIGIO, SIGPWR, the real-time signals...), but every
// signal number the system takes, below this one, save those below. 0 to
// 128 is enough everywhere: Linux has 64 signals, macOS, OpenBSD and
// NetBSD 32 or 64, FreeBSD 128 (NSIG, which would say so, is not POSIX).
constexpr int numeros_de_sinal = 129;

// Signals whose default is to do nothing, or to go on: left alone, or a
// resize would put the terminal back and take it again. And the two no
// handler can take.
constexpr int sinais_deixados[] = {
    SIGCHLD, SIGURG, SIGWINCH,
#ifdef SIGINFO
    SIGINFO,
#endif
    SIGKILL, SIGSTOP,
};

bool deixado(int sinal)
{
    return std::find(std::begin(sinais_deixados), std::end(sinais_deixados), sinal) != std::end(sinais_deixados);
}

// The signals' state. Plain data. Who touches what, and why it is safe:
// - `anterior` and `nosso` of a signal are written by the main flow before
//   our handler for it goes in, then only by that handler, which runs with
//   every handled signal blocked: no two writers.
// - `tratados` is written once, before any handler goes in, then only read.
// - `em_tratador` and `vindos` are changed by the handlers alone, and read
//   by the writer of requests in the main flow and in the handlers:
//   volatile sig_atomic_t, so each read is of the value in memory.
// - `bloqueios` and `mascara_livre` are the main flow's alone.
struct estado_sinais {
    struct sigaction anterior[numeros_de_sinal] = {};  // what each signal did before our handler
    struct sigaction nosso[numeros_de_sinal] = {};     // our handler, as installed
    sigset_t tratados;                                // all of them, to block
    bool instalados = false;
    volatile sig_atomic_t em_tratador = 0;            // a handler of ours is running
    volatile sig_atomic_t vindos = 0;                 // how many have come in (it wraps, harmlessly)
    int bloqueios = 0;                                // how deep the main flow's blocks are
    sigset_t mascara_livre;                           // its mask before the outermost block
};

estado_sinais sinais;

// A handler of ours, for as long as it runs: its writes are bounded.
struct dentro_do_tratador {
    int erro = errno;
    dentro_do_tratador()
    {
        sinais.em_tratador = sinais.em_tratador + 1;
        sinais.vindos = sinais.vindos == 0x7fff ? 0 : sinais.vindos + 1;
    }
    ~dentro_do_tratador()
    {
        sinais.em_tratador = sinais.em_tratador - 1;
        errno = erro;
    }
    dentro_do_tratador(const dentro_do_tratador&) = delete;
    dentro_do_tratador& operator=(const dentro_do_tratador&) = delete;
};

void muda_bloqueio(int como, int sinal)
{
    sigset_t so_este;
    sigemptyset(&so_este);
    sigaddset(&so_este, sinal);
    sigprocmask(como, &so_este, nullptr);
}

// The signal handed on to what it did before ours: its disposition back,
// the signal let in and raised again. A default that ends the process ends
// it by this signal (so the exit status tells the truth), a stop stops it
// here (a group with no shell above it is not stopped), the program's own
// handler runs with the signal's own information as raise gives it. If the
// process is still here, ours goes back in, and what that left (a handler
// that reset itself, or put another in) is what the next one is handed to.
// A continue whose disposition was the default has nothing to hand on: the
// kernel has done it.
void passa_adiante(int sinal)
{
    if (sinal == SIGCONT && sinais.anterior[sinal].sa_handler == SIG_DFL &&
        !(sinais.anterior[sinal].sa_flags & SA_SIGINFO))
        return;
    sigaction(sinal, &sinais.anterior[sinal], nullptr);
    muda_bloqueio(SIG_UNBLOCK, sinal);
    raise(sinal);
    // Held off again: the requests written from here on (the key mode taken
    // again) are never broken into by another handler of ours.
    muda_bloqueio(SIG_BLOCK, sinal);
    sigaction(sinal, &sinais.nosso[sinal], &sinais.anterior[sinal]);
}

void ao_sinal(int sinal)
{
    dentro_do_tratador dentro;
    if (sinal != SIGCONT) devolve_terminal();
    passa_adiante(sinal);
    retoma_terminal();
}

// Ours in place of what the signal did, save where it was ignored (nohup,
// a shell's trap): an ignored signal stays ignored. System calls it breaks
// into are restarted as they were with what was there: always for a
// default (the process ends or stops; after a stop, the calls go on), as
// the program's own handler said for its own. One call where the signal
// had its default, as nearly all have.
void instala(int sinal)
{
    struct sigaction& nova = sinais.nosso[sinal];
    struct sigaction& antes = sinais.anterior[sinal];
    nova.sa_handler = ao_sinal;
    sigfillset(&nova.sa_mask);
    nova.sa_flags = SA_RESTART;
    if (sigaction(sinal, &nova, &antes) != 0) return;
    const bool de_sinal = antes.sa_flags & SA_SIGINFO;
    if (!de_sinal && antes.sa_handler == SIG_IGN) {
        sigaction(sinal, &antes, nullptr);
        return;
    }
    if ((de_sinal || antes.sa_handler != SIG_DFL) && !(antes.sa_flags & SA_RESTART)) {
        nova.sa_flags = 0;
        sigaction(sinal, &nova, nullptr);
    }
    sigaddset(&sinais.tratados, sinal);
}

} // namespace

void instala_tratadores()
{
    if (sinais.instalados) return;
    sinais.instalados = true;
    sigemptyset(&sinais.tratados);
    for (int s = 1; s < numeros_de_sinal; ++s) {
        sigset_t valido;
        sigemptyset(&valido);
        if (sigaddset(&valido, s) != 0 || deixado(s)) continue;
        instala(s);
    }
}

bool num_tratador() { return sinais.em_tratador > 0; }

long tratadores_vindos() { return sinais.vindos; }

const sigset_t* mascara_livre() { return &sinais.mascara_livre; }

sinais_bloqueados::sinais_bloqueados()
{
    sigprocmask(SIG_BLOCK, &sinais.tratados, &antes);
    if (sinais.bloqueios++ == 0) sinais.mascara_livre = antes;
}

sinais_bloqueados::~sinais_bloqueados()
{
    --sinais.bloqueios;
    sigprocmask(SIG_SETMASK, &antes, nullptr);
}

} // namespace bissextos::interno
