// Focus, capture and activation; user input through win/input.h; PreTranslateMessage; reflected
// notifications; command state; the log and the checked expectations.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "win/clock.h"
#include "win/control.h"
#include "win/expect.h"
#include "win/input.h"
#include "win/log.h"
#include "win/msgbox.h"
#include "win/uidriver.h"
#include "window_journal.h"

namespace {

using window_journal::CJournalWnd;
using window_journal::Journal;
using Lines = std::vector<std::string>;

// A top-level window with two children side by side and a grandchild in the first.
struct Dialog {
  Journal journal;
  CJournalWnd top{journal}, left{journal}, right{journal}, inner{journal};

  explicit Dialog(DWORD topStyle = WS_VISIBLE) {
    EXPECT_TRUE(top.Make("top", topStyle, RECT{200, 100, 400, 300}));
    EXPECT_TRUE(left.Make("left", WS_VISIBLE, RECT{0, 0, 100, 100}, &top, 1));
    EXPECT_TRUE(right.Make("right", WS_VISIBLE, RECT{100, 0, 200, 100}, &top, 2));
    EXPECT_TRUE(inner.Make("inner", WS_VISIBLE, RECT{10, 10, 50, 50}, &left, 3));
    journal.Heard({});
  }
  ~Dialog() { top.DestroyWindow(); }
};

const std::initializer_list<UINT> kFocusMessages = {WM_SETFOCUS, WM_KILLFOCUS, WM_ACTIVATE, WM_CAPTURECHANGED,
                                                    WM_ENABLE};

TEST(WindowFocus, FocusAndCaptureMessagesComeInOrder) {
  Dialog dialog(0);  // hidden, so nothing is active yet
  Journal& journal = dialog.journal;
  EXPECT_EQ(SetFocus(dialog.left), nullptr);
  EXPECT_EQ(journal.Heard(kFocusMessages),
            (Lines{"top activate 1 -", "top setfocus from -", "top killfocus to left", "left setfocus from top"}));
  EXPECT_EQ(GetActiveWindow(), dialog.top.m_hWnd);

  EXPECT_EQ(SetFocus(dialog.right), dialog.left.m_hWnd);
  EXPECT_EQ(journal.Heard(kFocusMessages), (Lines{"left killfocus to right", "right setfocus from left"}));
  EXPECT_EQ(SetFocus(dialog.right), dialog.right.m_hWnd);  // no change, no messages

  EXPECT_EQ(SetCapture(dialog.left), nullptr);
  EXPECT_EQ(SetCapture(dialog.inner), dialog.left.m_hWnd);
  EXPECT_TRUE(ReleaseCapture());
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(journal.Heard(kFocusMessages), (Lines{"left capturechanged to inner", "inner capturechanged to -"}));

  // A window disabled loses the focus and cannot take it.
  dialog.right.EnableWindow(FALSE);
  EXPECT_EQ(journal.Heard(kFocusMessages), (Lines{"right killfocus to -", "right enable 0"}));
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_EQ(SetFocus(dialog.right), nullptr);
  EXPECT_EQ(GetFocus(), nullptr);

  // Hiding the focus window gives the focus to its parent.
  dialog.inner.SetFocus();
  journal.Heard({});
  dialog.inner.ShowWindow(SW_HIDE);
  EXPECT_EQ(journal.Heard(kFocusMessages), (Lines{"inner killfocus to left", "left setfocus from inner"}));
}

TEST(WindowFocus, ClosingAnOwnedWindowActivatesItsOwner) {
  Dialog owner;
  CJournalWnd popup{owner.journal};
  owner.left.SetFocus();
  ASSERT_TRUE(popup.CreateEx(0, "JournalWnd", "popup", WS_POPUP | WS_VISIBLE, RECT{0, 0, 10, 10}, &owner.top, 0));
  EXPECT_EQ(GetActiveWindow(), popup.m_hWnd);
  popup.DestroyWindow();
  EXPECT_EQ(GetActiveWindow(), owner.top.m_hWnd);
  EXPECT_EQ(CWnd::GetFocus(), &owner.top);
}

TEST(WindowInput, ClicksReachTheWindowUnderTheMouse) {
  const std::initializer_list<UINT> mouse = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN,
                                             WM_RBUTTONUP, WM_CONTEXTMENU};
  const struct {
    const char* name;
    void (*prepare)(Dialog&);
    POINT point;  // in left's client area
    win::MouseButton button;
    bool doubleClick;
    bool delivered;
    Lines heard;
  } cases[] = {
      {"the deepest child at the point", [](Dialog&) {}, {20, 30}, win::MouseButton::Left, false, true,
       {"inner lbuttondown 10,20", "inner lbuttonup 10,20"}},
      {"a double click", [](Dialog&) {}, {5, 5}, win::MouseButton::Left, true, true,
       {"left lbuttondown 5,5", "left lbuttonup 5,5", "left lbuttondblclk 5,5", "left lbuttonup 5,5"}},
      {"a right click asks for a context menu up the parents", [](Dialog&) {}, {5, 5}, win::MouseButton::Right, false,
       true,
       {"left rbuttondown 5,5", "left rbuttonup 5,5", "left contextmenu left 205,105", "top contextmenu left 205,105"}},
      {"a disabled child gives way to its parent", [](Dialog& d) { d.inner.EnableWindow(FALSE); }, {20, 30},
       win::MouseButton::Left, false, true, {"left lbuttondown 20,30", "left lbuttonup 20,30"}},
      {"a disabled window takes none", [](Dialog& d) { d.top.EnableWindow(FALSE); }, {20, 30},
       win::MouseButton::Left, false, false, {}},
      {"the capture window takes them wherever they are", [](Dialog& d) { d.right.SetCapture(); }, {20, 30},
       win::MouseButton::Left, false, true, {"right lbuttondown -80,30", "right lbuttonup -80,30"}},
  };
  for (const auto& c : cases) {
    Dialog dialog;
    c.prepare(dialog);
    dialog.journal.Heard({});
    EXPECT_EQ(win::ClickAt(dialog.left, c.point, c.button, c.doubleClick), c.delivered) << c.name;
    EXPECT_EQ(dialog.journal.Heard(mouse), c.heard) << c.name;
    ReleaseCapture();
  }
}

TEST(WindowInput, ClicksMoveTheCursorAndDragsHoldTheButton) {
  Dialog dialog;
  win::DragTo(dialog.right, POINT{1, 2}, POINT{30, 40});
  EXPECT_EQ(dialog.journal.Heard({WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP}),
            (Lines{"right lbuttondown 1,2", "right mousemove 30,40", "right lbuttonup 30,40"}));
  POINT cursor{};
  GetCursorPos(&cursor);
  EXPECT_EQ(cursor.x, 330);
  EXPECT_EQ(cursor.y, 140);
  EXPECT_EQ(GetKeyState(VK_LBUTTON), 0);
  SetCursorPos(-5, 5000);  // the cursor stays on the screen
  GetCursorPos(&cursor);
  EXPECT_EQ(cursor.x, 0);
  EXPECT_EQ(cursor.y, win::kScreenHeight - 1);
  EXPECT_NE(LoadCursorA(nullptr, IDC_SIZENS), nullptr);
  EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW), LoadCursorA(nullptr, IDC_ARROW));
  EXPECT_EQ(LoadCursorA(nullptr, MakeSystemCursorName(106)), nullptr);
  const HCURSOR previous = SetCursor(LoadCursorA(nullptr, IDC_HAND));
  EXPECT_EQ(SetCursor(previous), LoadCursorA(nullptr, IDC_HAND));
}

// A dialog-like window that takes Esc before its controls see it, as a dialog closes on Esc.
class CEscapeWnd : public CJournalWnd {
 public:
  using CJournalWnd::CJournalWnd;
  int escapes = 0;

  BOOL PreTranslateMessage(MSG* msg) override {
    if (msg->message != WM_KEYDOWN || msg->wParam != VK_ESCAPE) return FALSE;
    ++escapes;
    return TRUE;
  }
};

TEST(WindowInput, PreTranslateMessageTakesAKeyBeforeTheFocusWindow) {
  Journal journal;
  CEscapeWnd top{journal};
  CJournalWnd edit{journal};
  ASSERT_TRUE(top.Make("top", WS_VISIBLE, RECT{0, 0, 100, 100}));
  ASSERT_TRUE(edit.Make("edit", WS_VISIBLE, RECT{0, 0, 50, 20}, &top, 1));
  const std::initializer_list<UINT> keys = {WM_KEYDOWN, WM_CHAR, WM_KEYUP};
  ASSERT_TRUE(win::PressKey(edit, VK_ESCAPE));
  EXPECT_EQ(top.escapes, 1);
  EXPECT_EQ(journal.Heard(keys), (Lines{"edit keyup 27"}));

  ASSERT_TRUE(win::PressKey(edit, 'A', win::kShift));
  EXPECT_EQ(journal.Heard(keys),
            (Lines{"edit keydown 16", "edit keydown 65", "edit char 65", "edit keyup 65", "edit keyup 16"}));
  ASSERT_TRUE(win::TypeText(edit, "a中"));
  EXPECT_EQ(journal.Heard(keys), (Lines{"edit keydown 65", "edit char 97", "edit keyup 65", "edit char 214",
                                        "edit char 208"}));
  edit.EnableWindow(FALSE);
  EXPECT_FALSE(win::PressKey(edit, VK_RETURN));
}

// A form that asks a question before it acts, as an order form does: on Enter (taken before its controls see
// it) or on a click of its button.
class CAskingForm : public CJournalWnd {
 public:
  using CJournalWnd::CJournalWnd;
  std::vector<int> answers;  // one per question asked

  void Ask() { answers.push_back(MessageBoxA(m_hWnd, "send?", "form", MB_YESNO)); }
  BOOL PreTranslateMessage(MSG* msg) override {
    if (msg->message != WM_KEYDOWN || msg->wParam != VK_RETURN) return FALSE;
    Ask();
    return TRUE;
  }
};

class CAskingButton : public CJournalWnd {
 public:
  CAskingButton(Journal& journal, CAskingForm& form) : CJournalWnd(journal), m_form(form) {}

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_LBUTTONUP) m_form.Ask();
    return CJournalWnd::WindowProc(message, wParam, lParam);
  }
  CAskingForm& m_form;
};

// Input queued while the form is busy is read by the question's modal loop: a key goes to the window with the
// focus then (the question), a click on the form goes nowhere, as the question disabled the form.  Never does
// the disabled form take either and ask again over its own question.
TEST(WindowInput, InputQueuedBeforeAQuestionGoesToTheQuestionOrNowhere) {
  const struct {
    const char* name;
    std::function<void(HWND button)> queue;  // after the Enter that asks
    std::vector<int> answers;
    Lines formHeard;  // what the form and its controls heard after the first Enter
  } cases[] = {
      {"Enter again: the question's default button", [](HWND) { win::QueueKeyPress(VK_RETURN); }, {IDYES}, {}},
      {"N: the question's No", [](HWND) { win::QueueKeyPress('N'); }, {IDNO}, {}},
      {"a click on the form's button goes nowhere",
       [](HWND button) {
         PostMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
         PostMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
       },
       {IDYES},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    win::UiDriver::Instance().Reset();
    Journal journal;
    CAskingForm form{journal};
    CAskingButton button{journal, form};
    CJournalWnd edit{journal};
    ASSERT_TRUE(form.Make("form", WS_VISIBLE, RECT{0, 0, 200, 100}));
    ASSERT_TRUE(edit.Make("edit", WS_VISIBLE, RECT{0, 0, 50, 20}, &form, 1));
    ASSERT_TRUE(button.Make("button", WS_VISIBLE, RECT{60, 0, 100, 20}, &form, 2));
    edit.SetFocus();
    journal.Heard({});
    ASSERT_TRUE(win::QueueKeyPress(VK_RETURN));
    c.queue(button.m_hWnd);
    win::PumpMessages();
    EXPECT_EQ(form.answers, c.answers);
    EXPECT_EQ(journal.Heard({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_KEYDOWN}), c.formHeard);
    form.DestroyWindow();
  }
  win::UiDriver::Instance().Reset();
}

// A control of the form held the mouse when the question came up (a flat button tracking the hover): the form
// disabled takes the mouse from it, as a disabled window holds no capture, and the user's click answers.
TEST(WindowInput, AQuestionTakesAClickWhileAControlOfItsOwnerHeldTheMouse) {
  win::UiDriver::Instance().Reset();
  Journal journal;
  CAskingForm form{journal};
  CJournalWnd hover{journal};
  ASSERT_TRUE(form.Make("form", WS_VISIBLE, RECT{0, 0, 200, 100}));
  ASSERT_TRUE(hover.Make("hover", WS_VISIBLE, RECT{0, 0, 50, 20}, &form, 1));
  hover.SetCapture();
  journal.Heard({});
  win::UiDriver::Instance().ExpectMessageBox(IDNO);  // not the default button a box left unanswered ends with
  form.Ask();
  EXPECT_EQ(form.answers, std::vector<int>{IDNO});
  EXPECT_EQ(journal.Heard({WM_CAPTURECHANGED}), Lines{"hover capturechanged to -"});
  form.DestroyWindow();
  win::UiDriver::Instance().Reset();
}

// A window that hands the focus on when a key goes down in it, as an entry that picks from its list on Enter and
// the form moves on to the next entry.
class CHandingOnWnd : public CJournalWnd {
 public:
  CHandingOnWnd(Journal& journal, CWnd& next) : CJournalWnd(journal), m_next(next) {}

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    const LRESULT result = CJournalWnd::WindowProc(message, wParam, lParam);
    if (message == WM_KEYDOWN) m_next.SetFocus();
    return result;
  }
  CWnd& m_next;
};

// The character TranslateMessage makes of a key is posted to the key's own window, not typed input: it stays
// there when that window moved the focus on the key.
TEST(WindowInput, AKeysCharacterStaysWithTheKeysWindowWhenTheKeyMovedTheFocus) {
  Journal journal;
  CJournalWnd top{journal}, next{journal};
  CHandingOnWnd entry{journal, next};
  ASSERT_TRUE(top.Make("top", WS_VISIBLE, RECT{0, 0, 200, 100}));
  ASSERT_TRUE(entry.Make("entry", WS_VISIBLE, RECT{0, 0, 50, 20}, &top, 1));
  ASSERT_TRUE(next.Make("next", WS_VISIBLE, RECT{60, 0, 100, 20}, &top, 2));
  entry.SetFocus();
  journal.Heard({});
  ASSERT_TRUE(win::QueueKeyPress('A'));
  win::PumpMessages();
  EXPECT_EQ(journal.Heard({WM_KEYDOWN, WM_CHAR}), (Lines{"entry keydown 65", "entry char 97"}));
  top.DestroyWindow();
}

// GetLastInputInfo answers with the tick at which input that reached a window was read: not when it was queued,
// and never for input dropped because its window takes none (a question's disabled owner).
TEST(WindowInput, LastInputIsTheTickAtWhichInputThatReachedAWindowWasRead) {
  const struct {
    const char* name;
    std::function<void(Dialog&, win::ManualClock&)> give;
    int readAfterMs;  // the input counted this long after it was given; -1: none counted
  } cases[] = {
      {"a key pressed", [](Dialog& d, win::ManualClock&) { win::PressKey(d.left, 'A'); }, 0},
      {"a mouse move", [](Dialog& d, win::ManualClock&) { win::MoveMouseTo(d.left, {5, 5}); }, 0},
      {"a key queued is counted when read",
       [](Dialog&, win::ManualClock& clock) {
         win::QueueKeyPress('A');
         clock.Advance(500);
         win::PumpMessages();
       },
       500},
      {"a key queued and not read yet", [](Dialog&, win::ManualClock&) { win::QueueKeyPress('A'); }, -1},
      {"a click for a window under a disabled top-level window",
       [](Dialog& d, win::ManualClock&) {
         d.top.EnableWindow(FALSE);
         PostMessageA(d.left, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
         win::PumpMessages();
       },
       -1},
      {"a message that is no input", [](Dialog& d, win::ManualClock&) {
         PostMessageA(d.left, WM_USER, 0, 0);
         win::PumpMessages();
       }, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    win::ManualClock& clock = win::UseManualClock();
    Dialog dialog;
    dialog.left.SetFocus();
    win::PumpMessages();
    LASTINPUTINFO before{sizeof(LASTINPUTINFO), 0};
    ASSERT_TRUE(GetLastInputInfo(&before));
    clock.Advance(1000);
    const DWORD given = GetTickCount();
    c.give(dialog, clock);
    LASTINPUTINFO last{sizeof(LASTINPUTINFO), 0};
    ASSERT_TRUE(GetLastInputInfo(&last));
    EXPECT_EQ(last.dwTime, c.readAfterMs < 0 ? before.dwTime : given + static_cast<DWORD>(c.readAfterMs));
    win::PumpMessages();  // a key left queued goes before the next case
    dialog.top.DestroyWindow();
  }
  win::UseRealClock();
  LASTINPUTINFO unsized{0, 7};
  EXPECT_FALSE(GetLastInputInfo(&unsized));
  EXPECT_EQ(unsized.dwTime, 7u);
  EXPECT_FALSE(GetLastInputInfo(nullptr));
}

// A control that keeps some of its notifications to itself.
class CReflectingCtrl : public CWnd {
 public:
  Lines* heard = nullptr;

 protected:
  void OnClick(NMHDR*, LRESULT* result) {
    heard->push_back("control click");
    *result = 7;
  }
  BOOL OnDoubleClick(NMHDR*, LRESULT*) {
    heard->push_back("control double click");
    return FALSE;  // the parent may have it too
  }
  void OnChanged() { heard->push_back("control changed"); }
  DECLARE_MESSAGE_MAP()
};

constexpr UINT kCodeChanged = 0x0300;
constexpr UINT kCodeOther = 0x0400;
constexpr UINT kControlId = 5001;

BEGIN_MESSAGE_MAP(CReflectingCtrl, CWnd)
  ON_NOTIFY_REFLECT(NM_CLICK, &CReflectingCtrl::OnClick)
  ON_NOTIFY_REFLECT_EX(NM_DBLCLK, &CReflectingCtrl::OnDoubleClick)
  ON_CONTROL_REFLECT(kCodeChanged, &CReflectingCtrl::OnChanged)
END_MESSAGE_MAP()

class CNotifiedWnd : public CWnd {
 public:
  Lines* heard = nullptr;

 protected:
  void OnClick(NMHDR*, LRESULT*) { heard->push_back("parent click"); }
  void OnDoubleClick(NMHDR*, LRESULT*) { heard->push_back("parent double click"); }
  void OnRightClick(UINT id, NMHDR* header, LRESULT*) {
    heard->push_back("parent right click " + std::to_string(id) + " " + std::to_string(header->idFrom));
  }
  void OnChanged() { heard->push_back("parent changed"); }
  void OnOther() { heard->push_back("parent other"); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CNotifiedWnd, CWnd)
  ON_NOTIFY(NM_CLICK, kControlId, &CNotifiedWnd::OnClick)
  ON_NOTIFY(NM_DBLCLK, kControlId, &CNotifiedWnd::OnDoubleClick)
  ON_NOTIFY_RANGE(NM_RCLICK, kControlId - 1, kControlId + 1, &CNotifiedWnd::OnRightClick)
  ON_CONTROL(kCodeChanged, kControlId, &CNotifiedWnd::OnChanged)
  ON_CONTROL(kCodeOther, kControlId, &CNotifiedWnd::OnOther)
END_MESSAGE_MAP()

TEST(WindowNotifications, TheChildHearsReflectedNotificationsFirst) {
  Lines heard;
  CNotifiedWnd parent;
  CReflectingCtrl control;
  parent.heard = control.heard = &heard;
  ASSERT_TRUE(parent.CreateEx(0, "Notified", "", WS_OVERLAPPED, RECT{0, 0, 100, 100}, nullptr, 0));
  ASSERT_TRUE(control.Create("Reflecting", "", WS_VISIBLE, RECT{0, 0, 10, 10}, &parent, kControlId));
  const auto notify = [&](UINT code) {
    NMHDR header{control.m_hWnd, kControlId, code};
    return parent.SendMessage(WM_NOTIFY, kControlId, reinterpret_cast<LPARAM>(&header));
  };
  const auto command = [&](UINT code) {
    return parent.SendMessage(WM_COMMAND, MAKEWPARAM(kControlId, code), reinterpret_cast<LPARAM>(control.m_hWnd));
  };
  const struct {
    const char* name;
    std::function<LRESULT()> send;
    LRESULT result;
    Lines heard;
  } cases[] = {
      {"a reflected notification stays with the control", [&] { return notify(NM_CLICK); }, 7, {"control click"}},
      {"a control that declines lets the parent have it", [&] { return notify(NM_DBLCLK); }, 0,
       {"control double click", "parent double click"}},
      {"a notification the control leaves goes to the parent", [&] { return notify(NM_RCLICK); }, 0,
       {"parent right click 5001 5001"}},
      {"nobody handles it", [&] { return notify(NM_RETURN); }, 0, {}},
      {"a reflected command notification", [&] { return command(kCodeChanged); }, 0, {"control changed"}},
      {"a command notification the control leaves", [&] { return command(kCodeOther); }, 0, {"parent other"}},
  };
  for (const auto& c : cases) {
    heard.clear();
    EXPECT_EQ(c.send(), c.result) << c.name;
    EXPECT_EQ(heard, c.heard) << c.name;
  }
}

constexpr UINT ID_SAVE = 101;
constexpr UINT ID_PRINT = 102;
constexpr UINT ID_CUT = 103;
constexpr UINT ID_OPEN = 104;

class CCommandsWnd : public CWnd {
 protected:
  void OnSave() {}
  void OnOpen() {}
  void OnUpdateSave(CCmdUI* ui) { ui->SetCheck(1); }
  void OnUpdateCut(CCmdUI* ui) { ui->Enable(FALSE); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCommandsWnd, CWnd)
  ON_COMMAND(ID_SAVE, &CCommandsWnd::OnSave)
  ON_COMMAND(ID_OPEN, &CCommandsWnd::OnOpen)
  ON_UPDATE_COMMAND_UI(ID_SAVE, &CCommandsWnd::OnUpdateSave)
  ON_UPDATE_COMMAND_UI(ID_CUT, &CCommandsWnd::OnUpdateCut)
END_MESSAGE_MAP()

// A menu item's state as a menu would show it.
struct CItemState : CCmdUI {
  bool enabled = true;
  int check = 0;
  void Enable(BOOL on) override {
    enabled = on != FALSE;
    CCmdUI::Enable(on);
  }
  void SetCheck(int state) override { check = state; }
};

TEST(WindowCommands, CommandStateComesFromUpdateHandlersOrFromHavingAHandler) {
  CCommandsWnd window;
  const struct {
    const char* name;
    UINT id;
    bool answered;
    bool enabled;
    int check;
  } cases[] = {
      {"an update handler answers", ID_SAVE, true, true, 1},
      {"an update handler disables", ID_CUT, true, false, 0},
      {"a command handler alone: enabled", ID_OPEN, false, true, 0},
      {"no handler at all: disabled", ID_PRINT, false, false, 0},
  };
  for (const auto& c : cases) {
    CItemState item;
    item.m_nID = c.id;
    EXPECT_EQ(item.DoUpdate(&window, TRUE) != FALSE, c.answered) << c.name;
    EXPECT_EQ(item.enabled, c.enabled) << c.name;
    EXPECT_EQ(item.check, c.check) << c.name;
  }
}

TEST(WindowLog, ASinkCapturesTheLinesAndAFailedExpectationAborts) {
  std::vector<std::string> lines;
  const win::LogSink previous =
      win::SetLogSink([&](win::LogLevel, std::string_view text) { lines.emplace_back(text); });
  win::Log(win::LogLevel::Warning, "peer refused");
  win::SetLogSink(previous);
  EXPECT_EQ(lines, (Lines{"peer refused"}));
#ifdef ZYL_CHECK_EXPECTATIONS
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(ZYL_EXPECT(lines.empty(), "owner thread only"), "expectation failed.*owner thread only");
#endif
}

}  // namespace
