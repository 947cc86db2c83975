// The console layer on a real Windows console (wine's, in CI): exact key
// records written into the console's input with WriteConsoleInputW, read
// back through getch; the console's mode as it was after a getch outside a
// hold; and bissextos.exe with its count from a Windows pipe and its keys
// from the console.
#include "console.h"
#include "textos_dialogo.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <windows.h>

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

// Ctrl+C as the console's event (wine sends it so even with processed
// input off; GenerateConsoleCtrlEvent everywhere): exactly one code 3, and
// the keys around it are all there. The event is handled on a thread of its
// own, so a key written right after it may come before its 3.
TEST(console_windows, ctrl_c_como_evento)
{
    FlushConsoleInputBuffer(entrada_do_console());
    modo_tecla_retido modo;
    ASSERT_TRUE(modo.retido);
    ASSERT_NO_FATAL_FAILURE(injeta(digitado("1")));
    ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
    ASSERT_NO_FATAL_FAILURE(injeta(digitado("2")));
    std::vector<int> codigos;
    for (int k = 0; k < 3; ++k) codigos.push_back(getch());
    EXPECT_EQ(codigos[0], '1');
    std::sort(codigos.begin() + 1, codigos.end());
    EXPECT_EQ(codigos, (std::vector<int>{'1', 3, '2'}));
    // nothing more: a key written now is the next code
    ASSERT_NO_FATAL_FAILURE(injeta(digitado("7")));
    EXPECT_EQ(getch(), '7');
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

std::string le_tudo(HANDLE h)
{
    std::string s;
    char buf[4096];
    DWORD n = 0;
    while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0) s.append(buf, n);
    return s;
}

// The count from a Windows pipe, the dates from the console: a pipe on the
// Linux side would never reach wine's console input.
TEST(console_windows, contagem_de_um_pipe_e_teclas_do_console)
{
    FlushConsoleInputBuffer(entrada_do_console());
    SECURITY_ATTRIBUTES herdavel{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE entrada_le, entrada_escreve, saida_le, saida_escreve;
    ASSERT_TRUE(CreatePipe(&entrada_le, &entrada_escreve, &herdavel, 0));
    ASSERT_TRUE(CreatePipe(&saida_le, &saida_escreve, &herdavel, 0));
    SetHandleInformation(entrada_escreve, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(saida_le, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW inicio{};
    inicio.cb = sizeof inicio;
    inicio.dwFlags = STARTF_USESTDHANDLES;
    inicio.hStdInput = entrada_le;
    inicio.hStdOutput = saida_escreve;
    inicio.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    std::wstring linha = BISSEXTOS_EXE_W;
    PROCESS_INFORMATION processo{};
    ASSERT_TRUE(CreateProcessW(nullptr, linha.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &inicio, &processo));
    CloseHandle(entrada_le);
    CloseHandle(saida_escreve);
    DWORD escritos = 0;
    ASSERT_TRUE(WriteFile(entrada_escreve, "1\r\n", 3, &escritos, nullptr));
    CloseHandle(entrada_escreve);
    ASSERT_NO_FATAL_FAILURE(injeta(digitado("31022000" "29022000" "x")));
    std::string saida = le_tudo(saida_le);
    CloseHandle(saida_le);
    ASSERT_EQ(WaitForSingleObject(processo.hProcess, 30000), WAIT_OBJECT_0);
    DWORD codigo = 99;
    GetExitCodeProcess(processo.hProcess, &codigo);
    CloseHandle(processo.hProcess);
    CloseHandle(processo.hThread);
    EXPECT_EQ(codigo, 0u);
    EXPECT_EQ(saida, na_tela(texto_contagem + texto_data(1) + texto_eco("31022000") + texto_data(1) +
                             texto_eco("29022000") + texto_relatorio(1, 0)));
}

} // namespace
