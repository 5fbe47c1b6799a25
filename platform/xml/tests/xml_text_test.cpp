/*
 * Pins down which byte sequences count as XML text and how text is escaped, one table for each.
 * The first sets accepted characters beside their nearest refused neighbours, such as U+FFFD and
 * U+FFFE, or U+10FFFF and the sequence just after it.
 */
#include <gtest/gtest.h>

#include <string>

#include "zylxml/XmlText.h"

namespace {

TEST(XmlText, CarriesWellFormedUtf8OfXmlCharactersOnly) {
  const struct {
    const char* name;
    // A std::string rather than a pointer, so that the NUL row keeps all three of its bytes; cut
    // at the NUL it would be "a" and pass.
    std::string utf8;
    bool carried;
  } cases[] = {
      {"empty", "", true},
      {"tab, line feed, carriage return", "\t\n\r", true},
      {"delete and a C1 control", "\x7F\xC2\x80", true},
      {"CJK", "\xE4\xB8\xAD\xE6\x96\x87", true},
      {"U+FFFD", "\xEF\xBF\xBD", true},
      {"beyond the basic plane", "\xF0\x9F\x98\x80", true},
      {"U+10FFFF", "\xF4\x8F\xBF\xBF", true},
      {"NUL", std::string("a\0b", 3), false},
      {"control character", "a\x01", false},
      {"escape", "\x1B", false},
      {"U+FFFE", "\xEF\xBF\xBE", false},
      {"U+FFFF", "\xEF\xBF\xBF", false},
      {"surrogate half", "\xED\xA0\x80", false},
      {"overlong slash", "\xC0\xAF", false},
      {"overlong three-byte", "\xE0\x80\xAF", false},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
      {"stray continuation byte", "a\x80", false},
      {"truncated sequence", "\xE4\xB8", false},
      {"GBK bytes", "\xD6\xD0", false},
  };
  for (const auto& c : cases) EXPECT_EQ(zylxml::IsXmlText(c.utf8), c.carried) << c.name;
}

}  // namespace

// The apostrophe stays as it is, since escaped attribute values are meant for double quotes.
TEST(XmlText, EscapesMarkupAndTheWhitespaceAParserWouldFold) {
  const struct {
    const char* text;
    const char* escaped;
  } cases[] = {
      {"", ""},
      {"plain 文字", "plain 文字"},
      {"a<b>&\"c\"'", "a&lt;b&gt;&amp;&quot;c&quot;'"},
      {"\t\n\r", "&#9;&#10;&#13;"},
  };
  for (const auto& c : cases) EXPECT_EQ(zylxml::EscapeXmlText(c.text), c.escaped) << c.text;
}
