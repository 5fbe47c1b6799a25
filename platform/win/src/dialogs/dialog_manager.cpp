// The dialog manager: what it keeps of each dialog, its default handling of a dialog's messages, the dialog
// keys and the Tab order.
#include <strings.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "dialogs/dialog_internal.h"
#include "windows/window_registry.h"
#include "win/button.h"
#include "win/combobox.h"
#include "win/edit.h"
#include "win/modal.h"
#include "win/msgbox.h"

namespace win::detail {
namespace {

// Keeps an entry for each dialog in a table behind a mutex, and gives dialogs their default
// message handling, keyboard handling and focus order. A key message comes through
// PreTranslateDialogKeys to IsDialogMessageA, where HandleDialogKey turns Tab, Escape and Enter
// into messages to the dialog unless the focused control claims the key; other messages are
// dispatched there. DefDlgProcA answers those messages from the table and from the controls'
// WM_GETDLGCODE answers. A dialog has to be added before its font, default button or result can be
// stored, and its entry goes with WM_NCDESTROY.
class DialogTable {
 public:
  static DialogTable& Instance() {
    static auto* table = new DialogTable;  // dialogs may still be destroyed while the process exits
    return *table;
  }

  void Add(HWND dialog, DialogInfo info) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_dialogs, [](const auto& entry) { return !IsWindow(entry.first); });  // any that went unseen
    // Window handles can be used again, so an entry left under the same value is replaced whole.
    m_dialogs.insert_or_assign(dialog, info);
  }

  // Hands back a copy, so the caller can delete the font after the lock is released.
  std::optional<DialogInfo> Remove(HWND dialog) {
    std::lock_guard lock(m_mutex);
    const auto it = m_dialogs.find(dialog);
    if (it == m_dialogs.end()) return std::nullopt;
    const DialogInfo info = it->second;
    m_dialogs.erase(it);
    return info;
  }

  // The change runs with the mutex held, and the mutex is not recursive: it must not send messages
  // or call the table, or a handler that comes back here would deadlock. False when the dialog is
  // unknown.
  template <typename Change>
  bool Modify(HWND dialog, Change change) {
    std::lock_guard lock(m_mutex);
    const auto it = m_dialogs.find(dialog);
    if (it == m_dialogs.end()) return false;
    change(it->second);
    return true;
  }

  // The answer is a copy, so callers can send messages without holding the lock; changes to it do
  // not reach the table.
  std::optional<DialogInfo> Find(HWND dialog) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_dialogs.find(dialog);
    if (it == m_dialogs.end()) return std::nullopt;
    return it->second;
  }

 private:
  mutable std::mutex m_mutex;
  std::map<HWND, DialogInfo> m_dialogs;
};

// Both ends belong to the range, so character and system key messages pass PreTranslateDialogKeys
// along with WM_KEYDOWN.
constexpr UINT kKeyFirst = WM_KEYDOWN;
constexpr UINT kKeyLast = 0x0109;

// The name stays empty when the registry has no record to show, and then no standard class
// matches.
std::string ClassNameOf(HWND hwnd) {
  std::string name;
  WindowRegistry::Instance().Inspect(hwnd, [&](const WindowRecord& record) { name = record.className; });
  return name;
}

bool IsClass(const std::string& name, LPCSTR className) { return strcasecmp(name.c_str(), className) == 0; }

UINT ButtonCode(DWORD style) {
  // The button type is a number, not a set of flags: BS_AUTORADIOBUTTON is 9 and has the bit of
  // BS_DEFPUSHBUTTON, 1, so testing that bit alone would take a radio button for a default button.
  switch (style & BS_TYPEMASK) {
    case BS_PUSHBUTTON:
    case BS_PUSHBOX:
    case BS_USERBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_GROUPBOX: return DLGC_STATIC;
    default: return DLGC_BUTTON;
  }
}

constexpr UINT kEditCode = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
constexpr UINT kListCode = DLGC_WANTCHARS | DLGC_WANTARROWS;

// What the standard controls answer to WM_GETDLGCODE, for a control that answered 0 itself.  `key`: the key
// being asked about, 0 for none.
UINT StandardDialogCode(HWND control, int key) {
  const std::string name = ClassNameOf(control);
  const DWORD style = static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE));
  if (IsClass(name, WC_BUTTON)) return ButtonCode(style);
  if (IsClass(name, "Static")) return DLGC_STATIC;
  if (IsClass(name, WC_EDIT) || strncasecmp(name.c_str(), "RichEdit", 8) == 0) {
    // Enter stays in the edit only if it is multiline and has ES_WANTRETURN; otherwise it presses
    // the default button. DLGC_WANTALLKEYS is the same bit as DLGC_WANTMESSAGE, which
    // HandleDialogKey tests.
    const bool keepsEnter = (style & ES_MULTILINE) && (style & ES_WANTRETURN) && key == VK_RETURN;
    return kEditCode | (keepsEnter ? DLGC_WANTALLKEYS : 0);
  }
  if (IsClass(name, WC_COMBOBOX)) {
    // While the list is open, Enter and Escape belong to the combo box and close the list, not the
    // dialog. The control is asked only for these two keys.
    const bool closesList = (key == VK_RETURN || key == VK_ESCAPE) && SendMessageA(control, CB_GETDROPPEDSTATE, 0, 0);
    return kListCode | (closesList ? DLGC_WANTALLKEYS : 0);
  }
  for (LPCSTR listLike : {"ListBox", "SysTreeView32", "SysListView32", "SysDateTimePick32", "SysTabControl32"})
    if (IsClass(name, listLike)) return kListCode;
  return 0;
}

// The dialogs that a DS_CONTROL child dialog's keys act for: its parent dialog's (and so on up).
HWND KeyDestination(HWND dialog) {
  // Escape in a page inside a dialog thus sends IDCANCEL to the outer dialog. The climb stops at a
  // parent that is not in the table.
  while (GetWindowLongA(dialog, GWL_STYLE) & DS_CONTROL) {
    HWND parent = GetParent(dialog);
    if (!parent || !IsDialog(parent)) break;
    dialog = parent;
  }
  return dialog;
}

// The control may be null, as when Escape is pressed in a dialog without an IDCANCEL button; the
// command is sent all the same.
void SendCommand(HWND dialog, int id, HWND control) {
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

// Enter: the push button with the focus, else the default button (unless it is disabled), else IDOK.
void PressDefault(HWND dialog) {
  HWND focus = GetFocus();
  // A focused check box or radio button has neither flag, so Enter there goes on to the default
  // button.
  if (focus && IsChild(dialog, focus) && (DialogCodeOf(focus, nullptr) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
    return SendCommand(dialog, GetDlgCtrlID(focus), focus);
  // Asked by message, so that a dialog procedure can answer in place of the table.
  const auto defaultId = static_cast<DWORD>(SendMessageA(dialog, DM_GETDEFID, 0, 0));
  if (HIWORD(defaultId) != DC_HASDEFID) return SendCommand(dialog, IDOK, GetDlgItem(dialog, IDOK));
  HWND button = GetDlgItem(dialog, LOWORD(defaultId));
  // An id without a control still sends its command; a disabled button swallows the key.
  if (!button || IsWindowEnabled(button)) SendCommand(dialog, LOWORD(defaultId), button);
}

// Carries out a dialog key that the control with the focus does not want; false for any other key.
bool HandleDialogKey(HWND dialog, const MSG& msg) {
  const UINT code = DialogCodeOf(msg.hwnd, &msg);
  // IsDialogMessageA then dispatches the key to the control.
  if (code & DLGC_WANTMESSAGE) return false;
  switch (msg.wParam) {
    case VK_TAB:
      if (code & DLGC_WANTTAB) return false;
      // A negative key state means that Shift is held, which asks for the previous control. The 0
      // in lParam marks wParam as a direction and not a window.
      SendMessageA(dialog, WM_NEXTDLGCTL, GetKeyState(VK_SHIFT) < 0 ? 1 : 0, 0);
      return true;
    case VK_ESCAPE: SendCommand(dialog, IDCANCEL, GetDlgItem(dialog, IDCANCEL)); return true;
    case VK_RETURN: PressDefault(dialog); return true;
    default: return false;
  }
}

// Every control of the dialog in Tab order: children in z-order, the controls of DS_CONTROL child dialogs
// (WS_EX_CONTROLPARENT) in their place; child dialogs that are hidden or disabled are left out.
void CollectControls(HWND parent, std::vector<HWND>& controls) {
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!(GetWindowLongA(child, GWL_EXSTYLE) & WS_EX_CONTROLPARENT)) {
      controls.push_back(child);
      continue;
    }
    const DWORD style = static_cast<DWORD>(GetWindowLongA(child, GWL_STYLE));
    // The controls of a hidden page can still have WS_VISIBLE themselves, so IsTabStop could not
    // tell that they are out of sight; the page has to be tested here.
    if ((style & WS_VISIBLE) && !(style & WS_DISABLED)) CollectControls(child, controls);
  }
}

bool IsTabStop(HWND control) {
  const DWORD style = static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE));
  return (style & (WS_TABSTOP | WS_VISIBLE | WS_DISABLED)) == (WS_TABSTOP | WS_VISIBLE);
}

// The brush is not deleted here: it belongs to the handler that answered or to the system.
HBRUSH DialogBackground(HWND dialog, HDC dc) {
  const LRESULT brush = SendMessageA(dialog, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(dialog));
  return brush ? reinterpret_cast<HBRUSH>(brush) : GetSysColorBrush(COLOR_BTNFACE);
}

LRESULT EraseBackground(HWND dialog, HDC dc) {
  RECT client{};
  GetClientRect(dialog, &client);
  FillRect(dc, &client, DialogBackground(dialog, dc));
  return TRUE;
}

// The dialog's default button: the one DM_SETDEFID set, else its first BS_DEFPUSHBUTTON.
LRESULT DefaultIdOf(HWND dialog) {
  const auto info = DialogTable::Instance().Find(dialog);
  // The id lies in the low word and the mark DC_HASDEFID in the high word, so callers can tell an
  // answer from the plain 0 for no default button.
  if (info && info->defaultId) return MAKELONG(info->defaultId, DC_HASDEFID);
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if (DialogCodeOf(child, nullptr) & DLGC_DEFPUSHBUTTON) return MAKELONG(GetDlgCtrlID(child), DC_HASDEFID);
  return 0;
}

// The old default button loses the default look, the new one gets it.
void SetDefaultId(HWND dialog, UINT id) {
  // Read before the new id is stored, or DefaultIdOf would already name the new button. With OK as
  // default and id 5 set, OK gets BS_PUSHBUTTON, button 5 gets BS_DEFPUSHBUTTON, and then 5 is
  // stored.
  const auto previous = static_cast<DWORD>(DefaultIdOf(dialog));
  if (HIWORD(previous) == DC_HASDEFID) {
    HWND old = GetDlgItem(dialog, LOWORD(previous));
    if (old && (DialogCodeOf(old, nullptr) & DLGC_DEFPUSHBUTTON)) SendMessageA(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  }
  HWND button = GetDlgItem(dialog, static_cast<int>(id));
  if (button && (DialogCodeOf(button, nullptr) & DLGC_UNDEFPUSHBUTTON))
    SendMessageA(button, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  // Storing 0 makes DefaultIdOf search the button styles again.
  DialogTable::Instance().Modify(dialog, [&](DialogInfo& info) { info.defaultId = id; });
}

// IsChild is false for the dialog itself, so focus on the dialog window counts as no control.
HWND FocusWithin(HWND dialog) {
  HWND focus = GetFocus();
  return focus && IsChild(dialog, focus) ? focus : nullptr;
}

// When the focus is already elsewhere, the control saved earlier is kept.
void SaveFocus(HWND dialog) {
  if (HWND focus = FocusWithin(dialog))
    DialogTable::Instance().Modify(dialog, [&](DialogInfo& info) { info.savedFocus = focus; });
}

// The control that had the focus when the dialog was last left, else the first tab stop.
void RestoreFocus(HWND dialog) {
  const auto info = DialogTable::Instance().Find(dialog);
  HWND saved = info ? info->savedFocus : nullptr;
  // The saved control may have been destroyed, hidden or disabled since the dialog was left.
  if (saved && IsChild(dialog, saved) && IsWindowVisible(saved) && IsWindowEnabled(saved)) {
    // Plain SetFocus and not FocusControl, so an edit keeps its caret and selection when the user
    // comes back.
    SetFocus(saved);
    return;
  }
  if (HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE)) FocusControl(first);
}

void MoveFocus(HWND dialog, WPARAM wParam, LPARAM lParam) {
  // A nonzero low word of lParam makes wParam the control to go to; otherwise wParam is the
  // direction, nonzero for backwards.
  HWND target = LOWORD(lParam) ? reinterpret_cast<HWND>(wParam)
                                : GetNextDlgTabItem(dialog, FocusWithin(dialog), wParam ? TRUE : FALSE);
  if (target && IsChild(dialog, target)) FocusControl(target);
}

void Forget(HWND dialog) {
  // The entry goes first, so that no lookup can still find the font once it is deleted.
  const auto info = DialogTable::Instance().Remove(dialog);
  if (info && info->ownedFont) DeleteObject(info->ownedFont);
}

}  // namespace

void AddDialog(HWND dialog, const DialogInfo& info) { DialogTable::Instance().Add(dialog, info); }

std::optional<DialogInfo> FindDialogInfo(HWND dialog) { return DialogTable::Instance().Find(dialog); }

void MarkModal(HWND dialog) {
  DialogTable::Instance().Modify(dialog, [](DialogInfo& info) { info.modal = true; });
}

bool IsDialog(HWND hwnd) { return hwnd && IsWindow(hwnd) && DialogTable::Instance().Find(hwnd).has_value(); }

UINT DialogCodeOf(HWND control, const MSG* msg) {
  const WPARAM key = msg ? msg->wParam : 0;
  if (const auto code = static_cast<UINT>(SendMessageA(control, WM_GETDLGCODE, key, reinterpret_cast<LPARAM>(msg))))
    return code;
  // Only in WM_KEYDOWN is wParam a virtual key; in a character message it is a character code and
  // must not be compared with VK_RETURN or VK_ESCAPE.
  return StandardDialogCode(control, msg && msg->message == WM_KEYDOWN ? static_cast<int>(key) : 0);
}

void FocusControl(HWND control) {
  // From 0 to -1 selects the whole text, so typing replaces it.
  if (DialogCodeOf(control, nullptr) & DLGC_HASSETSEL) SendMessageA(control, EM_SETSEL, 0, -1);
  SetFocus(control);
}

BOOL PreTranslateDialogKeys(HWND dialog, MSG* msg) {
  // TRUE means that IsDialogMessageA has already dealt with the message, so it must not be
  // dispatched again.
  if (!msg || msg->message < kKeyFirst || msg->message > kKeyLast) return FALSE;
  return IsDialogMessageA(dialog, msg);
}

}  // namespace win::detail

using win::detail::DialogTable;

LRESULT DefDlgProcA(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam) {
  switch (Msg) {
    case WM_ERASEBKGND: return win::detail::EraseBackground(hDlg, reinterpret_cast<HDC>(wParam));
    case WM_SETFONT:
      // Only remembered for WM_GETFONT; a font set this way is not deleted with the dialog, unlike
      // ownedFont.
      DialogTable::Instance().Modify(hDlg, [&](win::detail::DialogInfo& info) { info.font = reinterpret_cast<HFONT>(wParam); });
      return 0;
    case WM_GETFONT: {
      const auto info = DialogTable::Instance().Find(hDlg);
      return info ? reinterpret_cast<LRESULT>(info->font) : 0;
    }
    case WM_CLOSE:
      // Closing becomes a Cancel command, and it is left to the dialog what to do with it. It is
      // posted, so it is handled after WM_CLOSE has returned.
      PostMessageA(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(hDlg, IDCANCEL)));
      return 0;
    case DM_GETDEFID: return win::detail::DefaultIdOf(hDlg);
    case DM_SETDEFID: win::detail::SetDefaultId(hDlg, static_cast<UINT>(wParam)); return TRUE;
    case WM_NEXTDLGCTL: win::detail::MoveFocus(hDlg, wParam, lParam); return 0;
    case WM_ACTIVATE:
      // The high word is nonzero for a minimised window, where the focus is left alone; a focus
      // already on a control inside is kept too.
      if (LOWORD(wParam) == WA_INACTIVE)
        win::detail::SaveFocus(hDlg);
      else if (!HIWORD(wParam) && !win::detail::FocusWithin(hDlg))
        win::detail::RestoreFocus(hDlg);
      return 0;
    // The dialog window does not keep the focus itself but passes it on to a control.
    case WM_SETFOCUS: win::detail::RestoreFocus(hDlg); return 0;
    case WM_NCDESTROY: win::detail::Forget(hDlg); return DefWindowProcA(hDlg, Msg, wParam, lParam);
    default: return DefWindowProcA(hDlg, Msg, wParam, lParam);
  }
}

BOOL IsDialogMessageA(HWND hDlg, LPMSG lpMsg) {
  if (!hDlg || !lpMsg || !lpMsg->hwnd) return FALSE;
  if (lpMsg->hwnd != hDlg && !IsChild(hDlg, lpMsg->hwnd)) return FALSE;
  // The message's own window decides whether the key is wanted, while the resulting command goes
  // to the outermost dialog that KeyDestination finds.
  if (lpMsg->message == WM_KEYDOWN && win::detail::HandleDialogKey(win::detail::KeyDestination(hDlg), *lpMsg))
    return TRUE;
  TranslateMessage(lpMsg);
  DispatchMessageA(lpMsg);
  return TRUE;
}

HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
  std::vector<HWND> controls;
  win::detail::CollectControls(hDlg, controls);
  const auto count = static_cast<std::ptrdiff_t>(controls.size());
  const auto found = std::find(controls.begin(), controls.end(), hCtl);
  // Without a control to start from, the walk starts just before the first (or after the last).
  std::ptrdiff_t position = found != controls.end() ? found - controls.begin() : (bPrevious ? 0 : -1);
  // The last step comes back to the starting control, which is therefore the answer when it is the
  // only tab stop. With no controls the loop does not run, and nothing is divided by zero.
  for (std::ptrdiff_t step = 1; step <= count; ++step) {
    // The remainder of a negative number is negative, hence the added count: back from 0 among 3
    // controls, -1 becomes 2; forward from 2, 3 becomes 0.
    const std::ptrdiff_t index = ((position + (bPrevious ? -step : step)) % count + count) % count;
    if (win::detail::IsTabStop(controls[static_cast<std::size_t>(index)])) return controls[static_cast<std::size_t>(index)];
  }
  return nullptr;
}

BOOL EndDialog(HWND hDlg, INT_PTR nResult) {
  bool modal = false;
  const bool known = DialogTable::Instance().Modify(hDlg, [&](win::detail::DialogInfo& info) {
    // Stored even when a loop is found, because RunModalDialog reads it here if the dialog ends
    // during WM_INITDIALOG.
    info.result = nResult;
    modal = info.modal;
  });
  if (!known) return FALSE;
  // The dialog is not destroyed here: RunModalDialog does that once its loop has ended, and a
  // modeless dialog is merely hidden. This runs outside Modify, as ShowWindow sends messages that
  // may need the table.
  if (win::ModalLoop* loop = win::ModalLoop::Of(hDlg))
    loop->End(nResult);
  else if (!modal)
    ShowWindow(hDlg, SW_HIDE);
  return TRUE;
}

BOOL MapDialogRect(HWND hDlg, LPRECT lpRect) {
  const auto info = DialogTable::Instance().Find(hDlg);
  // The rectangle is left as it was when the dialog is unknown.
  if (!info || !lpRect) return FALSE;
  using win::detail::Scale;
  *lpRect = RECT{Scale(lpRect->left, info->baseUnits.cx, 4), Scale(lpRect->top, info->baseUnits.cy, 8),
                 Scale(lpRect->right, info->baseUnits.cx, 4), Scale(lpRect->bottom, info->baseUnits.cy, 8)};
  return TRUE;
}

LONG GetDialogBaseUnits() {
  // These are the units of a default template; a dialog with another font has its own, which
  // MapDialogRect uses. Width is in the low word, height in the high word.
  const SIZE units = win::DialogBaseUnits(win::DialogTemplate{});
  return static_cast<LONG>(MAKELONG(units.cx, units.cy));
}
