#include "contagem.h"

#include <climits>

namespace {

// The value of `c` as a digit of `base`, or -1.
int digito(int c, int base)
{
    int v = -1;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    return v < base ? v : -1;
}

} // namespace

bool le_contagem(std::istream& entrada, int& n)
{
    using traits = std::istream::traits_type;
    const std::istream::sentry pronto(entrada);  // skips the white space before the number
    if (!pronto) return false;
    // Straight from the buffer, as the stream's own number reading does:
    // peeking through the stream twice at the end would fail the stream.
    std::streambuf& fonte = *entrada.rdbuf();
    auto proximo = [&] {
        int c = fonte.sgetc();
        if (c == traits::eof()) entrada.setstate(std::ios::eofbit);
        return c;
    };
    auto falha = [&] {
        entrada.setstate(std::ios::failbit);
        return false;
    };

    bool negativo = false;
    int c = proximo();
    if (c == '+' || c == '-') {
        negativo = c == '-';
        fonte.sbumpc();
        c = proximo();
    }
    int base = 10;
    int digitos = 0;
    if (c == '0') {
        fonte.sbumpc();
        c = proximo();
        if (c == 'x' || c == 'X') {
            fonte.sbumpc();
            base = 16;
        } else {
            base = 8;
            digitos = 1;  // the 0 itself
        }
    }
    // The magnitude, kept from growing past what any int's can be.
    const long long limite = negativo ? -static_cast<long long>(INT_MIN) : INT_MAX;
    long long valor = 0;
    bool grande = false;
    for (;;) {
        c = proximo();
        if (c == traits::eof()) break;
        int d = digito(c, base);
        if (d < 0) break;
        fonte.sbumpc();
        ++digitos;
        valor = valor * base + d;
        if (valor > limite) {
            grande = true;
            valor = limite;
        }
    }
    if (digitos == 0 || grande) return falha();
    n = static_cast<int>(negativo ? -valor : valor);
    return true;
}
