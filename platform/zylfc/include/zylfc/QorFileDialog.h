// The host's file dialog: a CFileDialog that leaves the working folder as it found it.  On Windows the
// dialog changes the process's current folder and this class saves and restores it around DoModal; this
// platform has no current folder that a file dialog changes (paths are always whole Windows paths), so the
// class asks for OFN_NOCHANGEDIR and is otherwise the class library's dialog.
#pragma once

#include "win/filedialog.h"

class CQorFileDialog : public CFileDialog {
  DECLARE_DYNAMIC(CQorFileDialog)

 public:
  explicit CQorFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt = nullptr, LPCSTR lpszFileName = nullptr,
                          DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR lpszFilter = nullptr,
                          CWnd* pParentWnd = nullptr);
};
