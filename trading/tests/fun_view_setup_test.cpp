// The function view's set-up: its window templates and dock modes, the set-up of the windows of each mode
// shown, processor codes handed to them, the toolbar states and the login button.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/KestroResource.h"
#include "frame/KestroSuperFrameWnd.h"
#include "support/TradeCtrlStandIn.h"
#include "views/ZylWnd_TradeInfo.h"
#include "win/textfield.h"
#include "windows/KestroTradeWnd.h"
#include "windows/ZylView_Archives.h"
#include "zylfc/ZylToolBar.h"

namespace {

using kestrotest::Holder;
using kestrotest::SessionTest;
using namespace kestro;

// A window that notes its set-ups and the processor codes it hears.
class CProbeTradeWnd : public CKestro_TradeWnd {
  // Lets the view create the probe itself from the class in its template, so the tests get at it
  // through the dock list and a cast.
  DECLARE_DYNCREATE(CProbeTradeWnd)

 public:
  // The base isn't called, so a probe counts its set-ups without reading anything from the
  // session.
  void ResetFromSession() override { ++resets; }
  // Codes are kept in order of arrival, and the 1 returned marks them as handled.
  LRESULT OnZylProcessor(UINT code, LPARAM) override {
    codes.push_back(code);
    return 1;
  }
  int resets = 0;
  std::vector<UINT> codes;
};
IMPLEMENT_DYNCREATE(CProbeTradeWnd, CKestro_TradeWnd)

constexpr int kProbeType = 900;

// The frame starts without a connections view; tests that need its toolbar or tabs call
// MakeArchives first.
class FunViewSetupTest : public SessionTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
    frame_ = std::make_unique<CKestro_SuperFrameWnd>();
  }
  void TearDown() override {
    // Tests that don't call MakeArchives leave this null. The window is destroyed first, while its
    // C++ object still exists.
    if (archives_) archives_->DestroyWindow();
    archives_.reset();
    frame_.reset();
    SessionTest::TearDown();
  }

  // The windows of the mode shown: (window type, class name).
  std::vector<std::pair<int, std::string>> ModeWindows() const {
    std::vector<std::pair<int, std::string>> found;
    // GetNextZylMiniDock moves pos on and clears it after the last entry, which ends the loop. An
    // entry without a window gives an empty class name.
    POSITION pos = view_->GetFirstZylMiniDockPosition();
    while (pos) {
      const ZylMINIDOCK_WND* entry = view_->GetNextZylMiniDock(pos);
      found.emplace_back(entry->nWndType, entry->pWnd ? entry->pWnd->GetRuntimeClass()->m_lpszClassName : "");
    }
    return found;
  }
  // The main window is the first entry of the mode shown; the status strip comes second. The
  // result is null if the mode has no entries.
  CWnd* MainWindow() const {
    POSITION pos = view_->GetFirstZylMiniDockPosition();
    return pos ? view_->GetNextZylMiniDock(pos)->pWnd : nullptr;
  }
  // A probe docked as the main window of mode kProbeType, with the status strip below it.
  CProbeTradeWnd* ShowProbe() {
    // May be called again: the template and mode are then added once more and the window is
    // recreated, so a pointer from an earlier call must not be used afterwards.
    view_->AddZylWndTemplate(99, "Probe", RUNTIME_CLASS(CProbeTradeWnd), kProbeType, 0, "", nullptr, nullptr);
    ZylVIEW_MODEDEFINE mode{};
    // The mode number equals the template's window type, as it does for the view's own panels.
    mode.nMode = mode.nMode2 = kProbeType;
    view_->AddZylWndDockMode(&mode, nullptr);
    // EXPECT and not ASSERT, since ASSERT can't be used in a function that returns a value.
    // Callers check the result for null instead.
    EXPECT_TRUE(view_->SetZylWndDockMode(kProbeType));
    return dynamic_cast<CProbeTradeWnd*>(MainWindow());
  }
  // Replaces the view made before and points the frame at the new one, so references from an
  // earlier call are no longer valid. The tabs get the ids 100, 101 and so on.
  CZylView_Archives& MakeArchives(int tabs) {
    archives_ = std::make_unique<CZylView_Archives>();
    EXPECT_TRUE(archives_->CreateEx(0, nullptr, "archives", WS_POPUP, RECT{0, 0, 600, 200}, nullptr, 0));
    for (int i = 0; i < tabs; ++i)
      archives_->AddArchivesWnd(("连接:" + std::to_string(i)).c_str(), "", 0, 100 + i, nullptr, 0);
    frame_->m_pConnView = archives_.get();
    return *archives_;
  }
  CZylToolBar& Bar() const { return *view_->GetZylToolBar(kFunViewToolBarName); }

  std::unique_ptr<CKestro_SuperFrameWnd> frame_;
  std::unique_ptr<CZylView_Archives> archives_;
};

TEST_F(FunViewSetupTest, ModesShowTheirMainWindowWithTheStatusStripBelow) {
  struct Case {
    const char* name;
    int mode;
    const char* mainClass;
  };
  // The modes are shown one after another on the same view, so each case also checks that the
  // windows of the mode before are gone from the list.
  const Case cases[] = {
      {"login", 2, "CZylWnd_Register"},
      {"main panel", 3, "CZylWnd_MainFun"},
      {"assistant panel", 50, "CZylWnd_AssistFun"},
      {"bank panel", 51, "CZylWnd_BankFun"},
      {"history panel", 52, "CZylWnd_HisFun"},
      {"other orders panel", 53, "CZylWnd_OtherFun"},
      {"ETF panel", 59, "CZylWnd_ETFFun"},
      {"open fund panel", 61, "CZylWnd_OpenFundFun"},
      {"fund booking panel", 62, "CZylWnd_OpenFundYYWTFun"},
      {"single-account batch panel", 54, "CZylWnd_SuperBathFun"},
      {"strategy panel", 55, "CZylWnd_SuperResourceFun"},
      {"multi-account batch panel", 56, "CZylWnd_SuperBathExFun"},
      {"system combination panel", 57, "CZylWnd_SysZHTFun"},
      {"own combination panel", 58, "CZylWnd_SelfZHTFun"},
      {"margin panel", 63, "CZylWnd_RZRQFun"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(view_->SetZylWndDockMode(c.mode));
    // Comparing the whole list fixes the number and order of windows too: the panel, whose type
    // equals the mode, and then the strip of type 101.
    const std::vector<std::pair<int, std::string>> expected = {{c.mode, c.mainClass}, {101, "CZylWnd_TradeInfo"}};
    EXPECT_EQ(ModeWindows(), expected);
  }
  CRect strip;
  ModeWindows();
  POSITION pos = view_->GetFirstZylMiniDockPosition();
  // Steps over the main window, so that the next call returns the strip. The mode shown is the
  // last of the table, 63.
  view_->GetNextZylMiniDock(pos);
  view_->GetNextZylMiniDock(pos)->pWnd->GetClientRect(&strip);
  EXPECT_EQ(strip.Height(), kTradeInfoHeight) << "the strip asks for its height";
}

TEST_F(FunViewSetupTest, TheNewsModeIsNotShownWithoutItsTemplate) {
  // Mode 42 needs a window class that nothing has provided here, so the switch reports failure;
  // the news button is hidden for the same reason.
  EXPECT_FALSE(view_->SetZylWndDockMode(42)) << "no news viewer template";
  EXPECT_EQ(view_->GetNewsWndClass(), nullptr);
  EXPECT_FALSE(Bar().IsButtonVisible(kCmdNews));
}

TEST_F(FunViewSetupTest, EveryRecreationGivesThePanelsTheBannerStatus) {
  // 3 comes twice to show that choosing the mode already shown still recreates the panel and
  // writes the status again.
  for (const int mode : {3, 3, 50}) {
    SCOPED_TRACE(mode);
    // Cleared in each round, or the banner left by the round before would satisfy the checks.
    session_->m_Status = tagTradeStatus{};
    TakeProcessors();
    ASSERT_TRUE(view_->SetZylWndDockMode(mode));
    EXPECT_EQ(session_->m_Status.nState, kStatusBanner);
    EXPECT_EQ(win::FieldText(session_->m_Status.szText), kBannerText);
    EXPECT_GT(session_->m_Status.nDate, 0) << "recorded through SetStatusInfo";
    // One code is expected, and its data is the address of the view's own m_Status, not of the
    // session's.
    const std::vector<std::pair<WPARAM, LPARAM>> posted = {
        {kProcessorStatusChanged, reinterpret_cast<LPARAM>(&view_->m_Status)}};
    EXPECT_EQ(TakeProcessors(), posted);
  }
  // One history entry for each of the three rounds; the fixture's set-up adds none.
  EXPECT_EQ(session_->m_nStatusHistoryCount, 3);
}

TEST_F(FunViewSetupTest, TheLoginWindowReadsItsSessionsConnection) {
  tagTradeConnect record{};
  record.bFilled = 1;
  // The record has to be in place before the mode is set, because the login window reads it while
  // it is being set up.
  control_.connections[kConnectId] = record;
  ASSERT_TRUE(view_->SetZylWndDockMode(2));
  auto* login = dynamic_cast<CZylWnd_Register*>(MainWindow());
  ASSERT_NE(login, nullptr);
  EXPECT_EQ(login->GetConnectRecord().bFilled, 1);
  // The first query must already carry the session's connection number. front() needs at least one
  // recorded call.
  EXPECT_EQ(control_.CallsOf({tradectrl::kConnectionRecord}).front().second, kConnectId);
}

TEST_F(FunViewSetupTest, WithoutASessionThePanelsLeaveTheStatusAlone) {
  // The panel is still created without a session, but there is no status to set and so nothing is
  // posted.
  view_->m_pCurSession = nullptr;
  TakeProcessors();
  ASSERT_TRUE(view_->SetZylWndDockMode(3));
  EXPECT_TRUE(TakeProcessors().empty());
}

TEST_F(FunViewSetupTest, ARecreatedWindowGetsItsSetUpAndEveryProcessorCode) {
  CProbeTradeWnd* first = ShowProbe();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->resets, 1);
  // The first probe is gone after this call. A count of 1 on the new one shows a fresh object; a
  // reused window would have reached 2.
  CProbeTradeWnd* again = ShowProbe();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->resets, 1) << "the new window's own set-up";
  // The codes go in as window messages, so this covers the whole way from the view's message
  // handler to the docked window.
  for (const WPARAM code : {kProcessorAnswer, kProcessorStatusChanged}) view_->SendMessage(kMsgZylProcessor, code, 0);
  EXPECT_EQ(again->codes, (std::vector<UINT>{20993, 20994}));
}

TEST_F(FunViewSetupTest, FocusAndActivationGoToTheMainWindow) {
  ASSERT_TRUE(view_->SetZylWndDockMode(2));
  const HWND main = MainWindow()->GetSafeHwnd();
  ::SetFocus(nullptr);
  // Focus is cleared before this message and before each activation message, so that what GetFocus
  // returns comes from the message just sent.
  view_->SendMessage(WM_SETFOCUS, 0, 0);
  EXPECT_EQ(::GetFocus(), main);
  ::SetFocus(nullptr);
  // Losing activation must not pull the focus to the main window; WA_ACTIVE below must.
  view_->SendMessage(WM_ACTIVATE, WA_INACTIVE, 0);
  EXPECT_NE(::GetFocus(), main);
  view_->SendMessage(WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_EQ(::GetFocus(), main);
}

TEST_F(FunViewSetupTest, ToolbarTextsAndHiddenButtons) {
  EXPECT_EQ(std::string(Bar().GetButtonText(kCmdBuy)), "买入");
  EXPECT_EQ(std::string(Bar().GetButtonTip(kCmdCancel)), "当日可撤单");
  EXPECT_FALSE(Bar().IsButtonVisible(kCmdLoginPassword)) << "not the start page";
  EXPECT_FALSE(Bar().IsButtonVisible(kCmdRefresh));
  EXPECT_TRUE(Bar().IsButtonVisible(kCmdBuy));
}

TEST_F(FunViewSetupTest, ToolbarStatesEnableBothToolbars) {
  // The first five flags are for the connections toolbar and the other five for the view's own.
  // buyOn is checked for the news button as well.
  struct Case {
    const char* name;
    int state;
    int hasTradeMae;
    bool newShown, deleteOn, lockOn, reloginOn, connectionsRefreshOn;
    bool buyOn, backOn, refreshOn, exportOn, propertiesOn;
  };
  // State 0 turns off all the buttons checked here, while -1 keeps lock, both refresh buttons and
  // properties. Export is what state 2 adds to state 1. hasTradeMae hides the new button at state
  // 1 but not at 2, and 7 acts like 2.
  const Case cases[] = {
      {"no window", -1, 0, true, false, true, false, true, false, false, true, false, true},
      {"nothing usable", 0, 0, true, false, false, false, false, false, false, false, false, false},
      {"a window", 1, 0, true, true, true, true, true, true, true, true, false, true},
      {"partner trading hides new", 1, 1, false, true, true, true, true, true, true, true, false, true},
      {"state 2 shows new for partners", 2, 1, true, true, true, true, true, true, true, true, true, true},
      {"above 2", 7, 0, true, true, true, true, true, true, true, true, true, true},
  };
  // Made once for the whole table, so each state has to set every checked button anew and can't
  // lean on the one before.
  CZylView_Archives& archives = MakeArchives(1);
  CZylToolBar& connections = *archives.GetToolBar();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frame_->m_bHasTradeMae = c.hasTradeMae;
    view_->SetToolbarState(c.state);
    // The toolbar answers with an integer, so it is turned into a bool before it is compared.
    EXPECT_EQ(connections.IsButtonVisible(kCmdNewConnection) != 0, c.newShown);
    EXPECT_EQ(connections.IsButtonEnabled(kCmdDeleteConnection) != 0, c.deleteOn);
    EXPECT_EQ(connections.IsButtonEnabled(32779) != 0, c.lockOn);
    EXPECT_EQ(connections.IsButtonEnabled(32787) != 0, c.reloginOn);
    EXPECT_EQ(connections.IsButtonEnabled(32773) != 0, c.connectionsRefreshOn);
    EXPECT_EQ(Bar().IsButtonEnabled(kCmdBuy) != 0, c.buyOn);
    EXPECT_EQ(Bar().IsButtonEnabled(kCmdNews) != 0, c.buyOn);
    EXPECT_EQ(Bar().IsButtonEnabled(kCmdBack) != 0, c.backOn);
    EXPECT_EQ(Bar().IsButtonEnabled(kCmdRefresh) != 0, c.refreshOn);
    EXPECT_EQ(Bar().IsButtonEnabled(kCmdExport) != 0, c.exportOn);
    EXPECT_EQ(Bar().IsButtonEnabled(kCmdProperties) != 0, c.propertiesOn);
  }
}

TEST_F(FunViewSetupTest, StateMinusOneIsNotRemembered) {
  view_->SetToolbarState(2);
  // -1 changes the buttons but isn't stored: after 2 and then -1 the state still reads 2. 0 is
  // stored like other states.
  view_->SetToolbarState(-1);
  EXPECT_EQ(view_->GetToolbarState(), 2);
  view_->SetToolbarState(0);
  EXPECT_EQ(view_->GetToolbarState(), 0);
}

TEST_F(FunViewSetupTest, ModifyConnectionNeedsOneTabMatchingTheHostAccount) {
  // Exactly one tab is needed. With a server count of 0 the account isn't compared, so "nobody"
  // passes; otherwise the login type picks the holder field to match: S the shareholder code, A
  // the fund account, C the customer number. H stays disabled even with a code that exists.
  struct Case {
    const char* name;
    int tabs;
    int servers;
    const char* loginType;
    const char* account;
    bool enabled;
  };
  const Case cases[] = {
      {"no tab", 0, 0, "S", "", false},
      {"two tabs", 2, 0, "S", "", false},
      {"one tab, no server list", 1, 0, "S", "nobody", true},
      {"shareholder code", 1, 1, "S", "A100", true},
      {"shareholder code of another", 1, 1, "S", "A999", false},
      {"fund account", 1, 1, "A", "F1", true},
      {"customer number", 1, 1, "C", "C7", true},
      {"host login", 1, 1, "H", "A100", false},
  };
  tagAns_Fun1020_Ext holder = Holder(kConnectId, 11, 0, "A100");
  win::CopyToField(holder.szCustomer, "C7");
  control_.holders[kConnectId] = {holder};
  CKestro_Resource resource;
  resource.OnCreate();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CZylView_Archives& archives = MakeArchives(c.tabs);
    resource.m_nServerCount = c.servers;
    win::CopyToField(resource.m_szHostLoginType, c.loginType);
    win::CopyToField(resource.m_szHostAccount, c.account);
    // The button is worked out when the state is set, so this comes after the tabs and the host
    // account are in place.
    view_->SetToolbarState(3);
    EXPECT_EQ(archives.GetToolBar()->IsButtonEnabled(kCmdModifyConnection) != 0, c.enabled);
    // The window has to go before MakeArchives replaces its object in the next round.
    archives_->DestroyWindow();
  }
}

TEST_F(FunViewSetupTest, ToolbarVisibilityFollowsTheUsersChoice) {
  CZylView_Archives& archives = MakeArchives(1);
  // Everything starts hidden, so a button found visible below must owe it to one of the four
  // entries set here.
  std::fill(std::begin(frame_->m_arrToolShow), std::end(frame_->m_arrToolShow), BYTE{0});
  std::fill(std::begin(frame_->m_arrToolEnable), std::end(frame_->m_arrToolEnable), BYTE{0});
  frame_->m_arrToolShow[0] = 1;    // 32779
  frame_->m_arrToolShow[4] = 1;    // 32776
  frame_->m_arrToolEnable[1] = 1;  // sell
  frame_->m_arrToolEnable[8] = 1;  // properties
  // Hides the new-connection button, which isn't among the choices set above.
  frame_->m_bHasTradeMae = 1;
  view_->ApplyToolbarVisibility();
  CZylToolBar& connections = *archives.GetToolBar();
  EXPECT_TRUE(connections.IsButtonVisible(32779));
  EXPECT_FALSE(connections.IsButtonVisible(32778));
  EXPECT_TRUE(connections.IsButtonVisible(32776));
  EXPECT_FALSE(connections.IsButtonVisible(kCmdNewConnection));
  EXPECT_FALSE(Bar().IsButtonVisible(kCmdBuy));
  EXPECT_TRUE(Bar().IsButtonVisible(kCmdSell));
  EXPECT_FALSE(Bar().IsButtonVisible(kCmdBack));
  EXPECT_TRUE(Bar().IsButtonVisible(kCmdProperties));
  EXPECT_FALSE(Bar().IsButtonVisible(kCmdExport));
}

// The login button: its text, and a click inside it.
class LoginButtonTest : public FunViewSetupTest {
 protected:
  // The WM_COMMAND ids posted to the view since the last call.
  std::vector<WPARAM> TakeCommands() {
    // Takes the messages out of the queue, so each call returns what was posted since the one
    // before. Other messages stay where they are.
    std::vector<WPARAM> posted;
    MSG msg{};
    while (PeekMessage(&msg, view_->GetSafeHwnd(), WM_COMMAND, WM_COMMAND, PM_REMOVE)) posted.push_back(msg.wParam);
    return posted;
  }
  CPoint ButtonCentre() {
    // The view is drawn once before its button is measured. The centre comes from the view's own
    // rectangle, so the clicks don't depend on the font or window size.
    EXPECT_TRUE(win::RenderWindow(view_->GetSafeHwnd()).has_value());
    CClientDC dc(view_.get());
    return view_->LoginButtonRect(&dc).CenterPoint();
  }
};

TEST_F(LoginButtonTest, TextTellsOfALoginOnItsWay) {
  struct Case {
    const char* name;
    int busy;
    int servers;
    const char* loginType;
    const char* text;
  };
  // The busy text needs all three: a login on its way, a server list and a login type other than
  // H. The blank at the end belongs to the text compared.
  const Case cases[] = {
      {"idle", 0, 1, "S", "登录交易系统 "},
      {"busy", 1, 1, "S", "正在登录交易... "},
      {"busy without a server list", 1, 0, "S", "登录交易系统 "},
      {"busy under a host login", 1, 1, "H", "登录交易系统 "},
  };
  CKestro_Resource resource;
  resource.OnCreate();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frame_->m_bLoginBusy = c.busy;
    resource.m_nServerCount = c.servers;
    win::CopyToField(resource.m_szHostLoginType, c.loginType);
    EXPECT_EQ(std::string(view_->LoginButtonText()), c.text);
  }
}

TEST_F(LoginButtonTest, AClickStartsANewConnectionUnlessALoginIsOnItsWay) {
  const CPoint centre = ButtonCentre();
  // Drops commands posted during set-up, which would be taken for the result of a click.
  TakeCommands();
  // The same point is clicked while busy and again when idle, so the flag alone makes the
  // difference. The click at 2, 2 in between tests the rectangle.
  frame_->m_bLoginBusy = 1;
  view_->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(centre.x, centre.y));
  EXPECT_TRUE(TakeCommands().empty());
  frame_->m_bLoginBusy = 0;
  view_->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  EXPECT_TRUE(TakeCommands().empty()) << "outside the button";
  view_->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(centre.x, centre.y));
  EXPECT_EQ(TakeCommands(), (std::vector<WPARAM>{kCmdLoginButton}));
}

}  // namespace

namespace {

// The analysis data module: notes the code and buffer of each call.
class CVandDataStandIn : public CZylResource {
  DECLARE_DYNCREATE(CVandDataStandIn)

 public:
  LONG ResourceData(int code, WPARAM, LPARAM, char* buffer, int length, char**) override {
    // Copied by length and not as a C string, because the identity is binary and may hold zero
    // bytes. A null buffer is noted as an empty string.
    calls.emplace_back(code, buffer ? std::string(buffer, static_cast<std::size_t>(length)) : std::string());
    return 1;
  }
  std::vector<std::pair<int, std::string>> calls;
};
IMPLEMENT_DYNCREATE(CVandDataStandIn, CZylResource)

TEST_F(FunViewSetupTest, DestroyingTheViewCancelsItsSubscriptionsUnderItsIdentity) {
  CVandDataStandIn data;
  ASSERT_TRUE(CZylDataChannelCtrl::RegistZylExtResource(4591, kVandDataName, "", RUNTIME_CLASS(CVandDataStandIn)));
  ASSERT_TRUE(zylfc::AttachResourceObject(kVandDataName, &data));
  // Taken while the window still exists, for comparison after it is destroyed.
  const UUID identity = view_->GetIdentity();
  EXPECT_NE(std::string(reinterpret_cast<const char*>(&identity), 16), std::string(16, '\0'));
  view_->DestroyWindow();
  // The registry holds the address of the local object, so its entry is removed before the test
  // ends.
  zylfc::UnregisterResource(kVandDataName);
  const std::vector<std::pair<int, std::string>> expected = {
      {kVandDataCancelSubscriptions, std::string(reinterpret_cast<const char*>(&identity), 16)}};
  // Exactly one call is expected: the cancel code with the 16 bytes of the identity as its buffer.
  EXPECT_EQ(data.calls, expected);
}

}  // namespace
