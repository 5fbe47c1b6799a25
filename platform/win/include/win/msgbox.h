// Message boxes: MessageBoxA, the class library's AfxMessageBox, and a message box with the caller's own
// button texts (what the host's message box with custom buttons stands on).
//
// A message box is a real modal window: an icon, the text and a row of buttons, owned by the window given (which
// is disabled while the box is up), run in a modal loop (win/modal.h) and answered through the UI driver
// (win/uidriver.h): a script presses one of its buttons (ui::Press(IDYES)), a key (Enter presses the default
// button, Esc the Cancel button where there is one, or OK in a box with OK alone; a letter marked with '&' in a
// button's text presses it), or, unscripted, the default button answers.  Each box is recorded with its
// caption, text, type, buttons and answer.
#pragma once

#include <span>
#include <string>

#include "win/window.h"

// Buttons, icons and the default button of MessageBox's uType.
constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
constexpr UINT MB_CANCELTRYCONTINUE = 0x00000006;
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONASTERISK = 0x00000040;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_DEFBUTTON1 = 0x00000000;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;
constexpr UINT MB_DEFBUTTON3 = 0x00000200;
constexpr UINT MB_DEFBUTTON4 = 0x00000300;
constexpr UINT MB_APPLMODAL = 0x00000000;
constexpr UINT MB_SYSTEMMODAL = 0x00001000;
constexpr UINT MB_TASKMODAL = 0x00002000;
constexpr UINT MB_SETFOREGROUND = 0x00010000;
constexpr UINT MB_TOPMOST = 0x00040000;
constexpr UINT MB_TYPEMASK = 0x0000000F;
constexpr UINT MB_ICONMASK = 0x000000F0;
constexpr UINT MB_DEFMASK = 0x00000F00;

// Answers: the ids of the buttons (and of a dialog's OK and Cancel buttons).
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int IDCLOSE = 8;
constexpr int IDHELP = 9;
constexpr int IDTRYAGAIN = 10;
constexpr int IDCONTINUE = 11;

// The id of the button pressed; 0 for a type with no such buttons (MB_TYPEMASK above 6) or when WM_QUIT ended
// the box.  A null caption is
// "错误", as on a Chinese system.
int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);
inline int MessageBox(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
  return MessageBoxA(hWnd, lpText, lpCaption, uType);
}

// The class library's message box: owned by no window, captioned with the program's name (AfxGetAppName).
// nIDHelp is accepted and ignored.
int AfxMessageBox(LPCSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
// The program's name; the host sets it once at the start (win::SetAppName), the text is valid until it is set
// again.  Empty at first.
LPCSTR AfxGetAppName();

namespace win {

void SetAppName(std::string gbkName);

// The ids of the buttons of MessageBoxWithButtons, in order from kFirstCustomButton; a script presses one with
// ui::Press(kFirstCustomButton + index).
constexpr int kFirstCustomButton = 1001;

// A message box with the caller's own button texts, left to right.  uType gives the icon and the default button
// (MB_DEFBUTTONn; the first when there are fewer); its button bits are ignored.  Esc presses nothing.  Returns
// the index of the button pressed; -1 when there are no buttons (nothing is shown) or WM_QUIT ended the box.
int MessageBoxWithButtons(HWND owner, LPCSTR text, LPCSTR caption, UINT uType, std::span<const std::string> buttons);

}  // namespace win
