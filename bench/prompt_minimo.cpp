// The least a C++ program needs to write the first prompt and read the count.
#include "textos_dialogo.h"

#include <iostream>

int main()
{
    std::cout << texto_contagem;
    int n;
    std::cin >> n;
    return 0;
}
