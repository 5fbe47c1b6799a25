// The HTML pane holds the page it is given and shows its text.
#include <gtest/gtest.h>

#include "ticklon/DisplayHtml.h"
#include "win/window.h"
#include "win/wnd.h"

namespace {

class DisplayHtmlTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, "parent", WS_OVERLAPPEDWINDOW, RECT{0, 0, 300, 200}, nullptr, 0));
    ASSERT_TRUE(pane_.Create(RECT{10, 10, 290, 190}, &parent_, kPaneId));
  }
  void TearDown() override {
    pane_.DestroyWindow();
    parent_.DestroyWindow();
  }

  static constexpr UINT kPaneId = 4001;
  CWnd parent_;
  CDisplayHtml pane_;
};

TEST_F(DisplayHtmlTest, IsAVisibleChildOfItsParent) {
  EXPECT_EQ(::GetParent(pane_.GetSafeHwnd()), parent_.GetSafeHwnd());
  EXPECT_EQ(::GetDlgCtrlID(pane_.GetSafeHwnd()), static_cast<int>(kPaneId));
  EXPECT_TRUE(pane_.GetStyle() & WS_VISIBLE);
}

TEST_F(DisplayHtmlTest, HoldsThePageAndShowsItsTextWithoutTags) {
  const struct {
    const char* name;
    const char* html;
    const char* held;
    const char* shown;
  } cases[] = {
      {"plain text", "你好", "你好", "你好"},
      {"tags removed", "<p>早上<b>好</b></p>", "<p>早上<b>好</b></p>", "早上好"},
      {"only a picture", "<img src=\"C:\\a.gif\">", "<img src=\"C:\\a.gif\">", ""},
      {"no page", nullptr, "", ""},
  };
  for (const auto& c : cases) {
    pane_.SetHtmlText(c.html);
    EXPECT_STREQ(pane_.GetHtmlText(), c.held) << c.name;
    EXPECT_STREQ(pane_.GetShownText(), c.shown) << c.name;
  }
}

TEST_F(DisplayHtmlTest, APageGivenBeforeTheWindowExistsIsKept) {
  CDisplayHtml unmade;
  unmade.SetHtmlText("<i>x</i>");
  EXPECT_STREQ(unmade.GetHtmlText(), "<i>x</i>");
  EXPECT_STREQ(unmade.GetShownText(), "x");
}

}  // namespace
