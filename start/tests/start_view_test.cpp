// The start view as the host makes it from the class the module hands back: its first update loads the
// installation's start page, and its links stay in the view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ZylDawnpadHtmlView.h"
#include "dawnpad_test_support.h"
#include "zylfc/ZylView.h"

namespace {

class StartViewTest : public DawnpadRootTest {
 protected:
  // The view in the host's registry as the host makes it, given its first update.
  CZylDawnpadHtmlView* MakeStartView() {
    CWnd* view = zylfc::AddHostView(zylfc::kStartViewId, zylfc::kStartViewName, RUNTIME_CLASS(CZylDawnpadHtmlView),
                                    CZylStartResource::kResourceName);
    auto* startView = dynamic_cast<CZylDawnpadHtmlView*>(view);
    if (startView) startView->SendMessage(WM_INITIALUPDATE);
    return startView;
  }

  static std::string StartPagePath() { return std::string(dawnpad_test::kConfigFolder) + "\\start.htm"; }
};

TEST_F(StartViewTest, FirstUpdateLoadsTheInstallationsStartPage) {
  WriteFile(StartPagePath(), "<html><body><p id=\"hello\">欢迎</p></body></html>");
  DawnpadUnderHost module;
  CZylDawnpadHtmlView* view = MakeStartView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(CZylDawnpadHtmlView::StartPageAddress(), StartPagePath().c_str());
  EXPECT_EQ(view->GetLocationURL(), StartPagePath().c_str());
  HtmlElementInfo hello;
  ASSERT_TRUE(view->GetElement("hello", hello));
  EXPECT_EQ(hello.inner, "欢迎");
}

TEST_F(StartViewTest, MissingStartPageLeavesTheViewEmpty) {
  DawnpadUnderHost module;
  CZylDawnpadHtmlView* view = MakeStartView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetLocationURL(), "");
}

TEST_F(StartViewTest, LinkAskingForANewWindowOpensNone) {
  WriteFile(StartPagePath(), "<html><body><a id=\"out\" href=\"next.htm\" target=\"_blank\">下一页</a></body></html>");
  WriteFile(std::string(dawnpad_test::kConfigFolder) + "\\next.htm", "<html><body>next</body></html>");
  DawnpadUnderHost module;
  CZylDawnpadHtmlView* view = MakeStartView();
  ASSERT_NE(view, nullptr);
  const std::size_t registrations = zylfc::HostRegistrations().size();
  ASSERT_TRUE(view->ClickElement("out"));
  EXPECT_EQ(dawnpad_test::HostCallsOf("RunIE"), std::vector<std::string>{});
  EXPECT_EQ(zylfc::HostRegistrations().size(), registrations) << "no window was made for the link";
  EXPECT_EQ(view->GetLocationURL(), (std::string(dawnpad_test::kConfigFolder) + "\\next.htm").c_str());
}

}  // namespace
