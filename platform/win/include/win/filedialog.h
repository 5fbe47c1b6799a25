// The open and save file dialogs: GetOpenFileNameA / GetSaveFileNameA with OPENFILENAME, and the class
// library's CFileDialog.
//
// There is no dialog to look at: the UI driver (win/uidriver.h) answers with the file(s) a script gives
// (ExpectOpenFile, ExpectSaveFile) or, unscripted, cancels.  What a user could not have chosen is refused with a
// driver error and the dialog returns FALSE: a file that does not exist under OFN_FILEMUSTEXIST, a folder that
// does not exist under OFN_PATHMUSTEXIST, several files without OFN_ALLOWMULTISELECT, or files from different
// folders.  A name without an extension gets the default extension (its first three characters; a default with
// a wildcard or a dot in it is left out).  Saving over an existing file with OFN_OVERWRITEPROMPT asks with a
// Yes/No message box (default No), which a script answers like any other; No cancels.
//
// The answer is written as Windows writes it: one file as its full path; several (OFN_ALLOWMULTISELECT) as the
// folder, a NUL, each file name followed by a NUL, and a second NUL at the end.  nFileOffset and
// nFileExtension point into it (nFileExtension is 0 for several files or a name without extension); a buffer
// too small gets the size it needs in its first two bytes, and FNERR_BUFFERTOOSMALL.  Old-style (non-explorer)
// lists with spaces are not made: OFN_EXPLORER is taken as always set.
#pragma once

#include "win/cstring.h"
#include "win/dialog.h"

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_SHOWHELP = 0x00000010;
constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
constexpr DWORD OFN_ENABLETEMPLATE = 0x00000040;
constexpr DWORD OFN_NOVALIDATE = 0x00000100;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_EXTENSIONDIFFERENT = 0x00000400;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_CREATEPROMPT = 0x00002000;
constexpr DWORD OFN_SHAREAWARE = 0x00004000;
constexpr DWORD OFN_NOREADONLYRETURN = 0x00008000;
constexpr DWORD OFN_NOTESTFILECREATE = 0x00010000;
constexpr DWORD OFN_EXPLORER = 0x00080000;
constexpr DWORD OFN_NODEREFERENCELINKS = 0x00100000;
constexpr DWORD OFN_LONGNAMES = 0x00200000;
constexpr DWORD OFN_ENABLESIZING = 0x00800000;

// CommDlgExtendedError.
constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
constexpr DWORD CDERR_INITIALIZATION = 0x0002;
constexpr DWORD FNERR_INVALIDFILENAME = 0x3002;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

using LPOFNHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAMEA {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCSTR lpstrFilter;  // pairs of NUL-ended texts (a name, its patterns), ended by an empty text
  LPSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;
  LPSTR lpstrFile;  // the initial file name in, the answer out
  DWORD nMaxFile;
  LPSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCSTR lpstrInitialDir;
  LPCSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCSTR lpstrDefExt;
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;
  LPCSTR lpTemplateName;
  void* pvReserved;
  DWORD dwReserved;
  DWORD FlagsEx;
};
using OPENFILENAME = OPENFILENAMEA;
using LPOPENFILENAMEA = OPENFILENAMEA*;

// TRUE with the answer written; FALSE when cancelled or refused (CommDlgExtendedError tells which: 0 for a
// cancel).
BOOL GetOpenFileNameA(LPOPENFILENAMEA lpofn);
BOOL GetSaveFileNameA(LPOPENFILENAMEA lpofn);
// The error of the calling thread's last file dialog; 0 when it was cancelled or succeeded.
DWORD CommDlgExtendedError();

inline BOOL GetOpenFileName(LPOPENFILENAMEA ofn) { return GetOpenFileNameA(ofn); }
inline BOOL GetSaveFileName(LPOPENFILENAMEA ofn) { return GetSaveFileNameA(ofn); }

// The class library's file dialog.  The filter is given as "name|patterns|name|patterns||".  With
// OFN_ALLOWMULTISELECT a caller that expects many files points m_ofn.lpstrFile at a larger buffer of its own
// before DoModal, as on Windows.  Like the class library's, it
// derives from CDialog (so a program's own file dialog class is a dialog), but it never has a window.
class CFileDialog : public CDialog {
  DECLARE_DYNAMIC(CFileDialog)

 public:
  explicit CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt = nullptr, LPCSTR lpszFileName = nullptr,
                       DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR lpszFilter = nullptr,
                       CWnd* pParentWnd = nullptr, DWORD dwSize = 0);

  OPENFILENAMEA m_ofn;

  // IDOK or IDCANCEL.
  INT_PTR DoModal() override;
  CString GetPathName() const;
  CString GetFileName() const;
  CString GetFileExt() const;
  CString GetFileTitle() const;
  BOOL GetReadOnlyPref() const { return (m_ofn.Flags & OFN_READONLY) ? TRUE : FALSE; }
  // The files of a multiple choice, each as a full path.
  POSITION GetStartPosition() const;
  CString GetNextPathName(POSITION& pos) const;

 protected:
  BOOL m_bOpenFileDialog;

 private:
  std::string m_filter;
  std::string m_defaultExtension;
  char m_szFileName[MAX_PATH]{};
  char m_szFileTitle[64]{};
};
