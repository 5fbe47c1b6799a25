// The info panel of the order windows: lines show only up to the owner's count, other line numbers are
// ignored, labels take the settings' prompt colour at each paint.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "core/KestroResource.h"
#include "win/gdi.h"
#include "windows/Wnd_BSInfo.h"
#include "zylfc/ZylResource.h"

namespace {

// Renders the panel into a picture and compares whole pictures or counts pixels of one colour, so
// text is recognised by its colour and never read. The panel takes its prompt colour from the
// global resource object, which the fixture sets before creating the panel and clears after
// destroying it. Texts and the line count are set separately, and both are needed before a line
// shows.
constexpr COLORREF kGreen = 0x00C000;
// A COLORREF holds blue in its high byte, so 0xFF0000 is blue and not red.
constexpr COLORREF kBlue = 0xFF0000;

class InfoPanelTest : public testing::Test {
 protected:
  void SetUp() override {
    g_pKestroResource = &resource_;
    ASSERT_TRUE(panel_.CreateEx(0, nullptr, "info", WS_POPUP, RECT{0, 0, 240, 160}, nullptr, 0));
  }
  void TearDown() override {
    panel_.DestroyWindow();
    g_pKestroResource = nullptr;
  }
  win::Picture Render() {
    std::optional<win::Picture> picture = win::RenderWindow(panel_.GetSafeHwnd());
    EXPECT_TRUE(picture);
    return picture ? *picture : win::Picture();
  }
  // Only asks whether an update region is pending; the FALSE keeps the background from being
  // erased.
  bool RepaintDue() const { return ::GetUpdateRect(panel_.GetSafeHwnd(), nullptr, FALSE) != FALSE; }
  static int Count(const win::Picture& picture, COLORREF colour) {
    int found = 0;
    for (int y = 0; y < picture.Height(); ++y)
      for (int x = 0; x < picture.Width(); ++x) found += picture.Pixel(x, y) == colour;
    return found;
  }

  CKestro_Resource resource_;
  CWnd_BSInfo panel_;
};

TEST_F(InfoPanelTest, ANewPanelShowsOnlyTheGradientAndTheBorder) {
  const win::Picture picture = Render();
  const COLORREF edge = CZylResource::GetFrameColor(kZylFrameBorder, 0);
  EXPECT_EQ(picture.Pixel(0, 0), edge);
  EXPECT_EQ(picture.Pixel(239, 159), edge);
  // The gradient runs downwards, so inside the border each row has one colour, and any text would
  // break it.
  for (int y = 1; y < 159; ++y)
    for (int x = 2; x < 239; ++x) ASSERT_EQ(picture.Pixel(x, y), picture.Pixel(1, y)) << "no text at " << x << "," << y;
}

TEST_F(InfoPanelTest, LinesShowOnceTheOwnerRaisesTheCount) {
  const win::Picture empty = Render();
  panel_.SetValueColor(kBlue);
  panel_.SetItemText(0, 0, "可用资金");
  panel_.SetItemText(1, 0, "10000.00");
  EXPECT_TRUE(RepaintDue());
  EXPECT_TRUE(Render() == empty) << "the count is still 0";
  // The owner writes the count directly; SetItemText has left it at 0.
  panel_.m_nLineCount = 1;
  EXPECT_GT(Count(Render(), kBlue), 0);
  panel_.ClearItems();
  EXPECT_EQ(panel_.m_nLineCount, 0);
  EXPECT_TRUE(Render() == empty);
}

TEST_F(InfoPanelTest, LinesOutsideTheTwentyAreIgnoredWithoutARepaint) {
  // Takes the first paint, so that an update region found below can come only from SetItemText.
  Render();
  // Valid lines are 0 to 19, so 20 is the first one past the end.
  for (const int line : {20, -1, 1000}) {
    panel_.SetItemText(1, line, "x");
    EXPECT_FALSE(RepaintDue()) << line;
  }
  // Makes room for the twentieth line, index 19.
  panel_.MoveWindow(0, 0, 240, 480);
  resource_.m_clrPromptOther = kGreen;
  panel_.m_nLineCount = 25;
  panel_.SetItemText(0, 19, "最后一行");
  EXPECT_GT(Count(Render(), kGreen), 0) << "a count above 20 shows 20 lines";
}

TEST_F(InfoPanelTest, LabelsTakeThePromptColourAtEachPaintAndLongOnesAreDrawnWhole) {
  panel_.SetItemText(0, 0, std::string(300, 'W').c_str());
  panel_.SetItemText(1, 0, "1");
  panel_.m_nLineCount = 1;
  resource_.m_clrPromptOther = kGreen;
  EXPECT_GT(Count(Render(), kGreen), 0);
  EXPECT_EQ(panel_.GetLabelColor(), kGreen);
  // Only the setting changes here; the panel has to pick the colour up when it paints.
  resource_.m_clrPromptOther = kBlue;
  EXPECT_GT(Count(Render(), kBlue), 0);
  EXPECT_EQ(panel_.GetLabelColor(), kBlue);
}

}  // namespace
