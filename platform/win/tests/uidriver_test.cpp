/*
 * Tests the UI driver, which answers modal windows from a queue of expectations so that modal code
 * runs without a user. A test queues expectations first, because showing a modal window blocks the
 * calling thread until a script step or the default answer ends it; afterwards it reads the
 * records and errors the driver kept. The dialog tests go through a small window class whose
 * procedure turns a button's WM_COMMAND into the end of its modal loop. The driver is one shared
 * instance, and so are the dialog hook and the clock some tests replace, so state has to be put
 * back between tests.
 */
#include "win/uidriver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "win/clock.h"
#include "win/gbk.h"
#include "win/menu.h"
#include "win/modal.h"
#include "win/msgbox.h"
#include "win/sync.h"
#include "win/window.h"

namespace {

using win::UiDriver;
using win::UiKind;
namespace ui = win::ui;

// The expected error texts spell this id out as "dialog 3101", so the number and those strings
// must change together.
constexpr UINT kScriptedDialog = 3101;
constexpr UINT WM_DRIVER_PING = WM_USER + 1;

// A stand-in for a dialog until dialogs from templates exist: a plain top-level window with one child "button"
// (IDOK).  The button sends WM_COMMAND to its parent when clicked; the window ends its modal loop on IDOK or
// IDCANCEL and hands its other messages to the test's hook.
thread_local std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> t_dialogHook;

// MakeOwner builds its windows from this class too, and those run no loop of their own, so the
// result of the lookup is checked before End is called.
LRESULT PlainDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    if (win::ModalLoop* loop = win::ModalLoop::Of(hwnd)) loop->End(LOWORD(wParam));
    return 0;
  }
  // The hook gets these two messages alone, so a test's lambda need not deal with creation,
  // painting or destruction, which go on to DefWindowProcA.
  if (t_dialogHook && (message == WM_TIMER || message == WM_DRIVER_PING))
    return t_dialogHook(hwnd, message, wParam, lParam);
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

// The command is sent, not posted, so the parent has already called End when this call returns.
// The high word 0 is the code of a plain click, and the low word carries the child's id, which
// becomes the answer of the loop.
LRESULT PlainButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONUP)
    SendMessageA(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), 0), reinterpret_cast<LPARAM>(hwnd));
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

void RegisterPlainClasses() {
  // The static initializer runs once per process, as registering the same class name a second time
  // would fail. ASSERT_TRUE needs a function returning void, which is why the outcome is not
  // handed back.
  static const bool registered = [] {
    const WNDCLASS dialog{0, &PlainDialogProc, "DriverTestDialog"};
    const WNDCLASS button{0, &PlainButtonProc, "DriverTestButton"};
    return RegisterClassA(&dialog) && RegisterClassA(&button);
  }();
  ASSERT_TRUE(registered);
}

// Plain handles that own nothing: RunPlainDialog destroys the window, and its child button goes
// with it.
struct PlainDialog {
  HWND window = nullptr;
  HWND okButton = nullptr;
};

PlainDialog MakePlainDialog(HWND owner) {
  RegisterPlainClasses();
  PlainDialog dialog;
  // Created without WS_VISIBLE, so a test's preparation can change it before it is shown. The
  // caption and the width of 200 are checked by tests below.
  dialog.window = CreateWindowExA(0, "DriverTestDialog", "设置", WS_POPUP, 100, 100, 200, 120, owner, 0, nullptr);
  // For a child window the menu argument is its control id. IDOK here is what GetDlgCtrlID returns
  // on a click and what ui::Press(IDOK) looks for.
  dialog.okButton =
      CreateWindowExA(0, "DriverTestButton", "确定", WS_CHILD | WS_VISIBLE, 60, 80, 75, 23, dialog.window, IDOK, nullptr);
  return dialog;
}

// Runs a plain dialog modal to `owner` as the dialog code will: loop made, window shown, driver told.
INT_PTR RunPlainDialog(UINT templateId, HWND owner = nullptr, std::function<void(const PlainDialog&)> prepare = {}) {
  PlainDialog dialog = MakePlainDialog(owner);
  // Runs while the window is still hidden and before the loop exists, so a button disabled or a
  // timer set here is in place when the first script step runs.
  if (prepare) prepare(dialog);
  win::ModalLoop loop(dialog.window, owner);
  ShowWindow(dialog.window, SW_SHOW);
  // The plain window has no template, so the id is passed by hand; it is what an ExpectDialog is
  // matched against. The call has to come before Run, which does not return until the dialog has
  // ended.
  UiDriver::Instance().OnModalShown(dialog.window, templateId);
  const INT_PTR result = loop.Run();
  DestroyWindow(dialog.window);
  return result;
}

// The window is visible and enabled from the start. The caller destroys it.
HWND MakeOwner() {
  RegisterPlainClasses();
  return CreateWindowExA(0, "DriverTestDialog", "主窗口", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 400, 300, nullptr, 0,
                         nullptr);
}

// Errors are UTF-8; the parts the tests look for are GBK like every literal.
bool Mentions(const std::string& error, const std::string& gbkPart) {
  // A substring match, so a test can name just the telling part, such as "control 1 is disabled",
  // and leave the rest of the message free.
  return error.find(win::GbkToUtf8(gbkPart)) != std::string::npos;
}

class UiDriverTest : public testing::Test {
 protected:
  // Reset on both sides of a test: expectations or errors left by other code cannot leak in, and
  // none are passed on.
  void SetUp() override { driver.Reset(); }
  void TearDown() override {
    // The hook captures locals of the test by reference, and these are gone by now. It is
    // thread_local, so it must be set and cleared on the thread that runs the dialog.
    t_dialogHook = nullptr;
    driver.Reset();
  }

  UiDriver& driver = UiDriver::Instance();
};

TEST_F(UiDriverTest, AScriptPressesTheButtonsOfADialog) {
  driver.ExpectDialog(kScriptedDialog, {ui::Press(IDOK)});
  EXPECT_EQ(RunPlainDialog(kScriptedDialog), IDOK);
  const auto records = driver.Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].kind, UiKind::Dialog);
  EXPECT_EQ(records[0].id, kScriptedDialog);
  EXPECT_EQ(records[0].caption, "设置");
  EXPECT_TRUE(records[0].scripted);
  EXPECT_EQ(records[0].answer, IDOK);
  // Finish also reports expectations still queued, so an empty result shows that the script was
  // used up as well as free of errors.
  EXPECT_TRUE(driver.Finish().empty());
}

// The expectation at the front is for a dialog too, but its id 3102 differs from 3101, so it does
// not apply. Being unscripted is no error in itself: the dialog gets IDCANCEL and the error list
// stays empty.
TEST_F(UiDriverTest, AnUnscriptedDialogIsCancelledAndRecorded) {
  driver.ExpectDialog(3102, {ui::Press(IDOK)});  // for another template: stays queued
  EXPECT_EQ(RunPlainDialog(kScriptedDialog), IDCANCEL);
  const auto records = driver.Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_FALSE(records[0].scripted);
  EXPECT_TRUE(records[0].ended);
  EXPECT_EQ(records[0].answer, IDCANCEL);
  EXPECT_TRUE(driver.Errors().empty());
  EXPECT_EQ(RunPlainDialog(3102), IDOK) << "the expectation waited for its dialog";
}

TEST_F(UiDriverTest, AStepTheDialogCannotTakeFailsWithAnErrorNamingItAndCancels) {
  const struct {
    const char* name;
    win::UiStep step;
    bool disableButton;
    const char* error;
  } cases[] = {
      {"an unknown control", ui::Type(3169, "abc"), false, "dialog 3101: cannot type \"abc\" into 3169: there is no control 3169"},
      {"a disabled button", ui::Press(IDOK), true, "control 1 is disabled"},
      {"an item of a control without items", ui::Click(IDOK, win::UiItem::Row(2)), false,
       "cannot click row 2 of 1: it does not carry out this step"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    driver.Reset();
    // The second step would end the dialog with IDOK if the script went on after the failure, so
    // the IDCANCEL below shows that it was dropped. The dropped step adds no error of its own,
    // hence exactly one.
    driver.ExpectDialog(kScriptedDialog, {c.step, ui::Press(IDOK)});
    EXPECT_EQ(RunPlainDialog(kScriptedDialog, nullptr,
                             [&](const PlainDialog& dialog) {
                               if (c.disableButton) EnableWindow(dialog.okButton, FALSE);
                             }),
              IDCANCEL)
        << "the rest of the script is dropped and the dialog cancelled";
    const auto errors = driver.Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(Mentions(errors[0], c.error)) << errors[0];
  }
}

// The first press ends the loop, so the second has no dialog left to act on. It is reported as
// "press 1" because IDOK is 1.
TEST_F(UiDriverTest, StepsLeftWhenTheThingEndsAreAnError) {
  driver.ExpectDialog(kScriptedDialog, {ui::Press(IDOK), ui::Press(IDOK)});
  EXPECT_EQ(RunPlainDialog(kScriptedDialog), IDOK);
  const auto errors = driver.Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(Mentions(errors[0], "dialog 3101 ended with 1 step(s) of its script not run, the first: press 1"))
      << errors[0];
}

TEST_F(UiDriverTest, FinishReportsExpectationsThatNeverCame) {
  driver.ExpectDialog(kScriptedDialog, {});
  driver.ExpectMessageBox(IDOK);
  driver.ExpectMenu(ui::MenuCommand(42987));
  driver.ExpectFileDialogCancel();
  const auto errors = driver.Finish();
  // One error per expectation, in the order they were queued, so the indexes below follow the four
  // calls above.
  ASSERT_EQ(errors.size(), 4u);
  EXPECT_TRUE(Mentions(errors[0], "expected dialog 3101, which never came")) << errors[0];
  EXPECT_TRUE(Mentions(errors[1], "a message box")) << errors[1];
  EXPECT_TRUE(Mentions(errors[2], "a pop-up menu (choose 42987)")) << errors[2];
  EXPECT_TRUE(Mentions(errors[3], "a file dialog (cancelled)")) << errors[3];
  EXPECT_TRUE(driver.Finish().size() == 4u) << "the queue is empty now; the errors stay";
}

TEST_F(UiDriverTest, TheOwnerIsDisabledWhileTheLoopRunsAndEnabledAfter) {
  HWND owner = MakeOwner();
  bool disabledDuringLoop = false;
  // The Call step runs inside the dialog's loop, the one moment at which the owner's disabled
  // state can be seen from the test.
  driver.ExpectDialog(kScriptedDialog,
                      {ui::Call([&] { disabledDuringLoop = !IsWindowEnabled(owner); }), ui::Press(IDOK)});
  EXPECT_EQ(RunPlainDialog(kScriptedDialog, owner), IDOK);
  EXPECT_TRUE(disabledDuringLoop);
  EXPECT_TRUE(IsWindowEnabled(owner));

  // The loop must bring back the state it found. Enabling the owner unconditionally at the end
  // would pass the first half and fail here.
  EnableWindow(owner, FALSE);
  driver.ExpectDialog(kScriptedDialog, {ui::Press(IDOK)});
  RunPlainDialog(kScriptedDialog, owner);
  EXPECT_FALSE(IsWindowEnabled(owner)) << "an owner disabled before stays disabled";
  DestroyWindow(owner);
}

// A dialog's timer opens a message box; while the box is up, the dialog's other timer keeps ticking and a
// SendMessage from another thread reaches the dialog.  Both are handled inside the box's loop, which runs
// inside the dialog's.
TEST_F(UiDriverTest, NestedLoopsRunTimersAndCrossThreadSendsWhileAMessageBoxIsUp) {
  win::ManualClock& clock = win::UseManualClock();
  // A manual-reset event, not signalled at first. Once set it stays set, so the sender's wait and
  // the repeated polls in the hook all see it; an auto-reset event would be used up by the first
  // of them.
  HANDLE boxUp = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::atomic<bool> pinged{false};
  std::atomic<LRESULT> sendResult{0};
  int boxAnswer = 0;
  int ticksWhileBoxUp = 0;
  bool dialogDisabledUnderBox = false;
  HWND dialogWindow = nullptr;
  // This lambda is entered again while it is still running: MessageBoxA below blocks inside the
  // handling of timer 7, and the box's loop delivers the ping and the ticks of timer 8 to it
  // meanwhile.
  t_dialogHook = [&](HWND hwnd, UINT message, WPARAM wParam, LPARAM) -> LRESULT {
    if (message == WM_DRIVER_PING) {
      pinged = true;
      return 5;
    }
    // The zero timeout makes this a poll that does not block. boxAnswer is still 0 until
    // MessageBoxA returns, so ticks before the box opens or after it closes are not counted.
    if (wParam == 8 && WaitForSingleObject(boxUp, 0) == WAIT_OBJECT_0 && !boxAnswer) ++ticksWhileBoxUp;
    if (wParam == 7) {
      // A timer repeats until killed, and the box's loop keeps dispatching the dialog's timers.
      // Left alive, timer 7 would fire again after another 1000 ms and could open a second box.
      KillTimer(hwnd, 7);
      boxAnswer = MessageBoxA(hwnd, "继续吗?", "提示", MB_YESNO | MB_ICONQUESTION);
    }
    return 0;
  };
  // dialogWindow is written before the event is set and read after the wait, so the event orders
  // the two threads. The wait is bounded, so join below cannot hang on a box that never opened.
  std::thread sender([&] {
    if (WaitForSingleObject(boxUp, 10000) == WAIT_OBJECT_0)
      sendResult = SendMessageA(dialogWindow, WM_DRIVER_PING, 0, 0);
  });

  driver.ExpectDialog(kScriptedDialog, {ui::Wait(1000), ui::Press(IDOK)});
  // Queued after the dialog because it appears after it. WaitUntil keeps the box open until the
  // other thread's message has arrived, and the wait of 1000 ms then gives the 400 ms timer time
  // to tick.
  driver.ExpectMessageBox({ui::Call([&] {
                             dialogDisabledUnderBox = !IsWindowEnabled(dialogWindow);
                             SetEvent(boxUp);
                           }),
                           ui::WaitUntil([&] { return pinged.load(); }), ui::Wait(1000), ui::Press(IDYES)});
  const std::uint64_t start = clock.MonotonicMs();
  const INT_PTR result = RunPlainDialog(kScriptedDialog, nullptr, [&](const PlainDialog& dialog) {
    dialogWindow = dialog.window;
    SetTimer(dialog.window, 7, 1000, nullptr);
    SetTimer(dialog.window, 8, 400, nullptr);
  });
  // sendResult is written by the other thread after SendMessageA returns, so it must not be
  // checked before the join.
  sender.join();

  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(boxAnswer, IDYES);
  EXPECT_TRUE(pinged);
  EXPECT_EQ(sendResult, 5);
  EXPECT_TRUE(dialogDisabledUnderBox);
  // Timer 8 is due at 400 and 800 before the box opens at 1000, then at 1200 and 1600 while it is
  // up. The tick at 2000 falls together with the box's end, so the check asks for at least two.
  EXPECT_GE(ticksWhileBoxUp, 2) << "the dialog's 400 ms timer ticked during the box's 1000 ms wait";
  EXPECT_EQ(clock.MonotonicMs() - start, 2000u) << "the waits moved the manual clock, nothing else did";
  const auto records = driver.Records();
  ASSERT_EQ(records.size(), 2u);
  // Records stand in the order things were shown, not ended: the dialog comes first although the
  // box inside it was answered earlier.
  EXPECT_EQ(records[0].kind, UiKind::Dialog);
  EXPECT_EQ(records[1].kind, UiKind::MessageBox);
  EXPECT_EQ(records[1].caption, "提示");
  EXPECT_EQ(records[1].text, "继续吗?");
  EXPECT_EQ(records[1].type, MB_YESNO | MB_ICONQUESTION);
  EXPECT_EQ(records[1].options, (std::vector<std::string>{"是(&Y)", "否(&N)"}));
  EXPECT_EQ(records[1].answer, IDYES);
  EXPECT_TRUE(driver.Finish().empty());
  CloseHandle(boxUp);
  // The clock is replaced for the whole program, so without this later tests would run on a clock
  // that moves only by hand.
  win::UseRealClock();
}

TEST_F(UiDriverTest, UnscriptedMessageBoxesAnswerTheirDefaultButton) {
  const struct {
    const char* name;
    UINT type;
    int answer;
    std::vector<std::string> buttons;
  } cases[] = {
      {"OK", MB_OK | MB_ICONINFORMATION, IDOK, {"确定"}},
      {"OK and Cancel, second default", MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL, {"确定", "取消"}},
      {"Yes and No", MB_YESNO | MB_ICONQUESTION, IDYES, {"是(&Y)", "否(&N)"}},
      {"Yes, No and Cancel, third default", MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL, {"是(&Y)", "否(&N)", "取消"}},
      {"a default past the buttons is the first", MB_RETRYCANCEL | MB_DEFBUTTON4, IDRETRY, {"重试(&R)", "取消"}},
      {"Abort, Retry, Ignore", MB_ABORTRETRYIGNORE | MB_DEFBUTTON2 | MB_ICONSTOP, IDRETRY,
       {"中止(&A)", "重试(&R)", "忽略(&I)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the record of the previous case, as each case expects exactly one box.
    driver.Reset();
    EXPECT_EQ(MessageBoxA(nullptr, "正文", "Kiv提示", c.type), c.answer);
    const auto boxes = driver.Records(UiKind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(boxes[0].scripted);
    EXPECT_EQ(boxes[0].options, c.buttons);
    EXPECT_EQ(boxes[0].answer, c.answer);
    EXPECT_TRUE(driver.Errors().empty());
  }
  EXPECT_EQ(MessageBoxA(nullptr, "x", "y", 7), 0) << "no such buttons";
  // The one record is that of the last case in the loop, since no Reset came between.
  EXPECT_EQ(driver.Records().size(), 1u) << "and nothing shown";
}

// A script that runs out while the box is still open leaves the answer to the default button,
// without an error. That is how Esc in a Yes/No box ends in IDYES. In the last case the failed
// press drops the press of Yes, and MB_DEFBUTTON2 makes the default No.
TEST_F(UiDriverTest, ScriptedMessageBoxesAnswerByButtonOrKey) {
  const struct {
    const char* name;
    UINT type;
    std::vector<win::UiStep> script;
    int answer;
    const char* error;
  } cases[] = {
      {"No pressed", MB_YESNO, {ui::Press(IDNO)}, IDNO, nullptr},
      {"Enter presses the default", MB_YESNO | MB_DEFBUTTON2, {ui::Key(VK_RETURN)}, IDNO, nullptr},
      {"Esc presses Cancel", MB_YESNOCANCEL, {ui::Key(VK_ESCAPE)}, IDCANCEL, nullptr},
      {"Esc in a box with OK alone presses OK", MB_OK, {ui::Key(VK_ESCAPE)}, IDOK, nullptr},
      {"Esc in a Yes/No box does nothing: the default answers", MB_YESNO, {ui::Key(VK_ESCAPE)}, IDYES, nullptr},
      {"the letter a button marks", MB_YESNO, {ui::Key('N')}, IDNO, nullptr},
      {"a button the box does not have", MB_YESNO | MB_DEFBUTTON2, {ui::Press(IDCANCEL), ui::Press(IDYES)}, IDNO,
       "message box \"问\": cannot press 2: the message box has no button 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    driver.Reset();
    driver.ExpectMessageBox(c.script);
    EXPECT_EQ(MessageBoxA(nullptr, "要删除吗?", "问", c.type), c.answer);
    const auto errors = driver.Errors();
    // A null error marks a case whose script must run through without complaint.
    if (!c.error) {
      EXPECT_TRUE(errors.empty());
      continue;
    }
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(Mentions(errors[0], c.error)) << errors[0];
  }
}

// The answer is the zero-based position in the list, not a button id: kFirstCustomButton + 2 gives
// 2, and the letter S marked in the second text gives 1.
TEST_F(UiDriverTest, MessageBoxesWithTheirOwnButtonTextsAnswerTheIndexPressed) {
  const std::vector<std::string> buttons = {"发送(&Y)", "不发送(&S)", "取消(&N)"};
  const struct {
    const char* name;
    UINT type;
    std::vector<win::UiStep> script;
    bool scripted;
    int answer;
  } cases[] = {
      {"pressed by id", 0x44, {ui::Press(win::kFirstCustomButton + 2)}, true, 2},
      {"pressed by its letter", 0x44, {ui::Key('S')}, true, 1},
      {"unscripted: the default button", 0x44 | MB_DEFBUTTON2, {}, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    driver.Reset();
    if (c.scripted) driver.ExpectMessageBox(c.script);
    EXPECT_EQ(win::MessageBoxWithButtons(nullptr, "是否要发送?(Y/N)", "选择", c.type, buttons), c.answer);
    const auto boxes = driver.Records(UiKind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].options, buttons);
    EXPECT_TRUE(driver.Finish().empty());
  }
  // With no buttons the result is -1, which cannot be mistaken for the index of the first button.
  EXPECT_EQ(win::MessageBoxWithButtons(nullptr, "x", "y", 0, {}), -1);
}

// Just the front of the queue is looked at. The first box finds the dialog's expectation there,
// takes nothing and answers its default; once the dialog has used that entry, the second box finds
// its own. IDNO differs from the default Yes, so the two outcomes can be told apart.
TEST_F(UiDriverTest, AnExpectationOfAnotherKindAtTheFrontLeavesTheThingUnscripted) {
  driver.ExpectDialog(kScriptedDialog, {ui::Press(IDOK)});
  driver.ExpectMessageBox(IDNO);
  EXPECT_EQ(MessageBoxA(nullptr, "a", "b", MB_YESNO), IDYES) << "the dialog's expectation is at the front";
  EXPECT_EQ(RunPlainDialog(kScriptedDialog), IDOK);
  EXPECT_EQ(MessageBoxA(nullptr, "a", "b", MB_YESNO), IDNO);
  EXPECT_TRUE(driver.Finish().empty());
}

TEST_F(UiDriverTest, WmQuitEndsTheLoopAndStaysForTheOuterOne) {
  driver.ExpectDialog(kScriptedDialog, {ui::Call([] { PostQuitMessage(3); })});
  EXPECT_EQ(RunPlainDialog(kScriptedDialog), -1);
  MSG msg;
  // GetMessageA returns 0 for WM_QUIT alone, so this shows that the inner loop passed the quit on
  // with its exit code 3. Reading it here also takes it off the thread's queue, where it would end
  // the loop of a later test.
  EXPECT_FALSE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.wParam, 3u);
  EXPECT_TRUE(driver.Errors().empty());
}

TEST_F(UiDriverTest, NoticesAreRecordedWithTheirTexts) {
  driver.RecordNotice("系统消息", "对方已下线");
  const auto notices = driver.Records(UiKind::Notice);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].caption, "系统消息");
  EXPECT_EQ(notices[0].text, "对方已下线");
}

// Keeps the caption and the size and not the picture itself, so nothing collected refers to the
// picture once the call has returned.
class PictureCollector : public win::UiObserver {
 public:
  struct Seen {
    UiKind kind;
    UINT id;
    std::string caption;
    int width;
    int height;
  };
  void OnPicture(UiKind kind, UINT id, const std::string& caption, const win::Picture& picture) override {
    seen.push_back({kind, id, caption, picture.Width(), picture.Height()});
  }
  std::vector<Seen> seen;
};

TEST_F(UiDriverTest, TheObserverGetsAPictureOfEachThingShownAndOfEachPictureStep) {
  PictureCollector collector;
  driver.SetObserver(&collector);
  HWND owner = MakeOwner();
  driver.ExpectDialog(kScriptedDialog, {ui::Picture(), ui::Press(IDOK)});
  RunPlainDialog(kScriptedDialog);
  MessageBoxA(nullptr, "正文", "提示", MB_OK);
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, 1, "打开");
  // No expectation is queued for the menu, and the chosen command is ignored: the test needs the
  // menu shown, not answered.
  TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, owner, nullptr);
  // The collector is a local of this test, so the driver must let go of it before the function
  // ends.
  driver.SetObserver(nullptr);
  DestroyMenu(menu);
  DestroyWindow(owner);

  // Four pictures from three things: the dialog as it is shown, the same dialog again for its
  // Picture step, the box and the menu.
  ASSERT_EQ(collector.seen.size(), 4u);
  EXPECT_EQ(collector.seen[0].kind, UiKind::Dialog);
  EXPECT_EQ(collector.seen[0].id, kScriptedDialog);
  EXPECT_EQ(collector.seen[0].caption, "设置");
  EXPECT_EQ(collector.seen[0].width, 200);
  EXPECT_EQ(collector.seen[1].kind, UiKind::Dialog) << "the Picture step";
  EXPECT_EQ(collector.seen[2].kind, UiKind::MessageBox);
  EXPECT_EQ(collector.seen[2].caption, "提示");
  EXPECT_GT(collector.seen[2].width, 0);
  EXPECT_EQ(collector.seen[3].kind, UiKind::Menu);
}

}  // namespace
