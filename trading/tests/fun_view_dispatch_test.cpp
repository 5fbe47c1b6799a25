// The function view's dispatch of tree items, disconnect and re-login, and its
// processor codes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/KestroResource.h"
#include "frame/KestroSuperFrameWnd.h"
#include "support/TradeCtrlStandIn.h"
#include "views/FunTreeDispatch.h"
#include "win/uidriver.h"
#include "windows/ZylView_Archives.h"
#include "zylfc/HostRegistrations.h"
#include "zylfc/ResourceRegistry.h"

namespace {

using namespace kestro;

// The tests drive the view through OnFunTreeNotify and OnZylProcessor and read the outcome from
// the session's fields, the posted processor codes and the recorded message boxes.
class FunViewDispatchTest : public kestrotest::SessionTest {
 protected:
  void SetUp() override {
    // A fatal assertion in a called function returns just from that function. The wrapper also
    // stops this one, so that session_ isn't used after a failed base set-up.
    ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
    // The driver is one shared instance, so boxes recorded by an earlier test would otherwise turn
    // up in Boxes().
    win::UiDriver::Instance().Reset();
    // A pick that shows no window must leave this 3 in place, which is how the tests tell a
    // refusal from a window shown.
    session_->m_nNextWndType = 3;
  }
  void TearDown() override {
    win::UiDriver::Instance().Reset();
    SessionTest::TearDown();
  }

  // The WPARAM names the session whose tree was picked, by default the view's current one. The
  // result must be 1 even where the pick is ignored or refused.
  void Pick(int data, CZylWnd_TreeGroup* from = nullptr) {
    EXPECT_EQ(view_->OnFunTreeNotify(reinterpret_cast<WPARAM>(from ? from : session_.get()), data), 1);
  }
  std::vector<std::string> Boxes() const {
    std::vector<std::string> texts;
    for (const win::UiRecord& box : win::UiDriver::Instance().Records(win::UiKind::MessageBox))
      texts.push_back(box.text);
    return texts;
  }
};

TEST_F(FunViewDispatchTest, PickedItemsShowTheirWindow) {
  // 1040 is needed for item 1300, and 1050 for items 1806 and 1811; without them those picks would
  // be refused.
  control_.SetFunctions(kConnectId, {1002, 1040, 1050});
  struct Case {
    int data;
    int wndType;
    int toolbarState;
  };
  // A toolbarState of -1 means that the state isn't checked. Item 21 leads to no window: its code
  // is still recorded in the session, but the window type stays at 3.
  const Case cases[] = {{9, 7, 4}, {10, 5, 2}, {6, 6, 3}, {1300, 40, 1}, {1806, 84, 1}, {1811, 85, 1}, {21, 3, -1}};
  for (const Case& c : cases) {
    // Set again for each case, or the window type of the case before could pass for this one's.
    session_->m_nNextWndType = 3;
    Pick(c.data);
    EXPECT_EQ(session_->m_nFunctionCode, c.data);
    EXPECT_EQ(session_->m_nNextWndType, c.wndType) << c.data;
    if (c.toolbarState >= 0) {
      EXPECT_EQ(view_->GetToolbarState(), c.toolbarState) << c.data;
    }
  }
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(FunViewDispatchTest, IgnoredAndRefused) {
  CZylWnd_TreeGroup other;
  // 4 differs from both picks below: had item 9 been accepted the code would read 9, and an
  // accepted 0 would read 0.
  session_->m_nFunctionCode = 4;
  Pick(9, &other);
  Pick(0);
  EXPECT_EQ(session_->m_nFunctionCode, 4) << "another session or no data";

  // Item 1302 needs function 1040, which is now missing, so it is refused with a box and the
  // window type stays at the 3 from SetUp.
  control_.SetFunctions(kConnectId, {1002});
  Pick(1302);
  EXPECT_EQ(session_->m_nNextWndType, 3);
  // Emptied so that the log holds just what item 1713 causes. Its refusal follows from the item
  // code alone.
  control_.calls.clear();
  Pick(1713);
  EXPECT_TRUE(control_.calls.empty()) << "no need to ask the login";
  Pick(171103);
  // One box for each of the three picks, in order. 171103 falls into 17 (171103 / 10000), 1711
  // (171103 / 100) and 3 (171103 % 100).
  EXPECT_EQ(Boxes(), (std::vector<std::string>{kNotOfferedText, kNotOfferedText,
                                               "tree itemdata=171103, nMainFun=17, nSubID=1711, nSubID1=3"}));
}

TEST_F(FunViewDispatchTest, DisconnectAndReloginWithoutOrderHandlers) {
  // Item 3 disconnects. With no order handlers the session stays the current one and goes back to
  // the login window, type 2, with its function code cleared.
  Pick(3);
  EXPECT_EQ(session_->m_nNextWndType, 2);
  EXPECT_EQ(session_->m_nFunctionCode, 0);
  EXPECT_EQ(view_->m_pCurSession, session_.get());

  // Drops the codes posted by the disconnect, so that the next call returns those of Relogin
  // alone.
  TakeProcessors();
  control_.calls.clear();
  view_->Relogin();
  // The order counts: the status change is posted first, with no data, and then the request to
  // show this session.
  EXPECT_EQ(TakeProcessors(),
            (std::vector<std::pair<WPARAM, LPARAM>>{
                {kProcessorStatusChanged, 0}, {kProcessorShowSession, reinterpret_cast<LPARAM>(session_.get())}}));
  EXPECT_EQ(control_.CallsOf({tradectrl::kLogout}),
            (std::vector<std::pair<int, int>>{{tradectrl::kLogout, kConnectId}}));
  EXPECT_STREQ(view_->m_Status.szText, "重新注册");

  view_->m_pCurSession = nullptr;
  view_->Disconnect();
  view_->Relogin();
  EXPECT_TRUE(TakeProcessors().empty()) << "no session, nothing";
}

TEST_F(FunViewDispatchTest, QuickOrdersAndEscape) {
  // The record keeps the holder code at 65, the stock code at 81 and the stock name at 89. The
  // lengths leave out the terminating zero; the name has four characters of two bytes each.
  std::memcpy(session_->m_QuickOrder + 65, "A123", 4);
  std::memcpy(session_->m_QuickOrder + 81, "600000", 6);
  std::memcpy(session_->m_QuickOrder + 89, "浦发银行", 8);
  TakeProcessors();
  // Code 41011 copies the quick order into the session, shows window type 20 with function code 5
  // and then posts 41013, so the fields are in place before that code is handled.
  EXPECT_EQ(view_->OnZylProcessor(41011, 0), 1);
  EXPECT_EQ(session_->m_nNextWndType, 20);
  EXPECT_EQ(session_->m_nFunctionCode, 5);
  EXPECT_EQ(session_->m_strStockCode, CString("600000"));
  EXPECT_EQ(session_->m_strStockName, CString("浦发银行"));
  EXPECT_EQ(session_->m_strHolderCode, CString("A123"));
  EXPECT_EQ(TakeProcessors(), (std::vector<std::pair<WPARAM, LPARAM>>{{41013, 0}}));

  EXPECT_EQ(view_->OnZylProcessor(32212, 0), 0) << "Esc is the windows' own";
  // Esc goes unhandled at window type 20, but at type 42 the view takes it itself and returns to
  // the main panel, type 3.
  session_->m_nNextWndType = 42;
  EXPECT_EQ(view_->OnZylProcessor(32212, 0), 1);
  EXPECT_EQ(session_->m_nNextWndType, 3);
}

TEST_F(FunViewDispatchTest, ThePreSetOrdersTellTheirHostView) {
  CZylResource host;
  ASSERT_TRUE(CZylDataChannelCtrl::RegistZylExtResource(4599, "PreOrderHost", "", RUNTIME_CLASS(CZylResource)));
  // The registry is given the address of a local object, so the registrations have to be released
  // before the test returns.
  ASSERT_TRUE(zylfc::AttachResourceObject("PreOrderHost", &host));
  ZylDockView* dock = host.LoadDockView("预设委托", "", 0, kPreOrderHostViewId, 0, RECT{0, 0, 100, 100},
                                        RUNTIME_CLASS(CZylView), nullptr, 0, 1, 1, 0, 1, 1);
  ASSERT_NE(dock, nullptr);
  Pick(1606);
  MSG told{};
  // PeekMessage returns posted messages, so this also shows that the command waits in the host
  // view's queue and wasn't sent directly.
  EXPECT_TRUE(PeekMessage(&told, dock->pView->GetSafeHwnd(), WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_EQ(told.wParam, kPreOrderHostCommand);
  EXPECT_TRUE(dock->pView->IsWindowVisible());
  EXPECT_EQ(session_->m_nNextWndType, 55);
  zylfc::ReleaseHostRegistrations();

  Pick(1606);
  EXPECT_EQ(session_->m_nNextWndType, 55) << "without the host view the window is shown all the same";
}

// Sessions as tabs of a connections view, under a frame.
class SessionTabTest : public FunViewDispatchTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(FunViewDispatchTest::SetUp());
    // The global points at a fixture member, so TearDown has to clear it before the fixture goes.
    g_pKestroResource = &resource_;
    frame_ = std::make_unique<CKestro_SuperFrameWnd>();
    ASSERT_TRUE(tabs_.CreateEx(0, nullptr, "tabs", WS_POPUP, RECT{0, 0, 300, 400}, nullptr, 0));
    frame_->m_pConnView = &tabs_;
    // A tab's window id is its connection number plus kSessionWindowIdBase, which lets a tab be
    // looked up by connection. The second tab is there to remain when the first is deleted.
    for (int id : {kConnectId, kOtherId}) {
      auto* session = dynamic_cast<CZylWnd_TreeGroup*>(
          tabs_.AddArchivesWnd("tab", "", 7009, id + kSessionWindowIdBase, RUNTIME_CLASS(CZylWnd_TreeGroup), 0));
      ASSERT_NE(session, nullptr);
      session->SetFunView(view_.get());
      session->AddConnectID(id);
    }
    tabbed_ = dynamic_cast<CZylWnd_TreeGroup*>(tabs_.GetArchivesWnd(kConnectId + kSessionWindowIdBase));
    // Replaces the base fixture's session_, so Disconnect acts on a session that has a tab.
    view_->m_pCurSession = tabbed_;
  }
  void TearDown() override {
    // Cleared before the tabs are destroyed, since the view would otherwise still point at a
    // session window that is gone.
    view_->m_pCurSession = nullptr;
    tabs_.DestroyWindow();
    frame_.reset();
    g_pKestroResource = nullptr;
    FunViewDispatchTest::TearDown();
  }

  std::string TabName() const { return static_cast<LPCSTR>(tabs_.GetArchivesWndName(tabbed_)); }

  static constexpr int kOtherId = 7;
  CKestro_Resource resource_;
  std::unique_ptr<CKestro_SuperFrameWnd> frame_;
  CZylView_Archives tabs_;
  CZylWnd_TreeGroup* tabbed_ = nullptr;
};

TEST_F(SessionTabTest, TheLoginWindowNamesTheTabByBranchAndServer) {
  // The name is put together from parts: a numbered prefix if m_nSysTradeConSet is set, the branch
  // in brackets unless empty, then the server. selectKind 0 takes the address and 1 the row name;
  // an unfilled record shows no server.
  struct Case {
    const char* name;
    int numbered;
    const char* branch;
    char filled;
    int selectKind;
    const char* expected;
  } cases[] = {
      {"numbered, branch and address", 1, "Main", 1, 0, "连接0:未登录[Main]10.0.0.1"},
      {"server row", 0, "Main", 1, 1, "未登录[Main]Row A"},
      {"no branch, not filled", 0, "", 0, 1, "未登录"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tagTradeConnect record{};
    std::strcpy(record.szBranchName, c.branch);
    std::strcpy(record.szServerAddress, "10.0.0.1");
    std::strcpy(record.ServerRow.Name, "Row A");
    record.bFilled = c.filled;
    record.nSelectKind = c.selectKind;
    control_.connections[kConnectId] = record;
    frame_->m_nSysTradeConSet = c.numbered;
    tabbed_->m_nNextWndType = 2;
    view_->ShowSessionWnd(tabbed_);
    EXPECT_EQ(TabName(), c.expected);
    EXPECT_EQ(view_->GetToolbarState(), 0);
  }
}

TEST_F(SessionTabTest, TheMainPanelNamesTheTabByTheLogin) {
  // nBranchType counts these rows from 0: 1 gives "East", while 2 lies past the end and leaves the
  // brackets out.
  tagAns_Fun1001_Branch rows[2]{};
  std::strcpy(rows[0].szName, "Main");
  std::strcpy(rows[1].szName, "East");
  control_.SetAnswer(kConnectId, tradectrl::kBranchQuery, 1,
                     kestrotest::ScriptedAnswerSet{"000", "", sizeof rows[0],
                                                   std::string(reinterpret_cast<char*>(rows), sizeof rows)});
  // Without a login name the customer number stands in, under its own prefix.
  struct Case {
    const char* name;
    int numbered;
    const char* loginName;
    const char* customer;
    int branch;
    const char* expected;
  } cases[] = {
      {"name and branch", 1, "张三", "C1", 1, "连接5:张三[East]"},
      {"operator number, branch out of the rows", 0, "", "C1", 2, "操作号:C1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tagAns_Fun1002 login{};
    std::strcpy(login.szName, c.loginName);
    std::strcpy(login.szCustomer, c.customer);
    control_.SetAnswer(kConnectId, tradectrl::kLogin, 0,
                       kestrotest::ScriptedAnswerSet{"000", "", sizeof login,
                                                     std::string(reinterpret_cast<char*>(&login), sizeof login)});
    tagTradeConnect record{};
    record.nBranchType = c.branch;
    control_.connections[kConnectId] = record;
    frame_->m_nSysTradeConSet = c.numbered;
    tabbed_->m_nNextWndType = 3;
    view_->ShowSessionWnd(tabbed_);
    EXPECT_EQ(TabName(), c.expected);
    EXPECT_EQ(view_->GetToolbarState(), 1);
  }
}

TEST_F(SessionTabTest, DisconnectWithOrderHandlersDeletesTheTab) {
  // One order handler is enough to change what Disconnect does: the session's tab is deleted,
  // where without handlers the session stays.
  resource_.m_nOrderHandlerCount = 1;
  TakeProcessors();
  // Kept as a number, because the window may no longer exist after Disconnect; it is compared and
  // not followed.
  const auto gone = reinterpret_cast<LPARAM>(tabbed_);
  view_->Disconnect();
  EXPECT_EQ(tabs_.GetArchivesWndsCount(), 1);
  EXPECT_EQ(tabs_.GetArchivesWnd(kConnectId + kSessionWindowIdBase), nullptr);
  EXPECT_EQ(view_->m_pCurSession, nullptr);
  EXPECT_EQ(view_->GetZylWndDockMode(), 1) << "the start screen";
  // The remaining tab, made active, may announce itself; nothing may name the session gone.
  for (const auto& [code, data] : TakeProcessors()) EXPECT_NE(data, gone) << "processor code " << code;
}

}  // namespace
