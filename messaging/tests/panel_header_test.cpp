// The main panel's header strip: its geometry, its name line, and what the panel draws.
#include "core/ResourceIds.h"
#include "panel/HeaderLayout.h"
#include "panel/PanelResources.h"
#include "panel_test_support.h"
#include "win/gdi.h"
#include "win/input.h"
#include "zylfc/SystemInformation.h"

namespace {

// The button starts 41 pixels plus the name's width from the left edge of the strip and is 17 by
// 25: for a width of 60 that is 10 + 41 + 60 = 111, up to 128. At 239 it ends at 307, 3 short of
// the strip's right edge, the last fit; one pixel more and the result is an empty rectangle.
TEST(PanelHeaderLayout, StatusButtonFollowsTheNameWhileThereIsRoom) {
  const RECT head = {10, 50, 310, 95};  // 300 wide
  const struct {
    int nameWidth;
    RECT button;
  } cases[] = {{0, {51, 50, 68, 75}}, {60, {111, 50, 128, 75}}, {239, {290, 50, 307, 75}}, {240, {}}, {500, {}}};
  for (const auto& c : cases) {
    const RECT button = murmelo::StatusButtonRect(head, c.nameWidth);
    EXPECT_EQ(CRect(button), CRect(c.button)) << c.nameWidth;
  }
}

// The text of 48 by 12 gets a frame of 54 by 17, so 6 wider and 5 higher, which starts 43 right of
// and 24 below the strip's top left corner.
TEST(PanelHeaderLayout, InfoLineIsFramedAroundItsText) {
  EXPECT_EQ(CRect(murmelo::InfoTextRect({10, 50, 310, 95}, {48, 12})), CRect(53, 74, 107, 91));
}

// An empty address means no connection and wins over the status. A status the header doesn't know,
// here 9, leaves the nickname alone without brackets.
TEST(PanelHeaderLayout, NameLineShowsTheStatusOrThatThereIsNoConnection) {
  const struct {
    const char* netAddress;
    int status;
    const char* name;
  } cases[] = {{"", kFriendOnline, "李（脱机）"},        {"", kFriendHidden, "李（脱机）"},
               {"10.0.0.5:1", kFriendOnline, "李（在线）"}, {"10.0.0.5:1", kFriendOffline, "李（离线）"},
               {"10.0.0.5:1", kFriendAway, "李（离开）"},   {"10.0.0.5:1", kFriendHidden, "李（隐身）"},
               {"10.0.0.5:1", 9, "李"}};
  for (const auto& c : cases) {
    DIRode own;
    own.strNickname = "李";
    own.strNetAddress = c.netAddress;
    own.nStatus = c.status;
    EXPECT_EQ(murmelo::HeaderNameText(own), c.name) << c.netAddress << " " << c.status;
  }
}

class PanelHeaderTest : public PanelTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PanelTest::SetUp());
    head_ = HeaderStrip();
    panel_->m_myInfo.strNickname = "李";
  }
  win::Picture Render() {
    const auto rendered = win::RenderWindow(*panel_);
    EXPECT_TRUE(rendered.has_value());
    return rendered.value_or(win::Picture());
  }
  // The header's pixel at (x, y) from its top left.
  COLORREF HeadPixel(const win::Picture& panel, int x, int y) const {
    return panel.Pixel(head_.left + x, head_.top + y);
  }
  // The pixel of the header bitmap's band at (column, row).
  static COLORREF BandPixel(int band, int column, int row) {
    // The bands lie one below the other in a single bitmap, so row 43 of band 2 is row 2 *
    // kHeaderBandHeight + 43 of the picture.
    return bands_.Pixel(column, murmelo::kHeaderBandHeight * band + row);
  }
  // The name as the header draws it over the middle of band 0: black text in the panel's font.
  static win::Picture NameAsDrawn(const char* text, SIZE size) {
    // Starts from the band's own pixels, from row 8 on because the name begins 8 pixels below the
    // strip's top; on another background the comparison would fail even with the right text.
    win::Picture background(size.cx, size.cy);
    for (int y = 0; y < size.cy; ++y)
      for (int x = 0; x < size.cx; ++x) background.SetPixel(x, y, BandPixel(0, murmelo::kHeaderMiddle.left, 8 + y));
    CBitmap bitmap;
    bitmap.Attach(win::CreateBitmapFromPicture(background));
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* previous = dc.SelectObject(&bitmap);
    CFont font;
    font.CreateFont(12, 0, 0, 0, 400, FALSE, FALSE, FALSE, 1, 0, 0, 2, 2, "MS Sans Serif");
    CFont* previousFont = dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 0));
    dc.TextOut(0, 0, text);
    // GDI objects must be out of the device context before they are destroyed, and font goes
    // before dc, being declared after it.
    dc.SelectObject(previousFont);
    dc.SelectObject(previous);
    return win::PictureOfBitmap(bitmap).value_or(win::Picture());
  }
  // The colours of the picture's area (its top left at `at`), row by row.
  static std::vector<COLORREF> Colours(const win::Picture& picture, POINT at, SIZE size) {
    std::vector<COLORREF> colours;
    for (int y = 0; y < size.cy; ++y)
      for (int x = 0; x < size.cx; ++x) colours.push_back(picture.Pixel(at.x + x, at.y + y));
    return colours;
  }

  static inline const win::Picture bands_ = murmelo::HeaderBandsPicture();
  RECT head_{};
};

// Scheme n uses band n - 2: "3" gives 1 and "5" gives 3. An empty scheme falls back to band 0, and
// numbers past the last band stay at 3, as "8" shows.
TEST_F(PanelHeaderTest, BandFollowsTheColourScheme) {
  const struct {
    const char* scheme;
    int band;
  } cases[] = {{"", 0}, {"2", 0}, {"3", 1}, {"4", 2}, {"5", 3}, {"8", 3}};
  const int width = head_.right - head_.left;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scheme);
    zylfc::SetSystemInformation(zylfc::kSystemInfoColourScheme, c.scheme);
    const win::Picture panel = Render();
    // Below the face and the information line: the left end, the middle and the right end of the band.
    constexpr int kRow = 43;
    EXPECT_EQ(HeadPixel(panel, 0, kRow), BandPixel(c.band, 0, kRow));
    EXPECT_EQ(HeadPixel(panel, 3, kRow), BandPixel(c.band, 3, kRow));
    EXPECT_EQ(HeadPixel(panel, 200, kRow), BandPixel(c.band, murmelo::kHeaderMiddle.left, kRow));
    EXPECT_EQ(HeadPixel(panel, width - 1, kRow), BandPixel(c.band, murmelo::kHeaderBitmapWidth - 1, kRow));
  }
}

TEST_F(PanelHeaderTest, NameAndStatusButtonAreDrawnAfterTheFace) {
  // "李（脱机）": one double-byte character and four more, 12 pixels each.
  const win::Picture panel = Render();
  const SIZE nameSize = {60, 12};
  const std::vector<COLORREF> name = Colours(panel, {head_.left + 41, head_.top + 8}, nameSize);
  EXPECT_EQ(name, Colours(NameAsDrawn("李（脱机）", nameSize), {0, 0}, nameSize));
  // Same width, other text: shows that the comparison can tell two names apart.
  EXPECT_NE(name, Colours(NameAsDrawn("李（离线）", nameSize), {0, 0}, nameSize));

  const RECT button = murmelo::StatusButtonRect(head_, nameSize.cx);
  // The button's pictures lie in the rows of band 0, side by side, so only the column picks the
  // plain or the hot one.
  const auto buttonPixelsFrom = [&](const win::Picture& picture, int column) {
    for (int y = 0; y < murmelo::kHeaderStatusButtonHeight; ++y)
      for (int x = 0; x < murmelo::kHeaderStatusButton.width; ++x)
        if (picture.Pixel(button.left + x, button.top + y) != BandPixel(0, column + x, y)) return false;
    return true;
  };
  EXPECT_TRUE(buttonPixelsFrom(panel, murmelo::kHeaderStatusButton.left));
  // The mouse over the button shows it hot.
  ASSERT_TRUE(win::MoveMouseTo(*panel_, {button.left + 2, button.top + 2}));
  EXPECT_TRUE(buttonPixelsFrom(Render(), murmelo::kHeaderStatusButtonHot.left));
}

TEST_F(PanelHeaderTest, NothingButTheBandWithoutSettingsFile) {
  panel_->m_strConfigFile.Empty();
  const win::Picture panel = Render();

  // The points lie where the face, the name and the information line would be: the name covers 41
  // to 101 across and 8 to 20 down, so it would touch (60, 14).
  for (const auto& [x, y] : {std::pair{20, 20}, {60, 14}, {50, 30}})
    EXPECT_EQ(HeadPixel(panel, x, y), BandPixel(0, murmelo::kHeaderMiddle.left, y)) << x << "," << y;
}

}  // namespace
