// Dialog data exchange and validation.
#include "win/ddx.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "dialogs/dialog_internal.h"
#include "win/button.h"
#include "win/combobox.h"
#include "win/datetime.h"
#include "win/edit.h"
#include "win/gbk.h"
#include "win/listbox.h"
#include "win/msgbox.h"
#include "win/uidriver.h"

namespace {

// What the user is told when a value is refused.
constexpr const char* kEnterInteger = "请输入一个整数。";
constexpr const char* kEnterPositiveInteger = "请输入一个正整数。";
constexpr const char* kEnterNumber = "请输入一个数。";

// The extra byte is for the terminator GetWindowTextA writes. The second resize cuts to the count
// really copied, so "12" takes 3 bytes and ends as 2.
std::string WindowText(HWND window) {
  std::string text(static_cast<std::size_t>(GetWindowTextLengthA(window)) + 1, '\0');
  text.resize(static_cast<std::size_t>(GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// A whole number that is all of the text (blanks around it allowed) and lies within lowest..highest.
std::optional<long long> ParseWhole(std::string_view text, long long lowest, long long highest) {
  text = win::detail::Trimmed(text);
  const bool negative = !text.empty() && text.front() == '-';
  // Strips one sign only: "-42" goes on as "42" with negative set, "+" alone becomes empty and is
  // refused, and "--5" fails at the second sign in the digit loop.
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  if (text.empty() || text.size() > 19) return std::nullopt;  // 19 digits cannot overflow a long long
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (negative) value = -value;
  if (value < lowest || value > highest) return std::nullopt;
  return value;
}

std::optional<double> ParseReal(std::string_view text) {
  const std::string trimmed(win::detail::Trimmed(text));
  if (trimmed.empty()) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(trimmed.c_str(), &end);
  // strtod stops at the first character it cannot use, so "1.5x" is refused because end is not at
  // the end of the text. The finite test refuses "inf", "nan" and overflows such as "1e999"; "1e3"
  // is accepted as 1000.
  if (end != trimmed.c_str() + trimmed.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::string NumberText(long long value) { return std::to_string(value); }
std::string NumberText(unsigned long long value) { return std::to_string(value); }
std::string NumberText(double value) {
  char text[32];
  // Fifteen significant digits show 0.1 as 0.1 and not 0.10000000000000001. A value that needs
  // more digits comes back slightly changed when it is read again.
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

// Tells the user why the value was refused and fails the exchange.
[[noreturn]] void Refuse(CDataExchange* pDX, const std::string& text) {
  // The box is closed before Fail runs, so the focus Fail sets on the control is not taken away by
  // it.
  MessageBoxA(pDX->m_pDlgWnd ? pDX->m_pDlgWnd->m_hWnd : nullptr, text.c_str(), AfxGetAppName(), MB_OK | MB_ICONEXCLAMATION);
  pDX->Fail();
}

// Names the dialog for error reports: by template id when it is a CDialog with a nonzero one,
// otherwise by its caption, converted from GBK to UTF-8.
std::string DialogName(const CWnd* dialog) {
  const auto* asDialog = dynamic_cast<const CDialog*>(dialog);
  if (asDialog && asDialog->GetTemplateID()) return "dialog " + std::to_string(asDialog->GetTemplateID());
  return "dialog \"" + win::GbkToUtf8(WindowText(dialog ? dialog->m_hWnd : nullptr)) + "\"";
}

// A whole number member: its text in the control, read back within the type's range.
void ExchangeWholeText(CDataExchange* pDX, int nIDC, long long& value, long long lowest, long long highest,
                   const char* refusal) {
  HWND control = pDX->PrepareEditCtrl(nIDC);
  if (!pDX->m_bSaveAndValidate) {
    SetWindowTextA(control, NumberText(value).c_str());
    return;
  }
  // The value is assigned only after a successful parse. Refuse does not return, so a refused text
  // leaves the member as it was and *read is not reached empty.
  const auto read = ParseWhole(WindowText(control), lowest, highest);
  if (!read) Refuse(pDX, refusal);
  value = *read;
}

// Carries the member through a long long so that one function serves all whole types. Callers pass
// bounds the member's type can hold, so casting a value that was read back loses nothing.
template <typename Whole>
void ExchangeWhole(CDataExchange* pDX, int nIDC, Whole& member, long long lowest, long long highest,
                   const char* refusal) {
  long long value = static_cast<long long>(member);
  ExchangeWholeText(pDX, nIDC, value, lowest, highest, refusal);
  member = static_cast<Whole>(value);
}

// Both bounds are allowed: with 1..10, 10 passes and 11 is refused. The value has usually been
// stored by the DDX call before it, so a refusal here does not restore the member. Callers name
// Number explicitly because NumberText has no exact overload for int, long or UINT and the choice
// would be ambiguous.
template <typename Number>
void CheckRange(CDataExchange* pDX, Number value, Number minVal, Number maxVal, const char* kind) {
  if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) return;
  Refuse(pDX, "请输入一个介于 " + NumberText(minVal) + " 和 " + NumberText(maxVal) + " 之间的" + kind + "。");
}

// The text of a list's item, by the list's own text-length and text messages.
std::string ItemText(HWND control, int index, UINT lengthMessage, UINT textMessage) {
  const LRESULT length = SendMessageA(control, lengthMessage, static_cast<WPARAM>(index), 0);
  // A negative length is the list's error answer, for instance for an index it does not have.
  if (length < 0) return {};
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  SendMessageA(control, textMessage, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  // Cuts at the terminator, since the length message may report more than the text needs.
  text.resize(std::char_traits<char>::length(text.c_str()));
  return text;
}

// The index goes through unchanged: -1 means no selection when reading and clears the selection
// when showing.
void ExchangeIndex(CDataExchange* pDX, int nIDC, int& index, UINT getMessage, UINT setMessage) {
  HWND control = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate)
    index = static_cast<int>(SendMessageA(control, getMessage, 0, 0));
  else
    SendMessageA(control, setMessage, static_cast<WPARAM>(index), 0);
}

// The all-zero time stands for "no date" in DDX_DateTimeCtrl. The weekday is not looked at.
bool IsAllZero(const SYSTEMTIME& time) {
  return time.wYear == 0 && time.wMonth == 0 && time.wDay == 0 && time.wHour == 0 && time.wMinute == 0 &&
         time.wSecond == 0 && time.wMilliseconds == 0;
}

}  // namespace

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

HWND CDataExchange::PrepareCtrl(int nIDC) {
  HWND control = m_pDlgWnd ? ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC) : nullptr;
  // Remembered for Fail and for DDV_MaxChars, which act on the control prepared last. For a
  // missing control it becomes null, so Fail moves no focus.
  m_hWndLastControl = control;
  m_bEditLastControl = FALSE;
  if (!control) {
    win::UiDriver::Instance().ReportError("the data exchange of " + DialogName(m_pDlgWnd) + " names control " +
                                          std::to_string(nIDC) + ", which it does not have");
    // Throws, so callers can use the returned handle without testing it.
    Fail();
  }
  return control;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC) {
  HWND control = PrepareCtrl(nIDC);
  // Must follow PrepareCtrl, which clears the flag.
  m_bEditLastControl = TRUE;
  return control;
}

void CDataExchange::Fail() {
  // Only a save moves the focus, to the control the user has to correct; for an edit field the
  // whole text is selected so that typing replaces it. The exception is thrown in both directions
  // and is caught by CDialog::UpdateData.
  if (m_bSaveAndValidate && m_hWndLastControl && IsWindow(m_hWndLastControl)) {
    if (m_bEditLastControl) SendMessageA(m_hWndLastControl, EM_SETSEL, 0, -1);
    SetFocus(m_hWndLastControl);
  }
  throw win::detail::DataExchangeFailure{};
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
  HWND control = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate)
    value = CString(WindowText(control).c_str());
  else
    SetWindowTextA(control, value);
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) {
  ExchangeWhole(pDX, nIDC, value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), kEnterInteger);
}

void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) {
  ExchangeWhole(pDX, nIDC, value, 0, std::numeric_limits<UINT>::max(), kEnterPositiveInteger);
}

void DDX_Text(CDataExchange* pDX, int nIDC, long& value) {
  // The bounds are LONG's, so they decide what is accepted even where long is wider.
  ExchangeWhole(pDX, nIDC, value, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max(), kEnterInteger);
}

void DDX_Text(CDataExchange* pDX, int nIDC, double& value) {
  HWND control = pDX->PrepareEditCtrl(nIDC);
  if (!pDX->m_bSaveAndValidate) {
    SetWindowTextA(control, NumberText(value).c_str());
    return;
  }
  const auto read = ParseReal(WindowText(control));
  if (!read) Refuse(pDX, kEnterNumber);
  value = *read;
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
  HWND control = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    value = static_cast<int>(SendMessageA(control, BM_GETCHECK, 0, 0));
    return;
  }
  // Puts the member itself right as well: a value of 7 becomes BST_UNCHECKED before it is shown.
  if (value < 0 || value > static_cast<int>(BST_INDETERMINATE)) value = BST_UNCHECKED;
  SendMessageA(control, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

// nIDC names the first radio button of a group, and value is the position of the checked one among
// the group's radio buttons. Other controls in between are not counted: with radio, label, radio,
// value 1 means the last.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
  HWND control = pDX->PrepareCtrl(nIDC);
  // Stays -1 when no button of the group is checked.
  if (pDX->m_bSaveAndValidate) value = -1;
  int index = 0;
  do {
    if (win::detail::DialogCodeOf(control, nullptr) & DLGC_RADIOBUTTON) {
      if (!pDX->m_bSaveAndValidate)
        SendMessageA(control, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
      else if (SendMessageA(control, BM_GETCHECK, 0, 0) == BST_CHECKED)
        value = index;
      ++index;
    }
    // The WS_GROUP test comes after the step, because the first control usually carries that style
    // itself and would end the walk at once; the next one that has it begins another group.
    control = GetWindow(control, GW_HWNDNEXT);
  } while (control && !(GetWindowLongA(control, GWL_STYLE) & WS_GROUP));
}

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index) { ExchangeIndex(pDX, nIDC, index, CB_GETCURSEL, CB_SETCURSEL); }

void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index) { ExchangeIndex(pDX, nIDC, index, LB_GETCURSEL, LB_SETCURSEL); }

void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value) {
  HWND control = pDX->PrepareCtrl(nIDC);
  if (!pDX->m_bSaveAndValidate) {
    // CB_SELECTSTRING searches from the top for an item that begins with the text, ignoring case,
    // so "ab" can select "abc".
    if (SendMessageA(control, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.GetString())) == CB_ERR)
      SetWindowTextA(control, value);  // no such item: the field shows the text (a drop-down list refuses it)
    return;
  }
  std::string text = WindowText(control);
  // An empty field falls back on the text of the selected item, if there is one.
  if (text.empty()) {
    const auto selected = static_cast<int>(SendMessageA(control, CB_GETCURSEL, 0, 0));
    if (selected >= 0) text = ItemText(control, selected, CB_GETLBTEXTLEN, CB_GETLBTEXT);
  }
  value = CString(text.c_str());
}

void DDX_LBString(CDataExchange* pDX, int nIDC, CString& value) {
  HWND control = pDX->PrepareCtrl(nIDC);
  if (!pDX->m_bSaveAndValidate) {
    // Matches by beginning as well. The result is ignored: when no item matches, the selection
    // stays as it was.
    SendMessageA(control, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.GetString()));
    return;
  }
  const auto selected = static_cast<int>(SendMessageA(control, LB_GETCURSEL, 0, 0));
  // No selection gives an empty string. The temporary from ItemText lives until the statement
  // ends, so its pointer is good while the CString is built.
  value = CString(selected >= 0 ? ItemText(control, selected, LB_GETTEXTLEN, LB_GETTEXT).c_str() : "");
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
  // The exchange runs at every UpdateData, but attaching is needed once. Returning here also
  // leaves the last prepared control unchanged.
  if (rControl.m_hWnd) return;
  HWND control = pDX->PrepareCtrl(nIDC);
  if (rControl.SubclassWindow(control)) return;
  win::UiDriver::Instance().ReportError("the data exchange of " + DialogName(pDX->m_pDlgWnd) + " cannot attach an object to control " +
                                        std::to_string(nIDC) + ", which has one already");
  pDX->Fail();
}

void DDX_DateTimeCtrl(CDataExchange* pDX, int nIDC, SYSTEMTIME& value) {
  HWND control = pDX->PrepareCtrl(nIDC);
  if (!pDX->m_bSaveAndValidate) {
    const DWORD kind = IsAllZero(value) ? GDT_NONE : GDT_VALID;
    SendMessageA(control, DTM_SETSYSTEMTIME, kind, reinterpret_cast<LPARAM>(&value));
    return;
  }
  SYSTEMTIME shown{};
  // Any answer but GDT_VALID is stored as the all-zero time, which shows as "no date" the next
  // time round.
  value = SendMessageA(control, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&shown)) == GDT_VALID ? shown : SYSTEMTIME{};
}

void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars) {
  // When showing, the limit is set on the edit field itself. It goes to the control prepared last,
  // so the call must directly follow the DDX_Text of the same field.
  if (!pDX->m_bSaveAndValidate) {
    if (pDX->m_hWndLastControl && pDX->m_bEditLastControl)
      SendMessageA(pDX->m_hWndLastControl, EM_LIMITTEXT, static_cast<WPARAM>(nChars), 0);
    return;
  }
  if (value.GetLength() > nChars) Refuse(pDX, "请输入不超过 " + std::to_string(nChars) + " 个字符。");
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) {
  CheckRange<long long>(pDX, value, minVal, maxVal, "整数");
}

void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal) {
  // Widened to an unsigned type, which also picks the unsigned NumberText for the bounds in the
  // message.
  CheckRange<unsigned long long>(pDX, value, minVal, maxVal, "整数");
}

void DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal) {
  CheckRange<long long>(pDX, value, minVal, maxVal, "整数");
}

void DDV_MinMaxDouble(CDataExchange* pDX, const double& value, double minVal, double maxVal) {
  // The bounds in the message are rounded to 15 digits, while the comparison uses the full values.
  CheckRange<double>(pDX, value, minVal, maxVal, "数");
}
