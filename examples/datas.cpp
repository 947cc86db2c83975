// The date module's routines on a few dates, one result a line.
#include <bissextos/data.h>

#include <iostream>

// Passes fixed dates to each routine and prints what comes back, with bools as 1 or 0.
int main()
{
    std::cout << "ano_bissexto(2000) " << ano_bissexto(2000) << "\n";
    std::cout << "ano_bissexto(1900) " << ano_bissexto(1900) << "\n";
    std::cout << "valida_data(29/02/2024) " << valida_data({29, 2, 2024}) << "\n";
    std::cout << "valida_data(29/02/2023) " << valida_data({29, 2, 2023}) << "\n";
    // 2024 is a leap year, so this gives 31 + 29 + 1 = 61.
    std::cout << "dias_no_ano(01/03/2024) " << dias_no_ano({1, 3, 2024}) << "\n";
    std::cout << "compara_data(31/12/2023, 01/01/2024) " << compara_data({31, 12, 2023}, {1, 1, 2024}) << "\n";
    std::cout << "imprime_data(5/3/999) ";
    // The call itself writes the date, so its return value is kept to follow it.
    const int r = imprime_data({5, 3, 999});
    std::cout << " " << r << "\n";
}
