// bissextos.exe under wine, on a pseudo-terminal, as a person at a terminal
// uses it. Wine draws its console on the terminal in its own way (the
// cursor hidden and shown around each write, spaces as cursor moves, CR CR
// LF), so what is compared is the screen those bytes draw; and wine keeps
// the bell from the terminal, so the bells are counted on standard output
// when it is a pipe.
#include "terminal.h"
#include "textos_dialogo.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const std::string pasta = PASTA_WINDOWS;

opcoes_terminal sob_wine()
{
    opcoes_terminal o;
    o.argumentos = {pasta + "/bissextos.exe"};
    o.ambiente = {"WINEPREFIX=" + pasta + "/wine-prefixo", "WINEDEBUG=-all", "LANG=C.UTF-8", "LC_ALL=C.UTF-8",
                  "WINEDLLOVERRIDES=mscoree,mshtml="};
    return o;
}

// The screen a run of terminal bytes draws, as lines without their trailing
// blanks: enough of ECMA-48 for what wine writes.
std::string tela(const std::string& bytes)
{
    std::vector<std::string> linhas(1);
    std::size_t l = 0, c = 0;
    auto poe = [&](char ch) {
        std::string& s = linhas[l];
        if (s.size() <= c) s.resize(c + 1, ' ');
        s[c++] = ch;
    };
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char b = bytes[i];
        if (b == '\r') c = 0;
        else if (b == '\n') {
            if (++l == linhas.size()) linhas.emplace_back();
        } else if (b == '\b') {
            if (c > 0) --c;
        } else if (b == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
            std::size_t j = i + 2;
            while (j < bytes.size() && (bytes[j] < 0x40 || bytes[j] > 0x7e)) ++j;
            if (j == bytes.size()) break;
            const std::string par = bytes.substr(i + 2, j - i - 2);
            const int n = par.empty() || par[0] == '?' ? 1 : std::max(1, std::atoi(par.c_str()));
            switch (bytes[j]) {
            case 'C': c += std::size_t(n); break;
            case 'D': c = c >= std::size_t(n) ? c - std::size_t(n) : 0; break;
            case 'K': if (linhas[l].size() > c) linhas[l].resize(c); break;
            case 'H': {
                std::size_t linha = std::size_t(std::max(1, std::atoi(par.c_str()))) - 1;
                std::size_t pv = par.find(';');
                c = pv == std::string::npos ? 0 : std::size_t(std::max(1, std::atoi(par.c_str() + pv + 1))) - 1;
                while (linhas.size() <= linha) linhas.emplace_back();
                l = linha;
                break;
            }
            default: break;  // colours, the cursor's visibility
            }
            i = j;
        } else if (b == '\a') {
        } else if (static_cast<unsigned char>(b) >= 0x20) {
            poe(b);
        }
    }
    std::string r;
    for (std::string& s : linhas) {
        while (!s.empty() && s.back() == ' ') s.pop_back();
        r += s + "\n";
    }
    while (r.size() >= 2 && r[r.size() - 1] == '\n' && r[r.size() - 2] == '\n') r.pop_back();
    return r;
}

bool espera_na_tela(terminal_teste& t, const std::string& texto, int ms = 30000)
{
    for (int k = 0; k < ms / 50; ++k) {
        if (tela(t.saida).find(texto) != std::string::npos) return true;
        bombeia(t, 50);
        if (t.terminou) break;
    }
    return tela(t.saida).find(texto) != std::string::npos;
}

struct programa_sob_wine {
    terminal_teste t;
    explicit programa_sob_wine(const opcoes_terminal& o = sob_wine()) : t(inicia_terminal("wine", o)) {}
    ~programa_sob_wine() { encerra(t); }
};

opcoes_terminal com_saida_num_pipe()
{
    opcoes_terminal o = sob_wine();
    o.saida_por_pipe = true;
    return o;
}

// Waits for the count's prompt and for wine to have taken the terminal: the
// prompt may be on the screen before wine's console leaves the terminal's
// line mode, whose Enter would reach wine as a line feed, which ends no
// line of the console's.
void ate_a_contagem(terminal_teste& t)
{
    ASSERT_TRUE(espera_na_tela(t, texto_contagem));
    ASSERT_TRUE(espera_modo(t, false, 30000));
}

// Types the count once wine can take it, and waits for the first date.
void ate_a_primeira_data(terminal_teste& t, const std::string& contagem)
{
    ASSERT_NO_FATAL_FAILURE(ate_a_contagem(t));
    ASSERT_TRUE(digita(t, contagem + "\r"));
    ASSERT_TRUE(espera_na_tela(t, texto_data(1)));
}

// With standard output on a pipe the screen shows no prompt: types the
// count 1 once wine has taken the terminal (until then the terminal's line
// mode edits what is typed, and its Enter would reach wine as a line feed).
void uma_data_sem_tela(terminal_teste& t)
{
    ASSERT_TRUE(espera_modo(t, false, 30000));
    ASSERT_TRUE(digita(t, "1\r"));
    bombeia(t, 500);
}

// The dialogue's example, key by key, with an impossible date asked again.
TEST(wine, o_exemplo_do_dialogo)
{
    programa_sob_wine p;
    auto& t = p.t;
    ASSERT_NO_FATAL_FAILURE(ate_a_primeira_data(t, "2"));
    ASSERT_TRUE(digita(t, "29022001"));
    ASSERT_TRUE(espera_na_tela(t, texto_eco("29022001") + texto_data(1)));
    ASSERT_TRUE(digita(t, "29022000"));
    ASSERT_TRUE(espera_na_tela(t, texto_data(2)));
    ASSERT_TRUE(digita(t, "01012023"));
    ASSERT_TRUE(espera_na_tela(t, texto_relatorio(1, 1)));
    ASSERT_TRUE(digita(t, "x"));
    ASSERT_TRUE(espera_fim(t, 30000));
    EXPECT_EQ(codigo_de_saida(t), 0);
    EXPECT_NE(tela(t.saida).find(texto_contagem + std::string("2\n") + texto_data(1) + texto_eco("29022001") +
                                 texto_data(1) + texto_eco("29022000") + texto_data(2) + texto_eco("01012023") +
                                 texto_relatorio(1, 1)),
              std::string::npos)
        << tela(t.saida);
}

// Backspace over the slash takes the digit before it too; an arrow and F1
// only ring; Alt+B gives 0 and then 48, which types a 0.
TEST(wine, campo_com_backspace_setas_e_alt_b)
{
    programa_sob_wine p;
    auto& t = p.t;
    ASSERT_NO_FATAL_FAILURE(ate_a_primeira_data(t, "1"));
    ASSERT_TRUE(digita(t, "12"));
    ASSERT_TRUE(espera_na_tela(t, texto_data(1) + "12/"));
    ASSERT_TRUE(digita(t, "\x7f"));
    ASSERT_TRUE(espera_na_tela(t, texto_data(1) + "1\n"));
    ASSERT_TRUE(digita(t, "\x1b[A" "\x1bOP" "\x1b" "b"));
    ASSERT_TRUE(espera_na_tela(t, texto_data(1) + "10/"));
    ASSERT_TRUE(digita(t, "102024"));
    ASSERT_TRUE(espera_na_tela(t, texto_eco("10102024") + texto_relatorio(1, 0)));
    ASSERT_TRUE(digita(t, "x"));
    ASSERT_TRUE(espera_fim(t, 30000));
    EXPECT_EQ(codigo_de_saida(t), 0);
}

// Shift with a grey navigation key, which wine builds from the terminal's
// sequence without ENHANCED_KEY: still the navigation key, never the
// keypad's digit (1, Shift+Up, Shift+Left, Shift+Home, 2000 typed 18/47/2000).
TEST(wine, shift_com_setas_nao_digita)
{
    programa_sob_wine p;
    auto& t = p.t;
    ASSERT_NO_FATAL_FAILURE(ate_a_primeira_data(t, "1"));
    ASSERT_TRUE(digita(t, "1" "\x1b[1;2A" "\x1b[1;2D" "\x1b[1;2H" "2000"));
    ASSERT_TRUE(espera_na_tela(t, texto_data(1) + "12/00/0\n"));
    ASSERT_TRUE(digita(t, "000" "15082024" "x"));
    ASSERT_TRUE(espera_fim(t, 30000)) << tela(t.saida);
    EXPECT_NE(tela(t.saida).find(texto_data(1) + "15/08/2024"), std::string::npos) << tela(t.saida);
}

// The same keys with standard output on a pipe, where the bells can be
// counted: one for the arrow's 0, one for its 72, two for F1, one for Alt+B's 0.
TEST(wine, sinos_contados_num_pipe)
{
    programa_sob_wine p(com_saida_num_pipe());
    auto& t = p.t;
    ASSERT_NO_FATAL_FAILURE(uma_data_sem_tela(t));
    ASSERT_TRUE(digita(t, "1\x1b[A"));
    bombeia(t, 300);
    ASSERT_TRUE(digita(t, "\x1bOP"));
    bombeia(t, 300);
    ASSERT_TRUE(digita(t, "\x1b" "b"));
    bombeia(t, 300);
    ASSERT_TRUE(digita(t, "102024x"));
    ASSERT_TRUE(espera_fim(t, 30000));
    EXPECT_EQ(codigo_de_saida(t), 0);
    const std::string saida = le_saida_pipe(t);
    EXPECT_NE(saida.find(texto_data(1) + "1\a\a\a\a\a0/10/2024"), std::string::npos) << saida;
}

// The count and the dates typed ahead, in one write.
TEST(wine, contagem_e_datas_de_uma_vez)
{
    programa_sob_wine p;
    auto& t = p.t;
    ASSERT_NO_FATAL_FAILURE(ate_a_contagem(t));
    ASSERT_TRUE(digita(t, "2\r" "15081999" "29022000"));
    ASSERT_TRUE(espera_na_tela(t, texto_relatorio(1, 1)));
    EXPECT_NE(tela(t.saida).find(texto_data(1) + texto_eco("15081999") + texto_data(2) + texto_eco("29022000") +
                                 texto_relatorio(1, 1)),
              std::string::npos)
        << tela(t.saida);
    ASSERT_TRUE(digita(t, "x"));
    ASSERT_TRUE(espera_fim(t, 30000));
    EXPECT_EQ(codigo_de_saida(t), 0);
}

// Ctrl+C during a date is the key 3, a bell; during the count it ends the
// program as Windows ends it.
TEST(wine, ctrl_c_numa_data_e_na_contagem)
{
    {
        programa_sob_wine p(com_saida_num_pipe());
        auto& t = p.t;
        ASSERT_NO_FATAL_FAILURE(uma_data_sem_tela(t));
        // Wine flushes the console's input when it turns Ctrl+C into its
        // event, so the key before it goes in a write of its own.
        ASSERT_TRUE(digita(t, "1"));
        bombeia(t, 300);
        ASSERT_TRUE(digita(t, "\x03"));
        bombeia(t, 300);
        ASSERT_TRUE(digita(t, "5082024x"));
        ASSERT_TRUE(espera_fim(t, 30000));
        EXPECT_EQ(codigo_de_saida(t), 0);
        const std::string saida = le_saida_pipe(t);
        EXPECT_NE(saida.find(texto_data(1) + "1\a5/08/2024"), std::string::npos) << saida;
    }
    {
        programa_sob_wine p;
        auto& t = p.t;
        ASSERT_NO_FATAL_FAILURE(ate_a_contagem(t));
        ASSERT_TRUE(digita(t, "1"));
        bombeia(t, 300);
        ASSERT_TRUE(digita(t, "\x03"));
        // It ends (wine's default handler gives status 0, where Windows
        // gives STATUS_CONTROL_C_EXIT), asking for no date.
        ASSERT_TRUE(espera_fim(t, 30000));
        EXPECT_EQ(tela(t.saida).find(texto_data(1)), std::string::npos);
    }
}

// A write that fails is reported, as on POSIX: here a full disk.
TEST(wine, disco_cheio_e_falha)
{
    opcoes_terminal o = sob_wine();
    o.saida_em = "/dev/full";
    o.erros_por_pipe = true;
    programa_sob_wine p(o);
    auto& t = p.t;
    ASSERT_TRUE(espera_fim(t, 30000));
    EXPECT_EQ(codigo_de_saida(t), 1);
    EXPECT_NE(t.saida_erros.find("bissextos: erro de escrita: "), std::string::npos) << t.saida_erros;
}

// The terminal hangs up during a date, with SIGHUP ignored: the read fails,
// and the program ends with its message instead of waiting for ever.
TEST(wine, terminal_que_desliga_durante_uma_data)
{
    opcoes_terminal o = sob_wine();
    o.erros_por_pipe = true;
    o.ignora_hangup = true;
    programa_sob_wine p(o);
    auto& t = p.t;
    ASSERT_NO_FATAL_FAILURE(ate_a_primeira_data(t, "1"));
    close(t.escravo);
    t.escravo = -1;
    close(t.mestre);
    t.mestre = -1;
    ASSERT_TRUE(espera_fim(t, 30000));
    EXPECT_EQ(codigo_de_saida(t), 1);
    EXPECT_NE(t.saida_erros.find("teclado do terminal nao pode ser lido"), std::string::npos) << t.saida_erros;
}

// teclas.exe, the key inspector: before the first key the console's input
// mode, then for each key a line with its codes, its name and the record
// the console made of it (wine builds it from the terminal's bytes).
TEST(wine, teclas_mostra_o_registro_de_cada_tecla)
{
    opcoes_terminal o = sob_wine();
    o.argumentos = {pasta + "/teclas.exe"};
    programa_sob_wine p(o);
    auto& t = p.t;
    ASSERT_TRUE(espera_na_tela(t, "Aperte as teclas; Ctrl+C termina."));
    ASSERT_TRUE(espera_modo(t, false, 30000));
    EXPECT_NE(tela(t.saida).find("console do Windows: modo de entrada 0x"), std::string::npos) << tela(t.saida);
    ASSERT_TRUE(digita(t, "a"));
    ASSERT_TRUE(espera_na_tela(t, "97        a                       registro: vk 0x41, scan 0x"));
    ASSERT_TRUE(digita(t, "\x1b[A"));
    ASSERT_TRUE(espera_na_tela(t, "0 72      Up                      registro: vk 0x26, scan 0x"));
    ASSERT_TRUE(digita(t, "\x03"));
    ASSERT_TRUE(espera_fim(t, 30000));
    EXPECT_NE(tela(t.saida).find("3         Ctrl+C"), std::string::npos) << tela(t.saida);
}

} // namespace
