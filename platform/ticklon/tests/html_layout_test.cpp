// Layout and painting of pages: runs and their looks, wrapping at the width by the fixed metric, blocks and
// breaks, pictures, check boxes, the file-copy panel, hit testing, and pixels of a rendered page.
#include <cairo.h>
#include <gtest/gtest.h>
#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ticklon/HtmlDocument.h"
#include "ticklon/HtmlLayout.h"
#include "ticklon/TicklonHtmlViewCtrl.h"
#include "win/gdi.h"
#include "win/path.h"
#include "zyltest/TempRoot.h"

namespace {

using ticklon::HtmlBox;
using ticklon::HtmlBoxKind;
using ticklon::HtmlLayout;

// With the default 12-pixel font: a single-byte character is 6 pixels wide, a double-byte one 12, and a line
// of text takes 12 pixels and 2 of leading.
constexpr int kMargin = HtmlLayout::kMargin;
// With the margin of 4, rows of plain text start at 4, 18, 32 and so on, which is where the
// expected tops below come from.
constexpr int kRow = 14;

// libxml2 allocates the tree itself, so it must be released with xmlFreeDoc, not with the delete
// that unique_ptr would use.
struct FreeDoc {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using Doc = std::unique_ptr<xmlDoc, FreeDoc>;

// The sources' literals are GBK, as the program's texts are.
Doc Parse(const std::string& gbkHtml) {
  // GB18030 contains GBK, so the literals decode as they are. RECOVER yields a tree even for
  // broken markup, NONET keeps the parser off the network, and the last two flags silence its
  // messages.
  return Doc(htmlReadMemory(gbkHtml.data(), static_cast<int>(gbkHtml.size()), nullptr, "GB18030",
                            HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING));
}

// Boxes and hits point at nodes of the tree, so the document has to live as long as its layout.
// Keeping both together ensures that, and the layout, declared last, is destroyed first.
struct LaidOut {
  Doc doc;
  HtmlLayout layout;
};

// The markup as a page's body, as the panes set it.
LaidOut Lay(const std::string& html, int width = 300, ticklon::HtmlLayoutOptions options = {}) {
  Doc doc = Parse("<body>" + html);
  HtmlLayout layout = HtmlLayout::Build(xmlDocGetRootElement(doc.get()), width, options);
  // Moving the document hands over the pointer and leaves the tree in place, so the node pointers
  // in the layout stay valid.
  return {std::move(doc), std::move(layout)};
}

// The pointers lead into the layout's own list. They hold only while that layout lives and is not
// laid out again, so it must not be a temporary.
std::vector<const HtmlBox*> BoxesOf(const HtmlLayout& layout, HtmlBoxKind kind) {
  std::vector<const HtmlBox*> found;
  for (const HtmlBox& box : layout.Boxes())
    if (box.kind == kind) found.push_back(&box);
  return found;
}

// Libxml2 names are unsigned characters, hence the cast. A null node gets a name of its own, so
// tables can expect "nothing hit" like any other result.
std::string NameOf(const xmlNode* node) { return node ? reinterpret_cast<const char*>(node->name) : "(none)"; }

// One text for all four sides, so a single comparison covers them and a failure prints both
// rectangles in full.
std::string Corners(const RECT& rect) {
  return std::to_string(rect.left) + "," + std::to_string(rect.top) + " " + std::to_string(rect.right) + "," +
         std::to_string(rect.bottom);
}

// A memory DC over a black picture, to paint pages into.
class Canvas {
 public:
  Canvas(int width, int height)
      : dc_(::CreateCompatibleDC(nullptr)), bitmap_(::CreateCompatibleBitmap(dc_, width, height)) {
    // Drawing goes to the selected bitmap. The object it replaces is kept because the destructor
    // selects it back before deleting the bitmap: GDI does not delete a bitmap that is still
    // selected.
    previous_ = ::SelectObject(dc_, bitmap_);
  }
  ~Canvas() {
    ::SelectObject(dc_, previous_);
    ::DeleteObject(bitmap_);
    ::DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  win::Picture Picture() const { return win::PictureOfDC(dc_).value_or(win::Picture()); }

 private:
  // Declared before the bitmap on purpose: members are initialised in this order, and the bitmap
  // is created from this DC.
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ previous_;
};

// The width is the layout's own, while the height is free, so a test can paint below the content
// or show just a scrolled part.
win::Picture Rendered(const HtmlLayout& layout, int height, int scrollY = 0) {
  Canvas canvas(layout.Width(), height);
  ticklon::PaintHtmlLayout(canvas.dc(), layout, RECT{0, 0, layout.Width(), height}, scrollY);
  return canvas.Picture();
}

// Pixels of the rectangle whose colour passes the test.
template <typename Test>
int CountPixels(const win::Picture& picture, const RECT& rect, Test test) {
  // Right and bottom are exclusive, as in any RECT: a box from 4 to 28 covers 24 columns.
  int count = 0;
  for (int y = rect.top; y < rect.bottom; ++y)
    for (int x = rect.left; x < rect.right; ++x) count += test(picture.Pixel(x, y)) ? 1 : 0;
  return count;
}

// Near-black counts too, so softened glyph edges are taken as ink. Red and blue text fails the
// test because one channel is high.
bool IsDark(COLORREF colour) { return GetRValue(colour) < 96 && GetGValue(colour) < 96 && GetBValue(colour) < 96; }

TEST(HtmlLayoutTest, TextRunsTakeTheLookOfTheirElements) {
  const struct {
    const char* name;
    const char* html;
    const char* text;
    COLORREF colour;
    bool bold;
    bool underline;
    // In pixels. A relative size counts from the default: "+1" gives the same 14 that size 4 gives
    // in the base font test, 12 * 7 / 6.
    int fontHeight;
  } cases[] = {
      {"plain", "你好", "你好", ticklon::kHtmlTextColour, false, false, 12},
      {"bold", "<b>粗</b>", "粗", ticklon::kHtmlTextColour, true, false, 12},
      {"named colour", "<font color=red>红</font>", "红", RGB(255, 0, 0), false, false, 12},
      {"colour with spaces", "<font color = blue>蓝</font>", "蓝", RGB(0, 0, 255), false, false, 12},
      {"hex colour", "<font color=\"#00FF00\">x</font>", "x", RGB(0, 255, 0), false, false, 12},
      {"bad colour kept", "<font color=\"nonsense\">x</font>", "x", ticklon::kHtmlTextColour, false, false, 12},
      {"link", "<a href=\"app:hpage[1]\">下页</a>", "下页", ticklon::kHtmlLinkColour, false, true, 12},
      {"anchor without href", "<a name=x>t</a>", "t", ticklon::kHtmlTextColour, false, false, 12},
      {"coloured bold in a link", "<a href=\"app:x\"><font color=red><b>y</b></font></a>", "y", RGB(255, 0, 0), true,
       true, 12},
      {"font size 5", "<font size=5>a</font>", "a", ticklon::kHtmlTextColour, false, false, 18},
      {"font size +1", "<font size=+1>a</font>", "a", ticklon::kHtmlTextColour, false, false, 14},
      {"style attribute", "<span style=\"color:#FF0000; font-weight:bold; font-size:16px\">s</span>", "s",
       RGB(255, 0, 0), true, false, 16},
      {"collapsed white space", "a \n\t b", "a b", ticklon::kHtmlTextColour, false, false, 12},
      {"kept spaces", "a&nbsp;&nbsp;b", "a  b", ticklon::kHtmlTextColour, false, false, 12},
      {"entity", "x&lt;y", "x<y", ticklon::kHtmlTextColour, false, false, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LaidOut page = Lay(c.html);
    // Besides guarding the index below, this shows that text with one look becomes one box, also
    // across entities and collapsed white space.
    ASSERT_EQ(page.layout.Boxes().size(), 1u);
    const HtmlBox& box = page.layout.Boxes()[0];
    EXPECT_EQ(box.kind, HtmlBoxKind::Text);
    EXPECT_EQ(box.text, c.text);
    EXPECT_EQ(box.colour, c.colour);
    EXPECT_EQ(box.bold, c.bold);
    EXPECT_EQ(box.underline, c.underline);
    EXPECT_EQ(box.fontHeight, c.fontHeight);
    EXPECT_EQ(box.rect.left, kMargin);
    // The negative height asks for the character height, as in GDI fonts. Two double-byte
    // characters at 12 pixels measure 24.
    EXPECT_EQ(box.rect.Width(), win::MeasureText(c.text, -c.fontHeight).cx);
    EXPECT_EQ(box.rect.Height(), c.fontHeight);
  }
}

// Peers may write any number: one past the ends of an int counts as the nearest size the layout allows.
TEST(HtmlLayoutTest, NumbersBeyondTheirRangeTakeTheNearestAllowedValue) {
  const struct {
    const char* name;
    const char* html;
    HtmlBoxKind kind;
    // A single-byte letter is half as wide as it is high, so {18, 36} is a 36-pixel font. The
    // picture gets 300 minus two margins of 4, which is 292, and its sides come out equal.
    SIZE size;
  } cases[] = {
      {"font size +int max", "<font size=\"+2147483647\">a</font>", HtmlBoxKind::Text, {18, 36}},
      {"font size -int min", "<font size=\"-2147483648\">a</font>", HtmlBoxKind::Text, {4, 8}},
      {"font size of 20 digits", "<font size=99999999999999999999>a</font>", HtmlBoxKind::Text, {18, 36}},
      {"css points near int max", "<span style=\"font-size:2147483647pt\">a</span>", HtmlBoxKind::Text, {100, 200}},
      {"css pixels of 20 digits", "<span style=\"font-size:99999999999999999999px\">a</span>", HtmlBoxKind::Text,
       {100, 200}},
      {"picture sides past int", "<img width=99999999999 height=2147483648>", HtmlBoxKind::Picture, {292, 292}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LaidOut page = Lay(c.html);
    ASSERT_EQ(page.layout.Boxes().size(), 1u);
    const HtmlBox& box = page.layout.Boxes()[0];
    EXPECT_EQ(box.kind, c.kind);
    EXPECT_EQ(box.rect.Width(), c.size.cx);
    EXPECT_EQ(box.rect.Height(), c.size.cy);
  }
}

TEST(HtmlLayoutTest, RunsOfOneLineSitSideBySideOnItsBottom) {
  // Widths are 24, 12 and 18, so the runs meet at 28 and 40 and end at 58. The 18-pixel run makes
  // the line reach from 4 to 22; the 12-pixel runs stand on the same bottom and so start at 10.
  const LaidOut page = Lay("<font color=red>红色</font>和<font size=5>大</font>");
  const auto& boxes = page.layout.Boxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(Corners(boxes[0].rect), Corners({4, 10, 28, 22}));
  EXPECT_EQ(Corners(boxes[1].rect), Corners({28, 10, 40, 22}));
  EXPECT_EQ(Corners(boxes[2].rect), Corners({40, 4, 58, 22})) << "the tall run sets the line's height";
  // Bottom of the line, 2 of leading and the lower margin: 28.
  EXPECT_EQ(page.layout.Height(), 22 + 2 + kMargin);
}

TEST(HtmlLayoutTest, LongLinesWrapAtTheWidth) {
  // A width of 100 leaves 92 between the margins: seven double-byte characters take 84, an eighth
  // would need 96. A cut word gets 15 letters, 90 pixels. In the mixed case the width of 50 leaves
  // 42, which "abc" (18) and two double-byte characters (24) fill exactly.
  const struct {
    const char* name;
    std::string html;
    int width;
    // The blank at which a line wraps is dropped from both lines. Text joined by hard spaces is
    // one long word, so it is cut after 15 characters and keeps its last blank.
    std::vector<std::string> lines;
  } cases[] = {
      {"between double-byte characters", "一二三四五六七八九十一二三四五六七八九十", 100,
       {"一二三四五六七", "八九十一二三四", "五六七八九十"}},
      {"between words", "aaaa bbbb cccc dddd", 100, {"aaaa bbbb cccc", "dddd"}},
      {"a word wider than the line is cut", std::string(40, 'x'), 100,
       {std::string(15, 'x'), std::string(15, 'x'), std::string(10, 'x')}},
      {"mixed", "abc中文def", 50, {"abc中文", "def"}},
      {"a hard space never breaks", "aaaa&nbsp;bbbb&nbsp;cccc&nbsp;dddd", 100, {"aaaa bbbb cccc ", "dddd"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LaidOut page = Lay(c.html, c.width);
    const auto& boxes = page.layout.Boxes();
    ASSERT_EQ(boxes.size(), c.lines.size());
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      EXPECT_EQ(boxes[i].text, c.lines[i]) << i;
      EXPECT_EQ(boxes[i].rect.left, kMargin) << i;
      // Each further line starts one row lower, whatever was cut or dropped at the wrap.
      EXPECT_EQ(boxes[i].rect.top, kMargin + kRow * static_cast<int>(i)) << i;
      EXPECT_LE(boxes[i].rect.right, c.width - kMargin) << i;
    }
  }
}

TEST(HtmlLayoutTest, BlocksStartLinesParagraphsKeepAGapAndBreaksEndLines) {
  const struct {
    const char* name;
    const char* html;
    // One top for each box, in box order. A paragraph adds a gap of 6 to the row: text at 4, next
    // row at 18, paragraph at 24. Between two paragraphs the gap counts once, giving 44 and not
    // 50. Two breaks leave the row at 18 empty, so the text follows at 32.
    std::vector<int> tops;
  } cases[] = {
      {"div", "a<div>b</div>c", {4, 18, 32}},
      {"paragraph gaps collapse", "a<p>b</p><p>c</p>", {4, 24, 44}},
      {"empty blocks take no room", "a<div></div><div></div>b", {4, 18}},
      {"one break", "a<br>b", {4, 18}},
      {"two breaks leave an empty line", "a<br><br>b", {4, 32}},
      {"the message line", "<div class=mine>我 (2026-12-01 10:00:00):<p>你好</p></div><div class=other>他</div>",
       {4, 24, 44}},
      {"table rows are lines, cells a space apart", "<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>",
       {4, 4, 18}},
      {"hidden elements", "<title>t</title><style>p{}</style><script>x()</script>v<!-- c -->", {4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LaidOut page = Lay(c.html);
    std::vector<int> tops;
    // Every box is noted, so an unexpected one, such as text from a hidden element, makes the
    // lists differ in length.
    for (const HtmlBox& box : page.layout.Boxes()) tops.push_back(box.rect.top);
    EXPECT_EQ(tops, c.tops);
  }
}

TEST(HtmlLayoutTest, TheBaseFontSizeComesFromTheViewsCommand) {
  // The commands 53000 to 53004 run from the largest size to the smallest. A number outside them,
  // such as 53005 or 0, gives the default of 12.
  const struct {
    unsigned command;
    int height;
  } cases[] = {{53000, 18}, {53001, 15}, {53002, 12}, {53003, 10}, {53004, 9}, {53005, 12}, {0, 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(ticklon::FontHeightOfSizeCommand(c.command), c.height);
    ticklon::HtmlLayoutOptions options;
    options.fontHeight = ticklon::FontHeightOfSizeCommand(c.command);
    const LaidOut page = Lay("字<font size=4>字</font>", 300, options);
    ASSERT_EQ(page.layout.Boxes().size(), 2u);
    EXPECT_EQ(page.layout.Boxes()[0].fontHeight, c.height);
    // Whole-number division: a base of 15 gives 105 / 6 = 17, and a base of 10 gives 11.
    EXPECT_EQ(page.layout.Boxes()[1].fontHeight, c.height * 7 / 6) << "sizes of font elements scale with it";
  }
}

TEST(HtmlLayoutTest, ColoursParseByNameAndHexDigits) {
  const struct {
    const char* text;
    // No value means "not a colour", which must stay distinct from black, a COLORREF of 0. The "#"
    // may be missing and blanks around the text are ignored. Each digit of the short form is
    // doubled, so "#0f0" is 00FF00; five digits or a letter beyond F are refused.
    std::optional<COLORREF> colour;
  } cases[] = {{"red", RGB(255, 0, 0)},   {"Blue", RGB(0, 0, 255)}, {"#FF0000", RGB(255, 0, 0)},
               {"ff8000", RGB(255, 128, 0)}, {"#0f0", RGB(0, 255, 0)}, {" #000080 ", RGB(0, 0, 128)},
               {"", std::nullopt},         {"#12345", std::nullopt}, {"#GG0000", std::nullopt},
               {"reddish", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(ticklon::ParseHtmlColour(c.text), c.colour) << c.text;
}

TEST(HtmlLayoutTest, HitTestFindsTheInnermostElementAndItsLink) {
  // The first row holds four 12-pixel runs, starting at 4, 16, 28 and 40: plain text, link, bold
  // inside the link, link. The second paragraph starts at 24, with the check box from 4 to 17 and
  // its text from 20.
  const LaidOut page = Lay(
      "<p>看<a href=\"app:hpage[1]\" id=next>下<b>一</b>页</a></p><p><input type=checkbox name=HisDel_1> x</p>");
  const struct {
    const char* name;
    POINT point;
    std::string element;
    std::string link;
  } cases[] = {
      {"plain text", {10, 10}, "p", "(none)"},
      {"link text", {20, 10}, "a", "a"},
      {"bold inside the link", {35, 10}, "b", "a"},
      {"right of the line", {200, 10}, "(none)", "(none)"},
      {"margin", {1, 1}, "(none)", "(none)"},
      {"check box", {10, 31}, "input", "(none)"},
      {"text after the check box", {25, 31}, "p", "(none)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Only boxes are hit. Right of the last run or in the margin there is no element at all, not
    // the paragraph around the text.
    const ticklon::HtmlHit hit = page.layout.HitTest(c.point);
    EXPECT_EQ(NameOf(hit.element), c.element);
    EXPECT_EQ(NameOf(hit.link), c.link);
  }
  // Index 1 is the link's first run, because the plain character before it has a box of its own.
  const auto links = BoxesOf(page.layout, HtmlBoxKind::Text);
  ASSERT_GE(links.size(), 4u);
  EXPECT_EQ(Corners(links[1]->rect), Corners({16, 4, 28, 16})) << "the link's first run";
}

TEST(HtmlLayoutTest, CheckBoxesAreTickedByTheirCheckedAttribute) {
  const LaidOut page = Lay("<form name=HisDelete><input type=checkbox name=HisDel_1 checked>a"
                           "<input type=checkbox name=HisDel_2>b<input type=text value=no></form>");
  const auto boxes = BoxesOf(page.layout, HtmlBoxKind::CheckBox);
  ASSERT_EQ(boxes.size(), 2u) << "other inputs show nothing";
  EXPECT_TRUE(boxes[0]->checked);
  EXPECT_FALSE(boxes[1]->checked);
  EXPECT_EQ(Corners(boxes[0]->rect), Corners({4, 4, 17, 17}));
  // The first box ends at 17, its spacing takes 3 and the letter 6, so the second box starts at
  // 26.
  EXPECT_EQ(boxes[1]->rect.left, 17 + 3 + 6 + 0) << "a box, its spacing and the letter before";

  const win::Picture picture = Rendered(page.layout, 30);
  const RECT ticked = boxes[0]->rect;
  const RECT empty = boxes[1]->rect;
  EXPECT_EQ(picture.Pixel(ticked.left, ticked.top), ticklon::kHtmlFrameColour);
  // The point 7 right and 6 down from the corner lies on the tick. The same point in the empty
  // box, checked below, has to be white.
  EXPECT_EQ(picture.Pixel(ticked.left + 7, ticked.top + 6), ticklon::kHtmlTickColour);
  EXPECT_EQ(picture.Pixel(empty.left, empty.top), ticklon::kHtmlFrameColour);
  EXPECT_EQ(picture.Pixel(empty.left + 7, empty.top + 6), RGB(255, 255, 255));
}

// The file-copy markup a received file turns into, with its progress property set.
std::string FileCopyMarkup(int progress) {
  // The attribute's name comes from the same helper the document uses, so this markup follows if
  // the naming changes. An nType of 1 makes a panel that is not the user's own file; the own-file
  // test uses 0.
  return "<p>文件<br><OBJECT id=DOcxFileCopy0 classid=clsid:e0a80949-accb-4586-b5fa-83459c11fd1a " +
         ticklon::HtmlDocument::ObjectPropertyAttribute(ticklon::kFileCopyProgress) + "=" +
         std::to_string(progress) +
         "><PARAM NAME=\"_Version\" VALUE=\"65536\"><PARAM NAME=\"nLen\" VALUE=\"1024\">"
         "<PARAM NAME=\"strFilePath\" VALUE=\"C:\\资料\\报表.doc\"><PARAM NAME=\"nType\" VALUE=\"1\">"
         "<PARAM NAME=\"strNickName\" VALUE=\"他\"></OBJECT><p>&nbsp;&nbsp;<a id=DOcxHrefCancel0 "
         "href=\"app:hcopy[f_cancel:0]\">拒绝</a></p>";
}

TEST(HtmlLayoutTest, TheFileCopyObjectIsAPanelWithItsNameAndABarFilledToItsProgress) {
  const struct {
    const char* name;
    int progress;
    // Progress is held between 0 and 100, so 250 fills the bar and -5 leaves it empty.
    int expected;
  } cases[] = {{"under way", 40, 40}, {"done", 100, 100}, {"out of range", 250, 100}, {"negative", -5, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LaidOut page = Lay(FileCopyMarkup(c.progress));
    const auto panels = BoxesOf(page.layout, HtmlBoxKind::FileCopy);
    ASSERT_EQ(panels.size(), 1u);
    const HtmlBox& panel = *panels[0];
    EXPECT_EQ(panel.text, "报表.doc");
    EXPECT_EQ(panel.progress, c.expected);
    EXPECT_FALSE(panel.ownFile);
    EXPECT_EQ(panel.rect.left, kMargin);
    // The text before the break takes the first row, so the panel starts at 18.
    EXPECT_EQ(panel.rect.top, kMargin + kRow);
    // The HTML parser puts element names in lower case, so the hit is "object" although the markup
    // says "OBJECT".
    EXPECT_EQ(NameOf(page.layout.HitTest({panel.rect.left + 5, panel.rect.top + 5}).element), "object");

    const win::Picture picture = Rendered(page.layout, page.layout.Height());
    const RECT bar = ticklon::FileCopyBarOf(panel.rect);
    // The bar has a one-pixel frame on either side, so its inner width is 2 less.
    const int inside = bar.right - bar.left - 2;
    const int middle = (bar.top + bar.bottom) / 2;
    // The first column that is not filled. With an inner width of 100 and a progress of 40 it lies
    // 41 right of the bar's left edge.
    const int filledEnd = bar.left + 1 + inside * c.expected / 100;
    // At 0 the column before filledEnd is the left frame, so there is no filled pixel to look at.
    if (c.expected > 0) {
      EXPECT_EQ(picture.Pixel(filledEnd - 1, middle), ticklon::kHtmlProgressColour);
    }
    // At 100 filledEnd is bar.right - 1, the right frame, so no empty column is left.
    if (c.expected < 100) {
      EXPECT_EQ(picture.Pixel(filledEnd, middle), RGB(255, 255, 255));
    }
    EXPECT_EQ(picture.Pixel(panel.rect.left, panel.rect.top), ticklon::kHtmlFrameColour);
  }
}

TEST(HtmlLayoutTest, AnOwnFilePanelHasItsBackColourAndOtherObjectsShowNothing) {
  // The class id is in capitals here and in small letters in FileCopyMarkup, and both make a
  // panel. The path has forward slashes, so the shown name is cut at those as well.
  const LaidOut own = Lay(
      "<OBJECT classid=CLSID:E0A80949-ACCB-4586-B5FA-83459C11FD1A><PARAM NAME=\"strFilePath\" VALUE=\"/tmp/a.txt\">"
      "<PARAM NAME=\"MyBackColor\" VALUE=\"16443110\"><PARAM NAME=\"nType\" VALUE=\"0\"></OBJECT>");
  const auto panels = BoxesOf(own.layout, HtmlBoxKind::FileCopy);
  ASSERT_EQ(panels.size(), 1u);
  EXPECT_TRUE(panels[0]->ownFile);
  EXPECT_EQ(panels[0]->text, "a.txt");
  EXPECT_EQ(panels[0]->background, static_cast<COLORREF>(16443110));
  EXPECT_EQ(panels[0]->progress, 0) << "no property set yet";
  // A point just inside the lower left corner, clear of the frame and of the name, so the pixel is
  // pure background.
  EXPECT_EQ(Rendered(own.layout, own.layout.Height()).Pixel(panels[0]->rect.left + 2, panels[0]->rect.bottom - 3),
            static_cast<COLORREF>(16443110));

  // An object of another class gives no box, and neither does the fallback text inside it.
  const LaidOut other = Lay("<object classid=clsid:00000000-0000-0000-0000-000000000000><param name=a value=b>"
                            "fallback</object>");
  EXPECT_TRUE(other.layout.Boxes().empty());
}

TEST(HtmlLayoutTest, ThePanelNeverOverflowsANarrowPage) {
  const LaidOut page = Lay(FileCopyMarkup(10), 120);
  const auto panels = BoxesOf(page.layout, HtmlBoxKind::FileCopy);
  ASSERT_EQ(panels.size(), 1u);
  // On a page of 120 the right edge ends at 116, so the margin is kept.
  EXPECT_EQ(panels[0]->rect.right, 120 - kMargin);
}

TEST(HtmlLayoutTest, ARenderedPageShowsItsRunsInTheirColours) {
  const LaidOut page = Lay("<p>普通文字<b>普通文字</b></p><p><font color=red>红色红色</font>"
                           "<a href=\"app:hpage[1]\">下一页</a></p>");
  const auto texts = BoxesOf(page.layout, HtmlBoxKind::Text);
  ASSERT_EQ(texts.size(), 4u);
  // Ten rows more than the layout needs, so the second background check can look below the
  // content.
  const win::Picture picture = Rendered(page.layout, page.layout.Height() + 10);

  EXPECT_EQ(picture.Pixel(1, 1), ticklon::kHtmlPageBackground);
  EXPECT_EQ(picture.Pixel(page.layout.Width() - 1, page.layout.Height() + 5), ticklon::kHtmlPageBackground);
  // Both runs hold the same characters, so the difference in dark pixels comes from the weight
  // alone.
  const int plainInk = CountPixels(picture, texts[0]->rect, IsDark);
  const int boldInk = CountPixels(picture, texts[1]->rect, IsDark);
  EXPECT_GT(plainInk, 20);
  EXPECT_GT(boldInk, plainInk) << "bold glyphs are heavier";
  EXPECT_GT(CountPixels(picture, texts[2]->rect,
                        [](COLORREF c) { return GetRValue(c) > 200 && GetGValue(c) < 80 && GetBValue(c) < 80; }),
            20)
      << "red text";
  const RECT link = texts[3]->rect;
  // Each column of the lowest row is checked, so a gap in the underline fails the test. The last
  // row is bottom - 1, since the bottom is exclusive.
  for (int x = link.left; x < link.right; ++x)
    EXPECT_EQ(picture.Pixel(x, link.bottom - 1), ticklon::kHtmlLinkColour) << "underlined at " << x;
}

TEST(HtmlLayoutTest, PaintingScrollsAndStaysInsideItsRectangle) {
  const LaidOut page = Lay("<input type=checkbox checked><br><br><br><input type=checkbox>", 100);
  const auto boxes = BoxesOf(page.layout, HtmlBoxKind::CheckBox);
  ASSERT_EQ(boxes.size(), 2u);
  const RECT second = boxes[1]->rect;

  // Puts the second box's upper edge at row 10 of the picture, where the next checks expect its
  // frame and its empty middle.
  const int scroll = second.top - 10;
  const win::Picture scrolled = Rendered(page.layout, 40, scroll);
  EXPECT_EQ(scrolled.Pixel(second.left, 10), ticklon::kHtmlFrameColour) << "the second box moved up";
  EXPECT_EQ(scrolled.Pixel(second.left + 7, 10 + 6), RGB(255, 255, 255));

  // The canvas starts black, so a pixel outside the client rectangle that is still black was not
  // painted.
  Canvas canvas(200, 100);
  const RECT client{50, 20, 150, 40};
  ticklon::PaintHtmlLayout(canvas.dc(), page.layout, client, 0);
  const win::Picture picture = canvas.Picture();
  EXPECT_EQ(picture.Pixel(49, 25), RGB(0, 0, 0)) << "left of the client untouched";
  // Row 40 is the first one below the client, whose bottom is exclusive. The last check takes the
  // corner just inside, (149, 39).
  EXPECT_EQ(picture.Pixel(60, 40), RGB(0, 0, 0)) << "below the client untouched";
  // Layout positions count from the client's corner, so a box at (4, 4) is drawn at (54, 24).
  EXPECT_EQ(picture.Pixel(50 + boxes[0]->rect.left, 20 + boxes[0]->rect.top), ticklon::kHtmlFrameColour);
  EXPECT_EQ(picture.Pixel(149, 39), ticklon::kHtmlPageBackground);
}

TEST(HtmlLayoutTest, AnEmptyOrMissingPageIsItsMargins) {
  // A null root stands for a page that was never loaded: no boxes, only the two margins as height,
  // and hits that find nothing.
  const HtmlLayout none = HtmlLayout::Build(nullptr, 200, {});
  EXPECT_TRUE(none.Boxes().empty());
  EXPECT_EQ(none.Height(), 2 * kMargin);
  EXPECT_EQ(none.HitTest({10, 10}).element, nullptr);
  // Blocks that hold only white space make no box and leave no paragraph gap behind.
  const LaidOut blank = Lay("<p>   </p><div>\n</div>", 200);
  EXPECT_TRUE(blank.layout.Boxes().empty());
  EXPECT_EQ(blank.layout.Height(), 2 * kMargin);
}

// ---- content added at the end ----

// Every box with what it shows and where, one line each: two layouts of one tree compare as texts.
std::string Described(const HtmlLayout& layout) {
  // The element and link are written as addresses. Equal texts therefore need layouts of the same
  // tree; two parses of the same markup would differ.
  std::ostringstream text;
  for (const HtmlBox& box : layout.Boxes()) {
    text << static_cast<int>(box.kind) << " " << Corners(box.rect) << " [" << box.text << "] " << box.element << " "
         << box.link << " " << box.colour << " " << box.fontHeight << (box.bold ? " b" : "") << "\n";
  }
  return text.str() + "height " + std::to_string(layout.Height());
}

TEST(HtmlLayoutTest, ContentAddedAtTheEndIsLaidOutAsTheWholePageWouldBe) {
  const struct {
    const char* name;
    const char* page;
    // The second piece is laid out on top of the first one's result, so an error left by one step
    // shows up in the next.
    std::vector<const char*> added;  // each added and laid out in turn
    int width;
  } cases[] = {
      {"to an empty page", "", {"<div>a</div>", "<div>b</div>"}, 300},
      {"message lines", "<div class=mine>我 (10:00:00):<p>你好</p></div>",
       {"<div class=other>他 (10:00:01):<p>好的<font color=red>红</font></p></div>", "<div class=mine>再见</div>"},
       300},
      {"text merged into the last text", "abc", {"def ghi", " jkl"}, 300},
      {"a line left open wraps on", "<b>粗</b> one two", {" three four five six seven eight nine ten"}, 100},
      {"paragraph gaps collapse across", "<p>a</p>", {"<p>b</p>", "<br><br>c"}, 300},
      {"a cell's space", "<table><tr><td>a</td></tr></table><span><td>b</td></span>", {"c"}, 300},
      {"nothing added", "<p>a</p>", {""}, 300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ticklon::HtmlDocument page;
    page.SetBodyHtml(c.page);
    // Built once and then only extended; the comparison below builds a fresh layout from the same
    // tree after each piece.
    HtmlLayout layout = HtmlLayout::Build(page.Body(), c.width, {});
    for (const char* added : c.added) {
      page.AppendBodyHtml(added);
      // Gets the same default options as both builds, or the comparison would mix two settings.
      // False would mean the piece cannot be added on its own.
      ASSERT_TRUE(layout.LayOutAppended({}));
      EXPECT_EQ(Described(layout), Described(HtmlLayout::Build(page.Body(), c.width, {}))) << "after " << added;
    }
  }
}

TEST(HtmlLayoutTest, AStyleElementAddedAtTheEndAsksForTheWholePage) {
  ticklon::HtmlDocument page;
  page.SetBodyHtml("<p class=x>a</p>");
  HtmlLayout layout = HtmlLayout::Build(page.Body(), 200, {});
  const std::string before = Described(layout);
  // The new rule would recolour the paragraph laid out earlier, which adding at the end cannot do.
  // LayOutAppended() therefore refuses, and the caller has to build the layout again.
  page.AppendBodyHtml("<div><style>.x { color: red }</style></div>");
  EXPECT_FALSE(layout.LayOutAppended({}));
  // The refusal comes before anything is changed, so the old layout can still be used until the
  // new one is built.
  EXPECT_EQ(Described(layout), before) << "the layout is left as it was";
  EXPECT_FALSE(HtmlLayout::Build(nullptr, 200, {}).LayOutAppended({})) << "no page";
}

// ---- colours of the page's style element ----

TEST(HtmlLayoutTest, TheStyleElementColoursTextByElementAndClass) {
  constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kBlack = ticklon::kHtmlTextColour;
  const struct {
    const char* name;
    // Weight decides first: element with class beats class, and class beats element, even against
    // a later rule. At equal weight the later rule in the style text wins, whatever the order in
    // the class attribute: "b a" still takes the colour of ".b".
    const char* css;
    const char* html;
    COLORREF colour;
  } cases[] = {
      {"class", ".mine { color: #008000; }", "<div class=mine>x</div>", RGB(0, 128, 0)},
      {"element", "p { color: red }", "<p>x</p>", kRed},
      {"inherited inside", ".mine { color: blue }", "<div class=mine><b>x</b></div>", kBlue},
      {"one of several classes", ".mine { color: blue }", "<div class=\"a mine\">x</div>", kBlue},
      {"ASCII case ignored", ".Mine { COLOR: Blue }", "<DIV CLASS=mINE>x</DIV>", kBlue},
      {"selector list", "h9, .mine { color: blue }", "<div class=mine>x</div>", kBlue},
      {"class wins over a later element rule", ".mine { color: blue } div { color: red }",
       "<div class=mine>x</div>", kBlue},
      {"element and class win over the class", "div.mine { color: red } .mine { color: blue }",
       "<div class=mine>x</div>", kRed},
      {"later rule of the same weight", ".a { color: red } .b { color: blue }", "<div class=\"b a\">x</div>", kBlue},
      {"last valid colour of a rule", ".mine { color: red; color: bogus; background: blue }",
       "<div class=mine>x</div>", kRed},
      {"comments and markers", "<!-- /* .mine { color: red } */ .mine { color: blue } -->",
       "<div class=mine>x</div>", kBlue},
      {"unterminated comment", ".mine { color: blue } /* .mine { color: red }", "<div class=mine>x</div>", kBlue},
      {"at-rule skipped with its block", "@media print { .mine { color: red } } p { color: blue }",
       "<div class=mine>x</div>", kBlack},
      {"other selectors skipped", "div .mine, #x, .mine:hover, *, .mine.b { color: red }",
       "<div class=\"mine b\" id=x>x</div>", kBlack},
      {"unterminated rule", ".mine { color: blue", "<div class=mine>x</div>", kBlue},
      {"font color inside the class", ".mine { color: blue }", "<div class=mine><font color=red>x</font></div>",
       kRed},
      {"style attribute over the class", ".mine { color: blue }", "<div class=mine style=\"color: red\">x</div>",
       kRed},
      {"a link's class over the link colour", ".btn { color: black }", "<a class=btn href=\"app:x\">x</a>", kBlack},
      {"no colour declared", ".mine { font-size: 9pt }", "<div class=mine>x</div>", kBlack},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The style element stands before the content it colours, and its own text makes no box, so
    // exactly one text is expected.
    const LaidOut page = Lay(std::string("<style>") + c.css + "</style>" + c.html);
    const auto texts = BoxesOf(page.layout, HtmlBoxKind::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->text, "x");
    EXPECT_EQ(texts[0]->colour, c.colour);
  }
}

// Compares each channel on its own, allowing for softened glyph edges. The limit of 48 keeps the
// heading green (0, 128, 0) apart from black, which differs from it by 128 in one channel.
bool IsNear(COLORREF colour, COLORREF wanted) {
  const auto near = [](int a, int b) { return std::abs(a - b) < 48; };
  return near(GetRValue(colour), GetRValue(wanted)) && near(GetGValue(colour), GetGValue(wanted)) &&
         near(GetBValue(colour), GetBValue(wanted));
}

// The conversation page as the view loads it, with an own and a peer's line as the received pane writes them.
TEST(HtmlLayoutTest, MessageHeadingsTakeTheColoursOfTheConversationPage) {
  // The markup set below names only classes, so these colours have to come from the loaded page
  // and must match its rules.
  constexpr COLORREF kOwnHeading = RGB(0, 128, 0), kPeerHeading = RGB(0, 0, 255);
  CTicklonHtmlViewCtrl view;
  // Loaded before the messages are set, because the page brings the rules for their classes. The
  // call returns 0 on success.
  ASSERT_EQ(view.LoadResourcePage("view.htm"), 0);
  view.SetHtmlStr(
      "<div class=mine>王五 (2026-12-15 10:00:00):<font color=red><b>问题已发出</b></font><p>你好吗</p></div>"
      "<div class=other>李四 (2026-12-15 10:01:00):<p>很好</p></div>");
  // The const reference selects the const Document(), so the page is only read here.
  const CTicklonHtmlViewCtrl& shown = view;
  const HtmlLayout layout = HtmlLayout::Build(shown.Document().Body(), 400, {});
  const auto texts = BoxesOf(layout, HtmlBoxKind::Text);
  // Also keeps the loop below inside the expected table, which has five entries: a heading, bold
  // text and message, then a heading and message.
  ASSERT_EQ(texts.size(), 5u);
  const struct {
    const char* text;
    COLORREF colour;
  } expected[] = {
      {"王五 (2026-12-15 10:00:00):", kOwnHeading}, {"问题已发出", RGB(255, 0, 0)}, {"你好吗", ticklon::kHtmlTextColour},
      {"李四 (2026-12-15 10:01:00):", kPeerHeading}, {"很好", ticklon::kHtmlTextColour},
  };
  for (std::size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(expected[i].text);
    EXPECT_EQ(texts[i]->text, expected[i].text);
    EXPECT_EQ(texts[i]->colour, expected[i].colour);
  }

  const win::Picture picture = Rendered(layout, layout.Height());
  const auto inColour = [&](const HtmlBox& box, COLORREF colour) {
    return CountPixels(picture, box.rect, [colour](COLORREF pixel) { return IsNear(pixel, colour); });
  };
  EXPECT_GT(inColour(*texts[0], kOwnHeading), 10) << "the own heading is drawn green";
  // Not one black pixel in the heading: the class colour replaces the text colour, it is not drawn
  // over it.
  EXPECT_EQ(inColour(*texts[0], ticklon::kHtmlTextColour), 0);
  EXPECT_GT(inColour(*texts[3], kPeerHeading), 10) << "the peer's heading is drawn blue";
  EXPECT_GT(inColour(*texts[2], ticklon::kHtmlTextColour), 10) << "the message stays black";
  EXPECT_EQ(inColour(*texts[2], kOwnHeading), 0);
}

// ---- pictures ----

// A 24-bit BMP file of one colour.
std::string SolidBmp(int width, int height, COLORREF colour) {
  // BMP rows are padded to a multiple of 4 bytes: 6 pixels take 18 bytes and become 20, 2 pixels
  // take 6 and become 8.
  const int rowBytes = (width * 3 + 3) / 4 * 4;
  const std::uint32_t pixelBytes = static_cast<std::uint32_t>(rowBytes * height);
  std::string file;
  // Writes the lowest byte first, as BMP headers need, whatever the byte order of the machine.
  const auto put = [&file](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) file += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  file += "BM";
  // The whole file: a 14-byte file header, a 40-byte picture header and the pixels. For 6 by 4
  // that is 54 + 80 = 134.
  put(14 + 40 + pixelBytes, 4);
  put(0, 4);
  // Where the pixels start: right behind the two headers, as 24-bit pictures need no palette.
  put(14 + 40, 4);
  put(40, 4);
  put(static_cast<std::uint32_t>(width), 4);
  // A positive height means the rows are stored from the bottom up, which makes no difference with
  // a single colour.
  put(static_cast<std::uint32_t>(height), 4);
  put(1, 2);
  put(24, 2);
  put(0, 4);
  put(pixelBytes, 4);
  file.append(16, '\0');  // resolution and palette counts
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // BMP stores a pixel as blue, green, red.
      file += static_cast<char>(GetBValue(colour));
      file += static_cast<char>(GetGValue(colour));
      file += static_cast<char>(GetRValue(colour));
    }
    file.append(static_cast<std::size_t>(rowBytes - width * 3), '\0');
  }
  return file;
}

// Each test gets a folder with a good BMP, a good PNG and a damaged PNG, all under the temporary
// root, and a picture cache of its own.
class HtmlPictureTest : public zyltest::TempRootTest {
 protected:
  HtmlPictureTest() : TempRootTest("html_picture") {}
  void SetUp() override {
    TempRootTest::SetUp();
    const std::string path = win::MapPathForCreate("C:\\pics\\red.bmp");
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << SolidBmp(6, 4, kRed);
    std::ofstream(win::MapPath("C:\\pics\\red.png"), std::ios::binary)
        << win::EncodePng(win::Picture(6, 4, kRed)).value();
    // A correct PNG signature followed by other bytes: the file looks like a PNG from its start,
    // so the failure has to come from decoding.
    std::ofstream(win::MapPath("C:\\pics\\broken.png"), std::ios::binary) << "\x89PNG\r\n\x1A\n not a picture";
  }
  static constexpr COLORREF kRed = RGB(255, 0, 0);
  // The first argument is the picture folder, in which bare names are looked up; the list names
  // further readable folders. It is made anew for each test, before SetUp() writes the files, so
  // no result carries over.
  ticklon::HtmlPictureCache cache_{"C:\\pics", {"C:\\faces\\"}};
};

TEST_F(HtmlPictureTest, PicturesShowAtTheirSizeOrAsAFramedBoxWithTheirName) {
  const struct {
    const char* name;
    const char* html;
    bool decoded;
    // A picture that cannot be shown gets a box of 64 by 48. On a page of 200 the line holds 192,
    // so 500 by 100 shrinks in proportion: 100 * 192 / 500 = 38.
    SIZE size;
    // The box's caption: the alt text if there is one, else the file's name without its folder. It
    // is empty when the picture itself is shown.
    const char* text;
  } cases[] = {
      {"file url", "<img src=\"file:///C:/pics/red.bmp\">", true, {6, 4}, ""},
      {"name in the picture folder", "<img src=\"file:///red.bmp\">", true, {6, 4}, ""},
      {"plain path", "<img src=\"C:\\pics\\red.bmp\">", true, {6, 4}, ""},
      {"PNG", "<img src=\"file:///red.png\">", true, {6, 4}, ""},
      {"damaged PNG", "<img src=\"file:///broken.png\">", false, {64, 48}, "broken.png"},
      {"stretched by its attributes", "<img src=\"red.bmp\" width=12 height=8>", true, {12, 8}, ""},
      {"wider than the line", "<img src=\"red.bmp\" width=500 height=100>", true, {192, 38}, ""},
      {"missing, with alt", "<img src=\"file:///C:/none.gif\" alt=\"笑脸\">", false, {64, 48}, "笑脸"},
      {"missing, by its name", "<img src=\"file:///C:/pics/face.gif\">", false, {64, 48}, "face.gif"},
      {"not a picture", "<img src=\"file:///C:/pics\">", false, {64, 48}, "pics"},
  };
  ticklon::HtmlLayoutOptions options;
  // The options hold only a pointer, so the cache must outlive the layouts made with them; here it
  // belongs to the fixture.
  options.pictures = &cache_;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LaidOut page = Lay(c.html, 200, options);
    const auto pictures = BoxesOf(page.layout, HtmlBoxKind::Picture);
    ASSERT_EQ(pictures.size(), 1u);
    const HtmlBox& box = *pictures[0];
    EXPECT_EQ(box.picture != nullptr, c.decoded);
    EXPECT_EQ(box.rect.Width(), c.size.cx);
    EXPECT_EQ(box.rect.Height(), c.size.cy);
    EXPECT_EQ(box.text, c.text);
    EXPECT_EQ(NameOf(page.layout.HitTest({box.rect.left, box.rect.top}).element), "img");

    const win::Picture shown = Rendered(page.layout, page.layout.Height());
    if (c.decoded) {
      // Two opposite corners in the picture's colour show that it fills its rectangle, also when
      // stretched or shrunk.
      EXPECT_EQ(shown.Pixel(box.rect.left, box.rect.top), kRed);
      EXPECT_EQ(shown.Pixel(box.rect.right - 1, box.rect.bottom - 1), kRed);
    } else {
      EXPECT_EQ(shown.Pixel(box.rect.left, box.rect.top), ticklon::kHtmlFrameColour);
    }
  }
}

TEST_F(HtmlPictureTest, OnlyFilesInsideThePictureAndReadableFoldersAreRead) {
  // These files really exist, so a null result below means the folder was refused and not that the
  // file was missing. "picsX" begins with the name of an allowed folder, which a plain prefix
  // comparison would let through.
  for (const char* path :
       {"C:\\faces\\smile.bmp", "C:\\elsewhere\\red.bmp", "C:\\picsX\\red.bmp", "D:\\pics\\red.bmp"}) {
    const std::string file = win::MapPathForCreate(path);
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::ofstream(file, std::ios::binary) << SolidBmp(2, 2, kRed);
  }
  // The path is resolved before it is judged: ".." may lead from one allowed folder into another,
  // but not out of them. Case does not matter, a path without a drive is found on C:, and a folder
  // itself is no picture.
  const struct {
    const char* src;
    bool read;
  } cases[] = {
      {"file:///C:/faces/smile.bmp", true},
      {"c:\\FACES\\.\\smile.bmp", true},
      {"\\pics\\red.bmp", true},
      {"file:///C:/pics/../faces/smile.bmp", true},
      {"file:///C:/elsewhere/red.bmp", false},
      {"file:///C:/pics/../elsewhere/red.bmp", false},
      {"..\\elsewhere\\red.bmp", false},
      {"C:\\picsX\\red.bmp", false},
      {"D:\\pics\\red.bmp", false},
      {"C:elsewhere\\red.bmp", false},
      {"file:///C:/faces", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.src);
    EXPECT_EQ(cache_.Find(c.src) != nullptr, c.read);
  }
}

TEST_F(HtmlPictureTest, AFileLargerThanTheLimitIsNotRead) {
  std::string bmp = SolidBmp(2, 2, kRed);
  // Zeros after the pixels do not disturb decoding, so the file can be padded to exactly the
  // limit. One byte more, added below, and it is refused: the limit itself is still allowed.
  bmp.resize(ticklon::HtmlPictureCache::kLargestFileBytes, '\0');
  std::ofstream(win::MapPath("C:\\pics\\limit.bmp"), std::ios::binary) << bmp;
  bmp.push_back('\0');
  std::ofstream(win::MapPath("C:\\pics\\over.bmp"), std::ios::binary) << bmp;
  EXPECT_NE(cache_.Find("limit.bmp"), nullptr);
  EXPECT_EQ(cache_.Find("over.bmp"), nullptr);
}

TEST_F(HtmlPictureTest, APictureWrittenAfterItsPageIsShownAtTheNextLayout) {
  // A missing file is not remembered as a failure, so the same name is found once the file has
  // been written.
  EXPECT_EQ(cache_.Find("file:///late.bmp"), nullptr);
  std::ofstream(win::MapPath("C:\\pics\\late.bmp"), std::ios::binary) << SolidBmp(2, 2, kRed);
  const auto late = cache_.Find("file:///late.bmp");
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(late->Pixel(1, 1), kRed);

  std::ofstream(win::MapPath("C:\\pics\\broken.bmp"), std::ios::binary) << "BM not a picture";
  EXPECT_EQ(cache_.Find("broken.bmp"), nullptr);
  // Now a good picture under the same name. The null result that follows shows that the failed
  // decoding is remembered, unlike a missing file.
  std::ofstream(win::MapPath("C:\\pics\\broken.bmp"), std::ios::binary) << SolidBmp(2, 2, kRed);
  EXPECT_EQ(cache_.Find("broken.bmp"), nullptr) << "a file that did not decode is not read again";
}

TEST_F(HtmlPictureTest, TransparentPixelsOfAPngShowThePage) {
  // Left half opaque red, right half fully transparent.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 2);
  // A new ARGB surface starts fully transparent, so only the left half has to be drawn.
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgba(cr, 1, 0, 0, 1);
  cairo_rectangle(cr, 0, 0, 2, 2);
  cairo_fill(cr);
  cairo_destroy(cr);
  ASSERT_EQ(cairo_surface_write_to_png(surface, win::MapPath("C:\\pics\\half.png").c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(surface);

  ticklon::HtmlLayoutOptions options;
  options.pictures = &cache_;
  // The 4 by 2 picture is doubled to 8 by 4, so each half covers 4 by 4 pixels, the 16 counted
  // below.
  const LaidOut page = Lay("<img src=\"half.png\" width=8 height=4>", 200, options);
  const auto pictures = BoxesOf(page.layout, HtmlBoxKind::Picture);
  ASSERT_EQ(pictures.size(), 1u);
  ASSERT_NE(pictures[0]->picture, nullptr);
  const RECT& at = pictures[0]->rect;
  const win::Picture shown = Rendered(page.layout, page.layout.Height());
  // All 16 pixels must be pure red, so stretching may not blend the two halves where they meet.
  EXPECT_EQ(CountPixels(shown, {at.left, at.top, at.left + 4, at.bottom}, [](COLORREF c) { return c == kRed; }), 16);
  EXPECT_EQ(CountPixels(shown, {at.left + 4, at.top, at.right, at.bottom},
                        [](COLORREF c) { return c == ticklon::kHtmlPageBackground; }),
            16);
}

TEST_F(HtmlPictureTest, WithoutACacheEveryPictureIsAFramedBox) {
  // The file exists, since SetUp() wrote it, but the default options carry no cache and so it is
  // not read. The box shows its name instead.
  const LaidOut page = Lay("<img src=\"file:///C:/pics/red.bmp\">");
  const auto pictures = BoxesOf(page.layout, HtmlBoxKind::Picture);
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_EQ(pictures[0]->picture, nullptr);
  EXPECT_EQ(pictures[0]->text, "red.bmp");
}

}  // namespace
