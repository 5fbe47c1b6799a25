// CWnd's members over the window functions, its default message handlers, and CCmdUI.

#include <algorithm>

#include "win/gdi_classes.h"
#include "win/wnd.h"

namespace {

BOOL ChangeStyleBits(HWND hWnd, int index, DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  const auto style = static_cast<DWORD>(GetWindowLongA(hWnd, index));
  // Removal comes before addition, so a bit in both masks ends up set: style 5 with remove 1 and
  // add 2 becomes 6.
  const DWORD changed = (style & ~dwRemove) | dwAdd;
  // FALSE covers both a dead window and a style that already had the wanted bits, so callers can't
  // read it as a plain failure.
  if (!IsWindow(hWnd) || changed == style) return FALSE;
  SetWindowLongA(hWnd, index, static_cast<LONG>(changed));
  // Nothing moves or changes size or order here. The call exists to apply the caller's flags, such
  // as SWP_FRAMECHANGED, which makes Windows recalculate the frame after a style change.
  if (nFlags) SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
  return TRUE;
}

// A null window on either side stands for the screen, which is how the ClientToScreen and
// ScreenToClient overloads use it. A null rectangle is ignored.
void MapRect(HWND from, HWND to, LPRECT rect) {
  if (!rect) return;
  POINT corners[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
  ::MapWindowPoints(from, to, corners, 2);
  *rect = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

// The rectangle, in the window's parent's client coordinates (screen for a top-level window), that the window
// is centred over.
RECT CentringArea(HWND hWnd, HWND alternateOwner) {
  RECT area{0, 0, win::kScreenWidth, win::kScreenHeight};
  // A child is placed in its parent's client coordinates, so it is centred there and
  // alternateOwner plays no part.
  if (HWND parent = (GetWindowLongA(hWnd, GWL_STYLE) & WS_CHILD) ? GetParent(hWnd) : nullptr) {
    GetClientRect(parent, &area);
    return area;
  }
  HWND owner = alternateOwner ? alternateOwner : GetWindow(hWnd, GW_OWNER);
  // A hidden or minimised owner has no useful position, so the area stays the whole screen.
  if (owner && IsWindowVisible(owner) && !IsIconic(owner)) GetWindowRect(owner, &area);
  return area;
}

}  // namespace

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::SendMessageA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::PostMessageA(m_hWnd, message, wParam, lParam);
}

// With a null lpfnTimer the ticks arrive as WM_TIMER messages; otherwise they go to the callback.
UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer) {
  return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }

void CWnd::SetWindowText(LPCSTR lpszString) { ::SetWindowTextA(m_hWnd, lpszString); }

// nMaxCount includes the terminating null, so a buffer of 10 receives at most 9 characters.
int CWnd::GetWindowText(LPSTR lpszStringBuf, int nMaxCount) const {
  return ::GetWindowTextA(m_hWnd, lpszStringBuf, nMaxCount);
}

// Leaves out the terminating null, so a buffer for GetWindowText needs one more than this.
int CWnd::GetWindowTextLength() const { return ::GetWindowTextLengthA(m_hWnd); }

int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }

// Returns the previous ID, as SetWindowLongA does, so zero may be an old ID as well as a failure.
int CWnd::SetDlgCtrlID(int nID) { return static_cast<int>(::SetWindowLongA(m_hWnd, GWL_ID, nID)); }

CWnd* CWnd::GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }

void CWnd::SetFont(CFont* pFont, BOOL bRedraw) {
  // The window doesn't take ownership of the font, so pFont's handle must outlive its use there. A
  // null font selects the system font.
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(pFont ? pFont->GetSafeHandle() : nullptr), bRedraw);
}

CFont* CWnd::GetFont() const { return CFont::FromHandle(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT))); }

// For a pop-up window Windows returns the owner here, not a parent.
CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }

// Returns the previous parent. A null argument makes the desktop the new parent.
CWnd* CWnd::SetParent(CWnd* pWndNewParent) {
  return FromHandle(::SetParent(m_hWnd, pWndNewParent ? pWndNewParent->m_hWnd : nullptr));
}

// The owner is kept as a handle, so if that window has been destroyed this returns null and does
// not fall back to the parent.
CWnd* CWnd::GetOwner() const { return m_hWndOwner ? FromHandle(m_hWndOwner) : GetParent(); }

// Changes only this object's record, not the owner Windows knows, so GetWindow(GW_OWNER) is
// unaffected. Null restores the fallback to the parent.
void CWnd::SetOwner(CWnd* pOwnerWnd) { m_hWndOwner = pOwnerWnd ? pOwnerWnd->m_hWnd : nullptr; }

CWnd* CWnd::GetTopLevelParent() const { return FromHandle(::GetAncestor(m_hWnd, GA_ROOTOWNER)); }

CWnd* CWnd::GetSafeOwner(CWnd* pParent, HWND* pWndTop) {
  // Without pParent the search starts at the calling thread's active window; if there is none,
  // both the result and *pWndTop are null.
  HWND start = pParent ? pParent->m_hWnd : ::GetActiveWindow();
  HWND top = start ? ::GetAncestor(start, GA_ROOTOWNER) : nullptr;
  if (pWndTop) *pWndTop = top;
  return FromHandle(top);
}

CWnd* CWnd::GetWindow(UINT nCmd) const { return FromHandle(::GetWindow(m_hWnd, nCmd)); }

CWnd* CWnd::GetNextWindow(UINT nFlag) const { return FromHandle(::GetNextWindow(m_hWnd, nFlag)); }

CWnd* CWnd::GetTopWindow() const { return FromHandle(::GetTopWindow(m_hWnd)); }

// Counts descendants at any depth, but a window is not a child of itself.
BOOL CWnd::IsChild(const CWnd* pWnd) const { return pWnd ? ::IsChild(m_hWnd, pWnd->m_hWnd) : FALSE; }

CWnd* CWnd::GetDesktopWindow() { return FromHandle(::GetDesktopWindow()); }

void CWnd::GetWindowRect(LPRECT lpRect) const { ::GetWindowRect(m_hWnd, lpRect); }

void CWnd::GetClientRect(LPRECT lpRect) const { ::GetClientRect(m_hWnd, lpRect); }

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
  ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
}

void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint) {
  // Turns edges into a size: {10, 20, 110, 70} becomes position 10, 20 with width 100 and height
  // 50.
  if (lpRect)
    MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, bRepaint);
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
  // A null pWndInsertAfter equals HWND_TOP, so the window rises to the top unless nFlags has
  // SWP_NOZORDER.
  return ::SetWindowPos(m_hWnd, pWndInsertAfter ? pWndInsertAfter->m_hWnd : nullptr, x, y, cx, cy, nFlags);
}

void CWnd::BringWindowToTop() { ::BringWindowToTop(m_hWnd); }

void CWnd::CenterWindow(CWnd* pAlternateOwner) {
  RECT window{};
  if (!::GetWindowRect(m_hWnd, &window)) return;
  const RECT area = CentringArea(m_hWnd, pAlternateOwner ? pAlternateOwner->m_hWnd : nullptr);
  const int width = window.right - window.left;
  const int height = window.bottom - window.top;
  // Adding the edges before halving gives the centred position directly: an area from 100 to 500
  // and a width of 200 give (600 - 200) / 2 = 200.
  int x = (area.left + area.right - width) / 2;
  int y = (area.top + area.bottom - height) / 2;
  if (!(GetStyle() & WS_CHILD)) {  // a top-level window stays on the screen
    // The inner max keeps the upper bound from going below zero, which std::clamp requires. A
    // window wider than the screen is put at 0, with its left edge showing.
    x = std::clamp(x, 0, std::max(0, win::kScreenWidth - width));
    y = std::clamp(y, 0, std::max(0, win::kScreenHeight - height));
  }
  ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The result tells whether the window was visible before, not whether the call succeeded.
BOOL CWnd::ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }

BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }

BOOL CWnd::IsIconic() const { return ::IsIconic(m_hWnd); }

BOOL CWnd::IsZoomed() const { return ::IsZoomed(m_hWnd); }

void CWnd::ClientToScreen(LPPOINT lpPoint) const { ::ClientToScreen(m_hWnd, lpPoint); }

void CWnd::ClientToScreen(LPRECT lpRect) const { MapRect(m_hWnd, nullptr, lpRect); }

void CWnd::ScreenToClient(LPPOINT lpPoint) const { ::ScreenToClient(m_hWnd, lpPoint); }

void CWnd::ScreenToClient(LPRECT lpRect) const { MapRect(nullptr, m_hWnd, lpRect); }

void CWnd::MapWindowPoints(CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const {
  ::MapWindowPoints(m_hWnd, pwndTo ? pwndTo->m_hWnd : nullptr, lpPoint, nCount);
}

void CWnd::MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const {
  MapRect(m_hWnd, pwndTo ? pwndTo->m_hWnd : nullptr, lpRect);
}

// A point inside this window but over no child returns this window itself; a point outside it
// returns null.
CWnd* CWnd::ChildWindowFromPoint(POINT point, UINT nFlags) const {
  return FromHandle(::ChildWindowFromPointEx(m_hWnd, point, nFlags));
}

CWnd* CWnd::WindowFromPoint(POINT point) { return FromHandle(::WindowFromPoint(point)); }

// Returns nonzero if the window was disabled before the call, so it can't be used as a success
// flag.
BOOL CWnd::EnableWindow(BOOL bEnable) { return ::EnableWindow(m_hWnd, bEnable); }

BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }

DWORD CWnd::GetStyle() const { return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_STYLE)); }

DWORD CWnd::GetExStyle() const { return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_EXSTYLE)); }

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) { return ModifyStyle(m_hWnd, dwRemove, dwAdd, nFlags); }

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  return ModifyStyleEx(m_hWnd, dwRemove, dwAdd, nFlags);
}

BOOL CWnd::ModifyStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  return ChangeStyleBits(hWnd, GWL_STYLE, dwRemove, dwAdd, nFlags);
}

BOOL CWnd::ModifyStyleEx(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  return ChangeStyleBits(hWnd, GWL_EXSTYLE, dwRemove, dwAdd, nFlags);
}

void CWnd::Invalidate(BOOL bErase) { ::InvalidateRect(m_hWnd, nullptr, bErase); }

// A null rectangle marks the whole client area. Painting waits for a later WM_PAINT, which
// UpdateWindow can force at once.
void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase) { ::InvalidateRect(m_hWnd, lpRect, bErase); }

void CWnd::ValidateRect(LPCRECT lpRect) { ::ValidateRect(m_hWnd, lpRect); }

void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }

BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, void* prgnUpdate, UINT flags) {
  return ::RedrawWindow(m_hWnd, lpRectUpdate, prgnUpdate, flags);
}

// Turning redraw back on does not repaint what changed in the meantime; the caller has to
// invalidate the window as well.
void CWnd::SetRedraw(BOOL bRedraw) { SendMessage(WM_SETREDRAW, bRedraw); }

// Returns the window that had the focus before, or null if there was none or the call failed.
CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }

CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }

CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }

CWnd* CWnd::GetCapture() { return FromHandle(::GetCapture()); }

CWnd* CWnd::SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }

CWnd* CWnd::GetActiveWindow() { return FromHandle(::GetActiveWindow()); }

BOOL CWnd::SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }

CWnd* CWnd::GetForegroundWindow() { return FromHandle(::GetForegroundWindow()); }

// The default handlers: what DefWindowProc (or the control's own procedure) does with the message.
int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { Default(); }
// The object is still attached at this point; StandardWindowProc cuts the link only after this
// handler returns.
void CWnd::OnNcDestroy() { Default(); }
// DefWindowProcA answers WM_CLOSE by destroying the window, so an override that doesn't call this
// keeps it open.
void CWnd::OnClose() { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
BOOL CWnd::OnCopyData(CWnd*, COPYDATASTRUCT*) { return static_cast<BOOL>(Default()); }
// An override must either call this or validate the update region through BeginPaint, or Windows
// keeps producing WM_PAINT.
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnWindowPosChanging(WINDOWPOS*) { Default(); }
// DefWindowProcA produces WM_SIZE and WM_MOVE from this message, so an override that leaves out
// the base call also stops OnSize and OnMove.
void CWnd::OnWindowPosChanged(WINDOWPOS*) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
void CWnd::OnStyleChanging(int, LPSTYLESTRUCT) { Default(); }
void CWnd::OnStyleChanged(int, LPSTYLESTRUCT) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
// The WM_CONTEXTMENU message comes from the default handling of this one, so OnContextMenu depends
// on it for right clicks.
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
UINT CWnd::OnGetDlgCode() { return static_cast<UINT>(Default()); }

HBRUSH CWnd::OnCtlColor(CDC*, CWnd* pWnd, UINT) {
  LRESULT brush = 0;
  // The recorded message is still the original WM_CTLCOLOR* one, not the WM_CTLCOLOR used for the
  // map look-up, so ReflectChildNotify recognises it. Without a brush from the control, the
  // default applies.
  if (pWnd && ReflectLastMsg(pWnd->m_hWnd, &brush)) return reinterpret_cast<HBRUSH>(brush);
  return reinterpret_cast<HBRUSH>(Default());
}

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT lpDrawItemStruct) {
  // For a menu item hwndItem holds a menu handle, not a window, so it must not be used to find a
  // child.
  if (lpDrawItemStruct && lpDrawItemStruct->CtlType != ODT_MENU && ReflectLastMsg(lpDrawItemStruct->hwndItem)) return;
  Default();
}

void CWnd::OnMeasureItem(int, LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
  // This structure carries no window handle, so the control has to be found by its ID.
  if (lpMeasureItemStruct && lpMeasureItemStruct->CtlType != ODT_MENU &&
      ReflectLastMsg(::GetDlgItem(m_hWnd, static_cast<int>(lpMeasureItemStruct->CtlID))))
    return;
  Default();
}

void CWnd::OnHScroll(UINT, UINT, CScrollBar* pScrollBar) {
  // pScrollBar is null for the window's own scroll bars, which have no control to reflect to.
  if (pScrollBar && ReflectLastMsg(reinterpret_cast<CWnd*>(pScrollBar)->m_hWnd)) return;
  Default();
}

void CWnd::OnVScroll(UINT, UINT, CScrollBar* pScrollBar) {
  if (pScrollBar && ReflectLastMsg(reinterpret_cast<CWnd*>(pScrollBar)->m_hWnd)) return;
  Default();
}

void CCmdUI::Enable(BOOL bOn) {
  if (m_pOther) m_pOther->EnableWindow(bOn);
  // Set even without a window in m_pOther and whatever bOn is, so DoUpdate knows the handler has
  // decided the state.
  m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int) {}

void CCmdUI::SetRadio(BOOL bOn) { SetCheck(bOn ? 1 : 0); }

void CCmdUI::SetText(LPCSTR lpszText) {
  if (m_pOther) m_pOther->SetWindowText(lpszText);
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
  if (m_nID == 0 || !pTarget) return TRUE;  // a separator has no state
  // Cleared before asking, so a decision made for an earlier item can't count for this one.
  m_bEnableChanged = FALSE;
  const BOOL answered = pTarget->OnCmdMsg(m_nID, static_cast<int>(CN_UPDATE_COMMAND_UI), this, nullptr);
  if (!answered && bDisableIfNoHndler && !m_bEnableChanged) {
    AFX_CMDHANDLERINFO handler{};
    // Passing handler makes this a query, so the command is not run. A command with a handler but
    // no update handler ends up enabled, and one with neither is disabled.
    Enable(pTarget->OnCmdMsg(m_nID, static_cast<int>(CN_COMMAND), this, &handler));
  }
  // Tells whether an update handler answered, not whether the item is enabled.
  return answered;
}
