// The trading frame over the recording stand-in of the trading control, on the manual clock: its start-up
// without the control, its registration, the order-handler count, the idle lock, the keys, the control's
// notifications, closing, and what other modules hand over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/KestroResource.h"
#include "frame/KestroSuperFrameWnd.h"
#include "road/KestroFunView.h"
#include "session/ZylWnd_TreeGroup.h"
#include "support/TradeCtrlStandIn.h"
#include "views/FrameLink.h"
#include "views/ZylWnd_TradeInfo.h"
#include "win/clock.h"
#include "win/path.h"
#include "win/input.h"
#include "win/uidriver.h"
#include "windows/WindowKeys.h"
#include "windows/ZylView_Archives.h"
#include "windows/ZylView_SaveScreen.h"
#include "zylfc/ResourceRegistry.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylToolBar.h"
#include "zyltest/TempFolder.h"

namespace {

using kestrotest::CTradeCtrlStandIn;

// The stand-in also answering whether a connection is logged in (13) and whether another program's traffic
// is passed on (25).
class FrameTradeCtrl : public CTradeCtrlStandIn {
 public:
  // The two codes named above and the partner list are answered from the public fields, which a
  // test may change between messages. All other codes go to the base class. The partner and
  // pass-on questions return before reaching it, so this override records nothing for them.
  LONG ResourceData(int code, WPARAM wParam, LPARAM lParam, char* buffer, int length, char** out) override {
    if (code == tradectrl::kLoggedIn) {
      // Login questions go into the same list as the other calls, so a test that looks at the
      // order of calls sees them too.
      calls.push_back({code, wParam, lParam});
      return loggedIn;
    }
    if (code == tradectrl::kPassOnForeignTraffic) return passOn;
    if (code == tradectrl::kPartners) {
      // Integer division drops a partial entry: with three partners and room for two and a half,
      // two are copied and 2 is returned. The return value is the number of entries, not bytes.
      const int fits = std::min(static_cast<int>(partners.size()), length / static_cast<int>(sizeof(tagTradePartner)));
      std::memcpy(buffer, partners.data(), static_cast<std::size_t>(fits) * sizeof(tagTradePartner));
      return fits;
    }
    return CTradeCtrlStandIn::ResourceData(code, wParam, lParam, buffer, length, out);
  }
  // One answer for every connection: wParam is recorded but not looked at, so a test can't have
  // one connection logged in and another logged out.
  int loggedIn = 0;
  int passOn = 0;
  std::vector<tagTradePartner> partners;
};

// The value-initialised struct is all zero and strncpy gets one byte less than the array, so the
// name stays terminated even when it is cut short. The zeroed fields not set here are what the
// frame sees.
tagTradePartner Partner(const char* name, int dockPosition) {
  tagTradePartner partner{};
  std::strncpy(partner.szName, name, sizeof partner.szName - 1);
  partner.nDockPosition = dockPosition;
  partner.pViewClass = RUNTIME_CLASS(CZylView);
  return partner;
}

// Registers a resource object under a name for the test.
class ScopedModule {
 public:
  // object: the module's resource object (null: a plain one of its own).
  explicit ScopedModule(const char* name, int id, CZylResource* object = nullptr) : m_name(name) {
    // Registered by id and name first, because the object is then attached by that name. These are
    // EXPECT checks because gtest's ASSERT macros return from the function, which a constructor
    // does not allow.
    EXPECT_TRUE(CZylDataChannelCtrl::RegistZylExtResource(id, name, "", RUNTIME_CLASS(CZylResource)));
    // An object passed in stays the caller's and must outlive this one. A test therefore declares
    // the module before the ScopedModule, so that locals, destroyed in reverse order, go after the
    // name is unregistered.
    EXPECT_TRUE(zylfc::AttachResourceObject(name, object ? object : &m_object));
  }
  // The name is given back when the scope ends, so the next case of a table starts without the
  // module. The body runs before m_object is destroyed, so the registry never holds a dead object
  // of this class's own.
  ~ScopedModule() { zylfc::UnregisterResource(m_name); }

 private:
  // Only the pointer is kept and the destructor reads it again, so the text must live as long as
  // this object. The tests pass string literals.
  const char* m_name;
  CZylResource m_object;
};

// A partner module: code 1 keeps the tree and connection it is given and adds its tab to the strip.
class PartnerModule : public CZylResource {
 public:
  // The arguments are pointers in disguise here: wParam is the tree control, lParam the
  // connection's number, and buffer the tab strip rather than bytes to fill. The length is
  // ignored, and any other code is answered 0 without touching the buffer.
  LONG ResourceData(int code, WPARAM wParam, LPARAM lParam, char* buffer, int, char**) override {
    if (code != kestro::kPartnerFillTree) return 0;
    trees.push_back(reinterpret_cast<CTreeCtrl*>(wParam));
    connections.push_back(static_cast<int>(lParam));
    // The module itself adds the tab, so the number of tabs a session ends up with depends on how
    // many partner modules are registered and answer.
    reinterpret_cast<CDockViewTabCtrl*>(buffer)->AddTab("伙伴", 0, "");
    return 1;
  }
  std::vector<CTreeCtrl*> trees;
  std::vector<int> connections;
};

// Builds a message to hand straight to PreTranslateMessage, without going through the thread's
// queue. The fields not set, such as the time and the cursor position, are zero.
MSG Message(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG msg{};
  msg.hwnd = window;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  return msg;
}

// Takes the posted processor messages off the queue in the order they were posted, without
// dispatching them. The window therefore never acts on them: a posted lock request can be checked
// without the screen being locked. The queue holds none of them afterwards, so a later call
// returns just what came in between.
std::vector<std::pair<WPARAM, LPARAM>> TakeProcessors(HWND window) {
  std::vector<std::pair<WPARAM, LPARAM>> posted;
  MSG msg{};
  while (PeekMessage(&msg, window, kestro::kMsgZylProcessor, kestro::kMsgZylProcessor, PM_REMOVE))
    posted.emplace_back(msg.wParam, msg.lParam);
  return posted;
}

// A test calls RegisterControl before CreateFrame, or CreateFrameWithSessions, which does both and
// adds tabs. The control has to be there first, since a frame made without it has no views and
// soon loses its window. Tables that need a new frame per case end each round with ResetFrame.
class FrameTest : public testing::Test {
 protected:
  static constexpr int kTradeCtrlId = 4591;
  static constexpr int kConnectId = 5;
  static constexpr int kOtherConnectId = 7;

  void SetUp() override {
    // Installed before any frame is made, so a frame's idle count starts and runs on time that
    // moves only when a test moves it.
    clock_ = &win::UseManualClock();
    g_pKestroResource = &resource_;
  }
  // The order matters: destroying the window unregisters it with the control and closes the
  // sessions' connections through it, so the control and the global resource pointer must still be
  // in place. The real clock returns last.
  void TearDown() override {
    // Many tests close the frame themselves; its handle is then null and there is nothing left to
    // destroy.
    if (frame_ && frame_->GetSafeHwnd()) frame_->DestroyWindow();
    frame_.reset();
    if (controlRegistered_) zylfc::UnregisterResource(CKestro_TradeCtrl::kModuleName);
    g_pKestroResource = nullptr;
    win::UseRealClock();
  }

  // The registry is given the address of control_, which the fixture owns and unregisters in
  // TearDown. A failed ASSERT in a helper returns from the helper alone, so callers wrap it in
  // ASSERT_NO_FATAL_FAILURE to stop the test as well.
  void RegisterControl() {
    ASSERT_TRUE(CZylDataChannelCtrl::RegistZylExtResource(kTradeCtrlId, CKestro_TradeCtrl::kModuleName, "",
                                                          RUNTIME_CLASS(CZylResource)));
    ASSERT_TRUE(zylfc::AttachResourceObject(CKestro_TradeCtrl::kModuleName, &control_));
    controlRegistered_ = true;
  }

  void CreateFrame() {
    // An earlier frame object still held here is deleted once the new one is constructed. A caller
    // that loops must have destroyed the earlier window first.
    frame_ = std::make_unique<CKestro_SuperFrameWnd>();
    // The frame is made visible because IsWindowVisible is true only when a window's parents are
    // visible too. In a hidden frame the checks on the views could never see one shown.
    ASSERT_TRUE(frame_->CreateEx(0, nullptr, "frame", WS_POPUP | WS_VISIBLE, RECT{0, 0, 800, 600}, nullptr, 0));
  }

  // The control, the frame, and a session tab per connection; the first is the current one, its windows'
  // notify target the function view.
  void CreateFrameWithSessions(std::vector<int> connectIds = {kConnectId, kOtherConnectId}) {
    ASSERT_NO_FATAL_FAILURE(RegisterControl());
    ASSERT_NO_FATAL_FAILURE(CreateFrame());
    ASSERT_NE(frame_->m_pFunView, nullptr);
    ASSERT_NE(frame_->m_pConnView, nullptr);
    for (const int id : connectIds) {
      // The tab's window id is the connection's number plus the base, so connection 5 gets window
      // 4605. The select commands find a tab by the same sum.
      auto* session = dynamic_cast<CZylWnd_TreeGroup*>(frame_->m_pConnView->AddArchivesWnd(
          "tab", "", 7009, id + kestro::kSessionWindowIdBase, RUNTIME_CLASS(CZylWnd_TreeGroup), 0));
      ASSERT_NE(session, nullptr);
      session->SetFunView(frame_->m_pFunView);
      session->AddConnectID(id);
      // The vector only points at the windows. After the frame is destroyed or a log-off has
      // dropped the sessions it must be cleared, not read.
      sessions_.push_back(session);
    }
    // Needs at least one connection in the list: front() of an empty vector is undefined.
    current_ = sessions_.front();
    // The notify window decides which view gets the session's functions and traffic. The partner
    // test points it at a partner's view to send them there instead.
    current_->m_hNotifyWnd = frame_->m_pFunView->GetSafeHwnd();
    frame_->m_pFunView->m_pCurSession = current_;
    // Throws away what the set-up itself posted to the frame, so the tests can compare the whole
    // list of messages with what they caused.
    TakeProcessors(frame_->GetSafeHwnd());
  }

  // Back to no frame and no control, for the next case of a table.
  void ResetFrame() {
    // As in TearDown, the window goes while the control is still registered. The control is then
    // unregistered without asking controlRegistered_, so this may be called only after
    // RegisterControl has succeeded.
    if (frame_ && frame_->GetSafeHwnd()) frame_->DestroyWindow();
    frame_.reset();
    sessions_.clear();
    current_ = nullptr;
    zylfc::UnregisterResource(CKestro_TradeCtrl::kModuleName);
    controlRegistered_ = false;
    // Just the recorded calls are cleared. The answers a case has set, such as loggedIn,
    // clientModules and holders, stay, so a table whose cases differ in them sets them again in
    // each round.
    control_.calls.clear();
    control_.unregistered.clear();
  }

  // Sent, not posted: the handler has finished when this returns, so its result and whatever it
  // posted can be checked on the next line.
  LRESULT Notify(UINT message, WPARAM wParam, LPARAM lParam) { return frame_->SendMessage(message, wParam, lParam); }

  win::ManualClock* clock_ = nullptr;
  CKestro_Resource resource_;
  // Declared before frame_, and members are destroyed in reverse order, so the control outlives
  // the frame even apart from TearDown.
  FrameTradeCtrl control_;
  bool controlRegistered_ = false;
  std::unique_ptr<CKestro_SuperFrameWnd> frame_;
  std::vector<CZylWnd_TreeGroup*> sessions_;
  CZylWnd_TreeGroup* current_ = nullptr;
};

TEST_F(FrameTest, WithoutTheTradingControlTheFrameSaysSoAndMakesNoClient) {
  // The driver is one instance for the whole program and keeps its records from test to test, so
  // the boxes are counted from here.
  const std::size_t before = win::UiDriver::Instance().Records(win::UiKind::MessageBox).size();
  // The answer is queued first, because the box opens while the frame is being created and the
  // call would otherwise come back with no answer ready.
  win::UiDriver::Instance().ExpectMessageBox(IDOK);
  ASSERT_NO_FATAL_FAILURE(CreateFrame());
  const auto boxes = win::UiDriver::Instance().Records(win::UiKind::MessageBox);
  ASSERT_EQ(boxes.size(), before + 1);
  EXPECT_EQ(boxes.back().text, "没有加载ZylTradCtrl资源，委托模块不能正常工作");
  EXPECT_EQ(boxes.back().caption, "提示");
  EXPECT_EQ(boxes.back().type, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
  EXPECT_EQ(frame_->m_pFunView, nullptr);
  EXPECT_EQ(frame_->m_pConnView, nullptr);
  EXPECT_EQ(frame_->m_bRegistered, 0);
  EXPECT_EQ(frame_->GetViewCount(), 0);

  // Creation itself succeeds and the window is still there at this point; it goes when its posted
  // messages are handled. The handle is asked for anew in each round, so once the window is gone
  // the loop carries on with the thread's remaining messages.
  MSG msg{};
  while (PeekMessage(&msg, frame_->GetSafeHwnd(), 0, 0, PM_REMOVE)) DispatchMessage(&msg);
  EXPECT_FALSE(frame_->GetSafeHwnd()) << "the frame's window is gone";
}

TEST_F(FrameTest, RegistersWithTheControlAndUnregistersWhenDestroyed) {
  ASSERT_NO_FATAL_FAILURE(RegisterControl());
  ASSERT_NO_FATAL_FAILURE(CreateFrame());
  const HWND window = frame_->GetSafeHwnd();

  // The expected block is built from zero bytes with integers put at fixed offsets, so the
  // comparison also requires everything in between to be zero, for example bytes 24 to 59. It pins
  // the layout the control reads: moving a field of the struct fails here.
  std::string expected(sizeof(tagTradeNotifyReg), '\0');
  const auto put = [&expected](std::size_t offset, int value) { std::memcpy(&expected[offset], &value, 4); };
  put(0, 2472);
  // The window is stored as four bytes. Window handles have 32 significant bits on 64-bit Windows
  // as well, so nothing is lost.
  put(4, static_cast<int>(HandleToUlong(window)));
  put(8, 16);
  put(12, 0x5211);
  put(16, 0x5212);
  put(20, 0x5210);
  put(60, 300);
  put(64, 5000);
  put(68, 200);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&frame_->m_Registration), sizeof(tagTradeNotifyReg)),
            expected);

  const auto registrations = control_.CallsOf({tradectrl::kRegisterNotify});
  ASSERT_EQ(registrations.size(), 1u);
  EXPECT_EQ(control_.calls[0].code, tradectrl::kRegisterNotify) << "registered before anything else is asked";
  // The control is handed the address of the frame's own block, not of a temporary, so the block
  // stays valid as long as the frame object does.
  EXPECT_EQ(control_.calls[0].wParam, reinterpret_cast<WPARAM>(&frame_->m_Registration));
  EXPECT_EQ(frame_->m_bRegistered, 1);
  EXPECT_EQ(g_pKestroFrame, frame_.get());

  frame_->DestroyWindow();
  // The recorded value is compared with the handle saved before the window was destroyed, since
  // GetSafeHwnd gives null afterwards.
  EXPECT_EQ(control_.unregistered, std::vector<WPARAM>{reinterpret_cast<WPARAM>(window)});
  EXPECT_EQ(g_pKestroFrame, nullptr);
}

// A frame that is no longer the plug-in's frame (another was made since) still unregisters its window.
TEST_F(FrameTest, AFrameThatIsNoLongerThePluginsFrameUnregistersToo) {
  ASSERT_NO_FATAL_FAILURE(RegisterControl());
  ASSERT_NO_FATAL_FAILURE(CreateFrame());
  const HWND first = frame_->GetSafeHwnd();
  // This frame lives on the stack and the fixture doesn't know it, so the test must destroy its
  // window itself, while the control is still registered.
  CKestro_SuperFrameWnd second;
  ASSERT_TRUE(second.CreateEx(0, nullptr, "frame", WS_POPUP, RECT{0, 0, 800, 600}, nullptr, 0));
  ASSERT_EQ(g_pKestroFrame, &second);
  frame_->DestroyWindow();
  // Only the first window is unregistered so far, although the global pointer already names the
  // second frame: each frame answers for its own registration, not for the global one.
  EXPECT_EQ(control_.unregistered, std::vector<WPARAM>{reinterpret_cast<WPARAM>(first)});
  const HWND secondWindow = second.GetSafeHwnd();
  second.DestroyWindow();
  EXPECT_EQ(control_.unregistered,
            (std::vector<WPARAM>{reinterpret_cast<WPARAM>(first), reinterpret_cast<WPARAM>(secondWindow)}));
}

TEST_F(FrameTest, ReadsTheHostSettingsWithTheirDefaults) {
  ASSERT_NO_FATAL_FAILURE(RegisterControl());
  ASSERT_NO_FATAL_FAILURE(CreateFrame());
  EXPECT_STREQ(frame_->m_szSysTradeMarket, "11110000");
  EXPECT_STREQ(frame_->m_szSysTradeName, "ZylmarQOR委托查询系统");
  EXPECT_EQ(frame_->m_nSysTradeConSet, 1);
  EXPECT_EQ(frame_->m_nMultiLinkFlag, 0);
  // Only the flags at indexes 3 and 4 are off. The toolbars take their visible buttons from these
  // choices, so a changed default shows up in the test of the registered class as well.
  const BYTE toolShow[kestro::kToolbarFlagCount] = {1, 1, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  EXPECT_EQ(std::memcmp(frame_->m_arrToolShow, toolShow, sizeof toolShow), 0);
  EXPECT_EQ(frame_->GetViewCount(), 2) << "the function view and the connections view";
}

// With no handler registered by name, the count is the control's number less this plug-in: 3 gives
// 2, and 1 gives 0. As soon as one of the two names is registered, the registered ones are counted
// instead and the control's 5 has no effect.
TEST_F(FrameTest, CountsTheOtherOrderHandlers) {
  struct Case {
    const char* name;
    int clientModules;  // what the control answers to 23
    bool quickOrders;   // "ZylQuickWT" is registered
    bool basketTasks;   // "VandBSTask" is registered
    int expected;
  };
  const Case cases[] = {
      {"control counts three modules", 3, false, false, 2},
      {"control counts this plug-in alone", 1, false, false, 0},
      {"one registered handler, the control not asked", 5, true, false, 1},
      {"both registered handlers", 5, true, true, 2},
  };
  ASSERT_NO_FATAL_FAILURE(RegisterControl());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    control_.clientModules = c.clientModules;
    // Registered before the frame is made, because the count is taken during its creation, and
    // unregistered at the end of the round, so that no handler reaches the next case.
    std::unique_ptr<ScopedModule> quick, basket;
    if (c.quickOrders) quick = std::make_unique<ScopedModule>("ZylQuickWT", 4592);
    if (c.basketTasks) basket = std::make_unique<ScopedModule>("VandBSTask", 4593);
    ASSERT_NO_FATAL_FAILURE(CreateFrame());
    EXPECT_EQ(resource_.m_nOrderHandlerCount, c.expected);
    // Destroys the window but keeps the object, which the next CreateFrame replaces. The control
    // stays registered for the whole table.
    frame_->DestroyWindow();
  }
}

TEST_F(FrameTest, IdleLockAfterTheSetSecondsOnlyWhenLoggedIn) {
  struct Case {
    const char* name;
    int loggedIn;
    int ticks;
    // A plain function pointer: the lambdas in the table capture nothing and so convert to it, and
    // null can stand for no input.
    bool (*inputAtTick10)(HWND frame);  // null: none
    bool locks;
    int idleAfter;
  };
  const Case cases[] = {
      {"logged in, 20 ticks", 1, 20, nullptr, true, 20},
      {"logged in, 19 ticks", 1, 19, nullptr, false, 19},
      {"not logged in: the count starts again", 0, 20, nullptr, false, 0},
      {"a key pressed", 1, 20, [](HWND frame) { return win::PressKey(frame, 'A'); }, false, 10},
      {"a mouse move", 1, 20, [](HWND frame) { return win::MoveMouseTo(frame, {100, 100}); }, false, 10},
  };
  ASSERT_NO_FATAL_FAILURE(CreateFrameWithSessions());
  resource_.m_nAutoLockSeconds = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    control_.loggedIn = c.loggedIn;
    // The cases share one frame, so the idle seconds of the case before would otherwise count
    // towards this one.
    frame_->RestartIdleCount();
    for (int tick = 1; tick <= c.ticks; ++tick) {
      // Time moves first, then the input comes, then the timer. A key at tick 10 therefore
      // restarts the count at second 10, and ticks 11 to 20 bring it to 10, below the limit of 20.
      // Without input, tick 20 reaches the limit and locks, while 19 ticks fall one short.
      clock_->Advance(kestro::kIdleTickMs);
      if (tick == 10 && c.inputAtTick10) {
        EXPECT_TRUE(c.inputAtTick10(frame_->GetSafeHwnd()));
      }
      Notify(WM_TIMER, kestro::kIdleLockTimer, 0);
    }
    // Taking the lock request off the queue undelivered also keeps the screen unlocked for the
    // next case.
    const auto posted = TakeProcessors(frame_->GetSafeHwnd());
    // The whole list is compared, so a case that locks must have posted exactly one request and
    // nothing else.
    EXPECT_EQ(posted == (std::vector<std::pair<WPARAM, LPARAM>>{{kestro::kProcessorLock, 0}}), c.locks);
    EXPECT_EQ(frame_->IdleSeconds(), c.idleAfter);
  }
}

TEST_F(FrameTest, IdleLockFiresWhenTheSettingIsLoweredBelowTheIdleTime) {
  ASSERT_NO_FATAL_FAILURE(CreateFrameWithSessions());
  control_.loggedIn = 1;
  resource_.m_nAutoLockSeconds = 20;
  frame_->RestartIdleCount();
  // The idle time jumps from 0 to 30 seconds with a single tick, so the count is never seen at
  // exactly 20. The lock must come for any idle time at or past the limit; a test for equality
  // would miss it.
  clock_->Advance(30000);
  Notify(WM_TIMER, kestro::kIdleLockTimer, 0);
  EXPECT_EQ(TakeProcessors(frame_->GetSafeHwnd()),
            (std::vector<std::pair<WPARAM, LPARAM>>{{kestro::kProcessorLock, 0}}));
}

// A question of the frame's disables the frame: the user typing into it is still at the screen, and the frame's
// own timer, run by the question's loop, must not lock it under him.  Left idle with the question up, the screen
// locks behind the question, and the focus stays in the question, which alone takes keys.
TEST_F(FrameTest, IdleLockUnderAQuestionOfTheFrame) {
  struct Case {
    const char* name;
    bool typing;
    bool locks;
  };
  const Case cases[] = {
      {"a key every 5 seconds for 40 seconds", true, false},
      {"idle for 40 seconds", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(CreateFrameWithSessions());
    control_.loggedIn = 1;
    resource_.m_nAutoLockSeconds = 20;
    frame_->RestartIdleCount();
    std::vector<win::UiStep> steps;
    // The script is written beforehand and runs inside the box's own message loop. With a key at
    // seconds 5, 10 and so on up to 40, the idle time never gets near 20; without keys it passes
    // 20 halfway through.
    for (int second = 1; second <= 40; ++second) {
      steps.push_back(win::ui::Wait(kestro::kIdleTickMs));  // the frame's idle timer runs in the box's loop
      if (c.typing && second % 5 == 0) steps.push_back(win::ui::Key('A'));
    }
    bool locked = false;
    bool focusInTheQuestion = false;
    // Runs while the box is still open, which is the only time the focus inside it can be seen.
    // The locals are captured by reference and are still alive, since MessageBoxA below returns
    // within the same scope.
    steps.push_back(win::ui::Call([&] {
      locked = frame_->IsScreenLocked();
      const HWND focus = GetFocus();
      // The focus counts as the question's when its top-level window is not the frame and is
      // enabled, so it can take keys.
      focusInTheQuestion = focus && GetAncestor(focus, GA_ROOT) != frame_->GetSafeHwnd() &&
                           IsWindowEnabled(GetAncestor(focus, GA_ROOT));
    }));
    // The answer has to be the last step: it ends the box's loop, and without it MessageBoxA would
    // not return.
    steps.push_back(win::ui::Press(IDOK));
    win::UiDriver::Instance().ExpectMessageBox(steps);
    EXPECT_EQ(MessageBoxA(frame_->GetSafeHwnd(), "下单?", "提示", MB_OKCANCEL), IDOK);
    EXPECT_TRUE(win::UiDriver::Instance().Errors().empty());
    EXPECT_EQ(locked, c.locks);
    EXPECT_TRUE(focusInTheQuestion);
    ResetFrame();
  }
}

TEST_F(FrameTest, FunctionKeys) {
  struct Case {
    const char* name;
    WPARAM key;
    bool withSession;
    BOOL swallowed;
    int function;           // the current session's function afterwards
    bool refreshPosted;     // F5: 32773 with 16 to the frame
  };
  // F1 to F4 need a current session and are passed on without one, while F12 is swallowed even
  // then. F8 and F12 are kept from further handling but do nothing to the session.
  const Case cases[] = {
      {"F1 buys", VK_F1, true, TRUE, 4, false},
      {"F2 sells", VK_F2, true, TRUE, 5, false},
      {"F3", VK_F3, true, TRUE, 6, false},
      {"F4", VK_F4, true, TRUE, 9, false},
      {"F1 without a session passes on", VK_F1, false, FALSE, 0, false},
      {"F5 refreshes", VK_F5, true, TRUE, 0, true},
      {"F8 is swallowed", VK_F8, true, TRUE, 0, false},
      {"F12 is swallowed", VK_F12, false, TRUE, 0, false},
      {"other keys pass on", 'A', true, FALSE, 0, false},
  };
  ASSERT_NO_FATAL_FAILURE(CreateFrameWithSessions());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one session. Starting from 0, an expected 0 afterwards shows that the key
    // left the function alone.
    current_->m_nFunctionCode = 0;
    // Only the view's pointer is cleared. current_ still reaches the session, so the check below
    // can see that a key without a current session didn't change it either.
    frame_->m_pFunView->m_pCurSession = c.withSession ? current_ : nullptr;
    MSG key = Message(frame_->GetSafeHwnd(), WM_KEYDOWN, c.key, 0);
    EXPECT_EQ(frame_->PreTranslateMessage(&key), c.swallowed);
    EXPECT_EQ(current_->m_nFunctionCode, c.function);
    const auto posted = TakeProcessors(frame_->GetSafeHwnd());
    EXPECT_EQ(!posted.empty(), c.refreshPosted);
    if (c.refreshPosted) {
      EXPECT_EQ(posted[0], (std::pair<WPARAM, LPARAM>{kestro::kProcessorRefresh, 16}));
      // F5 is turned into an empty message in the caller's struct as well as being reported as
      // swallowed, so code that looks at the message again finds no key in it.
      EXPECT_EQ(key.message, static_cast<UINT>(WM_NULL));
    }
  }
}

TEST_F(FrameTest, ConnectionNotices) {
  enum Expect { kNothing, kHoldersRefreshed, kLocked, kClosed };
  struct Case {
    const char* name;
    int connectId;
    int kind;
    int loggedIn;
    bool lockShown;
    int clientModules;
    Expect expect;
  };
  const Case cases[] = {
      {"accounts changed", kConnectId, tradectrl::kAccountsChanged, 1, false, 1, kHoldersRefreshed},
      {"accounts of a connection the current session lacks", kOtherConnectId, tradectrl::kAccountsChanged, 1,
       false, 1, kNothing},
      {"logged in elsewhere locks", kConnectId, tradectrl::kLoggedInElsewhere, 1, false, 1, kLocked},
      {"logged in elsewhere while logged out", kConnectId, tradectrl::kLoggedInElsewhere, 0, false, 1, kNothing},
      {"closed by the control closes the client", kConnectId, tradectrl::kConnectionClosed, 1, false, 1, kClosed},
      {"closed while locked", kConnectId, tradectrl::kConnectionClosed, 1, true, 1, kNothing},
      {"closed, another session's connection", kOtherConnectId, tradectrl::kConnectionClosed, 1, false, 1, kNothing},
      {"no order handler: ignored", kConnectId, tradectrl::kConnectionClosed, 1, false, 0, kNothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new frame for each case, since a notice may close or lock it.
    ASSERT_NO_FATAL_FAILURE(CreateFrameWithSessions());
    // Put there after the sessions were made, so the session holds no accounts yet. Its count
    // becomes 1 only if the notice makes it read them again, and stays 0 in the other cases.
    control_.holders[kConnectId] = {kestrotest::Holder(kConnectId, '1', '0', "A1")};
    control_.loggedIn = c.loggedIn;
    // Also set after the frame was made: the case with 0 passes only if the frame goes by the
    // control's present answer when the notice comes, not by one taken at start-up.
    control_.clientModules = c.clientModules;
    // The argument 1 makes the lock silent, so the check at the end of the round, that the control
    // heard of no lock, holds for this case too.
    if (c.lockShown) frame_->LockScreen(1);
    const bool lockedBefore = frame_->m_pLockView && frame_->m_pLockView->IsWindowVisible();

    // wParam is the connection and lParam the kind of notice. A closing notice has already
    // destroyed the window when this returns.
    Notify(tradectrl::kConnectionNoticeMessage, c.connectId, c.kind);

    EXPECT_EQ(frame_->GetSafeHwnd() == nullptr, c.expect == kClosed);
    if (c.expect == kClosed) {
      EXPECT_EQ(control_.unregistered.size(), 1u);
    } else {
      // Reached only while the frame is alive: after a close the session and view windows are
      // gone, and current_ must not be read.
      EXPECT_EQ(current_->m_nHolderCount, c.expect == kHoldersRefreshed ? 1 : 0);
      const bool locked = frame_->m_pLockView && frame_->m_pLockView->IsWindowVisible();
      // A lock that was up before the notice must still be up: a connection closed behind the lock
      // neither lifts it nor closes the client.
      EXPECT_EQ(locked, c.expect == kLocked || lockedBefore);
      EXPECT_EQ(frame_->m_pFunView->IsWindowVisible(), !locked);
    }
    EXPECT_EQ(control_.CallsOf({tradectrl::kScreenLock}).size(), 0u) << "a silent lock tells the control nothing";
    ResetFrame();
  }
}

TEST_F(FrameTest, LockShowsOnlyTheLockViewAndTellsTheControlUnlessSilent) {
  struct Case {
    const char* name;
    UINT code;
    bool told;
    bool byCommand;  // WM_COMMAND, as the connections view's lock button sends it
  };
  const Case cases[] = {{"lock", kestro::kProcessorLock, true, false},
                        {"silent lock", kestro::kProcessorLockSilently, false, false},
                        {"lock button", kestro::kProcessorLock, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(CreateFrameWithSessions());
    // The same code sent as a command must do what it does as a processor message, including
    // telling the control.
    if (c.byCommand) frame_->SendMessage(WM_COMMAND, c.code, 0);
    else frame_->OnZylProcessor(c.code, 0);
    ASSERT_NE(frame_->m_pLockView, nullptr);
    EXPECT_TRUE(frame_->m_pLockView->IsWindowVisible());
    EXPECT_FALSE(frame_->m_pFunView->IsWindowVisible());
    EXPECT_FALSE(frame_->m_pConnView->IsWindowVisible());
    EXPECT_EQ(frame_->m_pLockView->GetSession(), current_);
    const CWnd* focus = CWnd::GetFocus();
    EXPECT_TRUE(focus && focus->GetParent() == frame_->m_pLockView) << "the password input takes the focus";
    // The locked toolbar state: the connections view's refresh on, its delete off; the state is not kept.
    EXPECT_TRUE(frame_->m_pConnView->GetToolBar()->IsButtonEnabled(kestro::kCmdRefresh));
    EXPECT_FALSE(frame_->m_pConnView->GetToolBar()->IsButtonEnabled(kestro::kCmdDeleteConnection));
    EXPECT_EQ(frame_->m_pFunView->GetToolbarState(), 0);
    // The whole recorded calls are needed here, because CallsOf leaves out the lParam that carries
    // the lock flag. One record is expected although two sessions are open: only the current
    // session's connection is reported.
    std::vector<CTradeCtrlStandIn::Call> locks;
    for (const auto& call : control_.calls)
      if (call.code == tradectrl::kScreenLock) locks.push_back(call);
    ASSERT_EQ(locks.size(), c.told ? 1u : 0u);
    if (c.told) {
      EXPECT_EQ(locks[0].wParam, static_cast<WPARAM>(kConnectId));
      EXPECT_EQ(locks[0].lParam, 1);
    }
    ResetFrame();
  }
}

// While the screen is locked no key and no command reaches a session or shows a trading view: F11 would switch
// the session's tab and show its view beside the lock, F1-F4 and the function codes choose functions, F5
// refreshes, 21026 and 32776 show views.
TEST_F(FrameTest, WhileLockedNoKeyOrCommandReachesTheSessionOrShowsAView) {
  ASSERT_NO_FATAL_FAILURE(CreateFrameWithSessions());
  const HWND functionView = frame_->m_pFunView->GetSafeHwnd();
  // Gives the session's tabs the function view to show, so that F11 has something to bring up if
  // it gets past the lock.
  current_->SetNotifyWnds(&functionView, kestro::kMsgSessionSelect, 1);
  // Set before locking: with no connection logged in the lock offers signing off and hides the
  // password box, into which the keys below are pressed.
  control_.loggedIn = 1;
  frame_->LockScreen(1);
  CZylView_SaveScreen& lock = *frame_->m_pLockView;
  // Reads the window's own style bit. IsWindowVisible would also say no for a view inside a hidden
  // parent, and so could miss a view that had been switched on.
  const auto shown = [](CWnd* view) { return (view->GetStyle() & WS_VISIBLE) != 0; };
  struct Case {
    const char* name;
    WPARAM key;        // pressed in the password box; 0: the processor code instead
    UINT code = 0;
    LPARAM param = 0;
  };
  const Case cases[] = {
      {"F1", VK_F1},
      {"F2", VK_F2},
      {"F3", VK_F3},
      {"F4", VK_F4},
      {"F5", VK_F5},
      {"F11", VK_F11},
      {"show the function view", 0, kestro::kProcessorShowView, reinterpret_cast<LPARAM>(functionView)},
      {"buy", 0, 32782},
      {"function 20", 0, kestro::kProcessorFunction20},
      {"show the connections view", 0, kestro::kProcessorToggleConnections},
      {"refresh", 0, kestro::kProcessorRefresh, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.key) {
      // Pressed in the password box, which holds the focus while locked, so each key takes the way
      // a real one would, past the frame's PreTranslateMessage.
      ASSERT_TRUE(win::PressKey(lock.PasswordBox().GetSafeHwnd(), static_cast<int>(c.key)));
    } else {
      frame_->SendMessage(kestro::kMsgZylProcessor, c.code, c.param);
    }
    MSG msg{};
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    // The state is checked after the queue has been emptied, since a key may post a command that
    // acts only when it is dispatched. The cases share one locked frame, so a leak in one would
    // show in the later ones too.
    EXPECT_TRUE(shown(&lock));
    EXPECT_FALSE(shown(frame_->m_pFunView));
    EXPECT_FALSE(shown(frame_->m_pConnView));
    EXPECT_EQ(current_->m_nFunctionCode, 0);
    EXPECT_EQ(current_->m_nCurTree, 0);
  }
  // The two tabs made at the start are still the only ones, so the new-connection command was
  // dropped as well.
  frame_->SendMessage(WM_COMMAND, kestro::kCmdNewConnection, 0);
  EXPECT_EQ(frame_->m_pConnView->GetArchivesWndsCount(), 2) << "no command acts either";
}

// With no password to check the lock offers "重新登录" and "退出": both close every session's connections and
// lift the lock; the first shows the start screen for a new login, the second closes the trading client.  A
// connection the user keeps open for another program keeps the lock.
TEST_F(FrameTest, ALockWithoutAPasswordToCheckIsLeftBySigningOff) {
  struct Case {
    const char* name;
    UINT button;
    int clientModules;  // 2: closing asks whether other programs' connections close too
    bool signedOff;
    bool closed;
  };
  const Case cases[] = {
      {"重新登录", kestro::kLockReloginId, 1, true, false},
      {"退出", kestro::kLockExitId, 1, true, true},
      {"a connection kept for another program", kestro::kLockReloginId, 2, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(CreateFrameWithSessions());
    control_.clientModules = c.clientModules;
    frame_->LockScreen(1);
    CZylView_SaveScreen& lock = *frame_->m_pLockView;
    // No case logs in, so the control's answer is 0 throughout, and that is what brings up the two
    // buttons.
    ASSERT_TRUE(lock.OffersSignOff()) << "no connection is logged in";
    EXPECT_FALSE(lock.PasswordBox().GetStyle() & WS_VISIBLE);
    if (c.clientModules > 1) {
      // Two answers, because the question is asked once for each of the two open connections. Both
      // are refused, so nothing is closed and the lock stays.
      win::UiDriver::Instance().ExpectMessageBox(IDNO);
      win::UiDriver::Instance().ExpectMessageBox(IDNO);
    }
    CWnd* button = lock.GetDlgItem(c.button);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->IsWindowVisible());
    ASSERT_TRUE(win::ClickAt(button->GetSafeHwnd(), POINT{3, 3}));
    MSG msg{};
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);

    // Logging out comes before deleting for each connection, and the first session is finished
    // before the second starts: 5 out, 5 deleted, 7 out, 7 deleted.
    const auto closes = control_.CallsOf({tradectrl::kLogout, tradectrl::kDeleteConnection});
    if (!c.signedOff) {
      EXPECT_TRUE(closes.empty());
      EXPECT_TRUE(lock.GetStyle() & WS_VISIBLE);
      EXPECT_EQ(frame_->m_pConnView->GetArchivesWndsCount(), 2);
    } else {
      EXPECT_EQ(closes, (std::vector<std::pair<int, int>>{{tradectrl::kLogout, kConnectId},
                                                          {tradectrl::kDeleteConnection, kConnectId},
                                                          {tradectrl::kLogout, kOtherConnectId},
                                                          {tradectrl::kDeleteConnection, kOtherConnectId}}))
          << "each once";
      EXPECT_EQ(frame_->GetSafeHwnd() == nullptr, c.closed);
    }
    // Only the relogin case leaves a live frame without its sessions. After an exit the lock and
    // the views are destroyed, and the reference taken above must not be used.
    if (c.signedOff && !c.closed) {
      EXPECT_FALSE(lock.GetStyle() & WS_VISIBLE);
      EXPECT_TRUE(frame_->m_pFunView->IsWindowVisible());
      EXPECT_TRUE(frame_->m_pConnView->IsWindowVisible());
      EXPECT_EQ(frame_->m_pConnView->GetArchivesWndsCount(), 0);
      EXPECT_EQ(frame_->m_pFunView->m_pCurSession, nullptr);
      EXPECT_EQ(frame_->m_pFunView->GetZylWndDockMode(), 1) << "the start screen";
    }
    ResetFrame();
  }
}

// Made from the class the plug-in registers as its dock view, as the host makes it: the plug-in's function view
// (with its status strip) and connections view, the toolbars set from the frame's own choices at state 0.
TEST_F(FrameTest, MadeFromItsRegisteredClassTheFrameHoldsThePluginsViews) {
  ASSERT_NO_FATAL_FAILURE(RegisterControl());
  // Found by its name in the runtime class list, so renaming the class or dropping its
  // runtime-class declaration fails here, before any window is made.
  CRuntimeClass* frameClass = CRuntimeClass::FromName("CKestro_SuperFrameWnd");
  ASSERT_NE(frameClass, nullptr);
  // CreateObject gives the new object to the caller, and frame_ owns it from here. A wrong class
  // would leave null after the cast, which the next line stops on.
  frame_.reset(dynamic_cast<CKestro_SuperFrameWnd*>(frameClass->CreateObject()));
  ASSERT_NE(frame_, nullptr);
  ASSERT_TRUE(frame_->CreateEx(0, nullptr, "frame", WS_POPUP | WS_VISIBLE, RECT{0, 0, 800, 600}, nullptr, 0));
  ASSERT_EQ(frame_->GetViewCount(), 2);
  EXPECT_STREQ(frame_->GetView(0)->GetRuntimeClass()->m_lpszClassName, "CKestro_FunView");
  EXPECT_STREQ(frame_->GetView(1)->GetRuntimeClass()->m_lpszClassName, "CZylView_Archives");
  EXPECT_EQ(frame_->GetView(0), frame_->m_pFunView);
  EXPECT_EQ(kestro::ConnectionsView(), frame_->m_pConnView);

  // The start-up timer is delivered by hand, so the test need not wait for it. The views'
  // visibility is checked only after it.
  Notify(WM_TIMER, kestro::kStartupTimer, 0);
  EXPECT_TRUE(frame_->m_pFunView->IsWindowVisible());
  EXPECT_TRUE(frame_->m_pConnView->IsWindowVisible());

  CZylToolBar& connections = *frame_->m_pConnView->GetToolBar();
  CZylToolBar& trading = *frame_->m_pFunView->GetZylToolBar(kestro::kFunViewToolBarName);
  EXPECT_TRUE(connections.IsButtonVisible(32779));
  EXPECT_FALSE(connections.IsButtonVisible(32776)) << "hidden by the frame's default choice";
  EXPECT_TRUE(connections.IsButtonVisible(kestro::kCmdNewConnection));
  EXPECT_FALSE(connections.IsButtonEnabled(kestro::kCmdDeleteConnection));
  EXPECT_TRUE(trading.IsButtonVisible(kestro::kCmdBuy));
  // Shown and enabled are separate: at toolbar state 0 the buy button is in its place but can't be
  // pressed.
  EXPECT_FALSE(trading.IsButtonEnabled(kestro::kCmdBuy));
  EXPECT_EQ(frame_->m_pFunView->GetToolbarState(), 0);

  ASSERT_TRUE(frame_->m_pFunView->SetZylWndDockMode(3));
  bool strip = false;
  POSITION pos = frame_->m_pFunView->GetFirstZylMiniDockPosition();
  // GetNextZylMiniDock moves pos on and leaves it null after the last entry, which ends the loop.
  // An entry can be without a window, so pWnd is tested before its class is asked.
  while (pos) {
    const ZylMINIDOCK_WND* entry = frame_->m_pFunView->GetNextZylMiniDock(pos);
    strip |= entry->pWnd && entry->pWnd->IsKindOf(RUNTIME_CLASS(CZylWnd_TradeInfo));
  }
  EXPECT_TRUE(strip) << "the status strip below the mode's main window";
}

// A frame that records which connection road a command reached.
class RoadRecordingFrame : public CKestro_SuperFrameWnd {
 public:
  // The three roads are virtual, and the overrides only note their names. The test sees where a
  // command arrives without opening a dialog or touching a connection.
  void NewConnection() override { roads.push_back("new"); }
  void DeleteConnection() override { roads.push_back("delete"); }
  void ChangeServer() override { roads.push_back("modify"); }
  std::vector<std::string> roads;
};

TEST_F(FrameTest, TheConnectionsTabMenuCommandsComeBackToTheFrame) {
  ASSERT_NO_FATAL_FAILURE(RegisterControl());
  // frame_ owns the object; the plain pointer is kept to reach roads, which the base class doesn't
  // have.
  auto* frame = new RoadRecordingFrame;
  frame_.reset(frame);
  ASSERT_TRUE(frame->CreateEx(0, nullptr, "frame", WS_POPUP | WS_VISIBLE, RECT{0, 0, 800, 600}, nullptr, 0));
  frame->m_nMultiLinkFlag = 1;
  CZylView_Archives& connections = *frame->m_pConnView;
  connections.ShowWindow(SW_SHOW);
  connections.SetArchivesViewStyle(kZylArchivesNoTabs, 0);  // a tab strip to click on
  connections.AddArchivesWnd("连接:1", "", 0, 4601, nullptr, 0);
  CRect tab;
  ASSERT_TRUE(connections.GetArchivesTabRect(4601, &tab));
  for (const UINT command : {kestro::kCmdNewConnection, kestro::kCmdModifyConnection, kestro::kCmdDeleteConnection}) {
    // Queued before the click, because the menu opens while the right-click is being handled and
    // needs its choice ready.
    win::UiDriver::Instance().ExpectMenu(win::ui::MenuCommand(command));
    connections.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(tab.CenterPoint().x, tab.CenterPoint().y));
    // The chosen command is posted to the frame rather than run inside the menu, so it reaches the
    // frame only when this loop dispatches it.
    MSG msg{};
    while (PeekMessage(&msg, frame->GetSafeHwnd(), WM_COMMAND, WM_COMMAND, PM_REMOVE)) DispatchMessage(&msg);
  }
  EXPECT_EQ(frame->roads, (std::vector<std::string>{"new", "modify", "delete"}));
}

TEST_F(FrameTest, AnswerOneIsAnsweredOne) {
  ASSERT_NO_FATAL_FAILURE(CreateFrameWithSessions());
  EXPECT_EQ(Notify(tradectrl::kAnswerOneMessage, kConnectId, 0), 1);
}

TEST_F(FrameTest, ForeignTrafficRouting) {
  struct Case {
    const char* name;
    int connectId;
    int requestCode;
    int passOn;
    bool staleCleared;   // 1023-1026 of the connection's session cleared
    bool postedToView;   // 21006 with the lParam to the function view
  };
  // An order code (1010, 1011, 1013) makes the stored answers of the session holding that
  // connection stale, whatever passOn says. The message goes on to the view only for the current
  // session, and for an order only with passOn set. A query (1024, 1027) clears nothing and needs
  // no passOn. Code 1015 does neither.
  const Case cases[] = {
      {"order on the current session, passed on", kConnectId, 1010, 1, true, true},
      {"order on the current session, not passed on", kConnectId, 1013, 0, true, false},
      {"order on another session", kOtherConnectId, 1011, 1, true, false},
      {"order on a connection no tab holds", 9, 1010, 1, false, false},
      {"query on the current session", kConnectId, 1024, 0, false, true},
      {"query on another session", kOtherConnectId, 1027, 0, false, false},
      {"another code", kConnectId, 1015, 1, false, false},
  };
  ASSERT_NO_FATAL_FAILURE(CreateFrameWithSessions());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    control_.passOn = c.passOn;
    // All four answers of both sessions are made valid again in each round. Clearing by an earlier
    // case doesn't carry over, and clearing the wrong session is noticed.
    for (CZylWnd_TreeGroup* session : sessions_) {
      for (const int code : {1023, 1024, 1025, 1026}) {
        tagTradeReqItem item{};
        item.nRequestCode = code;
        item.bAnswerValid = 1;
        ASSERT_TRUE(session->SetRequestItem(item));
      }
    }
    // The request code is in the high word: for 1010 the value is 1010 * 65536 + 3 = 66191363. The
    // connection is likewise in the high word of wParam.
    const LPARAM lParam = MAKELPARAM(3, c.requestCode);
    Notify(tradectrl::kForeignTrafficMessage, MAKEWPARAM(0, c.connectId), lParam);

    for (CZylWnd_TreeGroup* session : sessions_) {
      const bool cleared = c.staleCleared && session->HasConnectID(c.connectId);
      for (const int code : {1023, 1024, 1025, 1026}) {
        tagTradeReqItem item{};
        ASSERT_TRUE(session->GetRequestItem(0, code, &item));
        EXPECT_EQ(item.bAnswerValid, cleared ? 0 : 1) << code;
      }
    }
    // Read from the function view's window, because the message is posted to the session's notify
    // window and not back to the frame.
    const auto posted = TakeProcessors(frame_->m_pFunView->GetSafeHwnd());
    if (c.postedToView) {
      EXPECT_EQ(posted, (std::vector<std::pair<WPARAM, LPARAM>>{{kestro::kProcessorForeignTraffic, lParam}}));
    } else {
      EXPECT_TRUE(posted.empty());
    }
  }
}

TEST_F(FrameTest, CloseAsksUnlessTheClientIsTheStartPageOrSeveralConnectionsAreOpen) {
  struct Case {
    const char* name;
    int runStartPage;
    std::vector<int> connections;
    int answer;  // 0: no question
    bool closed;
    // The default is the question about leaving, so only the case that is asked something else
    // gives its own text.
    const char* question = "是否退出委托系统?";
  };
  const Case cases[] = {
      {"yes closes", 0, {kConnectId}, IDYES, true},
      {"no keeps it", 0, {kConnectId}, IDNO, false},
      {"start page: the host closes", 1, {kConnectId}, 0, false},
      {"two connections: the active one is offered for deletion instead",
       0,
       {kConnectId, kOtherConnectId},
       IDNO,
       false,
       "账户:tab\r\n_________________________________________________\r\n\r\n是否删除, 请确认？"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(CreateFrameWithSessions(c.connections));
    // Set after the frame was made, so that the case decides what closing does, whatever the frame
    // read at start-up.
    frame_->m_bRunStartPage = c.runStartPage;
    const std::size_t before = win::UiDriver::Instance().Records(win::UiKind::MessageBox).size();
    if (c.answer) win::UiDriver::Instance().ExpectMessageBox(c.answer);

    frame_->OnZylProcessor(kestro::kProcessorClose, 0);

    const auto boxes = win::UiDriver::Instance().Records(win::UiKind::MessageBox);
    // Zero boxes is checked as strictly as one: the start-page case must not ask at all.
    ASSERT_EQ(boxes.size() - before, c.answer ? 1u : 0u);
    if (c.answer) {
      EXPECT_EQ(boxes.back().text, c.question);
      EXPECT_EQ(boxes.back().caption, "提示");
      EXPECT_EQ(boxes.back().type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
    }
    EXPECT_EQ(frame_->GetSafeHwnd() == nullptr, c.closed);
    if (c.runStartPage) {
      // Taken back, or the next case to handle this thread's messages would close the host's main window.
      MSG close{};
      EXPECT_TRUE(PeekMessage(&close, CZylDataChannelCtrl::GetZylMainWnd()->GetSafeHwnd(), WM_CLOSE, WM_CLOSE,
                              PM_REMOVE));
    }
    ResetFrame();
  }
}

TEST_F(FrameTest, DocumentCloseAndFrameDestructionCloseEverySessionsConnections) {
  struct Case {
    const char* name;
    bool documentCloses;  // the resource object's document close comes before the frame's destruction
  };
  const Case cases[] = {{"frame destroyed", false}, {"document closed", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(CreateFrameWithSessions());
    if (c.documentCloses) {
      resource_.OnBeforeCloseUserDocument();
      resource_.OnCloseUserDocument();
    }
    frame_->DestroyWindow();
    const auto closes = control_.CallsOf({tradectrl::kLogout, tradectrl::kDeleteConnection});
    // The same four calls are expected either way. When the document is closed first, destroying
    // the frame afterwards must find no session left and not log out a second time.
    EXPECT_EQ(closes, (std::vector<std::pair<int, int>>{{tradectrl::kLogout, kConnectId},
                                                        {tradectrl::kDeleteConnection, kConnectId},
                                                        {tradectrl::kLogout, kOtherConnectId},
                                                        {tradectrl::kDeleteConnection, kOtherConnectId}}));
    EXPECT_EQ(control_.unregistered.size(), 1u);
    ResetFrame();
    // Closing the document sets this flag, and all cases share resource_, so it is cleared by hand
    // where no new document is opened.
    resource_.m_bClosing = 0;
  }
}

// A session's window asked for just before the log-off (a function chosen, a relogin) comes after the sessions
// were dropped: the next user is left the start window.
TEST_F(FrameTest, ASessionWindowAskedForBeforeTheLogOffIsNotShownAfterIt) {
  ASSERT_NO_FATAL_FAILURE(CreateFrameWithSessions());
  CKestro_FunView& view = *frame_->m_pFunView;
  sessions_[0]->m_nNextWndType = kestro::kWndTypeMainPanel;
  // Posted, so it is still waiting in the queue, with the session's address in lParam, when the
  // log-off below drops that session.
  ASSERT_TRUE(view.PostProcessor(kestro::kProcessorShowSession, reinterpret_cast<LPARAM>(sessions_[0])));

  resource_.OnBeforeCloseUserDocument();
  resource_.OnCloseUserDocument();
  sessions_.clear();
  // Now the waiting message is delivered. Its lParam points at a session that no longer exists, so
  // the view must recognise that without reading through it.
  win::PumpMessages();

  POSITION shown = view.GetFirstZylMiniDockPosition();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(view.GetNextZylMiniDock(shown)->nWndType, kestro::kWndTypeStart);
  EXPECT_EQ(view.m_pCurSession, nullptr);
  ResetFrame();
}

// An order of the user's still in flight when he logs off (its window went) is his: the connection numbers its
// requests afresh for the next user, whose answer of the same connection and number is his own, not the old order's.
TEST_F(FrameTest, AnOrderKeptInFlightAtTheLogOffNeverTakesTheNextUsersAnswer) {
  constexpr int kBuyCode = 4;
  ASSERT_NO_FATAL_FAILURE(CreateFrameWithSessions());
  CKestro_FunView& view = *frame_->m_pFunView;
  // The kept order has connection 5 and number 1, the same pair the next user's request gets
  // below. If the log-off left it in the list, the answer would be matched to it.
  view.KeepOrders({ordwin::AwaitedRequest{.number = 1, .connectId = kConnectId, .requestCode = kBuyCode,
                                          .sentSeconds = ordwin::NowSeconds()}},
                  30);
  resource_.OnBeforeCloseUserDocument();
  resource_.OnCloseUserDocument();
  sessions_.clear();
  resource_.OnOpenUserDocument();
  auto* next = dynamic_cast<CZylWnd_TreeGroup*>(frame_->m_pConnView->AddArchivesWnd(
      "tab", "", 7009, kConnectId + kestro::kSessionWindowIdBase, RUNTIME_CLASS(CZylWnd_TreeGroup), 0));
  ASSERT_NE(next, nullptr);
  next->SetFunView(&view);
  next->AddConnectID(kConnectId);
  view.m_pCurSession = next;
  // Drops what opening the document and adding the tab posted to the view, so the answer is the
  // only message left to compare.
  TakeProcessors(view.GetSafeHwnd());

  const LPARAM answer = tradectrl::AnswerAnnouncement(0, kBuyCode, 1, false, kConnectId);
  // The connection is in the high word and the request number in the low one: 5 << 16 | 1 is
  // 327681.
  view.OnTradeAnswer(static_cast<WPARAM>(kConnectId) << 16 | 1, answer);

  EXPECT_EQ(TakeProcessors(view.GetSafeHwnd()),
            (std::vector<std::pair<WPARAM, LPARAM>>{{kestro::kProcessorAnswer, answer}}))
      << "the answer goes to the next user's window";
  ResetFrame();
}

// The workbench is shared: at log-off each session's pre-set orders go into the user's own folder and the
// sessions (his accounts and their windows) go; the frame serves the next user's login.
TEST_F(FrameTest, LogOffSavesThePreSetOrdersIntoTheUsersFolderAndDropsTheSessions) {
  const zyltest::TempFolder root("kestro_log_off");
  // Client paths are mapped under the temporary folder, drive and names in lower case: C:\ZylQor
  // becomes c/zylqor below root. The expected paths are written that way.
  win::SetFileSystemRoot(root.Path().string());
  zylfc::SetClientHome("C:\\ZylQor");
  // Both users' folders exist from the start, so a file missing from the second one at the end
  // can't be put down to a missing folder.
  for (const char* user : {"u1", "u2"}) std::filesystem::create_directories(root.Path() / "c/zylqor/users/route1" / user);
  ASSERT_TRUE(zylfc::SetUserFolders("route1", "u1"));
  ASSERT_NO_FATAL_FAILURE(CreateFrameWithSessions());
  CZylWnd_TreeGroup& session = *sessions_[0];
  session.m_strPreOrderKey = "ACC1";
  session.m_nPreOrderMax = 4;
  // Zero-filled and handed over to the session. One of the four places counts as used, so there is
  // something to save.
  session.m_pPreOrders = new tagPreShotOrder[4]();
  session.m_nPreOrderCount = 1;
  const std::filesystem::path firstUsers = root.Path() / "c/zylqor/users/route1/u1/f8ACC1.ord";
  const std::filesystem::path nextUsers = root.Path() / "c/zylqor/users/route1/u2/f8ACC1.ord";
  // Moved off the start window first, so finding it there after the log-off shows that the view
  // was really switched back.
  ASSERT_TRUE(frame_->m_pFunView->SetZylWndDockMode(kestro::kWndTypeMainPanel));  // his main panel, his forms

  resource_.OnBeforeCloseUserDocument();
  resource_.OnCloseUserDocument();

  EXPECT_TRUE(std::filesystem::exists(firstUsers)) << "saved while his folder is there";
  EXPECT_EQ(frame_->m_pConnView->GetArchivesWndsCount(), 0) << "no session of his stays";
  EXPECT_EQ(frame_->m_pFunView->m_pCurSession, nullptr);
  POSITION shown = frame_->m_pFunView->GetFirstZylMiniDockPosition();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(frame_->m_pFunView->GetNextZylMiniDock(shown)->nWndType, kestro::kWndTypeStart) << "the start window, not his";
  // The log-off ends the registration with the control but leaves the frame's window alive;
  // opening the next document registers it again.
  EXPECT_EQ(frame_->m_bRegistered, 0);
  sessions_.clear();

  ASSERT_TRUE(zylfc::SetUserFolders("route1", "u2"));
  // Forgets the first registration, so the single one counted below is that of the new login.
  control_.calls.clear();
  resource_.OnOpenUserDocument();

  EXPECT_EQ(resource_.m_bClosing, 0);
  EXPECT_EQ(g_pKestroFrame, frame_.get());
  EXPECT_EQ(frame_->m_bRegistered, 1) << "the frame takes the control's notices again";
  EXPECT_EQ(control_.CallsOf({tradectrl::kRegisterNotify}).size(), 1u);
  ResetFrame();
  // Looked at only after the frame is destroyed, since destruction closes sessions too and would
  // be the last chance for an old order to be written into the new user's folder.
  EXPECT_FALSE(std::filesystem::exists(nextUsers)) << "nothing of his in the next user's folder";
  // The user's folder is global to the program and would otherwise carry over into later tests.
  zylfc::ClearUserFolders();
}

// His folder refuses the write at log-off (a full disk, say): the log-off can't be stopped, so he is told and
// asked; "no" tries again (he freed the disk meanwhile), "yes" goes on without the orders.
TEST_F(FrameTest, APreSetOrderSaveThatFailsAtLogOffIsToldAndTriedAgainUntilTheUserGoesOn) {
  const zyltest::TempFolder root("kestro_log_off_refused");
  win::SetFileSystemRoot(root.Path().string());
  zylfc::SetClientHome("C:\\ZylQor");
  const std::filesystem::path folder = root.Path() / "c/zylqor/users/route1/u1";
  const std::filesystem::path orders = folder / "f8ACC1.ord";
  // Makes the save fail without a full disk: a folder stands where the file should go, and with
  // something in it, it can't simply be replaced by a file.
  const std::filesystem::path inTheWay = orders / "in the way";
  struct Case {
    const char* name;
    std::vector<std::vector<win::UiStep>> answers;  // one per message box
    bool saved;
  };
  const Case cases[] = {
      {"the user goes on without them", {{win::ui::Press(IDYES)}}, false},
      {"the user frees the disk and says no", {{win::ui::Call([&] { std::filesystem::remove_all(orders); }), win::ui::Press(IDNO)}}, true},
      {"no while the disk is still full asks again",
       {{win::ui::Press(IDNO)}, {win::ui::Call([&] { std::filesystem::remove_all(orders); }), win::ui::Press(IDNO)}},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears away the file or folder the case before left, so that each case starts with the write
    // refused.
    std::filesystem::remove_all(orders);
    std::filesystem::create_directories(inTheWay);
    ASSERT_TRUE(zylfc::SetUserFolders("route1", "u1"));
    ASSERT_NO_FATAL_FAILURE(CreateFrameWithSessions());
    CZylWnd_TreeGroup& session = *sessions_[0];
    session.m_strPreOrderKey = "ACC1";
    session.m_nPreOrderMax = 4;
    session.m_pPreOrders = new tagPreShotOrder[4]();
    session.m_nPreOrderCount = 1;
    // Empties the driver's records and queue, so the number of boxes below can be compared
    // directly instead of as a difference.
    win::UiDriver::Instance().Reset();
    for (const auto& answer : c.answers) win::UiDriver::Instance().ExpectMessageBox(answer);

    resource_.OnBeforeCloseUserDocument();
    resource_.OnCloseUserDocument();

    // One box per failed write. In the last case the first "no" retries against the blocked path
    // and asks again; the second removes the folder, the retry succeeds, and two boxes have been
    // shown.
    EXPECT_EQ(win::UiDriver::Instance().Records(win::UiKind::MessageBox).size(), c.answers.size());
    EXPECT_EQ(win::UiDriver::Instance().ExpectationsQueued(), 0u);
    // Asks for a regular file, because the blocking folder has the same name: a plain existence
    // check would be true for the user who goes on without his orders.
    EXPECT_EQ(std::filesystem::is_regular_file(orders), c.saved);
    sessions_.clear();
    ResetFrame();
    zylfc::ClearUserFolders();
  }
  win::UiDriver::Instance().Reset();
}

TEST_F(FrameTest, SetZylDataTakesOnlyAWholeBlock) {
  struct Case {
    const char* name;
    int id;
    int sizeField;
    int codeField;
    int size;
    int taken;
  };
  const Case cases[] = {
      {"whole block", 1000, 200, 1000, 200, 1},
      {"size field too small", 1000, 100, 1000, 200, 0},
      {"block too short", 1000, 200, 1000, 100, 0},
      {"another code field", 1000, 200, 999, 200, 0},
      {"another id", 999, 200, 1000, 200, 0},
  };
  ASSERT_NO_FATAL_FAILURE(CreateFrameWithSessions());
  BYTE atStart[kestro::kZylBlockSize];
  // The block as the frame made it, put back before each case so that a refused block can be told
  // from one left over from a case before.
  std::memcpy(atStart, frame_->m_SetZylBlock, sizeof atStart);
  EXPECT_EQ(*reinterpret_cast<const int*>(atStart + kestro::kZylBlockViewOffset), -1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::memcpy(frame_->m_SetZylBlock, atStart, sizeof atStart);
    // The filler makes a taken block differ from the starting one, while the first eight bytes are
    // the two fields the frame checks: the size, then the code.
    std::vector<BYTE> block(static_cast<std::size_t>(c.size), 0x33);
    std::memcpy(block.data(), &c.sizeField, 4);
    std::memcpy(block.data() + 4, &c.codeField, 4);
    EXPECT_EQ(frame_->SetZylData(c.id, block.data(), c.size), c.taken);
    // The choice also guards the read: the short case has just 100 bytes, and since it is refused,
    // the starting block is compared instead.
    EXPECT_EQ(std::memcmp(frame_->m_SetZylBlock, c.taken ? block.data() : atStart, kestro::kZylBlockSize), 0);
  }
}

// Command n shows the tab whose window id is n + 4600, the window id of connection n.
TEST_F(FrameTest, SelectConnectionCommandsShowTheTabOfTheirWindowId) {
  constexpr int kFirst = kestro::kCommandSelectFirst + 5;
  constexpr int kSecond = kestro::kCommandSelectFirst + 7;
  // The command numbers are used as connection numbers, so each tab's window id is its command
  // plus 4600 and no separate lookup is needed.
  ASSERT_NO_FATAL_FAILURE(CreateFrameWithSessions({kFirst, kSecond}));
  CZylArchivesView* tabs = frame_->m_pConnView;
  // The second tab is chosen first and then the first again, so both commands have to make a real
  // change.
  frame_->SendMessage(WM_COMMAND, kSecond, 0);
  EXPECT_EQ(tabs->GetActiveArchivesWnd(), sessions_[1]);
  frame_->SendMessage(WM_COMMAND, kFirst, 0);
  EXPECT_EQ(tabs->GetActiveArchivesWnd(), sessions_[0]);
  frame_->SendMessage(WM_COMMAND, kestro::kCommandSelectLast, 0);
  EXPECT_EQ(tabs->GetActiveArchivesWnd(), sessions_[0]) << "the last command of the range does nothing";
}

TEST_F(FrameTest, PartnerModulesFillTheirOwnTreesAndTheirTabsShowTheirOwnViews) {
  // Set before the frame is made, so the partners are known when the session opens. "Absent" has
  // no registered module: it gets no tab but still takes a place among the views.
  control_.partners = {Partner("Basket", 3), Partner("Absent", 3), Partner("TradeMae", 4)};
  control_.loggedIn = 1;
  PartnerModule basket, mae;
  ScopedModule basketModule("Basket", 4801, &basket), maeModule("TradeMae", 4802, &mae);
  ASSERT_NO_FATAL_FAILURE(RegisterControl());
  ASSERT_NO_FATAL_FAILURE(CreateFrame());
  CZylWnd_TreeGroup* session = frame_->OpenSession(1, kConnectId);
  ASSERT_NE(session, nullptr);
  // The logged-in session's login offers no funds: the fund tab went before the partners' tabs came.
  EXPECT_EQ(session->m_nTabCount, 3);
  EXPECT_EQ(session->TabStrip().GetItemCount(), 3);
  ASSERT_EQ(basket.trees.size(), 1u);
  // Trees and tabs are numbered differently: Basket fills tree 2 and TradeMae tree 3, while their
  // tabs are 1 and 2. The views have a third numbering, in which the absent module keeps index 1
  // and TradeMae is at 2.
  EXPECT_EQ(basket.trees[0], &session->Tree(2));
  EXPECT_EQ(basket.connections[0], kConnectId);
  ASSERT_EQ(mae.trees.size(), 1u);
  EXPECT_EQ(mae.trees[0], &session->Tree(3));

  // The last tab is TradeMae's: its view, not the absent module's before it, is the one shown and told.
  CWnd* maeView = frame_->m_arrPartnerView[2];
  // Empties the view's queue, so the list checked at the end comes from the switch and the
  // ShowTree call alone.
  TakeProcessors(maeView->GetSafeHwnd());
  session->SwitchToTab(2, false);
  EXPECT_EQ(session->m_hNotifyWnd, maeView->GetSafeHwnd());
  EXPECT_TRUE(maeView->IsWindowVisible());
  EXPECT_FALSE(frame_->m_arrPartnerView[1]->IsWindowVisible());
  EXPECT_FALSE(frame_->m_pFunView->IsWindowVisible());
  // The argument is a tab, not a tree: tab 2 shows tree 3.
  session->ShowTree(2);
  EXPECT_TRUE(session->Tree(3).IsWindowVisible());
  EXPECT_EQ(TakeProcessors(maeView->GetSafeHwnd()),
            (std::vector<std::pair<WPARAM, LPARAM>>{{kestro::kProcessorPartnerShown, 0},
                                                    {kestro::kProcessorShowSession, 0}}));
}

TEST_F(FrameTest, PartnerViewsAreAddedHiddenAndTakeTheirSessionsTraffic) {
  ASSERT_NO_FATAL_FAILURE(CreateFrameWithSessions());
  // Set after the frame was made, so the partner views come from the explicit calls below.
  control_.partners = {Partner("Basket", 3), Partner("TradeMae", 4)};
  frame_->AddPartnerViews();
  // The second call must add nothing: two own views and two partners make 4, not 6.
  frame_->AddPartnerViews();
  ASSERT_EQ(frame_->m_nPartnerCount, 2);
  EXPECT_EQ(frame_->GetViewCount(), 4) << "added once";
  EXPECT_EQ(frame_->m_bHasTradeMae, 1);
  CWnd* partner = frame_->m_arrPartnerView[0];
  ASSERT_NE(partner, nullptr);
  EXPECT_FALSE(partner->IsWindowVisible());
  EXPECT_EQ(frame_->m_arrPartnerView[2], nullptr);

  // From here on the partner's view is the session's target, so functions, keys and traffic must
  // go there and not to the function view.
  current_->m_hNotifyWnd = partner->GetSafeHwnd();
  frame_->OnZylProcessor(32782, 0);
  // Code 32782 arrives as function 4, the same number F1 sets. It is posted to the partner's view
  // for it to carry out.
  EXPECT_EQ(TakeProcessors(partner->GetSafeHwnd()),
            (std::vector<std::pair<WPARAM, LPARAM>>{{kestro::kProcessorChooseFunction, 4}}));
  MSG key = Message(frame_->GetSafeHwnd(), WM_KEYDOWN, VK_F1, 0);
  EXPECT_TRUE(frame_->PreTranslateMessage(&key));
  // The key is swallowed, yet the session's own function stays 0.
  EXPECT_EQ(current_->m_nFunctionCode, 0) << "the partner view takes the key";
  const LPARAM query = MAKELPARAM(0, 1023);
  Notify(tradectrl::kForeignTrafficMessage, MAKEWPARAM(0, kConnectId), query);
  EXPECT_EQ(TakeProcessors(partner->GetSafeHwnd()),
            (std::vector<std::pair<WPARAM, LPARAM>>{{kestro::kProcessorForeignTraffic, query}}));
  EXPECT_TRUE(TakeProcessors(frame_->m_pFunView->GetSafeHwnd()).empty());

  // Showing one view hides the one before, so the partner's view and the function view are never
  // both visible; the call further down switches back.
  frame_->OnZylProcessor(kestro::kProcessorShowView, reinterpret_cast<LPARAM>(partner->GetSafeHwnd()));
  EXPECT_TRUE(partner->IsWindowVisible());
  EXPECT_FALSE(frame_->m_pFunView->IsWindowVisible());
  frame_->OnZylProcessor(kestro::kProcessorBack, 0);
  MSG back{};
  ASSERT_TRUE(PeekMessage(&back, partner->GetSafeHwnd(), WM_COMMAND, WM_COMMAND, PM_REMOVE)) << "back goes to it";
  EXPECT_EQ(back.wParam, kestro::kCommandBack);
  frame_->OnZylProcessor(kestro::kProcessorShowView, reinterpret_cast<LPARAM>(frame_->m_pFunView->GetSafeHwnd()));
  EXPECT_FALSE(partner->IsWindowVisible());
  EXPECT_TRUE(frame_->m_pFunView->IsWindowVisible());
}

}  // namespace
