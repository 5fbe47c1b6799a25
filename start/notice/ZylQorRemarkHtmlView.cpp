/*
 * Keeps the page hidden once m_bNavigateFailed is set, be it by a missing address, a failed
 * Navigate or an error event.
 */
#include "notice/ZylQorRemarkHtmlView.h"

IMPLEMENT_DYNCREATE(CZylQorRemarkHtmlView, CTicklonHtmlViewCtrl)

BOOL CZylQorRemarkHtmlView::NavigatePage(LPCSTR address) {
  if (address && Navigate(address)) return TRUE;
  OnNavigateError(address ? address : "");
  return FALSE;
}

void CZylQorRemarkHtmlView::OnNavigateComplete2(LPCSTR url) {
  if (!m_bNavigateFailed) ShowWindow(SW_SHOW);
  // The base class is named because the override below would call back here without end.
  CTicklonHtmlViewCtrl::OnDocumentComplete(url);
}

void CZylQorRemarkHtmlView::OnNavigateError(LPCSTR /*url*/) { m_bNavigateFailed = TRUE; }

void CZylQorRemarkHtmlView::OnDocumentComplete(LPCSTR url) { OnNavigateComplete2(url); }
