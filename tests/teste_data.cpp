// The date rules by tables, and the whole calendar of years 1 to 9999
// checked against std::chrono's.
#include <bissextos/data.h>

#include <chrono>
#include <gtest/gtest.h>
#include <iomanip>
#include <iostream>
#include <sstream>

namespace {

// Captures what is written to cout while it lives.
struct captura_cout {
    std::ostringstream texto;
    std::streambuf* antes;
    captura_cout() : antes(std::cout.rdbuf(texto.rdbuf())) {}
    ~captura_cout() { std::cout.rdbuf(antes); }
};

TEST(ano_bissexto, regra_gregoriana_para_todo_inteiro)
{
    const struct { int ano, esperado; } casos[] = {
        {2000, 1}, {1900, 0}, {2024, 1}, {2023, 0}, {1600, 1}, {1500, 0},
        {0, 1}, {-4, 1}, {-100, 0}, {-400, 1}, {-1, 0}, {4, 1}, {2100, 0},
        {2147483644, 1}, {-2147483648, 1},
    };
    for (auto c : casos) EXPECT_EQ(ano_bissexto(c.ano), c.esperado) << c.ano;
}

TEST(valida_data, tabela)
{
    const struct { tipodata dt; bool esperado; } casos[] = {
        {{29, 2, 2000}, true}, {{29, 2, 2024}, true},
        {{29, 2, 1900}, false}, {{29, 2, 2023}, false}, {{29, 2, 1500}, false},
        {{30, 2, 2024}, false}, {{31, 2, 2024}, false}, {{30, 2, 2023}, false},
        {{28, 2, 1}, true}, {{28, 2, 2023}, true},
        {{31, 4, 2024}, false}, {{31, 6, 2024}, false}, {{31, 9, 2024}, false},
        {{31, 11, 2024}, false}, {{30, 4, 2024}, true},
        {{31, 1, 2024}, true}, {{31, 3, 2024}, true}, {{31, 5, 2024}, true},
        {{31, 7, 2024}, true}, {{31, 8, 2024}, true}, {{31, 10, 2024}, true},
        {{31, 12, 2024}, true},
        {{0, 1, 2000}, false}, {{32, 1, 2000}, false}, {{1, 0, 2000}, false},
        {{1, 13, 2000}, false}, {{1, 1, 0}, false}, {{29, 2, 0}, false}, {{31, 12, 0}, false},
        {{1, 1, 1}, true},
        {{31, 12, 9999}, true}, {{1, 1, 99999}, true},
        {{-5, 3, 2024}, false}, {{5, -3, 2024}, false}, {{5, 3, -2024}, false},
        {{-1, -1, -1}, false}, {{99, 99, 9999}, false}, {{0, 0, 0}, false},
    };
    for (auto c : casos)
        EXPECT_EQ(valida_data(c.dt), c.esperado) << c.dt.dia << '/' << c.dt.mes << '/' << c.dt.ano;
}

// The rows run in order, a leap year's 1 March right before a common
// year's: a February made 29 days long that stayed so would show.
TEST(dias_no_ano, tabela)
{
    const struct { tipodata dt; int esperado; } casos[] = {
        {{1, 1, 2023}, 1}, {{31, 12, 2023}, 365}, {{31, 12, 2024}, 366},
        {{1, 3, 2024}, 61}, {{1, 3, 2023}, 60}, {{29, 2, 2024}, 60},
        {{31, 12, 1900}, 365}, {{31, 12, 2000}, 366},
        // months the table does not have: nothing before January, the whole
        // year after December, and never a read past the table
        {{5, 0, 2024}, 5}, {{5, -7, 2024}, 5}, {{1, 13, 2023}, 366}, {{1, 13, 2024}, 367},
        {{1, 14, 2023}, 366}, {{1, 2147483647, 2023}, 366},
    };
    for (auto c : casos)
        EXPECT_EQ(dias_no_ano(c.dt), c.esperado) << c.dt.dia << '/' << c.dt.mes << '/' << c.dt.ano;
}

TEST(compara_data, tabela)
{
    const struct { tipodata a, b; int esperado; } casos[] = {
        {{31, 12, 2023}, {1, 1, 2024}, -1},
        {{1, 2, 2024}, {31, 1, 2024}, 1},
        {{15, 6, 2024}, {15, 6, 2024}, 0},
        {{1, 12, 2023}, {31, 1, 2024}, -1},  // the year decides before the month
        {{31, 1, 2024}, {1, 2, 2024}, -1},   // the month before the day
        {{2, 5, 2024}, {1, 5, 2024}, 1},
        {{0, 0, -5}, {99, 99, -6}, 1},       // any integers, signed
        {{-2147483647 - 1, 0, 0}, {2147483647, 0, 0}, -1},
    };
    for (auto c : casos) {
        EXPECT_EQ(compara_data(c.a, c.b), c.esperado);
        EXPECT_EQ(compara_data(c.b, c.a), -c.esperado);
    }
}

TEST(imprime_data, tabela)
{
    const struct { tipodata dt; const char* esperado; } casos[] = {
        {{5, 3, 2024}, "05/03/2024"}, {{31, 12, 999}, "31/12/0999"},
        {{1, 1, 1}, "01/01/0001"}, {{0, 0, 0}, "00/00/0000"},
        {{-5, 3, -7}, "-5/03/00-7"}, {{1, 1, 12345}, "01/01/12345"},
    };
    for (auto c : casos) {
        captura_cout cap;
        EXPECT_EQ(imprime_data(c.dt), 0);
        EXPECT_EQ(cap.texto.str(), c.esperado);
    }
}

TEST(imprime_data, duas_seguidas_e_o_zero_que_fica_como_enchimento)
{
    captura_cout cap;
    imprime_data({5, 3, 2024});
    imprime_data({6, 4, 2025});
    std::cout << std::setw(3) << 7;
    EXPECT_EQ(cap.texto.str(), "05/03/202406/04/2025007");
    std::cout << std::setfill(' ');
}

// Every day of years 1 to 9999, and the fields just outside each month,
// against std::chrono's proleptic Gregorian calendar.
TEST(calendario, igual_ao_do_chrono_de_1_a_9999)
{
    using namespace std::chrono;
    int diferencas = 0;
    for (int ano = 1; ano <= 9999; ++ano) {
        const year a{ano};
        if (ano_bissexto(ano) != (a.is_leap() ? 1 : 0)) ++diferencas;
        int dia_do_ano = 0;
        for (int mes = 1; mes <= 12; ++mes) {
            const unsigned ultimo = unsigned(year_month_day_last{a / month{unsigned(mes)} / last}.day());
            for (int dia = 0; dia <= 32; ++dia) {
                const bool real = dia >= 1 && unsigned(dia) <= ultimo;
                if (valida_data({dia, mes, ano}) != real) ++diferencas;
                if (real && dias_no_ano({dia, mes, ano}) != ++dia_do_ano) ++diferencas;
            }
        }
        if (valida_data({1, 0, ano}) || valida_data({1, 13, ano})) ++diferencas;
        if (diferencas > 0) {
            ADD_FAILURE() << "first difference in year " << ano;
            return;
        }
    }
}

} // namespace
