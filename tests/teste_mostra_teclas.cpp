// The key inspector, and a getch called with no hold around it.
#include "terminal.h"

#include <csignal>
#include <gtest/gtest.h>

namespace {

TEST(teclas, mostra_um_codigo_por_linha_e_acaba_no_ctrl_c)
{
    terminal_teste t = inicia_terminal(TECLAS);
    ASSERT_TRUE(espera_modo(t, false));
    // typed ahead in one write: shown by the program, never echoed by the terminal
    ASSERT_TRUE(digita(t, std::string("a\x1b[A\x1b" "b\x7f\x08\r") + '\0' + "\x1b[15;5~\xc3\xa7\x1b[1;5Pz\x03" "q"));
    ASSERT_TRUE(espera_fim(t));
    EXPECT_EQ(t.saida, "97\r\n0\r\n72\r\n0\r\n48\r\n8\r\n8\r\n13\r\n0\r\n3\r\n0\r\n98\r\n231\r\n0\r\n94\r\n"
                       "122\r\n3\r\n");
    EXPECT_EQ(codigo_de_saida(t), 0);
    encerra(t);
}

// On the Linux console (TERM linux) F13 to F20 are Shift+F1 to Shift+F8,
// as distributions' keymaps send them; on other terminals, rxvt's reading.
TEST(teclas, shift_com_f_no_console_linux)
{
    const struct { const char* termo; const char* codigos; } casos[] = {
        {"TERM=linux", "0\r\n84\r\n0\r\n91\r\n0\r\n133\r\n3\r\n"},
        {"TERM=dumb", "0\r\n86\r\n0\r\n93\r\n0\r\n133\r\n3\r\n"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.termo);
        opcoes_terminal o;
        o.ambiente.push_back(c.termo);
        terminal_teste t = inicia_terminal(TECLAS, o);
        ASSERT_TRUE(espera_modo(t, false));
        ASSERT_TRUE(digita(t, "\x1b[25~\x1b[34~\x1b[23~\x03"));
        ASSERT_TRUE(espera_fim(t));
        EXPECT_EQ(t.saida, c.codigos);
        encerra(t);
    }
}

TEST(teclas, sem_terminal_de_controle_mostra_menos_um)
{
    terminal_teste t = inicia_sem_terminal(TECLAS, "");
    ASSERT_TRUE(espera_fim(t));
    EXPECT_EQ(t.saida, "-1\n");
    EXPECT_NE(codigo_de_saida(t), 0);
    encerra(t);
}

// A getch with no hold around it takes the key mode for the call and puts
// the line mode back after it; a second code comes at once, with no key.
TEST(getch, fora_de_retencao_devolve_o_modo_apos_cada_chamada)
{
    terminal_teste t = inicia_terminal(GETCH_AVULSO);
    const termios antes = modo_do_terminal(t);  // it waits for a line before any getch
    ASSERT_TRUE(digita(t, "go\r"));
    ASSERT_TRUE(espera_texto(t, "pronto\r\n"));
    ASSERT_TRUE(espera_modo(t, false));
    ASSERT_TRUE(digita(t, "a"));
    ASSERT_TRUE(espera_texto(t, "97\r\n"));
    ASSERT_TRUE(espera_modo(t, true));
    EXPECT_TRUE(modos_iguais(antes, modo_do_terminal(t)));
    // back in line mode: the terminal itself echoes the line
    std::size_t marca = t.saida.size();
    ASSERT_TRUE(digita(t, "xy\r"));
    ASSERT_TRUE(espera_texto(t, "xy\r\npronto\r\n", 10000, marca));
    ASSERT_TRUE(espera_modo(t, false));
    ASSERT_TRUE(digita(t, "\x1b[A"));
    ASSERT_TRUE(espera_texto(t, "0\r\npronto\r\n72\r\n", 10000, marca));
    ASSERT_TRUE(espera_modo(t, true));
    EXPECT_TRUE(modos_iguais(antes, modo_do_terminal(t)));
    marca = t.saida.size();
    ASSERT_TRUE(digita(t, "\r"));
    ASSERT_TRUE(espera_texto(t, "pronto\r\n", 10000, marca));
    ASSERT_TRUE(espera_modo(t, false));
    ASSERT_TRUE(digita(t, "q"));
    ASSERT_TRUE(espera_fim(t));
    EXPECT_EQ(codigo_de_saida(t), 0);
    EXPECT_TRUE(modos_iguais(antes, modo_do_terminal(t)));
    encerra(t);
}

} // namespace
