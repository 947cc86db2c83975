// What the console asks of a terminal, and what terminals answer: the one
// home of these bytes for every test, the pure ones included (nothing here
// needs a terminal or a POSIX header).
#pragma once

#include <string>

// Every request goes between a save and a restore of the cursor.
inline std::string embrulhado(const std::string& pedidos) { return "\x1b" "7" + pedidos + "\x1b" "8"; }

// The device-attributes query: the queries' last, and the mark after each
// mode change, whose answer shows that the terminal has read the change.
inline const std::string pede_atributos = "\x1b[c";

// The pieces: what sets or puts back each mode, and what a terminal tells
// of one (the level as an answer is the request that sets it).
inline const std::string liga_meta = "\x1b[?1036h";
inline const std::string desliga_meta = "\x1b[?1036l";
inline const std::string empurra_flags = "\x1b[>1u";
inline const std::string tira_flags = "\x1b[<u";
inline const std::string nivel_inicial = "\x1b[>4m";
inline std::string nivel(const std::string& n) { return "\x1b[>4;" + n + "m"; }
inline std::string meta(const std::string& estado) { return "\x1b[?1036;" + estado + "$y"; }  // DECRQM's answer
inline std::string flags(const std::string& f) { return "\x1b[?" + f + "u"; }                // kitty's answer

inline const std::string consultas =
    embrulhado("\x1b[?1036$p\x1b[?4m\x1b[?u" + pede_atributos) + "\x1b[K";
// The marks: after a change the decoder must know of, the mode's own query.
inline const std::string pede_kitty = "\x1b[?u";
inline const std::string pede_nivel = "\x1b[?4m";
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
