#include <bissextos/data.h>

#include <algorithm>
#include <compare>
#include <iomanip>
#include <iostream>
#include <tuple>

int ano_bissexto(int ano)
{
    // Century years are leap only when 400 divides them: 1900 gives 0, 2000 gives 1.
    if (ano % 4 != 0) return 0;
    if (ano % 100 != 0) return 1;
    if (ano % 400 != 0) return 0;
    return 1;
}

bool valida_data(tipodata dt)
{
    if (dt.dia < 1 || dt.dia > 31 || dt.mes < 1 || dt.mes > 12 || dt.ano < 1) return false;
    if ((dt.mes == 4 || dt.mes == 6 || dt.mes == 9 || dt.mes == 11) && dt.dia == 31) return false;
    if (dt.mes == 2) {
        if (dt.dia == 30 || dt.dia == 31) return false;
        if (dt.dia == 29 && ano_bissexto(dt.ano) == 0) return false;
    }
    return true;
}

void le_data(tipodata& dt, int (*proxima_tecla)())
{
    // Positions 0-1 day, 2 '/', 3-4 month, 5 '/', 6-9 year; the screen shows
    // positions 0 to i-1. The slashes are written as soon as the digit before
    // them is, so i never rests on 2 or 5. They are stored though nothing
    // reads them back: the buffer holds what the screen shows, the field's
    // ten characters as the date is written, dd/mm/yyyy.
    char data[10];
    int i = 0;
    while (i < 10) {
        int tecla = proxima_tecla();
        if (tecla >= '0' && tecla <= '9') {
            data[i] = char(tecla);
            std::cout << char(tecla);
            ++i;
            if (i == 2 || i == 5) {
                data[i] = '/';
                std::cout << '/';
                ++i;
            }
        } else if (tecla == 8 && i > 0) {
            do {
                std::cout << "\b \b";
                --i;
            } while (i == 2 || i == 5);
        } else {
            std::cout << "\a";
        }
    }
    dt.dia = (data[0] - '0') * 10 + (data[1] - '0');
    dt.mes = (data[3] - '0') * 10 + (data[4] - '0');
    dt.ano = (data[6] - '0') * 1000 + (data[7] - '0') * 100 + (data[8] - '0') * 10 + (data[9] - '0');
    std::cout << "\n";
}

int dias_no_ano(tipodata dt)
{
    int dias_mes[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};  // January first
    if (ano_bissexto(dt.ano) == 1) dias_mes[1] = 29;
    // The months before the date's own; a month past December adds the
    // whole year and no more.
    const int antes = std::min(dt.mes - 1, 12);
    int total = 0;
    for (int m = 0; m < antes; ++m) total += dias_mes[m];
    return total + dt.dia;
}

int compara_data(tipodata dt1, tipodata dt2)
{
    // The year first, then the month, then the day.
    const auto ordem = std::tie(dt1.ano, dt1.mes, dt1.dia) <=> std::tie(dt2.ano, dt2.mes, dt2.dia);
    return ordem < 0 ? -1 : ordem > 0 ? 1 : 0;
}

int imprime_data(tipodata dt)
{
    // The width lasts for one number and is set each time, while the '0' fill stays on std::cout
    // afterwards.
    std::cout << std::setw(2) << std::setfill('0') << dt.dia << "/"
              << std::setw(2) << std::setfill('0') << dt.mes << "/"
              << std::setw(4) << std::setfill('0') << dt.ano;
    return 0;
}
