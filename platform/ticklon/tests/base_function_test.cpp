/*
 * Checks how CZylQorQQBaseFunction reads yes-or-no answers and escapes texts for XML, null input
 * included.
 */
#include <gtest/gtest.h>

#include "ticklon/ZylQorQQBaseFunction.h"

TEST(BaseFunctionTest, BooleansOfAnswers) {
  const struct {
    const char* value;
    BOOL expected;
  } cases[] = {
      {"true", TRUE}, {"TRUE", TRUE}, {"True", TRUE}, {"1", TRUE},   {"-3", TRUE},    {"false", FALSE},
      {"0", FALSE},   {"", FALSE},    {nullptr, FALSE}, {"yes", FALSE}, {"1x", FALSE}, {" true", FALSE},
  };
  // "1x" is false because a number must fill the whole text, and " true" because the word is
  // compared without skipping blanks.
  for (const auto& c : cases) {
    EXPECT_EQ(CZylQorQQBaseFunction::IsGetValueBOOL(c.value), c.expected) << (c.value ? c.value : "(null)");
  }
}

TEST(BaseFunctionTest, TextsEscapedForXml) {
  EXPECT_EQ(CZylQorQQBaseFunction::ChangeToXML(R"(C:\a&b\<x>"y"'z'.txt)"),
            R"(C:\a&amp;b\&lt;x&gt;&quot;y&quot;&apos;z&apos;.txt)");
  // Only the five XML characters are replaced, so other bytes pass unchanged.
  EXPECT_EQ(CZylQorQQBaseFunction::ChangeToXML("文件.bmp"), "文件.bmp");
  EXPECT_EQ(CZylQorQQBaseFunction::ChangeToXML(nullptr), "");
}
