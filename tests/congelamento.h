// A terminal that stops taking the program's requests for a while after
// the k-th byte from now (tests/falsos/terminal_que_congela.cpp, preloaded
// into the program): the file that tells it k, and the options that run
// the program with it.
#pragma once

#include "terminal.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

struct congelamento {
    std::string arquivo;
    congelamento()
    {
        char modelo[] = "/tmp/bissextos-congela-XXXXXX";
        const int fd = mkstemp(modelo);
        if (fd >= 0) close(fd);
        arquivo = fd >= 0 ? modelo : "";
    }
    ~congelamento()
    {
        if (!arquivo.empty()) std::remove(arquivo.c_str());
    }
    congelamento(const congelamento&) = delete;
    congelamento& operator=(const congelamento&) = delete;

    void poe_em(opcoes_terminal& o, const std::string& biblioteca) const
    {
        o.ambiente.push_back("LD_PRELOAD=" + biblioteca);
        o.ambiente.push_back("BISSEXTOS_CONGELA=" + arquivo);
    }
    // From now on the terminal takes `k` more bytes of requests, then none
    // for 400 ms.
    void apos(long k) const { std::ofstream(arquivo) << k; }
};
