// The requests to the terminal, written on a descriptor of their own that
// never blocks: a terminal that stops reading (a stalled link, a paused
// pane) must not hold a signal handler, nor the main flow with the handled
// signals blocked.
#include "pedidos_posix.h"

#include "sinais_posix.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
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
    int fd = -1;                   // /dev/tty, opened to write without blocking; or -1
    escrita_do_fluxo do_fluxo;     // the main flow's request being written
    // A request the terminal took only in part: its parser may be left
    // inside one of our sequences. Set and cleared by the main flow and the
    // handlers, under the same rule as the counts above.
    volatile sig_atomic_t fragmento = 0;
};

estado_pedidos pedidos;

} // namespace

long long agora_ms()
{
    timespec agora;
    clock_gettime(CLOCK_MONOTONIC, &agora);
    return agora.tv_sec * 1000LL + agora.tv_nsec / 1000000;
}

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
    if (feito == 1) pedidos.fragmento = 0;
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
        if (k < 0 && errno == EINTR) continue;
        if (k >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return;  // the terminal is gone
        fd_set escrita_pronta;
        FD_ZERO(&escrita_pronta);
        FD_SET(pedidos.fd, &escrita_pronta);
        if (no_tratador) {
            const long long resta = limite - agora_ms();
            if (resta <= 0) return;
            timeval t{time_t(resta / 1000), suseconds_t((resta % 1000) * 1000)};
            select(pedidos.fd + 1, nullptr, &escrita_pronta, nullptr, &t);
        } else {
            const long antes = tratadores_vindos();
            if (pselect(pedidos.fd + 1, nullptr, &escrita_pronta, nullptr, nullptr, mascara_livre()) < 0 &&
                errno == EINTR && tratadores_vindos() != antes)
                return;  // a handler of ours ran, and wrote what it could of the rest
        }
    }
}

} // namespace

std::size_t escreve_no_terminal(const pedido_terminal& pedido)
{
    if (pedidos.fd < 0 || (pedido.n == 0 && !pedidos.fragmento)) return 0;
    escrita_do_fluxo& f = pedidos.do_fluxo;
    if (num_tratador()) {
        // The main flow's request, half written when the signal came, goes
        // on first: a request cut in two would leave the terminal inside it.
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
    if (pedidos.fd < 0) return;
    sinais_bloqueados bloqueio;
    termina_fragmento(false);
}

void abre_pedidos(int fd) { pedidos.fd = fd; }

bool pedidos_abertos() { return pedidos.fd >= 0; }

void fecha_pedidos()
{
    if (pedidos.fd >= 0) close(pedidos.fd);
    pedidos.fd = -1;
}

} // namespace bissextos::interno
