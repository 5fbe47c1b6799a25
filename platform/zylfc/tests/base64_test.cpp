// Base64 in MIME lines, as the modules put pictures and icons into their requests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zylfc/Base64.h"

namespace {

std::string Encode(const std::string& bytes) {
  // The cast changes only how the bytes are viewed. The length is passed separately, which lets
  // input with zero bytes through whole.
  return zylfc::Base64EncodeLines(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size()).GetString();
}

TEST(Base64Test, EncodesGroupsWithPadding) {
  const struct {
    const char* name;
    std::string bytes;
    std::string text;
  } cases[] = {
      {"nothing", "", ""},
      {"one byte", "A", "QQ=="},
      {"two bytes", "AB", "QUI="},
      {"three bytes", "ABC", "QUJD"},
      {"plus and slash", "\xfb\xff\xbf", "+/+/"},
      {"a zero byte", std::string("\0", 1), "AA=="},
  };
  for (const auto& c : cases) EXPECT_EQ(Encode(c.bytes), c.text) << c.name;
}

TEST(Base64Test, BreaksLinesAfter76CharactersWithCrLf) {
  std::string bytes;
  // 199 bytes are 66 groups of three and one byte over, so 67 * 4 = 268 characters ending in "==".
  // Three full lines of 76 leave 40 for the fourth.
  for (int i = 0; i < 199; ++i) bytes += static_cast<char>(i * 7);
  const std::string text = Encode(bytes);
  EXPECT_EQ(text.size(), 268u + 2 * 3) << "268 characters in four lines";
  EXPECT_EQ(text.find("\r\n"), 76u);
  // The second line starts at 78, after the two characters of the first break, and ends at 78 + 76
  // = 154.
  EXPECT_EQ(text.find("\r\n", 78), 154u);
  EXPECT_EQ(text.find("\r\n", 156), 232u);
  EXPECT_EQ(text.substr(text.size() - 2), "==") << "no line break after the last line";

  // 57 bytes make 19 groups, exactly 76 characters.
  EXPECT_EQ(Encode(std::string(57, 'x')).find("\r\n"), std::string::npos) << "exactly one line of 76";
  EXPECT_EQ(Encode(std::string(58, 'x')).find("\r\n"), 76u);
}

}  // namespace
