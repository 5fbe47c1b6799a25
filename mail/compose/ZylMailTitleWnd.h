// The header pane of a compose view: the subject field and the To, Cc and Bcc fields, each recipient field
// with a button that opens the recipient picker (CUserDlg).  The Bcc row (its field and button) shows only
// when asked for; the pane then asks its dock for kHeightWithBcc pixels instead of kHeight.
//
// Recipient fields hold recipients separated by ",": user ids, contacts' nicknames or other text.  The
// setters keep each field to its limit: a recipient field is cut after the last whole recipient that fits,
// the subject at a character boundary.  A pick whose recipients do not all fit tells the user how many were
// left out.  Tab moves the focus to the next visible, enabled control of the pane, and from the last one
// back to the subject.
//
// Owner thread only.
#pragma once

#include "compose/UserDlg.h"
#include "win/button.h"
#include "win/cstring.h"
#include "win/edit.h"
#include "win/gdi_classes.h"
#include "zylfc/ZylWnd.h"

class CZylMailTitleWnd : public CZylWnd {
  DECLARE_DYNCREATE(CZylMailTitleWnd)

 public:
  static constexpr UINT kSubjectId = 42960;
  static constexpr UINT kToId = 42961;
  static constexpr UINT kCcId = 42962;
  static constexpr UINT kBccId = 42963;
  static constexpr UINT kToButtonId = 42964;
  static constexpr UINT kCcButtonId = 42965;
  static constexpr UINT kBccButtonId = 42966;
  // Limits in bytes of GBK text, as the fields count.
  static constexpr int kSubjectLimit = 254;
  static constexpr int kRecipientLimit = 8000;
  // The height the pane asks its dock for.
  static constexpr int kHeight = 92;
  static constexpr int kHeightWithBcc = 116;
  // Posted to the pane: the focus goes to the subject and the host lays the frame out again.
  static constexpr UINT kFocusSubjectMessage = 0x3433;

  CZylMailTitleWnd();
  ~CZylMailTitleWnd() override;

  CString GetSubject() const;
  CString GetTo() const;
  CString GetCc() const;
  CString GetBcc() const;
  // Each setter changes its field only (the Bcc row stays as it is: ShowBccRow); before the pane is created
  // the getters answer empty texts and the setters do nothing.
  void SetSubject(LPCSTR subject);
  void SetTo(LPCSTR to);
  void SetCc(LPCSTR cc);
  void SetBcc(LPCSTR bcc);

  // Shows or hides the Bcc field with its button, lays the pane out and posts kFocusSubjectMessage.
  void ShowBccRow(BOOL show);
  BOOL IsBccRowShown() const { return m_bBccRow; }

  // kHeight, or kHeightWithBcc while the Bcc row is shown; no width.
  void OnSetZylWndDockSize(CSize& size) override;
  // Tab moves the focus (see the header comment) before the pane's controls see the key.
  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnDestroy();
  void OnSize(UINT nType, int cx, int cy);
  BOOL OnEraseBkgnd(CDC* pDC);
  void OnPaint();
  LRESULT OnFocusSubject(WPARAM wParam, LPARAM lParam);
  void OnPickTo();
  void OnPickCc();
  void OnPickBcc();

  DECLARE_MESSAGE_MAP()

 private:
  BOOL CreateControls();
  void LayOut();
  void MoveControl(CWnd& control, int x, int y, int cx, int cy);
  // Runs the picker with the fields' recipients and, on OK, writes its lists back.
  void PickRecipients(CUserDlg::StartList startList);
  void FocusNextControl(HWND focus);

  CEdit m_Subject;
  CEdit m_To;
  CEdit m_Cc;
  CEdit m_Bcc;
  CButton m_ToButton;
  CButton m_CcButton;
  CButton m_BccButton;
  CFont m_Font;
  BOOL m_bBccRow = FALSE;
};
