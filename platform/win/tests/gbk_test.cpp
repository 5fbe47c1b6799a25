/*
 * Checks conversion between GBK and UTF-8, and the functions that walk, cut, search and compare
 * GBK text by character. Fixed texts show the expected results, and then large sweeps compare the
 * converters with plain iconv routines, which serve as the reference. Walking and converting must
 * agree on which bytes form a character, so one test ties the two together. Plain literals with
 * Chinese text have to be compiled to GBK bytes and u8 literals to UTF-8, or the expectations do
 * not hold.
 */
#include "win/gbk.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/gbk_iconv.h"
#include "zyltest/Utf8.h"

namespace {

using zyltest::Utf8;

struct RoundTripCase {
  const char* gbk;
  std::u8string_view utf8;
};

TEST(GbkConversion, GbkTextRoundTripsThroughUtf8) {
  const RoundTripCase cases[] = {
      {"", u8""},
      {"plain ASCII 123", u8"plain ASCII 123"},
      {"中文", u8"中文"},
      {"ab中c文d", u8"ab中c文d"},
      {"委托交易（全角）", u8"委托交易（全角）"},
      {"淺\\", u8"淺\\"},  // second byte of the first character is 0x5C
  };
  for (const RoundTripCase& c : cases) {
    EXPECT_EQ(win::GbkToUtf8(c.gbk), Utf8(c.utf8)) << c.gbk;
    EXPECT_EQ(win::Utf8ToGbk(Utf8(c.utf8)), c.gbk) << c.gbk;
  }
}

TEST(GbkConversion, EveryDoubleByteCharacterRoundTrips) {
  // Lead bytes run from 0x81 to 0xFE and second bytes from 0x40 to 0xFE without 0x7F, which makes
  // 126 * 190 = 23940 pairs.
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      const std::string gbk{static_cast<char>(lead), static_cast<char>(trail)};
      const std::string utf8 = win::GbkToUtf8(gbk);
      // A question mark marks a byte that could not be converted. None can come from the input
      // itself, because '?' is 0x3F and lies below both ranges.
      ASSERT_EQ(utf8.find('?'), std::string::npos) << std::hex << lead << " " << trail;
      ASSERT_EQ(win::Utf8ToGbk(utf8), gbk) << std::hex << lead << " " << trail;
    }
  }
}

TEST(GbkConversion, CharacterOutsideGbkIsKeptNotLost) {
  const std::string emoji = Utf8(u8"a😀b");
  const std::string gbk = win::Utf8ToGbk(emoji);
  // The emoji has no two-byte code and becomes a four-byte GB18030 sequence, so the size is 1 + 4
  // + 1.
  EXPECT_EQ(gbk.size(), 6u);
  EXPECT_EQ(win::GbkToUtf8(gbk), emoji);
}

TEST(GbkConversion, InvalidGbkBytesBecomeQuestionMarksAndConversionGoesOn) {
  // A hex escape swallows every hex digit after it, so "\xFF" and "b" are separate literals;
  // joined, the b would become part of the number. In the last row only 0xD6 is replaced, and the
  // blank after it survives.
  const struct {
    std::string_view gbk;
    std::u8string_view utf8;
  } cases[] = {
      {"\x80", u8"?"},
      {"a\xFF" "b", u8"a?b"},
      {"中\x80文", u8"中?文"},
      {"ab\xD6", u8"ab?"},  // lead byte cut off at the end
      {"\xD6 x", u8"? x"},  // lead byte followed by a byte that can't follow it
  };
  for (const auto& c : cases) EXPECT_EQ(win::GbkToUtf8(c.gbk), Utf8(c.utf8)) << c.gbk;
}

TEST(GbkConversion, InvalidUtf8BytesBecomeQuestionMarksAndConversionGoesOn) {
  // Each rejected byte gives its own question mark, not each sequence: the cut-off E4 B8 gives two
  // and the surrogate ED A0 80 gives three.
  const struct {
    std::string_view utf8;
    std::string_view gbk;
  } cases[] = {
      {"\xC0\xAF", "??"},       // overlong '/'
      {"\xED\xA0\x80", "???"},  // surrogate
      {"a\xE4\xB8", "a??"},     // truncated sequence
      {"x\xFFy", "x?y"},
  };
  for (const auto& c : cases) EXPECT_EQ(win::Utf8ToGbk(c.utf8), c.gbk) << c.utf8;
}

TEST(GbkConversion, EveryPairOfBytesConvertsAsIconvAloneDoes) {
  // The 65536 pairs take in two single characters, double-byte characters, lead bytes with a wrong
  // follower and, read as UTF-8, sequences that break off early.
  for (unsigned first = 0; first <= 0xFF; ++first) {
    for (unsigned second = 0; second <= 0xFF; ++second) {
      const std::string pair{static_cast<char>(first), static_cast<char>(second)};
      ASSERT_EQ(win::GbkToUtf8(pair), win::gbk_internal::GbkToUtf8ByIconv(pair)) << std::hex << first << " " << second;
      ASSERT_EQ(win::Utf8ToGbk(pair), win::gbk_internal::Utf8ToGbkByIconv(pair)) << std::hex << first << " " << second;
    }
  }
}

// Encodes a code point in one to three bytes, so it must not exceed 0xFFFF. For example U+4E2D
// gives 0xE0 | 4, 0x80 | 0x38 and 0x80 | 0x2D, that is E4 B8 AD.
std::string Utf8Of(std::uint32_t codePoint) {
  if (codePoint < 0x80) return {static_cast<char>(codePoint)};
  if (codePoint < 0x800) {
    return {static_cast<char>(0xC0 | codePoint >> 6), static_cast<char>(0x80 | (codePoint & 0x3F))};
  }
  return {static_cast<char>(0xE0 | codePoint >> 12), static_cast<char>(0x80 | (codePoint >> 6 & 0x3F)),
          static_cast<char>(0x80 | (codePoint & 0x3F))};
}

TEST(GbkConversion, EveryBasicPlaneCharacterConvertsAsIconvAloneDoes) {
  for (std::uint32_t codePoint = 0x80; codePoint <= 0xFFFF; ++codePoint) {
    // Surrogates are not characters and have no valid UTF-8 form.
    if (codePoint >= 0xD800 && codePoint <= 0xDFFF) continue;
    const std::string utf8 = Utf8Of(codePoint);
    ASSERT_EQ(win::Utf8ToGbk(utf8), win::gbk_internal::Utf8ToGbkByIconv(utf8)) << std::hex << codePoint;
  }
}

TEST(GbkConversion, MixedTextsConvertAsIconvAloneDoes) {
  const std::string fourByteSequence = win::Utf8ToGbk(Utf8(u8"😀"));
  // These texts mix valid runs with broken bytes, so a converter that handles plain stretches in
  // its own way must still return to the right place after each one. The substr leaves three of
  // four bytes of a sequence, and the explicit length 5 keeps the text from ending at the embedded
  // NUL.
  const std::string gbkTexts[] = {
      "ab中c文d",
      "委托交易（全角）" + fourByteSequence + "tail",
      "中\x80文\xFF" "x\xD6",
      "\xD6 x中",
      "行情" + fourByteSequence.substr(0, 3),
      std::string("中\0文", 5),
  };
  for (const std::string& gbk : gbkTexts) {
    // The result is fed back the other way, so text that already holds replacement marks is
    // compared too.
    const std::string utf8 = win::GbkToUtf8(gbk);
    EXPECT_EQ(utf8, win::gbk_internal::GbkToUtf8ByIconv(gbk)) << gbk;
    EXPECT_EQ(win::Utf8ToGbk(utf8), win::gbk_internal::Utf8ToGbkByIconv(utf8)) << gbk;
  }
  const std::string utf8Texts[] = {
      Utf8(u8"ab中c文d😀"),
      Utf8(u8"委托µ交易"),  // the micro sign is a four-byte sequence in GB18030
      Utf8(u8"中文") + "\xC0\xAF\xED\xA0\x80" + Utf8(u8"行情") + "\xE4\xB8",
      Utf8(u8"\uFEFF中文\uFFFF"),
  };
  for (const std::string& utf8 : utf8Texts) {
    EXPECT_EQ(win::Utf8ToGbk(utf8), win::gbk_internal::Utf8ToGbkByIconv(utf8)) << utf8;
  }
}

TEST(GbkText, LeadBytes) {
  // The lead byte range is probed at both ends: 0x80 and 0xFF lie just outside it.
  EXPECT_FALSE(win::IsGbkLeadByte('A'));
  EXPECT_FALSE(win::IsGbkLeadByte('\x80'));
  EXPECT_TRUE(win::IsGbkLeadByte('\x81'));
  EXPECT_TRUE(win::IsGbkLeadByte('\xFE'));
  EXPECT_FALSE(win::IsGbkLeadByte('\xFF'));
}

// The characters a walk over the text finds.
std::vector<std::string_view> Characters(std::string_view text) {
  std::vector<std::string_view> characters;
  // The loop ends only because GbkCharLength gives at least 1 at every position, even for a lead
  // byte that closes the text.
  for (std::size_t pos = 0; pos < text.size(); pos += win::GbkCharLength(text, pos)) {
    characters.push_back(text.substr(pos, win::GbkCharLength(text, pos)));
  }
  return characters;
}

TEST(GbkText, WalksByCharacter) {
  // The expected characters below hold views into this string, so it must live as long as the
  // table.
  const std::string fourByteSequence = win::Utf8ToGbk(Utf8(u8"😀"));
  // A lead byte without a fitting second byte counts as a character of one byte, which leaves the
  // next byte to be seen for itself. In the last row 81 30 81 starts like a four-byte sequence,
  // but the slash (0x2F) is no digit, so the bytes are split.
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string_view> characters;
  } cases[] = {
      {"double-byte characters", "a中\\", {"a", "中", "\\"}},
      {"second byte that looks like a separator", "淺\\", {"淺", "\\"}},
      {"lead byte before a separator", "\x81/x", {"\x81", "/", "x"}},
      {"lead byte before a blank", "\x81 ", {"\x81", " "}},
      {"lead byte before 0x7F", "\x81\x7F", {"\x81", "\x7F"}},
      {"lead byte before 0xFF", "\x81\xFF", {"\x81", "\xFF"}},
      {"lead byte before NUL", std::string("\x81\0", 2), {"\x81", std::string_view("\0", 1)}},
      {"lead byte at the end", "a\x81", {"a", "\x81"}},
      {"four-byte sequence", "a" + fourByteSequence + "b", {"a", fourByteSequence, "b"}},
      {"lead byte and digit, not four bytes", "\x81" "0\x81/", {"\x81", "0", "\x81", "/"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Characters(c.text), c.characters) << c.name;
}

TEST(GbkText, FirstCharactersNeverEndInsideOne) {
  // The count is in characters, not bytes: three characters of the mixed row are 1 + 2 + 1 = 4
  // bytes.
  const struct {
    const char* name;
    std::string_view text;
    std::size_t count;
    std::string_view first;
  } cases[] = {
      {"fewer characters than asked", "a中", 5, "a中"},
      {"cut after a double-byte character", "中文b", 1, "中"},
      {"mixed", "a中b文", 3, "a中b"},
      {"none asked", "中", 0, ""},
      {"lead byte at the end", "a\x81", 2, "a\x81"},
  };
  for (const auto& c : cases) EXPECT_EQ(win::FirstGbkChars(c.text, c.count), c.first) << c.name;
}

// A byte the walk does not pair with the lead byte before it is also converted on its own, so a separator the
// walk sees is the separator the Linux name gets.
TEST(GbkText, WalkAndConverterAgreeOnEveryPairOfBytes) {
  // Bytes below 0x80 are ASCII and never start a pair, so the sweep begins at 0x80.
  for (unsigned first = 0x80; first <= 0xFF; ++first) {
    for (unsigned second = 0; second <= 0xFF; ++second) {
      const std::string pair{static_cast<char>(first), static_cast<char>(second)};
      const std::string utf8 = win::GbkToUtf8(pair);
      // Where the walk takes two bytes, the converter must find a real character. Where it takes
      // one, converting the pair at once must equal converting its bytes separately.
      if (win::GbkCharLength(pair, 0) == 2) {
        ASSERT_EQ(utf8.find('?'), std::string::npos) << std::hex << first << " " << second;
      } else {
        const std::string eachOnItsOwn = win::GbkToUtf8(pair.substr(0, 1)) + win::GbkToUtf8(pair.substr(1));
        ASSERT_EQ(utf8, eachOnItsOwn) << std::hex << first << " " << second;
      }
    }
  }
}

TEST(GbkText, LoneLeadByteAtTheEnd) {
  EXPECT_TRUE(win::EndsWithLoneLeadByte("Con\x81"));
  // The last byte alone does not decide this: 中 is D6 D0, and D0 could itself be a lead byte. Only
  // a walk from the start tells the two cases apart.
  EXPECT_TRUE(win::EndsWithLoneLeadByte("中\x81"));
  EXPECT_FALSE(win::EndsWithLoneLeadByte("中"));
  EXPECT_FALSE(win::EndsWithLoneLeadByte("\x81 "));
  EXPECT_FALSE(win::EndsWithLoneLeadByte(""));
}

// Positions are byte offsets. In the third check the bracket is byte 0, the character bytes 1 and
// 2, and the closing bracket byte 3.
TEST(GbkText, FindSkipsSecondBytesOfDoubleByteCharacters) {
  EXPECT_EQ(win::FindGbkChar("淺\\x", '\\'), 2u);
  EXPECT_EQ(win::FindGbkChar("淺", '\\'), std::string_view::npos);
  EXPECT_EQ(win::FindGbkChar("[盷]", ']'), 3u);  // 盷 ends in 0x5D
  EXPECT_EQ(win::FindGbkChar("a=b=c", '=', 2), 3u);
  EXPECT_EQ(win::FindGbkChar("\x81/x", '/'), 1u);  // a lead byte never takes a separator for its second byte
}

TEST(GbkText, CaseFoldsAsciiLettersOnly) {
  EXPECT_TRUE(win::GbkEqualsIgnoreCase("ConfigInfo", "CONFIGINFO"));
  EXPECT_TRUE(win::GbkEqualsIgnoreCase("中Key", "中KEY"));
  EXPECT_FALSE(win::GbkEqualsIgnoreCase("癆", "癮"));  // B0 41 and B0 61: differ in the case of a second byte
  EXPECT_FALSE(win::GbkEqualsIgnoreCase("key", "keys"));
  EXPECT_FALSE(win::GbkEqualsIgnoreCase("key", "kex"));
}

}  // namespace
