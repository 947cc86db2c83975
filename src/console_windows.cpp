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
// mode another program changed back to processed input). Its 3 belongs
// exactly where the event came among the records: the handler writes into
// the console a mark of its own there (three menu records, which no key
// makes, every program passes over, and which raise no event, naming this
// process: marcas_windows.h), one per event and only in the process that
// reads the keys then, and the reader gives the 3 when it reaches the mark. The mark also ends a read that is waiting. The
// handler runs on a thread of its own: it and the main flow take one lock
// around the key mode, so the mode is put back by exactly one of them, and
// a handler that lets the process end does so only once it is back. Marks
// still at the front of the queue when the key mode is given up are taken
// out, their 3s kept for the next getch: nothing of the program's is left
// in the console. Another program may also change the console's mode while
// the key mode is held (the mode is the whole console's): before each wait
// for a record the key mode is set again.
#include "console_plataforma.h"
#include "marcas_windows.h"
#include "registro_tecla.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstddef>
#include <vector>
#include <windows.h>

namespace bissextos::interno {

#ifndef ENABLE_VIRTUAL_TERMINAL_INPUT
#define ENABLE_VIRTUAL_TERMINAL_INPUT 0x0200
#endif

namespace {

struct estado_console {
    HANDLE entrada = INVALID_HANDLE_VALUE;  // CONIN$, whatever standard input is
    DWORD salvo = 0;                        // the mode to put back
    DWORD tecla = 0;                        // the key mode
    // Taken by the main flow and by the control handler (on a thread of its
    // own) around the key mode, its flag and the marks; a critical section,
    // which the thread that holds it may take again (a fault while it is
    // held puts the mode back too).
    CRITICAL_SECTION trava;
    bool em_modo_tecla = false;             // the key mode is set by us now
    bool tratador_instalado = false;
    bool fim_por_evento = false;            // a handler let the process end: no key mode again
    int tres_guardados = 0;                 // marks taken from the front of the queue: 3s to hand over
    LPTOP_LEVEL_EXCEPTION_FILTER filtro_anterior = nullptr;  // the unhandled-exception filter before ours
    void (*abortar_anterior)(int) = SIG_DFL;                 // SIGABRT's handler before ours
    std::vector<int> fila;                  // codes read and not yet handed over
    std::size_t proximo = 0;
    // For the key inspector, when on: where each key of the queue came
    // from, beside its first code, and the key last handed over.
    bool inspetor = false;
    std::vector<origem_da_tecla> origens;
    origem_da_tecla ultima;
    char16_t alta_pendente = 0;             // half of a surrogate pair
    registro_visto registro_da_alta;        // for the inspector: the record of that half
    bool fechado = false;                   // a read failed: no more keys
    bool aberto = false;                    // the opening was tried (once: see abre_console_uma_vez)
};

estado_console console;

// The lock, for the life of a scope.
struct travado {
    travado() { EnterCriticalSection(&console.trava); }
    ~travado() { LeaveCriticalSection(&console.trava); }
    travado(const travado&) = delete;
    travado& operator=(const travado&) = delete;
};

// The marks at the front of the queue taken out, and their 3s kept, in
// their place: before anything that came after them. With the lock held.
void tira_marcas_da_frente()
{
    for (;;) {
        INPUT_RECORD registros[64];
        constexpr DWORD cabem = DWORD(sizeof registros / sizeof registros[0]);
        DWORD n = 0;
        if (!PeekConsoleInputW(console.entrada, registros, cabem, &n)) return;
        DWORD marcas = 0;
        while (marca_em(registros, n, marcas) == leitura_marca::inteira) marcas += 3;
        if (marcas == 0) return;
        DWORD lidos = 0;
        if (!ReadConsoleInputW(console.entrada, registros, marcas, &lidos)) return;
        console.tres_guardados += int(lidos / 3);
        if (marcas + 3 > n) return;
    }
}

// The mode found put back, once, with the lock held.
void devolve_travado()
{
    if (!console.em_modo_tecla) return;
    SetConsoleMode(console.entrada, console.salvo);
    console.em_modo_tecla = false;
    larga_eventos();
}

void devolve_console()
{
    travado t;
    devolve_travado();
    tira_marcas_da_frente();
}

// While the key mode is held, a Ctrl+C event is the key 3 (see above): its
// mark goes into the queue where it came, if this process is the one that
// reads the console's keys now (marcas_windows.h: every process on the
// console gets the event, and one event is one 3). Every other event, and a
// Ctrl+C outside the key mode, ends the process: the mode is put back
// first, and no key mode is taken after it.
BOOL WINAPI ao_evento(DWORD evento)
{
    travado t;
    if (evento == CTRL_C_EVENT && console.em_modo_tecla) {
        if (eventos_sao_meus()) escreve_marca(console.entrada);
        return TRUE;
    }
    devolve_travado();
    console.fim_por_evento = true;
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
    if (console.entrada == INVALID_HANDLE_VALUE) return false;
    travado t;
    if (console.fim_por_evento || !GetConsoleMode(console.entrada, &console.salvo)) return false;
    console.tecla = console.salvo &
              ~DWORD(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT);
    if (!console.tratador_instalado) {
        console.tratador_instalado = true;
        SetConsoleCtrlHandler(ao_evento, TRUE);
        console.abortar_anterior = std::signal(SIGABRT, ao_abortar);
        if (console.abortar_anterior == SIG_ERR) console.abortar_anterior = SIG_DFL;
        console.filtro_anterior = SetUnhandledExceptionFilter(ao_excecao);
    }
    if (!SetConsoleMode(console.entrada, console.tecla)) return false;
    console.em_modo_tecla = true;
    reivindica_eventos();
    return true;
}

void termina_modo_tecla() { devolve_console(); }

registro_tecla registro_de(const KEY_EVENT_RECORD& e)
{
    registro_tecla r;
    r.descida = e.bKeyDown != 0;
    r.repeticoes = e.wRepeatCount;
    r.tecla_virtual = e.wVirtualKeyCode;
    r.unidade = char16_t(e.uChar.UnicodeChar);
    r.estado = e.dwControlKeyState;
    return r;
}

// The codes of a translated record, after those still to hand over; the
// inspector keeps where each key came from beside its first code.
void enfileira(const traducao_registro& t, const origem_da_tecla& de_onde = {})
{
    if (console.proximo == console.fila.size()) {
        console.fila.clear();
        console.origens.clear();
        console.proximo = 0;
    }
    for (int vez = 0; vez < t.vezes; ++vez) {
        console.fila.insert(console.fila.end(), t.codigos, t.codigos + t.quantos);
        if (!console.inspetor) continue;
        origem_da_tecla o = de_onde;
        o.quantos = t.quantos;
        o.codigos[0] = t.codigos[0];
        o.codigos[1] = t.codigos[1];
        console.origens.push_back(o);
        if (t.quantos == 2) console.origens.push_back({});
    }
}

// A mark's 3, queued in its place.
void enfileira_tres()
{
    const traducao_registro tres{1, {3, 0}, 1, console.alta_pendente};
    origem_da_tecla de_onde;
    de_onde.de_evento = true;
    enfileira(tres, de_onde);
}

// The codes of a key record taken from the queue; for the inspector, the
// record that made them (both records of a character made of two).
void enfileira_registro(const INPUT_RECORD& r)
{
    if (r.EventType != KEY_EVENT) return;
    const KEY_EVENT_RECORD& k = r.Event.KeyEvent;
    const traducao_registro t = traduz_registro(registro_de(k), console.alta_pendente);
    const bool tinha_alta = console.alta_pendente != 0;
    console.alta_pendente = t.alta_pendente;
    if (!console.inspetor) {
        enfileira(t);
        return;
    }
    const registro_visto visto{k.bKeyDown != 0, k.wRepeatCount, k.wVirtualKeyCode, k.wVirtualScanCode,
                               char16_t(k.uChar.UnicodeChar), k.dwControlKeyState};
    if (t.quantos == 0) {
        if (t.alta_pendente != 0 && !tinha_alta) console.registro_da_alta = visto;
        return;
    }
    origem_da_tecla de_onde;
    de_onde.de_registro = true;
    if (tinha_alta && t.alta_pendente == 0 && visto.unidade >= 0xdc00 && visto.unidade <= 0xdfff)
        de_onde.registros.push_back(console.registro_da_alta);
    de_onde.registros.push_back(visto);
    enfileira(t, de_onde);
}

// The records read from the queue, queued: this process's marks as 3s, the
// keys as their codes.
void enfileira_lidos(const INPUT_RECORD* registros, DWORD n)
{
    for (DWORD k = 0; k < n;) {
        if (marca_em(registros, n, k) == leitura_marca::inteira) {
            enfileira_tres();
            k += 3;
        } else {
            enfileira_registro(registros[k++]);
        }
    }
}

enum class tomada { codigo, vazia, mais, falha };

// Looks at the records that wait and takes from the queue those up to the
// first that makes a key or is a mark, queueing its codes; records that
// make none (releases, lone modifiers, mouse, focus, menu, size) are taken
// as they come. A look that saw only such records, as many as it can see,
// says there may be more of them behind.
tomada toma_uma_tecla()
{
    INPUT_RECORD registros[128];
    constexpr DWORD cabem = DWORD(sizeof registros / sizeof registros[0]);
    DWORD n = 0;
    if (!PeekConsoleInputW(console.entrada, registros, cabem, &n)) return tomada::falha;
    if (n == 0) return tomada::vazia;
    char16_t alta = console.alta_pendente;
    DWORD usados = n;
    for (DWORD k = 0; k < n; ++k) {
        const leitura_marca marca = marca_em(registros, n, k);
        if (marca == leitura_marca::inteira) {
            usados = k + 3;
            break;
        }
        if (marca == leitura_marca::cortada && n == cabem) {
            usados = k;  // the mark's rest is past what this look saw: the next one takes it
            break;
        }
        if (registros[k].EventType != KEY_EVENT) continue;
        const traducao_registro t = traduz_registro(registro_de(registros[k].Event.KeyEvent), alta);
        alta = t.alta_pendente;
        if (t.quantos > 0) {
            usados = k + 1;
            break;
        }
    }
    DWORD lidos = 0;
    if (usados > 0 && !ReadConsoleInputW(console.entrada, registros, usados, &lidos)) return tomada::falha;
    const std::size_t antes = console.fila.size() - console.proximo;
    enfileira_lidos(registros, lidos);
    if (console.fila.size() - console.proximo > antes) return tomada::codigo;
    return n == cabem ? tomada::mais : tomada::vazia;
}

// Waits for a record, the key mode set again first if another program
// changed the console's mode. The wait is a read of one record, since
// after a hang-up only a read fails (a wait on the console never ends);
// the record read is handled as a look at the queue would. A Ctrl+C event
// ends the read with its mark. false: the read failed.
bool espera_registro()
{
    {
        travado t;
        DWORD modo = 0;
        if (console.em_modo_tecla && GetConsoleMode(console.entrada, &modo) && modo != console.tecla)
            SetConsoleMode(console.entrada, console.tecla);
    }
    INPUT_RECORD r[3];
    DWORD n = 0;
    if (!ReadConsoleInputW(console.entrada, r, 1, &n)) return false;
    // The first record of a mark: its other two were written with it.
    DWORD resto = 0;
    if (n == 1 && marca_em(r, 1, 0) == leitura_marca::cortada && PeekConsoleInputW(console.entrada, r + 1, 2, &resto) &&
        marca_em(r, 1 + resto, 0) == leitura_marca::inteira && ReadConsoleInputW(console.entrada, r + 1, 2, &resto))
        n += resto;
    enfileira_lidos(r, n);
    return true;
}

// A code already here: what the queue holds first (never a Ctrl+C between
// the two codes of one key), then the 3s of marks taken from the front of
// the console's queue when the key mode was last given up.
bool codigo_pronto(int& c)
{
    if (console.proximo < console.fila.size()) {
        if (console.inspetor && console.proximo < console.origens.size() && console.origens[console.proximo].quantos > 0)
            console.ultima = console.origens[console.proximo];
        c = console.fila[console.proximo++];
        return true;
    }
    if (!console.aberto) return false;  // no lock before the console is opened
    travado t;
    if (console.tres_guardados == 0) return false;
    --console.tres_guardados;
    c = 3;
    console.ultima = {};
    console.ultima.quantos = 1;
    console.ultima.codigos[0] = 3;
    console.ultima.de_evento = true;
    return true;
}

int le_tecla()
{
    reivindica_eventos();
    for (;;) {
        int c;
        if (codigo_pronto(c)) return c;
        if (console.fechado) return -1;
        const tomada r = toma_uma_tecla();
        if (r == tomada::falha || (r == tomada::vazia && !espera_registro())) {
            console.fechado = true;
            return -1;
        }
    }
}

// The end, whichever way it comes (main returns, std::exit): the mode put
// back and the console closed. Registered when the console is opened.
void fecha_console()
{
    termina_modo_tecla();
    fecha_marcas();
    if (console.tratador_instalado) SetConsoleCtrlHandler(ao_evento, FALSE);
    if (console.entrada != INVALID_HANDLE_VALUE) CloseHandle(console.entrada);
    console.entrada = INVALID_HANDLE_VALUE;
}

// The console is opened at the first call that needs it, never at load
// time: a program that links the reader and never calls it has its
// console and its handlers untouched.
bool abre_console_uma_vez()
{
    if (console.aberto) return console.entrada != INVALID_HANDLE_VALUE;
    console.aberto = true;
    InitializeCriticalSection(&console.trava);
    prepara_marcas();
    console.entrada = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
    std::atexit(fecha_console);
    return console.entrada != INVALID_HANDLE_VALUE;
}

} // namespace

namespace plataforma {

bool abre() { return abre_console_uma_vez(); }

bool codigo_pronto(int& c) { return interno::codigo_pronto(c); }

void inspeciona() { console.inspetor = true; }
origem_da_tecla origem() { return console.ultima; }

// The Windows console has no modes that answers change.
void ao_mudar_os_modos(void (*)()) {}

situacao_console situacao(bool)
{
    travado t;
    situacao_console s;
    s.console_windows = true;
    s.em_modo_tecla = console.em_modo_tecla;
    s.modo_encontrado = console.salvo;
    s.modo_tecla = console.tecla;
    return s;
}
bool entra_modo_tecla() { return abre_console_uma_vez() && comeca_modo_tecla(); }
void sai_modo_tecla() { termina_modo_tecla(); }
int proxima_tecla() { return le_tecla(); }

} // namespace plataforma

} // namespace bissextos::interno
