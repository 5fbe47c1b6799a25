#include "data/AsciiCase.h"

#include <cstring>
#include <string_view>

#include "win/gbk.h"

namespace sifterra {
namespace {

template <typename Change>
void ChangeAsciiLetters(char* text, std::size_t size, Change change) {
  const std::string_view view(text, strnlen(text, size));
  for (std::size_t pos = 0; pos < view.size();) {
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      text[pos] = change(text[pos]);
      ++pos;
    } else {
      pos += win::GbkCharLength(view, pos);
    }
  }
}

}  // namespace

void LowerAsciiLetters(char* text, std::size_t size) {
  ChangeAsciiLetters(text, size, [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
}

void UpperAsciiLetters(char* text, std::size_t size) {
  ChangeAsciiLetters(text, size, [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
}

}  // namespace sifterra
