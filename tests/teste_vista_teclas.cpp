// What the key inspector shows, by tables: the names of the keys, from the
// key reader's own table; a terminal's bytes; a Windows record; the modes.
#include "vista_teclas.h"
#include "pedidos_e_respostas.h"
#include "teclas.h"
#include "teclas_linhas.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace bissextos::interno;

namespace {

using namespace linhas_de_teclas;

std::string nome(std::vector<int> codigos) { return nome_da_tecla(int(codigos.size()), codigos.data()); }

// Every code the key table gives, for every key with every set of
// modifiers, by the rows and by the characters, has a name.
TEST(vista_teclas, todo_codigo_da_tabela_tem_nome)
{
    std::vector<int> celulas;
    for (const linha& l : linhas)
        for (int c : l.celula) celulas.push_back(c);
    for (int c = 0; c < 0x80; ++c)
        for (int mods = 0; mods < 8; ++mods) celulas.push_back(celula_caractere(c, mods));
    for (int celula : celulas) {
        if (celula == NADA) continue;
        const std::vector<int> codigos =
            celula & DUPLO ? std::vector<int>{0, celula & (DUPLO - 1)} : std::vector<int>{celula};
        EXPECT_NE(nome(codigos), "") << codigos.back();
    }
}

TEST(vista_teclas, nomes)
{
    const struct { std::vector<int> codigos; const char* nome; } casos[] = {
        {{0, 72}, "Up"},                   {{0, 84}, "Shift+F1"},       {{0, 30}, "Alt+A"},
        {{8}, "Backspace / Ctrl+H"},       {{127}, "Ctrl+Backspace"},   {{13}, "Enter / Ctrl+M / Keypad Enter"},
        {{27}, "Escape / Ctrl+["},         {{3}, "Ctrl+C"},             {{0, 3}, "Ctrl+2"},
        {{0, 115}, "Ctrl+Left"},           {{0, 120}, "Alt+1"},         {{0, 15}, "Shift+Tab"},
        {{0, 76}, "Keypad 5"},             {{0, 149}, "Ctrl+Keypad /"}, {{0, 1}, "Alt+Escape"},
        {{32}, "Space / Keypad Space"},    {{97}, "a"},                 {{65}, "A"},
        {{0xe7}, "\xc3\xa7"},              {{0x1f600}, "\xf0\x9f\x98\x80"}, {{0x85}, "U+0085"},
        {{0, 250}, ""},                    {{0x110000}, ""},            {{5, 5}, ""},
    };
    for (const auto& c : casos) EXPECT_EQ(nome(c.codigos), c.nome) << c.codigos.back();
}

TEST(vista_teclas, bytes_sem_ambiguidade)
{
    const struct { std::string bytes; const char* visto; } casos[] = {
        {"\x1b[A", "ESC [ A"},             {"\x1b[1;2P", "ESC [ 1 ; 2 P"},  {"\x1b[25~", "ESC [ 25 ~"},
        {"\x1b[2 5~", "ESC [ 2 SP 5 ~"},   {"\x08", "^H"},                  {"\x7f", "DEL"},
        {std::string(1, '\0'), "^@"},      {"\xc3\xa7", "c3 a7"},           {"\x1b" "a", "ESC a"},
        {"\x1b\xc3\xa7", "ESC c3 a7"},     {"a", "a"},                      {"\x1bO5P", "ESC O 5 P"},
    };
    for (const auto& c : casos) {
        const auto* p = reinterpret_cast<const unsigned char*>(c.bytes.data());
        EXPECT_EQ(mostra_bytes(p, c.bytes.size()), c.visto);
    }
    const std::string longa = "\x1b[?" + std::string(100, '6') + "c";
    const auto* p = reinterpret_cast<const unsigned char*>(longa.data());
    EXPECT_EQ(mostra_bytes(p, longa.size(), 5), "ESC [ ? 66 ... (104 bytes)");
}

TEST(vista_teclas, registro)
{
    registro_visto r;
    r.tecla_virtual = 0x26;
    r.codigo_varredura = 0x48;
    r.estado = 0x0110;
    EXPECT_EQ(mostra_registro(r), "registro: vk 0x26, scan 0x48, char U+0000, SHIFT|ENHANCED_KEY");
    r.unidade = u'a';
    r.estado = 0;
    r.repeticoes = 3;
    EXPECT_EQ(mostra_registro(r), "registro: vk 0x26, scan 0x48, char U+0061, sem teclas de controle, repetida 3 vezes");
}

// The header: what was asked of the terminal, what it told, what was set.
TEST(vista_teclas, modos_do_terminal)
{
    const auto descreve = [](const char* termo, const std::string& respostas, bool com_mapa = false) {
        estado_modos e;
        modos_do_termo(e, termo, true);
        modos_ao_esperar(e, 0);
        const auto* p = reinterpret_cast<const unsigned char*>(respostas.data());
        for (std::size_t pos = 0; pos < respostas.size();) {
            const leitura_tecla l = decodifica_tecla(p + pos, respostas.size() - pos, 1 << 20, 127);
            if (l.tipo == tipo_leitura::falta) break;
            if (l.resposta != resposta_terminal::nenhuma)
                modos_na_resposta(e, {l.resposta, l.valor, p + pos, l.consumidos}, true, 0);
            pos += l.consumidos;
        }
        std::string s;
        for (const std::string& linha : descreve_terminal({termo, com_mapa, &e})) s += linha + "\n";
        return s;
    };
    EXPECT_EQ(descreve("xterm", resposta_xterm + marca_nivel_2),
              "TERM: xterm\nmodifyOtherKeys: nivel 2, em vigor (o do terminal era 0)\n"
              "1036 (Alt manda ESC): ligado (estava desligado)\n");
    EXPECT_EQ(descreve("xterm", resposta_xterm),
              "TERM: xterm\nmodifyOtherKeys: nivel 2, ainda nao em vigor (o do terminal era 0)\n"
              "1036 (Alt manda ESC): ligado (estava desligado)\n");
    EXPECT_EQ(descreve("xterm-kitty", meta("1") + resposta_kitty + marca_kitty),
              "TERM: xterm-kitty\nprotocolo de teclado do kitty: flags 1 empilhadas, em vigor\n"
              "1036 (Alt manda ESC): deixado como esta (ligado)\n");
    EXPECT_EQ(descreve("zutty", resposta_zutty),
              "TERM: zutty\nmodifyOtherKeys: nivel 2 pedido; o terminal nao disse o seu nivel\n"
              "1036 (Alt manda ESC): o terminal nao disse; deixado como esta\n");
    EXPECT_EQ(descreve("xterm", ""),
              "TERM: xterm\nmodos do teclado: o terminal nao respondeu a nenhuma consulta; nada mudou\n");
    EXPECT_EQ(descreve("linux", "", true),
              "TERM: linux\nconsole do Linux: o mapa de teclado lido do proprio console\n"
              "modos do teclado: nada e perguntado a este terminal\n");
    EXPECT_EQ(descreve(nullptr, ""), "TERM: (nao definido)\nmodos do teclado: nada e perguntado a este terminal\n");
}

} // namespace
