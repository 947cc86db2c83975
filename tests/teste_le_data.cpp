// The masked entry field with keys from a script and cout captured.
#include <bissextos/data.h>

#include <gtest/gtest.h>
#include <iostream>
#include <sstream>
#include <vector>

namespace {

std::vector<int> roteiro;
std::size_t proxima = 0;
int chamadas_apos_fim = 0;

int tecla_do_roteiro()
{
    if (proxima < roteiro.size()) return roteiro[proxima++];
    ++chamadas_apos_fim;
    return '0';
}

struct resultado_entrada {
    std::string tela;
    tipodata dt;
    std::size_t lidas;
};

// Runs le_data on `teclas` and returns the screen, the record and how many
// keys it took.
resultado_entrada entra(const std::vector<int>& teclas)
{
    roteiro = teclas;
    proxima = 0;
    chamadas_apos_fim = 0;
    std::ostringstream tela;
    std::streambuf* antes = std::cout.rdbuf(tela.rdbuf());
    tipodata dt{-1, -1, -1};
    le_data(dt, tecla_do_roteiro);
    std::cout.rdbuf(antes);
    return {tela.str(), dt, proxima};
}

std::vector<int> digitos(const std::string& s)
{
    std::vector<int> v;
    for (char c : s) v.push_back(c);
    return v;
}

// Keys from `prefixo`, then the rest of a date so that the entry ends.
std::vector<int> com_fim(std::vector<int> prefixo, const std::string& resto)
{
    for (char c : resto) prefixo.push_back(c);
    return prefixo;
}

constexpr int BS = 8;

TEST(le_data, digitos_e_barras_automaticas)
{
    auto r = entra(digitos("31122024"));
    EXPECT_EQ(r.tela, "31/12/2024\n");
    EXPECT_EQ(r.dt.dia, 31);
    EXPECT_EQ(r.dt.mes, 12);
    EXPECT_EQ(r.dt.ano, 2024);
    EXPECT_EQ(r.lidas, 8u);
    EXPECT_EQ(chamadas_apos_fim, 0);
}

TEST(le_data, devolve_o_que_foi_digitado_sem_julgar)
{
    const struct { const char* teclas; tipodata dt; } casos[] = {
        {"00000000", {0, 0, 0}}, {"99999999", {99, 99, 9999}}, {"29022001", {29, 2, 2001}},
    };
    for (auto c : casos) {
        auto r = entra(digitos(c.teclas));
        EXPECT_EQ(r.dt.dia, c.dt.dia);
        EXPECT_EQ(r.dt.mes, c.dt.mes);
        EXPECT_EQ(r.dt.ano, c.dt.ano);
    }
}

// What the screen shows after each prefix of keys: the field erases over
// the automatic slashes, and Ctrl+H is the same code as Backspace.
TEST(le_data, backspace_e_ctrl_h_apagam_inclusive_a_barra)
{
    const struct { std::vector<int> teclas; const char* tela_antes_do_fim; } casos[] = {
        {{'3', '1'}, "31/"},
        {{'3', '1', BS}, "31/\b \b\b \b"},
        {{'3', '1', BS, BS}, "31/\b \b\b \b\b \b"},
        {{'3', '1', BS, BS, BS}, "31/\b \b\b \b\b \b\a"},
        {{'3', '1', '1', '2', BS}, "31/12/\b \b\b \b"},
        {{'3', '1', '1', '2', BS, BS}, "31/12/\b \b\b \b\b \b"},
        {{'3', '1', '1', '2', BS, BS, BS}, "31/12/\b \b\b \b\b \b\b \b\b \b"},
        {{BS}, "\a"},
    };
    for (const auto& c : casos) {
        // finish with keys that fill whatever is left
        auto r = entra(com_fim(c.teclas, "0101012024"));
        EXPECT_EQ(r.tela.substr(0, std::string(c.tela_antes_do_fim).size()), c.tela_antes_do_fim);
        EXPECT_EQ(r.tela.back(), '\n');
        EXPECT_EQ(chamadas_apos_fim, 0);
    }
    // The screen after "31/" and one Backspace shows "3": the next digits go on from there.
    auto r = entra(com_fim({'3', '1', BS}, "0122024"));
    EXPECT_EQ(r.dt.dia, 30);
    EXPECT_EQ(r.dt.mes, 12);
    EXPECT_EQ(r.dt.ano, 2024);
}

TEST(le_data, outras_teclas_tocam_a_campainha_e_nada_guardam)
{
    // Enter, Space, Escape, Tab, a letter, '/', Ctrl+C, Ctrl+Backspace; -1,
    // the first code of a two-code key, second codes that are no digit, Ctrl+J,
    // Ctrl+Z, an upper-case letter, a code point past ASCII.
    const std::vector<int> recusadas[] = {
        {13, ' ', 27, 9, 'a', '/', 3, 127},
        {-1, 0, 72, 10, 26, 'A', 0xe7, 134},
    };
    for (const auto& lista : recusadas) {
        std::vector<int> teclas;
        for (int t : lista) {
            teclas.push_back(t);
            teclas.push_back('1');
        }
        auto r = entra(teclas);
        EXPECT_EQ(r.tela, "\a1\a1/\a1\a1/\a1\a1\a1\a1\n");
        EXPECT_EQ(r.lidas, 16u);
        EXPECT_EQ(r.dt.dia, 11);
        EXPECT_EQ(r.dt.mes, 11);
        EXPECT_EQ(r.dt.ano, 1111);
    }
}

TEST(le_data, segundo_codigo_que_e_digito_conta_como_digito)
{
    // Alt+B is 0 then 48, Alt+M 0 then 50: a bell, then the digit.
    auto r = entra({0, 48, 0, 50, '1', '2', '2', '0', '2', '4'});
    EXPECT_EQ(r.tela, "\a0\a2/12/2024\n");
    EXPECT_EQ(r.dt.dia, 2);
    EXPECT_EQ(r.dt.mes, 12);
    // An arrow (0, 72) rings twice.
    auto s = entra(com_fim({0, 72}, "01012024"));
    EXPECT_EQ(s.tela, "\a\a01/01/2024\n");
}

TEST(le_data, o_registro_so_e_escrito_no_fim)
{
    // The record is written once, whole, after the tenth character: while
    // keys are still being read it keeps what it had.
    static tipodata* observado;
    static bool intacto;
    tipodata dt{-1, -2, -3};
    observado = &dt;
    intacto = true;
    roteiro = digitos("3112202");
    proxima = 0;
    std::ostringstream tela;
    std::streambuf* antes = std::cout.rdbuf(tela.rdbuf());
    le_data(dt, [] {
        if (observado->dia != -1 || observado->mes != -2 || observado->ano != -3) intacto = false;
        return proxima < roteiro.size() ? roteiro[proxima++] : int('4');
    });
    std::cout.rdbuf(antes);
    EXPECT_TRUE(intacto);
    EXPECT_EQ(dt.dia, 31);
    EXPECT_EQ(dt.ano, 2024);
}

} // namespace
