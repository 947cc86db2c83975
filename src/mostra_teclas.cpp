// teclas: the key inspector. For each key pressed, one line: the codes the
// date field gets, the key's name, and what made it (the bytes the
// terminal sent, or the Windows console's record). Before the first key, how
// the terminal stands (TERM, the keyboard modes in force). Bytes the reader
// passed over (a terminal's answer, a report) get a line of their own.
// Ctrl+C (code 3) ends it, once shown.
//
// teclas -c (--codigos) shows only the codes, one per line, in decimal: the
// form scripts read.
#include "inspetor.h"
#include "saida.h"
#include "terminfo_teclas.h"
#include "vista_teclas.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace {

using namespace bissextos::interno;

const char* const nome = "teclas";

void uso()
{
    std::cerr << "uso: teclas [-c | --codigos]\n"
                 "  mostra, para cada tecla, os codigos que o campo da data recebe, o nome da tecla\n"
                 "  e os bytes (ou o registro do console) que a fizeram; -c mostra so os codigos,\n"
                 "  um por linha. Ctrl+C termina.\n";
}

// `s` and blanks up to `largura` characters (a UTF-8 character is one),
// and the gap to the next column.
std::string preenchido(std::string s, std::size_t largura)
{
    std::size_t caracteres = 0;
    for (unsigned char c : s)
        if ((c & 0xc0) != 0x80) ++caracteres;
    s.append(largura - std::min(caracteres, largura), ' ');
    return s + "  ";
}

// The key capabilities of $TERM's terminfo entry, read once (not on the
// Windows console), and the header's lines on the modes as last shown.
terminfo_das_teclas terminfo;
std::vector<std::string> modos_mostrados;

// The line of a key: its codes, its name, what made it, and what more
// there is to say of it.
void mostra_tecla(const origem_da_tecla& o)
{
    for (const passado_por_cima& p : o.antes) {
        // (the bytes kept hold more than mostra_bytes shows of them)
        const auto* b = reinterpret_cast<const unsigned char*>(p.bytes.data());
        std::cout << "        (passado por cima, " << (p.resposta ? "resposta do terminal" : "nao e tecla") << ": "
                  << mostra_bytes(b, p.tamanho) << ")\n";
    }
    std::string codigos = std::to_string(o.codigos[0]);
    if (o.quantos == 2) {
        codigos += ' ';
        codigos += std::to_string(o.codigos[1]);
    }
    std::string de_onde;
    if (o.de_registro)
        for (const registro_visto& r : o.registros) de_onde += (de_onde.empty() ? "" : " + ") + mostra_registro(r);
    else if (o.de_evento) de_onde = "evento Ctrl+C do console";
    else de_onde = mostra_bytes(reinterpret_cast<const unsigned char*>(o.bytes.data()), o.bytes.size());
    const std::string mais = mais_da_tecla(o, terminfo);
    std::cout << preenchido(codigos, 8) << preenchido(nome_da_tecla(o.quantos, o.codigos), 22) << de_onde
              << (mais.empty() ? "" : "  " + mais) << '\n';
}

// An answer of the terminal changed the modes after the header: what is
// new since it was shown, in the header's words.
void avisa_dos_modos()
{
    const std::vector<std::string> agora = descreve_console(situacao_do_console(false));
    for (const std::string& linha : agora)
        if (std::find(modos_mostrados.begin(), modos_mostrados.end(), linha) == modos_mostrados.end())
            std::cout << "agora: " << linha << '\n';
    modos_mostrados = agora;
}

int so_os_codigos()
{
    modo_tecla_retido modo;
    int anterior = -1;
    for (;;) {
        const int tecla = getch();
        std::cout << tecla << '\n';
        confere_escrita(nome);
        if (tecla == -1) {
            std::cerr << "teclas: o teclado do terminal nao pode ser lido\n";
            return EXIT_FAILURE;
        }
        // A 3 right after a 0 is the second code of Ctrl+2, not Ctrl+C.
        if (tecla == 3 && anterior != 0) {
            descarrega_escrita(nome);
            return 0;
        }
        anterior = tecla;
    }
}

int inspeciona()
{
    inspeciona_teclas();
    modo_tecla_retido modo;
    if (!modo.retido) {
        std::cout << "-1\n";
        confere_escrita(nome);
        std::cerr << "teclas: o teclado do terminal nao pode ser lido\n";
        return EXIT_FAILURE;
    }
    const situacao_console situacao = situacao_do_console();
    modos_mostrados = descreve_console(situacao);
    for (const std::string& linha : modos_mostrados) std::cout << linha << '\n';
    if (!situacao.console_windows) {
        terminfo = le_terminfo(situacao.termo);
        std::cout << linha_do_terminfo(terminfo) << '\n';
    }
    std::cout << "Aperte as teclas; Ctrl+C termina. Em cada linha: os codigos, a tecla, o que a fez.\n";
    confere_escrita(nome);
    ao_mudar_os_modos(avisa_dos_modos);
    for (;;) {
        origem_da_tecla o;
        const int tecla = getch();
        if (tecla == -1) {
            std::cout << "-1\n";
            confere_escrita(nome);
            std::cerr << "teclas: o teclado do terminal nao pode ser lido\n";
            return EXIT_FAILURE;
        }
        o = origem_da_ultima_tecla();
        o.quantos = 1;
        o.codigos[0] = tecla;
        if (tecla == 0) {
            o.quantos = 2;
            o.codigos[1] = getch();
        }
        mostra_tecla(o);
        confere_escrita(nome);
        if (o.quantos == 1 && tecla == 3) {
            descarrega_escrita(nome);
            return 0;
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::ios::sync_with_stdio(false);
    if (saida_e_terminal()) std::cout << std::unitbuf;
    if (argc == 2 && (std::strcmp(argv[1], "-c") == 0 || std::strcmp(argv[1], "--codigos") == 0))
        return so_os_codigos();
    if (argc > 1) {
        uso();
        return 2;
    }
    return inspeciona();
}
