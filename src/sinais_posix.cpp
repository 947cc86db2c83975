// What each signal does to the terminal held by the POSIX console: the
// handlers, put in once, and what each kind of signal does (a fatal one
// puts the terminal back and ends the process by the same signal, a stop
// puts it back for the stop, a continue takes the key mode again in front).
// The terminal itself is the console's (console_posix.cpp): this file only
// calls what it gives for the handlers.
#include "sinais_posix.h"

#include <cerrno>

namespace {

// Every signal whose default ends the process puts the terminal back
// first, then does what it did before: not a list of the usual ones, which
// would miss some (SIGIO, SIGPWR, the real-time signals...), but every
// signal number the system takes, up to this one, save those below. 128
// is enough everywhere: Linux has 64 signals, macOS, OpenBSD and NetBSD 32
// or 64, FreeBSD 128 (NSIG, which would say so, is not POSIX).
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

// The signals' state. Plain data, for the handlers.
struct estado_sinais {
    struct sigaction anterior[maior_sinal + 1] = {};  // what each signal did before our handler
    sigset_t tratados;                                // all of them, to block
    bool instalados = false;
    volatile sig_atomic_t em_tratador = 0;            // a handler of ours is running
    const sigset_t* mascara_livre = nullptr;          // the main flow's mask before it blocked them
};

estado_sinais sinais;

// A handler of ours, for as long as it runs: its writes are bounded.
struct dentro_do_tratador {
    int erro = errno;
    dentro_do_tratador() { sinais.em_tratador = sinais.em_tratador + 1; }
    ~dentro_do_tratador()
    {
        sinais.em_tratador = sinais.em_tratador - 1;
        errno = erro;
    }
    dentro_do_tratador(const dentro_do_tratador&) = delete;
    dentro_do_tratador& operator=(const dentro_do_tratador&) = delete;
};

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
    devolve_terminal();
    sigaction(sinal, &sinais.anterior[sinal], nullptr);
    desbloqueia(sinal);
    raise(sinal);
    // Still here: what was there before did not end the process.
    struct sigaction nosso{};
    nosso.sa_handler = ao_sinal_fatal;
    sigfillset(&nosso.sa_mask);
    sigaction(sinal, &nosso, nullptr);
    retoma_terminal();
}

void ao_parar(int sinal)
{
    dentro_do_tratador dentro;
    devolve_terminal();
    struct sigaction padrao{}, nosso{};
    padrao.sa_handler = SIG_DFL;
    sigemptyset(&padrao.sa_mask);
    sigaction(sinal, &padrao, &nosso);
    desbloqueia(sinal);
    raise(sinal);  // stops here; a group with no shell above it is not stopped
    sigaction(sinal, &nosso, nullptr);
    retoma_terminal();
}

void ao_continuar(int)
{
    dentro_do_tratador dentro;
    retoma_terminal();
}

void instala(int sinal, void (*tratador)(int), bool reinicia)
{
    struct sigaction nova{};
    nova.sa_handler = tratador;
    sigfillset(&nova.sa_mask);
    nova.sa_flags = reinicia ? SA_RESTART : 0;
    if (sigaction(sinal, &nova, &sinais.anterior[sinal]) != 0) return;
    // A signal the process was told to ignore (nohup, a shell's trap) stays ignored.
    if (sinais.anterior[sinal].sa_handler == SIG_IGN) {
        sigaction(sinal, &sinais.anterior[sinal], nullptr);
        return;
    }
    sigaddset(&sinais.tratados, sinal);
}


} // namespace

void instala_tratadores()
{
    if (sinais.instalados) return;
    sinais.instalados = true;
    sigemptyset(&sinais.tratados);
    for (int s = 1; s <= maior_sinal; ++s) {
        sigset_t valido;
        sigemptyset(&valido);
        if (sigaddset(&valido, s) != 0 || sinal_inofensivo(s) || s == SIGKILL || s == SIGSTOP) continue;
        if (s == SIGCONT) instala(s, ao_continuar, true);
        else if (sinal_de_parada(s)) instala(s, ao_parar, true);
        else instala(s, ao_sinal_fatal, false);
    }
}

bool num_tratador() { return sinais.em_tratador > 0; }

const sigset_t* mascara_livre() { return sinais.mascara_livre; }

sinais_bloqueados::sinais_bloqueados() : livre_antes(sinais.mascara_livre)
{
    sigprocmask(SIG_BLOCK, &sinais.tratados, &antes);
    sinais.mascara_livre = &antes;
}

sinais_bloqueados::~sinais_bloqueados()
{
    sinais.mascara_livre = livre_antes;
    sigprocmask(SIG_SETMASK, &antes, nullptr);
}
