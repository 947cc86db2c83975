// The terminal's keyboard modes that tell more keys apart, taken while the
// key mode is held: the rows of modos_linhas.h (Alt as an ESC prefix,
// kitty's keyboard protocol where the terminal has it, modifyOtherKeys
// level 2 where it has not). This module only decides: what is known of
// the terminal and what is set now go in, the bytes to write to it come
// out. No I/O and no clock (the time comes in from the caller); plain data
// and nothing allocated, since the console's signal handlers put the modes
// back with it too. What each kind of mode does is its kind's, a field of
// its row: there is no path through this code for one mode alone.
//
// How it goes. Nothing is asked until the program is about to wait for a
// key with nothing waiting: keys already typed cannot be changed by any
// mode, and a run whose keys were all typed ahead asks nothing. Then the
// terminal is asked, once, how each mode stands, in the rows' order, and
// last its primary device attributes, which every terminal answers. No
// answer is waited for: they come in among the keys.
//
// When an answer is an answer. Every terminal answers in the order it was
// asked, so the answers to the queries are exactly what comes between the
// queries and the device-attributes answer: a string of an answer's shape
// before the queries (a late answer to some earlier program) or after that
// answer (an echo, a stray report) is nobody's answer to us and changes
// nothing. Of two answers to the same query in that window, the later one
// counts. The modes are chosen when that closing answer comes.
//
// No mode is changed whose state the terminal has not told: a DEC mode is
// set only where the terminal said it was reset, and put back only where
// it was set. Kitty's flags are pushed only where the terminal told its
// flags, and popped; modifyOtherKeys goes to level 2 where kitty's
// protocol is not there, and back to the level told (where none was told,
// mlterm and zutty among them, to the terminal's own initial value, which
// resets it).
//
// When a mode is in force. A terminal reads its input in order too: keys
// it sends before it has read a mode change were typed under the old
// mode. So each change that the decoder must know of is followed by the
// mode's own query, the mark, where the terminal told how the mode stood
// (elsewhere, as for a level no terminal told, the decoder does not count
// on it), and only the mark's answer with the value asked for puts the
// mode in force. A device-attributes answer counts only toward the
// queries' own, never for a mark. Before the line mode comes back, every
// answer still owed is awaited, until a second after the last query or
// mark went out, so that none lands in the shell.
//
// A request the terminal took only in part (a signal's handler gives up on
// a terminal that takes nothing) changed only the modes whose bytes it took
// whole: the console says how much was written, and what was not is as it
// was. So a way back given up leaves kitty's flags pushed, and the next
// take does not push them again: the stack ends as it was found.
//
// Every request is written between a save and a restore of the cursor
// (ESC 7, ESC 8): terminals that do not know one must not move the cursor
// or keep an attribute from it (st takes CSI ? 4 m and CSI > 4 m for SGR
// and kitty's CSI ? u for "restore the cursor"). The queries are followed by
// an erase to the end of the line, since some terminals (qterminal, zutty)
// end a DECRQM query at its '$' and print the 'p' where the cursor was.
#pragma once

#include "modos_linhas.h"
#include "teclas.h"

#include <cstddef>

namespace bissextos::interno {

// How long after the last device-attributes query its answer, and every
// answer before it, is still awaited.
inline constexpr int espera_respostas_ms = 1000;

static_assert(maximo_digitos_nivel >= janela_decodificador, "a level the decoder names is kept whole");

// A query owed an answer, by kind: asked so many times, answered so many.
struct devidas {
    int pedidas = 0;
    int recebidas = 0;
};

// One mode: what the terminal told of it, what is set by us, and whether
// the terminal has shown it read it.
struct estado_de_modo {
    // Told between the queries and their closing answer: how it stood (a
    // DECRQM state, kitty's flags; a level as its digits, below).
    bool informado = false;
    long valor = 0;
    char digitos[maximo_digitos_nivel] = {};
    std::size_t n_digitos = 0;
    bool posto = false;       // set (pushed) by us now
    bool confirmado = false;  // the mark after it answered with the value asked for
    devidas marcas;           // the marks asked for after a change
};

// What a terminal tells of itself, as it wrote it (up to this many bytes).
inline constexpr std::size_t maximo_identidade = 128;
struct dito_pelo_terminal {
    bool informado = false;
    char texto[maximo_identidade] = {};
    std::size_t n = 0;
};

struct estado_modos {
    bool pede = false;               // the terminal is one to ask (see termo_pede_modos)
    // For the key inspector alone, with the modes' queries: the terminal's
    // name (XTVERSION) and its secondary device attributes, as it told them
    // between the queries and their closing answer.
    bool pede_identidade = false;
    dito_pelo_terminal versao;
    dito_pelo_terminal atributos_secundarios;
    bool console_linux = false;      // the terminal is the Linux console (see termo_console_linux)
    const mapa_console* mapa_do_console = nullptr;  // its keymap, when it could be read
    bool consultado = false;         // the queries went out
    devidas atributos;               // the queries' closing device attributes
    long long ultimo_pedido_ms = 0;  // when the last query or mark went out, on the caller's clock
    estado_de_modo modos[modos_conhecidos];  // by the rows of modos_linhas.h
};

// Bytes to write to the terminal, in the order they must go. Room for the
// longest request there is: the pieces around the modes' bytes, and each
// mode's longest twice (a change and its mark).
inline constexpr std::size_t tamanho_maximo_pedido = 64 + 2 * modos_conhecidos * maior_pedido_de_modo;
struct pedido_terminal {
    char bytes[tamanho_maximo_pedido];
    std::size_t n = 0;
    bool incompleto = false;  // something did not fit: never, as the tests show
    bool volta = false;       // the way back: its parts put modes back
    // Where the bytes of each part that changes something end (0: not in
    // this request): each mode's change, each mode's mark, whose answer is
    // then owed, and the queries' closing query.
    std::size_t fim_mudanca[modos_conhecidos] = {};
    std::size_t fim_marca[modos_conhecidos] = {};
    std::size_t fim_atributos = 0;
};

// An answer as the decoder named it, with its bytes.
struct resposta_lida {
    resposta_terminal tipo;
    int valor;
    const unsigned char* bytes;
    std::size_t n;
    int modo;  // the mode it answers (modos_linhas.h), for resposta_terminal::modo
};

// The answer the decoder read at `bytes`.
inline resposta_lida resposta_de(const leitura_tecla& l, const unsigned char* bytes)
{
    return {l.resposta, l.valor, bytes, l.consumidos, l.modo};
}

// Whether a terminal with this TERM is asked anything: not when TERM is
// unset, empty or "dumb" (a dumb terminal, an editor's shell buffer), nor
// on the Linux console ("linux", "linux-..."), which has none of these
// modes and whose parser takes CSI ? Ps m for its selection mask.
bool termo_pede_modos(const char* termo);

// Whether a terminal with this TERM is the Linux console ("linux",
// "linux-..."), whose F13 to F20 the decoder reads its own way.
bool termo_console_linux(const char* termo);

// What TERM tells of the terminal, kept in `e`: whether it is asked
// anything (only if requests can be written) and whether it is the Linux
// console.
void modos_do_termo(estado_modos& e, const char* termo, bool pode_pedir);

// The key mode is taken, the first time or again after a stop, at
// `agora_ms`: the modes already known to be wanted, with a mark after a
// change the decoder must know of. Nothing before the queries' closing
// answer is in.
pedido_terminal modos_ao_tomar(estado_modos& e, long long agora_ms);

// Whether the queries are still to go out, once nothing waits to be read.
bool modos_a_consultar(const estado_modos& e);

// About to wait for a key with nothing waiting, at `agora_ms`: the queries.
// Only the first time.
pedido_terminal modos_ao_esperar(estado_modos& e, long long agora_ms);

// An answer of the terminal at `agora_ms`: what it tells is kept if it can
// be an answer to us (see above) and, when `toma` says the key mode is on
// and staying, the mode the queries' closing answer makes possible is
// taken, with its mark.
pedido_terminal modos_na_resposta(estado_modos& e, const resposta_lida& r, bool toma, long long agora_ms);

// The way back: everything set by us put back as it was found.
pedido_terminal modos_ao_devolver(estado_modos& e);

// The terminal took only the first `escritos` bytes of `p` (a request just
// made by one of the calls above): a part it did not take whole changed
// nothing, and is undone here.
void modos_escritos(estado_modos& e, const pedido_terminal& p, std::size_t escritos);

// How much longer, at `agora_ms`, answers still on their way are awaited:
// 0 when none is owed or the second after the last query is over.
int modos_espera_restante_ms(const estado_modos& e, long long agora_ms);

// What the decoder must know at `agora_ms`, for bytes whose first came
// `esperado_ms` ago: the modes the terminal has read, and, while answers
// are owed, that 8-bit answers may come and that an ESC waits for them.
// A mode counts only once its mark was answered: level 2 set where the
// terminal told no level (it may not have the mode at all: st, VTE) has no
// mark, and there a bare 8 is still Ctrl+H.
modos_em_vigor modos_do_decodificador(const estado_modos& e, long long agora_ms, int esperado_ms);

} // namespace bissextos::interno
