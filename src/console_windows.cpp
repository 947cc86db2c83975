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
// handles. Records are read in bulk and translated a record at a time
// (registro_tecla.h); the codes wait in a queue of their own.
#include "console_plataforma.h"
#include "registro_tecla.h"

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
    LPTOP_LEVEL_EXCEPTION_FILTER filtro_anterior = nullptr;  // the unhandled-exception filter before ours
    void (*abortar_anterior)(int) = SIG_DFL;                 // SIGABRT's handler before ours
    std::vector<int> fila;                  // codes read and not yet handed over
    std::size_t proximo = 0;
    char16_t alta_pendente = 0;             // half of a surrogate pair
    bool fechado = false;                   // a read failed: no more keys
};

estado_console g;

void poe_console_de_volta()
{
    if (g.em_modo_tecla.exchange(false)) SetConsoleMode(g.entrada, g.salvo);
}

// Ctrl+C reaches the program as an event when the console still treats it
// as a signal (wine does, whatever the mode says): while the key mode is
// held it is the key 3, put in the queue as the record a key press makes.
// The other events end the process: the mode is put back first.
BOOL WINAPI ao_evento(DWORD evento)
{
    if (evento == CTRL_C_EVENT && g.em_modo_tecla.load()) {
        INPUT_RECORD r{};
        r.EventType = KEY_EVENT;
        r.Event.KeyEvent.bKeyDown = TRUE;
        r.Event.KeyEvent.wRepeatCount = 1;
        r.Event.KeyEvent.wVirtualKeyCode = 'C';
        r.Event.KeyEvent.uChar.UnicodeChar = 3;
        r.Event.KeyEvent.dwControlKeyState = LEFT_CTRL_PRESSED;
        DWORD escritos = 0;
        WriteConsoleInputW(g.entrada, &r, 1, &escritos);
        return TRUE;
    }
    poe_console_de_volta();
    return FALSE;  // what the system does with it: end the process
}

// abort() (and so std::terminate) raises SIGABRT: the mode is put back, and
// the process ends as it would have.
void ao_abortar(int)
{
    poe_console_de_volta();
    std::signal(SIGABRT, g.abortar_anterior);
    std::raise(SIGABRT);
}

// A fault that nothing handles: the mode is put back, and whatever filter
// was there before (the C runtime's) decides, then the system.
LONG WINAPI ao_excecao(EXCEPTION_POINTERS* e)
{
    poe_console_de_volta();
    return g.filtro_anterior ? g.filtro_anterior(e) : EXCEPTION_CONTINUE_SEARCH;
}

bool entra_modo_tecla()
{
    if (g.entrada == INVALID_HANDLE_VALUE || !GetConsoleMode(g.entrada, &g.salvo)) return false;
    g.tecla = g.salvo &
              ~DWORD(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT);
    if (!g.tratador_instalado.exchange(true)) {
        SetConsoleCtrlHandler(ao_evento, TRUE);
        g.abortar_anterior = std::signal(SIGABRT, ao_abortar);
        if (g.abortar_anterior == SIG_ERR) g.abortar_anterior = SIG_DFL;
        g.filtro_anterior = SetUnhandledExceptionFilter(ao_excecao);
    }
    if (!SetConsoleMode(g.entrada, g.tecla)) return false;
    g.em_modo_tecla = true;
    return true;
}

void sai_modo_tecla() { poe_console_de_volta(); }

// Reads what records wait (at least one) and queues their codes.
bool le_mais()
{
    INPUT_RECORD registros[128];
    DWORD n = 0;
    // A blocking read: after a hang-up only a read fails, waits never end.
    if (!ReadConsoleInputW(g.entrada, registros, DWORD(sizeof registros / sizeof registros[0]), &n)) {
        g.fechado = true;
        return false;
    }
    if (g.proximo == g.fila.size()) {
        g.fila.clear();
        g.proximo = 0;
    }
    for (DWORD k = 0; k < n; ++k) {
        if (registros[k].EventType != KEY_EVENT) continue;  // mouse, focus, menu, size
        const KEY_EVENT_RECORD& e = registros[k].Event.KeyEvent;
        registro_tecla r;
        r.descida = e.bKeyDown != 0;
        r.repeticoes = e.wRepeatCount;
        r.tecla_virtual = e.wVirtualKeyCode;
        r.codigo_varredura = e.wVirtualScanCode;
        r.unidade = char16_t(e.uChar.UnicodeChar);
        r.estado = e.dwControlKeyState;
        traducao_registro t = traduz_registro(r, g.alta_pendente);
        g.alta_pendente = t.alta_pendente;
        for (int vez = 0; vez < t.vezes; ++vez) g.fila.insert(g.fila.end(), t.codigos, t.codigos + t.quantos);
    }
    return true;
}

int proxima_tecla()
{
    while (g.proximo == g.fila.size())
        if (g.fechado || !le_mais()) return -1;
    return g.fila[g.proximo++];
}

// The console is opened before main runs and given back after it ends.
struct abertura_console {
    abertura_console()
    {
        g.entrada = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    }
    ~abertura_console()
    {
        sai_modo_tecla();
        if (g.tratador_instalado.load()) SetConsoleCtrlHandler(ao_evento, FALSE);
        if (g.entrada != INVALID_HANDLE_VALUE) CloseHandle(g.entrada);
        g.entrada = INVALID_HANDLE_VALUE;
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

bool codigo_pronto(int& c)
{
    if (g.proximo == g.fila.size()) return false;
    c = g.fila[g.proximo++];
    return true;
}

bool legivel() { return g.entrada != INVALID_HANDLE_VALUE && !g.fechado; }
bool entra_modo_tecla() { return ::entra_modo_tecla(); }
void sai_modo_tecla() { ::sai_modo_tecla(); }
int proxima_tecla() { return ::proxima_tecla(); }

} // namespace plataforma
