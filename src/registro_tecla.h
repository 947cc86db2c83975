// Key records of the Windows console to key codes: the key reader's other
// front-end, beside the terminal-byte decoder of teclas.h, on the same table
// of what each key gives. Pure: the record is a plain struct of the
// program's own (the fields of the console's KEY_EVENT_RECORD), so the
// translation is tested on any system.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bissextos::interno {

struct registro_tecla {
    bool descida = true;                  // pressed (false: released)
    int repeticoes = 1;                   // the repeat count
    std::uint16_t tecla_virtual = 0;      // the virtual-key code
    char16_t unidade = 0;                 // the character, as one UTF-16 unit; 0 when none
    std::uint32_t estado = 0;             // the control-key state
};

// The bits of the control-key state, with the console's own values.
namespace estado_controle {
inline constexpr std::uint32_t alt_direito = 0x0001;
inline constexpr std::uint32_t alt_esquerdo = 0x0002;
inline constexpr std::uint32_t ctrl_direito = 0x0004;
inline constexpr std::uint32_t ctrl_esquerdo = 0x0008;
inline constexpr std::uint32_t shift = 0x0010;
inline constexpr std::uint32_t num_lock = 0x0020;
inline constexpr std::uint32_t scroll_lock = 0x0040;
inline constexpr std::uint32_t caps_lock = 0x0080;
inline constexpr std::uint32_t estendida = 0x0100;  // a grey key, not the keypad's
} // namespace estado_controle

struct traducao_registro {
    int quantos;             // codes of the key: 0 (no key), 1, or 2 (0 and a second)
    int codigos[2];
    int vezes;               // how many times it was pressed: the repeat count
    char16_t alta_pendente;  // to pass on the next call: the first half of a surrogate pair
};

// A record and the previous result's alta_pendente (0 at first). Releases,
// lone modifier and lock keys, and records with no key give no codes.
traducao_registro traduz_registro(const registro_tecla& r, char16_t alta_pendente = 0);

// The mark of a Ctrl+C event in the console's queue (console_windows.cpp):
// three menu records, whose command numbers name the process that wrote
// it by its id and its creation time. An id is given again only once its
// process has ended, and a later process with it was created later: no
// other process, now or later, can take the mark for its own.
struct marca_evento {
    std::uint32_t comandos[3];
};
marca_evento marca_do_processo(std::uint32_t id, std::uint64_t criado);

// How `n` records from a place read as mark `m`, by their command numbers
// (-1 for a record that is no menu record): the whole mark, no mark of
// `m`'s, or the start of one whose rest is past the records seen.
enum class leitura_marca { inteira, nao, cortada };
leitura_marca le_marca(const long long* comandos, std::size_t n, const marca_evento& m);

} // namespace bissextos::interno
