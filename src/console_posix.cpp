// getch on a POSIX terminal: this file holds the terminal (opens /dev/tty,
// takes its key mode and puts it back, and gives the signal handlers what
// they call). Reading keys from it is leitura_posix.cpp's, its descriptor's
// calls descritor_posix.cpp's, what each signal does sinais_posix.cpp's,
// the writing of requests pedidos_posix.cpp's, the termios key mode
// modo_tecla_posix.cpp's; the state they share is terminal_posix.h's.
//
// A terminal decides what happens to each byte as it arrives (in line mode
// it echoes it, edits with it or makes it a signal), so the key mode is held
// while keys may be typed ahead, never dropped and taken again around each
// key.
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
#include "descritor_posix.h"
#include "mapa_console_linux.h"
#include "modo_tecla_posix.h"
#include "pedidos_posix.h"
#include "sinais_posix.h"
#include "terminal_posix.h"

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace bissextos::interno {

estado_terminal terminal;
registro_inspetor inspetor;

void escreve_modos(const pedido_terminal& p) { modos_escritos(terminal.modos, p, escreve_no_terminal(p)); }

namespace {

bool em_primeiro_plano() { return tcgetpgrp(terminal.fd) == getpgrp(); }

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
    escreve_modos(modos_ao_tomar(terminal.modos, agora_ms()));  // only what is not set yet
    terminal.em_modo_tecla = 1;
    return true;
}

} // namespace

void toma_se_em_primeiro_plano()
{
    if (terminal.em_modo_tecla) return;
    sinais_bloqueados bloqueio;
    retoma_terminal();
}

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
    if (!terminal.quer_modo_tecla) return;  // (wanted only with the terminal open)
    if (!em_primeiro_plano()) {
        devolve_terminal();
        return;
    }
    if (!terminal.em_modo_tecla && !deriva_modo_tecla()) return;
    toma_modo_tecla();
}

namespace {

// Wants the key mode from now on (the terminal is open: plataforma::abre
// comes first), and takes it if the process is in front; in the background
// it is taken when the process comes to the front.
bool comeca_modo_tecla()
{
    instala_tratadores();
    sinais_bloqueados bloqueio;
    if (!deriva_modo_tecla()) return false;
    if (em_primeiro_plano() && !toma_modo_tecla()) return false;
    terminal.quer_modo_tecla = 1;
    return true;
}


void termina_modo_tecla()
{
    if (terminal.em_modo_tecla) espera_respostas();
    sinais_bloqueados bloqueio;
    terminal.quer_modo_tecla = 0;
    devolve_terminal();
}

bool tem_terminal() { return terminal.fd != sem_terminal; }

// The end, whichever way it comes (main returns, std::exit): the terminal
// put back and closed. Registered once the terminal is open; a getch after
// it (another exit handler's) finds none.
void fecha_terminal()
{
    termina_modo_tecla();
    if (em_primeiro_plano()) termina_pedido_cortado();
    fecha_pedidos();
    close(terminal.fd);
    terminal.fd = sem_terminal;
}

// The terminal is opened at the first call that needs it, never at load
// time: a program that links the reader and never calls it has its
// terminal, its signals and its environment untouched.
bool abre_terminal_uma_vez()
{
    if (!terminal.aberto) {
        terminal.aberto = true;
        terminal.fd = abre_dev_tty(O_RDWR);
        if (tem_terminal()) {
            abre_pedidos(abre_dev_tty(O_WRONLY | O_NONBLOCK));
            std::atexit(fecha_terminal);
        }
        modos_do_termo(terminal.modos, std::getenv("TERM"), pedidos_abertos());
        terminal.modos.mapa_do_console = le_mapa_console(terminal.fd);
    }
    return tem_terminal();
}

} // namespace

namespace plataforma {

bool abre() { return abre_terminal_uma_vez(); }

bool codigo_pronto(int& c)
{
    if (!terminal.segundo) return false;
    c = *terminal.segundo;
    terminal.segundo.reset();
    return true;
}

// The inspector also asks the terminal its name, with the modes' queries.
void inspeciona()
{
    inspetor.ligada = true;
    terminal.modos.pede_identidade = true;
}
origem_da_tecla origem() { return inspetor.ultima; }

void ao_mudar_os_modos(void (*aviso)()) { aviso_dos_modos = aviso; }

situacao_console situacao(bool espera)
{
    if (espera) espera_os_modos();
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
