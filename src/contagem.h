// Reading the number of dates: a signed 32-bit integer whose base comes
// from the number itself (0x or 0X hexadecimal, a leading 0 octal, else
// decimal), after any white space, with an optional sign. The reading stops
// at the first character that cannot continue the number and leaves it in
// the stream. Done here rather than by the stream's own operator, whose
// reading of such numbers differs between C++ libraries (libc++ refuses
// "3abc", which libstdc++ reads as 3).
#pragma once

#include <istream>

// False, with the stream's failbit set, when there is no number (no digit,
// a bare sign, 0x with no hex digit, the end of the input) or when it does
// not fit in 32 bits.
bool le_contagem(std::istream& entrada, int& n);
