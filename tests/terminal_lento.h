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

// What a terminal's answers to the queries told of each mode (its rows,
// src/modos_linhas.h): whether it answered the mode's query, and with what
// value, as the answer wrote it.
struct modo_respondido {
    bool respondeu = false;
    std::string valor;
};

inline std::vector<modo_respondido> modos_respondidos(const std::string& resposta)
{
    using namespace bissextos::interno;
    std::vector<modo_respondido> r(modos_conhecidos);
    for (std::size_t p = 0; (p = resposta.find("\x1b[", p)) != std::string::npos;) {
        std::size_t q = p + 2, f = q;
        while (f < resposta.size() && resposta[f] >= 0x20 && resposta[f] <= 0x3f) ++f;
        if (f == resposta.size()) break;
        std::string corpo = resposta.substr(q, f - q);
        p = f + 1;
        const char marca = corpo.empty() ? 0 : corpo[0];
        std::string intermediario;
        while (!corpo.empty() && corpo.back() >= 0x20 && corpo.back() <= 0x2f) {
            intermediario.insert(0, 1, corpo.back());
            corpo.pop_back();
        }
        std::vector<std::string> parametros(1);
        for (std::size_t i = 1; i < corpo.size(); ++i) {
            if (corpo[i] == ';') parametros.emplace_back();
            else parametros.back() += corpo[i];
        }
        for (int m = 0; m < modos_conhecidos; ++m) {
            const modo_teclado& linha = modos_do_teclado[m];
            const resposta_de_especie e = resposta_da_especie(linha.especie);
            if (marca != char(e.marca) || resposta[f] != char(e.final) ||
                intermediario != (e.intermediario ? std::string(1, char(e.intermediario)) : ""))
                continue;
            if (e.com_numero ? parametros[0] != std::to_string(linha.numero) : parametros[0].empty()) continue;
            const std::size_t v = std::size_t(e.parametro_do_valor);
            r[std::size_t(m)] = {true, v < parametros.size() ? parametros[v] : ""};
        }
    }
    return r;
}

// It reads every request the program writes, in order, and keeps the modes
// they set as the terminal it plays would (a DEC mode set or reset, a
// level, kitty's stack of flags), so that a test can see them as the
// program left them. Each query is answered `atraso_ms` after it was read:
// the queries with `resposta`, and later queries (a mark) as the terminal
// `resposta` shows it to be answers them, with the state it has then: a
// mode's query where `resposta` answered that mode's, the device attributes
// (those that close `resposta`) always. It answers whether or not the
// program is still there to read the answer. With `ecoa`, every request it
// sees (ESC 7 up to ESC 8) is sent back at once, before any answer to it.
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
    relogio::time_point ultima_entrega = {};  // when it last sent an answer: the program has something to read
    // What `resposta` told of each mode, and the modes as the requests have
    // left them: a DEC mode set (1) or not (0), a level, kitty's stack.
    std::vector<modo_respondido> respondidos = modos_respondidos(resposta);
    std::vector<long> estados = estados_encontrados();
    std::vector<long> pilha_kitty = {};

    std::string atributos() const { return resposta.substr(resposta.rfind("\x1b[?")); }

    // Each mode as the terminal had it before the program ran.
    long estado_encontrado(int m) const
    {
        using namespace bissextos::interno;
        const modo_respondido& r = respondidos[std::size_t(m)];
        const long valor = r.respondeu && !r.valor.empty() ? std::stol(r.valor) : 0;
        switch (modos_do_teclado[m].especie) {
        case especie_modo::dec: return valor == 1 || valor == 3;
        case especie_modo::nivel: return valor;
        case especie_modo::pilha_kitty: return 0;
        }
        return 0;
    }
    std::vector<long> estados_encontrados() const
    {
        std::vector<long> v;
        for (int m = 0; m < bissextos::interno::modos_conhecidos; ++m) v.push_back(estado_encontrado(m));
        return v;
    }

    void deve(const std::string& r)
    {
        if (!r.empty()) devidas.emplace_back(relogio::now() + std::chrono::milliseconds(atraso_ms), r);
    }

    // A request of mode `m` (`par` its parameter and intermediate bytes,
    // `final` its final byte) after the queries: its change kept, its query
    // (a mark) answered with the state it has now, where the terminal
    // answers that mode's.
    void do_modo(int m, const std::string& par, char final)
    {
        using namespace bissextos::interno;
        const modo_teclado& linha = modos_do_teclado[m];
        const std::string n = std::to_string(linha.numero);
        const bool marca = respondidos[std::size_t(m)].respondeu && responde_marcas;
        long& estado = estados[std::size_t(m)];
        switch (linha.especie) {
        case especie_modo::dec:
            if (par == "?" + n && (final == 'h' || final == 'l')) {
                // set only where it was reset, put back only where it was set
                EXPECT_NE(estado, long(final == 'h')) << linha.nome << " changed to what it already was";
                estado = final == 'h';
            }
            return;
        case especie_modo::nivel:
            if (final != 'm') return;
            if (par == ">" + n) estado = estado_encontrado(m);
            else if (par.rfind(">" + n + ";", 0) == 0) estado = std::stol(par.substr(n.size() + 2));
            else if (par == "?" + n && marca) deve(pedidos::resposta(modo(m), std::to_string(estado)));
            return;
        case especie_modo::pilha_kitty:
            if (final != 'u') return;
            if (par.rfind(">", 0) == 0) pilha_kitty.push_back(std::stol(par.substr(1)));
            else if (par == "<" && !pilha_kitty.empty()) pilha_kitty.pop_back();
            else if (par == "?" && marca)
                deve(pedidos::resposta(modo(m), std::to_string(pilha_kitty.empty() ? 0 : pilha_kitty.back())));
            return;
        }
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
        for (int m = 0; m < bissextos::interno::modos_conhecidos; ++m) do_modo(m, par, final);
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
                ultima_entrega = relogio::now();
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
    // has waited for input a second with nothing owed, nothing new on the
    // screen and no answer sent.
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
            } else if (devidas.empty() && agora - std::max(ultima_chegada, ultima_entrega) >= std::chrono::seconds(1) &&
                       programa_espera_entrada(t)) {
                // what it wrote before it sat down to wait may not be read yet
                bombeia(t, 0);
                if (t.saida.size() == visto)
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
        for (int m = 0; m < bissextos::interno::modos_conhecidos; ++m)
            EXPECT_EQ(estados[std::size_t(m)], estado_encontrado(m)) << bissextos::interno::modos_do_teclado[m].nome;
        EXPECT_TRUE(pilha_kitty.empty()) << "kitty's stack " << pilha_kitty.size() << " deep";
    }
};
