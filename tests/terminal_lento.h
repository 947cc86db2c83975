// A terminal played by the test that answers late, as over a slow link, and
// may also send the program's requests back as input, as a line with echo
// on does.
#pragma once

#include "pedidos_e_respostas.h"
#include "terminal.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

using relogio = std::chrono::steady_clock;

// It answers each device-attributes query it sees, `atraso_ms` after: the
// queries' with `resposta`, the marks' with the device attributes that close
// `resposta`. It answers whether or not the program is still there to read
// the answer. With `ecoa`, every request it sees (ESC 7 up to ESC 8) is sent
// back at once, before any answer to it.
struct terminal_lento {
    terminal_teste& t;
    std::string resposta;  // empty: it never answers
    int atraso_ms;
    bool ecoa = false;
    std::size_t lido = 0;   // how far the screen has been searched for queries
    std::size_t ecoado = 0; // how far it has been searched for requests to echo
    std::vector<std::pair<relogio::time_point, std::string>> devidas = {};

    std::string atributos() const { return resposta.substr(resposta.rfind("\x1b[?")); }

    void ecoa_pedidos()
    {
        for (std::size_t p; (p = t.saida.find("\x1b" "7", ecoado)) != std::string::npos;) {
            const std::size_t f = t.saida.find("\x1b" "8", p);
            if (f == std::string::npos) return;
            ecoado = f + 2;
            ASSERT_TRUE(digita(t, t.saida.substr(p, ecoado - p)));
        }
    }

    // Reads the screen for `ms`, echoing and answering when due.
    void anda(int ms)
    {
        const auto fim = relogio::now() + std::chrono::milliseconds(ms);
        for (;;) {
            if (ecoa) {
                ASSERT_NO_FATAL_FAILURE(ecoa_pedidos());
            }
            for (std::size_t p; (p = t.saida.find(pede_atributos, lido)) != std::string::npos;) {
                const bool das_consultas = lido == 0;
                lido = p + pede_atributos.size();
                if (resposta.empty()) continue;
                devidas.emplace_back(relogio::now() + std::chrono::milliseconds(atraso_ms),
                                     das_consultas ? resposta : atributos());
            }
            const auto agora = relogio::now();
            while (!devidas.empty() && devidas.front().first <= agora) {
                ASSERT_TRUE(digita(t, devidas.front().second));
                devidas.erase(devidas.begin());
            }
            if (agora >= fim) return;
            auto proximo = fim;
            if (!devidas.empty() && devidas.front().first < proximo) proximo = devidas.front().first;
            const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(proximo - agora).count();
            bombeia(t, int(std::min<long long>(std::max<long long>(resta, 1), 10)));
        }
    }

    // Waits up to `ms` for `texto` on the screen, answering meanwhile.
    bool espera(const std::string& texto, int ms)
    {
        const auto fim = relogio::now() + std::chrono::milliseconds(ms);
        while (t.saida.find(texto) == std::string::npos) {
            if (relogio::now() >= fim) return false;
            anda(10);
        }
        return true;
    }

    // Types `teclas` one by one, `intervalo_ms` apart.
    void digita_devagar(const std::string& teclas, int intervalo_ms)
    {
        for (char c : teclas) {
            ASSERT_TRUE(digita(t, std::string(1, c)));
            anda(intervalo_ms);
        }
    }

    // Waits up to `ms` for the end, answering meanwhile.
    bool espera_fim_respondendo(int ms)
    {
        const auto fim = relogio::now() + std::chrono::milliseconds(ms);
        while (!espera_fim(t, 0)) {
            if (relogio::now() >= fim) return false;
            anda(5);
        }
        return true;
    }

    // What is still owed once the program has ended: answers it sends then,
    // with a margin for them to land, as the shell would get them.
    void entrega_o_que_deve(int margem_ms = 100)
    {
        while (!devidas.empty()) {
            const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(devidas.back().first -
                                                                                     relogio::now());
            anda(int(std::max<long long>(resta.count(), 0)) + 1);
        }
        anda(margem_ms);
    }
};
