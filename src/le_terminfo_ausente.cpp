// teclas built without the system's terminfo library: nothing is read.
#include "terminfo_teclas.h"

namespace bissextos::interno {

terminfo_das_teclas le_terminfo(const char*)
{
    terminfo_das_teclas t;
    t.porque = "teclas foi compilado sem a biblioteca do terminfo";
    return t;
}

} // namespace bissextos::interno
