/*
 * Gives the trading windows their shared drawing and their way to the function view that holds
 * them. The view and its current session are looked up afresh on each call and not stored, so a
 * window follows a change of session. ShowStatus fills the view's single status record, hands it
 * to the session and then posts the notice of the change; without a view or a session it does
 * nothing.
 */
#include "windows/KestroTradeWnd.h"

#include "road/KestroFunView.h"
#include "session/ZylWnd_TreeGroup.h"
#include "win/textfield.h"
#include "windows/OrderWndSupport.h"
#include "zylfc/ZylDraw.h"
#include "zylfc/ZylResource.h"
#include "zylfclng/ZylFCLng.h"

using namespace kestro;

IMPLEMENT_DYNAMIC(CKestro_TradeWnd, CZylWnd)
IMPLEMENT_DYNAMIC(CKestro_FunPanelWnd, CKestro_TradeWnd)

void kestro::FillFrameGradient(CDC* dc, const RECT& rect) {
  CZylDraw::draw_GradientFillNS(dc, rect, -1, CZylResource::GetFrameColor(kZylFrameGradient, 0),
                                CZylResource::GetFrameColor(kZylFrameGradient, 1));
}

void kestro::DrawSideLine(CDC* dc, const RECT& client, int x) {
  CPen line(PS_SOLID, 1, CZylResource::GetFrameColor(kZylFrameBorder, 0));
  CPen* old = dc->SelectObject(&line);
  dc->MoveTo(x, client.top);
  dc->LineTo(x, client.bottom);
  // GDI cannot delete a pen that is still selected, so the old one goes back before line is
  // destroyed.
  dc->SelectObject(old);
}

// While the window is being made its mini dock is not yet known: its parent is the view.
CKestro_FunView* CKestro_TradeWnd::GetFunView() const {
  return dynamic_cast<CKestro_FunView*>(GetParentView() ? GetParentView() : GetParent());
}

CZylWnd_TreeGroup* CKestro_TradeWnd::GetCurSession() const {
  CKestro_FunView* view = GetFunView();
  return view ? view->m_pCurSession : nullptr;
}

void CKestro_TradeWnd::ShowStatus(int state, const std::string& text) {
  CKestro_FunView* view = GetFunView();
  if (!view || !view->m_pCurSession) return;
  // Starts from an empty record, so no field of the previous status stays.
  view->m_Status = tagTradeStatus{};
  view->m_Status.nState = state;
  win::CopyToField(view->m_Status.szText, text);
  view->m_pCurSession->SetStatusInfo(&view->m_Status);
  // The address is that of the view's own member, so it stays valid after this function returns.
  view->PostProcessor(kProcessorStatusChanged, reinterpret_cast<LPARAM>(&view->m_Status));
}

void CKestro_TradeWnd::ShowBannerStatus() {
  ShowStatus(kStatusBanner, GetLngText(kLngGroup, kLngId, kBannerText).GetString());
}

void CKestro_TradeWnd::Status(int state, int requestCode, const char* text) {
  if (CKestro_FunView* view = GetFunView()) view->SetRequestStatus(state, requestCode, text);
}

void CKestro_TradeWnd::ShowNext(int wndType) {
  CKestro_FunView* view = GetFunView();
  if (view && view->m_pCurSession) ShowNextWnd(*view, *view->m_pCurSession, wndType);
}

void CKestro_FunPanelWnd::ResetFromSession() {
  ShowBannerStatus();
  if (GetSafeHwnd()) SetFocus();
}
