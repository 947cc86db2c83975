// What the console asks of a terminal, and what terminals answer: the one
// home of these bytes for every test, the pure ones included (nothing here
// needs a terminal or a POSIX header, and nothing to link). Each mode's
// bytes come from its row (src/modos_linhas.h), as the console's do: a new
// mode changes the queries here by itself. That the rows give the bytes
// terminals take is held apart, literally, by modos_linhas.bytes_de_cada_modo.
#pragma once

#include "modos_linhas.h"

#include <string>

namespace pedidos {

using bissextos::interno::modo;
using bissextos::interno::modos_conhecidos;
using bissextos::interno::pedido_do_modo;

// Request `o` of mode `m` (for a level's way back, the digits it told).
inline std::string de(modo m, pedido_do_modo o, const std::string& digitos = "")
{
    char b[bissextos::interno::maior_pedido_de_modo];
    return std::string(b, bissextos::interno::bytes_do_pedido(bissextos::interno::modos_do_teclado[m], o, b,
                                                               digitos.data(), digitos.size()));
}

// A terminal's answer to mode `m`'s query, telling `valor`.
inline std::string resposta(modo m, const std::string& valor)
{
    char b[bissextos::interno::maior_pedido_de_modo];
    return std::string(b, bissextos::interno::bytes_da_resposta(bissextos::interno::modos_do_teclado[m],
                                                                 valor.data(), valor.size(), b));
}

// Every mode's query, in the rows' order.
inline std::string de_cada_modo(pedido_do_modo o)
{
    std::string s;
    for (int m = 0; m < modos_conhecidos; ++m) s += de(modo(m), o);
    return s;
}

} // namespace pedidos

// Every request goes between a save and a restore of the cursor.
inline std::string embrulhado(const std::string& pedidos) { return "\x1b" "7" + pedidos + "\x1b" "8"; }

// The device-attributes query: the queries' last, whose answer closes them.
inline const std::string pede_atributos = "\x1b[c";

// The pieces: what sets or puts back each mode, and what a terminal tells
// of one (the level as an answer is the request that sets it).
inline const std::string liga_meta =
    pedidos::de(bissextos::interno::meta_manda_escape, bissextos::interno::pedido_do_modo::muda);
inline const std::string desliga_meta =
    pedidos::de(bissextos::interno::meta_manda_escape, bissextos::interno::pedido_do_modo::devolve);
inline const std::string empurra_flags =
    pedidos::de(bissextos::interno::protocolo_do_kitty, bissextos::interno::pedido_do_modo::muda);
inline const std::string tira_flags =
    pedidos::de(bissextos::interno::protocolo_do_kitty, bissextos::interno::pedido_do_modo::devolve);
inline const std::string nivel_inicial =
    pedidos::de(bissextos::interno::outras_teclas, bissextos::interno::pedido_do_modo::devolve);
inline std::string nivel(const std::string& n) { return pedidos::resposta(bissextos::interno::outras_teclas, n); }
inline std::string meta(const std::string& estado)  // DECRQM's answer
{
    return pedidos::resposta(bissextos::interno::meta_manda_escape, estado);
}
inline std::string flags(const std::string& f) { return pedidos::resposta(bissextos::interno::protocolo_do_kitty, f); }

inline const std::string consultas =
    embrulhado(pedidos::de_cada_modo(bissextos::interno::pedido_do_modo::consulta) + pede_atributos) + "\x1b[K";
// The key inspector (teclas) also asks the terminal's name (XTVERSION) and
// its secondary device attributes, before the closing query.
inline const std::string pede_versao = "\x1b[>q";
inline const std::string pede_atributos_secundarios = "\x1b[>c";
inline const std::string consultas_do_inspetor =
    embrulhado(pedidos::de_cada_modo(bissextos::interno::pedido_do_modo::consulta) + pede_versao +
               pede_atributos_secundarios + pede_atributos) +
    "\x1b[K";
inline std::string versao(const std::string& nome) { return "\x1bP>|" + nome + "\x1b\\"; }  // XTVERSION's answer
inline const std::string atributos_secundarios_xterm = "\x1b[>41;379;0c";
// The marks: after a change the decoder must know of, the mode's own query.
inline const std::string pede_kitty =
    pedidos::de(bissextos::interno::protocolo_do_kitty, bissextos::interno::pedido_do_modo::consulta);
inline const std::string pede_nivel =
    pedidos::de(bissextos::interno::outras_teclas, bissextos::interno::pedido_do_modo::consulta);
// Once the queries are answered: kitty's flags pushed (kitty), or level 2
// with its mark (a terminal that told its level), and 1036 set where it
// was told reset (xterm, mlterm).
inline const std::string empurra_kitty = embrulhado(empurra_flags + pede_kitty);
inline const std::string nivel_2 = embrulhado(nivel("2") + pede_nivel);
inline const std::string nivel_2_sem_marca = embrulhado(nivel("2"));
inline const std::string toma_xterm = embrulhado(liga_meta + nivel("2") + pede_nivel);
inline const std::string devolve_kitty = embrulhado(tira_flags);
// The way back after level 2: the level as the terminal told it, or none
// where it told none (back to its own default); 1036 put back off where it
// was set.
inline std::string devolve_nivel(const std::string& n) { return embrulhado(nivel(n) + desliga_meta); }
inline const std::string devolve_sem_nivel = embrulhado(nivel_inicial);
inline const std::string devolve_xterm = devolve_nivel("0");
// The marks' answers, with the value asked for.
inline const std::string marca_kitty = flags("1");
inline const std::string marca_nivel_2 = nivel("2");

// The device attributes each kind of terminal gives.
inline const std::string atributos_xterm = "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";
inline const std::string atributos_kitty = "\x1b[?62;52c";
inline const std::string atributos_zutty = "\x1b[?64;1;9;15;21;22c";

// The answers each kind of terminal gives to the queries, the device
// attributes last.
inline const std::string resposta_kitty = flags("0") + atributos_kitty;
inline const std::string resposta_xterm = meta("2") + nivel("0") + atributos_xterm;
inline const std::string resposta_zutty = atributos_zutty;
