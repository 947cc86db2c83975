// A terminal played by the test that answers late, as over a slow link, and
// may also send the program's requests back as input, as a line with echo
// on does.
#pragma once

#include "pedidos_e_respostas.h"
#include "terminal.h"
#include "textos_dialogo.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

using relogio = std::chrono::steady_clock;

inline const std::string prompt_contagem_na_tela = na_tela(texto_contagem);

// It reads every request the program writes, in order, and keeps the modes
// they set as the terminal it plays would (1036, the modifyOtherKeys level,
// kitty's stack of flags), so that a test can see them as the program left
// them. Each query is answered `atraso_ms` after it was read: the queries
// with `resposta`, and later queries as the terminal `resposta` shows it to
// be answers them (with the state it has then): kitty's flags where it
// answered kitty's query, the level where it told its level, the device
// attributes (those that close `resposta`) always. It answers whether or not
// the program is still there to read the answer. With `ecoa`, every request
// it sees (ESC 7 up to ESC 8) is sent back at once, before any answer to it.
struct terminal_lento {
    terminal_teste& t;
    std::string resposta;  // empty: it never answers
    int atraso_ms;
    bool ecoa = false;
    bool responde_marcas = true;    // false: it answers the queries and nothing after them
    bool atributos_duas_vezes = false;  // every device-attributes answer sent twice
    std::string antes_das_respostas = {};  // sent at once when the queries come (another program's stale answer)
    std::size_t lido = 0;   // how far the screen has been read for requests
    std::size_t ecoado = 0; // how far it has been searched for requests to echo
    bool consultado = false;
    std::vector<std::pair<relogio::time_point, std::string>> devidas = {};
    // The modes as the requests have left them.
    bool meta = resposta.find(";1$y") != std::string::npos;
    long nivel = nivel_informado();
    std::vector<long> pilha_kitty = {};

    std::string atributos() const { return resposta.substr(resposta.rfind("\x1b[?")); }
    bool tem_kitty() const { return resposta.find("u\x1b[?") != std::string::npos; }
    long nivel_informado() const
    {
        const std::size_t p = resposta.find("\x1b[>4;");
        return p == std::string::npos ? 0 : std::stol(resposta.substr(p + 5));
    }
    bool informa_nivel() const { return resposta.find("\x1b[>4") != std::string::npos; }

    void deve(const std::string& r)
    {
        if (!r.empty()) devidas.emplace_back(relogio::now() + std::chrono::milliseconds(atraso_ms), r);
    }

    // One control sequence the program wrote: CSI, its parameter and
    // intermediate bytes, its final byte.
    void sequencia(const std::string& par, char final)
    {
        if (resposta.empty()) return;
        if (par.empty() && final == 'c') {
            if (!consultado) {
                consultado = true;
                if (!antes_das_respostas.empty()) {
                    ASSERT_TRUE(digita(t, antes_das_respostas));
                }
                deve(resposta);
            } else if (responde_marcas) {
                deve(atributos());
            }
            if (atributos_duas_vezes) deve(atributos());
            return;
        }
        if (!consultado) return;  // the queries' own: answered by `resposta`
        if (par == "?1036" && (final == 'h' || final == 'l')) meta = final == 'h';
        else if (par.rfind(">4", 0) == 0 && final == 'm') nivel = par.size() > 3 ? std::stol(par.substr(3)) : nivel_informado();
        else if (par.rfind(">", 0) == 0 && final == 'u') pilha_kitty.push_back(std::stol(par.substr(1)));
        else if (par == "<" && final == 'u' && !pilha_kitty.empty()) pilha_kitty.pop_back();
        else if (par == "?" && final == 'u' && tem_kitty() && responde_marcas)
            deve("\x1b[?" + std::to_string(pilha_kitty.empty() ? 0 : pilha_kitty.back()) + "u");
        else if (par == "?4" && final == 'm' && informa_nivel() && responde_marcas)
            deve("\x1b[>4;" + std::to_string(nivel) + "m");
    }

    // Reads the requests written since the last time, acting on each whole one.
    void le_pedidos()
    {
        for (std::size_t p; (p = t.saida.find("\x1b[", lido)) != std::string::npos;) {
            std::size_t f = p + 2;
            while (f < t.saida.size() && t.saida[f] >= 0x20 && t.saida[f] <= 0x3f) ++f;
            if (f == t.saida.size()) return;  // its rest still to come
            lido = f + 1;
            ASSERT_NO_FATAL_FAILURE(sequencia(t.saida.substr(p + 2, f - p - 2), t.saida[f]));
        }
    }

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
            ASSERT_NO_FATAL_FAILURE(le_pedidos());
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

    // Waits up to `ms` for `texto` on the screen, answering meanwhile. It
    // gives up sooner, as espera_texto does, once the program has ended, or
    // has waited for input a second with nothing owed and nothing new.
    bool espera(const std::string& texto, int ms)
    {
        const auto fim = relogio::now() + std::chrono::milliseconds(ms);
        auto ultima_chegada = relogio::now();
        std::size_t visto = t.saida.size();
        while (t.saida.find(texto) == std::string::npos) {
            const auto agora = relogio::now();
            if (agora >= fim) return desiste_de_esperar(t, texto, 0, "time is up");
            if (t.saida.size() != visto) {
                visto = t.saida.size();
                ultima_chegada = agora;
            } else if (espera_fim(t, 0)) {
                return t.saida.find(texto) != std::string::npos || desiste_de_esperar(t, texto, 0, "the program has ended");
            } else if (devidas.empty() && agora - ultima_chegada >= std::chrono::seconds(1) &&
                       programa_espera_entrada(t)) {
                return desiste_de_esperar(t, texto, 0, "the program waits for input, with nothing new for a second");
            }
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

    // bissextos to the first wait for a key: the count typed at its prompt,
    // and `texto` (the queries, say) on the screen; `antes` gets the
    // terminal's mode as the program found it.
    void ate(const std::string& contagem, const std::string& texto, termios& antes)
    {
        ASSERT_TRUE(espera(prompt_contagem_na_tela, 10000));
        antes = modo_do_terminal(t);
        ASSERT_TRUE(digita(t, contagem + "\r"));
        ASSERT_TRUE(espera(texto, 10000));
    }

    // Once the program has ended, nothing of it is left: what the terminal
    // still owed lands and nothing is echoed, nothing waits for the shell,
    // the terminal's mode and its keyboard modes are as they were found.
    void nada_ficou(const termios& antes)
    {
        const std::size_t no_fim = t.saida.size();
        ASSERT_NO_FATAL_FAILURE(entrega_o_que_deve());
        EXPECT_EQ(t.saida.substr(no_fim), "") << "echoed after the end";
        EXPECT_EQ(entrada_pendente(t), "") << "left for the shell";
        EXPECT_TRUE(modos_iguais(antes, modo_do_terminal(t)));
        modos_como_encontrados();
    }

    // The modes are as the terminal had them before the program ran, once
    // every request the screen received has been read.
    void modos_como_encontrados()
    {
        ASSERT_NO_FATAL_FAILURE(le_pedidos());
        EXPECT_EQ(meta, resposta.find(";1$y") != std::string::npos) << "1036";
        EXPECT_EQ(nivel, nivel_informado()) << "modifyOtherKeys";
        EXPECT_TRUE(pilha_kitty.empty()) << "kitty's stack " << pilha_kitty.size() << " deep";
    }
};
