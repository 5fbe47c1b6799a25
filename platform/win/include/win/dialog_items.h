// The controls of a dialog (or any window) by their ids: their texts, numbers and messages.  The button
// functions (CheckDlgButton, IsDlgButtonChecked, CheckRadioButton) are in win/button.h.
//
// A missing control gets the Windows answer: 0 (an empty text), FALSE, or nothing done.
#pragma once

#include "win/window.h"

// Copies the control's text into the buffer (at most nMaxCount - 1 bytes and a NUL); answers its length.
UINT GetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPSTR lpString, int nMaxCount);
BOOL SetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPCSTR lpString);
// The control's text as a decimal number (signed with bSigned): blanks around it are allowed, anything else
// in the text, or a number out of the int (unsigned: UINT) range, answers 0 with *lpTranslated FALSE.
UINT GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned);
BOOL SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned);
LRESULT SendDlgItemMessageA(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam);

inline UINT GetDlgItemText(HWND dlg, int id, LPSTR text, int max) { return GetDlgItemTextA(dlg, id, text, max); }
inline BOOL SetDlgItemText(HWND dlg, int id, LPCSTR text) { return SetDlgItemTextA(dlg, id, text); }
inline LRESULT SendDlgItemMessage(HWND dlg, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  return SendDlgItemMessageA(dlg, id, message, wParam, lParam);
}
