#include "data/AsciiCase.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "win/gbk.h"

namespace sifterra {
namespace {

constexpr std::uint64_t kEachByte = 0x0101010101010101u;
constexpr std::uint64_t kHighBits = 0x8080808080808080u;

// Eight characters at once: a word of eight bytes below 0x80, none of them NUL, is eight ASCII characters;
// its letters from first to last get their case bit (0x20) set (lower) or cleared.  False, with nothing
// changed, for any other word.
template <char kFirst, char kLast, bool kLower>
bool ChangeAsciiWord(char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  const bool hasNul = ((word - kEachByte) & ~word & kHighBits) != 0;
  if (hasNul || (word & kHighBits) != 0) return false;
  // Each byte stays below 0x100 in these sums, so their high bits tell byte by byte.
  const std::uint64_t fromFirst = word + kEachByte * (0x80 - kFirst);
  const std::uint64_t pastLast = word + kEachByte * (0x7f - kLast);
  const std::uint64_t caseBits = (fromFirst & ~pastLast & kHighBits) >> 2;
  if (caseBits == 0) return true;
  word = kLower ? word | caseBits : word & ~caseBits;
  std::memcpy(at, &word, sizeof word);
  return true;
}

// One pass to the first NUL, eight ASCII characters at a time where it can: the field's bytes after the NUL
// are never taken into a character, since no character holds a NUL byte.
template <char kFirst, char kLast, bool kLower>
std::size_t ChangeAsciiLetters(char* text, std::size_t size) {
  const std::string_view field(text, size);
  std::size_t pos = 0;
  while (pos < size) {
    if (pos + 8 <= size && ChangeAsciiWord<kFirst, kLast, kLower>(text + pos)) {
      pos += 8;
      continue;
    }
    const char c = text[pos];
    if (c == '\0') break;
    if (static_cast<unsigned char>(c) >= 0x80) {
      pos += win::GbkCharLength(field, pos);
      continue;
    }
    if (c >= kFirst && c <= kLast) text[pos] = static_cast<char>(kLower ? c + 32 : c - 32);
    ++pos;
  }
  return pos;
}

}  // namespace

std::size_t LowerAsciiLetters(char* text, std::size_t size) { return ChangeAsciiLetters<'A', 'Z', true>(text, size); }

std::size_t UpperAsciiLetters(char* text, std::size_t size) { return ChangeAsciiLetters<'a', 'z', false>(text, size); }

}  // namespace sifterra
