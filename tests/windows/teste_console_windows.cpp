// The console layer on a real Windows console (wine's, in CI): exact key
// records written into the console's input with WriteConsoleInputW, read
// back through getch; the console's mode as it was after a getch outside a
// hold; and bissextos.exe with its count from a Windows pipe and its keys
// from the console.
#include "inspetor.h"
#include "registro_tecla.h"
#include "textos_dialogo.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <windows.h>

using namespace bissextos::interno;

namespace {

HANDLE entrada_do_console()
{
    static HANDLE h = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
    return h;
}

INPUT_RECORD tecla(WORD vk, wchar_t c, DWORD estado = 0, bool descida = true, WORD vezes = 1)
{
    INPUT_RECORD r{};
    r.EventType = KEY_EVENT;
    r.Event.KeyEvent.bKeyDown = descida;
    r.Event.KeyEvent.wRepeatCount = vezes;
    r.Event.KeyEvent.wVirtualKeyCode = vk;
    r.Event.KeyEvent.wVirtualScanCode = WORD(MapVirtualKeyW(vk, 0));
    r.Event.KeyEvent.uChar.UnicodeChar = c;
    r.Event.KeyEvent.dwControlKeyState = estado;
    return r;
}

void injeta(const std::vector<INPUT_RECORD>& registros)
{
    DWORD escritos = 0;
    ASSERT_TRUE(WriteConsoleInputW(entrada_do_console(), registros.data(), DWORD(registros.size()), &escritos));
    ASSERT_EQ(escritos, registros.size());
}

// Key presses as the console gives them: each down and its release.
std::vector<INPUT_RECORD> digitado(const std::string& texto)
{
    std::vector<INPUT_RECORD> v;
    for (char c : texto) {
        WORD vk = c >= '0' && c <= '9' ? WORD(c) : WORD(VkKeyScanW(wchar_t(c)) & 0xff);
        v.push_back(tecla(vk, wchar_t(c)));
        v.push_back(tecla(vk, wchar_t(c), 0, false));
    }
    return v;
}

TEST(console_windows, registros_exatos)
{
    FlushConsoleInputBuffer(entrada_do_console());
    INPUT_RECORD rato{};
    rato.EventType = MOUSE_EVENT;
    INPUT_RECORD foco{};
    foco.EventType = FOCUS_EVENT;
    ASSERT_NO_FATAL_FAILURE(injeta({
        tecla(VK_SHIFT, 0, SHIFT_PRESSED), tecla(VK_SHIFT, 0, 0, false),              // lone Shift
        tecla('A', L'a'), tecla('A', L'a', 0, false),                                 // a, and its release
        tecla(VK_CAPITAL, 0, CAPSLOCK_ON), tecla(VK_CAPITAL, 0, CAPSLOCK_ON, false),  // Caps Lock
        tecla(VK_UP, 0, LEFT_CTRL_PRESSED | LEFT_ALT_PRESSED | ENHANCED_KEY),         // Ctrl+Alt+Up
        tecla('Q', L'@', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED),                      // AltGr+Q
        rato, foco,
        tecla(VK_RIGHT, 0, ENHANCED_KEY, true, 3),                                    // Right, repeated
        tecla('2', 0, LEFT_CTRL_PRESSED),                                             // Ctrl+2
        tecla(0, 0),                                                                  // no key at all
        tecla(VK_ESCAPE, 0),                                                          // Escape: char 0
        tecla('Z', L'z'),
    }));
    modo_tecla_retido modo;
    ASSERT_TRUE(modo.retido);
    std::vector<int> codigos;
    for (int k = 0; k < 14; ++k) codigos.push_back(getch());
    EXPECT_EQ(codigos, (std::vector<int>{'a', 0, 152, '@', 0, 77, 0, 77, 0, 77, 0, 3, 27, 'z'}));
}

// Outside a hold getch takes the key mode for the call only; inside one
// the console has no line input, echo or processed input.
TEST(console_windows, modo_devolvido)
{
    FlushConsoleInputBuffer(entrada_do_console());
    DWORD antes = 0, durante = 0, depois = 0;
    ASSERT_TRUE(GetConsoleMode(entrada_do_console(), &antes));
    ASSERT_NO_FATAL_FAILURE(injeta(digitado("q")));
    EXPECT_EQ(getch(), 'q');
    ASSERT_TRUE(GetConsoleMode(entrada_do_console(), &depois));
    EXPECT_EQ(antes, depois);
    {
        modo_tecla_retido modo;
        ASSERT_TRUE(GetConsoleMode(entrada_do_console(), &durante));
        EXPECT_EQ(durante & (ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT), 0u);
    }
    ASSERT_TRUE(GetConsoleMode(entrada_do_console(), &depois));
    EXPECT_EQ(antes, depois);
}

#ifndef ENABLE_VIRTUAL_TERMINAL_INPUT
#define ENABLE_VIRTUAL_TERMINAL_INPUT 0x0200
#endif

// Another program left VT input on (the console's mode is the whole
// console's): the key mode turns it off, or each key would come as its
// escape sequence, and the mode found, that bit and all, is put back.
TEST(console_windows, entrada_vt_deixada_ligada)
{
    FlushConsoleInputBuffer(entrada_do_console());
    DWORD original = 0;
    ASSERT_TRUE(GetConsoleMode(entrada_do_console(), &original));
    const DWORD com_vt = original | ENABLE_VIRTUAL_TERMINAL_INPUT;
    if (!SetConsoleMode(entrada_do_console(), com_vt)) GTEST_SKIP() << "this console has no VT input mode";
    DWORD antes = 0, durante = 0, depois = 0;
    ASSERT_TRUE(GetConsoleMode(entrada_do_console(), &antes));
    {
        modo_tecla_retido modo;
        ASSERT_TRUE(modo.retido);
        ASSERT_TRUE(GetConsoleMode(entrada_do_console(), &durante));
        ASSERT_NO_FATAL_FAILURE(injeta({tecla(VK_F5, 0), tecla('1', L'1')}));
        EXPECT_EQ(getch(), 0);
        EXPECT_EQ(getch(), 63);
        EXPECT_EQ(getch(), '1');
    }
    ASSERT_TRUE(GetConsoleMode(entrada_do_console(), &depois));
    SetConsoleMode(entrada_do_console(), original);
    EXPECT_EQ(durante & ENABLE_VIRTUAL_TERMINAL_INPUT, 0u);
    EXPECT_EQ(depois, antes);
}

// Records as a pseudo console builds them: grey keys without ENHANCED_KEY,
// characters on Alt's release, AltGr as left Ctrl and left Alt.
TEST(console_windows, registros_de_um_pseudo_console)
{
    FlushConsoleInputBuffer(entrada_do_console());
    auto solta = [](INPUT_RECORD r) {
        r.Event.KeyEvent.bKeyDown = FALSE;
        return r;
    };
    ASSERT_NO_FATAL_FAILURE(injeta({
        tecla('1', L'1'),
        tecla(VK_UP, 0, SHIFT_PRESSED), tecla(VK_LEFT, 0, SHIFT_PRESSED), tecla(VK_HOME, 0, SHIFT_PRESSED),
        tecla('2', L'2'),
        // Alt+numpad 5, 0: the character on Alt's release
        tecla(VK_MENU, 0, LEFT_ALT_PRESSED), tecla(VK_NUMPAD5, 0, LEFT_ALT_PRESSED | NUMLOCK_ON),
        solta(tecla(VK_NUMPAD5, 0, LEFT_ALT_PRESSED | NUMLOCK_ON)), tecla(VK_NUMPAD0, 0, LEFT_ALT_PRESSED | NUMLOCK_ON),
        solta(tecla(VK_NUMPAD0, 0, LEFT_ALT_PRESSED | NUMLOCK_ON)), solta(tecla(VK_MENU, L'2', NUMLOCK_ON)),
        tecla('Q', L'@', LEFT_ALT_PRESSED | LEFT_CTRL_PRESSED),
    }));
    modo_tecla_retido modo;
    ASSERT_TRUE(modo.retido);
    std::vector<int> codigos;
    for (int k = 0; k < 10; ++k) codigos.push_back(getch());
    EXPECT_EQ(codigos, (std::vector<int>{'1', 0, 72, 0, 75, 0, 71, '2', '2', '@'}));
}

// Records that wait in the console now.
DWORD na_fila()
{
    DWORD n = 0;
    GetNumberOfConsoleInputEvents(entrada_do_console(), &n);
    return n;
}

// A Ctrl+C event, once its handler has run: the handler runs on a thread of
// its own, and marks the event's place in the queue with a record.
void evento_ctrl_c()
{
    const DWORD antes = na_fila();
    ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
    for (int vez = 0; vez < 400 && na_fila() <= antes; ++vez) Sleep(5);
    ASSERT_GT(na_fila(), antes) << "no place marked for the event";
}

std::vector<INPUT_RECORD> ratos(int n)
{
    INPUT_RECORD r{};
    r.EventType = MOUSE_EVENT;
    r.Event.MouseEvent.dwEventFlags = MOUSE_MOVED;
    return std::vector<INPUT_RECORD>(std::size_t(n), r);
}

std::vector<INPUT_RECORD> operator+(std::vector<INPUT_RECORD> a, const std::vector<INPUT_RECORD>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<int> le_codigos(std::size_t n)
{
    std::vector<int> v;
    for (std::size_t k = 0; k < n; ++k) v.push_back(getch());
    return v;
}

// Ctrl+C as the console's event (wine sends it so even with processed
// input off; GenerateConsoleCtrlEvent everywhere): exactly one code 3, in
// the event's place among the keys: after every key written before it,
// however many records that make no key stand before them, and before
// every key written after it. Nothing of the program's stays in the queue.
TEST(console_windows, ctrl_c_como_evento_no_seu_lugar)
{
    for (int sem_tecla : {0, 100, 127, 128, 129, 256, 1000}) {
        SCOPED_TRACE(std::to_string(sem_tecla) + " records that make no key");
        FlushConsoleInputBuffer(entrada_do_console());
        modo_tecla_retido modo;
        ASSERT_TRUE(modo.retido);
        ASSERT_NO_FATAL_FAILURE(injeta(ratos(sem_tecla) + digitado("12")));
        ASSERT_NO_FATAL_FAILURE(evento_ctrl_c());
        ASSERT_NO_FATAL_FAILURE(injeta(digitado("7")));
        EXPECT_EQ(le_codigos(4), (std::vector<int>{'1', '2', 3, '7'}));
        EXPECT_EQ(na_fila(), 1u) << "more than the 7's release";
    }
}

// Two events, each with its own place: 01, Ctrl+C, 01, Ctrl+C, 2000.
TEST(console_windows, dois_eventos_cada_um_no_seu_lugar)
{
    FlushConsoleInputBuffer(entrada_do_console());
    modo_tecla_retido modo;
    ASSERT_TRUE(modo.retido);
    ASSERT_NO_FATAL_FAILURE(injeta(digitado("01")));
    ASSERT_NO_FATAL_FAILURE(evento_ctrl_c());
    ASSERT_NO_FATAL_FAILURE(injeta(digitado("01")));
    ASSERT_NO_FATAL_FAILURE(evento_ctrl_c());
    ASSERT_NO_FATAL_FAILURE(injeta(digitado("2000")));
    EXPECT_EQ(le_codigos(10), (std::vector<int>{'0', '1', 3, '0', '1', 3, '2', '0', '0', '0'}));
}

// The event comes while getch is in the middle of reading the keys before
// it: its 3 is still after them, never one key early.
TEST(console_windows, ctrl_c_com_uma_leitura_em_curso)
{
    FlushConsoleInputBuffer(entrada_do_console());
    modo_tecla_retido modo;
    ASSERT_TRUE(modo.retido);
    for (int volta = 0; volta < 40; ++volta) {
        SCOPED_TRACE(volta);
        const std::string teclas = volta % 2 ? "1234" : "12";
        std::thread digita([&] {
            Sleep(DWORD(volta % 3));
            injeta(digitado(teclas));
            GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
        });
        std::vector<int> esperado(teclas.begin(), teclas.end());
        esperado.push_back(3);
        EXPECT_EQ(le_codigos(esperado.size()), esperado);
        digita.join();
        EXPECT_EQ(na_fila(), 0u);
    }
}

std::uint64_t cpu_do_processo_ms()
{
    FILETIME criado, fim, nucleo, usuario;
    GetProcessTimes(GetCurrentProcess(), &criado, &fim, &nucleo, &usuario);
    auto ms = [](FILETIME f) { return ((std::uint64_t(f.dwHighDateTime) << 32) | f.dwLowDateTime) / 10000; };
    return ms(nucleo) + ms(usuario);
}

// A dead key, then Space: the console hands the accent over in the Space's
// record, and the key is that accent; a plain Space is still a space.
TEST(console_windows, tecla_morta_e_espaco)
{
    FlushConsoleInputBuffer(entrada_do_console());
    ASSERT_NO_FATAL_FAILURE(injeta({tecla(VK_SPACE, L'~'), tecla(VK_SPACE, L'^'), tecla(VK_SPACE, L'\u00b4'),
                                    tecla(VK_SPACE, L'`'), tecla(VK_SPACE, L' ')}));
    modo_tecla_retido modo;
    ASSERT_TRUE(modo.retido);
    EXPECT_EQ(le_codigos(5), (std::vector<int>{'~', '^', 0xb4, '`', ' '}));
}

// Another program on the same console turns processed input back on in the
// middle of a date, and then comes a Ctrl+C, as the console's event or as
// a key record: it is the key 3, once, and the keys after it come as they
// were typed. Nothing runs while the program waits for a key, and the key
// mode is set again before the wait.
TEST(console_windows, modo_mudado_por_outro_programa)
{
    for (bool como_evento : {true, false}) {
        SCOPED_TRACE(como_evento ? "GenerateConsoleCtrlEvent" : "a Ctrl+C key record");
        FlushConsoleInputBuffer(entrada_do_console());
        modo_tecla_retido modo;
        ASSERT_TRUE(modo.retido);
        DWORD tecla_modo = 0;
        ASSERT_TRUE(GetConsoleMode(entrada_do_console(), &tecla_modo));
        ASSERT_NO_FATAL_FAILURE(injeta(digitado("01")));
        EXPECT_EQ(getch(), '0');
        EXPECT_EQ(getch(), '1');
        ASSERT_TRUE(SetConsoleMode(entrada_do_console(), tecla_modo | ENABLE_PROCESSED_INPUT));
        if (como_evento) {
            ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
        } else {
            // its press only: wine raises the event for the release too
            ASSERT_NO_FATAL_FAILURE(injeta({tecla('C', 3, LEFT_CTRL_PRESSED)}));
        }
        const std::uint64_t antes = cpu_do_processo_ms();
        Sleep(1000);
        const std::uint64_t cpu = cpu_do_processo_ms() - antes;
        EXPECT_LT(cpu, 300u) << "busy while nothing was typed";
        EXPECT_EQ(getch(), 3);
        std::thread digita_depois([] {
            Sleep(300);
            injeta(digitado("2"));
        });
        EXPECT_EQ(getch(), '2');  // waits: the key mode is set again first
        digita_depois.join();
        DWORD agora = 0;
        ASSERT_TRUE(GetConsoleMode(entrada_do_console(), &agora));
        EXPECT_EQ(agora, tecla_modo);
        ASSERT_NO_FATAL_FAILURE(injeta(digitado("3")));
        EXPECT_EQ(getch(), '3') << "one 3 for one Ctrl+C";
    }
    // and a Ctrl+C that comes while getch waits ends the wait
    FlushConsoleInputBuffer(entrada_do_console());
    modo_tecla_retido modo;
    std::thread ctrl_c_depois([] {
        Sleep(300);
        GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    });
    EXPECT_EQ(getch(), 3);
    ctrl_c_depois.join();
}

// A long stream of every kind of record, as a busy console gives it: the
// codes come out exactly as the translator gives them, record by record,
// whatever the reads' sizes.
TEST(console_windows, cem_mil_registros_exatos)
{
    FlushConsoleInputBuffer(entrada_do_console());
    std::mt19937 gerador(11);
    const WORD teclas[] = {'0', '7', 'A', 'Z', VK_UP, VK_F1, VK_F12, VK_SHIFT, VK_CONTROL, VK_MENU, VK_HOME,
                           VK_NUMPAD4, VK_RETURN, VK_BACK, VK_TAB, VK_ESCAPE, VK_DELETE};
    const DWORD estados[] = {0, SHIFT_PRESSED, LEFT_CTRL_PRESSED, LEFT_ALT_PRESSED, ENHANCED_KEY,
                             RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED, NUMLOCK_ON};
    modo_tecla_retido modo;
    ASSERT_TRUE(modo.retido);
    char16_t alta = 0;
    long registros = 0;
    while (registros < 100000) {
        std::vector<INPUT_RECORD> lote;
        std::vector<int> esperados;
        for (int k = 0; k < 500; ++k) {
            INPUT_RECORD r{};
            const unsigned sorte = gerador() % 20;
            if (sorte == 0) {
                r.EventType = MOUSE_EVENT;
            } else if (sorte == 1) {
                r.EventType = FOCUS_EVENT;
            } else if (sorte == 2) {
                r.EventType = WINDOW_BUFFER_SIZE_EVENT;
            } else {
                const WORD vk = teclas[gerador() % (sizeof teclas / sizeof teclas[0])];
                wchar_t c = 0;
                if (vk >= '0' && vk <= 'Z') c = vk >= 'A' ? wchar_t(vk + 32) : wchar_t(vk);
                if (sorte == 3) c = wchar_t(0xd800 + gerador() % 0x400);  // a surrogate half, alone or paired
                if (sorte == 4) c = wchar_t(0xdc00 + gerador() % 0x400);
                r = tecla(vk, c, estados[gerador() % (sizeof estados / sizeof estados[0])], gerador() % 3 != 0,
                          WORD(1 + gerador() % 2));
                registro_tecla rt;
                rt.descida = r.Event.KeyEvent.bKeyDown != 0;
                rt.repeticoes = r.Event.KeyEvent.wRepeatCount;
                rt.tecla_virtual = r.Event.KeyEvent.wVirtualKeyCode;
                rt.unidade = char16_t(r.Event.KeyEvent.uChar.UnicodeChar);
                rt.estado = r.Event.KeyEvent.dwControlKeyState;
                const traducao_registro t = traduz_registro(rt, alta);
                alta = t.alta_pendente;
                for (int vez = 0; vez < t.vezes; ++vez) esperados.insert(esperados.end(), t.codigos, t.codigos + t.quantos);
            }
            lote.push_back(r);
        }
        registros += long(lote.size());
        ASSERT_NO_FATAL_FAILURE(injeta(lote));
        std::vector<int> lidos;
        for (std::size_t k = 0; k < esperados.size(); ++k) lidos.push_back(getch());
        ASSERT_EQ(lidos, esperados) << "after " << registros << " records";
    }
}

// Starts a program of this build on this console and waits for its end.
DWORD roda(std::wstring linha)
{
    STARTUPINFOW inicio{};
    inicio.cb = sizeof inicio;
    PROCESS_INFORMATION processo{};
    if (!CreateProcessW(nullptr, linha.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &inicio, &processo))
        return DWORD(-1);
    WaitForSingleObject(processo.hProcess, 30000);
    DWORD codigo = DWORD(-1);
    GetExitCodeProcess(processo.hProcess, &codigo);
    CloseHandle(processo.hProcess);
    CloseHandle(processo.hThread);
    return codigo;
}

// A program that crashes in key mode: abort(), an exception nobody
// catches, a fault nothing handles. The console's mode is as it was.
TEST(console_windows, queda_devolve_o_modo)
{
    DWORD antes = 0;
    ASSERT_TRUE(GetConsoleMode(entrada_do_console(), &antes));
    const struct { const wchar_t* como; DWORD codigo; } casos[] = {
        {L"abortar", 3}, {L"terminar", 3}, {L"falha", DWORD(EXCEPTION_ACCESS_VIOLATION)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.como, c.como + wcslen(c.como)));
        EXPECT_EQ(roda(std::wstring(BISSEXTOS_QUEBRA_W) + L" " + c.como), c.codigo);
        DWORD depois = 0;
        ASSERT_TRUE(GetConsoleMode(entrada_do_console(), &depois));
        EXPECT_EQ(depois, antes);
        SetConsoleMode(entrada_do_console(), antes);
    }
}

// A program of this build on this console (bissextos.exe by default), its
// standard input from a Windows pipe (a pipe on the Linux side would never
// reach wine's console input) and its output to another.
struct bissextos_no_console {
    PROCESS_INFORMATION processo{};
    HANDLE saida = nullptr;
    std::string lido;

    explicit bissextos_no_console(const char* contagem, const wchar_t* programa = BISSEXTOS_EXE_W)
    {
        SECURITY_ATTRIBUTES herdavel{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        HANDLE entrada_le, entrada_escreve, saida_escreve;
        if (!CreatePipe(&entrada_le, &entrada_escreve, &herdavel, 0)) return;
        if (!CreatePipe(&saida, &saida_escreve, &herdavel, 0)) return;
        SetHandleInformation(entrada_escreve, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(saida, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOW inicio{};
        inicio.cb = sizeof inicio;
        inicio.dwFlags = STARTF_USESTDHANDLES;
        inicio.hStdInput = entrada_le;
        inicio.hStdOutput = saida_escreve;
        inicio.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        std::wstring linha = programa;
        CreateProcessW(nullptr, linha.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &inicio, &processo);
        CloseHandle(entrada_le);
        CloseHandle(saida_escreve);
        DWORD escritos = 0;
        WriteFile(entrada_escreve, contagem, DWORD(strlen(contagem)), &escritos, nullptr);
        CloseHandle(entrada_escreve);
    }
    ~bissextos_no_console()
    {
        if (processo.hProcess) {
            TerminateProcess(processo.hProcess, 99);
            CloseHandle(processo.hProcess);
            CloseHandle(processo.hThread);
        }
        if (saida) CloseHandle(saida);
    }
    // Its output to the pipe's end, and its exit code once it has ended.
    DWORD fim()
    {
        char buf[4096];
        DWORD n = 0;
        while (ReadFile(saida, buf, sizeof buf, &n, nullptr) && n > 0) lido.append(buf, n);
        if (WaitForSingleObject(processo.hProcess, 30000) != WAIT_OBJECT_0) return DWORD(-1);
        DWORD codigo = 99;
        GetExitCodeProcess(processo.hProcess, &codigo);
        return codigo;
    }
};

TEST(console_windows, contagem_de_um_pipe_e_teclas_do_console)
{
    FlushConsoleInputBuffer(entrada_do_console());
    bissextos_no_console b("1\r\n");
    ASSERT_TRUE(b.processo.hProcess);
    ASSERT_NO_FATAL_FAILURE(injeta(digitado("31022000" "29022000" "x")));
    EXPECT_EQ(b.fim(), 0u);
    EXPECT_EQ(b.lido, na_tela(texto_contagem + texto_data(1) + texto_eco("31022000") + texto_data(1) +
                              texto_eco("29022000") + texto_relatorio(1, 0)));
}

// A character made of two records (an emoji, a surrogate pair): teclas.exe
// shows its code once, with both records, the high half's and the low's.
TEST(console_windows, teclas_mostra_os_dois_registros_de_um_par)
{
    FlushConsoleInputBuffer(entrada_do_console());
    bissextos_no_console teclas("", BISSEXTOS_TECLAS_W);
    ASSERT_TRUE(teclas.processo.hProcess);
    constexpr WORD vk_packet = 0xe7;
    ASSERT_NO_FATAL_FAILURE(injeta({tecla(vk_packet, wchar_t(0xd83d)), tecla(vk_packet, wchar_t(0xde00)),
                                    tecla('C', 3, LEFT_CTRL_PRESSED)}));
    EXPECT_EQ(teclas.fim(), 0u);
    const std::size_t linha = teclas.lido.find("128512 ");
    ASSERT_NE(linha, std::string::npos) << teclas.lido;
    const std::string l = teclas.lido.substr(linha, teclas.lido.find('\n', linha) - linha);
    EXPECT_NE(l.find("char U+d83d"), std::string::npos) << l;
    EXPECT_NE(l.find("char U+de00"), std::string::npos) << l;
    EXPECT_LT(l.find("U+d83d"), l.find("U+de00")) << l;
}

// One Ctrl+C event with two programs on one console: the test holds the
// key mode and runs teclas.exe -c, which reads the keys, and waits for it
// without reading. The one event gives one 3, the child's; the test, which
// reads after the child has ended, gets none for it.
TEST(console_windows, um_evento_um_tres_com_dois_programas)
{
    for (int volta = 0; volta < 20; ++volta) {
        SCOPED_TRACE(volta);
        FlushConsoleInputBuffer(entrada_do_console());
        modo_tecla_retido modo;
        ASSERT_TRUE(modo.retido);
        bissextos_no_console teclas("", (std::wstring(BISSEXTOS_TECLAS_W) + L" -c").c_str());
        ASSERT_TRUE(teclas.processo.hProcess);
        ASSERT_NO_FATAL_FAILURE(injeta(digitado("q")));
        for (int vez = 0; vez < 1000 && na_fila() > 1; ++vez) Sleep(5);  // q taken, its release left
        ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
        EXPECT_EQ(teclas.fim(), 0u);
        EXPECT_EQ(teclas.lido, "113\r\n3\r\n");
        ASSERT_NO_FATAL_FAILURE(injeta(digitado("7")));
        EXPECT_EQ(getch(), '7') << "a 3 for the child's event";
    }
}

// What the user typed after the program's last key (the next command) is
// still in the console's queue when the program ends, for the program that
// runs next: typed with the date, or after the report.
TEST(console_windows, teclas_depois_da_ultima_ficam_no_console)
{
    for (bool com_a_data : {true, false}) {
        SCOPED_TRACE(com_a_data ? "typed with the date" : "typed after the report");
        FlushConsoleInputBuffer(entrada_do_console());
        bissextos_no_console b("1\r\n");
        ASSERT_TRUE(b.processo.hProcess);
        if (com_a_data) {
            ASSERT_NO_FATAL_FAILURE(injeta(digitado("01012000" "x" "dir\r")));
        } else {
            // Its output to a pipe waits in its buffer until the end: the
            // date is taken once only the last digit's release is left.
            ASSERT_NO_FATAL_FAILURE(injeta(digitado("01012000")));
            DWORD na_fila = 0;
            for (int vez = 0; vez < 3000; ++vez) {
                if (GetNumberOfConsoleInputEvents(entrada_do_console(), &na_fila) && na_fila <= 1) break;
                Sleep(10);
            }
            ASSERT_LE(na_fila, 1u);
            Sleep(100);
            ASSERT_NO_FATAL_FAILURE(injeta(digitado("x" "dir\r")));
        }
        EXPECT_EQ(b.fim(), 0u);
        std::vector<INPUT_RECORD> resto(64);
        DWORD n = 0;
        ASSERT_TRUE(PeekConsoleInputW(entrada_do_console(), resto.data(), DWORD(resto.size()), &n));
        resto.resize(n);
        // the last key's release (x's), then the 4 keys of dir and Enter
        // with their releases
        std::string descidas;
        for (const INPUT_RECORD& r : resto)
            if (r.EventType == KEY_EVENT && r.Event.KeyEvent.bKeyDown) descidas += char(r.Event.KeyEvent.uChar.UnicodeChar);
        EXPECT_EQ(descidas, "dir\r");
        EXPECT_EQ(n, 9u);
        FlushConsoleInputBuffer(entrada_do_console());
    }
}

// The test's own process gets every Ctrl+C event of its console too: while
// a program of its runs, it lets them pass to that program.
BOOL WINAPI deixa_passar(DWORD evento) { return evento == CTRL_C_EVENT; }

// Ctrl+C events at the last key's wait of teclas.exe, which ends on the
// first 3: ten at once, or a stream of them for 6 ms. Nothing the program
// wrote into the console stays there, and the console's mode is the one
// found, whenever the events come on the program's way out.
TEST(console_windows, eventos_na_ultima_tecla)
{
    ASSERT_TRUE(SetConsoleCtrlHandler(deixa_passar, TRUE));
    DWORD antes = 0;
    ASSERT_TRUE(GetConsoleMode(entrada_do_console(), &antes));
    for (int volta = 0; volta < 24; ++volta) {
        SCOPED_TRACE(volta);
        FlushConsoleInputBuffer(entrada_do_console());
        bissextos_no_console teclas("", BISSEXTOS_TECLAS_W);
        ASSERT_TRUE(teclas.processo.hProcess);
        ASSERT_NO_FATAL_FAILURE(injeta(digitado("1")));
        for (int vez = 0; vez < 1000 && na_fila() > 1; ++vez) Sleep(5);
        Sleep(DWORD(20 + volta % 4 * 10));
        if (volta % 2 == 0) {
            for (int k = 0; k < 10; ++k) GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
        } else {
            // one every half millisecond
            LARGE_INTEGER f, t0, t;
            QueryPerformanceFrequency(&f);
            QueryPerformanceCounter(&t0);
            for (int k = 1; k <= 12; ++k) {
                GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
                do QueryPerformanceCounter(&t);
                while ((t.QuadPart - t0.QuadPart) * 2000 < k * f.QuadPart);
            }
        }
        const DWORD codigo = teclas.fim();
        EXPECT_TRUE(codigo == 0 || codigo == DWORD(STATUS_CONTROL_C_EXIT)) << codigo;
        Sleep(50);  // a handler of the test's may still be on its way
        DWORD depois = 0;
        ASSERT_TRUE(GetConsoleMode(entrada_do_console(), &depois));
        EXPECT_EQ(depois, antes) << "the mode found, not put back";
        SetConsoleMode(entrada_do_console(), antes);
        EXPECT_EQ(na_fila(), 0u) << "records left in the console";
    }
    SetConsoleCtrlHandler(deixa_passar, FALSE);
    FlushConsoleInputBuffer(entrada_do_console());
}

} // namespace
