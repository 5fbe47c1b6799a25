/*
 * Converts text between GBK and UTF-8, and searches and compares GBK text by whole characters. A
 * conversion tries three routes in order: pure ASCII is copied, text the lookup tables cover
 * completely is translated from them, and the rest goes whole to iconv. The tables are filled from
 * the iconv route on first use, so that route must not call the public conversions, which would
 * enter the unfinished tables again. Threads share the finished tables, while each thread has its
 * own iconv descriptors.
 */
#include "win/gbk.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <system_error>

#include "text/gbk_iconv.h"

namespace win {
namespace {

// GB18030 extends GBK with four-byte codes, so the iconv route also handles characters that have
// no two-byte code.
constexpr const char* kGbkCharset = "GB18030";
constexpr const char* kUtf8Charset = "UTF-8";

bool IsAscii(std::string_view text) {
  // Where char is signed, a byte such as 0xD6 is negative and would pass the comparison without
  // the cast.
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// One iconv descriptor, opened once per thread and direction and reset before each use.
class Converter {
 public:
  Converter(const char* to, const char* from) : descriptor_(iconv_open(to, from)) {
    // Throwing here leaves the object unconstructed, so the destructor does not run and
    // iconv_close never gets the invalid descriptor.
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
    output.reserve(input.size() + input.size() / 2);
    // iconv's interface is not const-correct; it never writes through the input pointer.
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    // A full chunk (E2BIG) just starts another round, because iconv has already moved `in` and
    // `inLeft` past what it converted.
    while (inLeft > 0) {
      char chunk[1024];
      char* out = chunk;
      std::size_t outLeft = sizeof chunk;
      const std::size_t result = iconv(descriptor_, &in, &inLeft, &out, &outLeft);
      // Saved at once, because the append below may allocate and change errno.
      const int error = errno;
      output.append(chunk, static_cast<std::size_t>(out - chunk));
      if (result == kConversionFailed && error != E2BIG) {
        // EILSEQ or EINVAL: the byte at `in` starts no valid character.
        output += '?';
        // Only one byte is skipped, so a broken sequence can give several question marks: the
        // UTF-8 bytes E4 B8 at the end of the text give one for the incomplete E4 and one for the
        // stray B8. The skip also guarantees that the loop ends.
        ++in;
        --inLeft;
        ResetState();
      }
    }
    return output;
  }

 private:
  // The cast to a pointer type is not a constant expression, hence const and not constexpr.
  static inline const iconv_t kInvalidDescriptor = reinterpret_cast<iconv_t>(-1);
  static constexpr std::size_t kConversionFailed = static_cast<std::size_t>(-1);

  void ResetState() { iconv(descriptor_, nullptr, nullptr, nullptr, nullptr); }

  iconv_t descriptor_;
};

struct BmpChar {
  char16_t codePoint;
  std::size_t length;
};

constexpr bool IsContinuationByte(unsigned byte) { return (byte & 0xC0) == 0x80; }

// The character whose shortest UTF-8 form starts at text[pos], if it lies in the Basic Multilingual Plane and
// is not a surrogate; every other sequence is left to iconv.
std::optional<BmpChar> DecodeBmpUtf8(std::string_view text, std::size_t pos) {
  // Reads without a bounds check, so `pos` must lie inside the text and `left` must be tested
  // before a later byte is read.
  const auto byteAt = [&](std::size_t offset) { return static_cast<unsigned char>(text[pos + offset]); };
  const unsigned lead = byteAt(0);
  const std::size_t left = text.size() - pos;
  if (lead < 0x80) return BmpChar{static_cast<char16_t>(lead), 1};
  // Leads 0xC0 and 0xC1 are excluded because they could only begin overlong forms of ASCII.
  if (lead >= 0xC2 && lead <= 0xDF && left >= 2 && IsContinuationByte(byteAt(1))) {
    return BmpChar{static_cast<char16_t>((lead & 0x1F) << 6 | (byteAt(1) & 0x3F)), 2};
  }
  if (lead < 0xE0 || lead > 0xEF || left < 3) return std::nullopt;
  const unsigned second = byteAt(1);
  const unsigned lowestSecond = lead == 0xE0 ? 0xA0 : 0x80;  // below: overlong
  const unsigned highestSecond = lead == 0xED ? 0x9F : 0xBF;  // above: surrogate
  if (second < lowestSecond || second > highestSecond || !IsContinuationByte(byteAt(2))) return std::nullopt;
  // E4 B8 AD gives 0x4000 | 0x0E00 | 0x2D = 0x4E2D.
  return BmpChar{static_cast<char16_t>((lead & 0x0F) << 12 | (second & 0x3F) << 6 | (byteAt(2) & 0x3F)), 3};
}

// Writes one to three bytes and returns the position after them; the caller provides the room.
char* WriteUtf8(char* out, char16_t codePoint) {
  if (codePoint < 0x80) {
    *out++ = static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    *out++ = static_cast<char>(0xC0 | codePoint >> 6);
    *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    *out++ = static_cast<char>(0xE0 | codePoint >> 12);
    *out++ = static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
    *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
  }
  return out;
}

std::string EncodeUtf8(char16_t codePoint) {
  char bytes[3];
  return std::string(bytes, WriteUtf8(bytes, codePoint));
}

// The one BMP character `utf8` consists of, if that is all it holds.
std::optional<char16_t> SingleBmpChar(std::string_view utf8) {
  if (utf8.empty()) return std::nullopt;
  const std::optional<BmpChar> decoded = DecodeBmpUtf8(utf8, 0);
  // Converter handles the two bytes of an unknown code separately and so returns at least two
  // characters for it. Its '?' is therefore not mistaken here for the meaning of the code.
  if (!decoded || decoded->length != utf8.size()) return std::nullopt;
  return decoded->codePoint;
}

// The two-byte GBK codes and the BMP characters iconv converts into each other, asked of iconv code by code.
// 0 in either table means "not covered": the text goes to iconv whole.
class DoubleByteTables {
 public:
  static const DoubleByteTables& Instance() {
    // The language runs this initialisation once, and other threads arriving meanwhile wait for
    // it. It asks iconv about 126 * 191 = 24066 codes, which makes the first call that needs the
    // tables slow.
    static const DoubleByteTables tables;
    return tables;
  }

  char16_t CodePointOf(unsigned lead, unsigned trail) const {
    // Also turns away the second byte of a four-byte GB18030 code, 0x30 to 0x39, which leaves such
    // text to iconv.
    if (lead < kFirstLead || lead > kLastLead || trail < kFirstTrail || trail > kLastTrail) return 0;
    return codePointByCode_[Index(lead, trail)];
  }

  std::uint16_t CodeOf(char16_t codePoint) const { return codeByCodePoint_[codePoint]; }

 private:
  static constexpr unsigned kFirstLead = 0x81;
  static constexpr unsigned kLastLead = 0xFE;
  static constexpr unsigned kFirstTrail = 0x40;
  static constexpr unsigned kLastTrail = 0xFE;
  static constexpr std::size_t kTrailCount = kLastTrail - kFirstTrail + 1;

  // Both bytes must already be in range, as the unsigned subtractions would wrap. For D6 D0 the
  // index is 85 * 191 + 144 = 16379.
  static std::size_t Index(unsigned lead, unsigned trail) { return (lead - kFirstLead) * kTrailCount + (trail - kFirstTrail); }

  DoubleByteTables() {
    for (unsigned lead = kFirstLead; lead <= kLastLead; ++lead) {
      for (unsigned trail = kFirstTrail; trail <= kLastTrail; ++trail) Learn(lead, trail);
    }
  }

  void Learn(unsigned lead, unsigned trail) {
    const std::string code{static_cast<char>(lead), static_cast<char>(trail)};
    const std::optional<char16_t> codePoint = SingleBmpChar(gbk_internal::GbkToUtf8ByIconv(code));
    if (!codePoint) return;
    codePointByCode_[Index(lead, trail)] = *codePoint;
    // Several codes may decode to one character; only the code iconv encodes it back to goes the other way.
    if (gbk_internal::Utf8ToGbkByIconv(EncodeUtf8(*codePoint)) == code) {
      // Lead byte high, trail byte low: D6 D0 is stored as 0xD6D0. A lead is at least 0x81, so no
      // real code collides with the 0 for "not covered".
      codeByCodePoint_[*codePoint] = static_cast<std::uint16_t>(lead << 8 | trail);
    }
  }

  std::array<char16_t, (kLastLead - kFirstLead + 1) * kTrailCount> codePointByCode_{};
  std::array<std::uint16_t, 0x10000> codeByCodePoint_{};
};

std::optional<std::string> GbkToUtf8ByTable(std::string_view gbk) {
  const DoubleByteTables& tables = DoubleByteTables::Instance();
  // A double-byte character takes at most three bytes in UTF-8.
  std::string utf8(gbk.size() + gbk.size() / 2, '\0');
  // Written through a raw pointer, so the size above must be a true upper bound: 'A' and one
  // double-byte character are 3 bytes, the buffer gets 3 + 1 = 4, and at most 1 + 3 are written.
  char* out = utf8.data();
  for (std::size_t pos = 0; pos < gbk.size();) {
    const auto lead = static_cast<unsigned char>(gbk[pos]);
    if (lead < 0x80) {
      *out++ = gbk[pos++];
      continue;
    }
    // A lead byte at the very end has no trail to read; iconv turns it into '?'.
    if (pos + 1 == gbk.size()) return std::nullopt;
    const char16_t codePoint = tables.CodePointOf(lead, static_cast<unsigned char>(gbk[pos + 1]));
    if (codePoint == 0) return std::nullopt;
    out = WriteUtf8(out, codePoint);
    pos += 2;
  }
  utf8.resize(static_cast<std::size_t>(out - utf8.data()));
  return utf8;
}

std::optional<std::string> Utf8ToGbkByTable(std::string_view utf8) {
  const DoubleByteTables& tables = DoubleByteTables::Instance();
  // No character takes more bytes in GBK than in UTF-8.
  std::string gbk(utf8.size(), '\0');
  char* out = gbk.data();
  for (std::size_t pos = 0; pos < utf8.size();) {
    const std::optional<BmpChar> decoded = DecodeBmpUtf8(utf8, pos);
    // Four-byte and malformed sequences end the attempt, and what was converted so far is dropped.
    if (!decoded) return std::nullopt;
    pos += decoded->length;
    if (decoded->codePoint < 0x80) {
      *out++ = static_cast<char>(decoded->codePoint);
      continue;
    }
    const std::uint16_t code = tables.CodeOf(decoded->codePoint);
    if (code == 0) return std::nullopt;
    *out++ = static_cast<char>(code >> 8);
    *out++ = static_cast<char>(code & 0xFF);
  }
  gbk.resize(static_cast<std::size_t>(out - gbk.data()));
  return gbk;
}

}  // namespace

namespace gbk_internal {

std::string GbkToUtf8ByIconv(std::string_view gbk) {
  // A descriptor carries conversion state, so two threads must not use one at the same time.
  thread_local Converter converter(kUtf8Charset, kGbkCharset);
  return converter.Convert(gbk);
}

std::string Utf8ToGbkByIconv(std::string_view utf8) {
  thread_local Converter converter(kGbkCharset, kUtf8Charset);
  return converter.Convert(utf8);
}

}  // namespace gbk_internal

std::size_t FindGbkChar(std::string_view text, char c, std::size_t from) {
  // Stepping by characters keeps a trail byte that equals `c` from matching, such as the 0x5C in
  // 81 5C, which is also the backslash. `from` must therefore be the start of a character.
  for (std::size_t pos = from; pos < text.size(); pos += GbkCharLength(text, pos)) {
    if (text[pos] == c) return pos;
  }
  return std::string_view::npos;
}

bool EndsWithLoneLeadByte(std::string_view text) {
  std::size_t last = 0;
  // The last byte alone cannot decide, since a trail may have the value of a lead: D6 D0 ends in a
  // complete character, D6 D0 D6 in a lone lead. Only a walk from the start tells them apart.
  for (std::size_t pos = 0; pos < text.size(); pos += GbkCharLength(text, pos)) last = pos;
  return !text.empty() && last == text.size() - 1 && IsGbkLeadByte(text[last]);
}

bool GbkEqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t pos = 0; pos < a.size();) {
    const std::size_t length = GbkCharLength(a, pos);
    // Double-byte characters are compared exactly; lowering their bytes would make 81 41 and 81 61
    // equal although they are different characters.
    const bool same =
        length > 1 ? a.substr(pos, length) == b.substr(pos, length) : AsciiLower(a[pos]) == AsciiLower(b[pos]);
    if (!same) return false;
    pos += length;
  }
  return true;
}

std::string GbkToUtf8(std::string_view gbk) {
  // ASCII is the same in both encodings, so such text, and empty text, does not cause the tables
  // to be built.
  if (IsAscii(gbk)) return std::string(gbk);
  if (std::optional<std::string> utf8 = GbkToUtf8ByTable(gbk)) return *std::move(utf8);
  return gbk_internal::GbkToUtf8ByIconv(gbk);
}

std::string Utf8ToGbk(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  if (std::optional<std::string> gbk = Utf8ToGbkByTable(utf8)) return *std::move(gbk);
  return gbk_internal::Utf8ToGbkByIconv(utf8);
}

}  // namespace win
