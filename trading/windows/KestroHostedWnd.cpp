/*
 * Gives a hosted window its two ways out, which meet in Back. The Esc key sets the session's next
 * window and selects the group in its tree; the processor code also has the view show that window,
 * and selects the group only if BackSelectsGroup says so.
 */
#include "windows/KestroHostedWnd.h"

#include "road/KestroFunView.h"
#include "session/ZylWnd_TreeGroup.h"
#include "windows/WindowKeys.h"
#include "zylfc/ZylDraw.h"
#include "zylfc/ZylResource.h"

using namespace kestro;

namespace {


}  // namespace

IMPLEMENT_DYNAMIC(CKestro_HostedWnd, CKestro_TradeWnd)

void CKestro_HostedWnd::RegisterEscAccelerator() {
  RegisterAccelerator(kKeyEscape, kAcceleratorFlags, kProcessorEscBack, 0, 0, "", kExitText, 0);
}

void CKestro_HostedWnd::Back(bool esc) {
  CZylWnd_TreeGroup* session = GetCurSession();
  if (!session) return;
  const BackPath path = GetBackPath(session->m_nFunctionCode, esc);
  if (path.wndType) session->m_nNextWndType = path.wndType;
  if (esc || BackSelectsGroup()) SelectFunction(*session, path.treeGroup);
  // The key's way ends with the selection in the tree; just the processor code goes on to the
  // view.
  if (esc) return;
  if (CKestro_FunView* view = GetFunView()) ShowNextWnd(*view, *session, session->m_nNextWndType);
}

BOOL CKestro_HostedWnd::PreTranslateMessage(MSG* pMsg) {
  const HWND self = GetSafeHwnd();
  // The focus may be in a control inside the hosted form, so an Esc sent to a descendant counts
  // too.
  const bool mine = pMsg->hwnd == self || ::IsChild(self, pMsg->hwnd);
  if (mine && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) {
    Back(true);
    return TRUE;
  }
  return CKestro_TradeWnd::PreTranslateMessage(pMsg);
}

LRESULT CKestro_HostedWnd::OnZylProcessor(UINT code, LPARAM param) {
  if (static_cast<int>(code) != kProcessorEscBack) return CKestro_TradeWnd::OnZylProcessor(code, param);
  Back(false);
  return 1;
}

void CKestro_HostedWnd::FillFrameColour(CDC* dc, const RECT& rect) {
  const COLORREF colour = CZylResource::GetFrameColor(kZylFrameGradient, 0);
  CZylDraw::draw_GradientFillNS(dc, rect, -1, colour, colour);
}
