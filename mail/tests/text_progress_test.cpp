// The text progress control, in pixels: the bar and the rest in their colours, the text centred over both and
// changing colour at the bar's edge, and repaints only when the bar's width in pixels changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controls/TextProgressCtrl.h"
#include "win/gdi.h"
#include "win/gdi_classes.h"
#include "win/gdi_picture.h"
#include "win/wnd.h"

namespace {

// Renders the control and compares its pixels with text drawn separately in the same font and
// layout. Ink reduces both pictures to maps of where text lies, leaving colour out, so one
// blue-on-white reference serves for text that changes colour midway; OnlyBlendsOf then checks the
// colours on either side of the bar's edge. A counting subclass watches for repaints, and the
// remaining tests check the answers of the position and text calls.
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr int kWidth = 200;
constexpr int kHeight = 20;
constexpr int kControlId = 3180;

class ParentWnd : public CWnd {
 public:
  // The window exists as soon as the object does, so a fixture can create its child in SetUp.
  ParentWnd() { CreateEx(0, nullptr, "parent", WS_OVERLAPPED, RECT{0, 0, 300, 100}, nullptr, 0); }
  ~ParentWnd() override { DestroyWindow(); }
  ParentWnd(const ParentWnd&) = delete;
  ParentWnd& operator=(const ParentWnd&) = delete;
};

// Counts the paints the control gets.
class CountingProgress : public CTextProgressCtrl {
 public:
  int paints = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Counted before the base class handles the message, which still does the drawing.
    if (message == WM_PAINT) ++paints;
    return CTextProgressCtrl::WindowProc(message, wParam, lParam);
  }
};

// Which pixels carry ink: '#' where the picture differs from the background its column should have (left of
// splitX the left colour, from it on the right one).
using InkRows = std::vector<std::string>;

InkRows Ink(const win::Picture& picture, int splitX, COLORREF left, COLORREF right) {
  InkRows rows;
  for (int y = 0; y < picture.Height(); ++y) {
    std::string row;
    // Column splitX itself belongs to the right side: with a split at 80, column 79 is held
    // against left and column 80 against right. A split at the full width means one background
    // throughout.
    for (int x = 0; x < picture.Width(); ++x) row += picture.Pixel(x, y) == (x < splitX ? left : right) ? '.' : '#';
    rows.push_back(row);
  }
  return rows;
}

const InkRows kNoInk(kHeight, std::string(kWidth, '.'));

// The ink of text drawn as the control draws it (its font, centred on one line over the whole area).
InkRows ReferenceInk(const char* text) {
  CDC screen;
  // The screen DC is borrowed with GetDC, so it is detached at the end and given back with
  // ReleaseDC; left attached, the CDC destructor would delete it instead.
  screen.Attach(::GetDC(nullptr));
  CDC dc;
  dc.CreateCompatibleDC(&screen);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&screen, kWidth, kHeight);
  CBitmap* replaced = dc.SelectObject(&bitmap);
  RECT area{0, 0, kWidth, kHeight};
  dc.FillSolidRect(&area, kWhite);
  CFont font;
  font.CreateFont(12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET, 0, 0, 0, 0x20, "宋体");
  CFont* replacedFont = dc.SelectObject(&font);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(kBlue);
  dc.DrawText(text, -1, &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  // Taken while the bitmap is still selected, since the DC draws on that bitmap only until the old
  // one is put back.
  const win::Picture picture = *win::PictureOfDC(dc.GetSafeHdc());
  // The old font and bitmap go back in first, because GDI objects must not be deleted while
  // selected into a DC and the destructors run on return.
  dc.SelectObject(replacedFont);
  dc.SelectObject(replaced);
  ::ReleaseDC(nullptr, screen.Detach());
  return Ink(picture, kWidth, kWhite, kWhite);
}

// The bounds come in either order: from red to yellow the green channel rises, from white to blue
// the red channel falls.
bool Between(BYTE value, BYTE one, BYTE other) { return value >= std::min(one, other) && value <= std::max(one, other); }

// Whether every pixel of the columns [fromX, toX) lies between the fill and the text colour in each channel:
// the glyphs' edges blend the text into the fill, but no other colour may show there.
bool OnlyBlendsOf(const win::Picture& picture, int fromX, int toX, COLORREF fill, COLORREF text) {
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = fromX; x < toX; ++x) {
      const COLORREF pixel = picture.Pixel(x, y);
      if (!Between(GetRValue(pixel), GetRValue(fill), GetRValue(text)) ||
          !Between(GetGValue(pixel), GetGValue(fill), GetGValue(text)) ||
          !Between(GetBValue(pixel), GetBValue(fill), GetBValue(text)))
        return false;
    }
  return true;
}

// Gives every test a fresh 200 by 20 control with four distinct colours, so a pixel shows which of
// them was used. Tests that set no range count on the default of 0 to 100.
class TextProgressTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(progress_.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, kWidth, kHeight}, &parent_, kControlId));
    progress_.SetForeColour(kRed);
    progress_.SetBkColour(kWhite);
    progress_.SetTextForeColour(kBlue);
    progress_.SetTextBkColour(kYellow);
  }
  win::Picture Render() { return *win::RenderWindow(progress_.GetSafeHwnd()); }
  // Calls the text handler directly, with the label that precedes the percentage in wParam and the
  // stored text in lParam.
  void SetTexts(const char* label, const char* text) {
    progress_.OnSetText(reinterpret_cast<WPARAM>(label), reinterpret_cast<LPARAM>(text));
  }

  // Declared before the control so that it is destroyed after it: the child's window never
  // outlives its parent.
  ParentWnd parent_;
  CountingProgress progress_;
};

TEST_F(TextProgressTest, StartsAsTheTableSays) {
  // Never given a window: a position is refused with -1 and not kept, whereas the step is
  // accepted.
  CTextProgressCtrl fresh;
  EXPECT_EQ(fresh.GetForeColour(), ::GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(fresh.GetBkColour(), ::GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(fresh.GetTextForeColour(), ::GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(fresh.GetTextBkColour(), ::GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(fresh.SetPos(10), -1) << "no window";
  EXPECT_EQ(fresh.GetPos(), 0) << "nothing stored";
  EXPECT_EQ(fresh.SetStep(5), 5);
}

TEST_F(TextProgressTest, AnEmptyRangePaintsNothing) {
  SetTexts("上传", "a.txt");
  // With both ends at 0 there is no span to divide the position by, so no share of the width can
  // be worked out.
  progress_.SetRange(0, 0);
  progress_.SetPos(0);
  const COLORREF background = ::GetSysColor(COLOR_WINDOW);
  EXPECT_EQ(Ink(Render(), kWidth, background, background), kNoInk)
      << "the background as the window was made, neither bar nor text";
}

TEST_F(TextProgressTest, TheTextChangesColourAtTheBarsEdge) {
  SetTexts("上传", "a.txt(10字节)");
  progress_.SetPos(40);
  const win::Picture picture = Render();
  // 200 * 40 / 100 = 80, so columns 0 to 79 are bar.
  constexpr int kEdge = kWidth * 40 / 100;
  EXPECT_EQ(Ink(picture, kEdge, kRed, kWhite), ReferenceInk("上传：已完成40%"));
  // Yellow on red keeps blue at 0 and red at 255, so a pixel of blue text over the bar fails;
  // likewise blue on white keeps blue at 255, which yellow text would break.
  EXPECT_TRUE(OnlyBlendsOf(picture, 0, kEdge, kRed, kYellow)) << "over the bar in the text background colour";
  EXPECT_TRUE(OnlyBlendsOf(picture, kEdge, kWidth, kWhite, kBlue)) << "over the rest in the text fore colour";
}

TEST_F(TextProgressTest, ShowsTheStoredTextOnlyWhileTheBarIsEmpty) {
  const struct {
    const char* name;
    const char* text;
    int position;
    const char* shown;
  } cases[] = {
      {"the stored text at 0", "a.txt(10字节)", 0, "a.txt(10字节)"},
      {"the percentage once the bar moves", "a.txt(10字节)", 1, "上传：已完成1%"},
      {"the percentage without a stored text", "", 0, "上传：已完成0%"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetTexts("上传", c.text);
    progress_.SetPos(c.position);
    // The split follows the bar: position 1 fills 200 * 1 / 100 = 2 columns, position 0 none.
    EXPECT_EQ(Ink(Render(), kWidth * c.position / 100, kRed, kWhite), ReferenceInk(c.shown));
  }
}

TEST_F(TextProgressTest, WithoutTextOnlyTheBarIsDrawn) {
  SetTexts("上传", "a.txt");
  progress_.SetShowText(FALSE);
  progress_.SetPos(50);
  EXPECT_EQ(Ink(Render(), kWidth / 2, kRed, kWhite), kNoInk);
}

TEST_F(TextProgressTest, RepaintsOnlyWhenTheBarsWidthChanges) {
  progress_.SetRange(0, 1000);
  // The range of 1000 over 200 pixels makes five positions one pixel, rounded down: 100 and 104
  // both give 20, 105 gives 21. The steps run in order on one control, each judged against the
  // width the previous one left.
  const struct {
    const char* name;
    int position;
    bool resizeFirst;
    int paints;
  } steps[] = {
      {"the first position", 100, false, 1},
      {"the same 20 pixels", 104, false, 0},
      {"21 pixels", 105, false, 1},
      {"the same width after a resize", 105, true, 1},
      {"and again without one", 105, false, 0},
  };
  // Starts from an empty bar, so that the first step is a real change of width.
  progress_.SetPos(0);
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.resizeFirst) progress_.MoveWindow(0, 0, kWidth, kHeight + 4);
    // Reset after the resize, so only paints made during SetPos count; they must happen before it
    // returns, as no messages are pumped here.
    progress_.paints = 0;
    progress_.SetPos(step.position);
    EXPECT_EQ(progress_.paints, step.paints);
  }
}

TEST_F(TextProgressTest, StepsAndOffsetsFromThePosition) {
  progress_.SetStep(7);
  progress_.SetPos(10);
  // Each call answers with the position it leaves: 10 steps by 7 to 17, 17 moves by -3 to 14, and
  // SetPos answers 14.
  EXPECT_EQ(progress_.StepIt(), 10);
  EXPECT_EQ(progress_.OffsetPos(-3), 17);
  EXPECT_EQ(progress_.SetPos(0), 14);
}

TEST_F(TextProgressTest, GivesItsTextWithoutSplittingACharacter) {
  SetTexts("上传", "ab上传");
  // The text is six bytes, two for each Chinese character. With room for five, the fifth would be
  // half a character, so a NUL takes its place, yet the answer is still 5. With room for exactly
  // six no NUL is written, and the caller must go by the answer.
  const struct {
    const char* name;
    WPARAM size;
    LRESULT answer;
    std::string copied;
  } cases[] = {
      {"room for all and the NUL", 16, 6, std::string("ab上传") + '\0'},
      {"cut inside the last character", 5, 5, std::string("ab上") + '\0'},
      {"exactly the text, no room for the NUL", 6, 6, std::string("ab上传") + 'x'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Filled with 'x' so that a byte the control did not write can be told from a NUL it did.
    std::string buffer(16, 'x');
    EXPECT_EQ(progress_.OnGetText(c.size, reinterpret_cast<LPARAM>(buffer.data())), c.answer);
    EXPECT_EQ(buffer.substr(0, c.copied.size()), c.copied);
  }
  char window[16] = {};
  progress_.GetWindowText(window, sizeof window);
  EXPECT_STREQ(window, "ab上传") << "the window text too";
}

}  // namespace
