/*
 * Converts text between GBK and UTF-8 through iconv, and searches and compares GBK text one
 * character at a time. The search and the comparison step by GbkCharLength, so the second byte of
 * a double-byte character is not taken for a character of its own. Both conversions hand pure
 * ASCII back unchanged and otherwise use a converter that belongs to the calling thread and
 * direction.
 */
#include "win/gbk.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace win {
namespace {

constexpr const char* kGbkCharset = "GB18030";
constexpr const char* kUtf8Charset = "UTF-8";

constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The cast matters where char is signed: a byte such as 0xC4 would be negative there and pass for
// ASCII.
bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// One iconv descriptor, opened once per thread and direction and reset before each use.
class Converter {
 public:
  Converter(const char* to, const char* from) : descriptor_(iconv_open(to, from)) {
    if (descriptor_ == kInvalidDescriptor) {
      throw std::system_error(errno, std::generic_category(), std::string("iconv_open from ") + from + " to " + to);
    }
  }
  ~Converter() { iconv_close(descriptor_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  std::string Convert(std::string_view input) {
    ResetState();
    std::string output;
    // Two GBK bytes often become three in UTF-8, so 4 input bytes reserve 6; longer output still
    // grows the string.
    output.reserve(input.size() + input.size() / 2);
    // iconv's interface is not const-correct; it never writes through the input pointer.
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    while (inLeft > 0) {
      char chunk[1024];
      char* out = chunk;
      std::size_t outLeft = sizeof chunk;
      const std::size_t result = iconv(descriptor_, &in, &inLeft, &out, &outLeft);
      // Saved at once, since the append below may allocate and change errno.
      const int error = errno;
      output.append(chunk, static_cast<std::size_t>(out - chunk));
      // E2BIG only means that chunk is full: iconv has already advanced in and inLeft, so the next
      // round carries on from there.
      if (result == kConversionFailed && error != E2BIG) {
        // EILSEQ or EINVAL: the byte at `in` starts no valid character.
        output += '?';
        ++in;
        --inLeft;
        ResetState();
      }
    }
    return output;
  }

 private:
  static inline const iconv_t kInvalidDescriptor = reinterpret_cast<iconv_t>(-1);
  static constexpr std::size_t kConversionFailed = static_cast<std::size_t>(-1);

  void ResetState() { iconv(descriptor_, nullptr, nullptr, nullptr, nullptr); }

  iconv_t descriptor_;
};

}  // namespace

// The start position must be the first byte of a character, or the steps fall out of line with the
// text.
std::size_t FindGbkChar(std::string_view text, char c, std::size_t from) {
  for (std::size_t pos = from; pos < text.size(); pos += GbkCharLength(text, pos)) {
    if (text[pos] == c) return pos;
  }
  return std::string_view::npos;
}

// Measuring a alone is enough: a mismatch ends the loop, so up to pos both texts have the same
// character boundaries. Double-byte characters must match exactly, because a second byte of 0x41
// or 0x61 is no letter.
bool GbkEqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t pos = 0; pos < a.size();) {
    const std::size_t length = GbkCharLength(a, pos);
    const bool same = length == 2 ? a.substr(pos, 2) == b.substr(pos, 2) : AsciiLower(a[pos]) == AsciiLower(b[pos]);
    if (!same) return false;
    pos += length;
  }
  return true;
}

std::string GbkToUtf8(std::string_view gbk) {
  if (IsAscii(gbk)) return std::string(gbk);
  thread_local Converter converter(kUtf8Charset, kGbkCharset);
  return converter.Convert(gbk);
}

std::string Utf8ToGbk(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  thread_local Converter converter(kGbkCharset, kUtf8Charset);
  return converter.Convert(utf8);
}

}  // namespace win
