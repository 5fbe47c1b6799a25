/*
 * Passes its arguments on to the common file dialog, adding OFN_NOCHANGEDIR to whatever flags the
 * caller gives.
 */
#include "zylfc/QorFileDialog.h"

IMPLEMENT_DYNAMIC(CQorFileDialog, CFileDialog)

CQorFileDialog::CQorFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt, LPCSTR lpszFileName, DWORD dwFlags,
                               LPCSTR lpszFilter, CWnd* pParentWnd)
    : CFileDialog(bOpenFileDialog, lpszDefExt, lpszFileName, dwFlags | OFN_NOCHANGEDIR, lpszFilter, pParentWnd) {}
