// The texts of the dialogue of bissextos: the one home of them for every
// test, the Windows ones and the benchmarks included (nothing here needs a
// terminal, a POSIX header or GoogleTest). Each is given as the program
// writes it, "\n" ending a line; `na_tela` gives what a terminal's screen
// gets, where the terminal turns each "\n" into "\r\n".
#pragma once

#include <string>

inline constexpr char texto_contagem[] = "\nDigite o numero de datas";

inline std::string texto_data(int n) { return "\nDigite a data " + std::to_string(n) + " :"; }

inline std::string texto_relatorio(long bissextos, long nao)
{
    return "\nBisextos: " + std::to_string(bissextos) + "\nNao bisextos: " + std::to_string(nao);
}

// A date typed as eight digits, as the field shows it: the slashes written
// by the field, and the line ended once the date is taken.
inline std::string texto_eco(const std::string& d)
{
    return d.substr(0, 2) + "/" + d.substr(2, 2) + "/" + d.substr(4, 4) + "\n";
}

inline std::string na_tela(const std::string& texto)
{
    std::string s;
    for (char c : texto) {
        if (c == '\n') s += '\r';
        s += c;
    }
    return s;
}
