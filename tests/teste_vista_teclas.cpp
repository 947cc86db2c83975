// What the key inspector shows, by tables: the names of the keys, from the
// key reader's own table; a terminal's bytes; a Windows record; the modes.
#include "mostra_enums.h"
#include "pedidos_e_respostas.h"
#include "teclas.h"
#include "teclas_linhas.h"
#include "vista_teclas.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

using namespace bissextos::interno;

namespace {

using namespace linhas_de_teclas;

// The vector is taken by value so the tables below can pass a brace list of codes. A key is either
// one number, as {97}, or a 0 followed by a second number, as {0, 72}.
std::string nome(std::vector<int> codigos) { return nome_da_tecla(int(codigos.size()), codigos.data()); }

// Every code the key table gives, for every key with every set of
// modifiers, by the rows and by the characters, has a name.
TEST(vista_teclas, todo_codigo_da_tabela_tem_nome)
{
    std::vector<int> celulas;
    for (const linha& l : linhas)
        for (int c : l.celula) celulas.push_back(c);
    // The characters come from a function, not from rows: 128 codes under the modifier values 0 to
    // 7, so 1024 more cells.
    for (int c = 0; c < 0x80; ++c)
        for (int mods = 0; mods < 8; ++mods) celulas.push_back(celula_caractere(c, mods));
    for (int celula : celulas) {
        // An empty cell gives no code, so there is nothing to name.
        if (celula == NADA) continue;
        // DUPLO is a flag bit above the code, and DUPLO - 1 masks it off: a cell holding DUPLO |
        // 72 becomes {0, 72}, while a plain 97 stays {97}.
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
        // letters by their capital, one key each; the edges of the
        // characters named as themselves and of those named by number
        {{0, 44}, "Alt+Z"},                {{26}, "Ctrl+Z"},            {{0xa0}, "\xc2\xa0"},
        {{0x10ffff}, "\xf4\x8f\xbf\xbf"}, {{0x100000}, "\xf4\x80\x80\x80"}, {{0x80}, "U+0080"},
        {{0x9f}, "U+009f"},                {{}, ""},                    {{0, 72, 5}, ""},
    };
    for (const auto& c : casos) EXPECT_EQ(nome(c.codigos), c.nome) << testing::PrintToString(c.codigos);
}

TEST(vista_teclas, bytes_sem_ambiguidade)
{
    const struct { std::string bytes; const char* visto; } casos[] = {
        {"\x1b[A", "ESC [ A"},             {"\x1b[1;2P", "ESC [ 1 ; 2 P"},  {"\x1b[25~", "ESC [ 25 ~"},
        {"\x1b[2 5~", "ESC [ 2 SP 5 ~"},   {"\x08", "^H"},                  {"\x7f", "DEL"},
        {std::string(1, '\0'), "^@"},      {"\xc3\xa7", "c3 a7"},           {"\x1b" "a", "ESC a"},
        {"\x1b\xc3\xa7", "ESC c3 a7"},     {"a", "a"},                      {"\x1bO5P", "ESC O 5 P"},
        {"12", "12"},                      {"\x1b[109~", "ESC [ 109 ~"},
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
    registro_visto r{true, 1, 0, 0, 0, 0};
    r.tecla_virtual = 0x26;
    r.codigo_varredura = 0x48;
    r.estado = 0x0110;
    EXPECT_EQ(mostra_registro(r), "registro: vk 0x26, scan 0x48, char U+0000, SHIFT|ENHANCED_KEY");
    r.unidade = u'a';
    r.estado = 0;
    r.repeticoes = 3;
    EXPECT_EQ(mostra_registro(r), "registro: vk 0x26, scan 0x48, char U+0061, sem teclas de controle, repetida 3 vezes");
    r.tecla_virtual = 0x0d;
    r.codigo_varredura = 0x1c;
    r.unidade = u'\r';
    r.repeticoes = 1;
    EXPECT_EQ(mostra_registro(r), "registro: vk 0x0d, scan 0x1c, char U+000d, sem teclas de controle");
}

// The header: what was asked of the terminal, what it told, what was set.
// Each case's lines must come in this order; a mode the case does not name
// (one the terminal told nothing of) may have its own line among them.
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
                modos_na_resposta(e, resposta_de(l, p + pos), true, 0);
            pos += l.consumidos;
        }
        return descreve_terminal({termo, com_mapa, &e});
    };
    using linhas = std::vector<std::string>;
    const auto nas_linhas = [](const linhas& tem, const linhas& diz) {
        std::size_t k = 0;
        for (const std::string& l : tem) {
            if (k < diz.size() && l == diz[k]) ++k;
            else if (!std::any_of(std::begin(modos_do_teclado), std::end(modos_do_teclado), [&](const modo_teclado& m) {
                         return l.rfind(std::string(m.nome) + ": ", 0) == 0 &&
                                std::none_of(diz.begin(), diz.end(), [&](const std::string& d) {
                                    return d.rfind(std::string(m.nome) + ": ", 0) == 0;
                                });
                     }))
                return testing::AssertionFailure() << "unlooked-for line: " << l;
        }
        if (k < diz.size()) return testing::AssertionFailure() << "missing, or out of order: " << diz[k];
        return testing::AssertionSuccess();
    };
    const struct { const char* termo; std::string respostas; bool com_mapa; linhas diz; } casos[] = {
        {"xterm", resposta_xterm + marca_nivel_2, false,
         {"TERM: xterm", "modifyOtherKeys: nivel 2, em vigor (o do terminal era 0)",
          "1036 (Alt manda ESC): ligado (estava desligado)"}},
        {"xterm", resposta_xterm, false,
         {"TERM: xterm", "modifyOtherKeys: nivel 2, ainda nao em vigor (o do terminal era 0)",
          "1036 (Alt manda ESC): ligado (estava desligado)"}},
        {"xterm-kitty", meta("1") + resposta_kitty + marca_kitty, false,
         {"TERM: xterm-kitty", "protocolo de teclado do kitty: flags 1 empilhadas, em vigor",
          "1036 (Alt manda ESC): deixado como esta (ligado)"}},
        {"zutty", resposta_zutty, false,
         {"TERM: zutty", "modifyOtherKeys: nivel 2 pedido; o terminal nao disse o seu nivel",
          "1036 (Alt manda ESC): o terminal nao disse; deixado como esta"}},
        // a state DECRQM has no word for
        {"xterm", meta("5") + nivel("0") + atributos_xterm, false,
         {"TERM: xterm", "1036 (Alt manda ESC): deixado como esta (o terminal nao o conhece)"}},
        {"xterm", "", false,
         {"TERM: xterm", "modos do teclado: o terminal nao respondeu a nenhuma consulta; nada mudou"}},
        {"linux", "", true,
         {"TERM: linux", "console do Linux: o mapa de teclado lido do proprio console",
          "modos do teclado: nada e perguntado a este terminal"}},
        {nullptr, "", false, {"TERM: (nao definido)", "modos do teclado: nada e perguntado a este terminal"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE("case " + std::to_string(&c - casos) + ": " + (c.termo ? c.termo : "(unset)"));
        EXPECT_TRUE(nas_linhas(descreve(c.termo, c.respostas, c.com_mapa), c.diz));
    }
}

// What more a key's line says: what terminfo calls its bytes (or the same
// key in the other cursor mode), and, for bytes that came apart, how.
TEST(vista_teclas, o_que_mais_se_diz_de_uma_tecla)
{
    terminfo_das_teclas t;
    t.lido = true;
    t.entrada = "xterm-256color";
    t.teclas = {{"kf13", "\x1b[1;2P"}, {"kcuu1", "\x1bOA"}, {"kUP5", "\x1b[1;5A"}, {"kcud1", "\x1b[B"}};
    const auto tecla = [](const std::string& bytes, int leituras = 1, long long ms = 0) {
        origem_da_tecla o;
        o.bytes = bytes;
        o.leituras = leituras;
        o.intervalo_ms = ms;
        return o;
    };
    const struct { const char* nome; origem_da_tecla o; std::string mais; } casos[] = {
        {"Shift+F1", tecla("\x1b[1;2P"), "(terminfo: kf13)"},
        {"Ctrl+Up", tecla("\x1b[1;5A"), "(terminfo: kUP5)"},
        {"Up, which the entry has in the application mode", tecla("\x1b[A"), "(terminfo: kcuu1 so no modo de aplicacao, ESC O A)"},
        {"Down in the application mode, which the entry has in the normal one", tecla("\x1bOB"),
         "(terminfo: kcud1 so no modo de aplicacao, ESC [ B)"},
        {"F5, which the entry lacks", tecla("\x1b[15~"), ""},
        {"F5 in two reads 60 ms apart", tecla("\x1b[15~", 2, 60), "(em 2 leituras, 60 ms)"},
        {"Shift+F1 in three reads", tecla("\x1b[1;2P", 3, 20), "(terminfo: kf13)  (em 3 leituras, 20 ms)"},
        {"two reads 1 ms apart came together", tecla("\x1b[1;2P", 2, 1), "(terminfo: kf13)"},
        {"4 ms apart, together still", tecla("\x1b[15~", 2, 4), ""},
        {"5 ms apart, apart", tecla("\x1b[15~", 2, 5), "(em 2 leituras, 5 ms)"},
        {"a letter", tecla("a"), ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(mais_da_tecla(c.o, t), c.mais);
    }
    EXPECT_EQ(linha_do_terminfo(t), "terminfo: a entrada xterm-256color, 4 teclas");
    terminfo_das_teclas nenhum;
    nenhum.porque = "sem entrada para TERM=nada";
    EXPECT_EQ(linha_do_terminfo(nenhum), "terminfo: nao lido (sem entrada para TERM=nada)");
    EXPECT_EQ(mais_da_tecla(tecla("\x1b[1;2P"), nenhum), "");
}

// Who the terminal says it is, in the inspector's header: the name it gave,
// or the numbers of its secondary device attributes, or that it told none.
TEST(vista_teclas, quem_e_o_terminal)
{
    const auto linha = [](const std::string& respostas) {
        estado_modos e;
        modos_do_termo(e, "xterm-256color", true);
        e.pede_identidade = true;
        modos_ao_esperar(e, 0);
        const auto* p = reinterpret_cast<const unsigned char*>(respostas.data());
        for (std::size_t pos = 0; pos < respostas.size();) {
            const leitura_tecla l = decodifica_tecla(p + pos, respostas.size() - pos, 1 << 20, 127);
            if (l.tipo == tipo_leitura::falta) break;
            if (l.resposta != resposta_terminal::nenhuma) modos_na_resposta(e, resposta_de(l, p + pos), true, 0);
            pos += l.consumidos;
        }
        for (const std::string& l : descreve_terminal({"xterm-256color", false, &e}))
            if (l.rfind("terminal: ", 0) == 0) return l;
        return std::string();
    };
    EXPECT_EQ(linha(versao("XTerm(379)") + atributos_secundarios_xterm + resposta_xterm), "terminal: XTerm(379)");
    EXPECT_EQ(linha(atributos_secundarios_xterm + resposta_xterm),
              "terminal: nao disse o seu nome; atributos secundarios 41;379;0");
    EXPECT_EQ(linha(resposta_xterm), "terminal: nao disse o seu nome");
    EXPECT_EQ(linha(""), "terminal: nao respondeu quem e");
}

// A character past U+0800 (three bytes of UTF-8: the euro sign) is named
// by the character itself, as one of two bytes or of four is.
// The names terminfo gives the modified cursor and editing keys, asked of
// every entry: each key's, with each modifier digit 2 to 8.
TEST(vista_teclas, nomes_estendidos_do_terminfo)
{
    const std::vector<std::string> v = nomes_estendidos_de_teclas();
    EXPECT_EQ(v.size(), 11u * 7u);
    EXPECT_EQ(v.front(), "kUP2");
    EXPECT_EQ(v.back(), "kBEG8");
    EXPECT_NE(std::find(v.begin(), v.end(), "kUP8"), v.end());
}

// The Windows console's header line: its input mode as found and as the
// key mode has it, or that the key mode is not on.
TEST(vista_teclas, console_do_windows)
{
    situacao_console s;
    s.console_windows = true;
    s.em_modo_tecla = true;
    s.modo_encontrado = 0x1f7;
    s.modo_tecla = 0x218;
    EXPECT_EQ(descreve_console(s), std::vector<std::string>{"console do Windows: modo de entrada 0x01f7 como "
                                                            "encontrado, 0x0218 enquanto as teclas sao lidas"});
    s.em_modo_tecla = false;
    EXPECT_EQ(descreve_console(s), std::vector<std::string>{"console do Windows: fora do modo de teclas"});
}

TEST(vista_teclas, nomes_dos_caracteres_de_cada_tamanho)
{
    const struct { int codigo; const char* nome; } casos[] = {
        {0xe7, "\xc3\xa7"}, {0x20ac, "\xe2\x82\xac"}, {0xfffd, "\xef\xbf\xbd"}, {0x1f600, "\xf0\x9f\x98\x80"},
        {0x7ff, "\xdf\xbf"}, {0x800, "\xe0\xa0\x80"}, {0xffff, "\xef\xbf\xbf"}, {0x10000, "\xf0\x90\x80\x80"},
    };
    for (const auto& c : casos) {
        const int codigos[2] = {c.codigo, 0};
        EXPECT_EQ(nome_da_tecla(1, codigos), c.nome) << c.codigo;
    }
}

} // namespace
