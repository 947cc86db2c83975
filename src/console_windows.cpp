// getch on the Windows console.
//
// The console's input is a queue of key records, and its mode only decides
// how they are read: keys typed ahead wait there as they were typed. The
// key mode is line input, echo, processed input and VT input off (the last
// one another program may have left on, and with it the console would send
// each key as its escape sequence); it is held, as on a POSIX terminal,
// from the first date to the end. The mode found, exactly, is put back at
// the end, on std::exit, on the console's close event (logoff and shutdown
// events reach only services: an interactive program is ended with its
// console), on abort() and std::terminate, and on a fault that nothing
// handles. The console's queue is the user's beyond the program's last
// key: records are looked at with PeekConsoleInputW, translated a record at
// a time (registro_tecla.h), and only the records up to the one that makes
// a key are taken from the queue, so that what was typed after the last
// key is still there for the program that runs next. The codes wait in a
// queue of their own.
//
// Ctrl+C comes as the console's event when the console still treats it as
// a signal (wine does, whatever the mode says, and so does a console whose
// mode another program changed back to processed input): the handler counts
// it, and getch gives it as the key 3, first of all, from its own count.
// Writing it back into the console as a record would make, under processed
// input, another event, and so on for ever. Another program may also change
// the console's mode while the key mode is held (the mode is the whole
// console's): before each wait for a record the key mode is set again.
#include "console_plataforma.h"
#include "registro_tecla.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstddef>
#include <vector>
#include <windows.h>

#ifndef ENABLE_VIRTUAL_TERMINAL_INPUT
#define ENABLE_VIRTUAL_TERMINAL_INPUT 0x0200
#endif

namespace {

struct estado_console {
    HANDLE entrada = INVALID_HANDLE_VALUE;  // CONIN$, whatever standard input is
    DWORD salvo = 0;                        // the mode to put back
    DWORD tecla = 0;                        // the key mode
    // The control handler runs on a thread of its own: these two it reads.
    std::atomic<bool> em_modo_tecla{false};
    std::atomic<bool> tratador_instalado{false};
    std::atomic<int> ctrl_c_pendentes{0};   // Ctrl+C events not yet handed over as the key 3
    // Records taken from the console so far, and how many must be taken
    // before the last Ctrl+C's 3: those that were ahead of it in the queue.
    std::atomic<unsigned long long> tomados{0};
    std::atomic<unsigned long long> ctrl_c_devido{0};
    std::atomic<bool> lendo{false};         // getch waits in a read of the console now
    LPTOP_LEVEL_EXCEPTION_FILTER filtro_anterior = nullptr;  // the unhandled-exception filter before ours
    void (*abortar_anterior)(int) = SIG_DFL;                 // SIGABRT's handler before ours
    std::vector<int> fila;                  // codes read and not yet handed over
    std::size_t proximo = 0;
    char16_t alta_pendente = 0;             // half of a surrogate pair
    bool fechado = false;                   // a read failed: no more keys
};

estado_console console;

void devolve_console()
{
    if (console.em_modo_tecla.exchange(false)) SetConsoleMode(console.entrada, console.salvo);
}

// While the key mode is held, a Ctrl+C event is the key 3 (see above). The
// other events end the process: the mode is put back first.
BOOL WINAPI ao_evento(DWORD evento)
{
    if (evento == CTRL_C_EVENT && console.em_modo_tecla.load()) {
        DWORD na_frente = 0;
        GetNumberOfConsoleInputEvents(console.entrada, &na_frente);
        console.ctrl_c_devido = console.tomados.load() + na_frente;
        console.ctrl_c_pendentes.fetch_add(1);
        if (console.lendo.load()) {
            // A record that is no key, only to end that read: a focus
            // event, which the reader passes over (wine's console does not
            // end a read for CancelSynchronousIo; it breaks it).
            INPUT_RECORD acorda{};
            acorda.EventType = FOCUS_EVENT;
            acorda.Event.FocusEvent.bSetFocus = TRUE;
            DWORD escritos = 0;
            WriteConsoleInputW(console.entrada, &acorda, 1, &escritos);
        }
        return TRUE;
    }
    devolve_console();
    return FALSE;  // what the system does with it: end the process
}

// abort() (and so std::terminate) raises SIGABRT: the mode is put back, and
// the process ends as it would have.
void ao_abortar(int)
{
    devolve_console();
    std::signal(SIGABRT, console.abortar_anterior);
    std::raise(SIGABRT);
}

// A fault that nothing handles: the mode is put back, and whatever filter
// was there before (the C runtime's) decides, then the system.
LONG WINAPI ao_excecao(EXCEPTION_POINTERS* e)
{
    devolve_console();
    return console.filtro_anterior ? console.filtro_anterior(e) : EXCEPTION_CONTINUE_SEARCH;
}

bool comeca_modo_tecla()
{
    if (console.entrada == INVALID_HANDLE_VALUE || !GetConsoleMode(console.entrada, &console.salvo)) return false;
    console.tecla = console.salvo &
              ~DWORD(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT);
    if (!console.tratador_instalado.exchange(true)) {
        SetConsoleCtrlHandler(ao_evento, TRUE);
        console.abortar_anterior = std::signal(SIGABRT, ao_abortar);
        if (console.abortar_anterior == SIG_ERR) console.abortar_anterior = SIG_DFL;
        console.filtro_anterior = SetUnhandledExceptionFilter(ao_excecao);
    }
    if (!SetConsoleMode(console.entrada, console.tecla)) return false;
    console.em_modo_tecla = true;
    return true;
}

void termina_modo_tecla() { devolve_console(); }

registro_tecla registro_de(const KEY_EVENT_RECORD& e)
{
    registro_tecla r;
    r.descida = e.bKeyDown != 0;
    r.repeticoes = e.wRepeatCount;
    r.tecla_virtual = e.wVirtualKeyCode;
    r.codigo_varredura = e.wVirtualScanCode;
    r.unidade = char16_t(e.uChar.UnicodeChar);
    r.estado = e.dwControlKeyState;
    return r;
}

// The codes of a translated record, after those still to hand over.
void enfileira(const traducao_registro& t)
{
    if (console.proximo == console.fila.size()) {
        console.fila.clear();
        console.proximo = 0;
    }
    for (int vez = 0; vez < t.vezes; ++vez) console.fila.insert(console.fila.end(), t.codigos, t.codigos + t.quantos);
}

// Looks at the records that wait and takes from the queue those up to the
// first that makes a key, queueing its codes; records that make none
// (releases, lone modifiers, mouse, focus, menu, size) are taken as they
// come. 1: a key was queued; 0: nothing waits; -1: the console failed.
int toma_uma_tecla()
{
    INPUT_RECORD registros[128];
    DWORD n = 0;
    if (!PeekConsoleInputW(console.entrada, registros, DWORD(sizeof registros / sizeof registros[0]), &n)) return -1;
    // With a Ctrl+C counted, only the records that were ahead of it.
    if (console.ctrl_c_pendentes.load() > 0) {
        const unsigned long long devido = console.ctrl_c_devido.load(), tomados = console.tomados.load();
        n = devido > tomados ? DWORD(std::min<unsigned long long>(n, devido - tomados)) : 0;
    }
    if (n == 0) return 0;
    char16_t alta = console.alta_pendente;
    DWORD usados = n;
    traducao_registro t{};
    for (DWORD k = 0; k < n; ++k) {
        if (registros[k].EventType != KEY_EVENT) continue;
        t = traduz_registro(registro_de(registros[k].Event.KeyEvent), alta);
        alta = t.alta_pendente;
        if (t.quantos > 0) {
            usados = k + 1;
            break;
        }
    }
    DWORD lidos = 0;
    if (!ReadConsoleInputW(console.entrada, registros, usados, &lidos)) return -1;
    console.tomados += lidos;
    console.alta_pendente = alta;
    if (t.quantos == 0) return 0;
    enfileira(t);
    return 1;
}

// Waits for a record, the key mode set again first if another program
// changed the console's mode. The wait is a read of one record, since
// after a hang-up only a read fails (a wait on the console never ends);
// the record read is handled as a look at the queue would. A Ctrl+C event
// ends the read (the handler writes a focus record for it). false: the
// read failed.
bool espera_registro()
{
    DWORD modo = 0;
    if (console.em_modo_tecla.load() && GetConsoleMode(console.entrada, &modo) && modo != console.tecla)
        SetConsoleMode(console.entrada, console.tecla);
    INPUT_RECORD r;
    DWORD n = 0;
    console.lendo = true;
    const bool leu = console.ctrl_c_pendentes.load() > 0 || ReadConsoleInputW(console.entrada, &r, 1, &n) != 0;
    console.lendo = false;
    if (!leu) return false;
    console.tomados += n;
    if (n == 1 && r.EventType == KEY_EVENT) {
        const traducao_registro t = traduz_registro(registro_de(r.Event.KeyEvent), console.alta_pendente);
        console.alta_pendente = t.alta_pendente;
        enfileira(t);
    }
    return true;
}

// A code already here: what the queue holds first (never a Ctrl+C between
// the two codes of one key), then a Ctrl+C the handler counted, once the
// records that were ahead of it are taken.
bool codigo_pronto(int& c)
{
    if (console.proximo < console.fila.size()) {
        c = console.fila[console.proximo++];
        return true;
    }
    if (console.tomados.load() < console.ctrl_c_devido.load()) return false;
    int n = console.ctrl_c_pendentes.load();
    while (n > 0 && !console.ctrl_c_pendentes.compare_exchange_weak(n, n - 1)) {}
    if (n <= 0) return false;
    c = 3;
    return true;
}

int le_tecla()
{
    for (;;) {
        int c;
        if (codigo_pronto(c)) return c;
        if (console.fechado) return -1;
        const int r = toma_uma_tecla();
        if (r < 0) {
            console.fechado = true;
            return -1;
        }
        if (r == 0 && console.ctrl_c_pendentes.load() > 0) {
            // Nothing more of what was ahead of it (wine may flush the
            // queue when it makes the event): its 3 is due now.
            console.ctrl_c_devido = console.tomados.load();
            continue;
        }
        if (r == 0 && !espera_registro()) {
            console.fechado = true;
            return -1;
        }
    }
}

// The console is opened before main runs and given back after it ends.
struct abertura_console {
    abertura_console()
    {
        console.entrada = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    }
    ~abertura_console()
    {
        termina_modo_tecla();
        if (console.tratador_instalado.load()) SetConsoleCtrlHandler(ao_evento, FALSE);
        if (console.entrada != INVALID_HANDLE_VALUE) CloseHandle(console.entrada);
        console.entrada = INVALID_HANDLE_VALUE;
    }
} abertura;

} // namespace

// A console answers GetConsoleMode; a file, a pipe or NUL does not (the C
// runtime's _isatty is true for any character device, NUL included).
bool saida_e_terminal()
{
    DWORD modo = 0;
    return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &modo) != 0;
}

namespace plataforma {

bool codigo_pronto(int& c) { return ::codigo_pronto(c); }

bool legivel() { return console.entrada != INVALID_HANDLE_VALUE && !console.fechado; }
bool entra_modo_tecla() { return ::comeca_modo_tecla(); }
void sai_modo_tecla() { ::termina_modo_tecla(); }
int proxima_tecla() { return ::le_tecla(); }

} // namespace plataforma
