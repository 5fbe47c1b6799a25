// The studio view's notice pop-up: the notice frame shown on the host's request and dropped once it faded out.
#include "notice/NoticeLayout.h"
#include "studio/ZylQorStudioView.h"

void CZylQorStudioView::ShowNoticePopup(int kind, int x, int y) {
  if (!(kind & 1)) return;
  char page[dawnpad::kNoticeAddressSize] = {};
  GetApplicationString(dawnpad::kAppStringNoticePage, page, sizeof page);
  if (page[0] == '\0') {
    char fallback[dawnpad::kNoticeAddressSize] = {};
    if (kind != -1 && GetApplicationString(dawnpad::kAppStringNoticeFallback, fallback, sizeof fallback) > 0)
      RunIE(fallback);
    return;
  }
  if (!m_pNoticeFrame) {
    auto frame = std::make_unique<CZylQorRemarkHtmlFrame>();
    if (!frame->Create(GetZylMainWnd())) return;
    frame->SetOwner(this, kind);
    m_pNoticeFrame = std::move(frame);
  }
  if (m_pNoticeFrame->IsWindowVisible()) {
    m_pNoticeFrame->StartFade();
    return;
  }
  SetWindowTranslucence(*m_pNoticeFrame, CZylQorRemarkHtmlFrame::kCreatedOpacity);
  const CPoint origin = dawnpad::NoticePopupOrigin(x, y, GetSystemMetrics(SM_CXSCREEN));
  m_pNoticeFrame->SetWindowPos(&wndTopMost, origin.x, origin.y, dawnpad::kNoticePopupWidth,
                               dawnpad::kNoticePopupHeight, SWP_NOACTIVATE);
  // Shown as desktop notices are, without activating: it comes up while the user may be typing elsewhere.
  m_pNoticeFrame->ShowWindow(SW_SHOWNA);
}

LRESULT CZylQorStudioView::OnNoticeClosed(WPARAM /*wParam*/, LPARAM /*lParam*/) {
  m_pNoticeFrame.reset();
  return 1;
}
