#include "data/AsciiCase.h"

#include <string_view>

#include "win/gbk.h"

namespace sifterra {
namespace {

// One pass to the first NUL: the field's bytes after it are never taken into a character, since no
// character holds a NUL byte.
template <typename Change>
std::size_t ChangeAsciiLetters(char* text, std::size_t size, Change change) {
  const std::string_view field(text, size);
  std::size_t pos = 0;
  while (pos < size && text[pos] != '\0') {
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      change(text[pos]);
      ++pos;
    } else {
      pos += win::GbkCharLength(field, pos);
    }
  }
  return pos;
}

}  // namespace

std::size_t LowerAsciiLetters(char* text, std::size_t size) {
  return ChangeAsciiLetters(text, size, [](char& c) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  });
}

std::size_t UpperAsciiLetters(char* text, std::size_t size) {
  return ChangeAsciiLetters(text, size, [](char& c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  });
}

}  // namespace sifterra
