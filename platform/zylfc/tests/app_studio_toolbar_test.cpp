// A module's tool bar resource loaded into the host's main frame, its commands going to the window associated with
// it (the studio view).
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "app_studio_test_support.h"
#include "win/bitmap.h"
#include "win/input.h"
#include "zylfc/ZylDataChannelCtrl.h"

using apptest::StudioViewTest;
using testing::ElementsAre;
using testing::Pair;

namespace {

// Any distinct value will do: the handle only serves as the key under which the resources are
// registered and found.
const HINSTANCE kModule = reinterpret_cast<HINSTANCE>(0x7E50);
constexpr UINT kBarId = 2003;
constexpr int kImage = 16;
// Three buttons and a separator; the separator takes no image of the strip.
const std::vector<UINT> kButtons{52771, 52772, CZylToolBar::kSeparator, 52814};

class AppStudioToolBarTest : public StudioViewTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StudioViewTest::SetUp());
    // The strip is 48 pixels wide, one 16 pixel image for each of the three buttons.
    win::RegisterBitmapResource(kModule, kBarId, win::PlaceholderPicture(kBarId, kImage * 3, kImage));
    zylfc::RegisterToolBarResource(kModule, kBarId, kButtons);
    // Loading looks in the module set here, so without this call the bar's resource would not be
    // found.
    AfxSetResourceHandle(kModule);
  }
  void TearDown() override {
    // The handle is reset before the resources go, so nothing looks them up in a module that has
    // just lost them.
    AfxSetResourceHandle(nullptr);
    zylfc::UnregisterToolBarResources(kModule);
    win::UnregisterResources(kModule);
    StudioViewTest::TearDown();
  }

  // A negative fromRight clicks the middle of the button. Otherwise the click lands that many
  // pixels inside the right edge, which reaches the drop part of a drop button.
  void Click(CZylToolBar& bar, UINT id, int fromRight = -1) {
    CRect button;
    ASSERT_TRUE(bar.GetButtonRect(id, &button));
    const CPoint point = fromRight < 0 ? button.CenterPoint() : CPoint(button.right - fromRight, button.top + 4);
    ASSERT_TRUE(win::ClickAt(bar.GetSafeHwnd(), point));
  }
};

TEST_F(AppStudioToolBarTest, LoadsTheResourceIntoTheMainFrameOnce) {
  CZylToolBar* bar = CZylToolBar::LoadToolBarToFrame(kBarId, "常用功能", 0, 0, 110);
  ASSERT_NE(bar, nullptr);
  CWnd* frame = CZylDataChannelCtrl::GetZylMainWnd();
  EXPECT_EQ(bar->GetParent(), frame);
  EXPECT_EQ(zylfc::FrameToolBar("常用功能"), bar);
  // Asking for the same title again returns the bar already in the frame, so a module may repeat
  // the call without getting a second one.
  EXPECT_EQ(CZylToolBar::LoadToolBarToFrame(kBarId, "常用功能", 0, 0, 110), bar) << "loaded already";

  CRect first;
  CRect last;
  ASSERT_TRUE(bar->GetButtonRect(52772, &first));
  ASSERT_TRUE(bar->GetButtonRect(52814, &last));
  EXPECT_GT(last.left - first.right, 0) << "the separator's gap";

  CRect frameClient;
  frame->GetClientRect(&frameClient);
  const CRect rest = zylfc::LayoutFrameToolBars(frameClient);
  EXPECT_EQ(rest.top, bar->CalcBarSize().cy) << "the views go below the bar";
  EXPECT_EQ(rest.bottom, frameClient.bottom);
}

TEST_F(AppStudioToolBarTest, WithoutTheResourceNothingIsLoaded) {
  EXPECT_EQ(CZylToolBar::LoadToolBarToFrame(2004, "其他", 0, 0, 0), nullptr) << "no resource of that id";
  AfxSetResourceHandle(nullptr);
  EXPECT_EQ(CZylToolBar::LoadToolBarToFrame(kBarId, "常用功能", 0, 0, 0), nullptr) << "another module's resource";
  EXPECT_EQ(zylfc::FrameToolBar("常用功能"), nullptr);
}

TEST_F(AppStudioToolBarTest, CommandsGoToTheAssociatedWindow) {
  CZylToolBar* bar = CZylToolBar::LoadToolBarToFrame(kBarId, "常用功能", 0, 0, 110);
  ASSERT_NE(bar, nullptr);
  Click(*bar, 52771);  // the frame takes it and does nothing
  bar->SetAssociatedWnd(&view);
  EXPECT_EQ(bar->GetAssociatedWnd(), &view);
  // The button now has two commands: its main part still sends 52814, and the drop part sends
  // 52815.
  bar->SetButtonStyle(52814, kZylButtonDrop, 52815);
  Click(*bar, 52772);
  Click(*bar, 52814);
  Click(*bar, 52814, 3);  // its drop part
  // 52771 is absent because it was clicked before the view was associated.
  EXPECT_THAT(view.commands, ElementsAre(Pair(52772u, 0), Pair(52814u, 0), Pair(52815u, 0)));
}

}  // namespace
