#include "win/gbk.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

std::string Utf8(std::u8string_view text) { return std::string(text.begin(), text.end()); }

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
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      const std::string gbk{static_cast<char>(lead), static_cast<char>(trail)};
      const std::string utf8 = win::GbkToUtf8(gbk);
      ASSERT_EQ(utf8.find('?'), std::string::npos) << std::hex << lead << " " << trail;
      ASSERT_EQ(win::Utf8ToGbk(utf8), gbk) << std::hex << lead << " " << trail;
    }
  }
}

TEST(GbkConversion, CharacterOutsideGbkIsKeptNotLost) {
  const std::string emoji = Utf8(u8"a😀b");
  const std::string gbk = win::Utf8ToGbk(emoji);
  EXPECT_EQ(gbk.size(), 6u);
  EXPECT_EQ(win::GbkToUtf8(gbk), emoji);
}

TEST(GbkConversion, InvalidGbkBytesBecomeQuestionMarksAndConversionGoesOn) {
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

TEST(GbkText, LeadBytes) {
  EXPECT_FALSE(win::IsGbkLeadByte('A'));
  EXPECT_FALSE(win::IsGbkLeadByte('\x80'));
  EXPECT_TRUE(win::IsGbkLeadByte('\x81'));
  EXPECT_TRUE(win::IsGbkLeadByte('\xFE'));
  EXPECT_FALSE(win::IsGbkLeadByte('\xFF'));
}

TEST(GbkText, FindSkipsSecondBytesOfDoubleByteCharacters) {
  EXPECT_EQ(win::FindGbkChar("淺\\x", '\\'), 2u);
  EXPECT_EQ(win::FindGbkChar("淺", '\\'), std::string_view::npos);
  EXPECT_EQ(win::FindGbkChar("[盷]", ']'), 3u);  // 盷 ends in 0x5D
  EXPECT_EQ(win::FindGbkChar("a=b=c", '=', 2), 3u);
}

TEST(GbkText, CaseFoldsAsciiLettersOnly) {
  EXPECT_TRUE(win::GbkEqualsIgnoreCase("ConfigInfo", "CONFIGINFO"));
  EXPECT_TRUE(win::GbkEqualsIgnoreCase("中Key", "中KEY"));
  EXPECT_FALSE(win::GbkEqualsIgnoreCase("癆", "癮"));  // B0 41 and B0 61: differ in the case of a second byte
  EXPECT_FALSE(win::GbkEqualsIgnoreCase("key", "keys"));
  EXPECT_FALSE(win::GbkEqualsIgnoreCase("key", "kex"));
}

}  // namespace
