/*
 * Pins down how two static helpers treat HTML text: ClearHtmTag drops tags and comments and
 * decodes entities, while ReplaceHtmlTag decodes entities and leaves tags standing. Both answer a
 * null pointer with an empty string.
 */
#include <gtest/gtest.h>

#include "ticklon/ZylQorQQBaseFunction.h"

namespace {

// Tags must go before entities are decoded, otherwise the decoded <b> of the third row would be
// dropped as a tag. An entity counts only with its semicolon, so the closing &amp in the fourth
// row stays as written.
TEST(HtmlTextTest, ClearHtmTagLeavesThePlainText) {
  const struct {
    const char* name;
    const char* html;
    const char* text;
  } cases[] = {
      {"tags go", "<P><FONT color=#ff0000 size=3>你好</FONT></P>", "你好"},
      {"entities decoded", "a&lt;b&gt;c &amp; &quot;d&quot; &apos;e&apos;&nbsp;f", "a<b>c & \"d\" 'e' f"},
      {"decoded entities are no tags", "&lt;b&gt;bold&lt;/b&gt;", "<b>bold</b>"},
      {"unknown entity stays", "AT&T &copy; &amp", "AT&T &copy; &amp"},
      {"a > inside a quoted value", "<img src=\"a>b.bmp\" alt='x>y'>图", "图"},
      {"a quote that opens no value", "<p class=x'>甲</p>乙", "甲乙"},
      {"comments go", "前<!-- <b>注释</b> -->后", "前后"},
      {"a < that opens no tag is text", "1 < 2 and 3<4, <", "1 < 2 and 3<4, <"},
      {"a tag cut off at the end goes", "文字<img src=\"x", "文字"},
      {"an unclosed comment goes", "文字<!-- 还有", "文字"},
      {"GBK bytes that look like ASCII stay", "\x81<b>\x81\x3C", "\x81\x81<"},
      {"null", nullptr, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CZylQorQQBaseFunction::ClearHtmTag(c.html), c.text) << c.name;
  }
}

TEST(HtmlTextTest, ReplaceHtmlTagDecodesAPathAndKeepsTags) {
  EXPECT_EQ(CZylQorQQBaseFunction::ReplaceHtmlTag("C:\\图片\\a&amp;b&nbsp;c.bmp"), "C:\\图片\\a&b c.bmp");
  EXPECT_EQ(CZylQorQQBaseFunction::ReplaceHtmlTag("<img src=\"x&amp;y\">"), "<img src=\"x&y\">");
  EXPECT_EQ(CZylQorQQBaseFunction::ReplaceHtmlTag(nullptr), "");
}

}  // namespace
