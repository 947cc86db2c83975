// What the terminfo entry of $TERM calls each key's bytes, for the key
// inspector (teclas): the entry's key capabilities, read once (le_terminfo
// reads them with the system's terminfo library, where teclas was built
// with it), and the name a key's bytes have there. A wrong TERM is the
// commonest reason a key does nothing in a program that reads terminfo.
// The lookup is pure.
#pragma once

#include <string>
#include <vector>

namespace bissextos::interno {

struct capacidade_terminfo {
    std::string nome;   // kf13, kcuu1, kUP5...
    std::string bytes;  // its string
};

struct terminfo_das_teclas {
    bool lido = false;
    std::string entrada;   // the entry read (TERM's)
    std::string porque;    // why none was read
    std::vector<capacidade_terminfo> teclas;
};

// The names of the key capabilities beyond the standard ones that
// terminfo entries give (xterm's, for keys with modifiers: kUP5 is Ctrl+Up;
// 2 Shift, 3 Alt, 4 Shift+Alt, 5 Ctrl, 6 Shift+Ctrl, 7 Alt+Ctrl, 8 all three).
std::vector<std::string> nomes_estendidos_de_teclas();

// What the entry calls `bytes`: the capability whose string is exactly
// them; where none is, one whose string is the same key in the other
// cursor mode (ESC O A for ESC [ A, and back), with those bytes in
// `no_outro_modo`: terminfo describes many keys as the terminal sends them
// in keypad-transmit mode, which a program that reads terminfo turns on.
// Empty `nome` where the entry has neither.
struct nome_terminfo {
    std::string nome;
    std::string no_outro_modo;
};
nome_terminfo nome_no_terminfo(const terminfo_das_teclas& t, const std::string& bytes);

// The key capabilities of the entry for `termo` (nullptr: TERM unset).
terminfo_das_teclas le_terminfo(const char* termo);

} // namespace bissextos::interno
