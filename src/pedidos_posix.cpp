// The requests to the terminal, written on a descriptor of their own that
// never blocks: a terminal that stops reading (a stalled link, a paused
// pane) must not hold a signal handler, nor the main flow with the handled
// signals blocked.
#include "pedidos_posix.h"

#include "descritor_posix.h"
#include "sinais_posix.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/select.h>
#include <unistd.h>

namespace bissextos::interno {

namespace {

// What the main flow and the signal handlers share here: the request the
// main flow is writing, in a buffer of its own (a writer's stack is never
// seen by another), its length, and how much of it the terminal took.
//
// Why no two accesses can meet: the main flow fills and reads these only
// with every handled signal blocked (escreve_no_terminal blocks them
// itself), save while it is parked in pselect, which lets them in and
// touches none of them. A handler runs with every handled signal blocked
// and writes all of its requests before any of them is let in again
// (sinais_posix.cpp), so handlers never meet one another. The counts are
// volatile sig_atomic_t: each read is of memory, so what a handler left is
// what the main flow reads when pselect returns.
struct escrita_do_fluxo {
    char bytes[tamanho_maximo_pedido] = {};
    volatile sig_atomic_t tamanho = 0;
    volatile sig_atomic_t escritos = 0;
};
static_assert(tamanho_maximo_pedido <= 32767, "a request's length fits a sig_atomic_t everywhere");

struct estado_pedidos {
    int fd = sem_terminal;         // /dev/tty, opened to write without blocking
    escrita_do_fluxo do_fluxo;     // the main flow's request being written
    // A request the terminal took only in part: its parser may be left
    // inside one of our sequences. Set and cleared by the main flow and the
    // handlers, under the same rule as the counts above.
    volatile sig_atomic_t fragmento = 0;
};

estado_pedidos pedidos;

} // namespace

namespace {

// How long a signal handler waits on a terminal that takes no more bytes
// (a stalled link, a paused pane) before it gives a request up: the signal
// must still end or stop the program, with the line mode put back.
constexpr int espera_escrita_no_tratador_ms = 150;

// Writes `bytes` from `feitos` on to `n`, advancing `feitos` as the
// terminal takes them. The descriptor never blocks. Inside a handler the
// wait for the terminal to take more is bounded; in the main flow, which
// writes with the handled signals blocked, they are let in while it waits,
// and one that comes takes over: its handler writes what is left before its
// own requests, and the main flow, back from pselect, stops there.
void escreve(const char* bytes, std::size_t n, volatile sig_atomic_t& feitos, bool no_tratador);

// A request cut in the middle (a terminal that stopped taking bytes, a
// handler that gave up on it) may leave the terminal's parser inside one of
// our sequences, where the next bytes it gets, the program's own text,
// would be read as that sequence's parameters and never shown. CAN ends a
// control sequence or string in progress on every VT-style parser
// (ECMA-48), and does nothing outside one: it goes first, before whatever
// is written next, even where nothing else is.
void termina_fragmento(bool no_tratador)
{
    if (!pedidos.fragmento) return;
    volatile sig_atomic_t feito = 0;
    escreve("\x18", 1, feito, no_tratador);
    pedidos.fragmento = feito == 0;
}

// Waits until the terminal has room for more: up to `limite` (none: no
// bound), letting in the signals `mascara` lets in (none: as they are).
void espera_vez(const timespec* limite, const sigset_t* mascara)
{
    fd_set escrita_pronta;
    FD_ZERO(&escrita_pronta);
    FD_SET(pedidos.fd, &escrita_pronta);
    pselect(pedidos.fd + 1, nullptr, &escrita_pronta, nullptr, limite, mascara);
}

void escreve(const char* bytes, std::size_t n, volatile sig_atomic_t& feitos, bool no_tratador)
{
    struct fragmento_se_cortado {
        const std::size_t n;
        volatile sig_atomic_t& feitos;
        ~fragmento_se_cortado()
        {
            if (feitos > 0 && std::size_t(feitos) < n) pedidos.fragmento = 1;
        }
    } ao_sair{n, feitos};
    const long long limite = agora_ms() + espera_escrita_no_tratador_ms;
    while (std::size_t(feitos) < n) {
        const ssize_t k = write(pedidos.fd, bytes + feitos, n - std::size_t(feitos));
        if (k > 0) {
            feitos = sig_atomic_t(feitos + k);
            continue;
        }
        // (A write of bytes takes at least one or fails.)
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return;  // the terminal is gone
        if (no_tratador) {
            const long long resta = limite - agora_ms();
            if (resta <= 0) return;
            const timespec t = limite_de(resta);
            espera_vez(&t, nullptr);
        } else {
            // Handlers run only here, where pselect lets them in.
            const long antes = tratadores_vindos();
            espera_vez(nullptr, mascara_livre());
            if (tratadores_vindos() != antes) return;  // one of ours ran, and wrote what it could of the rest
        }
    }
}

} // namespace

std::size_t escreve_no_terminal(const pedido_terminal& pedido)
{
    escrita_do_fluxo& f = pedidos.do_fluxo;
    if (num_tratador()) {
        // The main flow's request, half written when the signal came, goes
        // on first, even when the handler's own is empty: a request cut in
        // two would leave the terminal inside it.
        escreve(f.bytes, std::size_t(f.tamanho), f.escritos, true);
        termina_fragmento(true);
        volatile sig_atomic_t feitos = 0;
        escreve(pedido.bytes, pedido.n, feitos, true);
        return std::size_t(feitos);
    }
    sinais_bloqueados bloqueio;
    termina_fragmento(false);
    std::memcpy(f.bytes, pedido.bytes, pedido.n);
    f.escritos = 0;
    f.tamanho = sig_atomic_t(pedido.n);
    escreve(f.bytes, pedido.n, f.escritos, false);
    const std::size_t escritos = std::size_t(f.escritos);
    f.tamanho = 0;
    f.escritos = 0;
    return escritos;
}

void termina_pedido_cortado()
{
    sinais_bloqueados bloqueio;
    termina_fragmento(false);
}

void abre_pedidos(int fd) { pedidos.fd = fd; }

bool pedidos_abertos() { return pedidos.fd != sem_terminal; }

void fecha_pedidos()
{
    close(pedidos.fd);  // (sem_terminal: nothing, EBADF)
    pedidos.fd = sem_terminal;
}

} // namespace bissextos::interno
