/*
 * Paints the start header into an off-screen surface and compares single pixels with the pictures
 * it is drawn from, and the rectangles it leaves with fixed numbers. Painting goes through the
 * fixture's Paint, which passes in the whole surface and keeps what the view left of it. The view
 * sets its link rectangles while painting, so a test paints before it asks for them or sends mouse
 * moves. User, colour scheme and login flag are settings outside the fixture, which is why
 * TearDown puts them back. The cutting of the user name and the date line are checked directly,
 * without a surface.
 */
#include "studio/StartHeader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>

#include "dawnpad_test_support.h"
#include "studio/StudioPictures.h"
#include "studio/ZylQorStudioView.h"
#include "win/gdi_classes.h"
#include "zyltest/DrawingSurface.h"

namespace {

using ::testing::HasSubstr;

constexpr int kHeight = 300;

using zyltest::DrawingSurface;

// Whether any pixel of the area differs from colour.
bool AnyPixelOtherThan(const DrawingSurface& surface, const CRect& area, COLORREF colour) {
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x)
      if (surface.Pixel(x, y) != colour) return true;
  return false;
}

class StartHeaderTest : public DawnpadRootTest {
 protected:
  StartHeaderTest() : DawnpadRootTest("start-header") {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DawnpadRootTest::SetUp());
    SetUser("张三", "", "u1");
    m_host = std::make_unique<DawnpadUnderHost>();
    m_view = m_host->MakeStudioView();
    ASSERT_NE(m_view, nullptr);
  }
  void TearDown() override {
    // The host goes first, while the settings its view reads still stand; the base, set up first,
    // is torn down last.
    m_host.reset();
    zylfc::ClearUserFolders();
    zylfc::SetSystemInformation(zylfc::kSystemInfoNoServerLogin, "");
    SetScheme("");
    DawnpadRootTest::TearDown();
  }

  static void SetUser(const std::string& name, const std::string& account, const std::string& userId) {
    // The account fills both the second and the fourth field.
    zylfc::SetOwnUser({name, account, userId, account, 0});
  }
  static void SetScheme(const char* scheme) { zylfc::SetSystemInformation(zylfc::kSystemInfoColourScheme, scheme); }

  // Paints the header into a new surface width pixels wide; rect_ is what the painting left for the box.
  std::unique_ptr<DrawingSurface> Paint(int width) {
    auto surface = std::make_unique<DrawingSurface>(width, kHeight);
    rect_ = CRect(0, 0, width, kHeight);
    m_view->PaintStartHeader(surface->dc(), &rect_);
    return surface;
  }

  std::unique_ptr<DawnpadUnderHost> m_host;
  // Points to the view the host made; it must not be used once m_host is reset.
  CZylQorStudioView* m_view = nullptr;
  CRect rect_;
  const win::Picture header_ = dawnpad::StudioHeaderPicture();
  const win::Picture button_ = dawnpad::StudioUserButtonPicture();
};

TEST_F(StartHeaderTest, EachSchemeTakesItsPictureAndButtonBandsAndItsPanelColour) {
  struct Case {
    const char* scheme;
    int pictureBand;
    int buttonBand;
    COLORREF panel;
  };
  // The pictures stack their bands vertically, 40 rows each in the header and 19 in the button.
  // Scheme "5" thus compares surface row 39 with picture row 80 + 39 = 119. Schemes "5" and "6"
  // share button band and panel colour, and an empty or unknown scheme takes band 0.
  const Case cases[] = {
      {"4", 40, 19, RGB(225, 234, 195)},
      {"5", 80, 38, RGB(224, 224, 235)},
      {"6", 120, 38, RGB(224, 224, 235)},
      {"", 0, 0, RGB(121, 164, 233)},
      {"7", 0, 0, RGB(121, 164, 233)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scheme);
    SetScheme(c.scheme);
    const auto surface = Paint(1000);
    EXPECT_EQ(surface->Pixel(10, 5), header_.Pixel(10, c.pictureBand + 5));
    EXPECT_EQ(surface->Pixel(10, 39), header_.Pixel(10, c.pictureBand + 39));
    const CRect& user = m_view->UserLinkRect();
    EXPECT_EQ(surface->Pixel(user.left + 3, user.top + 2), button_.Pixel(3, c.buttonBand + 2));
    EXPECT_EQ(surface->Pixel(500, 150), c.panel);
  }
}

TEST_F(StartHeaderTest, AWideViewRepeatsTheBandsTilePartEveryEightyPixels) {
  const auto surface = Paint(1000);
  // Column 480 of the picture returns at each of these positions. The tile at 980 has room for 20
  // columns only, so x = 999 shows column 480 + 19 = 499.
  for (const int tile : {660, 740, 820, 900, 980}) {
    EXPECT_EQ(surface->Pixel(tile, 8), header_.Pixel(480, 8)) << tile;
    EXPECT_EQ(surface->Pixel(tile + 7, 8), header_.Pixel(487, 8)) << tile;
  }
  EXPECT_EQ(surface->Pixel(999, 8), header_.Pixel(499, 8)) << "the last tile, clipped";
}

TEST_F(StartHeaderTest, ANarrowViewShowsTheBandsLeftPartAndKeepsTheDateLineRightOf400) {
  const auto surface = Paint(600);
  EXPECT_EQ(surface->Pixel(599, 8), header_.Pixel(599, 8));
  // Any text drawn over the band changes pixels, so equality with the picture in rows 20 to 35
  // proves that nothing was written there.
  bool pictureUntouched = true;
  for (int y = 20; y < 36; ++y)
    for (int x = 0; x < 400; ++x) pictureUntouched = pictureUntouched && surface->Pixel(x, y) == header_.Pixel(x, y);
  EXPECT_TRUE(pictureUntouched) << "nothing of the date line left of 400";
  bool dateLineAt400 = false;
  // Looks at the first 16 columns only: the line has to begin at 400, not merely somewhere to the
  // right of it.
  for (int y = 20; y < 36; ++y)
    for (int x = 400; x < 416; ++x) dateLineAt400 = dateLineAt400 || surface->Pixel(x, y) != header_.Pixel(x, y);
  EXPECT_TRUE(dateLineAt400);
}

TEST_F(StartHeaderTest, ThePaintingLeavesTheStudioBoxItsPlaceAndSetsTheLinkRectangles) {
  Paint(1000);
  // The box keeps 4 pixels at each side, starts at 64 below the header and ends 20 above the
  // bottom, at 280.
  EXPECT_EQ(rect_, CRect(4, 64, 996, kHeight - 20));
  EXPECT_EQ(m_view->StudioBoxRect(), rect_);
  const CRect& help = m_view->HelpLinkRect();
  EXPECT_EQ(help.right, 992);
  EXPECT_EQ(help.top, 20);
  EXPECT_GT(help.Width(), 0);
  const CRect& user = m_view->UserLinkRect();
  // The button is 86 by 19 pixels and starts at 908, so 6 pixels stay free at the right edge.
  EXPECT_EQ(user, CRect(1000 - 92, 43, 1000 - 92 + 86, 62));
}

TEST_F(StartHeaderTest, HoverOverTheHelpLinkUnderlinesItInWhite) {
  Paint(1000);
  // A copy, not a reference, because the later paintings set the view's rectangle again.
  const CRect help = m_view->HelpLinkRect();
  const auto underlined = [&](const DrawingSurface& surface) {
    for (int x = help.left; x < help.right; ++x)
      if (surface.Pixel(x, help.bottom - 1) != RGB(255, 255, 255)) return false;
    return true;
  };
  EXPECT_FALSE(underlined(*Paint(1000)));

  // The mouse move only changes what the view remembers; the line shows in the next painting. The
  // second move, to (2, 200), lies outside the link and must take the line away again.
  m_view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(help.left + 1, help.top + 1));
  EXPECT_TRUE(underlined(*Paint(1000)));

  m_view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(2, 200));
  EXPECT_FALSE(underlined(*Paint(1000)));
}

TEST_F(StartHeaderTest, WithoutANameTheGreetingStartsAtTwentyWithoutItsComma) {
  SetUser("", "", "u1");
  const auto surface = Paint(1000);
  const COLORREF panel = RGB(121, 164, 233);
  EXPECT_FALSE(AnyPixelOtherThan(*surface, CRect(0, 46, 20, 62), panel));
  EXPECT_TRUE(AnyPixelOtherThan(*surface, CRect(20, 46, 40, 62), panel));
}

TEST_F(StartHeaderTest, TheUserButtonMovesBehindALongGreetingWhoseLengthFollowsTheUserType) {
  // At width 600 the button normally starts at 508. A name of 540 pixels reaches past that, so the
  // button's left edge follows the greeting's length and shows which greeting was drawn.
  const std::string longName(90, 'W');  // 540 pixels
  SetUser(longName, "", "u1");
  Paint(600);
  const int signedIn = m_view->UserLinkRect().left;

  zylfc::SetSystemInformation(zylfc::kSystemInfoNoServerLogin, "1");
  Paint(600);
  const int localUser = m_view->UserLinkRect().left;

  // The login flag is still "1" here, so an empty user id outranks it.
  SetUser(longName, "", "");
  Paint(600);
  const int offline = m_view->UserLinkRect().left;

  EXPECT_GT(signedIn, 600 - 92);
  EXPECT_LT(signedIn, localUser) << "\", 您好!\" is the shortest greeting";
  EXPECT_LT(localUser, offline) << "\", 您好，你在脱机使用中。\" the longest";

  const auto surface = Paint(600);
  EXPECT_EQ(m_view->UserLinkRect().Width(), 86);
  SetUser("张三", "", "u1");
  // With a short name the button returns to 508: its place is worked out anew in each painting.
  Paint(600);
  EXPECT_EQ(m_view->UserLinkRect().left, 600 - 92);
}

TEST(HeaderUserName, IsTheNameBeforeItsFirstAtOnWholeCharacters) {
  struct Case {
    const char* display;
    const char* login;
    const char* shown;
  };
  // The login counts only when the display name is empty, and an '@' in first place cuts nothing.
  // For "丂@x" the cut falls at byte 2, after the whole character.
  const Case cases[] = {
      {"abcd@mail.example", "", "abcd"},
      {"@abcd", "", "@abcd"},
      {"", "li@srv", "li"},
      {"王五", "li@srv", "王五"},
      {"丂@x", "", "丂"},  // 丂 is 0x81 0x40 in GBK: its second byte is no '@'
      {"丂", "", "丂"},
      {"", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(dawnpad::HeaderUserName(c.display, c.login), c.shown) << c.display;
}

TEST_F(StartHeaderTest, OnSundayTheDateLineNamesTheDayWithTheLocalDate) {
  // A noon that is a Sunday in the local time zone.
  std::time_t sunday = dawnpad_test::kNow;
  std::tm local{};
  // Sunday is tm_wday 0, the lower end of the range. Both the start and each step convert the time
  // again, so local always matches sunday; at most six days are added.
  for (localtime_r(&sunday, &local); local.tm_wday != 0; localtime_r(&sunday, &local)) sunday += 24 * 3600;
  // HeaderDateLine is given no time, so the clock must be set before the call.
  clock_->SetTimeOfDay(sunday);

  char date[32];
  std::snprintf(date, sizeof date, "%d年%02d月%02d日", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  EXPECT_EQ(dawnpad::HeaderDateLine("工作台帮助"), std::string("今天是： ") + date + " 星期日 | 工作台帮助");
}

}  // namespace
