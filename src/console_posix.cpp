// getch on a POSIX terminal: this file opens /dev/tty, holds its key mode,
// reads it and waits on it. What each signal does is sinais_posix.cpp's,
// the writing of requests pedidos_posix.cpp's, the termios key mode
// modo_tecla_posix.cpp's; the bytes not yet decoded wait in fila_bytes.h.
//
// A terminal decides what happens to each byte as it arrives (in line mode
// it echoes it, edits with it or makes it a signal), so the key mode is held
// while keys may be typed ahead, never dropped and taken again around each
// key. Bytes are read in bulk and handed to the decoder a key at a time.
//
// Whether the key mode is on: console.cpp counts the holds; here
// quer_modo_tecla says a hold or a getch wants it (comeca_modo_tecla,
// termina_modo_tecla), em_modo_tecla that the terminal is in it now
// (toma_modo_tecla, devolve_terminal). It is the key mode's only while the
// process is the job in front: retoma_terminal, on SIGCONT and before a
// read, takes it in front and puts the terminal back in the background.
//
// With the key mode go the keyboard modes that tell more keys apart
// (modos_teclado.h decides which and what to write): written when the key
// mode is taken, when the first wait finds nothing waiting, when an answer
// arrives among the keys, and on every way back.
#include "console_plataforma.h"
#include "fila_bytes.h"
#include "mapa_console_linux.h"
#include "modo_tecla_posix.h"
#include "modos_teclado.h"
#include "pedidos_posix.h"
#include "sinais_posix.h"
#include "teclas.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

namespace bissextos::interno {

namespace {

// All the terminal state of the process. Plain data, so that the signal
// handlers can use it at any moment, even while the program is ending.
//
// The two flags and the terminal's mode change together: the main flow
// changes them only with every handled signal blocked, and a handler runs
// with all signals blocked, so no handler ever sees the flags say one thing
// and the terminal another.
struct estado_terminal {
    int fd = -1;                                 // /dev/tty, never 0, 1 or 2; or -1
    termios salvo{};                             // the mode to put back
    termios tecla{};                             // the key mode
    volatile sig_atomic_t quer_modo_tecla = 0;   // a hold or a getch is on
    volatile sig_atomic_t em_modo_tecla = 0;     // the terminal is in our key mode
    unsigned char apagar = 0;                    // the erase character of the saved mode
    fila_bytes fila;                             // bytes read and not yet decoded, with their arrivals
    int segundo = -1;                            // second code of a two-code key
    pendencia pendente = pendencia::nenhuma;     // what the bytes so far leave open
    bool fechado = false;                        // read gave end of file or failed
    bool aberto = false;                         // the opening was tried (once: see abre_terminal_uma_vez)

    // The keyboard modes, what is known of them and what is set: changed,
    // like the flags above, only with the handled signals blocked or in one.
    estado_modos modos;
};

estado_terminal terminal;

// For the key inspector: the key last decoded, where it came from, and what
// was passed over before it. Kept by the main flow only, never by a handler.
struct estado_inspecao {
    bool ligada = false;
    origem_da_tecla ultima;
    std::vector<passado_por_cima> passados;
};
estado_inspecao inspecao;

bool em_primeiro_plano() { return tcgetpgrp(terminal.fd) == getpgrp(); }

// Writes a request of the keyboard modes; what the terminal did not take of
// it changed nothing.
void escreve_modos(const pedido_terminal& p) { modos_escritos(terminal.modos, p, escreve_no_terminal(p)); }

// Reads the terminal's mode as it is now and derives the key mode from it.
bool deriva_modo_tecla()
{
    if (!le_modo(terminal.fd, terminal.salvo)) return false;
    terminal.apagar = apagar_de(terminal.salvo);
    terminal.tecla = modo_tecla_de(terminal.salvo);
    return true;
}

// Takes the key mode and the keyboard modes with it.
bool toma_modo_tecla()
{
    if (!muda_modo(terminal.fd, terminal.tecla)) return false;
    if (!terminal.em_modo_tecla) escreve_modos(modos_ao_tomar(terminal.modos, agora_ms()));
    terminal.em_modo_tecla = 1;
    return true;
}

} // namespace

// Puts the terminal back: the keyboard modes, then the line mode.
void devolve_terminal()
{
    if (!terminal.em_modo_tecla) return;
    escreve_modos(modos_ao_devolver(terminal.modos));
    if (muda_modo(terminal.fd, terminal.salvo)) terminal.em_modo_tecla = 0;
}

// Takes the key mode if it is wanted and the process is the job in front;
// in the background the terminal is put back instead. A mode taken anew is
// derived from the terminal as it is now (the user may have run stty while
// the job was stopped).
void retoma_terminal()
{
    if (!terminal.quer_modo_tecla || terminal.fd < 0) return;
    if (!em_primeiro_plano()) {
        devolve_terminal();
        return;
    }
    if (!terminal.em_modo_tecla && !deriva_modo_tecla()) return;
    toma_modo_tecla();
}

namespace {

// Wants the key mode from now on, and takes it if the process is in front;
// in the background it is taken when the process comes to the front.
bool comeca_modo_tecla()
{
    if (terminal.fd < 0) return false;
    instala_tratadores();
    sinais_bloqueados bloqueio;
    if (!deriva_modo_tecla()) return false;
    terminal.quer_modo_tecla = 1;
    if (!em_primeiro_plano()) return true;
    if (!toma_modo_tecla()) {
        terminal.quer_modo_tecla = 0;
        return false;
    }
    return true;
}

// Before a wait for bytes: a key mode left off in the background is taken
// now if the process has come to the front without a SIGCONT of its own.
void toma_se_em_primeiro_plano()
{
    if (terminal.em_modo_tecla || !terminal.quer_modo_tecla) return;
    sinais_bloqueados bloqueio;
    retoma_terminal();
}

// Waits up to `ms` for the terminal to have bytes: 1 when it has, 0 when
// the time is up, -1 on failure (errno says; EINTR to be tried again).
// select, not poll: on some systems poll does not take terminal devices
// at all (macOS answers POLLNVAL at once).
int espera_bytes(int ms)
{
    fd_set leitura;
    FD_ZERO(&leitura);
    FD_SET(terminal.fd, &leitura);
    timeval limite{ms / 1000, (ms % 1000) * 1000};
    return select(terminal.fd + 1, &leitura, nullptr, nullptr, &limite);
}

// A zero-time check: whether the terminal has bytes waiting right now.
bool bytes_esperam()
{
    int k;
    while ((k = espera_bytes(0)) < 0 && errno == EINTR) {}
    return k > 0;
}

// Reads all the bytes that are waiting (at least one) onto the queue.
bool le_mais()
{
    unsigned char* onde = fila_prepara_leitura(terminal.fila);
    for (;;) {
        ssize_t k = read(terminal.fd, onde, fila_livre(terminal.fila));
        if (k > 0) {
            fila_chegaram(terminal.fila, std::size_t(k), agora_ms());
            return true;
        }
        if (k < 0 && errno == EINTR) continue;
        terminal.fechado = true;  // hang-up (0 or EIO) or another failure
        return false;
    }
}

// An answer of the terminal (its bytes at `bytes`): what it tells is kept
// if it is an answer to us and, with `toma` while the key mode is on, the
// mode it makes possible is taken at once.
void trata_resposta(const leitura_tecla& r, const unsigned char* bytes, bool toma)
{
    sinais_bloqueados bloqueio;
    escreve_modos(modos_na_resposta(terminal.modos, resposta_de(r, bytes), toma && terminal.em_modo_tecla, agora_ms()));
}

// The front of the bytes decoded, `ms` after its first byte came.
leitura_tecla decodifica_a_frente(const modos_em_vigor& modos, int ms)
{
    return decodifica_tecla(terminal.fila.buf + terminal.fila.ini, terminal.fila.fim - terminal.fila.ini, ms,
                            terminal.apagar, terminal.pendente, modos, fila_juntos(terminal.fila, 0, espera_escape_ms));
}

// A decision taken: its bytes go, an answer is told to the modes, and the
// inspector (when on) keeps what it was.
void toma_a_decisao(const leitura_tecla& r)
{
    terminal.pendente = r.pendente;
    const unsigned char* bytes = terminal.fila.buf + terminal.fila.ini;
    if (r.resposta != resposta_terminal::nenhuma) trata_resposta(r, bytes, true);
    if (inspecao.ligada) {
        const std::string lidos(reinterpret_cast<const char*>(bytes), std::min<std::size_t>(r.consumidos, 256));
        if (r.tipo == tipo_leitura::nada) {
            if (inspecao.passados.size() < 64)
                inspecao.passados.push_back({lidos, r.consumidos, r.resposta != resposta_terminal::nenhuma});
        } else {
            inspecao.ultima = {};
            inspecao.ultima.quantos = r.quantos;
            inspecao.ultima.codigos[0] = r.codigos[0];
            inspecao.ultima.codigos[1] = r.codigos[1];
            inspecao.ultima.bytes = lidos;
            inspecao.ultima.antes.swap(inspecao.passados);
            inspecao.passados.clear();
        }
    }
    fila_consome(terminal.fila, r.consumidos);
}

// Before the line mode comes back, whose echo would put them on the screen
// and into the shell's next line: the answers owed are awaited, until a
// second after the last query went out, and taken out of the bytes. Keys
// among them stay, in order, for a later getch. No mode is taken now. A
// wait that ends late (the process stopped, or off the CPU, past the
// second) still reads and takes out what the terminal already holds.
void espera_respostas()
{
    std::size_t pos = 0;
    pendencia pendente = terminal.pendente;
    for (;;) {
        if (terminal.fila.ini + pos < terminal.fila.fim) {
            sinais_bloqueados bloqueio;  // what the answers tell changes the modes
            tira_respostas(terminal.fila, pos, pendente, terminal.apagar, terminal.modos, agora_ms());
        }
        if (fila_livre(terminal.fila) == 0) return;
        const int resta = modos_espera_restante_ms(terminal.modos, agora_ms());
        if (resta <= 0) {
            if (!bytes_esperam() || !le_mais()) return;
            continue;
        }
        const int k = espera_bytes(resta);
        if (k < 0 && errno == EINTR) continue;
        if (k < 0) return;
        if (k > 0 && !le_mais()) return;
    }
}

void termina_modo_tecla()
{
    if (!terminal.quer_modo_tecla && !terminal.em_modo_tecla) return;
    if (terminal.em_modo_tecla) espera_respostas();
    sinais_bloqueados bloqueio;
    terminal.quer_modo_tecla = 0;
    devolve_terminal();
}

// About to wait for a key with nothing left to decode: the first time the
// terminal has nothing waiting either, the keyboard modes are asked for.
// (Keys that wait are read first: no mode can change keys already typed.)
void consulta_antes_de_esperar()
{
    if (!terminal.em_modo_tecla || !modos_a_consultar(terminal.modos) || bytes_esperam()) return;
    sinais_bloqueados bloqueio;
    escreve_modos(modos_ao_esperar(terminal.modos, agora_ms()));
}

int le_tecla()
{
    for (;;) {
        // First as if no time had passed: what does not hang on the time.
        // The wait for a key still arriving counts from its first byte.
        const long long agora = agora_ms();
        const int esperado = fila_esperado_ms(terminal.fila, agora);
        const modos_em_vigor modos = modos_do_decodificador(terminal.modos, agora, esperado);
        leitura_tecla r = decodifica_a_frente(modos, 0);
        if (r.tipo == tipo_leitura::falta && r.espera_ms >= 0) {
            if (esperado < r.espera_ms) {
                toma_se_em_primeiro_plano();
                const int k = espera_bytes(r.espera_ms - esperado);
                if (k < 0 && errno != EINTR) {
                    terminal.fechado = true;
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
            r = decodifica_a_frente(modos, esperado);
        }
        if (r.tipo != tipo_leitura::falta) {
            toma_a_decisao(r);
            if (r.tipo == tipo_leitura::nada) continue;
            if (r.quantos == 2) terminal.segundo = r.codigos[1];
            return r.codigos[0];
        }
        // Nothing at all: wait for the next key (inside a control string or
        // sequence, that it goes on).
        terminal.pendente = r.pendente;
        toma_se_em_primeiro_plano();
        consulta_antes_de_esperar();
        if (!le_mais()) return -1;
    }
}

// For the inspector: the queries asked, if nothing waits, and the answers
// taken as they come, until none is owed or their wait is over. What is
// no answer stops the wait where it stands: a key stays for getch.
void espera_os_modos()
{
    if (!terminal.em_modo_tecla) return;
    if (terminal.fila.ini == terminal.fila.fim) consulta_antes_de_esperar();
    for (;;) {
        const long long agora = agora_ms();
        const int resta = modos_espera_restante_ms(terminal.modos, agora);
        if (resta <= 0) return;
        const leitura_tecla r = decodifica_a_frente(modos_do_decodificador(terminal.modos, agora, 0), 0);
        if (r.tipo == tipo_leitura::tecla) return;
        if (r.tipo == tipo_leitura::nada) {
            toma_a_decisao(r);
            continue;
        }
        const int k = espera_bytes(resta);
        if (k < 0 && errno != EINTR) return;
        if (k > 0 && !le_mais()) return;
    }
}

// /dev/tty above the standard descriptors, so that a closed standard stream
// stays closed instead of becoming the terminal; below FD_SETSIZE for select.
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

// The end, whichever way it comes (main returns, std::exit): the terminal
// put back and closed. Registered when the terminal is opened.
void fecha_terminal()
{
    termina_modo_tecla();
    fecha_pedidos();
    if (terminal.fd >= 0) close(terminal.fd);
    terminal.fd = -1;
}

// The terminal is opened at the first call that needs it, never at load
// time: a program that links the reader and never calls it has its
// terminal, its signals and its environment untouched.
bool abre_terminal_uma_vez()
{
    if (terminal.aberto) return terminal.fd >= 0;
    terminal.aberto = true;
    terminal.fd = abre_terminal(O_RDWR);
    if (terminal.fd >= 0) abre_pedidos(abre_terminal(O_WRONLY | O_NONBLOCK));
    modos_do_termo(terminal.modos, std::getenv("TERM"), pedidos_abertos());
    terminal.modos.mapa_do_console = le_mapa_console(terminal.fd);
    if (terminal.fd >= 0) std::atexit(fecha_terminal);
    return terminal.fd >= 0;
}

} // namespace

namespace plataforma {

bool abre() { return abre_terminal_uma_vez(); }

bool codigo_pronto(int& c)
{
    if (terminal.segundo < 0) return false;
    c = terminal.segundo;
    terminal.segundo = -1;
    return true;
}

bool legivel() { return terminal.fd >= 0 && !terminal.fechado; }

void inspeciona() { inspecao.ligada = true; }
origem_da_tecla origem() { return inspecao.ultima; }

situacao_console situacao()
{
    espera_os_modos();
    situacao_console s;
    s.termo = std::getenv("TERM");
    s.mapa_lido = terminal.modos.mapa_do_console != nullptr;
    s.modos = &terminal.modos;
    return s;
}
bool entra_modo_tecla() { return abre_terminal_uma_vez() && comeca_modo_tecla(); }
void sai_modo_tecla() { termina_modo_tecla(); }
int proxima_tecla() { return le_tecla(); }

} // namespace plataforma

} // namespace bissextos::interno
