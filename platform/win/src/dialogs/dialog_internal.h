// Inside the platform: what the dialog manager keeps of each dialog, and how dialogs are made and run.
#pragma once

#include <optional>
#include <string_view>

#include "win/dialog.h"
#include "win/gdi.h"

namespace win::detail {

constexpr LPCSTR kDialogClass = "#32770";

// A number typed in a control without the blanks (spaces, tabs) around it.
inline std::string_view Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// value * numerator / denominator rounded half away from zero, as MulDiv rounds.
constexpr int Scale(int value, int numerator, int denominator) {
  const long long product = static_cast<long long>(value) * numerator;
  const long long half = denominator / 2;
  return static_cast<int>(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

// The lfHeight of a font of the point size, at 96 pixels an inch.
constexpr LONG FontHeightOfPoints(int pointSize) { return -Scale(pointSize, 96, 72); }

// The template of a module (else of the null module); nothing, with an error of the UI driver naming the number
// and the module, when it is not registered.
std::optional<DialogTemplate> LoadDialogTemplate(HINSTANCE module, UINT id);

// What a dialog is made of and how.
struct DialogMaking {
  const DialogTemplate& source;
  UINT templateId = 0;         // for the UI driver and error texts; 0 for a template given in code
  HWND parent = nullptr;     // a child dialog's parent, a top-level dialog's owner
  CWnd* object = nullptr;    // the class-library object the window is made for and attached to
  LPARAM initParam = 0;      // WM_INITDIALOG's lParam
};

// Makes the dialog's window (hidden) with its font and controls, and sends WM_INITDIALOG; the focus goes to the
// first tab stop when that answers TRUE.  Null (an error of the UI driver naming what failed) when a control
// cannot be made.
HWND MakeDialog(const DialogMaking& making);
// MakeDialog, then shows the dialog if its template says WS_VISIBLE.
HWND MakeModelessDialog(const DialogMaking& making);
// Makes the dialog, runs it modally (the owner disabled meanwhile; with `centre`, centred over the owner unless
// WM_INITDIALOG moved it) and destroys it; EndDialog's result, or -1 when it could not be made.
INT_PTR RunModalDialog(const DialogMaking& making, bool centre);

// Thrown by CDataExchange::Fail, caught by UpdateData.
struct DataExchangeFailure {};

// The dialog manager's handling of a CWnd's key messages for its dialog (PreTranslateMessage).
BOOL PreTranslateDialogKeys(HWND dialog, MSG* msg);

// What the dialog manager keeps of a dialog from its making until WM_NCDESTROY.
struct DialogInfo {
  SIZE baseUnits{};           // of the template's font
  HFONT font = nullptr;       // WM_SETFONT's
  HFONT ownedFont = nullptr;  // the template's font, deleted with the dialog
  UINT defaultId = 0;         // DM_SETDEFID's; 0 while none was set
  HWND savedFocus = nullptr;  // the focus when the dialog was last deactivated
  bool modal = false;
  INT_PTR result = 0;  // EndDialog's
};
void AddDialog(HWND dialog, const DialogInfo& info);
std::optional<DialogInfo> FindDialogInfo(HWND dialog);
void MarkModal(HWND dialog);
// Whether the window is a dialog the dialog manager made (and has not yet destroyed).
bool IsDialog(HWND hwnd);

// The control's WM_GETDLGCODE answer about the key message (null: in general); for a control that answers 0, the
// answer of its standard control class.
UINT DialogCodeOf(HWND control, const MSG* msg);
// Puts the focus on a control as the dialog manager does: an edit's text is selected first.
void FocusControl(HWND control);

}  // namespace win::detail
