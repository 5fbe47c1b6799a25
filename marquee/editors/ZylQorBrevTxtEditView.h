// The plain-text marquee editor: a multi-line edit control that fills the text editor pane
// (CHTickerraTxtEditWnd).  It keeps the validity period the date dialog chose; empty texts mean today.
//
// Send keys: Ctrl+Enter and Alt+S publish the text (Send) and then go on to the edit as usual; Enter alone is
// the edit's line break.  Edit-change notifications go on to the parent as the edit sends them.
//
// Owner thread only.
#pragma once

#include "win/cstring.h"
#include "win/edit.h"

class CSendRollMsgView;

class CZylQorBrevTxtEditView : public CEdit {
  DECLARE_DYNCREATE(CZylQorBrevTxtEditView)

 public:
  // The display kind a plain-text marquee is published with: the ticker only.
  static constexpr int kDisplayKind = 1;

  // Made as a multi-line edit control whatever class name is asked for (the pane makes its view from the
  // run-time class, which names none).
  BOOL CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // Hands the text with the validity period to the enclosing publishing view; nothing without one.
  void Send();
  CString GetText() const;

  CString m_strBegin;  // "%Y-%m-%d 00:00:00", or empty: today
  CString m_strEnd;    // "%Y-%m-%d 23:59:59", or empty: today
};

// The publishing view that holds window (through its parents), or null.
CSendRollMsgView* EnclosingPublishingView(CWnd* window);
