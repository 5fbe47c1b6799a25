/*
 * Shows an optional icon followed by one line of text in a plain window and can scroll the two
 * sideways like a marquee. BeginRoll starts a window timer; its ticks shift m_nPosition and
 * invalidate the window, and painting then draws the content from that x. Content that has moved
 * out of view starts again at StartPosition. The setters may be called before the window exists,
 * but rolling can only begin once it does.
 */
#include "zylfc/ZylBarStatic.h"

#include <algorithm>

#include "win/gdi_classes.h"

namespace {

// Space between the icon and the text.
constexpr int kIconGap = 2;

}  // namespace

IMPLEMENT_DYNCREATE(CZylBarStatic, CWnd)

BEGIN_MESSAGE_MAP(CZylBarStatic, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_TIMER()
ON_WM_DESTROY()
ON_MESSAGE(WM_SETFONT, &CZylBarStatic::OnSetFont)
ON_MESSAGE(WM_GETFONT, &CZylBarStatic::OnGetFont)
END_MESSAGE_MAP()

CZylBarStatic::CZylBarStatic() = default;
CZylBarStatic::~CZylBarStatic() = default;

BOOL CZylBarStatic::Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  m_strText = text ? text : "";
  return CreateEx(0, nullptr, m_strText, style, rect, parent, id);
}

void CZylBarStatic::SetRollDirection(int direction) {
  m_nDirection = direction == kRollRight ? kRollRight : kRollLeft;
}

void CZylBarStatic::SetTextColor(COLORREF color) {
  m_clrText = color;
  if (GetSafeHwnd()) Invalidate(FALSE);
}

void CZylBarStatic::SetBkColor(COLORREF color) {
  m_clrBack = color;
  if (GetSafeHwnd()) Invalidate(FALSE);
}

void CZylBarStatic::SetOneText(HICON icon, LPCSTR text, BOOL redraw) {
  m_hIcon = icon;
  m_strText = text ? text : "";
  // New content restarts the roll. Without a window the text measures 0, so a right roll with a 32
  // pixel icon starts at -34 and a left roll at 0.
  m_nPosition = StartPosition();
  if (redraw && GetSafeHwnd()) Invalidate(FALSE);
}

void CZylBarStatic::BeginRoll(int step, int elapse) {
  if (!GetSafeHwnd()) return;
  // A step of 0 would leave the content still, and a negative one would carry it away from the
  // edge that MoveOneStep checks.
  m_nStep = std::max(step, 1);
  // Setting a timer whose id is already running replaces it, so a second BeginRoll just changes
  // the speed.
  SetTimer(kRollTimerId, static_cast<UINT>(std::max(elapse, 1)), nullptr);
  m_bRolling = TRUE;
}

void CZylBarStatic::StopRoll() {
  if (GetSafeHwnd()) KillTimer(kRollTimerId);
  m_bRolling = FALSE;
}

int CZylBarStatic::StartPosition() const {
  if (m_nDirection == kRollRight) return -ContentWidth();
  if (!GetSafeHwnd()) return 0;
  CRect client;
  GetClientRect(&client);
  return client.Width();
}

int CZylBarStatic::TextWidth() const {
  if (!GetSafeHwnd()) return 0;
  CClientDC dc(const_cast<CZylBarStatic*>(this));
  // Measure with the font PaintBar draws with, or the wrap point and the text rectangle would not
  // match what is seen.
  const HGDIOBJ old = ::SelectObject(dc.GetSafeHdc(), BarFont());
  const int width = dc.GetTextExtent(m_strText.GetString(), m_strText.GetLength()).cx;
  ::SelectObject(dc.GetSafeHdc(), old);
  return width;
}

int CZylBarStatic::ContentWidth() const {
  return TextWidth() + (m_hIcon ? GetSystemMetrics(SM_CXICON) + kIconGap : 0);
}

HFONT CZylBarStatic::BarFont() const {
  return m_hFont ? m_hFont : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
}

void CZylBarStatic::MoveOneStep() {
  CRect client;
  GetClientRect(&client);
  const bool left = m_nDirection == kRollLeft;
  m_nPosition += left ? -m_nStep : m_nStep;
  // Rolling left, 150 pixels of content are gone at position -150, since -150 + 150 <= 0, and
  // restart at the right edge. Rolling right, they are gone once their left end reaches the client
  // width, and restart at -150.
  const bool gone = left ? m_nPosition + ContentWidth() <= 0 : m_nPosition >= client.Width();
  if (gone) m_nPosition = StartPosition();
  Invalidate(FALSE);
}

void CZylBarStatic::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kRollTimerId) {
    MoveOneStep();
    return;
  }
  CWnd::OnTimer(nIDEvent);
}

void CZylBarStatic::OnDestroy() {
  StopRoll();
  CWnd::OnDestroy();
}

LRESULT CZylBarStatic::OnSetFont(WPARAM wParam, LPARAM lParam) {
  // Only the handle is kept and nothing here deletes it, so the font must outlive its use by this
  // window.
  m_hFont = reinterpret_cast<HFONT>(wParam);
  if (LOWORD(lParam)) Invalidate(FALSE);
  return 0;
}

LRESULT CZylBarStatic::OnGetFont(WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(m_hFont); }

// Claims the erase as done because PaintBar fills the whole client area; erasing as well would
// flicker on each timer tick.
BOOL CZylBarStatic::OnEraseBkgnd(CDC*) { return TRUE; }

void CZylBarStatic::OnPaint() {
  CPaintDC dc(this);
  PaintBar(dc);
}

void CZylBarStatic::PaintBar(CDC& dc) {
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, m_clrBack);
  int x = m_nPosition;
  if (m_hIcon) {
    const int iconSize = GetSystemMetrics(SM_CXICON);
    dc.DrawIcon(x, (client.Height() - iconSize) / 2, m_hIcon);
    x += iconSize + kIconGap;
  }
  const HGDIOBJ old = ::SelectObject(dc.GetSafeHdc(), BarFont());
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(m_clrText);
  CRect textRect(x, client.top, x + TextWidth(), client.bottom);
  dc.DrawText(m_strText.GetString(), m_strText.GetLength(), &textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  ::SelectObject(dc.GetSafeHdc(), old);
}
