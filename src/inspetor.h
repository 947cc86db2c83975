// For the key inspector (teclas), inside the key reader: where the key that
// getch last began to give came from, what the reader passed over before
// it, and how the terminal stands. Kept only once inspeciona_teclas has
// been called (it costs a copy of each key). Internal to the project: no
// library user sees it.
#pragma once

#include <bissextos/console.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bissextos::interno {

// A Windows key record, as the console gave it.
struct registro_visto {
    bool descida = true;
    int repeticoes = 1;
    std::uint16_t tecla_virtual = 0;
    std::uint16_t codigo_varredura = 0;
    char16_t unidade = 0;
    std::uint32_t estado = 0;
};

// Bytes the reader passed over: no key.
struct passado_por_cima {
    std::string bytes;          // the first of them (up to 256)
    std::size_t tamanho = 0;    // how many there were
    bool resposta = false;      // an answer of the terminal to the console's queries
};

struct origem_da_tecla {
    int quantos = 0;            // its codes: 1, or 2 (0 and a second)
    int codigos[2] = {0, 0};
    std::string bytes;          // on a terminal: the bytes read for it
    bool de_registro = false;   // on the Windows console: the records that made it (two for a
    std::vector<registro_visto> registros;  // character made of a surrogate pair)
    bool de_evento = false;     // on the Windows console: the 3 of a Ctrl+C event
    std::vector<passado_por_cima> antes;
    int leituras = 1;           // on a terminal: in how many reads its bytes came,
    long long intervalo_ms = 0; // and from the first to the last, how long
};

void inspeciona_teclas();
origem_da_tecla origem_da_ultima_tecla();

struct estado_modos;

// How the terminal or console stands while keys are read.
struct situacao_console {
    // A terminal (POSIX): TERM, whether the Linux console's keymap was
    // read, and the keyboard modes as the reader left them.
    const char* termo = nullptr;
    bool mapa_lido = false;
    const estado_modos* modos = nullptr;
    // The Windows console: whether the key mode is on, and the input mode
    // as found and as the key mode has it.
    bool console_windows = false;
    bool em_modo_tecla = false;
    std::uint32_t modo_encontrado = 0;
    std::uint32_t modo_tecla = 0;
};

// Says how the terminal or console stands; with `espera`, first waits,
// once, until the terminal has answered the queries of its keyboard modes,
// or the wait for them is over (keys typed meanwhile stay for getch).
// Within a hold only.
situacao_console situacao_do_console(bool espera = true);

// `aviso` is called (on the main flow, from within getch) after each
// answer of the terminal, which may have changed what the reader knows of
// it or has set (a mode set, a mark answered). nullptr: none.
void ao_mudar_os_modos(void (*aviso)());

} // namespace bissextos::interno
