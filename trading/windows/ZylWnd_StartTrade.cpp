/*
 * Shows one button-like text and turns a click on it, the S key or an accelerator into a single
 * command. All three ways meet in StartTrade, which posts the command to the window itself, and
 * the command's handler then posts it on to the frame. DrawButton works out the button's rectangle
 * each time it draws, and the mouse handlers test the pointer against that stored rectangle, so
 * drawing and hit-testing agree only as long as DrawButton stays the place that sets it.
 */
#include "windows/ZylWnd_StartTrade.h"

#include "frame/KestroSuperFrameWnd.h"
#include "road/KestroFunView.h"
#include "settings/KestroSettings.h"
#include "views/FrameLink.h"
#include "win/textfield.h"
#include "windows/KestroTradeWnd.h"
#include "zylfc/ZylDraw.h"
#include "zylfc/ZylResource.h"
#include "zylfclng/ZylFCLng.h"

using namespace kestro;

namespace {

constexpr char kStartCaption[] = "开始交易... ";
constexpr int kButtonFontHeight = 36;
constexpr COLORREF kButtonBorder = 0x808040;
// A COLORREF keeps blue in its high byte, so this is pure blue, not red.
constexpr COLORREF kStartHotText = 0xFF0000;
// The accelerators' values, handed to the host unchanged.
constexpr UINT kStartAcceleratorFlags = 32772;

}  // namespace

IMPLEMENT_DYNCREATE(CZylWnd_StartTrade, CZylWnd)

BEGIN_MESSAGE_MAP(CZylWnd_StartTrade, CZylWnd)
  ON_WM_CREATE()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_COMMAND(kCommandStartTrade, &CZylWnd_StartTrade::OnStartTradeCommand)
END_MESSAGE_MAP()

int CZylWnd_StartTrade::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CZylWnd::OnCreate(lpCreateStruct) == -1) return -1;
  for (UINT key : {UINT{'S'}, UINT{'s'}})
    RegisterAccelerator(key, kStartAcceleratorFlags, kProcessorStartTrade, 0, 0, "", "0", 1);
  m_bCreated = true;
  return 0;
}

LRESULT CZylWnd_StartTrade::OnZylProcessor(UINT code, LPARAM /*param*/) {
  if (code != kProcessorStartTrade) return 0;
  StartTrade();
  return 1;
}

// The S key is taken by its virtual key, which both cases share; the character 's' is no virtual key of its
// own (0x73 is F4).
BOOL CZylWnd_StartTrade::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == 'S') {
    StartTrade();
    return TRUE;
  }
  return CZylWnd::PreTranslateMessage(pMsg);
}

// Posting returns at once, so the key or mouse handler finishes before the command is carried out.
void CZylWnd_StartTrade::StartTrade() { PostMessage(WM_COMMAND, kCommandStartTrade, 0); }

// The window's own command goes on to the frame, which starts the connection.
void CZylWnd_StartTrade::OnStartTradeCommand() {
  // Without a frame the command is dropped silently.
  if (g_pKestroFrame) g_pKestroFrame->PostMessage(WM_COMMAND, kCommandStartTrade, 0);
}

void CZylWnd_StartTrade::OnDraw(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  FillFrameGradient(pDC, client);
  DrawButton(pDC, false);
}

void CZylWnd_StartTrade::DrawButton(CDC* dc, bool hot) {
  const KestroSettings& settings = CurrentSettings();
  LOGFONTA logFont{};
  logFont.lfHeight = kButtonFontHeight;
  logFont.lfWeight = settings.m_fontPrompt.bBold == 1 ? 800 : 400;
  logFont.lfItalic = settings.m_fontPrompt.bItalic;
  win::CopyToField(logFont.lfFaceName, win::FieldText(settings.m_fontPrompt.szFace));
  CFont font;
  font.CreateFontIndirect(&logFont);
  CFont* previous = dc->SelectObject(&font);

  CRect client;
  GetClientRect(&client);
  const CPoint centre = client.CenterPoint();
  // The font must be selected before this, since the extent depends on it. The caption's length
  // counts bytes and a double-byte character takes two, hence the division by 2 below: the
  // built-in caption has 12 bytes, so a glyph 36 wide gives 20 + 36 * 12 / 2 = 236.
  const SIZE glyph = dc->GetTextExtent("字", 2);
  const CString caption = GetLngText(kLngGroup, kLngId, kStartCaption);
  m_rcButton.left = centre.x - 100;
  m_rcButton.right = m_rcButton.left + 20 + glyph.cx * caption.GetLength() / 2;
  m_rcButton.top = centre.y - 10;
  m_rcButton.bottom = m_rcButton.top + glyph.cy + 17;
  FillFrameGradient(dc, m_rcButton);
  CZylDraw::draw_RectangleBorder(dc, m_rcButton, kButtonBorder, 0, 1);

  dc->SetTextColor(hot ? kStartHotText : settings.m_clrPromptOther);
  dc->SetBkMode(TRANSPARENT);
  dc->TextOut(centre.x - 80, centre.y, caption.GetString(), caption.GetLength());
  // The local font is destroyed on return and must not still be selected in the context then.
  dc->SelectObject(previous);
}

void CZylWnd_StartTrade::OnMouseMove(UINT nFlags, CPoint point) {
  if (m_rcButton.PtInRect(point)) {
    m_bHot = true;
    CClientDC dc(this);
    DrawButton(&dc, true);
  } else if (m_bHot) {
    // Clearing the flag first limits the repaint to one per departure; OnDraw then draws the
    // button in its normal colour.
    m_bHot = false;
    Invalidate();
  }
  CZylWnd::OnMouseMove(nFlags, point);
}

void CZylWnd_StartTrade::OnLButtonUp(UINT nFlags, CPoint point) {
  if (m_rcButton.PtInRect(point)) StartTrade();
  CZylWnd::OnLButtonUp(nFlags, point);
}
