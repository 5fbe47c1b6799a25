// Forum post texts: emotion codes that become pictures, and the attachment count checked against a post.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ticklon/ForumHtml.h"
#include "zyltest/TempRoot.h"

namespace {

// The picture's address is this text with the number and ".gif" put straight behind it, so the
// closing backslash is needed: [em1] gives C:\emotion\1.gif.
constexpr char kEmotionFolder[] = "C:\\emotion\\";

class EmotionsTest : public zyltest::TempRootTest {
 protected:
  EmotionsTest() : TempRootTest("ticklon_emotions") {}

  void SetUp() override {
    // A fatal failure inside the base's SetUp returns from that function alone; the macro makes
    // this one return too, before anything is created under root_.
    ASSERT_NO_FATAL_FAILURE(TempRootTest::SetUp());
    std::filesystem::create_directories(root_ / "c/emotion");
    // Number 2 gets no file, which the [em2] row relies on. Each stream is a temporary that closes
    // at the end of its statement, so the files are on disk before a test looks for them.
    for (const char* name : {"1.gif", "12.gif", "999.gif"}) std::ofstream(root_ / "c/emotion" / name) << "GIF89a";
  }
};

TEST_F(EmotionsTest, CodesInTextWithAPictureBecomePictures) {
  struct Case {
    const char* name;
    const char* html;
    const char* expected;
  };
  // [em01] stays text although 1.gif exists, so the digits are not simply read as the number 1. In
  // "1<2[em1]" a digit follows the "<", no tag opens, and the code behind it still counts as text.
  const Case cases[] = {
      {"one code", "hi[em1]", "hi<IMG src=\"C:\\emotion\\1.gif\" border=0>"},
      {"two codes side by side", "[em12][em999]",
       "<IMG src=\"C:\\emotion\\12.gif\" border=0><IMG src=\"C:\\emotion\\999.gif\" border=0>"},
      {"inside an element's text", "<p>[em1]</p>", "<p><IMG src=\"C:\\emotion\\1.gif\" border=0></p>"},
      {"no picture for the number", "[em2]", "[em2]"},
      {"leading zero", "[em01]", "[em01]"},
      {"zero", "[em0]", "[em0]"},
      {"too many digits", "[em1234]", "[em1234]"},
      {"no digits", "[em]", "[em]"},
      {"not closed", "[em1", "[em1"},
      {"upper case", "[EM1]", "[EM1]"},
      {"in an attribute", "<a href=\"x[em1]\">y</a>", "<a href=\"x[em1]\">y</a>"},
      {"in an attribute with a > inside quotes", "<a title=\"a>[em1]\">", "<a title=\"a>[em1]\">"},
      {"in a comment", "<!-- [em1] -->[em1]", "<!-- [em1] --><IMG src=\"C:\\emotion\\1.gif\" border=0>"},
      {"a < that opens no tag", "1<2[em1]", "1<2<IMG src=\"C:\\emotion\\1.gif\" border=0>"},
      // 0x81 0x5B is one GBK character whose second byte is "[": no code starts inside it.
      {"second byte of a double-byte character", "\x81[em1]", "\x81[em1]"},
      {"Chinese text around", "你好[em1]吗", "你好<IMG src=\"C:\\emotion\\1.gif\" border=0>吗"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ticklon::CheckEmotionsHtml(c.html, kEmotionFolder), c.expected);
  }
}

// A null text gives an empty string, while a null or missing folder gives the text back as it
// came.
TEST_F(EmotionsTest, NullTextsAndAMissingFolderChangeNothing) {
  EXPECT_EQ(ticklon::CheckEmotionsHtml(nullptr, kEmotionFolder), "");
  EXPECT_EQ(ticklon::CheckEmotionsHtml("[em1]", nullptr), "[em1]");
  EXPECT_EQ(ticklon::CheckEmotionsHtml("[em1]", "C:\\nowhere\\"), "[em1]");
}

TEST_F(EmotionsTest, APathWithMarkupCharactersIsEscapedInThePicture) {
  std::filesystem::create_directories(root_ / "c/a&\"b");
  std::ofstream(root_ / "c/a&\"b/1.gif") << "GIF89a";
  // The folder name goes into a quoted attribute, so a&"b must be written a&amp;&quot;b or its
  // quote would end the src value early.
  EXPECT_EQ(ticklon::CheckEmotionsHtml("[em1]", "C:\\a&\"b\\"), "<IMG src=\"C:\\a&amp;&quot;b\\1.gif\" border=0>");
}

TEST(CheckDtHtml, CountsTheAttachmentsTheTextDoesNotShow) {
  struct Case {
    const char* name;
    const char* content;
    const char* count;
    const char* expected;
  };
  // Ids are counted once each, whatever the case of the parameter's name: 17 shown twice takes "3"
  // to "2". The result stops at zero, so two ids against "1" give "0". A count that is empty,
  // signed, led by a blank or eleven digits long also becomes "0".
  const Case cases[] = {
      {"no pictures in the text", "<p>text</p>", "3", "3"},
      {"one shown", "<img src=\"/Qor_BBS/show.aspx/a.jpg?InfoDtID=17\">", "3", "2"},
      {"the same one twice", "<img src=\"show.aspx?InfoDtID=17\"><a href=\"show.aspx?infodtid=17\">", "3", "2"},
      {"two shown", "<img src=\"show.aspx?InfoDtID=17\"><img src=\"show.aspx?INFODTID=ab-9\">", "2", "0"},
      {"more shown than counted", "InfoDtID=1 InfoDtID=2", "1", "0"},
      {"an empty id", "<img src=\"show.aspx?InfoDtID=\">", "1", "1"},
      {"count not a number", "", "abc", "0"},
      {"negative count", "", "-2", "0"},
      {"count with a blank", "", " 2", "0"},
      {"count too long", "", "12345678901", "0"},
      {"empty count", "", "", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // CheckDtHtml writes its result into the string it is given, so each row needs its own copy.
    CString count = c.count;
    ticklon::CheckDtHtml(c.content, count);
    EXPECT_EQ(count, c.expected);
  }
  CString count = "2";
  // A null content leaves the count as it was.
  ticklon::CheckDtHtml(nullptr, count);
  EXPECT_EQ(count, "2");
}

}  // namespace
