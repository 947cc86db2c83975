/*
 * Builds the names of the modified-key capabilities, and finds a key's bytes in an entry already
 * read, first exactly and then with the cursor-mode prefix swapped.
 */
#include "terminfo_teclas.h"

namespace bissextos::interno {

std::vector<std::string> nomes_estendidos_de_teclas()
{
    std::vector<std::string> v;
    // Eleven bases by seven suffixes: 77 names, kUP2 to kBEG8.
    for (const char* tecla : {"kUP", "kDN", "kLFT", "kRIT", "kHOM", "kEND", "kIC", "kDC", "kPRV", "kNXT", "kBEG"})
        for (char m = '2'; m <= '8'; ++m) v.push_back(std::string(tecla) + m);
    return v;
}

namespace {

// Where capabilities share a string, the first in `t.teclas` wins; the pointer goes into that
// vector.
const capacidade_terminfo* procura(const terminfo_das_teclas& t, const std::string& bytes)
{
    for (const capacidade_terminfo& c : t.teclas)
        if (c.bytes == bytes) return &c;
    return nullptr;
}

} // namespace

nome_terminfo nome_no_terminfo(const terminfo_das_teclas& t, const std::string& bytes)
{
    // Empty bytes would otherwise match a capability whose string is empty.
    if (!t.lido || bytes.empty()) return {};
    if (const capacidade_terminfo* c = procura(t, bytes)) return {c->nome, ""};
    // ESC [ x and ESC O x are the same key in the normal and the
    // application cursor mode
    if (bytes.size() == 3 && bytes[0] == '\x1b' && (bytes[1] == '[' || bytes[1] == 'O')) {
        // ESC O A is retried as ESC [ A.
        const std::string outro = std::string("\x1b") + (bytes[1] == '[' ? 'O' : '[') + bytes[2];
        if (const capacidade_terminfo* c = procura(t, outro)) return {c->nome, outro};
    }
    return {};
}

} // namespace bissextos::interno
