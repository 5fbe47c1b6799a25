// The login window over the recording control: the branch list, the login request it sends and what it does
// with the answers.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/TradeCtrlStandIn.h"
#include "tests/support/TradingRoad.h"
#include "zyltest/BuildFolder.h"
#include "zyltest/ClientHomeRoot.h"
#include "core/KestroResource.h"
#include "frame/KestroSuperFrameWnd.h"
#include "session/FunctionTrees.h"
#include "win/gdi_picture.h"
#include "win/messages.h"
#include "win/sound.h"
#include "win/uidriver.h"
#include "windows/ZylWnd_Register.h"
#include "zyltest/TypingElsewhere.h"

namespace {

using kestrotest::ScriptedAnswerSet;
using kestrotest::SessionTest;
using namespace kestro;

// A key-down for the window with the focus.
MSG KeyDown(WPARAM key) {
  // The message goes straight into PreTranslateMessage in these tests and not through the queue,
  // so the field values set here are all that the window sees of the key.
  MSG msg{};
  // The focus is read when the message is built. A test therefore sets the focus first and calls
  // KeyDown afterwards.
  msg.hwnd = GetFocus();
  msg.message = WM_KEYDOWN;
  msg.wParam = key;
  return msg;
}

// The raw bytes of a record, taken with an explicit length so that zero bytes inside it stay in
// the string. It serves both to script answers and to compare a sent request in full, and it fits
// only plain records without pointers or owning members.
template <class Record>
std::string Bytes(const Record& record) {
  return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

// SetUp scripts one stored connection and the two answer sets of the branch query, then docks the
// login window, so a test starts with a branch on offer. Tests fill the boxes with Type, call
// Login and play the control's part with AnswerLogin. They check the requests in control_.sent,
// the window and the session.
class LoginWindowTest : public SessionTest {
 protected:
  void SetUp() override {
    // A fatal assertion leaves only the function it stands in. The wrapper ends this SetUp too
    // when the base's one has failed.
    ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
    // The driver is one instance for the whole process, so message boxes recorded by an earlier
    // test would otherwise be counted here.
    win::UiDriver::Instance().Reset();
    tagTradeConnect connect{};
    connect.bSaveAccount = 1;
    connect.bFilled = 1;  // the code box is on the keyboard's way
    connect.nMarketType = 1;  // the count of the branch's markets: reset to 0
    // Index 1 of the two account types offered below. It is a valid row, so the window keeps it,
    // and the login tests expect the type that belongs to it.
    connect.nLoginType = 1;
    control_.connections[kConnectId] = connect;
    tagAns_Fun1001_Market markets[3] = {{0, 11, {}, "SZA"}, {1, 11, {}, "SHA"}, {0, 12, {}, "SZB"}};
    tagAns_Fun1001_Branch branch{};
    // The text is copied without its NUL; the rest of the field keeps the zeros from the braces.
    // The code comes back as the route of the login request.
    std::memcpy(branch.szBranchCode, "0101", 4);
    std::memcpy(branch.szName, "Main", 4);
    // Bits count from the top: 0x80 >> 2 is 0x20, which picks the entry {0, 12, "SZB"}. The market
    // list therefore has one row, and the login request carries market 12.
    branch.cMarketBits = 0x20;       // entry 2 alone
    // 0xA0 is 0x80 | 0x20, two bits set, hence two rows in the account type list.
    branch.cAccountTypeBits = 0xA0;  // shareholder code and operator number
    // The branch query is answered in two sets under the same request code: set 0 holds the
    // markets, set 1 the branches. Each gives the size of one record next to the bytes of them
    // all, here three market records.
    control_.answers[{kConnectId, tradectrl::kBranchQuery, 0}] =
        ScriptedAnswerSet{"000", "", sizeof markets[0],
                          std::string(reinterpret_cast<char*>(markets), sizeof markets)};
    control_.answers[{kConnectId, tradectrl::kBranchQuery, 1}] =
        ScriptedAnswerSet{"000", "", sizeof branch, Bytes(branch)};
    frame_ = std::make_unique<CKestro_SuperFrameWnd>();
    // Set before the dock mode brings up the login window, so that the layout follows the mode.
    // The virtual call reaches a derived fixture's override because SetUp runs after construction.
    frame_->m_nSysTradeMode = SysTradeMode();
    std::memcpy(frame_->m_szSysTradeMarket, "11110000", 8);
    ASSERT_TRUE(view_->SetZylWndDockMode(kLoginMode));
    POSITION pos = view_->GetFirstZylMiniDockPosition();
    // The cast gives null for a window of another class, and an empty dock gives null as well; the
    // assertion below stops both before a test uses the pointer.
    window_ = pos ? dynamic_cast<CZylWnd_Register*>(view_->GetNextZylMiniDock(pos)->pWnd) : nullptr;
    ASSERT_NE(window_, nullptr);
  }
  // The reverse of SetUp: the frame goes while everything the base fixture made still stands.
  void TearDown() override {
    frame_.reset();
    SessionTest::TearDown();
  }

  // 0 gives the form with branch, market and account type lists. A derived fixture returns 1 for
  // the form with the login mode list.
  virtual int SysTradeMode() const { return 0; }

  // Sets the texts directly instead of sending keys, so it depends on no focus and also fills a
  // disabled box. That lets a test show that Login itself refuses, not merely that typing was
  // impossible.
  void Type(const char* account, const char* password, const char* code) {
    window_->AccountBox().SetWindowText(account);
    window_->PasswordBox().SetWindowText(password);
    window_->CodeBox().SetWindowText(code);
  }
  // Replaces whatever login answer was scripted before. The records argument works as a flag: 0
  // gives an answer without a body, and any other value gives exactly one record.
  void ScriptLoginAnswer(const char* code, int records, const char* message = "") {
    tagAns_Fun1002 answer{};
    std::memset(answer.identity, 'I', sizeof answer.identity);
    std::memcpy(answer.szRoute, "R1", 2);
    control_.answers[{kConnectId, tradectrl::kLogin, 0}] =
        ScriptedAnswerSet{code, message, sizeof answer, records ? Bytes(answer) : std::string()};
  }
  // The answer of the login sent last, announced.
  void AnswerLogin(const char* code, int records, const char* message = "") {
    // The script has to come first, because the announcement only names the answer and the window
    // fetches the contents while handling it. The handler runs within this call, so tests can
    // check its results right afterwards.
    ScriptLoginAnswer(code, records, message);
    window_->OnZylProcessor(kProcessorAnswer, control_.Announcement(0, tradectrl::kLogin));
  }
  // Every control stands where the layout of the window's font puts it; the lists by their left and top (a
  // combo box is as high as its edit).
  void ExpectControlsPlaced() {
    const login::FormLayout layout = window_->Layout();
    // The keyboard's place depends on the size of the client area, unlike the other expected
    // rectangles, which come from the layout alone.
    CRect client;
    window_->GetClientRect(&client);
    // Right and bottom stay 0 because the account row is compared by left and top only.
    const RECT row4{layout.ControlX(), layout.RowTop(4), 0, 0};
    const RECT row5{layout.ControlX(), layout.RowTop(5), layout.ControlX() + layout.ControlWidth(),
                    layout.RowTop(5) + layout.ControlHeight()};
    struct Case {
      const char* name;
      CWnd& control;
      RECT expected;
      bool sized;
    } cases[] = {
        {"check", window_->CheckButton(), layout.CheckButton(), true},
        {"account", window_->AccountBox(), row4, false},
        {"password", window_->PasswordBox(), row5, true},
        {"code", window_->CodeBox(), layout.CodeBox(), true},
        {"login", window_->LoginButton(), layout.LoginButton(), true},
        {"keyboard", window_->Keyboard(), layout.Keyboard(client), true},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      CRect placed;
      c.control.GetWindowRect(&placed);
      // GetWindowRect answers in screen coordinates and the layout counts from the client area;
      // without the conversion the window's own position would be added to each value.
      window_->ScreenToClient(&placed);
      EXPECT_EQ(placed.left, c.expected.left);
      EXPECT_EQ(placed.top, c.expected.top);
      if (!c.sized) continue;
      EXPECT_EQ(placed.right, c.expected.right);
      EXPECT_EQ(placed.bottom, c.expected.bottom);
    }
  }
  // The request codes in sending order, repeats included. Comparing the whole vector therefore
  // also proves that nothing else was sent.
  std::vector<int> SentCodes() const {
    std::vector<int> codes;
    for (const auto& sent : control_.sent) codes.push_back(sent.block.nRequestCode);
    return codes;
  }

  static constexpr int kLoginMode = 2;
  std::unique_ptr<CKestro_SuperFrameWnd> frame_;
  // Borrowed from the view's dock, not owned by the fixture.
  CZylWnd_Register* window_ = nullptr;
};

TEST_F(LoginWindowTest, TheBranchOffersItsMarketsAndTypes) {
  EXPECT_EQ(window_->BranchList().GetCount(), 1);
  EXPECT_EQ(window_->MarketList().GetCount(), 1);
  EXPECT_EQ(window_->AccountTypeList().GetCount(), 2);
  EXPECT_EQ(window_->MarketList().GetCurSel(), 0);  // the stored 1 was the list's count
  // The stored 1 lies within the two types, 0 and 1, so it is kept, while the same number is out
  // of range for the one-row market list.
  EXPECT_EQ(window_->AccountTypeList().GetCurSel(), 1);
  EXPECT_EQ(window_->VerifyCode().find('4'), std::string::npos);
}

TEST_F(LoginWindowTest, ControlsStandWhereTheLayoutPutsThem) {
  ExpectControlsPlaced();
  // The placement check compares the controls with the layout itself, so a layout collapsed to
  // nothing would still match; this rules that out.
  EXPECT_GT(window_->Layout().ControlHeight(), 8);
}

TEST_F(LoginWindowTest, TheCodeImageIsDrawnBesideTheCodeAndKeptUntilTheSettingsChange) {
  window_->MoveWindow(0, 0, 640, 480);
  const auto render = [&] { return win::RenderWindow(window_->GetSafeHwnd()); };
  // Rendering makes the window paint, and painting is what creates the code image that is fetched
  // next.
  std::optional<win::Picture> picture = render();
  ASSERT_TRUE(picture.has_value());
  CDC* image = window_->CodeImage();
  ASSERT_NE(image, nullptr);
  // GetPixel gives CLR_INVALID outside the bitmap. Invalid at the width and the height but valid
  // one pixel before both corners the image to exactly its declared size.
  EXPECT_EQ(image->GetPixel(login::kCodeImageWidth, 0), CLR_INVALID);
  EXPECT_EQ(image->GetPixel(0, login::kCodeImageHeight), CLR_INVALID);
  EXPECT_NE(image->GetPixel(login::kCodeImageWidth - 1, login::kCodeImageHeight - 1), CLR_INVALID);
  const POINT at = window_->Layout().CodeImage();
  // Each comparison adds 0 or 1. The first count compares the window's pixels, shifted by the
  // image's place, with the image's own; the second counts pixels in the dark shadow colour, of
  // which there must be at least one.
  int differing = 0, noise = 0;
  for (int y = 0; y < login::kCodeImageHeight; ++y) {
    for (int x = 0; x < login::kCodeImageWidth; ++x) {
      differing += picture->Pixel(at.x + x, at.y + y) != image->GetPixel(x, y);
      noise += image->GetPixel(x, y) == ::GetSysColor(COLOR_3DDKSHADOW);
    }
  }
  EXPECT_EQ(differing, 0) << "the image stands at its place in the window";
  EXPECT_GT(noise, 0);

  render();
  EXPECT_EQ(window_->CodeImage(), image) << "a repaint copies the kept image";
  // Kept for the last check: a settings change drops the image but must not change the code, since
  // the user may already have typed it.
  const std::string code = window_->VerifyCode();
  EXPECT_EQ(window_->OnZylProcessor(kProcessorSettingsChanged, 0), 1);
  EXPECT_EQ(window_->CodeImage(), nullptr);
  render();
  EXPECT_NE(window_->CodeImage(), nullptr);
  EXPECT_EQ(window_->VerifyCode(), code) << "the same code in new fonts";
}

TEST_F(LoginWindowTest, TheWindowHandsItsFocusToTheAccountBox) {
  // Starting from another box makes sure that the focus found in the account box was moved there
  // by the window.
  window_->PasswordBox().SetFocus();
  window_->SetFocus();
  const HWND account = window_->AccountBox().GetSafeHwnd();
  // The account box is a combo box, so the focus may rest on the edit inside it instead of on the
  // box.
  EXPECT_TRUE(GetFocus() == account || IsChild(account, GetFocus()));
}

TEST_F(LoginWindowTest, EscIsTakenInEveryBox) {
  for (CWnd* box : std::initializer_list<CWnd*>{&window_->AccountBox(), &window_->PasswordBox()}) {
    box->SetFocus();
    MSG esc = KeyDown(VK_ESCAPE);
    // A true result means the message is consumed and is not dispatched to the box.
    EXPECT_TRUE(window_->PreTranslateMessage(&esc));
  }
}

TEST_F(LoginWindowTest, LoginSendsTheChosenTypeMarketAndCodes) {
  Type("A1", "pw", "9999");
  window_->Login();
  // Fatal, because the next line reads the first entry and needs it to exist.
  ASSERT_EQ(SentCodes(), std::vector<int>{tradectrl::kLogin});
  const auto& sent = control_.sent[0];
  EXPECT_STREQ(sent.block.szRoute, "0101");
  // The market 12 comes from the entry picked by the branch's bits. The shown code and the typed
  // 9999 both go into the request; the window sends them without demanding that they agree.
  const tagReq_Fun1002 expected =
      login::BuildLoginRequest({'B', 12, 0, 1}, "A1", "pw", window_->VerifyCode(), "9999");
  EXPECT_EQ(sent.record, Bytes(expected));
  // The button stays disabled while the answer is awaited, which keeps a second click from sending
  // the login twice.
  EXPECT_FALSE(window_->LoginButton().IsWindowEnabled());
}

TEST_F(LoginWindowTest, LoginWithAnEmptyBoxOrNoBranchSendsNothing) {
  Type("A1", "", "9999");
  window_->Login();
  Type("A1", "pw", "9999");
  // -1 clears the selection. All the boxes are filled this time, so only the lack of a branch can
  // hold the login back.
  window_->BranchList().SetCurSel(-1);
  window_->Login();
  EXPECT_TRUE(control_.sent.empty());
}

TEST_F(LoginWindowTest, ASuccessfulLoginAsksForTheHoldersAndRemembersTheAccount) {
  Type("A1", "pw", "9999");
  window_->Login();
  AnswerLogin("000", 1);
  ASSERT_EQ(SentCodes(), (std::vector<int>{tradectrl::kLogin, tradectrl::kHoldersQuery}));
  // The password stands at byte 121 of the holders query. The expected string needs its length of
  // 3, since without it the constructor would stop at the NUL and leave the terminator unchecked.
  EXPECT_EQ(control_.sent[1].record.substr(121, 3), std::string("pw\0", 3));
  // The account is remembered because the connection was set up with bSaveAccount 1.
  EXPECT_EQ(login::SavedAccounts(window_->GetConnectRecord()), std::vector<std::string>{"A1"});
  EXPECT_EQ(session_->m_nNextWndType, 3);
  EXPECT_EQ(window_->PasswordBox().GetWindowTextLength(), 0);
  // The password reaches the control as the connection's text, and no connection record carries it.
  EXPECT_NE(std::find(control_.Codes().begin(), control_.Codes().end(), tradectrl::kConnectionText),
            control_.Codes().end());
  EXPECT_EQ(window_->GetConnectRecord().szPassword[0], '\0');
}

TEST_F(LoginWindowTest, ASuccessfulLoginGivesTheSessionItsFunctionTrees) {
  ASSERT_TRUE(session_->CreateEx(0, nullptr, "session", WS_POPUP, RECT{0, 0, 200, 400}, nullptr, 0));
  control_.SetFunctions(kConnectId, {1002, 1020, 1070});
  session_->RebuildFunctionTrees(false);
  // Counted after the functions are set and the trees are built, so that the growth checked below
  // comes from the login and not from the function list.
  const UINT loggedOut = session_->Tree(kStockTree).GetCount();
  Type("A1", "pw", "9999");
  window_->Login();
  AnswerLogin("000", 1);
  EXPECT_GT(session_->Tree(kStockTree).GetCount(), loggedOut);
  EXPECT_GT(session_->Tree(kFundTree).GetCount(), 0u);
  session_->DestroyWindow();
}

TEST_F(LoginWindowTest, AFailedLoginShowsTheMessageAndANewCode) {
  struct Case {
    const char* name;
    // Both ways to fail: a refusing code although a record came, and the success code 000 without
    // a record. The window must treat them alike.
    const char* code;
    int records;
  } cases[] = {{"refused", "012", 1}, {"no record", "000", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the previous case's message box, so that each case finds exactly its own one.
    win::UiDriver::Instance().Reset();
    login::CodeRandom::Process().Seed(11);
    Type("A1", "pw", "9999");
    window_->Login();
    AnswerLogin(c.code, c.records, "bad");
    const auto boxes = win::UiDriver::Instance().Records(win::UiKind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "登录失败提示");
    EXPECT_EQ(boxes[0].text, "bad\r\n_____________________________________");
    // A second generator with the same seed, 11, draws the same code the window drew. This holds
    // only as long as nothing else takes a number from the process generator between the seeding
    // and the failure.
    login::CodeRandom expected(11);
    EXPECT_EQ(window_->VerifyCode(), login::NewVerifyCode(expected, GetTickCount()));
    EXPECT_EQ(window_->PasswordBox().GetWindowTextLength(), 0);
    EXPECT_EQ(window_->CodeBox().GetWindowTextLength(), 0);
    // The form is open for input again, which the next case also needs for its own login.
    EXPECT_TRUE(window_->AccountBox().IsWindowEnabled());
  }
}

TEST_F(LoginWindowTest, AnUnansweredLoginTimesOut) {
  Type("A1", "pw", "9999");
  window_->Login();
  EXPECT_FALSE(window_->AccountBox().IsWindowEnabled());
  // Time is moved by hand, and OnTimer is called directly. At 20000 ms the login is still awaited;
  // 1000 ms later, at 21000, the same timer call gives it up.
  clock_->Advance(20000);
  window_->OnTimer(kTimerRequestTimeOut);
  EXPECT_FALSE(window_->AccountBox().IsWindowEnabled());
  clock_->Advance(1000);
  window_->OnTimer(kTimerRequestTimeOut);
  EXPECT_TRUE(window_->AccountBox().IsWindowEnabled());
  EXPECT_EQ(session_->m_Status.nState, kStatusFailed);
  EXPECT_STREQ(session_->m_Status.szText, "请求响应超时...");

  // The login was given up with its password: a late answer logs nothing in and hands no password on.
  AnswerLogin("000", 1);
  // Only the login itself was sent: a successful answer would have added a holders query.
  EXPECT_EQ(SentCodes(), std::vector<int>{tradectrl::kLogin});
  EXPECT_TRUE(control_.CallsOf({tradectrl::kConnectionText}).empty());
}

// A login tried again after its time-out: the first one's answer, coming meanwhile, is not the second's.
TEST_F(LoginWindowTest, ALateAnswerOfAGivenUpLoginIsNotTheNextLogins) {
  Type("A1", "pw", "9999");
  window_->Login();
  clock_->Advance(21000);
  window_->OnTimer(kTimerRequestTimeOut);
  Type("A1", "pw", "9999");
  window_->Login();
  ASSERT_EQ(SentCodes(), (std::vector<int>{tradectrl::kLogin, tradectrl::kLogin}));
  // Announcement() speaks for the request sent last, so the first login's announcement is rebuilt
  // from the nOut and connection number of its own block.
  const LPARAM first = tradectrl::AnswerAnnouncement(0, tradectrl::kLogin, control_.sent[0].block.nOut, false,
                                                     control_.sent[0].block.nConnectID);
  const LPARAM second = control_.Announcement(0, tradectrl::kLogin);
  // Were the two equal, the window could not tell the answers apart and the rest of the test would
  // prove nothing.
  ASSERT_NE(first, second);

  // One successful answer is scripted for both announcements, so the window can only go by the
  // announcement and not by the contents.
  ScriptLoginAnswer("000", 1);
  window_->OnZylProcessor(kProcessorAnswer, first);
  EXPECT_EQ(SentCodes(), (std::vector<int>{tradectrl::kLogin, tradectrl::kLogin})) << "no holders asked";
  EXPECT_FALSE(window_->AccountBox().IsWindowEnabled()) << "the second login is still awaited";
  window_->OnZylProcessor(kProcessorAnswer, second);
  EXPECT_EQ(SentCodes(), (std::vector<int>{tradectrl::kLogin, tradectrl::kLogin, tradectrl::kHoldersQuery}));
}

// The keyboard stays inside the window and off the code image and the inputs: right of the group frame where
// the window is wide enough, else under it.
TEST_F(LoginWindowTest, TheKeyboardStaysInsideTheWindowAndOffTheCodeImage) {
  const SIZE sizes[] = {{1000, 600}, {640, 480}, {520, 520}};
  for (const SIZE size : sizes) {
    SCOPED_TRACE(std::to_string(size.cx) + "x" + std::to_string(size.cy));
    window_->MoveWindow(0, 0, size.cx, size.cy);
    CRect client;
    window_->GetClientRect(&client);
    // Gives a control's rectangle in client coordinates, the same ones the layout uses for the
    // code image.
    const auto placed = [this](CWnd& control) {
      CRect rect;
      control.GetWindowRect(&rect);
      window_->ScreenToClient(&rect);
      return rect;
    };
    const CRect keyboard = placed(window_->Keyboard());
    EXPECT_TRUE(keyboard.left >= 0 && keyboard.top >= 0 && keyboard.right <= client.right &&
                keyboard.bottom <= client.bottom);
    // The code image is painted and has no window of its own, so its rectangle is put together
    // from the layout's point and the image size.
    const POINT image = window_->Layout().CodeImage();
    const CRect parts[] = {
        CRect(image.x, image.y, image.x + login::kCodeImageWidth, image.y + login::kCodeImageHeight),
        placed(window_->PasswordBox()), placed(window_->CodeBox()), placed(window_->LoginButton())};
    for (const CRect& part : parts) {
      CRect overlap;
      // IntersectRect reports no overlap for rectangles that merely touch, so the keyboard may
      // stand directly against a part.
      EXPECT_FALSE(overlap.IntersectRect(&keyboard, &part)) << part.left << "," << part.top;
    }
  }
}

TEST_F(LoginWindowTest, WithoutABranchOnlyTheCheckIsOffered) {
  // Only the branch set is emptied; the markets still arrive. The branch loaded in SetUp has to
  // vanish from the list when the new answer is read.
  control_.answers[{kConnectId, tradectrl::kBranchQuery, 1}].records.clear();
  struct Case {
    const char* name;
    std::function<void()> arrive;
  } cases[] = {
      {"answer",
       [&] {
         window_->RequestBranches();
         window_->OnZylProcessor(kProcessorAnswer, control_.Announcement(0, tradectrl::kBranchQuery));
       }},
      {"timer", [&] { window_->OnTimer(kTimerWaitBranches); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Opens the controls first, so that a disabled input is the work of this case and not left
    // over from the one before.
    window_->EnableControls(2);
    c.arrive();
    EXPECT_EQ(window_->BranchList().GetCount(), 0);
    EXPECT_TRUE(window_->CheckButton().IsWindowEnabled());
    for (CWnd* input : std::initializer_list<CWnd*>{&window_->BranchList(), &window_->AccountBox(),
                                                    &window_->PasswordBox(), &window_->LoginButton()})
      EXPECT_FALSE(input->IsWindowEnabled());
  }
  Type("A1", "pw", "9999");
  window_->Login();
  // The one branch query comes from the first case; neither the timer nor the refused login adds a
  // request.
  EXPECT_EQ(SentCodes(), std::vector<int>{tradectrl::kBranchQuery}) << "no login";
}

// An answer or a timer that arrives while the user types in another top-level window (a chat conversation, say)
// moves no focus: the keys he types next stay where he types them. While the form's own window is the active
// one, the same arrival still puts the focus into its box.
TEST_F(LoginWindowTest, AnswersAndTimersTakeNoKeyboardFromAnotherWindow) {
  zyltest::TypingElsewhere user;
  struct Case {
    const char* name;
    std::function<void()> arrive;
  } cases[] = {
      {"branch answer",
       [&] {
         window_->RequestBranches();
         window_->OnZylProcessor(kProcessorAnswer, control_.Announcement(0, tradectrl::kBranchQuery));
       }},
      {"branch timer", [&] { window_->OnTimer(kTimerWaitBranches); }},
      {"session reset", [&] { window_->ResetFromSession(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The user types part of the text before the arrival and the rest after it. If the focus moved
    // in between, the later keys would be missing from abcd.
    user.Begins();
    c.arrive();
    user.GoesOn();
    EXPECT_EQ(user.Typed(), "abcd");
    EXPECT_EQ(::GetFocus(), user.Edit());
    EXPECT_EQ(::GetActiveWindow(), user.Window());
  }

  SCOPED_TRACE("the form's own window active");
  window_->PasswordBox().SetFocus();
  // The precondition of the second half: the focus is moved only while the form's top-level window
  // is the active one.
  ASSERT_EQ(::GetActiveWindow(), ::GetAncestor(window_->GetSafeHwnd(), GA_ROOT));
  window_->OnTimer(kTimerWaitBranches);
  const HWND account = window_->AccountBox().GetSafeHwnd();
  EXPECT_TRUE(::GetFocus() == account || ::IsChild(account, ::GetFocus()));
}

TEST_F(LoginWindowTest, AnUnansweredBranchRequestTimesOut) {
  window_->RequestBranches();
  ASSERT_EQ(SentCodes(), std::vector<int>{tradectrl::kBranchQuery});
  EXPECT_FALSE(window_->AccountBox().IsWindowEnabled());
  clock_->Advance(21000);
  window_->OnTimer(kTimerRequestTimeOut);
  EXPECT_TRUE(window_->AccountBox().IsWindowEnabled());
  EXPECT_EQ(session_->m_Status.nState, kStatusFailed);
}

TEST_F(LoginWindowTest, KeysMoveThroughTheInputs) {
  using Box = CWnd& (*)(CZylWnd_Register&);
  // The lambdas capture nothing and so convert to plain function pointers, which lets the table
  // name the box a key starts in and the box it must lead to.
  const Box branch = [](CZylWnd_Register& w) -> CWnd& { return w.BranchList(); };
  const Box market = [](CZylWnd_Register& w) -> CWnd& { return w.MarketList(); };
  const Box type = [](CZylWnd_Register& w) -> CWnd& { return w.AccountTypeList(); };
  const Box account = [](CZylWnd_Register& w) -> CWnd& { return w.AccountBox(); };
  const Box password = [](CZylWnd_Register& w) -> CWnd& { return w.PasswordBox(); };
  const Box code = [](CZylWnd_Register& w) -> CWnd& { return w.CodeBox(); };
  struct Case {
    const char* name;
    Box from;
    WPARAM key;
    Box to;
  } cases[] = {
      {"enter on the branch", branch, VK_RETURN, market},  {"enter on the market", market, VK_RETURN, type},
      {"enter on the type", type, VK_RETURN, account},     {"enter on the account", account, VK_RETURN, password},
      {"down on the password", password, VK_DOWN, code},   {"tab on the account", account, VK_TAB, password},
      {"up on the code", code, VK_UP, password},           {"up on the password", password, VK_UP, account},
      {"up on the market", market, VK_UP, branch},         {"up on the account", account, VK_UP, type},
      {"down on the only branch", branch, VK_DOWN, market},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.from(*window_).SetFocus();
    // Built after SetFocus, because KeyDown addresses whichever window has the focus at that
    // moment. The list has a single branch, so Down finds no row below and goes on to the market.
    MSG msg = KeyDown(c.key);
    EXPECT_TRUE(window_->PreTranslateMessage(&msg));
    const HWND focus = GetFocus();
    const HWND expected = c.to(*window_).GetSafeHwnd();
    EXPECT_TRUE(focus == expected || IsChild(expected, focus));
  }
}

TEST_F(LoginWindowTest, SubmittingNeedsEveryBoxOrBeeps) {
  // The recorded sounds outlive a test, so the count has to start from nothing.
  win::ClearSounds();
  window_->CodeBox().SetFocus();
  MSG enter = KeyDown(VK_RETURN);
  Type("A1", "pw", "");
  window_->PreTranslateMessage(&enter);
  ASSERT_EQ(win::RecordedSounds().size(), 1u);
  EXPECT_EQ(win::RecordedSounds()[0].frequency, 1000u);
  EXPECT_EQ(win::RecordedSounds()[0].durationMs, 100u);
  MSG posted{};
  // A complete form posts its login as a command instead of running it at once, so an empty queue
  // shows that the missing code held it back.
  EXPECT_FALSE(PeekMessage(&posted, window_->GetSafeHwnd(), WM_COMMAND, WM_COMMAND, PM_REMOVE));

  Type("A1", "pw", "1235");
  window_->PreTranslateMessage(&enter);
  // Still the one beep from the first try: the complete form makes no sound.
  EXPECT_EQ(win::RecordedSounds().size(), 1u);
  ASSERT_TRUE(PeekMessage(&posted, window_->GetSafeHwnd(), WM_COMMAND, WM_COMMAND, PM_REMOVE));
  // The whole wParam equals the button's id, so its high word is 0, as in a click on that button.
  EXPECT_EQ(posted.wParam, kIdRegisterLogin);
}

TEST_F(LoginWindowTest, SpaceStepsThroughTheAccountTypes) {
  window_->AccountBox().SetFocus();
  MSG space = KeyDown(VK_SPACE);
  // The selection starts at the stored 1 and wraps over two types: 1 goes to 0, then to 1, then to
  // 0 again.
  for (int expected : {0, 1, 0}) {
    window_->PreTranslateMessage(&space);
    EXPECT_EQ(window_->AccountTypeList().GetCurSel(), expected);
  }
  // Each step is also written to the connection record, which holds the last choice, 0.
  EXPECT_EQ(window_->GetConnectRecord().nLoginType, 0);
}

TEST_F(LoginWindowTest, TheKeyboardsHintTakesThePromptColourAgainAfterASettingsChange) {
  // The resource lives on this test's stack while the global pointer refers to it. The checks
  // below are non-fatal, so the line that clears the pointer is reached even when one of them
  // fails.
  CKestro_Resource resource;
  resource.m_clrPromptOther = RGB(1, 2, 250);
  g_pKestroResource = &resource;
  EXPECT_EQ(window_->OnZylProcessor(kProcessorSettingsChanged, 0), 1);
  EXPECT_EQ(window_->Keyboard().HintColour(), RGB(1, 2, 250));
  g_pKestroResource = nullptr;
}

TEST_F(LoginWindowTest, TheKeyboardTogglesAndHandsOnToTheCode) {
  // Reads the keyboard's own style bit; IsWindowVisible would also depend on whether its parents
  // are shown.
  const auto shown = [&] { return (window_->Keyboard().GetStyle() & WS_VISIBLE) != 0; };
  EXPECT_FALSE(shown());
  EXPECT_EQ(window_->OnZylProcessor(kIdRegisterKeyboardButton, 0), 1);
  EXPECT_TRUE(shown());
  // The button's command and the processor code above lead to the same toggle, so this second call
  // hides the keyboard again.
  window_->SendMessage(WM_COMMAND, kIdRegisterKeyboardButton, 0);  // the button "键盘"
  EXPECT_FALSE(shown());
  EXPECT_EQ(window_->OnZylProcessor(kProcessorKeyboardConfirmed, 0), 1);
  EXPECT_EQ(GetFocus(), window_->CodeBox().GetSafeHwnd());
}

// The same connection, markets and branch as in the base fixture, but with trade mode 1, where one
// login mode list takes the place of the branch list.
class LoginModeWindowTest : public LoginWindowTest {
 protected:
  int SysTradeMode() const override { return 1; }
};

TEST_F(LoginModeWindowTest, ControlsStandWhereTheLoginModeLayoutPutsThem) {
  ExpectControlsPlaced();
  CRect list;
  window_->LoginModeList().GetWindowRect(&list);
  window_->ScreenToClient(&list);
  EXPECT_EQ(list.top, window_->Layout().RowTop(3));
}

TEST_F(LoginModeWindowTest, TheLoginModeDecidesTypeMarketAndBoard) {
  ASSERT_TRUE(window_->IsLoginModeLayout());
  EXPECT_EQ(window_->LoginModeList().GetCount(), 5);
  EXPECT_FALSE(window_->BranchList().IsWindowVisible());
  struct Case {
    int mode;
    // Market and board are small numbers held in chars, just as they stand in the request's bytes.
    char kind, market, board;
    int accountType;
  } cases[] = {{0, 'A', 11, 0, 1}, {3, 'S', 12, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // Without this the previous case's login would still be in the list, and the size check and
    // the first entry would not be this case's.
    control_.sent.clear();
    // The previous login was never answered and left the form locked.
    window_->EnableControls(2);
    window_->LoginModeList().SetCurSel(c.mode);
    Type("A1", "pw", "9999");
    window_->Login();
    ASSERT_EQ(control_.sent.size(), 1u);
    const std::string& record = control_.sent[0].record;
    // The request opens with kind, market and board, for mode 0 the bytes 'A', 11, 0. The string
    // is built from a list of chars, so the zero board counts as a third byte instead of ending
    // it.
    EXPECT_EQ(record.substr(0, 3), (std::string{c.kind, c.market, c.board}));
    EXPECT_EQ(window_->GetConnectRecord().nLoginType, c.accountType);
    EXPECT_EQ(window_->GetConnectRecord().nRegistrationType, c.mode);
  }
}

// Against the trading server, which compares the shown and the typed code.
class LoginWindowRoadTest : public zyltest::ClientHomeRootTest {
 protected:
  LoginWindowRoadTest() : ClientHomeRootTest("kestro-login") {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ClientHomeRootTest::SetUp());
    // The clock is switched for the whole process, before the road and the frame are built;
    // TearDown hands the real one back to later tests.
    win::UseManualClock();
    win::UiDriver::Instance().Reset();
    road_ = std::make_unique<kestrotest::TradingRoad>(zyltest::InBuildFolder(KESTRO_HOST_FIXTURES));
    ASSERT_TRUE(road_->IsReady());
    frame_ = std::make_unique<CKestro_SuperFrameWnd>();
  }
  void TearDown() override {
    // The frame goes before the road it was created after. TearDown also runs when SetUp stopped
    // halfway, and resetting an empty pointer does nothing.
    frame_.reset();
    road_.reset();
    win::UseRealClock();
    ClientHomeRootTest::TearDown();
  }
  std::unique_ptr<kestrotest::TradingRoad> road_;
  std::unique_ptr<CKestro_SuperFrameWnd> frame_;
};

TEST_F(LoginWindowRoadTest, TheServerTakesTheShownCodeOnly) {
  const int id = road_->Connect();
  ASSERT_GT(id, 0);
  road_->Session().AddConnectID(id);
  ASSERT_TRUE(road_->View().SetZylWndDockMode(2));
  POSITION pos = road_->View().GetFirstZylMiniDockPosition();
  auto* window = pos ? dynamic_cast<CZylWnd_Register*>(road_->View().GetNextZylMiniDock(pos)->pWnd) : nullptr;
  ASSERT_NE(window, nullptr);
  window->RequestBranches();
  // The answer comes from a real exchange here, so it has to be awaited; the login below needs the
  // branch it brings.
  ASSERT_TRUE(road_->AwaitAnswer(tradectrl::kBranchQuery));
  ASSERT_GT(window->BranchCount(), 0);

  std::string wrong = window->VerifyCode();
  // Changes the fourth character to one that surely differs: 1235 becomes 1230, and 1230 becomes
  // 1231.
  wrong[3] = wrong[3] == '0' ? '1' : '0';
  window->AccountBox().SetWindowText(kestrotest::kRoadCustomer);
  window->PasswordBox().SetWindowText(kestrotest::kRoadPassword);
  window->CodeBox().SetWindowText(wrong.c_str());
  window->Login();
  ASSERT_TRUE(road_->AwaitAnswer(tradectrl::kLogin));
  EXPECT_EQ(win::UiDriver::Instance().Records(win::UiKind::MessageBox).size(), 1u);
  EXPECT_NE(road_->Session().m_nNextWndType, 3);

  // The failed login emptied the password and code boxes, so both are filled again.
  window->PasswordBox().SetWindowText(kestrotest::kRoadPassword);
  // Read afresh, because the failure made a new code and the one from before would be refused.
  window->CodeBox().SetWindowText(window->VerifyCode().c_str());
  window->Login();
  ASSERT_TRUE(road_->AwaitAnswer(tradectrl::kLogin));
  EXPECT_EQ(road_->Session().m_nNextWndType, 3);
  EXPECT_GT(road_->Session().m_nLoginAccountCount, 0);
}

}  // namespace
