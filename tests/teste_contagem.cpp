// Reading the count: what a person may type at its prompt, and what it gives.
#include "contagem.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

// Each row gets a fresh stream, so no state carries over from one text to the next; the return
// value, the stream's state, the number and the unread characters are checked in turn.
TEST(contagem, bases_sinais_limites_e_o_que_sobra)
{
    // The prefix picks the base: "010" is octal 8, while "08" gives 0 and leaves "8", no octal
    // digit. An x commits to hexadecimal, so "0x" alone fails instead of giving 0. The lowest int
    // is written -2147483647 - 1 because 2147483648 does not fit in an int.
    const struct { const char* texto; bool lida; int n; const char* sobra; } casos[] = {
        {"0", true, 0, ""},           {"3abc", true, 3, "abc"},      {"010", true, 8, ""},
        {"0x10", true, 16, ""},       {"0X1", true, 1, ""},          {"08", true, 0, "8"},
        {"0019", true, 1, "9"},       {"0b1", true, 0, "b1"},        {"0x1g", true, 1, "g"},
        {"-0x10", true, -16, ""},     {"-3", true, -3, ""},          {"+2", true, 2, ""},
        {"-0", true, 0, ""},          {"  \t 1", true, 1, ""},       {"\n\n5\n", true, 5, "\n"},
        {"12 34", true, 12, " 34"},   {"1e5", true, 1, "e5"},
        {"2147483647", true, 2147483647, ""},      {"-2147483648", true, -2147483647 - 1, ""},
        {"0x7fffffff", true, 2147483647, ""},      {"-0x80000000", true, -2147483647 - 1, ""},
        {"0xa", true, 10, ""},        {"0xA", true, 10, ""},         {"0XFF", true, 255, ""},
        {"0xfF", true, 255, ""},      {"0xBcDe", true, 48350, ""},
        {"017777777777", true, 2147483647, ""},
        // what comes just below the letters is no digit
        {"1:", true, 1, ":"},         {"0x1@", true, 1, "@"},        {"07;", true, 7, ";"},
        // nothing to read, or too big
        {"", false, 0, ""},   {"abc", false, 0, ""},  {"-", false, 0, ""},   {"+", false, 0, ""},
        {"- 1", false, 0, ""}, {"--1", false, 0, ""}, {"+-1", false, 0, ""}, {"x1", false, 0, ""},
        {"0x", false, 0, ""}, {"0X", false, 0, ""},   {"0xg", false, 0, ""}, {"0x-1", false, 0, ""},
        {"2147483648", false, 0, ""},  {"-2147483649", false, 0, ""}, {"0x80000000", false, 0, ""},
        {"037777777777", false, 0, ""}, {"99999999999999999999", false, 0, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        std::istringstream entrada(c.texto);
        // No row expects -77, so a success that stored nothing would show.
        int n = -77;
        EXPECT_EQ(le_contagem(entrada, n), c.lida);
        EXPECT_EQ(entrada.fail(), !c.lida);
        // After a failure, neither n nor what is left in the stream is checked.
        if (!c.lida) continue;
        EXPECT_EQ(n, c.n);
        // at the end of the text only when it was all read
        EXPECT_EQ(entrada.eof(), *c.sobra == 0);
        entrada.clear();
        // These iterators skip no whitespace, so "12 34" leaves " 34" with its space.
        std::string sobra((std::istreambuf_iterator<char>(entrada)), std::istreambuf_iterator<char>());
        EXPECT_EQ(sobra, c.sobra);
    }
}

} // namespace
