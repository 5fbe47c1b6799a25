// The screen-lock view: the password it expects, what a wrong and a right one do, its account line, its box
// and the inputs while the platform user is logged out.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "core/KestroResource.h"
#include "frame/KestroSuperFrameWnd.h"
#include "support/TradeCtrlStandIn.h"
#include "tradectrl/TradeRecords.h"
#include "win/gdi.h"
#include "win/input.h"
#include "win/textfield.h"
#include "win/uidriver.h"
#include "windows/ZylView_Archives.h"
#include "windows/ZylView_SaveScreen.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylToolBar.h"

namespace {

using kestrotest::SessionTest;
using namespace kestro;

constexpr char kPassword[] = "135790";

class LockViewTest : public SessionTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
    win::UiDriver::Instance().Reset();
    zylfc::ResetHostInformation();
    // The global points into the fixture itself, so TearDown sets it back to null before resource_
    // is gone.
    g_pKestroResource = &resource_;
    frame_ = std::make_unique<CKestro_SuperFrameWnd>();
    control_.loggedIn.insert(kConnectId);
    control_.texts[kConnectId] = kPassword;
    archives_ = std::make_unique<CZylView_Archives>();
    ASSERT_TRUE(archives_->CreateEx(0, nullptr, "archives", WS_POPUP, RECT{0, 0, 400, 100}, nullptr, 0));
    frame_->m_pConnView = archives_.get();
    lock_ = std::make_unique<CZylView_SaveScreen>();
    ASSERT_TRUE(lock_->CreateEx(0, nullptr, "lock", WS_POPUP | WS_VISIBLE, RECT{0, 0, 600, 400}, nullptr, 0));
    lock_->SetSession(session_.get());
    // The lock button starts disabled and the idle time 99 seconds back, so that both can show a
    // change: without these two lines Unlocked() could not tell an unlock from a view that was
    // merely hidden.
    archives_->SetButtonEnable(kCmdLock, FALSE);
    frame_->m_dwIdleSince = GetTickCount() - 99000;  // idle for a while before the lock
  }
  // Takes SetUp apart from the top: the windows are destroyed while the frame and the resource
  // still exist, the frame goes before the resource pointer is cleared, and the base, which was
  // set up first, goes last.
  void TearDown() override {
    lock_->DestroyWindow();
    archives_->DestroyWindow();
    frame_.reset();
    g_pKestroResource = nullptr;
    zylfc::ResetHostInformation();
    win::UiDriver::Instance().Reset();
    SessionTest::TearDown();
  }
  // Holds when all three effects of an unlock are there: the view hidden, the lock button enabled
  // again and the idle time restarted. The last is an exact comparison, so the tick count has to
  // be the same at the unlock and at this check.
  bool Unlocked() const {
    return !lock_->IsWindowVisible() && archives_->GetToolBar()->IsButtonEnabled(kCmdLock) &&
           frame_->m_dwIdleSince == GetTickCount();
  }
  // Empties the box first, because typed characters add to what an earlier entry left. The ASSERT
  // ends just this helper on a failure, not the calling test.
  void Type(const char* text) {
    lock_->PasswordBox().SetWindowText("");
    ASSERT_TRUE(win::TypeText(lock_->PasswordBox().GetSafeHwnd(), text));
  }
  std::string Boxed() const {
    char text[64] = {};
    ::GetWindowTextA(lock_->PasswordBox().GetSafeHwnd(), text, sizeof text);
    return text;
  }
  std::size_t WrongBoxes() const {
    std::size_t found = 0;
    for (const win::UiRecord& box : win::UiDriver::Instance().Records(win::UiKind::MessageBox))
      found += box.text == "密码有误..." && box.caption == "提示";
    return found;
  }
  void GiveLoginAnswer(const char* name, const char* fundAccount, const char* customer) {
    tagAns_Fun1002 answer{};
    win::CopyToField(answer.szName, name);
    win::CopyToField(answer.szFundAccount, fundAccount);
    win::CopyToField(answer.szCustomer, customer);
    zyltest::ScriptedAnswerSet set;
    set.recordSize = sizeof answer;
    // The explicit length keeps the whole struct, NUL bytes included; taken as a C string it would
    // end at the first of them.
    set.records.assign(reinterpret_cast<const char*>(&answer), sizeof answer);
    control_.SetAnswer(kConnectId, tradectrl::kLogin, 0, set);
  }

  // Declared before the windows: members are destroyed in reverse order, so the resource outlives
  // the frame and both views.
  CKestro_Resource resource_;
  std::unique_ptr<CKestro_SuperFrameWnd> frame_;
  std::unique_ptr<CZylView_Archives> archives_;
  std::unique_ptr<CZylView_SaveScreen> lock_;
};

// The entries are near misses: nothing, one character short, one too many, and another text of the
// same length. None may reach the control as a screen-lock call.
TEST_F(LockViewTest, AWrongPasswordSaysSoAndTheScreenStaysLocked) {
  for (const char* text : {"", "13579", "1357900", "246800"}) {
    SCOPED_TRACE(text);
    win::UiDriver::Instance().Reset();
    Type(text);
    lock_->Unlock();
    EXPECT_EQ(WrongBoxes(), 1u);
    EXPECT_FALSE(Unlocked());
  }
  EXPECT_TRUE(control_.CallsOf({tradectrl::kScreenLock}).empty());
}

// Goes the user's way, with focus, keystrokes and Enter in the box, where other tests call
// Unlock() directly. The control has to hear of it once, for the session's connection, as its last
// call, and the box is left empty.
TEST_F(LockViewTest, TheRightPasswordEnteredUnlocksAndTellsTheControl) {
  lock_->FocusPassword();
  ASSERT_TRUE(win::TypeText(lock_->PasswordBox().GetSafeHwnd(), kPassword));
  ASSERT_TRUE(win::PressKey(lock_->PasswordBox().GetSafeHwnd(), VK_RETURN));
  EXPECT_TRUE(Unlocked());
  const auto calls = control_.CallsOf({tradectrl::kScreenLock});
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].second, kConnectId);
  EXPECT_EQ(control_.calls.back().lParam, 2) << "unlocked";
  EXPECT_EQ(Boxed(), "");
  EXPECT_EQ(WrongBoxes(), 0u);
}

TEST_F(LockViewTest, TheExpectedPasswordIsTheCurrentConnectionsUnlessItLogsInByTheHost) {
  struct Case {
    const char* name;
    const char* current;  // the resource's current connection's password; null: no current connection
    const char* loginType;
    bool loggedIn;  // the session's connection is logged in (its text kPassword)
    const char* typed;
    bool unlocks;
  };
  // The order of choice: a filled current connection with a non-empty password comes first, so
  // "246810" unlocks and the control's "135790" does not. With login type "H", no current
  // connection or an empty password there, the control's text counts. With neither, even an empty
  // entry must not match the missing password.
  const Case cases[] = {
      {"the current connection's", "246810", "", true, "246810", true},
      {"not the control's then", "246810", "", true, kPassword, false},
      {"the control's for the host's login", "246810", "H", true, kPassword, true},
      {"the control's without a current connection", nullptr, "", true, kPassword, true},
      {"the control's when the current one has none", "", "", true, kPassword, true},
      {"none: nothing unlocks", nullptr, "", false, "", false},
      {"none: not even a password", nullptr, "", false, kPassword, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An earlier case may have hidden the view, and the check below reads its visibility, so each
    // case starts with it shown.
    lock_->ShowWindow(SW_SHOW);
    resource_.m_CurConnect = tagTradeConnect{};
    resource_.m_CurConnect.bFilled = c.current ? 1 : 0;
    win::CopyToField(resource_.m_CurConnect.szPassword, c.current ? c.current : "");
    win::CopyToField(resource_.m_szHostLoginType, c.loginType);
    if (c.loggedIn) control_.loggedIn.insert(kConnectId);
    else control_.loggedIn.clear();
    lock_->SetSession(session_.get());
    Type(c.typed);
    lock_->Unlock();
    EXPECT_EQ(!lock_->IsWindowVisible(), c.unlocks);
  }
}

// The 34 typed characters are cut to 31. The single text call at the end covers the whole test:
// painting and typing ask the control for no password, the confirmation asks once.
TEST_F(LockViewTest, ThePasswordIsReadOnlyWhenConfirmedAndTheBoxTakesTheHostAccountsLength) {
  GiveLoginAnswer("张三", "", "");
  lock_->Invalidate();
  ASSERT_TRUE(win::RenderWindow(lock_->GetSafeHwnd()));
  EXPECT_TRUE(control_.CallsOf({tradectrl::kConnectionText}).empty()) << "not while painting";
  Type("1234567890123456789012345678901234");
  EXPECT_EQ(Boxed(), "1234567890123456789012345678901");
  lock_->Unlock();
  EXPECT_EQ(control_.CallsOf({tradectrl::kConnectionText}).size(), 1u);
}

// The lock's connection is the session's first logged-in one, else another tab's (the idle lock takes any);
// its password may be as long as the host's own account's.
TEST_F(LockViewTest, TheLockedConnectionsPasswordUnlocksWhateverItsTabAndLength) {
  constexpr int kOtherConnectId = 9;
  auto* other = dynamic_cast<CZylWnd_TreeGroup*>(archives_->AddArchivesWnd(
      "tab", "", 7009, kOtherConnectId + kSessionWindowIdBase, RUNTIME_CLASS(CZylWnd_TreeGroup), 0));
  ASSERT_NE(other, nullptr);
  other->AddConnectID(kOtherConnectId);
  const std::string longest(kLockPasswordLimit, 'k');
  struct Case {
    const char* name;
    std::string sessionText;  // empty: the session's connection is not logged in
    std::string otherText;    // empty: the other tab's is not
    std::string typed;
    bool unlocks;
  };
  // In the second case both connections are logged in, yet the other tab's password leaves the
  // view locked, because the session's own comes first. The last case types the first 8 of 20
  // characters, which must not be enough: the comparison takes the full length.
  const Case cases[] = {
      {"another tab's while the session is at its login", "", "24680135", "24680135", true},
      {"the session's before another tab's", kPassword, "24680135", "24680135", false},
      {"a host account's of 20 characters", "abcdefghij0123456789", "", "abcdefghij0123456789", true},
      {"a host account's of the longest", longest, "", longest, true},
      {"a host account's cut to eight", "abcdefghij0123456789", "", "abcdefgh", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    control_.loggedIn.clear();
    control_.texts.clear();
    for (const auto& [id, text] : {std::pair{kConnectId, c.sessionText}, std::pair{kOtherConnectId, c.otherText}}) {
      if (text.empty()) continue;
      control_.loggedIn.insert(id);
      control_.texts[id] = text;
    }
    lock_->SetSession(session_.get());
    lock_->ShowWindow(SW_SHOW);
    ASSERT_FALSE(lock_->OffersSignOff());
    Type(c.typed.c_str());
    lock_->Unlock();
    EXPECT_EQ(!lock_->IsWindowVisible(), c.unlocks);
  }
}

// Without a password to check the view says why and offers the two ways out in place of the password.
TEST_F(LockViewTest, WithoutAPasswordToCheckTheViewOffersTheWaysOut) {
  // Reads the control's own style bit, as IsWindowVisible would also depend on its parent being
  // shown.
  const auto shown = [this](UINT id) { return (lock_->GetDlgItem(id)->GetStyle() & WS_VISIBLE) != 0; };
  // The two sets exclude each other: relogin and exit on one side, the box with its confirm and
  // keyboard buttons on the other.
  const auto expectWaysOut = [&](bool offered) {
    EXPECT_EQ(lock_->OffersSignOff(), offered);
    EXPECT_EQ(shown(kLockReloginId), offered);
    EXPECT_EQ(shown(kLockExitId), offered);
    EXPECT_EQ(shown(kLockPasswordId), !offered);
    EXPECT_EQ(shown(kLockConfirmId), !offered);
    EXPECT_EQ(shown(kLockKeyboardButtonId), !offered);
  };
  expectWaysOut(false);
  lock_->SetSession(nullptr);
  expectWaysOut(true);
  control_.loggedIn.clear();
  lock_->SetSession(session_.get());
  expectWaysOut(true);

  // A logged-in connection whose password the control does not hold shows as such when confirmed.
  control_.loggedIn.insert(kConnectId);
  control_.texts.clear();
  // Choosing the connection does not yet reveal that its password is missing, so the box is still
  // offered; it is Unlock() that finds none, says so and swaps the controls.
  lock_->SetSession(session_.get());
  expectWaysOut(false);
  Type("135790");
  lock_->Unlock();
  EXPECT_TRUE(lock_->IsWindowVisible());
  expectWaysOut(true);
  const auto boxes = win::UiDriver::Instance().Records(win::UiKind::MessageBox);
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().text, "无法校验交易密码，请重新登录或退出");
  EXPECT_EQ(WrongBoxes(), 0u);
}

// The keyboard stands beside its button where the view is wide enough, else under the group frame; always
// inside the view.
TEST_F(LockViewTest, TheKeyboardStaysInsideTheView) {
  struct Case {
    const char* name;
    int width, height;
    bool besideTheButton;
  };
  const Case cases[] = {{"wide", 1200, 500, true}, {"narrow", 600, 400, false}, {"small", 300, 200, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lock_->MoveWindow(0, 0, c.width, c.height);
    CRect client, keyboard, button;
    lock_->GetClientRect(&client);
    lock_->Keyboard().GetWindowRect(&keyboard);
    // GetWindowRect gives screen coordinates; both rectangles are turned into the view's client
    // coordinates to compare with each other and with client.
    lock_->ScreenToClient(&keyboard);
    lock_->GetDlgItem(kLockKeyboardButtonId)->GetWindowRect(&button);
    lock_->ScreenToClient(&button);
    EXPECT_EQ(keyboard.Width(), kPassworkKeyWidth);
    EXPECT_EQ(keyboard.Height(), kPassworkKeyHeight);
    const bool fits = client.Width() >= keyboard.Width() && client.Height() >= keyboard.Height();
    if (fits) {
      EXPECT_TRUE(keyboard.left >= 0 && keyboard.top >= 0 && keyboard.right <= client.right &&
                  keyboard.bottom <= client.bottom);
    }
    EXPECT_EQ(keyboard.top == button.top && keyboard.left > button.right, c.besideTheButton);
  }
}

// The first non-empty one of name, fund account and customer is shown, each with its own label;
// with all three empty the name's label stands before blanks. The answer changes between calls
// without a new SetSession, so the line has to follow the current answer.
TEST_F(LockViewTest, TheAccountLineNamesTheFirstLoggedInConnection) {
  struct Case {
    const char* name;
    const char* fundAccount;
    const char* customer;
    const char* line;
  };
  const Case cases[] = {
      {"张三", "F1", "C1", "当前账号:         张三"},
      {"", "F1", "C1", "客 户 号:           F1"},
      {"", "", "C1", "经纪人号:           C1"},
      {"", "", "", "当前账号:             "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    GiveLoginAnswer(c.name, c.fundAccount, c.customer);
    EXPECT_EQ(std::string(lock_->AccountLine().GetString()), c.line);
  }
  control_.loggedIn.clear();
  EXPECT_TRUE(lock_->AccountLine().IsEmpty()) << "without a logged-in connection";
}

// The platform user is changed through global state, which the view takes up at CheckOnline();
// SetUp and TearDown reset that state so that it does not reach other tests.
TEST_F(LockViewTest, WithTheUserLoggedOutTheInputsTakeNothing) {
  EXPECT_EQ(std::string(lock_->Message().GetString()), "屏幕锁定，请输入密码解锁");
  zylfc::SetOwnUser({"张", "zhang", "000001", "zhang", 3});
  lock_->CheckOnline();
  EXPECT_TRUE(lock_->PasswordBox().IsWindowEnabled());
  EXPECT_EQ(std::string(lock_->Message().GetString()), "用户已在线，请确认返回!");
  zylfc::SetQorUserLogin(false);
  lock_->CheckOnline();
  EXPECT_FALSE(lock_->PasswordBox().IsWindowEnabled());
  EXPECT_FALSE(lock_->GetDlgItem(kLockConfirmId)->IsWindowEnabled());
  EXPECT_FALSE(lock_->GetDlgItem(kLockKeyboardButtonId)->IsWindowEnabled());
  EXPECT_EQ(std::string(lock_->Message().GetString()), "用户不在线，委托中止...");
  lock_->SetSession(nullptr);
  lock_->CheckOnline();
  EXPECT_FALSE(lock_->PasswordBox().IsWindowVisible()) << "no session: no box";
}

TEST_F(LockViewTest, TheKeyboardsHintTakesThePromptColourAgainAfterAColourChange) {
  // Set after the view was created in SetUp, so the keyboard can have this colour only by taking
  // it anew.
  resource_.m_clrPromptOther = RGB(1, 2, 250);
  lock_->SendMessage(0x419, 0, 0);
  EXPECT_EQ(lock_->Keyboard().HintColour(), RGB(1, 2, 250));
}

TEST_F(LockViewTest, TheKeyboardButtonShowsAndHidesTheKeyboard) {
  EXPECT_FALSE(lock_->Keyboard().IsWindowVisible());
  // WM_COMMAND with a zero high word is the button's click notification; the same one shows the
  // keyboard and then hides it.
  lock_->SendMessage(WM_COMMAND, kLockKeyboardButtonId, 0);
  EXPECT_TRUE(lock_->Keyboard().IsWindowVisible());
  lock_->SendMessage(WM_COMMAND, kLockKeyboardButtonId, 0);
  EXPECT_FALSE(lock_->Keyboard().IsWindowVisible());
}

}  // namespace
