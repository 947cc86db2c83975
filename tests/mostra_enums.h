// How a failing test shows the decoder's enumerations: by name, not as the
// raw bytes GoogleTest would print.
#pragma once

#include "registro_tecla.h"
#include "teclas.h"

#include <ostream>

namespace bissextos::interno {

// Gives GoogleTest readable text for the decoder's enumerations: it picks a PrintTo overload by
// the value's type, which writes the type's name and then the enumerator's, taken from the
// matching nome_de.
inline const char* nome_de(tipo_leitura t)
{
    switch (t) {
    case tipo_leitura::tecla: return "tecla";
    case tipo_leitura::nada: return "nada";
    case tipo_leitura::falta: return "falta";
    }
    // Reached only by a value with no case above; leaving out a default lets compilers warn when a
    // new enumerator is not handled.
    return "?";
}

inline const char* nome_de(resposta_terminal r)
{
    switch (r) {
    case resposta_terminal::nenhuma: return "nenhuma";
    case resposta_terminal::atributos: return "atributos";
    case resposta_terminal::modo: return "modo";
    case resposta_terminal::atributos_secundarios: return "atributos_secundarios";
    case resposta_terminal::versao: return "versao";
    }
    return "?";
}

// "nenhuma" is also a resposta_terminal name, so this result alone does not tell the type;
// PrintTo's prefix does.
inline const char* nome_de(pendencia p)
{
    switch (p) {
    case pendencia::nenhuma: return "nenhuma";
    case pendencia::cadeia: return "cadeia";
    case pendencia::sequencia: return "sequencia";
    }
    return "?";
}

inline const char* nome_de(leitura_marca l)
{
    switch (l) {
    case leitura_marca::inteira: return "inteira";
    case leitura_marca::nao: return "nao";
    case leitura_marca::cortada: return "cortada";
    }
    return "?";
}

inline void PrintTo(leitura_marca l, std::ostream* os) { *os << "leitura_marca::" << nome_de(l); }
inline void PrintTo(tipo_leitura t, std::ostream* os) { *os << "tipo_leitura::" << nome_de(t); }
inline void PrintTo(resposta_terminal r, std::ostream* os) { *os << "resposta_terminal::" << nome_de(r); }
// The prefix is a plain literal, so renaming the type means editing it too; pendencia::cadeia
// prints as "pendencia::cadeia".
inline void PrintTo(pendencia p, std::ostream* os) { *os << "pendencia::" << nome_de(p); }

} // namespace bissextos::interno
