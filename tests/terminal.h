// A pseudo-terminal to run the programs in, as a person at a terminal would.
//
// The program runs with the terminal's slave side as its controlling
// terminal and its standard streams; the test holds the master side. Every
// wait has a deadline, and writing keys also keeps reading what the program
// writes back, since either side blocks once the other stops reading.
#pragma once

#include <string>
#include <sys/types.h>
#include <termios.h>
#include <vector>

struct terminal_teste {
    pid_t pid = -1;         // the program
    pid_t pid_espera = -1;  // the process to wait for: the program, or its job-control parent
    int mestre = -1;        // master side of the terminal
    int escravo = -1;       // a slave descriptor of our own: keeps its mode readable
    int entrada = -1;       // write end of the program's standard input, when it is a pipe
    int erros = -1;         // read end of the program's standard error, when it is a pipe
    int saida_pipe = -1;    // read end of the program's standard output, when it is a pipe
    int tarefa = -1;        // job-control parent: its reports of stops (read end)
    int ordens = -1;        // job-control parent: the commands it takes (write end)
    std::string saida;      // everything the screen has received
    std::string saida_erros;
    int estado = -1;        // wait status once it has ended
    bool terminou = false;
};

struct opcoes_terminal {
    bool entrada_por_pipe = false;   // standard input from a pipe, keys from the terminal
    bool erros_por_pipe = false;     // standard error to a pipe
    bool como_tarefa = false;        // run under a small job-control parent, as a shell would
    bool em_segundo_plano = false;   // as a job started in the background (with como_tarefa), as `&` does
    bool ignora_hangup = false;      // start with SIGHUP ignored, as nohup does
    bool ignora_sigpipe = false;     // start with SIGPIPE ignored, as trap '' PIPE does
    bool ignora_sigtstp = false;     // start with SIGTSTP ignored
    bool ignora_sigttin = false;     // start with SIGTTIN ignored (a read in the background then fails)
    long limite_de_arquivo = -1;     // RLIMIT_FSIZE in bytes, SIGXFSZ ignored (a write past it fails)
    bool descritores_ate_o_limite = false;  // descriptors 3 up to FD_SETSIZE - 1 already open
    bool saida_por_pipe = false;     // standard output to a pipe (saida_pipe)
    std::string saida_em;            // standard output to this file
    bool sem_entrada_padrao = false; // standard input closed, as <&- does
    bool sem_saida_padrao = false;   // standard output closed, as >&- does
    bool sem_erros_padrao = false;   // standard error closed, as 2>&- does
    // The terminal's mode as an earlier program left it: input flags set,
    // VMIN/VTIME (-1: as they are), no erase character (stty erase undef).
    tcflag_t iflag_a_mais = 0;
    int vmin = -1, vtime = -1;
    bool sem_apagar = false;
    std::vector<std::string> ambiente;  // extra NAME=value entries
    std::vector<std::string> argumentos;  // after the program's name
};

// Starts `programa` on a new pseudo-terminal in line mode with echo, as a
// shell leaves it.
terminal_teste inicia_terminal(const std::string& programa, const opcoes_terminal& opcoes = {});

// Starts `programa` with no controlling terminal: all three streams are pipes.
terminal_teste inicia_sem_terminal(const std::string& programa, const std::string& entrada,
                                   const std::vector<std::string>& argumentos = {});

// Reads what is waiting, for up to `ms`.
void bombeia(terminal_teste& t, int ms);

// Waits up to `ms` until the screen has received `texto` after position
// `desde`. It gives up sooner when the program has ended, or (on Linux)
// when it has been waiting for input for a second with nothing new on the
// screen: the text cannot come before the test types more.
bool espera_texto(terminal_teste& t, const std::string& texto, int ms = 10000,
                  std::size_t desde = 0);

// Whether the program sleeps in a read (of its terminal or a pipe), waiting
// for what the test types (Linux only; elsewhere false).
bool programa_espera_entrada(const terminal_teste& t);

// A wait for `texto` after `desde` that gives up, `porque`: kept for
// ultima_espera_sem_texto. Returns false.
bool desiste_de_esperar(const terminal_teste& t, const std::string& texto, std::size_t desde, const char* porque);

// What the last wait for a text that gave up saw: the text, why it gave
// up, and the tail of what the screen received, escaped; empty after a
// wait that found its text. The tests show it beside their failures.
const std::string& ultima_espera_sem_texto();

// `s` with every byte outside printable ASCII escaped (\r, \n, \e, \xNN).
std::string escapado(const std::string& s);

// Types `bytes` on the keyboard, reading the screen meanwhile.
bool digita(terminal_teste& t, const std::string& bytes, int ms = 20000);

// Writes to the program's standard input pipe.
bool escreve_entrada(terminal_teste& t, const std::string& bytes);

// Everything the program wrote to its standard output pipe, to the pipe's
// end (the program has ended, or closed it).
std::string le_saida_pipe(terminal_teste& t);
void fecha_entrada(terminal_teste& t);

// Waits up to `ms` for the program to end, reading the screen meanwhile.
bool espera_fim(terminal_teste& t, int ms = 10000);

// The same without reading the screen, as a terminal that has stopped
// reading the program's output (a stalled link, a paused pane).
bool espera_fim_sem_ler(terminal_teste& t, int ms = 10000);

// Waits up to `ms` for the next stop of the program that its job-control
// parent reports (job-control runs only); each stop is reported once.
bool espera_parada(terminal_teste& t, int ms = 10000);

// What a shell's bg and fg do (job-control runs only): makes the program's
// group the terminal's background or foreground group and sends it SIGCONT.
void em_segundo_plano(terminal_teste& t);
void em_primeiro_plano(terminal_teste& t);
// The terminal's foreground given back to the program's group with no
// SIGCONT, as to a job that was never stopped.
void a_frente_sem_sigcont(terminal_teste& t);
// The job-control parent ends, as a shell that exits leaves its jobs:
// the program's group is orphaned. (Its status is then the parent's.)
void a_tarefa_perde_o_shell(terminal_teste& t);

// Waits up to `ms` until the program has read everything typed: nothing
// waits in the terminal's input queue (out of line mode, where it counts).
bool espera_entrada_lida(terminal_teste& t, int ms = 10000);

// Waits up to `ms` until the terminal's mode has ICANON set as `canonico` says.
bool espera_modo(terminal_teste& t, bool canonico, int ms = 10000);

termios modo_do_terminal(const terminal_teste& t);
// The mode a new pseudo-terminal starts in, as each test's terminal does:
// what a program that takes the key mode at once must leave (its own
// terminal's mode, read after the start, may already be the key mode).
termios modo_de_um_terminal_novo();

// What waits unread in the terminal's input queue, including a line not yet
// ended (which a shell would get next). Takes it out: for after the end.
std::string entrada_pendente(terminal_teste& t);
bool modos_iguais(const termios& a, const termios& b);

// The terminal hangs up: both of the test's sides of it closed.
void desliga(terminal_teste& t);

// Kills the program if it still runs and closes everything.
void encerra(terminal_teste& t);

// Exit code or, after a signal, 128 + its number; -1 while it runs.
int codigo_de_saida(const terminal_teste& t);
