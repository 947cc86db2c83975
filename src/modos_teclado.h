// The terminal's keyboard modes that tell more keys apart, taken while the
// key mode is held: Alt as an ESC prefix (mode 1036), kitty's keyboard
// protocol where the terminal has it, modifyOtherKeys level 2 where it has
// not. This module only decides: what is known of the terminal and what is
// set now go in, the bytes to write to it come out. No I/O and no clock
// (the time comes in from the caller); plain data and nothing allocated,
// since the console's signal handlers put the modes back with it too.
//
// How it goes. Nothing is asked until the program is about to wait for a
// key with nothing waiting: keys already typed cannot be changed by any
// mode, and a run whose keys were all typed ahead asks nothing. Then the
// terminal is asked, once, how 1036 stands, its modifyOtherKeys level,
// kitty's protocol, and last its primary device attributes, which every
// terminal answers; 1036 is set in the same write. No answer is waited
// for: each comes in among the keys, and the mode it makes possible is
// taken when it arrives. Before the line mode comes back, answers still on
// their way are awaited until a second after the queries went out, so that
// they never land in the shell.
//
// Every request is written between a save and a restore of the cursor
// (ESC 7, ESC 8): terminals that do not know one must not move the cursor
// or keep an attribute from it (st takes CSI ? 4 m and CSI > 4 m for SGR
// and kitty's CSI ? u for "restore the cursor"). The queries are followed by
// an erase to the end of the line, since some terminals (qterminal, zutty)
// end CSI ? 1036 $ p at its '$' and print the 'p' where the cursor was.
#pragma once

#include "teclas.h"

#include <cstddef>

// How long after the queries their answers are still awaited at the end.
inline constexpr int espera_respostas_ms = 1000;

struct estado_modos {
    bool pede = false;             // the terminal is one to ask (see termo_pede_modos)
    bool consultado = false;       // the queries went out
    long long consultado_ms = 0;   // when, on the caller's clock
    bool respondido = false;       // the device attributes came, and every answer before them
    bool tem_kitty = false;        // kitty's protocol answered its query
    long nivel_anterior = -1;      // the modifyOtherKeys level told; -1: none told
    int meta_anterior = 0;         // 1036 as it was (DECRQM): 1 set, 2 reset, 3 and 4 for good
    bool meta_posto = false;       // 1036 is set by us now
    bool kitty_empurrado = false;  // our kitty flags are pushed now
    bool nivel_2_posto = false;    // modifyOtherKeys is at 2 by us now
};

// Bytes to write to the terminal, in the order they must go.
struct pedido_terminal {
    char bytes[128];
    std::size_t n = 0;
};

// Whether a terminal with this TERM is asked anything: not when TERM is
// unset, empty or "dumb" (a dumb terminal, an editor's shell buffer), nor
// on the Linux console ("linux", "linux-..."), which has none of these
// modes and whose parser takes CSI ? Ps m for its selection mask.
bool termo_pede_modos(const char* termo);

// The key mode is taken, the first time or again after a stop: the modes
// already known to be wanted. Nothing before the queries have gone out.
pedido_terminal modos_ao_tomar(estado_modos& e);

// Whether the queries are still to go out, once nothing waits to be read.
bool modos_a_consultar(const estado_modos& e);

// About to wait for a key with nothing waiting, at `agora_ms`: the queries,
// with 1036 set. Only the first time.
pedido_terminal modos_ao_esperar(estado_modos& e, long long agora_ms);

// An answer of the terminal (as the decoder names it): what it tells is
// kept and, when `toma` says the key mode is on and staying, the mode it
// makes possible is taken.
pedido_terminal modos_na_resposta(estado_modos& e, resposta_terminal r, int valor, bool toma);

// The way back: everything set by us put back as it was found.
pedido_terminal modos_ao_devolver(estado_modos& e);

// How much longer, at `agora_ms`, answers still on their way are awaited
// before the line mode comes back: 0 when none is missing or the second
// after the queries is over.
int modos_espera_restante_ms(const estado_modos& e, long long agora_ms);

// What the decoder must know of the modes set now. Level 2 counts only in
// a terminal that told its level: one that told none may not have the mode
// at all (st, VTE), and there a bare 8 is still Ctrl+H.
modos_teclado modos_do_decodificador(const estado_modos& e);
