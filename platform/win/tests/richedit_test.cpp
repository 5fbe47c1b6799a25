/*
 * Checks how RTF is turned into GBK text with link ranges, and how a rich edit control streams,
 * limits and colours its text and reports changes and links. The first tests call the converters
 * directly, mostly over tables of input and expected output. The later ones create a real control
 * under a parent that collects its notifications, feed it through the callbacks of a string-backed
 * stream, and then read the text back or click at character positions. Offsets count bytes, so a
 * Chinese character takes two. The link tests depend on order: the event mask has to ask for links
 * before a click can be told to the parent.
 */
#include "win/richedit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "classic_test_parent.h"
#include "win/gbk.h"
#include "win/input.h"

namespace {

using classic_test::ControlParent;

// One conversion: the RTF given, the text expected, and a name that is printed when they differ.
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
  // A failed EXPECT lets the loop go on, so one run reports every case that differs.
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

// A conversion that also expects link ranges. A range holds the offset of its first byte and the
// offset just past its last one, both counted in the converted text and not in the RTF.
struct LinkCase {
  const char* name;
  std::string rtf;
  std::string text;
  std::vector<win::TextRange> links;
};

TEST(ReadRtf, HyperlinkFieldsMakeLinksOfTheirResults) {
  // Its visible result is "here", four bytes long; the instruction with the address adds nothing
  // to the text.
  const std::string field = "{\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt here}}";
  // In the first case "see " takes bytes 0 to 3, so the link is {4, 8}. In the second the GBK
  // character takes two bytes and the paragraph's \r\n two more, which again gives 4. The keyword
  // must be the whole word HYPERLINK in either case of letters, and it does not count inside an
  // optional group of the instruction. An empty result makes no link, while a result cut off by
  // the end of input is closed there.
  const LinkCase cases[] = {
      {"a hyperlink field", "{\\rtf1 see " + field + " now}", "see here now", {{4, 8}}},
      {"after a paragraph and GBK escapes", "{\\rtf1 \\'d6\\'d0\\par " + field + "}", "中\r\nhere", {{4, 8}}},
      {"an instruction in a group, in lower case",
       "{\\rtf1 {\\field{\\*\\fldinst { hyperlink \"x\"}}{\\fldrslt {\\b a}b}}}", "ab", {{0, 2}}},
      {"two links", "{\\rtf1 " + field + "-" + field + "}", "here-here", {{0, 4}, {5, 9}}},
      {"another field", "{\\rtf1 {\\field{\\*\\fldinst PAGE}{\\fldrslt 3}}}", "3", {}},
      {"a longer word", "{\\rtf1 {\\field{\\*\\fldinst HYPERLINKS}{\\fldrslt 3}}}", "3", {}},
      {"an empty result", "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt }}}", "", {}},
      {"an optional group inside the instruction",
       "{\\rtf1 {\\field{\\*\\fldinst {\\*\\datafield HYPERLINK}PAGE}{\\fldrslt 3}}}", "3", {}},
      {"input ending inside the result", "{\\rtf1 a{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt bc", "abc", {{1, 3}}},
      {"plain text has none", "HYPERLINK x", "HYPERLINK x", {}},
  };
  for (const LinkCase& c : cases) {
    const win::RtfDocument document = win::ReadRtf(c.rtf);
    EXPECT_EQ(document.text, c.text) << c.name;
    EXPECT_EQ(document.links, c.links) << c.name;
  }
}

// The address in the first case starts at 4 and is 16 bytes long, hence {4, 20}, with the
// sentence's full stop left out. In the last case 0x81 is a GBK lead byte that takes the h as its
// second byte, so a plain byte search would find an address that is not there.
TEST(FindWebAddresses, FindsHttpAddressesOnCharacterBoundaries) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<win::TextRange> addresses;
  };
  const Case cases[] = {
      {"without the full stop after it", "see http://a.b/c?d=1. next", {{4, 20}}},
      {"secure, in capitals, in brackets", "<HTTPS://X.Y>", {{1, 12}}},
      {"up to a Chinese character", "网址http://a.cn，好", {{4, 15}}},
      {"two", "http://a https://b", {{0, 8}, {9, 18}}},
      {"a scheme alone", "http:// x", {}},
      {"no scheme", "www.a.b", {}},
      {"a scheme whose h is a double-byte character's second byte", "\x81http://x", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(win::FindWebAddresses(c.text), c.addresses) << c.name;
}

TEST(RtfToText, ReadsBackWhatTextToRtfWrites) {
  const std::string text = "第一行 {braces} \\ back\r\n\tsecond\r\n";
  const std::string rtf = win::TextToRtf(text);
  // The RTF written must be 7-bit, so the Chinese characters have to be written as escapes and not
  // as raw bytes.
  EXPECT_TRUE(std::all_of(rtf.begin(), rtf.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
  EXPECT_EQ(win::RtfToText(rtf), text);
  // A lone \n comes back as \r\n because a paragraph end is read as both characters.
  EXPECT_EQ(win::RtfToText(win::TextToRtf("a\nb")), "a\r\nb");
}

// A stream over a string, for EM_STREAMIN and EM_STREAMOUT, handing out at most `chunk` bytes a call.
struct StringStream {
  std::string bytes;
  std::size_t read = 0;
  LONG chunk = 7;
  DWORD failAfter = 0;  // answer this error after the first call when nonzero
  // Counted only when failAfter is set, because the check in In stops at a zero failAfter before
  // it reaches the increment.
  int calls = 0;

  // Matches the callback type of EDITSTREAM; the cookie carries the address of the StringStream.
  // Returning 0 with *done at 0 tells the reader that the stream has ended.
  static DWORD In(DWORD_PTR cookie, BYTE* buffer, LONG size, LONG* done) {
    auto& stream = *reinterpret_cast<StringStream*>(cookie);
    // The first call finds calls at 0 and delivers its bytes; the second finds 1 and returns the
    // error without touching the buffer.
    if (stream.failAfter && stream.calls++ > 0) return stream.failAfter;
    // The smallest of what is left, what the buffer holds and the chunk. It becomes 0 once
    // everything has been read.
    const auto count = std::min<std::size_t>(
        {stream.bytes.size() - stream.read, static_cast<std::size_t>(size), static_cast<std::size_t>(stream.chunk)});
    std::memcpy(buffer, stream.bytes.data() + stream.read, count);
    stream.read += count;
    *done = static_cast<LONG>(count);
    return 0;
  }
  // Takes whatever it is offered and reports it all as written, so the chunk limit plays no part
  // here.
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
    // A fatal failure in SetUp keeps the test body from running against a control that was not
    // created.
    ASSERT_TRUE(m_edit.Create(WS_VISIBLE | ES_MULTILINE, RECT{0, 0, 200, 100}, &m_parent, classic_test::kControlId));
  }
  // Streams in through the In callback and returns the control's count. The error comes back in
  // the record, so it has to be read after the call.
  long StreamIn(StringStream& stream, WPARAM format, DWORD* error = nullptr) {
    EDITSTREAM record{reinterpret_cast<DWORD_PTR>(&stream), 0, &StringStream::In};
    const long read = m_edit.StreamIn(static_cast<int>(format), record);
    if (error) *error = record.dwError;
    return read;
  }
  // The range from 0 to -1 stands for the whole text.
  std::string Text() const {
    CString text;
    m_edit.GetTextRange(0, -1, text);
    return text.GetString();
  }

  // Declared before m_edit because members are destroyed in reverse order: the control goes first,
  // while its parent still exists.
  ControlParent m_parent;
  CRichEditCtrl m_edit;
};

TEST_F(RichEditTest, StreamsRichTextInAsTextAndOutAgain) {
  StringStream in{"{\\rtf1\\ansi \\'d6\\'d0\\'ce\\'c4\\par second}"};
  // The count is of text bytes, not RTF bytes: 4 for 中文, 2 for \r\n and 6 for "second".
  EXPECT_EQ(StreamIn(in, SF_RTF), 12);
  EXPECT_EQ(Text(), "中文\r\nsecond");
  EXPECT_EQ(m_edit.GetLineCount(), 2);
  EXPECT_FALSE(m_edit.GetModify());

  // Offset 4 is just behind the two double-byte characters. With SFF_SELECTION the stream goes in
  // at this empty selection instead of replacing the text.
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
  // Chunks of 4 bytes and error 5 from the second call on: "0123" arrives, then the stream fails
  // and the six other bytes never come.
  StringStream failing{"0123456789", 0, 4, 5};
  DWORD error = 0;
  StreamIn(failing, SF_TEXT, &error);
  EXPECT_EQ(error, 5u);
  EXPECT_EQ(Text(), "0123");

  // The new text is 8 bytes long. A cut at 5 would split the third character, so 4 bytes, two
  // characters, remain.
  m_edit.LimitText(5);
  StringStream longer{"一二三四"};
  StreamIn(longer, SF_TEXT);
  EXPECT_EQ(Text(), "一二") << "cut at the limit on a character boundary";
  // A limit of 0 selects the default, not an empty control.
  m_edit.LimitText(0);
  EXPECT_EQ(m_edit.GetLimitText(), 65536);
}

TEST_F(RichEditTest, ChangeNotificationsFollowTheEventMask) {
  // Typed before the mask asks for changes. The parent must hear nothing of it, which the single
  // EN_CHANGE taken below proves.
  m_edit.SendMessage(WM_CHAR, 'a');
  EXPECT_EQ(m_edit.SetEventMask(ENM_CHANGE), ENM_NONE);
  m_edit.SendMessage(WM_CHAR, 'b');
  EXPECT_EQ(m_parent.Take(), (std::vector<UINT>{EN_CHANGE}));

  CHARFORMAT format{};
  format.cbSize = sizeof(format);
  // The mask names the fields that count; the others in the record stay zero and must not be
  // applied.
  format.dwMask = CFM_COLOR;
  format.crTextColor = RGB(200, 0, 0);
  EXPECT_TRUE(m_edit.SetDefaultCharFormat(format));
  CHARFORMAT got{};
  got.cbSize = sizeof(got);
  EXPECT_EQ(m_edit.GetDefaultCharFormat(got) & CFM_COLOR, CFM_COLOR);
  EXPECT_EQ(got.crTextColor, RGB(200, 0, 0));
  // cbSize tells the control which version of the record it got, so 4 must be refused.
  format.cbSize = 4;
  EXPECT_FALSE(m_edit.SetDefaultCharFormat(format)) << "a record too small";
  // The call returns the colour that held before, here still the system window colour. FALSE means
  // that the colour given is used and not the system's.
  EXPECT_EQ(m_edit.SetBackgroundColor(FALSE, RGB(0, 0, 80)), GetSysColor(COLOR_WINDOW));
  const auto picture = win::RenderWindow(m_edit.m_hWnd);
  ASSERT_TRUE(picture);
  // A point far from the empty or short first line, so it shows background and no glyph.
  EXPECT_EQ(picture->Pixel(150, 80), RGB(0, 0, 80));
}

// The links the parent hears of: every EN_LINK record, and the answer it gives.
class RichEditLinkTest : public RichEditTest {
 protected:
  void SetUp() override {
    RichEditTest::SetUp();
    // ENLINK begins with its NMHDR, which is why the header can be cast back to the full record
    // once its code is known.
    m_parent.onNotify = [this](NMHDR& header) -> LRESULT {
      if (header.code == EN_LINK) m_links.push_back(reinterpret_cast<ENLINK&>(header));
      return m_answer;
    };
  }
  // A point in the left half of the character at offset, in the control's client area.
  POINT PointIn(long offset) const {
    // A rich edit control takes a pointer to the point in WPARAM and the offset in LPARAM, and
    // fills in the two coordinates.
    struct {
      LONG x;
      LONG y;
    } at{};
    m_edit.SendMessage(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&at), offset);
    return POINT{at.x + 2, at.y + 6};
  }
  // The messages told as link messages of the range since the last call.
  std::vector<UINT> Told(win::TextRange range) {
    std::vector<UINT> messages;
    // The exchange empties m_links while its old records are walked, so the next call sees only
    // newer ones.
    for (const ENLINK& link : std::exchange(m_links, {})) {
      EXPECT_EQ(link.nmhdr.hwndFrom, m_edit.m_hWnd);
      EXPECT_EQ(link.chrg.cpMin, static_cast<LONG>(range.first));
      EXPECT_EQ(link.chrg.cpMax, static_cast<LONG>(range.last));
      messages.push_back(link.msg);
    }
    return messages;
  }

  std::vector<ENLINK> m_links;
  // What the parent returns to each notification; nonzero tells the control that the parent has
  // dealt with the mouse message.
  LRESULT m_answer = 0;
};

TEST_F(RichEditLinkTest, MouseMessagesOverALinkOfTheRichTextAreToldToTheParent) {
  StringStream in{"{\\rtf1 ab{\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt link}}cd\\par next}"};
  StreamIn(in, SF_RTF);
  ASSERT_EQ(Text(), "ablinkcd\r\nnext");
  win::ClickAt(m_edit.m_hWnd, PointIn(3));
  EXPECT_TRUE(m_links.empty()) << "the event mask does not ask for links";

  m_edit.SetEventMask(ENM_LINK);
  win::ClickAt(m_edit.m_hWnd, PointIn(3));
  // One click is told as three messages. "ab" comes before the link, so its four letters are bytes
  // 2 to 5 and the range is {2, 6}.
  EXPECT_EQ(Told({2, 6}), (std::vector<UINT>{WM_SETCURSOR, WM_LBUTTONDOWN, WM_LBUTTONUP}));
  win::ClickAt(m_edit.m_hWnd, PointIn(5), win::MouseButton::Right);
  EXPECT_EQ(Told({2, 6}), (std::vector<UINT>{WM_SETCURSOR, WM_RBUTTONDOWN, WM_RBUTTONUP}));
  // Offset 1 is the b before the link, 6 the c at its exclusive end, and 11 the e in "next" on the
  // second line.
  for (const long outside : {1L, 6L, 11L}) {
    win::ClickAt(m_edit.m_hWnd, PointIn(outside));
    EXPECT_TRUE(m_links.empty()) << "offset " << outside;
  }
  win::ClickAt(m_edit.m_hWnd, POINT{PointIn(7).x + 40, PointIn(7).y});
  EXPECT_TRUE(m_links.empty()) << "beyond the end of the line";
  win::MoveMouseTo(m_edit.m_hWnd, PointIn(2));
  EXPECT_EQ(Told({2, 6}), (std::vector<UINT>{WM_SETCURSOR, WM_MOUSEMOVE}));

  // Typing at the start shifts the text by one, so the stored ranges would no longer fit; the
  // click at 3 would still hit the old link.
  m_edit.SetSel(0, 0);
  m_edit.ReplaceSel("x");
  win::ClickAt(m_edit.m_hWnd, PointIn(3));
  EXPECT_TRUE(m_links.empty()) << "an edit drops the links of the rich text";

  // "ins" goes in behind the x, at bytes 1 to 3, which makes the new link {1, 4}.
  m_edit.SetSel(1, 1);
  StringStream inserted{"{\\rtf1 {\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt ins}}}"};
  StreamIn(inserted, SF_RTF | SFF_SELECTION);
  ASSERT_EQ(Text(), "xinsablinkcd\r\nnext");
  win::ClickAt(m_edit.m_hWnd, PointIn(3));
  EXPECT_EQ(Told({1, 4}).size(), 3u) << "a link streamed into the selection";
}

TEST_F(RichEditLinkTest, WebAddressesAreLinksWhenDetectionIsOn) {
  m_edit.SetEventMask(ENM_LINK);
  m_edit.SetWindowText("see http://a.cn/x.");
  win::ClickAt(m_edit.m_hWnd, PointIn(6));
  EXPECT_TRUE(m_links.empty()) << "detection is off";

  // Turning detection on must also find addresses in text that is already there. This one starts
  // at 4 and has 13 bytes, so it ends at 17, where the full stop stands.
  m_edit.SendMessage(EM_AUTOURLDETECT, TRUE);
  win::ClickAt(m_edit.m_hWnd, PointIn(6));
  EXPECT_EQ(Told({4, 17}).size(), 3u);
  win::ClickAt(m_edit.m_hWnd, PointIn(17));
  EXPECT_TRUE(m_links.empty()) << "the full stop ending the sentence";
  m_edit.SetWindowText("typed https://b later");
  win::ClickAt(m_edit.m_hWnd, PointIn(8));
  EXPECT_EQ(Told({6, 15}).size(), 3u) << "detection follows the text";
}

TEST_F(RichEditLinkTest, AParentThatTakesTheMessageKeepsTheControlFromHandlingIt) {
  m_edit.SetEventMask(ENM_LINK);
  m_edit.SendMessage(EM_AUTOURLDETECT, TRUE);
  m_edit.SetWindowText("go http://a.b");
  m_edit.SetSel(0, 0);
  // The same click is made twice, first with the parent claiming it and then not, so the caret
  // alone shows whether the control handled the press.
  m_answer = 1;
  win::ClickAt(m_edit.m_hWnd, PointIn(5));
  long start = -1;
  long end = -1;
  m_edit.GetSel(start, end);
  EXPECT_EQ(start, 0) << "the press did not move the caret";
  m_answer = 0;
  win::ClickAt(m_edit.m_hWnd, PointIn(5));
  m_edit.GetSel(start, end);
  // PointIn aims at the left half of the character, so the caret lands before offset 5 and not
  // after it.
  EXPECT_EQ(start, 5);
}

}  // namespace
