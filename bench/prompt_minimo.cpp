// The least a C++ program needs to write the first prompt and read the count.
#include <iostream>

int main()
{
    std::cout << "\nDigite o numero de datas";
    int n;
    std::cin >> n;
    return 0;
}
