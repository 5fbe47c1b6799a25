// The connections view: its toolbar as made, the tab menu, the session a tab activates, the fonts message and
// the flat picture without a connection.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/KestroResource.h"
#include "frame/KestroSuperFrameWnd.h"
#include "support/TradeCtrlStandIn.h"
#include "win/gdi.h"
#include "win/input.h"
#include "win/textfield.h"
#include "win/uidriver.h"
#include "windows/ZylView_Archives.h"
#include "zylfc/MenuXP.h"
#include "zylfc/ZylResource.h"
#include "zylfc/ZylToolBar.h"

namespace {

using kestrotest::SessionTest;
using namespace kestro;

// The frame's stand-in: notes the processor codes it receives, posted ones included once they are dispatched.
class CRecordingFrame : public CWnd {
 public:
  // Kept in order of arrival as wParam and lParam; FrameProcessors empties it, so each reading
  // starts from nothing.
  std::vector<std::pair<WPARAM, LPARAM>> received;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // A sent code lands here at once, a posted one when FrameProcessors dispatches it. The base
    // class still gets every message, so the window behaves normally.
    if (message == kMsgZylProcessor) received.emplace_back(wParam, lParam);
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// Builds the view inside a plain recording window and gives its session tabs the base fixture's
// function view. Tests read what the view told each side through FrameProcessors and
// ViewProcessors.
class ConnectionsViewTest : public SessionTest {
 protected:
  void SetUp() override {
    // A fatal failure in the base SetUp would by itself only leave that function; the wrapper
    // makes this one stop too.
    ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
    // The driver is one instance shared by all tests, so what an earlier test left in it is
    // dropped first.
    win::UiDriver::Instance().Reset();
    resource_.OnCreate();
    ASSERT_TRUE(host_.CreateEx(0, nullptr, "frame", WS_POPUP | WS_VISIBLE, RECT{0, 0, 600, 400}, nullptr, 0));
  }
  void TearDown() override {
    // The child window goes before its host. A test that never called MakeView has no view, hence
    // the check.
    if (archives_) archives_->DestroyWindow();
    archives_.reset();
    host_.DestroyWindow();
    // resource_ ends with the fixture, so the global is cleared here rather than left set for the
    // next test.
    g_pKestroResource = nullptr;
    EXPECT_TRUE(win::UiDriver::Instance().Finish().empty());
    SessionTest::TearDown();
  }

  // The view as a child of the host window that stands for the frame.
  CZylView_Archives& MakeView() {
    // May be called more than once in a test, as the toolbar test does for each row: the old
    // window is destroyed before its object is replaced.
    if (archives_) archives_->DestroyWindow();
    archives_ = std::make_unique<CZylView_Archives>();
    EXPECT_TRUE(archives_->Create(nullptr, "委托管理", WS_CHILD | WS_VISIBLE, RECT{0, 0, 300, 400}, &host_, 1));
    archives_->SetMenuCommandIDs(kCmdNewConnection, kCmdModifyConnection, kCmdDeleteConnection);
    archives_->RecalcLayout();
    return *archives_;
  }
  // A session tab whose function view is the test's.
  CZylWnd_TreeGroup* AddSession(int id) {
    // Null when the view returns nothing or a window of another class; callers that use the
    // session must check it.
    auto* session = dynamic_cast<CZylWnd_TreeGroup*>(
        archives_->AddArchivesWnd("我的委托", "", 7009, id, RUNTIME_CLASS(CZylWnd_TreeGroup), 0));
    if (session) session->SetFunView(view_.get());
    return session;
  }
  // The processor codes posted to the function view since the last call.
  std::vector<std::pair<WPARAM, LPARAM>> ViewProcessors() {
    std::vector<std::pair<WPARAM, LPARAM>> posted;
    MSG msg{};
    // The filter takes just the processor codes and leaves other messages queued. They are removed
    // without being dispatched, so the function view never acts on them.
    while (PeekMessage(&msg, view_->GetSafeHwnd(), kMsgZylProcessor, kMsgZylProcessor, PM_REMOVE))
      posted.emplace_back(msg.wParam, msg.lParam);
    return posted;
  }
  // The processor codes the frame received since the last call.
  std::vector<std::pair<WPARAM, LPARAM>> FrameProcessors() {
    // The filter 0, 0 takes every message of the host, and dispatching is what brings posted codes
    // to CRecordingFrame::WindowProc.
    MSG msg{};
    while (PeekMessage(&msg, host_.GetSafeHwnd(), 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    // Hands the list over and leaves an empty one behind, which gives the "since the last call"
    // meaning.
    return std::exchange(host_.received, {});
  }

  CKestro_Resource resource_;
  CRecordingFrame host_;
  std::unique_ptr<CZylView_Archives> archives_;
};

TEST_F(ConnectionsViewTest, TheToolbarStartsWithItsTextsAndStates) {
  struct Case {
    const char* name;
    int servers;
    const char* mode;
    bool modifyShown;
  };
  // The modify button needs both a server count above zero and mode "S": 2 with "S" shows it,
  // while 2 with "H" and 0 with "S" each fail one condition.
  const Case cases[] = {
      {"branch records and mode S", 2, "S", true},
      {"branch records and mode H", 2, "H", false},
      {"branch records without a mode", 2, "", false},
      {"no branch record", 0, "S", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both fields are set before MakeView, because the toolbar is judged as the new view makes it.
    resource_.m_nServerCount = c.servers;
    win::CopyToField(resource_.m_szHostLoginType, c.mode);
    CZylToolBar& bar = *MakeView().GetToolBar();
    EXPECT_EQ(bar.IsButtonVisible(kCmdModifyConnection) != 0, c.modifyShown);
    for (const UINT shown : {32779u, 32778u, 32776u}) EXPECT_TRUE(bar.IsButtonVisible(shown)) << shown;
    for (const UINT hidden : {32771u, 32772u, 32787u, 32773u, 32781u})
      EXPECT_FALSE(bar.IsButtonVisible(hidden)) << hidden;
    // No session has been added in any row, so there is nothing to delete.
    EXPECT_FALSE(bar.IsButtonEnabled(kCmdDeleteConnection));
    EXPECT_EQ(bar.GetButtonText(32779), "锁屏");
    EXPECT_EQ(bar.GetButtonTip(32779), "屏幕锁定");
    EXPECT_EQ(bar.GetButtonTip(32776), "显/隐功能树");
    EXPECT_EQ(bar.GetLanguageKeyID(), 7000u);
    EXPECT_EQ(bar.GetLanguageKeyName(), "Tool_normal");
  }

  // archives_ still holds the view of the last row; the click is tried on that one.
  CZylToolBar& bar = *archives_->GetToolBar();
  CRect lock;
  ASSERT_TRUE(bar.GetButtonRect(32779, &lock));
  // Drops whatever the host has received so far, so that the comparison below sees the click
  // alone.
  FrameProcessors();
  ASSERT_TRUE(win::ClickAt(bar, lock.CenterPoint()));
  EXPECT_EQ(FrameProcessors(), (std::vector<std::pair<WPARAM, LPARAM>>{{32779, 0}}))
      << "a click reaches the frame as its processor code";
}

TEST_F(ConnectionsViewTest, TheTabMenuGreysWhatTheClickedTabCannotDo) {
  CZylView_Archives& view = MakeView();
  // Supplies the multi-link flag that the rows change; no window is created for it, and the view's
  // parent stays host_.
  CKestro_SuperFrameWnd frame;
  view.SetArchivesViewStyle(kZylArchivesNoTabs, 0);  // a strip to click on
  ASSERT_NE(AddSession(4605), nullptr);
  ASSERT_NE(AddSession(4607), nullptr);
  struct Case {
    const char* name;
    int multiLink;
    int tab;
    bool newGrey, tabGrey;
  };
  // 4605 was added first and is still the active tab after 4607 is added. Modify and delete are
  // grey on a tab that is not active; "new" is grey when the flag is 0, whichever tab is clicked.
  const Case cases[] = {
      {"active tab, one connection allowed", 0, 4605, true, false},
      {"active tab, several allowed", 1, 4605, false, false},
      {"another tab", 1, 4607, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frame.m_nMultiLinkFlag = c.multiLink;
    CRect tab;
    ASSERT_TRUE(view.GetArchivesTabRect(c.tab, &tab));
    // Queued before the click, since the menu runs inside the SendMessage call below and must find
    // its answer waiting.
    win::UiDriver::Instance().ExpectMenu(win::ui::MenuDismissed());
    view.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(tab.CenterPoint().x, tab.CenterPoint().y));
    // Records pile up over the rows, so the last one is this row's menu.
    const std::vector<win::UiRecord> menus = win::UiDriver::Instance().Records(win::UiKind::Menu);
    ASSERT_FALSE(menus.empty());
    const std::vector<win::MenuItemShown>& items = menus.back().items;
    // Checked before indexing: commands stand at 0, 2 and 4, separators at 1 and 3.
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0].text, "修改连接:我的委托");
    EXPECT_EQ(items[2].text, "删除连接:我的委托");
    EXPECT_EQ(items[4].text, "新建连接");
    EXPECT_TRUE(items[1].separator && items[3].separator);
    EXPECT_EQ(items[0].grayed, c.tabGrey);
    EXPECT_EQ(items[2].grayed, c.tabGrey);
    EXPECT_EQ(items[4].grayed, c.newGrey);
    EXPECT_TRUE(items[0].image && items[2].image && items[4].image) << "pictures of the view's image list";
  }
}

TEST_F(ConnectionsViewTest, ActivatingATabMakesItsSessionCurrentAndItsViewShown) {
  MakeView();
  CZylWnd_TreeGroup* first = AddSession(4605);
  CZylWnd_TreeGroup* second = AddSession(4607);
  ASSERT_TRUE(first && second);
  // Adding tabs may already have posted codes; both sides are emptied so that only the activation
  // is compared.
  ViewProcessors();
  FrameProcessors();

  ASSERT_TRUE(archives_->ShowArchivesWnd(second, 1));
  EXPECT_EQ(archives_->GetActiveSession(), second);
  // The function view gets the session's address in lParam, and exactly one code: a second one
  // would fail the comparison.
  EXPECT_EQ(ViewProcessors(),
            (std::vector<std::pair<WPARAM, LPARAM>>{{kProcessorSelectSession, reinterpret_cast<LPARAM>(second)}}));
  EXPECT_EQ(
      FrameProcessors(),
      (std::vector<std::pair<WPARAM, LPARAM>>{{kProcessorShowView, reinterpret_cast<LPARAM>(view_->GetSafeHwnd())}}));
}

TEST_F(ConnectionsViewTest, ASessionGoneBeforeItsActivationArrivesIsNotMadeCurrent) {
  CKestro_SuperFrameWnd frame;
  frame.m_pConnView = &MakeView();
  AddSession(4605);
  CZylWnd_TreeGroup* second = AddSession(4607);
  // The posted code stays in the queue, carrying the address of a session that the next line
  // removes from the view.
  ASSERT_TRUE(archives_->ShowArchivesWnd(second, 1));
  ASSERT_TRUE(archives_->DelArchivesWnd(4607));
  // Unlike ViewProcessors, this loop dispatches, so the function view really handles the late
  // code.
  MSG msg{};
  while (PeekMessage(&msg, view_->GetSafeHwnd(), kMsgZylProcessor, kMsgZylProcessor, PM_REMOVE)) DispatchMessage(&msg);
  // Compares addresses only; second must not be dereferenced after its tab has been deleted.
  EXPECT_NE(view_->m_pCurSession, second);
  frame.m_pConnView = nullptr;
}

TEST_F(ConnectionsViewTest, WithoutAConnectionTheViewIsFlatInTheFrameColour) {
  CZylView_Archives& view = MakeView();
  EXPECT_EQ(view.SendMessage(kMsgRefreshViews), 1);
  const std::optional<win::Picture> picture = win::RenderWindow(view.GetSafeHwnd());
  ASSERT_TRUE(picture.has_value());
  const COLORREF flat = CZylResource::GetFrameColor(kZylFrameGradient, 0);
  // One point in the middle and one near the lower left corner of the 300 by 400 view: equal
  // colours far apart rule out a gradient between them.
  EXPECT_EQ(picture->Pixel(150, 300), flat);
  EXPECT_EQ(picture->Pixel(10, 390), flat);
}

}  // namespace
