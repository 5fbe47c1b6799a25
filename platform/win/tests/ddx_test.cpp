/*
 * Drives a dialog's data exchange end to end: a script queued with driver.ExpectDialog works the
 * controls while DoModal runs, and the test then compares members, message boxes and driver errors
 * with what it expects. Refused input has to keep the dialog open, accepted input has to reach the
 * members, and an unknown control has to make UpdateData fail. A script must be queued before
 * DoModal, which returns only when the dialog has ended, so the steps hand out what they see
 * through captured locals.
 */
#include "win/ddx.h"

#include <gtest/gtest.h>

#include "dialog_test_support.h"
#include "win/datetime.h"
#include "win/listbox.h"

namespace {

using namespace dialog_test;
using win::UiKind;

TEST_F(DialogTest, AValueTheExchangeRefusesIsToldAndKeepsTheDialogOpenOnItsControl) {
  // The fill steps are built before any dialog exists. The first one therefore captures this
  // pointer by reference and reads it when the script runs, so the loop must set it before
  // DoModal.
  SettingsDialog* current = nullptr;
  // The name has five characters and still breaks a limit of 8, because the limit counts bytes and
  // each of these characters takes more than one. The ratio "0,5" is refused as a whole rather
  // than read as 0 up to the comma.
  const struct {
    const char* name;
    win::UiStep fill;
    const char* told;
    int control;
  } cases[] = {
      // The edit takes no more than DDV_MaxChars allows from the keyboard; a program may set more.
      {"a name longer than its limit", ui::Call([&] { SetDlgItemTextA(current->m_hWnd, kName, "一二三四五"); }),
       "请输入不超过 8 个字符。", kName},
      {"an age below its range", ui::Type(kAge, "0"), "请输入一个介于 1 和 1000 之间的整数。", kAge},
      {"an age that is no number", ui::Type(kAge, "12a"), "请输入一个整数。", kAge},
      {"an empty age", ui::Type(kAge, ""), "请输入一个整数。", kAge},
      {"an age past the int range", ui::Type(kAge, "99999999999"), "请输入一个整数。", kAge},
      {"a ratio above its range", ui::Type(kRatio, "1.5"), "请输入一个介于 0 和 1 之间的数。", kRatio},
      {"a ratio that is no number", ui::Type(kRatio, "0,5"), "请输入一个数。", kRatio},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The checks below want exactly one message box per case, so records must not carry over from
    // the case before.
    driver.Reset();
    SettingsDialog dialog;
    current = &dialog;
    int focus = 0;
    DWORD selection = 0;
    int textLength = 0;
    // The last step runs after OK was refused, so it sees the focus and selection that the failed
    // exchange left behind.
    driver.ExpectDialog(kSettings, {c.fill, ui::Press(IDOK), ui::Call([&] {
                                      focus = FocusId();
                                      selection = static_cast<DWORD>(SendMessageA(GetFocus(), EM_GETSEL, 0, 0));
                                      textLength = GetWindowTextLengthA(GetFocus());
                                    })});
    // The box opens while the press of OK is still being handled, so it needs its own script,
    // queued in advance.
    driver.ExpectMessageBox({ui::Press(IDOK)});

    EXPECT_EQ(dialog.DoModal(), IDCANCEL) << "OK did not close the dialog; the script's end cancelled it";
    EXPECT_EQ(focus, c.control);
    // EM_GETSEL packs the start into the low word and the end into the high word: "12a" gives 0
    // and 3. For the empty age both are 0.
    EXPECT_EQ(selection, static_cast<DWORD>(MAKELONG(0, textLength))) << "the text at fault is selected";
    const auto boxes = driver.Records(UiKind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.told);
    EXPECT_EQ(boxes[0].type, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_TRUE(driver.Finish().empty());
  }
}

constexpr UINT kOptions = 3400;
constexpr int kFirstRadio = 201;
constexpr int kList = 210;
constexpr int kCombo = 220;
constexpr int kDate = 230;
constexpr int kCount = 240;
constexpr int kOffset = 241;

class OptionsDialog : public CDialog {
 public:
  OptionsDialog() : CDialog(kOptions) {}

  // Zero-based position in the radio group: 1 checks kFirstRadio + 1.
  int choice = 1;
  CString listed = "二";
  CString typed = "乙";
  // The third field is the day of the week, so this is 6 May 2024.
  SYSTEMTIME date{2024, 5, 0, 6, 0, 0, 0, 0};
  UINT count = 7;
  long offset = 3;
  CEdit countEdit;

 protected:
  // Serves both directions: it fills the controls when the dialog opens and reads them back on OK,
  // with pDX carrying the direction.
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Radio(pDX, kFirstRadio, choice);
    DDX_LBString(pDX, kList, listed);
    DDX_CBString(pDX, kCombo, typed);
    DDX_DateTimeCtrl(pDX, kDate, date);
    DDX_Control(pDX, kCount, countEdit);
    DDX_Text(pDX, kCount, count);
    DDX_Text(pDX, kOffset, offset);
  }
};

// Only the first radio button has WS_GROUP, which marks the start of the group that DDX_Radio
// counts from.
win::DialogTemplate OptionsTemplate() {
  return {.caption = "选项",
          .cx = 220,
          .cy = 150,
          .items = {dlg::AutoRadioButton("甲", kFirstRadio, 5, 5, 40, 10, WS_GROUP | WS_TABSTOP),
                    dlg::AutoRadioButton("乙", kFirstRadio + 1, 50, 5, 40, 10),
                    dlg::AutoRadioButton("丙", kFirstRadio + 2, 95, 5, 40, 10),
                    dlg::ListBox(kList, 5, 20, 80, 40, 0, {"一", "二", "三"}),
                    dlg::ComboBox(kCombo, 90, 20, 80, 60, CBS_DROPDOWN, {"甲", "乙"}),
                    dlg::Control(DATETIMEPICK_CLASS, kDate, "", WS_TABSTOP, 5, 65, 80, 12),
                    dlg::EditText(kCount, 5, 80, 80, 12), dlg::EditText(kOffset, 90, 80, 80, 12),
                    dlg::DefPushButton("确定", IDOK, 5, 130, 40, 14)}};
}

TEST_F(DialogTest, EveryKindOfMemberGoesToItsControlAndBack) {
  win::RegisterDialogTemplate(kModule, kOptions, OptionsTemplate());
  OptionsDialog dialog;
  struct {
    UINT checked[3];
    int listed;
    std::string typed;
    SYSTEMTIME date;
    std::string count;
    bool attached;
  } shown{};
  // The first step samples the controls before the later ones change them, so a single run checks
  // both directions.
  driver.ExpectDialog(
      kOptions,
      {ui::Call([&] {
         HWND hwnd = dialog.m_hWnd;
         for (int i = 0; i < 3; ++i) shown.checked[i] = IsDlgButtonChecked(hwnd, kFirstRadio + i);
         shown.listed = static_cast<int>(SendDlgItemMessageA(hwnd, kList, LB_GETCURSEL, 0, 0));
         shown.typed = TextOf(GetDlgItem(hwnd, kCombo));
         SendDlgItemMessageA(hwnd, kDate, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&shown.date));
         shown.count = TextOf(GetDlgItem(hwnd, kCount));
         shown.attached = dialog.countEdit.m_hWnd == GetDlgItem(hwnd, kCount);
       }),
       ui::Click(kFirstRadio + 2), ui::Key(VK_DOWN, kList), ui::Call([&] {
         // This text is not among the combo box's entries, so it can only come back from the edit
         // part.
         SetDlgItemTextA(dialog.m_hWnd, kCombo, "丁");
         const SYSTEMTIME later{2025, 1, 0, 2, 0, 0, 0, 0};
         SendDlgItemMessageA(dialog.m_hWnd, kDate, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&later));
       }),
       ui::Type(kCount, "4000000000"), ui::Type(kOffset, " -5 "), ui::Press(IDOK)});

  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(shown.checked[0], BST_UNCHECKED);
  EXPECT_EQ(shown.checked[1], BST_CHECKED);
  EXPECT_EQ(shown.checked[2], BST_UNCHECKED);
  EXPECT_EQ(shown.listed, 1);
  EXPECT_EQ(shown.typed, "乙");
  EXPECT_EQ(shown.date.wYear, 2024);
  EXPECT_EQ(shown.date.wDay, 6);
  EXPECT_EQ(shown.count, "7");
  EXPECT_TRUE(shown.attached) << "DDX_Control attached the object to the control";

  EXPECT_EQ(dialog.choice, 2);
  EXPECT_EQ(dialog.listed, "三");
  EXPECT_EQ(std::string(dialog.typed.GetString()), "丁");
  EXPECT_EQ(dialog.date.wYear, 2025);
  EXPECT_EQ(dialog.date.wMonth, 1);
  EXPECT_EQ(dialog.date.wDay, 2);
  // The value lies above the int maximum of 2147483647, so it survives only if it is read as
  // unsigned.
  EXPECT_EQ(dialog.count, 4000000000u);
  // The blanks typed around the number do not make it invalid.
  EXPECT_EQ(dialog.offset, -5);
  EXPECT_TRUE(driver.Finish().empty());
}

class MissingControlDialog : public CDialog {
 public:
  MissingControlDialog() : CDialog(kSettings) {}
  CString text;

 protected:
  void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, 4321, text); }
};

TEST_F(DialogTest, AnExchangeNamingAControlTheDialogLacksFailsWithAnErrorNamingIt) {
  MissingControlDialog dialog;
  // Starts as TRUE so that FALSE afterwards proves the step ran and the call failed.
  BOOL saved = TRUE;
  // The script does not press OK, which would run the exchange once more; its end cancels the
  // dialog without one, so the error count stays at two.
  driver.ExpectDialog(kSettings, {ui::Call([&] { saved = dialog.UpdateData(TRUE); })});
  dialog.DoModal();
  EXPECT_FALSE(saved);
  const auto errors = driver.Errors();
  ASSERT_EQ(errors.size(), 2u) << "once when the dialog opened, once for UpdateData";
  EXPECT_TRUE(Mentions(errors[1], "the data exchange of dialog 3101 names control 4321, which it does not have"))
      << errors[1];
  EXPECT_TRUE(driver.Records(UiKind::MessageBox).empty());
}

}  // namespace
