/*
 * Runs modal and modeless dialogs made from templates and checks their results, focus, keys,
 * layout, nested message boxes and pictures. A modal test queues a script with the driver, calls
 * DoModal or DialogBox, and then reads driver.Records and driver.Errors; a modeless test sends its
 * keys with win::PressKey and must destroy the window itself. Script steps run while the modal
 * call is still on the stack, so they report through locals and members captured by reference.
 * Loops that count records or errors reset the driver at the start of each case.
 */
#include "win/dialog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "dialog_test_support.h"
#include "win/clock.h"
#include "win/input.h"
#include "win/menu.h"
#include "win/sync.h"
#include "win/window_frame.h"
#include "zyltest/TempFolder.h"

namespace {

using namespace dialog_test;
using win::UiKind;

constexpr UINT kMenu = 200;
constexpr UINT kSettingsCommand = 42001;

// A main window whose menu command opens the settings dialog.
class MainFrame : public CWnd {
 public:
  // The settings member is built before this body runs, so it receives the frame's pointer while
  // the frame has no window yet. That works because the owner's handle is needed only when DoModal
  // runs.
  MainFrame() { CreateEx(0, "DialogTestFrame", "主窗口", WS_OVERLAPPED | WS_VISIBLE, RECT{0, 0, 640, 480}, nullptr, 0); }

  SettingsDialog settings{this};
  INT_PTR result = 0;

 protected:
  // Does not return until the dialog has ended, so result is valid once the message that led here
  // has been handled.
  void OnSettings() { result = settings.DoModal(); }

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(MainFrame, CWnd)
  ON_COMMAND(kSettingsCommand, &MainFrame::OnSettings)
END_MESSAGE_MAP()

TEST_F(DialogTest, AMenuCommandOpensADialogThatAScriptFillsAndConfirms) {
  win::RegisterMenuResource(kModule, kMenu,
                            {{.text = "设置(&S)", .flags = MF_POPUP, .items = {{.text = "个人设置(&P)...", .id = kSettingsCommand}}}});
  MainFrame frame;
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(kMenu));
  std::vector<std::string> shown;
  bool frameDisabled = false;
  // The menu and the dialog each take their own script, and both must be queued before the menu
  // opens.
  driver.ExpectMenu(ui::MenuCommand(kSettingsCommand));
  driver.ExpectDialog(kSettings, {ui::Call([&] {
                                    HWND dialog = frame.settings.m_hWnd;
                                    shown = {TextOf(GetDlgItem(dialog, kName)), TextOf(GetDlgItem(dialog, kKind)),
                                             TextOf(GetDlgItem(dialog, kAge))};
                                    // A modal dialog disables its owner only while it is up, so
                                    // this has to be sampled from inside the script.
                                    frameDisabled = !frame.IsWindowEnabled();
                                  }),
                                  ui::Type(kName, "张三"), ui::Check(kRemember), ui::Key(VK_DOWN, kKind),
                                  ui::Type(kAge, "42"), ui::Type(kRatio, "0.25"), ui::Press(IDOK)});

  // The chosen command is posted to the frame, not handled inside the call. PumpMessages delivers
  // it to OnSettings, and the whole dialog runs within that pump.
  menu.GetSubMenu(0)->TrackPopupMenu(TPM_LEFTALIGN, 20, 20, &frame);
  win::PumpMessages();

  EXPECT_EQ(shown, (std::vector<std::string>{"李四", "男", "30"})) << "the members went to the controls";
  EXPECT_TRUE(frameDisabled);
  EXPECT_EQ(frame.result, IDOK);
  EXPECT_EQ(frame.settings.name, "张三");
  EXPECT_EQ(frame.settings.remember, BST_CHECKED);
  // The list began at its first entry, index 0, and one press of the down key moved it to 1.
  EXPECT_EQ(frame.settings.kind, 1);
  EXPECT_EQ(frame.settings.age, 42);
  EXPECT_EQ(frame.settings.ratio, 0.25);
  EXPECT_TRUE(frame.IsWindowEnabled());
  EXPECT_EQ(GetActiveWindow(), frame.m_hWnd) << "the owner is active again";
  const auto records = driver.Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].kind, UiKind::Menu);
  EXPECT_EQ(records[1].kind, UiKind::Dialog);
  EXPECT_EQ(records[1].id, kSettings);
  EXPECT_EQ(records[1].caption, "设置");
  EXPECT_TRUE(records[1].scripted);
  EXPECT_EQ(records[1].answer, IDOK);
  EXPECT_TRUE(driver.Finish().empty());
}

TEST_F(DialogTest, AnUnscriptedDialogIsCancelledAndRecorded) {
  SettingsDialog dialog;
  dialog.age = 7;
  // With no script queued the driver cancels the dialog itself, so the call returns instead of
  // waiting for input.
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(dialog.age, 7) << "a cancelled dialog exchanges nothing back";
  const auto records = driver.Records(UiKind::Dialog);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_FALSE(records[0].scripted);
  EXPECT_EQ(records[0].answer, IDCANCEL);
  EXPECT_TRUE(driver.Errors().empty());
}

TEST_F(DialogTest, WhatCannotBeMadeOrDoneIsAnErrorNamingIt) {
  win::RegisterDialogTemplate(kModule, 3102,
                              {.caption = "坏", .cx = 100, .cy = 50, .items = {dlg::Control("NoSuchClass", 500, "", 0, 0, 0, 10, 10)}});
  // A dialog that cannot be created gives -1, while one that opened but whose script failed is
  // cancelled. In the last case the failed press also ends the script: had the IDOK after it been
  // pressed, the result would be IDOK.
  const struct {
    const char* name;
    UINT dialog;
    std::vector<win::UiStep> script;
    INT_PTR result;
    const char* error;
  } cases[] = {
      {"an unregistered template", 9999, {}, -1, "dialog template 9999 is not registered for module"},
      {"a control of an unknown class", 3102, {}, -1, "dialog 3102: control 500 of class \"NoSuchClass\" cannot be made"},
      {"a script naming an unknown control", kSettings, {ui::Press(4242), ui::Press(IDOK)}, IDCANCEL,
       "dialog 3101: cannot press 4242: there is no control 4242"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    driver.Reset();
    // Only the dialog that can be created gets a script; the others fail before a step could run.
    if (!c.script.empty()) driver.ExpectDialog(c.dialog, c.script);
    CDialog dialog(c.dialog);
    EXPECT_EQ(dialog.DoModal(), c.result);
    // The object must let go of its window handle after a failure as well as after a normal end.
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    const auto errors = driver.Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(Mentions(errors[0], c.error)) << errors[0];
  }
}

TEST_F(DialogTest, TemplatesAreLookedUpInTheModuleThatRunsTheDialog) {
  const HINSTANCE messaging = kModule;
  // No module is loaded for these two handles; they serve as keys under which templates are
  // registered and looked up.
  const auto mail = reinterpret_cast<HINSTANCE>(0x7D20);
  const auto marquee = reinterpret_cast<HINSTANCE>(0x7D30);
  win::RegisterDialogTemplate(messaging, 3179, {.caption = "发送完毕", .cx = 100, .cy = 50});
  win::RegisterDialogTemplate(mail, 3179, {.caption = "邮件已发送", .cx = 100, .cy = 50});
  win::RegisterDialogTemplate(nullptr, 3180, {.caption = "公用", .cx = 100, .cy = 50});
  const struct {
    const char* name;
    HINSTANCE module;
    UINT dialog;
    const char* caption;  // null: not found
  } cases[] = {
      {"the messaging module's 3179", messaging, 3179, "发送完毕"},
      {"the mail module's 3179", mail, 3179, "邮件已发送"},
      {"a module without 3179", marquee, 3179, nullptr},
      {"the null module's template serves every module", marquee, 3180, "公用"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    driver.Reset();
    // The constructor takes only a template number, so the current resource handle decides which
    // module's template is used. It has to be set before the dialog runs.
    AfxSetResourceHandle(c.module);
    CDialog dialog(c.dialog);
    EXPECT_EQ(dialog.DoModal(), c.caption ? IDCANCEL : -1);
    const auto records = driver.Records(UiKind::Dialog);
    // A dialog that was not found was never shown, so it leaves one error and no record.
    if (!c.caption) {
      EXPECT_TRUE(records.empty());
      EXPECT_EQ(driver.Errors().size(), 1u);
      continue;
    }
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].caption, c.caption);
  }
  win::UnregisterResources(mail);
}

TEST_F(DialogTest, DialogUnitsFollowTheTemplatesFont) {
  // Horizontal units are scaled by units.cx / 4 and vertical ones by units.cy / 8. With 6 by 12,
  // left 10 becomes 10 * 6 / 4 = 15 and bottom 34 becomes 34 * 12 / 8 = 51; with 8 by 16 they
  // become 20 and 68.
  const struct {
    const char* name;
    int pointSize;
    SIZE units;
    RECT dialogUnits;
    RECT pixels;
  } cases[] = {
      {"the default 9-point font", 9, {6, 12}, {10, 20, 50, 34}, {15, 30, 75, 51}},
      {"a 12-point font", 12, {8, 16}, {10, 20, 50, 34}, {20, 40, 100, 68}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The table holds edges while the item takes a position and a size, so 10 to 50 becomes a
    // width of 40 and 20 to 34 a height of 14.
    win::DialogTemplate source{.cx = 100, .cy = 50, .pointSize = c.pointSize,
                               .items = {dlg::EditText(100, c.dialogUnits.left, c.dialogUnits.top,
                                                       c.dialogUnits.right - c.dialogUnits.left,
                                                       c.dialogUnits.bottom - c.dialogUnits.top)}};
    const SIZE units = win::DialogBaseUnits(source);
    EXPECT_EQ(units.cx, c.units.cx);
    EXPECT_EQ(units.cy, c.units.cy);
    CDialog dialog;
    ASSERT_TRUE(dialog.CreateIndirect(source));
    RECT mapped = c.dialogUnits;
    dialog.MapDialogRect(&mapped);
    RECT control{};
    GetWindowRect(GetDlgItem(dialog, 100), &control);
    // GetWindowRect answers in screen coordinates. The rectangle is mapped as two points into the
    // dialog's client area, where MapDialogRect's result lies.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&control), 2);
    EXPECT_TRUE(EqualRect(&mapped, &c.pixels)) << mapped.left << "," << mapped.top << "," << mapped.right << "," << mapped.bottom;
    EXPECT_TRUE(EqualRect(&control, &c.pixels)) << "the control lies where MapDialogRect says";
    dialog.DestroyWindow();
  }
  // The call without a dialog gives the units of the default 9-point font, packed into one value.
  EXPECT_EQ(GetDialogBaseUnits(), MAKELONG(6, 12));
}

// A dialog that ends with the id of any button command and writes the commands down.
class CommandDialog : public CDialog {
 public:
  explicit CommandDialog(UINT id) : CDialog(id) {}

  struct Command {
    int id;
    HWND control;
  };
  std::vector<Command> commands;
  std::string multiLineText;  // control 101's text when the first command came

 protected:
  // Other notifications, such as those of the edits, go to the base class. An IDOK or IDCANCEL
  // sent without a button has a zero high word, which equals BN_CLICKED, so it is recorded here
  // too, with a null control.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    if (HIWORD(wParam) != BN_CLICKED) return CDialog::OnCommand(wParam, lParam);
    // Read at the first command, while the edit still exists; after DoModal the window is gone.
    // Dialogs without control 101 leave the text empty.
    if (commands.empty()) multiLineText = TextOf(::GetDlgItem(m_hWnd, 101));
    commands.push_back({LOWORD(wParam), reinterpret_cast<HWND>(lParam)});
    EndDialog(LOWORD(wParam));
    return TRUE;
  }
};

TEST_F(DialogTest, EnterPressesTheDefaultButtonAndEscCancels) {
  const auto edit = dlg::EditText(100, 5, 5, 80, 12);
  const auto multiLine = [](DWORD style) { return dlg::EditText(101, 5, 20, 80, 30, ES_MULTILINE | style); };
  const auto ok = dlg::PushButton("确定", IDOK, 5, 60, 40, 14);
  const auto defaultOk = dlg::DefPushButton("确定", IDOK, 5, 60, 40, 14);
  const auto cancel = dlg::PushButton("取消", IDCANCEL, 50, 60, 40, 14);
  const auto first = dlg::DefPushButton("第一", 1001, 95, 60, 40, 14);
  const auto second = dlg::PushButton("第二", 1002, 140, 60, 40, 14);
  // The copy keeps its default-button style, so the dialog still has a default button, only one
  // that cannot be pressed.
  auto disabledFirst = first;
  disabledFirst.style |= WS_DISABLED;
  // Where Enter has no effect the dialog stays open until the script's end cancels it, which shows
  // as IDCANCEL with no button window. The disabled-default case also holds an enabled OK button,
  // to show that Enter does not fall back to it.
  const struct {
    const char* name;
    std::vector<win::DialogItem> items;
    int focus;
    int key;
    UINT newDefault;  // set with SetDefID before the key; 0: none
    int command;      // the first command the dialog gets
    bool fromButton;  // it names the button's window
    const char* multiLineText;
  } cases[] = {
      {"Enter presses the default button", {edit, ok, first, cancel}, 100, VK_RETURN, 0, 1001, true, ""},
      {"Enter presses the push button that has the focus", {edit, first, second}, 1002, VK_RETURN, 0, 1002, true, ""},
      {"Enter without a default button sends IDOK", {edit, second}, 100, VK_RETURN, 0, IDOK, false, ""},
      {"Enter presses the button SetDefID made the default", {edit, first, second}, 100, VK_RETURN, 1002, 1002, true, ""},
      {"Enter does nothing while the default button is disabled", {edit, disabledFirst, ok}, 100, VK_RETURN, 0, IDCANCEL, false, ""},
      {"Esc presses Cancel", {edit, defaultOk, cancel}, 100, VK_ESCAPE, 0, IDCANCEL, true, ""},
      {"Enter stays in a multi-line edit with ES_WANTRETURN", {multiLine(ES_WANTRETURN), defaultOk}, 101, VK_RETURN, 0,
       IDCANCEL, false, "\r\n"},
      {"Enter in a multi-line edit without it presses the default button", {multiLine(0), defaultOk}, 101, VK_RETURN, 0,
       IDOK, true, ""},
  };
  UINT id = 3200;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    driver.Reset();
    // The number is raised before use, so the first case gets 3201 and no case reuses the template
    // of another.
    win::RegisterDialogTemplate(kModule, ++id, {.cx = 200, .cy = 80, .items = c.items});
    CommandDialog dialog(id);
    std::vector<win::UiStep> script;
    // SetDefID needs the dialog's window, which exists only once DoModal has started, so it has to
    // be a script step. It must come before the key.
    if (c.newDefault) script.push_back(ui::Call([&] { dialog.SetDefID(c.newDefault); }));
    script.push_back(ui::Key(c.key, c.focus));
    driver.ExpectDialog(id, script);

    EXPECT_EQ(dialog.DoModal(), c.command);
    ASSERT_FALSE(dialog.commands.empty());
    EXPECT_EQ(dialog.commands[0].id, c.command);
    // By now the window is destroyed, so the handle is only compared with null.
    EXPECT_EQ(dialog.commands[0].control != nullptr, c.fromButton);
    EXPECT_EQ(dialog.multiLineText, c.multiLineText);
    EXPECT_TRUE(driver.Errors().empty());
  }
}

class FocusDialog : public CDialog {
 public:
  FocusDialog(UINT id, int focusAtInit) : CDialog(id), m_focusAtInit(focusAtInit) {}

  // TRUE lets the dialog manager give the focus to the first tab stop; FALSE tells it to keep the
  // focus set here. A zero m_focusAtInit selects the first behaviour.
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    if (!m_focusAtInit) return TRUE;
    GotoDlgCtrl(GetDlgItem(m_focusAtInit));
    return FALSE;
  }

 private:
  int m_focusAtInit;
};

TEST_F(DialogTest, TabWalksTheTabStopsInOrderAndGoesRound) {
  auto initial = dlg::EditText(100, 5, 5, 80, 12);
  initial.text = "abc";
  auto disabled = dlg::EditText(102, 5, 35, 80, 12, WS_DISABLED);
  auto hidden = dlg::EditText(103, 5, 50, 80, 12);
  hidden.style &= ~WS_VISIBLE;
  // The label is no tab stop, and the disabled and hidden edits cannot take the focus, so Tab
  // visits only 100, 104 and IDOK before it wraps to 100. Shift+Tab from there wraps backwards to
  // IDOK.
  win::RegisterDialogTemplate(kModule, 3300,
                              {.cx = 200, .cy = 100,
                               .items = {initial, dlg::LText("标签", 101, 5, 20, 80, 8), disabled, hidden,
                                         dlg::AutoCheckBox("选项", 104, 5, 65, 80, 10),
                                         dlg::DefPushButton("确定", IDOK, 5, 80, 40, 14)}});
  std::vector<int> focus;
  DWORD initialSelection = 0;
  // One step is used at several points of the script; each run appends the control that has the
  // focus at that moment.
  const auto note = ui::Call([&] { focus.push_back(FocusId()); });
  driver.ExpectDialog(3300, {ui::Call([&] { initialSelection = static_cast<DWORD>(SendMessageA(GetFocus(), EM_GETSEL, 0, 0)); }),
                             note, ui::Key(VK_TAB), note, ui::Key(VK_TAB), note, ui::Key(VK_TAB), note,
                             ui::Call([] { win::PressKey(GetFocus(), VK_TAB, win::kShift); }), note});
  FocusDialog dialog(3300, 0);
  dialog.DoModal();
  EXPECT_EQ(focus, (std::vector<int>{100, 104, IDOK, 100, IDOK}));
  EXPECT_EQ(initialSelection, static_cast<DWORD>(MAKELONG(0, 3))) << "the first edit's text is selected";

  // The same step keeps appending to focus, so only the last entry belongs to this second dialog.
  driver.ExpectDialog(3300, {note});
  FocusDialog placing(3300, 104);
  placing.DoModal();
  EXPECT_EQ(focus.back(), 104) << "OnInitDialog put the focus there and answered FALSE";
  EXPECT_TRUE(driver.Errors().empty());
}

constexpr UINT kAsking = 3102;
constexpr int kAsk = 3120;
constexpr UINT kTick = 1;
constexpr UINT WM_DIALOG_PING = WM_USER + 1;

// A dialog whose button asks a question in a message box, with a timer that ticks all the while.
class AskingDialog : public CDialog {
 public:
  AskingDialog() : CDialog(kAsking) {}

  int answer = 0;
  std::atomic<bool> asking{false};
  std::atomic<bool> pinged{false};
  int ticksWhileAsking = 0;

  // The timer starts with the dialog and also ticks outside the question, so OnTimer counts only
  // while asking is set.
  BOOL OnInitDialog() override {
    SetTimer(kTick, 100);
    return CDialog::OnInitDialog();
  }

 protected:
  // MessageBoxA returns only when the box is answered. Timer and ping messages that arrive
  // meanwhile are dispatched by the box's own loop, and asking marks that span.
  void OnAsk() {
    asking = true;
    answer = MessageBoxA(m_hWnd, "确定要保存吗？", "提示", MB_YESNO | MB_ICONQUESTION);
    asking = false;
  }
  void OnTimer(UINT_PTR) {
    if (asking) ++ticksWhileAsking;
  }
  // The return value travels back to the sending thread as the result of its SendMessageA call,
  // where the test checks it.
  LRESULT OnPing(WPARAM, LPARAM) {
    pinged = true;
    return 5;
  }

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(AskingDialog, CDialog)
  ON_BN_CLICKED(kAsk, &AskingDialog::OnAsk)
  ON_WM_TIMER()
  ON_MESSAGE(WM_DIALOG_PING, &AskingDialog::OnPing)
END_MESSAGE_MAP()

TEST_F(DialogTest, AMessageBoxOfADialogRunsTimersAndCrossThreadSendsInItsNestedLoop) {
  win::RegisterDialogTemplate(kModule, kAsking,
                              {.caption = "保存", .cx = 150, .cy = 60,
                               .items = {dlg::EditText(kName, 5, 5, 80, 12), dlg::PushButton("询问", kAsk, 5, 40, 40, 14),
                                         dlg::DefPushButton("确定", IDOK, 50, 40, 40, 14)}});
  // Paired with UseRealClock after the dialog, so that the manual clock does not outlast the part
  // of the test that needs it.
  win::UseManualClock();
  AskingDialog dialog;
  // Manual reset and initially unsignalled, so the sender cannot miss the signal even if it begins
  // to wait after the box is up.
  HANDLE boxUp = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::atomic<HWND> target{nullptr};
  std::atomic<LRESULT> sent{0};
  // A send from another thread blocks until the dialog's thread handles it, which here only the
  // box's nested loop can do. The timeout lets the thread end, and join return, if the box never
  // opens.
  std::thread sender([&] {
    if (WaitForSingleObject(boxUp, 10000) == WAIT_OBJECT_0) sent = SendMessageA(target, WM_DIALOG_PING, 0, 0);
  });
  int focusAfterBox = 0;
  bool dialogDisabledUnderBox = false;
  driver.ExpectDialog(kAsking, {ui::Press(kAsk), ui::Call([&] { focusAfterBox = FocusId(); }), ui::Press(IDOK)});
  driver.ExpectMessageBox({ui::Call([&] {
                             dialogDisabledUnderBox = !dialog.IsWindowEnabled();
                             // The target must be stored before the event is set, because the
                             // sender reads it as soon as it wakes. The next step then holds the
                             // box open until the ping has been handled.
                             target = dialog.m_hWnd;
                             SetEvent(boxUp);
                           }),
                           ui::WaitUntil([&] { return dialog.pinged.load(); }), ui::Wait(350),
                           // The box's key, not the dialog's: the dialog manager leaves the windows it owns alone.
                           ui::Key(VK_RETURN)});

  EXPECT_EQ(dialog.DoModal(), IDOK);
  // The reply is stored only after SendMessageA has returned on the other thread, so sent may be
  // checked, and the event closed, only after the join.
  sender.join();
  CloseHandle(boxUp);
  win::UseRealClock();

  // Enter presses the box's default button, which is the first one, Yes.
  EXPECT_EQ(dialog.answer, IDYES);
  EXPECT_TRUE(dialogDisabledUnderBox);
  EXPECT_EQ(sent, 5);
  EXPECT_GE(dialog.ticksWhileAsking, 3) << "the dialog's 100 ms timer ticked during the box's 350 ms wait";
  EXPECT_EQ(focusAfterBox, kAsk) << "the dialog got its focus back when the box went";
  const auto records = driver.Records();
  ASSERT_EQ(records.size(), 2u);
  // Records follow the order of opening: the box comes second although it was answered before the
  // dialog ended.
  EXPECT_EQ(records[1].kind, UiKind::MessageBox);
  EXPECT_EQ(records[1].text, "确定要保存吗？");
  EXPECT_EQ(records[1].answer, IDYES);
  EXPECT_TRUE(driver.Finish().empty());
}

// Returns TRUE for what it handles and FALSE to leave the rest to the dialog manager. OK ends the
// dialog with the length of the name, so "abcde" gives 5; Cancel gives -2, which stays distinct
// from the -1 of a failed creation.
INT_PTR SettingsProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetDlgItemTextA(hwnd, kName, reinterpret_cast<LPCSTR>(lParam));
    return TRUE;
  }
  if (message != WM_COMMAND || (LOWORD(wParam) != IDOK && LOWORD(wParam) != IDCANCEL)) return FALSE;
  char name[32];
  // The size includes the terminating null, so a name longer than 31 bytes is cut.
  GetDlgItemTextA(hwnd, kName, name, sizeof name);
  EndDialog(hwnd, LOWORD(wParam) == IDOK ? static_cast<INT_PTR>(std::strlen(name)) : -2);
  return TRUE;
}

// Ends the dialog before it is shown; the modal call still returns the 9 given here.
INT_PTR EndingProcedure(HWND hwnd, UINT message, WPARAM, LPARAM) {
  if (message == WM_INITDIALOG) EndDialog(hwnd, 9);
  return FALSE;
}

TEST_F(DialogTest, TheDialogFunctionsRunADialogProcedure) {
  std::string shown;
  // No CDialog object wraps this dialog, so the step finds its window as the active one.
  driver.ExpectDialog(kSettings, {ui::Call([&] { shown = TextOf(GetDlgItem(GetActiveWindow(), kName)); }),
                                  ui::Type(kName, "abcde"), ui::Key(VK_RETURN)});
  EXPECT_EQ(DialogBoxParamA(kModule, MAKEINTRESOURCE(kSettings), nullptr, &SettingsProcedure,
                            reinterpret_cast<LPARAM>("初始")),
            5);
  EXPECT_EQ(shown, "初始") << "WM_INITDIALOG got the parameter";

  // No script is queued for this call, and none is needed because the dialog ends before the
  // driver would run it.
  EXPECT_EQ(DialogBox(kModule, MAKEINTRESOURCE(kSettings), nullptr, &EndingProcedure), 9);
  EXPECT_EQ(driver.Records().size(), 1u) << "a dialog ended in WM_INITDIALOG is never shown";
  EXPECT_EQ(DialogBox(kModule, MAKEINTRESOURCE(4444), nullptr, &EndingProcedure), -1);

  // Returns at once with the window instead of running a loop, so the caller owns the window and
  // has to destroy it.
  HWND modeless = CreateDialogParamA(kModule, MAKEINTRESOURCE(kSettings), nullptr, &SettingsProcedure,
                                     reinterpret_cast<LPARAM>("无模式"));
  ASSERT_NE(modeless, nullptr);
  EXPECT_FALSE(IsWindowVisible(modeless)) << "the template has no WS_VISIBLE";
  EXPECT_EQ(TextOf(GetDlgItem(modeless, kName)), "无模式");
  EXPECT_TRUE(EndDialog(modeless, IDOK));
  EXPECT_TRUE(IsWindow(modeless)) << "EndDialog only hides a modeless dialog";
  DestroyWindow(modeless);
  EXPECT_EQ(driver.Errors().size(), 1u) << "template 4444";
}

TEST_F(DialogTest, AModelessDialogTakesItsKeysFromTheThreadsLoop) {
  SettingsDialog dialog;
  ASSERT_TRUE(dialog.Create(kSettings));
  dialog.ShowWindow(SW_SHOW);
  EXPECT_EQ(FocusId(), kName);
  win::PressKey(GetFocus(), VK_TAB);
  EXPECT_EQ(FocusId(), kRemember);
  // The focus is on a check box, which Enter does not press, so the key goes to the default
  // button.
  win::PressKey(GetFocus(), VK_RETURN);
  EXPECT_FALSE(dialog.IsWindowVisible()) << "OK ended the dialog, which hides a modeless one";
  EXPECT_TRUE(IsWindow(dialog.m_hWnd));
  dialog.DestroyWindow();
  EXPECT_TRUE(driver.Records().empty()) << "modeless dialogs are not the driver's";
}

TEST_F(DialogTest, CallsOnWindowsThatAreNoDialogsGetTheWindowsAnswer) {
  CWnd window;
  ASSERT_TRUE(window.CreateEx(0, "DialogTestPlain", "", WS_OVERLAPPED, RECT{0, 0, 100, 100}, nullptr, 0));
  HWND plain = window.m_hWnd;
  RECT rect{1, 2, 3, 4};
  // A Tab press is a key that a dialog would act on, so FALSE below comes from the missing window
  // and not from the message.
  MSG msg{plain, WM_KEYDOWN, VK_TAB, 0, 0, {}};
  EXPECT_FALSE(EndDialog(plain, IDOK));
  EXPECT_FALSE(EndDialog(nullptr, IDOK));
  EXPECT_FALSE(MapDialogRect(plain, &rect));
  EXPECT_FALSE(MapDialogRect(nullptr, nullptr));
  EXPECT_FALSE(IsDialogMessageA(nullptr, &msg));
  EXPECT_FALSE(IsDialogMessageA(plain, nullptr));
  EXPECT_EQ(GetNextDlgTabItem(nullptr, nullptr, FALSE), nullptr);
  EXPECT_EQ(GetNextDlgTabItem(plain, nullptr, TRUE), nullptr);
  // Of all these calls only this one reports an error; the others just return failure, which is
  // why exactly one is expected below.
  EXPECT_EQ(CreateDialogParamA(kModule, "SETTINGS", nullptr, nullptr, 0), nullptr);
  const auto errors = driver.Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(Mentions(errors[0], "dialog template \"SETTINGS\" is not registered: dialog templates are numbered"));
}

class PictureKeeper : public win::UiObserver {
 public:
  // Keeps the first picture and ignores later ones, so the test looks at a single known state of
  // the dialog.
  void OnPicture(UiKind, UINT, const std::string&, const win::Picture& picture) override {
    if (pictures.empty()) pictures.push_back(picture);
  }
  std::vector<win::Picture> pictures;
};

TEST_F(DialogTest, ADialogIsShownAsAPictureWithItsCaptionBar) {
  PictureKeeper keeper;
  // The driver is given the address of a local, so the observer is taken off again before keeper
  // goes out of scope.
  driver.SetObserver(&keeper);
  driver.ExpectDialog(kSettings, {ui::Press(IDCANCEL)});
  SettingsDialog dialog;
  dialog.DoModal();
  driver.SetObserver(nullptr);
  ASSERT_EQ(keeper.pictures.size(), 1u);
  const win::Picture& picture = keeper.pictures[0];

  const zyltest::TempFolder folder("zylwin_dialog");
  const std::filesystem::path png = folder.Path() / "settings.png";
  ASSERT_TRUE(win::SavePictureAsPng(picture, png.string()));
  EXPECT_GT(std::filesystem::file_size(png), 0u);

  // 300 x 150 pixels of client area inside a one-pixel frame, under a 20-pixel caption bar.
  EXPECT_EQ(picture.Width(), 300 + 2 * win::kFrameWidth);
  EXPECT_EQ(picture.Height(), 150 + win::kCaptionHeight + 2 * win::kFrameWidth);
  // The corner pixel belongs to the frame, while (2, 2) lies just inside it, in the caption bar.
  // The height is 150 + 20 + 2 = 172, so the last check reads row 169, two rows above the bottom
  // frame line.
  EXPECT_EQ(picture.Pixel(0, 0), GetSysColor(COLOR_WINDOWFRAME));
  EXPECT_EQ(picture.Pixel(2, 2), GetSysColor(COLOR_ACTIVECAPTION)) << "the caption bar of the active dialog";
  EXPECT_EQ(picture.Pixel(2, picture.Height() - 3), GetSysColor(COLOR_BTNFACE)) << "the dialog's background";
}

}  // namespace
