/*
 * Turns a multi-line edit control into a publishing editor: a send key caught before dispatch
 * reads the whole text and passes it, with the stored period, to the nearest publishing view up
 * the parent chain.
 */
#include "editors/ZylQorBrevTxtEditView.h"

#include "publish/SendRollMsgView.h"
#include "win/messages.h"
#include "win/window.h"

IMPLEMENT_DYNCREATE(CZylQorBrevTxtEditView, CEdit)

namespace {

bool IsSendKey(const MSG& msg) {
  // With Alt held, S arrives as WM_SYSKEYDOWN; Ctrl+Enter is a plain WM_KEYDOWN, so Ctrl is asked
  // for separately: GetKeyState is negative while it is down.
  const bool altS = msg.message == WM_SYSKEYDOWN && msg.wParam == 'S';
  const bool controlEnter = msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN && ::GetKeyState(VK_CONTROL) < 0;
  return altS || controlEnter;
}

}  // namespace

BOOL CZylQorBrevTxtEditView::CreateEx(DWORD dwExStyle, LPCSTR, LPCSTR lpszWindowName, DWORD dwStyle,
                                      const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
  constexpr DWORD kTextStyle = ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL;
  return CEdit::CreateEx(dwExStyle, WC_EDIT, lpszWindowName, dwStyle | kTextStyle, rect, pParentWnd, nID, lpParam);
}

BOOL CZylQorBrevTxtEditView::PreTranslateMessage(MSG* pMsg) {
  // Sending comes first, so the text is read before the edit acts on the key.
  if (IsSendKey(*pMsg)) Send();
  return CEdit::PreTranslateMessage(pMsg);
}

void CZylQorBrevTxtEditView::Send() {
  CSendRollMsgView* view = EnclosingPublishingView(this);
  if (view) view->Publish(GetText(), m_strBegin, m_strEnd, kDisplayKind);
}

CString CZylQorBrevTxtEditView::GetText() const {
  CString text;
  const int length = GetWindowTextLength();
  // One extra character holds the terminating null: a text of 5 needs a buffer of 6.
  text.ReleaseBuffer(GetWindowText(text.GetBuffer(length + 1), length + 1));
  return text;
}

CSendRollMsgView* EnclosingPublishingView(CWnd* window) {
  for (CWnd* ancestor = window ? window->GetParent() : nullptr; ancestor; ancestor = ancestor->GetParent()) {
    if (ancestor->IsKindOf(RUNTIME_CLASS(CSendRollMsgView))) return static_cast<CSendRollMsgView*>(ancestor);
  }
  return nullptr;
}
