#include "win/richedit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "classic_test_parent.h"
#include "win/gbk.h"

namespace {

using classic_test::ControlParent;

struct RtfCase {
  const char* name;
  std::string rtf;
  std::string text;
};

TEST(RtfToText, ReadsTheTextOfTheDocument) {
  const RtfCase cases[] = {
      {"plain text", "{\\rtf1 Hello}", "Hello"},
      {"input that is not RTF", "just text {\\b}", "just text {\\b}"},
      {"tables in the header",
       "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce;}}"
       "{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs24 Hi}",
       "Hi"},
      {"escapes are GBK bytes", "{\\rtf1 \\'d6\\'d0\\'ce\\'c4}", "中文"},
      {"raw GBK bytes", "{\\rtf1 中文}", "中文"},
      {"paragraphs and lines", "{\\rtf1 a\\par b\\line c\\par\r\n}", "a\r\nb\r\nc\r\n"},
      {"tabs and escaped specials", "{\\rtf1 a\\tab b\\\\c\\{d\\}}", "a\tb\\c{d}"},
      {"nested groups", "{\\rtf1 a{\\b bold{\\i both}}c}", "aboldbothc"},
      {"optional destinations", "{\\rtf1 a{\\*\\generator Writer;}b{\\*\\unknown x{y}}c}", "abc"},
      {"a field shows its result", "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt link}}}", "link"},
      {"a picture", "{\\rtf1 a{\\pict\\wmetafile8 0102ab}b}", "ab"},
      {"unicode with its stand-in", "{\\rtf1 \\u20013?x}", "中x"},
      {"two stand-ins", "{\\rtf1\\uc2 \\u20013\\'d6\\'d0x}", "中x"},
      {"a negative code", "{\\rtf1 \\u-28711?}", "这"},
      {"a surrogate pair", "{\\rtf1 \\u-10179?\\u-8704?}", win::Utf8ToGbk("\xF0\x9F\x98\x80")},
      {"binary data", "{\\rtf1 a\\bin3 {}xb}", "ab"},
      {"text after the document", "{\\rtf1 a}b}", "a"},
  };
  for (const auto& c : cases) EXPECT_EQ(win::RtfToText(c.rtf), c.text) << c.name;
}

TEST(RtfToText, MalformedInputGivesTheTextReadSoFar) {
  const RtfCase cases[] = {
      {"cut inside an escape", "{\\rtf1 abc\\'4", "abc"},
      {"cut after a backslash", "{\\rtf1 abc\\", "abc"},
      {"groups left open", "{\\rtf1 a{b{c", "abc"},
      {"a bad hex escape", "{\\rtf1 a\\'zzb}", "azzb"},
      {"a huge binary length", "{\\rtf1 a\\bin99999999999999 bcd}", "a"},
      {"a code out of range", "{\\rtf1 \\u9999999999999999999 ?x}", "x"},
      {"a very long control word", "{\\rtf1 \\" + std::string(10000, 'a') + " x}", "x"},
      {"deep nesting", "{\\rtf1 " + std::string(100000, '{') + "deep", "deep"},
      {"closing braces only", "{\\rtf1 a}}}}}", "a"},
      {"a lone high surrogate", "{\\rtf1 \\u-10179?b}", "b"},
  };
  for (const auto& c : cases) EXPECT_EQ(win::RtfToText(c.rtf), c.text) << c.name;
}

TEST(RtfToText, ReadsBackWhatTextToRtfWrites) {
  const std::string text = "第一行 {braces} \\ back\r\n\tsecond\r\n";
  const std::string rtf = win::TextToRtf(text);
  EXPECT_TRUE(std::all_of(rtf.begin(), rtf.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
  EXPECT_EQ(win::RtfToText(rtf), text);
  EXPECT_EQ(win::RtfToText(win::TextToRtf("a\nb")), "a\r\nb");
}

// A stream over a string, for EM_STREAMIN and EM_STREAMOUT, handing out at most `chunk` bytes a call.
struct StringStream {
  std::string bytes;
  std::size_t read = 0;
  LONG chunk = 7;
  DWORD failAfter = 0;  // answer this error after the first call when nonzero
  int calls = 0;

  static DWORD In(DWORD_PTR cookie, BYTE* buffer, LONG size, LONG* done) {
    auto& stream = *reinterpret_cast<StringStream*>(cookie);
    if (stream.failAfter && stream.calls++ > 0) return stream.failAfter;
    const auto count = std::min<std::size_t>(
        {stream.bytes.size() - stream.read, static_cast<std::size_t>(size), static_cast<std::size_t>(stream.chunk)});
    std::memcpy(buffer, stream.bytes.data() + stream.read, count);
    stream.read += count;
    *done = static_cast<LONG>(count);
    return 0;
  }
  static DWORD Out(DWORD_PTR cookie, BYTE* buffer, LONG size, LONG* done) {
    reinterpret_cast<StringStream*>(cookie)->bytes.append(reinterpret_cast<char*>(buffer),
                                                          static_cast<std::size_t>(size));
    *done = size;
    return 0;
  }
};

class RichEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_edit.Create(WS_VISIBLE | ES_MULTILINE, RECT{0, 0, 200, 100}, &m_parent, classic_test::kControlId));
  }
  long StreamIn(StringStream& stream, WPARAM format, DWORD* error = nullptr) {
    EDITSTREAM record{reinterpret_cast<DWORD_PTR>(&stream), 0, &StringStream::In};
    const long read = m_edit.StreamIn(static_cast<int>(format), record);
    if (error) *error = record.dwError;
    return read;
  }
  std::string Text() const {
    CString text;
    m_edit.GetTextRange(0, -1, text);
    return text.GetString();
  }

  ControlParent m_parent;
  CRichEditCtrl m_edit;
};

TEST_F(RichEditTest, StreamsRichTextInAsTextAndOutAgain) {
  StringStream in{"{\\rtf1\\ansi \\'d6\\'d0\\'ce\\'c4\\par second}"};
  EXPECT_EQ(StreamIn(in, SF_RTF), 12);
  EXPECT_EQ(Text(), "中文\r\nsecond");
  EXPECT_EQ(m_edit.GetLineCount(), 2);
  EXPECT_FALSE(m_edit.GetModify());

  m_edit.SetSel(4, 4);
  StringStream plain{" and {text}"};
  StreamIn(plain, SF_TEXT | SFF_SELECTION);
  EXPECT_EQ(Text(), "中文 and {text}\r\nsecond");

  StringStream out;
  EDITSTREAM record{reinterpret_cast<DWORD_PTR>(&out), 0, &StringStream::Out};
  EXPECT_EQ(m_edit.StreamOut(SF_RTF, record), static_cast<long>(win::TextToRtf(Text()).size()));
  EXPECT_EQ(win::RtfToText(out.bytes), Text());
  EXPECT_EQ(m_edit.SendMessage(EM_STREAMIN, SF_TEXT, 0), 0) << "no stream record";
  EDITSTREAM noCallback{0, 0, nullptr};
  EXPECT_EQ(m_edit.StreamIn(SF_TEXT, noCallback), 0);
  EXPECT_EQ(Text(), "中文 and {text}\r\nsecond") << "nothing was lost";
}

TEST_F(RichEditTest, AStreamErrorKeepsWhatCameAndTheLimitHolds) {
  StringStream failing{"0123456789", 0, 4, 5};
  DWORD error = 0;
  StreamIn(failing, SF_TEXT, &error);
  EXPECT_EQ(error, 5u);
  EXPECT_EQ(Text(), "0123");

  m_edit.LimitText(5);
  StringStream longer{"一二三四"};
  StreamIn(longer, SF_TEXT);
  EXPECT_EQ(Text(), "一二") << "cut at the limit on a character boundary";
  m_edit.LimitText(0);
  EXPECT_EQ(m_edit.GetLimitText(), 65536);
}

TEST_F(RichEditTest, ChangeNotificationsFollowTheEventMask) {
  m_edit.SendMessage(WM_CHAR, 'a');
  EXPECT_EQ(m_edit.SetEventMask(ENM_CHANGE), ENM_NONE);
  m_edit.SendMessage(WM_CHAR, 'b');
  EXPECT_EQ(m_parent.Take(), (std::vector<UINT>{EN_CHANGE}));

  CHARFORMAT format{};
  format.cbSize = sizeof(format);
  format.dwMask = CFM_COLOR;
  format.crTextColor = RGB(200, 0, 0);
  EXPECT_TRUE(m_edit.SetDefaultCharFormat(format));
  CHARFORMAT got{};
  got.cbSize = sizeof(got);
  EXPECT_EQ(m_edit.GetDefaultCharFormat(got) & CFM_COLOR, CFM_COLOR);
  EXPECT_EQ(got.crTextColor, RGB(200, 0, 0));
  format.cbSize = 4;
  EXPECT_FALSE(m_edit.SetDefaultCharFormat(format)) << "a record too small";
  EXPECT_EQ(m_edit.SetBackgroundColor(FALSE, RGB(0, 0, 80)), GetSysColor(COLOR_WINDOW));
  const auto picture = win::RenderWindow(m_edit.m_hWnd);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->Pixel(150, 80), RGB(0, 0, 80));
}

}  // namespace
