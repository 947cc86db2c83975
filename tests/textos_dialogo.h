// The texts of the dialogue of bissextos: the one home of them for every
// test, the Windows ones and the benchmarks included (nothing here needs a
// terminal, a POSIX header or GoogleTest). Each is given as the program
// writes it, "\n" ending a line; `na_tela` gives what a terminal's screen
// gets, where the terminal turns each "\n" into "\r\n".
#pragma once

#include <string>

inline constexpr char texto_contagem[] = "\nDigite o numero de datas";

// The prompt of a date, around its ordinal; the report's two lines, each
// before its number. (A terminal gets each piece in a write of its own.)
inline constexpr char texto_data_antes[] = "\nDigite a data ";
inline constexpr char texto_data_depois[] = " :";
inline constexpr char texto_bissextos[] = "\nBisextos: ";
inline constexpr char texto_nao_bissextos[] = "\nNao bisextos: ";

inline std::string texto_data(int n) { return texto_data_antes + std::to_string(n) + texto_data_depois; }

inline std::string texto_relatorio(long bissextos, long nao)
{
    return texto_bissextos + std::to_string(bissextos) + texto_nao_bissextos + std::to_string(nao);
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
