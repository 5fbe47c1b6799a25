// The plug-in: its entry functions and registrations, the view's three windows, its keys, and the window
// template that gives every opener a view of its own.
#include <optional>
#include <string>

#include "newsmere_test_support.h"
#include "win/input.h"
#include "zylfc/ZylModule.h"
#include "zyltest/BuildFolder.h"
#include "zyltest/ModuleName.h"

namespace newsmere_test {
namespace {

TEST(NewsmereLibrary, WritesItsNameAndLeavesTheFlag) {
  const std::optional<zyltest::WrittenModuleName> written =
      zyltest::ReadModuleName(zyltest::InBuildFolder(NEWSMERE_MODULE));
  ASSERT_TRUE(written);
  EXPECT_EQ(written->check, ZYL_MODULE_CHECK_VALUE);
  EXPECT_EQ(written->buffer.substr(0, 10), std::string("Newsmere\0x", 10));
  EXPECT_EQ(written->flag, zyltest::WrittenModuleName::kFlagBefore);
}

class NewsmereModuleTest : public zyltest::ModuleLibraryTest {
 protected:
  NewsmereModuleTest() : ModuleLibraryTest("newsmere-module") {}
};

TEST_F(NewsmereModuleTest, RegistersTheDockViewAndTheTemplate) {
  ASSERT_TRUE(host_.LoadModule(zyltest::InBuildFolder(NEWSMERE_MODULE)));
  EXPECT_EQ(LogTexts(zylhost::HostEvent::Kind::Registered),
            std::vector<std::string>{"Newsmere: id 3005, \"Tyrn\", class CNewsmereResource, from libNewsmere.so"});
  host_.Start();
  EXPECT_EQ(Registered(Kind::DockView),
            (std::map<std::string, std::string>{
                {"3021 Tyrn",
                 "style 0x80000001, icon 0, rect 20 20 600 430, view CZylTyrnBaseView, frame none, numbers 0 1 1 0 1 1"}}));
  EXPECT_EQ(Registered(Kind::WndTemplate),
            (std::map<std::string, std::string>{
                {"3005 TyrnWnd", "template \"Tyrn\", text \"\", class CZylTyrnWnd, numbers 0 0"}}));
}

// A host view that notes the processor codes it is given.
class CRecordingHostView : public CZylView {
 public:
  std::vector<UINT> codes;
  LRESULT OnZylProcessor(UINT code, LPARAM param) override {
    codes.push_back(code);
    return CZylView::OnZylProcessor(code, param);
  }
};

class NewsViewKeysTest : public NewsViewTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(NewsViewTest::SetUp());
    PutCategories({{"要闻", "yw/", "yw.idx"}});
    site_.Put("/news/yw/yw.idx", IndexFile(2, Records(2)));
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(hostView_.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, RECT{0, 0, 800, 500}, nullptr, 0));
    ASSERT_TRUE(pane_.Create("Tyrn", 3, RECT{0, 0, 800, 500}, 1, 7, &hostView_, 1));
    pane_.Show(1);
    view_ = dynamic_cast<CZylTyrnBaseView*>(pane_.GetZylWndView());
    ASSERT_NE(view_, nullptr);
    ASSERT_NO_FATAL_FAILURE(Settle(*view_));
  }
  void TearDown() override {
    pane_.DestroyWindow();
    hostView_.DestroyWindow();
    NewsViewTest::TearDown();
  }

  CRecordingHostView hostView_;
  CZylTyrnWnd pane_;
};

// Esc in each of the three windows goes to the host view holding the template window, and no further.
TEST_F(NewsViewKeysTest, EscGoesToTheHostView) {
  const HWND windows[] = {Tree().GetSafeHwnd(), List().GetSafeHwnd(), Html().GetBrowserWindow()};
  for (const HWND window : windows) {
    hostView_.codes.clear();
    ASSERT_TRUE(win::PressKey(window, VK_ESCAPE));
    win::PumpMessages();
    EXPECT_EQ(hostView_.codes, std::vector<UINT>{newsmere::kCodeHostEscape});
  }
}

// Tab: tree, list, page, and back to the tree.
TEST_F(NewsViewKeysTest, TabCyclesTreeListAndPage) {
  Tree().SetFocus();
  const HWND expected[] = {List().GetSafeHwnd(), Html().GetBrowserWindow(), Tree().GetSafeHwnd()};
  for (const HWND next : expected) {
    ASSERT_TRUE(win::PressKey(::GetFocus(), VK_TAB));
    EXPECT_EQ(::GetFocus(), next);
  }
}

// The view gives the list the focus when it is made; each opened template has its own view and downloads.
TEST_F(NewsViewTest, EachTemplateWindowHasItsOwnView) {
  PutCategories({{"要闻", "yw/", "yw.idx"}});
  site_.Put("/news/yw/yw.idx", IndexFile(1, Records(1)));
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_EQ(::GetFocus(), List().GetSafeHwnd());
  site_.ClearRequests();
  CZylTyrnBaseView* first = OpenTemplateView();
  CZylTyrnBaseView* second = OpenTemplateView();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(site_.Requests(), (std::vector<std::string>{"/news/Tyrn_NEWS.ini", "/news/yw/yw.idx",
                                                        "/news/Tyrn_NEWS.ini", "/news/yw/yw.idx"}));
  EXPECT_EQ(TreeItems(first->GetTreeWnd().GetTreeCtrl()), TreeItems(second->GetTreeWnd().GetTreeCtrl()));
  EXPECT_EQ(second->GetListWnd()->GetItemCount(), 1);
}

}  // namespace
}  // namespace newsmere_test
