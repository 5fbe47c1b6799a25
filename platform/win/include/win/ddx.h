// The class library's dialog data exchange: DDX_ functions copy a member to its control or back, DDV_ functions
// validate what came back.  A dialog's DoDataExchange lists them; UpdateData runs it (win/dialog.h).
//
// Saving (m_bSaveAndValidate TRUE) reads the controls.  Text that is no number of the member's type (an int of
// a word, a UINT below 0, a number past the type's range; the Windows types: `long` and `DWORD` have 32 bits)
// fails the exchange, as does a value a DDV_ function refuses: the user is told in a message box (owned by the
// dialog, captioned with the program's name), the focus goes to the control at fault (an edit's text is
// selected), and UpdateData answers FALSE, so OnOK does not close the dialog.  A DDV_ function checks the
// control of the DDX_ function just before it.
//
// Loading (FALSE) sets the controls; DDV_MaxChars then also limits the edit to that many bytes.
//
// An id with no control fails the exchange with an error of the UI driver naming the dialog and the id.
#pragma once

#include "win/clock.h"
#include "win/cstring.h"
#include "win/dialog.h"

class CDataExchange {
 public:
  CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);

  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;

  // The control with the id, remembered as the one a following DDV_ function checks; fails the exchange when
  // there is none.
  HWND PrepareCtrl(int nIDC);
  HWND PrepareEditCtrl(int nIDC);
  // Ends the exchange as failed: puts the focus on the last control prepared (when saving) and leaves
  // DoDataExchange for UpdateData, which answers FALSE.
  [[noreturn]] void Fail();

  HWND m_hWndLastControl = nullptr;
  BOOL m_bEditLastControl = FALSE;
};

// Text of any control (an edit, a static, a button's label).
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);  // UINT and DWORD are one type
void DDX_Text(CDataExchange* pDX, int nIDC, long& value);
void DDX_Text(CDataExchange* pDX, int nIDC, double& value);
// A check box's state: 0 unchecked, 1 checked, 2 indeterminate.
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// The group of radio buttons that starts at nIDC (a WS_GROUP button) and runs to the next WS_GROUP control:
// the index of the checked one among them, -1 for none.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
// A combo box's or list box's selected index (-1: none), or its text: a combo box's field (a drop-down list's
// selected item), selecting on load the first item the text begins, or setting the field; a list box's selected
// item, selecting the first item the text begins.
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value);
void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index);
void DDX_LBString(CDataExchange* pDX, int nIDC, CString& value);
// Attaches the control object to the control (subclassing it) the first time; does nothing after.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
// A date-time picker's date and time.  A picker showing no date (DTS_SHOWNONE) saves an all-zero time; a value
// the picker refuses on load leaves it as it is.
void DDX_DateTimeCtrl(CDataExchange* pDX, int nIDC, SYSTEMTIME& value);

// At most nChars bytes.
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars);
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal);
void DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal);
void DDV_MinMaxDouble(CDataExchange* pDX, const double& value, double minVal, double maxVal);
