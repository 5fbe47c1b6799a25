/*
 * Gives dialogs access to their child controls by id: text, numbers, button states and arbitrary
 * messages. The global functions look the item up with GetDlgItem and do their work by sending it
 * messages; the CWnd methods pass their own window handle to such functions. Numbers travel as
 * text, written with snprintf and read back through ParseNumber. An item that isn't found gives 0
 * or FALSE.
 */
#include "win/dialog_items.h"

#include <cstdio>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/dialog_internal.h"
#include "win/button.h"
#include "win/cstring.h"
#include "win/wnd.h"

namespace {

// A decimal number that is the whole text; none for anything else or a number past `lowest`..`highest`.
bool ParseNumber(std::string_view text, long long lowest, long long highest, long long& value) {
  text = win::detail::Trimmed(text);
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  // Catches blank text and a lone "-", which would otherwise read as 0.
  if (text.empty()) return false;
  long long magnitude = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > highest + 1) return false;  // stops before it could overflow; the bounds decide below
  }
  value = negative ? -magnitude : magnitude;
  // The loop lets the magnitude reach highest + 1, since -2147483648 needs 2147483648, one more
  // than the largest int. Without the minus sign that same magnitude is refused here.
  return value >= lowest && value <= highest;
}

}  // namespace

UINT GetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPSTR lpString, int nMaxCount) {
  if (!lpString || nMaxCount <= 0) return 0;
  // Leaves an empty string for the caller even when the item doesn't exist.
  lpString[0] = '\0';
  HWND item = GetDlgItem(hDlg, nIDDlgItem);
  if (!item) return 0;
  return static_cast<UINT>(
      SendMessageA(item, WM_GETTEXT, static_cast<WPARAM>(nMaxCount), reinterpret_cast<LPARAM>(lpString)));
}

BOOL SetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPCSTR lpString) {
  HWND item = GetDlgItem(hDlg, nIDDlgItem);
  if (!item) return FALSE;
  return SendMessageA(item, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString ? lpString : "")) ? TRUE : FALSE;
}

UINT GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned) {
  // Stays FALSE on each early return, which is how a caller tells a failed read from a real 0.
  if (lpTranslated) *lpTranslated = FALSE;
  HWND item = GetDlgItem(hDlg, nIDDlgItem);
  if (!item) return 0;
  // One more than the text length, for the terminating null.
  std::vector<char> text(static_cast<std::size_t>(GetWindowTextLengthA(item)) + 1);
  const int length =
      static_cast<int>(SendMessageA(item, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
  const long long lowest = bSigned ? std::numeric_limits<int>::min() : 0;
  const long long highest = bSigned ? std::numeric_limits<int>::max() : std::numeric_limits<UINT>::max();
  long long value = 0;
  if (!ParseNumber(std::string_view(text.data(), static_cast<std::size_t>(length)), lowest, highest, value)) return 0;
  if (lpTranslated) *lpTranslated = TRUE;
  // A negative result comes back as its unsigned bit pattern: -1 is returned as 4294967295, and a
  // caller that asked for a signed value casts it to int.
  return static_cast<UINT>(value);
}

BOOL SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned) {
  // Enough for the longest case, "-2147483648", which takes 11 characters and the null.
  char text[16];
  if (bSigned)
    std::snprintf(text, sizeof(text), "%d", static_cast<int>(uValue));
  else
    std::snprintf(text, sizeof(text), "%u", uValue);
  return SetDlgItemTextA(hDlg, nIDDlgItem, text);
}

LRESULT SendDlgItemMessageA(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam) {
  HWND item = GetDlgItem(hDlg, nIDDlgItem);
  return item ? SendMessageA(item, Msg, wParam, lParam) : 0;
}

int CWnd::GetDlgItemText(int nID, LPSTR lpStr, int nMaxCount) const {
  return static_cast<int>(::GetDlgItemTextA(m_hWnd, nID, lpStr, nMaxCount));
}

int CWnd::GetDlgItemText(int nID, CString& rString) const {
  HWND item = ::GetDlgItem(m_hWnd, nID);
  const int length = item ? GetWindowTextLengthA(item) : 0;
  // The extra character makes room for the null that WM_GETTEXT writes; ReleaseBuffer then cuts
  // the string to what was copied. For a missing item the result is the empty string.
  const int copied = static_cast<int>(::GetDlgItemTextA(m_hWnd, nID, rString.GetBufferSetLength(length + 1), length + 1));
  rString.ReleaseBuffer(copied);
  return copied;
}

void CWnd::SetDlgItemText(int nID, LPCSTR lpszString) { ::SetDlgItemTextA(m_hWnd, nID, lpszString); }

UINT CWnd::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const {
  return ::GetDlgItemInt(m_hWnd, nID, lpTrans, bSigned);
}

void CWnd::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned) { ::SetDlgItemInt(m_hWnd, nID, nValue, bSigned); }

LRESULT CWnd::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::SendDlgItemMessageA(m_hWnd, nID, message, wParam, lParam);
}

void CWnd::CheckDlgButton(int nIDButton, UINT nCheck) { ::CheckDlgButton(m_hWnd, nIDButton, nCheck); }

UINT CWnd::IsDlgButtonChecked(int nIDButton) const { return ::IsDlgButtonChecked(m_hWnd, nIDButton); }

void CWnd::CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
  ::CheckRadioButton(m_hWnd, nIDFirstButton, nIDLastButton, nIDCheckButton);
}

int CWnd::GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) {
  // Walks the ids from first to last, so the ids of a group must be consecutive. 0 means that none
  // is checked.
  for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
    if (::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED) return id;
  return 0;
}
