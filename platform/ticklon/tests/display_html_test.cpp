// The HTML pane holds the page it is given and draws it.
#include <gtest/gtest.h>

#include "ticklon/DisplayHtml.h"
#include "win/gdi.h"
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
    // The child is destroyed before its parent, whose own destruction would take the child's
    // window along.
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
  // The held text is the input unchanged, tags included, while the shown text is what remains
  // without them. A picture leaves nothing to show, and a null page counts as an empty one.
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

TEST_F(DisplayHtmlTest, DrawsItsPageLaidOutAtItsWidth) {
  pane_.SetHtmlText("<p>普通<a href=\"app:hpage[1]\">链接</a></p>");
  const ticklon::HtmlLayout& layout = pane_.GetLayout();
  CRect client;
  pane_.GetClientRect(&client);
  EXPECT_EQ(layout.Width(), client.Width());
  // The page gives one box for the plain text and one for the link, so index 1 below is the link.
  ASSERT_EQ(layout.Boxes().size(), 2u);
  const CRect link = layout.Boxes()[1].rect;

  const auto shown = win::RenderWindow(pane_.GetSafeHwnd());
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(shown->Pixel(1, 1), ticklon::kHtmlPageBackground);
  // The right and bottom sides of a rectangle lie just outside it, so bottom - 1 is the link's
  // last pixel row. Each column of that row must have the link colour, which an unbroken underline
  // gives.
  for (int x = link.left; x < link.right; ++x)
    EXPECT_EQ(shown->Pixel(x, link.bottom - 1), ticklon::kHtmlLinkColour) << "the link underlined at " << x;

  pane_.SetHtmlText("");
  // The layout is fetched again after the text changes; the reference taken above belongs to the
  // earlier page.
  EXPECT_TRUE(pane_.GetLayout().Boxes().empty()) << "a new page is laid out anew";
}

TEST_F(DisplayHtmlTest, ShowsABodyInOneOfTheLibrarysPagesWithThatPagesStyles) {
  const char body[] = "<p class=\"mine\">我</p>";
  ASSERT_TRUE(pane_.SetPageBody("note.htm", body));
  // Only the body is handed back, not the page around it.
  EXPECT_STREQ(pane_.GetHtmlText(), body);
  EXPECT_STREQ(pane_.GetShownText(), "我");
  ASSERT_EQ(pane_.GetLayout().Boxes().size(), 1u);
  EXPECT_EQ(pane_.GetLayout().Boxes()[0].colour, RGB(0x00, 0x80, 0x00)) << "the page's colour of the own lines";

  // SetHtmlText replaces the body alone: the class "other" still gets its blue from the styles of
  // note.htm.
  pane_.SetHtmlText("<p class=\"other\">你</p>");
  ASSERT_EQ(pane_.GetLayout().Boxes().size(), 1u);
  EXPECT_EQ(pane_.GetLayout().Boxes()[0].colour, RGB(0x00, 0x00, 0xFF)) << "a new body keeps the page's styles";
}

TEST_F(DisplayHtmlTest, AnUnknownPageLeavesThePaneAsItWas) {
  pane_.SetHtmlText("<b>旧</b>");
  // The copy preserves the page as it was before the refused calls, for comparison after each of
  // them.
  const CString page = pane_.GetPageHtml();
  // The cast gives the null the same type as the two literals, without which the list's element
  // type could not be deduced.
  for (const char* name : {"other.htm", "", static_cast<const char*>(nullptr)}) {
    EXPECT_FALSE(pane_.SetPageBody(name, "<i>新</i>")) << (name ? name : "no name");
    EXPECT_STREQ(pane_.GetHtmlText(), "<b>旧</b>");
    EXPECT_STREQ(pane_.GetPageHtml(), page);
  }
}

TEST_F(DisplayHtmlTest, APageGivenBeforeTheWindowExistsIsKept) {
  // Create is never called on this pane, so both texts must come from the object and not from a
  // window.
  CDisplayHtml unmade;
  unmade.SetHtmlText("<i>x</i>");
  EXPECT_STREQ(unmade.GetHtmlText(), "<i>x</i>");
  EXPECT_STREQ(unmade.GetShownText(), "x");
}

}  // namespace
