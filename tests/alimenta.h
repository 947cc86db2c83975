// Feeds bytes to the decoder as the console does, and checks the promises
// the console relies on: every decision takes at least one byte and no more
// than there are; "more is needed" only while the window is not full, with
// a wait bound exactly when bytes wait; once the time is up for everything,
// every byte is decided and no control string or sequence is left open; an
// open one always comes with a wait bound, so it can never swallow keys
// typed long after it; every key has one code, or 0 and a second code; what
// waits undecided never reaches the window's size.
#pragma once

#include "teclas.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

// The decoder is the reader's inside: its tests and the fuzz target use its
// names as they are.
using namespace bissextos::interno;

struct resultado_alimentacao {
    std::vector<int> codigos;
    std::string falha;  // the first broken promise, empty when none
};

// The bytes arrive in pieces ending at `cortes` (increasing offsets); after
// each piece, `esperas[k]` ms pass (0 when absent) before the decoder is
// asked, and the next piece arrives then. At the end all the time in the
// world passes. The decoder is told which bytes came within the Escape wait
// of the first, as the console tells it from their arrivals.
inline resultado_alimentacao alimenta(std::string_view bytes, const std::vector<std::size_t>& cortes,
                                      unsigned char apagar, const std::vector<int>& esperas = {},
                                      modos_em_vigor modos = {})
{
    resultado_alimentacao r;
    std::string buf;
    std::vector<long long> chegou;  // when each byte of buf arrived
    long long agora = 0;
    pendencia pendente = pendencia::nenhuma;  // carried from call to call, as the console does
    auto esvazia = [&](int esperado) {
        for (;;) {
            const auto* p = reinterpret_cast<const unsigned char*>(buf.data());
            const pendencia antes = pendente;
            const std::size_t juntos =
                buf.empty() ? 0
                            : std::size_t(std::upper_bound(chegou.begin(), chegou.end(), chegou[0] + espera_escape_ms) -
                                          chegou.begin());
            leitura_tecla l = decodifica_tecla(p, buf.size(), esperado, apagar, pendente, modos, juntos);
            pendente = l.pendente;
            if (l.tipo == tipo_leitura::falta) {
                if (buf.empty() && l.espera_ms != -1 && antes == pendencia::nenhuma)
                    r.falha = "a wait bound with nothing waiting";
                else if (!buf.empty() && l.espera_ms <= 0) r.falha = "a wait bound that is not positive";
                else if (l.pendente != pendencia::nenhuma && l.espera_ms <= 0)
                    r.falha = "a control string or sequence left open with no bound";
                else if (buf.size() >= janela_decodificador) r.falha = "more asked for with a full window";
                return r.falha.empty();
            }
            if (l.consumidos == 0 || l.consumidos > buf.size()) {
                r.falha = "a decision that takes no byte, or more than there are";
                return false;
            }
            buf.erase(0, l.consumidos);
            chegou.erase(chegou.begin(), chegou.begin() + std::ptrdiff_t(l.consumidos));
            if (l.tipo == tipo_leitura::tecla) {
                if (!(l.quantos == 1 || (l.quantos == 2 && l.codigos[0] == 0)) || l.codigos[0] < 0 ||
                    l.codigos[l.quantos - 1] < 0) {
                    r.falha = "a key whose codes are not one code, or 0 and a second";
                    return false;
                }
                if (l.quantos == 1 && l.codigos[0] == 0) {
                    r.falha = "a lone 0";
                    return false;
                }
                r.codigos.insert(r.codigos.end(), l.codigos, l.codigos + l.quantos);
            }
        }
    };
    std::size_t entregue = 0;
    for (std::size_t k = 0; k <= cortes.size(); ++k) {
        std::size_t fim = k < cortes.size() ? std::min(cortes[k], bytes.size()) : bytes.size();
        if (fim < entregue) continue;
        buf.append(bytes.substr(entregue, fim - entregue));
        chegou.resize(buf.size(), agora);
        entregue = fim;
        const int espera = k < esperas.size() ? esperas[k] : 0;
        agora += espera;
        if (!esvazia(espera)) return r;
        if (buf.size() >= janela_decodificador) {
            r.falha = "undecided bytes beyond the window";  // the console's buffer would grow
            return r;
        }
    }
    if (!esvazia(1 << 30)) return r;
    if (!buf.empty()) r.falha = "bytes left once the time is up";
    else if (pendente != pendencia::nenhuma) r.falha = "a control string or sequence still open once the time is up";
    return r;
}
