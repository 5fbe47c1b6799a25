// Case changes of the ASCII letters in GBK text, in place: the second byte of a double-byte character can
// look like an ASCII letter and is left alone.
#pragma once

#include <cstddef>

namespace sifterra {

// Both walk the text up to its first NUL or `size` bytes, whichever comes first, and answer the text's length.
std::size_t LowerAsciiLetters(char* text, std::size_t size);
std::size_t UpperAsciiLetters(char* text, std::size_t size);

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace sifterra
