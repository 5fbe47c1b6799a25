/*
 * Runs the notice pop-up from creation to fade-out. Creating the window brings on OnCreate, which
 * loads the button picture and starts the page; PlaceParts then sets the rectangles that painting
 * and the mouse tests share. Pointer moves pass through NextCloseState, and a release on a pressed
 * button calls StartFade. From there the timer runs FadeStep until EndFade hides the window and
 * tells the owner. m_bUserTouched ties the two halves together: a press sets it and halts the
 * steps, StartFade clears it.
 */
#include "notice/ZylQorRemarkHtmlFrame.h"

#include "core/ModuleResources.h"
#include "notice/NoticeLayout.h"
#include "notice/NoticePictures.h"
#include "zylfc/ZylAppStudioView.h"
#include "zylfc/ZylDataChannelCtrl.h"

namespace dawnpad {
namespace {

// The styles the frame is created with, and those it then gives up: it keeps no caption bar or system menu of
// the window manager's, since it paints its own caption strip, and is no tool or application window.
constexpr DWORD kCreationStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | MFS_SYNCACTIVE | MFS_MOVEFRAME;
// MFS_SYNCACTIVE is not in this set, so the frame keeps it after creation.
constexpr DWORD kDroppedStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | MFS_MOVEFRAME;
constexpr DWORD kDroppedExStyle =
    WS_EX_TOOLWINDOW | WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE | WS_EX_STATICEDGE | WS_EX_APPWINDOW;

// The close button: 14 x 14, 2 pixels in from the top right corner.
constexpr int kCloseInset = 2;
// The caption strip's gradient, top to bottom, and the line around the page.
constexpr COLORREF kStripTop = RGB(236, 242, 252);
constexpr COLORREF kStripBottom = RGB(164, 190, 230);
constexpr COLORREF kPageBorder = RGB(128, 128, 128);

void FillVerticalGradient(CDC& dc, const CRect& rect, COLORREF top, COLORREF bottom) {
  // TRIVERTEX colours have 16 bits a channel, so the 8-bit value goes into the high byte: 236
  // becomes 60416.
  const auto channel = [](BYTE value) { return static_cast<COLOR16>(value << 8); };
  TRIVERTEX vertices[2] = {
      {rect.left, rect.top, channel(GetRValue(top)), channel(GetGValue(top)), channel(GetBValue(top)), 0},
      {rect.right, rect.bottom, channel(GetRValue(bottom)), channel(GetGValue(bottom)), channel(GetBValue(bottom)), 0}};
  GRADIENT_RECT mesh{0, 1};
  dc.GradientFill(vertices, 2, &mesh, 1, GRADIENT_FILL_RECT_V);
}

// kClosePressedOff has no face of its own and shows the normal one, so the button looks released
// while the pointer is off it.
int CloseFaceX(int state) {
  if (state == kClosePressed) return kNoticeClosePressedX;
  if (state == kCloseHover) return kNoticeCloseHoverX;
  return kNoticeCloseNormalX;
}

}  // namespace

// Pressing is not decided here: OnLButtonDown sets kClosePressed. A drag that began elsewhere
// therefore only hovers over the button, while one that began on it goes to kClosePressedOff
// outside and back to kClosePressed on return with the button still down.
int NextCloseState(int state, bool overButton, bool leftButtonDown) {
  switch (state) {
    case kCloseNormal: return overButton ? kCloseHover : kCloseNormal;
    case kCloseHover: return overButton ? kCloseHover : kCloseNormal;
    case kClosePressed: return overButton ? kClosePressed : leftButtonDown ? kClosePressedOff : kCloseNormal;
    case kClosePressedOff: return overButton && leftButtonDown ? kClosePressed : kClosePressedOff;
    default: return state;
  }
}

}  // namespace dawnpad

IMPLEMENT_DYNCREATE(CZylQorRemarkHtmlFrame, CMiniFrameWnd)

BEGIN_MESSAGE_MAP(CZylQorRemarkHtmlFrame, CMiniFrameWnd)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_TIMER()
ON_WM_SIZE()
ON_WM_SHOWWINDOW()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CZylQorRemarkHtmlFrame::~CZylQorRemarkHtmlFrame() { DestroyWindow(); }

// OnCreate runs inside the base call, so picture and page are set up before the styles change. The
// opacity needs the window handle and comes last.
BOOL CZylQorRemarkHtmlFrame::Create(CWnd* parent) {
  if (!CMiniFrameWnd::Create(nullptr, "", dawnpad::kCreationStyle, rectDefault, parent)) return FALSE;
  // WS_CAPTION includes the WS_BORDER bit; as the added styles are applied after the removed ones,
  // the thin border survives.
  ModifyStyle(dawnpad::kDroppedStyle, WS_BORDER);
  ModifyStyleEx(dawnpad::kDroppedExStyle, 0);
  CZylDataChannelCtrl::SetWindowTranslucence(m_hWnd, kCreatedOpacity);
  return TRUE;
}

// The frame keeps the bare pointer and does not own the window, which must outlive it or be
// replaced here; with null, no closing message is posted.
void CZylQorRemarkHtmlFrame::SetOwner(CWnd* owner, int value) {
  m_pOwner = owner;
  m_nOwnerValue = value;
}

void CZylQorRemarkHtmlFrame::StartFade() {
  m_nCloseState = dawnpad::kCloseNormal;
  m_bInTimer = FALSE;
  // The click on the close button has itself set this in OnLButtonDown; left set, it would make
  // OnTimer ignore every tick.
  m_bUserTouched = FALSE;
  m_nFadeState = kFading;
  m_bTimerOn = TRUE;
  SetTimer(kFadeTimer, kFadePeriodMs);
}

// ---- Creation and layout -----------------------------------------------------------------------------------

int CZylQorRemarkHtmlFrame::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CMiniFrameWnd::OnCreate(lpCreateStruct) == -1) return -1;
  ModifyStyleEx(0, WS_EX_TOPMOST);
  {
    const dawnpad::ModuleResourceScope resources;
    m_bmpClose.LoadBitmap(dawnpad::kBitmapNoticeClose);
  }
  CreatePage();
  return 0;
}

// A page control that cannot be made does not stop the frame: m_pView stays null, which PlaceParts
// and OnDestroy test for.
void CZylQorRemarkHtmlFrame::CreatePage() {
  m_pView = std::make_unique<CZylQorRemarkHtmlView>();
  if (!m_pView->Create(CRect(), this, kPageControlId, WS_CHILD)) {
    m_pView.reset();
    return;
  }
  char page[dawnpad::kNoticeAddressSize] = {};
  CZylAppStudioView::GetApplicationString(dawnpad::kAppStringNoticePage, page, sizeof page);
  const auto address =
      dawnpad::NoticePageAddress(page, CZylDataChannelCtrl::GetUserDocumentName().GetString());
  // A refused address is passed on as null, so the view records a failure and stays hidden.
  m_pView->NavigatePage(address ? address->c_str() : nullptr);
}

// For a client area of 346 x 240 the button spans x 330 to 344 and y 2 to 16, the bordered area
// starts at y 26, and the page gets 344 x 212 at (1, 27), one pixel inside the border.
void CZylQorRemarkHtmlFrame::PlaceParts() {
  CRect client;
  GetClientRect(&client);
  m_rcClose.SetRect(client.right - dawnpad::kCloseInset - dawnpad::kNoticeCloseSide, dawnpad::kCloseInset,
                    client.right - dawnpad::kCloseInset, dawnpad::kCloseInset + dawnpad::kNoticeCloseSide);
  m_rcCaption = client;
  m_rcCaption.top += kCaptionHeight;
  if (m_pView)
    m_pView->MoveWindow(client.left + 1, client.top + kCaptionHeight + 1, client.Width() - 2,
                        client.Height() - kCaptionHeight - 2);
}

void CZylQorRemarkHtmlFrame::OnSize(UINT nType, int cx, int cy) {
  CMiniFrameWnd::OnSize(nType, cx, cy);
  PlaceParts();
}

void CZylQorRemarkHtmlFrame::OnShowWindow(BOOL bShow, UINT nStatus) {
  CMiniFrameWnd::OnShowWindow(bShow, nStatus);
  PlaceParts();
}

void CZylQorRemarkHtmlFrame::OnDestroy() {
  // The page's window goes first, while its parent still exists, and then the object that wraps
  // it.
  if (m_pView) m_pView->DestroyWindow();
  m_pView.reset();
  CMiniFrameWnd::OnDestroy();
}

// ---- Painting ----------------------------------------------------------------------------------------------

void CZylQorRemarkHtmlFrame::OnPaint() {
  CPaintDC dc(this);
  PlaceParts();
  CRect client;
  GetClientRect(&client);
  // The gradient spans the whole client area, not just the strip, so it also shows inside the
  // border when the page is hidden.
  dawnpad::FillVerticalGradient(dc, client, dawnpad::kStripTop, dawnpad::kStripBottom);
  CBrush border(dawnpad::kPageBorder);
  dc.FrameRect(&m_rcCaption, &border);
  PaintCloseButton(dc);
}

void CZylQorRemarkHtmlFrame::PaintCloseButton(CDC& dc) {
  // Without its picture the button is not drawn, but its rectangle still takes clicks.
  if (!m_bmpClose.GetSafeHandle()) return;
  CDC memory;
  memory.CreateCompatibleDC(&dc);
  CBitmap* previous = memory.SelectObject(&m_bmpClose);
  dc.BitBlt(m_rcClose.left, m_rcClose.top, dawnpad::kNoticeCloseSide, dawnpad::kNoticeCloseSide, &memory,
            dawnpad::CloseFaceX(m_nCloseState), 0, SRCCOPY);
  // The picture must leave the memory context before that is deleted, so that it can be selected
  // again at the next paint.
  memory.SelectObject(previous);
}

// ---- The close button --------------------------------------------------------------------------------------

void CZylQorRemarkHtmlFrame::SetCloseState(int state) {
  // Moves that change nothing end here, so the button is not repainted for each mouse message.
  if (state == m_nCloseState) return;
  m_nCloseState = state;
  InvalidateRect(&m_rcClose, FALSE);
}

void CZylQorRemarkHtmlFrame::OnMouseMove(UINT nFlags, CPoint point) {
  SetCloseState(dawnpad::NextCloseState(m_nCloseState, m_rcClose.PtInRect(point), (nFlags & MK_LBUTTON) != 0));
  CMiniFrameWnd::OnMouseMove(nFlags, point);
}

void CZylQorRemarkHtmlFrame::OnLButtonDown(UINT nFlags, CPoint point) {
  if (m_rcClose.PtInRect(point)) SetCloseState(dawnpad::kClosePressed);
  m_bUserTouched = TRUE;
  CMiniFrameWnd::OnLButtonDown(nFlags, point);
}

void CZylQorRemarkHtmlFrame::OnLButtonUp(UINT nFlags, CPoint point) {
  // The state shows that the press began on the button; a release there after a press elsewhere
  // closes nothing.
  if (m_nCloseState == dawnpad::kClosePressed && m_rcClose.PtInRect(point)) StartFade();
  CMiniFrameWnd::OnLButtonUp(nFlags, point);
}

// ---- The fade ----------------------------------------------------------------------------------------------

void CZylQorRemarkHtmlFrame::OnTimer(UINT_PTR nIDEvent) {
  // m_bInTimer keeps a tick that arrives during a step from starting a second one.
  if (nIDEvent != kFadeTimer || m_bInTimer || m_bUserTouched || m_nFadeState <= 0) return;
  m_bInTimer = TRUE;
  FadeStep();
  m_bInTimer = FALSE;
}

void CZylQorRemarkHtmlFrame::FadeStep() {
  // The test uses the value before the step, so no opacity below 1 is ever set: from 255 the
  // twelfth step sets 15, and the thirteenth ends the fade, after about 325 ms.
  const int previous = m_nAlpha;
  m_nAlpha -= kFadeStep;
  if (previous > kFadeStep)
    CZylDataChannelCtrl::SetWindowTranslucence(m_hWnd, m_nAlpha);
  else
    EndFade();
}

void CZylQorRemarkHtmlFrame::EndFade() {
  m_nAlpha = kCreatedOpacity;
  ShowWindow(SW_HIDE);
  m_bTimerOn = FALSE;
  KillTimer(kFadeTimer);
  KillTimer(kClosedMessage);
  // Posted, not sent, so the owner acts on it only after OnTimer has finished with the frame's
  // members.
  if (m_pOwner) m_pOwner->PostMessage(kClosedMessage, 0, 0);
}
