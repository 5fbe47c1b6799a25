// The session window's function trees and tab strip over the login answer of
// the control's stand-in.
#include <gtest/gtest.h>

#include <vector>

#include "session/FunctionTrees.h"
#include "support/TradeCtrlStandIn.h"

namespace {

using namespace kestro;

// The session posts this number to the view, and TakeNotices filters on it, so both must use the
// same constant.
constexpr UINT kNotifyMsg = 0x5204;

// Runs the session as a real window, since its trees and tab strip are controls and its notices
// arrive through the message queue. Tests offer a function list, rebuild the trees, then read the
// controls and the queue.
class SessionTreesTest : public kestrotest::SessionTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
    ASSERT_TRUE(session_->CreateEx(0, nullptr, "session", WS_POPUP, RECT{0, 0, 200, 400}, nullptr, 0));
    const HWND views[] = {view_->GetSafeHwnd()};
    session_->SetNotifyWnds(views, kNotifyMsg, 1);
    session_->m_hNotifyWnd = view_->GetSafeHwnd();
  }
  void TearDown() override {
    // TearDown also runs when SetUp failed, so the session may not exist. The window goes before
    // the base class takes down the rest.
    if (session_) session_->DestroyWindow();
    SessionTest::TearDown();
  }

  // Changes only the control's login answer. The trees keep their old items until
  // RebuildFunctionTrees runs.
  void Offer(std::vector<int> functions) { control_.SetFunctions(kConnectId, functions); }

  // The tree notifications posted to the view since the last call: the item
  // data of each.
  std::vector<LPARAM> TakeNotices() {
    // Removes what it reads, so a call whose result is dropped serves to clear older notices.
    std::vector<LPARAM> data;
    MSG msg{};
    while (PeekMessage(&msg, view_->GetSafeHwnd(), kNotifyMsg, kNotifyMsg, PM_REMOVE)) {
      EXPECT_EQ(msg.wParam, reinterpret_cast<WPARAM>(session_.get()));
      data.push_back(msg.lParam);
    }
    return data;
  }

  // Returns -1 when the tree has no selection.
  int SelectedData(int tree) {
    CTreeCtrl& control = session_->Tree(tree);
    const HTREEITEM item = control.GetSelectedItem();
    return item ? static_cast<int>(control.GetItemData(item)) : -1;
  }
};

TEST_F(SessionTreesTest, WithoutFundsTheFundTabGoesOnce) {
  Offer({1002, 1020, 1012});
  session_->RebuildFunctionTrees(true);
  // The second rebuild checks that the tab is not removed twice, which would leave a count of 0.
  session_->RebuildFunctionTrees(true);
  EXPECT_EQ(session_->m_nTabCount, 1);
  EXPECT_EQ(session_->TabStrip().GetItemCount(), 1);
  EXPECT_EQ(session_->Tree(kFundTree).GetCount(), 0u);
  const UINT filled = session_->Tree(kStockTree).GetCount();
  session_->RebuildFunctionTrees(true);
  EXPECT_EQ(session_->Tree(kStockTree).GetCount(), filled) << "a rebuild replaces the items";

  // Passing false fills the stock tree with three items for the same functions, and does not bring
  // the fund tab back.
  session_->RebuildFunctionTrees(false);
  EXPECT_EQ(session_->Tree(kStockTree).GetCount(), 3u);
  EXPECT_EQ(session_->m_nTabCount, 1);
}

TEST_F(SessionTreesTest, ASessionShownBeforeItsLoginKeepsTheFundTabForIt) {
  // An empty list counts as no login answer yet, not as an answer without funds, so the tab has to
  // survive until the real list arrives.
  Offer({});
  session_->RebuildFunctionTrees(false);
  EXPECT_EQ(session_->m_nTabCount, 2) << "no login answer yet";
  Offer({1002, 1020, 1070});
  session_->RebuildFunctionTrees(true);
  EXPECT_EQ(session_->m_nTabCount, 2);
  EXPECT_EQ(session_->TabStrip().GetItemCount(), 2);
  EXPECT_GT(session_->Tree(kFundTree).GetCount(), 0u);
}

TEST_F(SessionTreesTest, SelectFunctionSwitchesTabs) {
  Offer({1002, 1020, 1070, 1080});
  session_->RebuildFunctionTrees(true);
  // Clears anything the rebuild posted, so the next check sees the selection's own notice.
  TakeNotices();

  // 171101 sits in the fund tree, so selecting it must also move the current tree and the tab
  // strip, yet post just one notice.
  session_->SelectFunction(nullptr, 171101);
  EXPECT_EQ(session_->m_nCurTree, kFundTree);
  EXPECT_EQ(session_->TabStrip().GetCurSel(), kFundTree);
  EXPECT_EQ(SelectedData(kFundTree), 171101);
  EXPECT_EQ(TakeNotices(), (std::vector<LPARAM>{171101}));

  session_->SelectFunction(nullptr, 5);
  EXPECT_EQ(session_->m_nCurTree, kStockTree);
  EXPECT_EQ(SelectedData(kStockTree), 5);
  EXPECT_EQ(TakeNotices(), (std::vector<LPARAM>{5}));

  session_->SelectFunction(nullptr, 17);
  EXPECT_EQ(TakeNotices(), (std::vector<LPARAM>{17})) << "the fund group itself is told";
}

TEST_F(SessionTreesTest, DoubleClickTellsAgain) {
  Offer({1002, 1020});
  session_->RebuildFunctionTrees(true);
  session_->SelectFunction(nullptr, 9);
  TakeNotices();
  // The selection is the same both times and each call still posts, so repeats must not be
  // filtered out.
  session_->OnTreeSelChanged(kStockTree);
  session_->OnTreeSelChanged(kStockTree);
  EXPECT_EQ(TakeNotices(), (std::vector<LPARAM>{9, 9}));
  // No fund item is selected, so the notice carries -1 rather than being left out.
  session_->OnTreeSelChanged(kFundTree);
  EXPECT_EQ(TakeNotices(), (std::vector<LPARAM>{-1})) << "nothing selected";
}

TEST_F(SessionTreesTest, F11GoesRoundTheTabs) {
  Offer({1002, 1020, 1070});
  session_->RebuildFunctionTrees(true);
  MSG f11{};
  f11.hwnd = session_->GetSafeHwnd();
  f11.message = WM_KEYDOWN;
  f11.wParam = VK_F11;
  // The stock tab is current at the start. With two tabs the key goes to 1, wraps to 0 and returns
  // to 1.
  for (const int tab : {1, 0, 1}) {
    EXPECT_TRUE(session_->PreTranslateMessage(&f11));
    // Messages waiting for the session window are dispatched before its state is read.
    MSG msg{};
    while (PeekMessage(&msg, session_->GetSafeHwnd(), 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    EXPECT_EQ(session_->m_nCurTree, tab);
    EXPECT_EQ(session_->TabStrip().GetCurSel(), tab);
  }
}

// Only the current tab's tree shows, the stock tree from the start.
TEST_F(SessionTreesTest, TheCurrentTabsTreeShows) {
  // Reads the style bit because IsWindowVisible also needs the parents to be shown, and SetUp
  // creates the session window without WS_VISIBLE.
  const auto shown = [this](int tree) { return (session_->Tree(tree).GetStyle() & WS_VISIBLE) != 0; };
  EXPECT_TRUE(shown(kStockTree));
  EXPECT_FALSE(shown(kFundTree));
  session_->ShowTree(kFundTree);
  EXPECT_FALSE(shown(kStockTree));
  EXPECT_TRUE(shown(kFundTree));
}

TEST_F(SessionTreesTest, EachTabKeepsItsFunction) {
  Offer({1002, 1020, 1070});
  session_->RebuildFunctionTrees(true);
  // These values belong to the stock tab. Switching away puts them aside and loads the fund tab's
  // own, with 61 as its window type; switching back must restore 9 and 7 despite the 1702 set in
  // between.
  session_->m_nFunctionCode = 9;
  session_->m_nNextWndType = 7;
  session_->ShowTree(kFundTree);
  EXPECT_EQ(session_->m_nNextWndType, 61);
  session_->m_nFunctionCode = 1702;
  session_->ShowTree(kStockTree);
  EXPECT_EQ(session_->m_nFunctionCode, 9);
  EXPECT_EQ(session_->m_nNextWndType, 7);
  const auto posted = TakeProcessors();
  // One message for each of the two switches so far.
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[1], std::make_pair(WPARAM{kProcessorShowSession}, reinterpret_cast<LPARAM>(session_.get())));
  EXPECT_FALSE(session_->ShowTree(-1));
}

TEST_F(SessionTreesTest, TheFundTabGoingWhileShownLeavesTheStockTree) {
  Offer({1002, 1020, 1070});
  session_->RebuildFunctionTrees(true);
  session_->ShowTree(kFundTree);
  // Taking 1070 out of the list removes the fund tab while its tree is the one showing, so the
  // rebuild has to switch to the stock tree and hide the other.
  Offer({1002, 1020});
  session_->RebuildFunctionTrees(true);
  EXPECT_EQ(session_->m_nCurTree, kStockTree);
  EXPECT_TRUE(session_->Tree(kStockTree).GetStyle() & WS_VISIBLE);
  EXPECT_FALSE(session_->Tree(kFundTree).GetStyle() & WS_VISIBLE);
  EXPECT_FALSE(session_->ShowTree(kFundTree)) << "no tab shows the fund tree now";
}

}  // namespace
