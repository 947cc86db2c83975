// Keys read from the POSIX terminal (terminal_posix.h): bytes read in bulk
// onto the byte queue and handed to the decoder a key at a time, the
// waits for the rest of a key and for the terminal's answers, and what an
// answer makes the keyboard modes write.
#include "descritor_posix.h"
#include "pedidos_posix.h"
#include "sinais_posix.h"
#include "terminal_posix.h"


namespace bissextos::interno {

void (*aviso_dos_modos)() = nullptr;

namespace {

// Reads all the bytes that are waiting onto the queue; false when the
// terminal hung up or the read failed.
bool le_mais() { return le_para_a_fila(terminal.fd, terminal.fila); }

// Waits up to `ms` for bytes, and reads them if they came; false when the
// wait or the read failed (the terminal is gone).
bool espera_e_le(int ms)
{
    switch (espera_bytes(terminal.fd, ms)) {
    case fim_da_espera::bytes: return le_mais();
    case fim_da_espera::nada: return true;
    case fim_da_espera::falha: break;
    }
    return false;
}

// An answer of the terminal (its bytes at `bytes`): what it tells is kept
// if it is an answer to us and, while the key mode is on, the mode it makes
// possible is taken at once. The inspector, if it asked, is told.
void trata_resposta(const leitura_tecla& r, const unsigned char* bytes)
{
    {
        sinais_bloqueados bloqueio;
        escreve_modos(modos_na_resposta(terminal.modos, resposta_de(r, bytes), terminal.em_modo_tecla, agora_ms()));
    }
    if (aviso_dos_modos) aviso_dos_modos();
}

// The front of the bytes decoded, `ms` after its first byte came.
leitura_tecla decodifica_a_frente(const modos_em_vigor& modos, int ms)
{
    return decodifica_tecla(terminal.fila.buf + terminal.fila.ini, terminal.fila.fim - terminal.fila.ini, ms,
                            terminal.apagar, terminal.pendente, modos, fila_juntos(terminal.fila, 0, espera_escape_ms));
}

// A decision taken: its bytes go, an answer is told to the modes, and the
// inspector (when on) keeps what it was.
void toma_a_decisao(const leitura_tecla& r)
{
    terminal.pendente = r.pendente;
    const unsigned char* bytes = terminal.fila.buf + terminal.fila.ini;
    if (r.resposta != resposta_terminal::nenhuma) trata_resposta(r, bytes);
    if (inspetor.ligada) registra_decisao(inspetor, r, bytes, fila_vinda(terminal.fila, r.consumidos));
    fila_consome(terminal.fila, r.consumidos);
}

// About to wait for a key with nothing left to decode: the first time the
// terminal has nothing waiting either, the keyboard modes are asked for.
// (Keys that wait are read first: no mode can change keys already typed.)
void consulta_antes_de_esperar()
{
    if (!terminal.em_modo_tecla || !modos_a_consultar(terminal.modos) || bytes_esperam(terminal.fd)) return;
    sinais_bloqueados bloqueio;
    escreve_modos(modos_ao_esperar(terminal.modos, agora_ms()));
}

} // namespace

int le_tecla()
{
    for (;;) {
        // First as if no time had passed: what does not hang on the time.
        // The wait for a key still arriving counts from its first byte.
        const long long agora = agora_ms();
        const int esperado = fila_esperado_ms(terminal.fila, agora);
        const modos_em_vigor modos = modos_do_decodificador(terminal.modos, agora, esperado);
        leitura_tecla r = decodifica_a_frente(modos, 0);
        if (r.tipo == tipo_leitura::falta && r.espera_ms >= 0) {
            if (esperado < r.espera_ms) {
                toma_se_em_primeiro_plano();
                if (!espera_e_le(r.espera_ms - esperado)) return -1;
                continue;
            }
            // Its time is up. But the process may have been off the CPU, or
            // stopped, while the rest came: what the terminal already holds
            // is taken before the key is decided without it.
            if (bytes_esperam(terminal.fd)) {
                if (!le_mais()) return -1;
                continue;
            }
            r = decodifica_a_frente(modos, esperado);
        }
        if (r.tipo != tipo_leitura::falta) {
            toma_a_decisao(r);
            if (r.tipo == tipo_leitura::nada) continue;
            if (r.quantos == 2) terminal.segundo = r.codigos[1];
            return r.codigos[0];
        }
        // Nothing at all: wait for the next key (inside a control string or
        // sequence, that it goes on).
        terminal.pendente = r.pendente;
        toma_se_em_primeiro_plano();
        consulta_antes_de_esperar();
        if (!le_mais()) return -1;
    }
}

// Before the line mode comes back, whose echo would put them on the screen
// and into the shell's next line: the answers owed are awaited, until a
// second after the last query went out, and taken out of the bytes. Keys
// among them stay, in order, for a later getch. No mode is taken now. A
// wait that ends late (the process stopped, or off the CPU, past the
// second) still reads and takes out what the terminal already holds.
void espera_respostas()
{
    std::size_t pos = 0;
    pendencia pendente = terminal.pendente;
    for (;;) {
        {
            sinais_bloqueados bloqueio;  // what the answers tell changes the modes
            tira_respostas(terminal.fila, pos, pendente, terminal.apagar, terminal.modos, agora_ms());
        }
        if (fila_livre(terminal.fila) == 0) return;
        const int resta = modos_espera_restante_ms(terminal.modos, agora_ms());
        if (resta <= 0) {
            if (!bytes_esperam(terminal.fd) || !le_mais()) return;
            continue;
        }
        if (!espera_e_le(resta)) return;
    }
}

// For the inspector: the queries asked, if nothing waits, and the answers
// taken as they come, until none is owed or their wait is over. What is
// no answer stops the wait where it stands: a key stays for getch.
void espera_os_modos()
{
    if (!terminal.em_modo_tecla) return;
    if (terminal.fila.ini == terminal.fila.fim) consulta_antes_de_esperar();
    for (;;) {
        const long long agora = agora_ms();
        const int resta = modos_espera_restante_ms(terminal.modos, agora);
        if (resta <= 0) return;
        const leitura_tecla r = decodifica_a_frente(modos_do_decodificador(terminal.modos, agora, 0), 0);
        if (r.tipo == tipo_leitura::tecla) return;
        if (r.tipo == tipo_leitura::nada) {
            toma_a_decisao(r);
            continue;
        }
        if (!espera_e_le(resta)) return;
    }
}

} // namespace bissextos::interno
