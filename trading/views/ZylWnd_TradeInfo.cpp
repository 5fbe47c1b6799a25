/*
 * Paints a one-line status strip and keeps its changing columns current. OnDraw paints the whole
 * strip after an invalidation, while OnTimer repaints the changing columns in place through its
 * own device context; both go through ColumnsOf and DrawLiveParts, so they agree on positions and
 * text. The session, the settings and the connection state are read afresh at each drawing, and
 * the window holds no copy of them. The free functions turn that state into colours and texts
 * without touching a window.
 */
#include "views/ZylWnd_TradeInfo.h"

#include <cstdio>

#include "core/KestroResource.h"
#include "frame/KestroSuperFrameWnd.h"
#include "road/KestroFunView.h"
#include "session/ZylWnd_TreeGroup.h"
#include "views/FrameLink.h"
#include "win/sound.h"
#include "win/textfield.h"
#include "windows/ZylView_Archives.h"
#include "zylfc/ZylDraw.h"
#include "zylfc/ZylResource.h"
#include "zylfclng/ZylFCLng.h"

namespace kestro {
namespace {

constexpr DWORD kCountdownBeepHz = 1200;
constexpr DWORD kCountdownBeepMs = 10;
constexpr COLORREF kBallShadow = 0x000000;
constexpr UINT kColumnText = DT_SINGLELINE | DT_LEFT | DT_NOPREFIX;
constexpr UINT kCentredText = kColumnText | DT_VCENTER;


void FillGradient(CDC& dc, const CRect& rect) {
  CZylDraw::draw_GradientFillNS(&dc, rect, -1, CZylResource::GetFrameColor(kZylFrameGradient, 0),
                                CZylResource::GetFrameColor(kZylFrameGradient, 1));
}

void DrawColumn(CDC& dc, const std::string& text, CRect rect, COLORREF colour, UINT format) {
  dc.SetTextColor(colour);
  dc.DrawText(text, &rect, format);
}

// Selects the settings' status font for the lifetime of the object. The destructor body puts the
// old font back before m_font is destroyed, because GDI must not delete a font that is still
// selected. The device context therefore has to outlive this object: declare it after the context.
struct StatusFont {
  explicit StatusFont(CDC& dc) : m_dc(dc) {
    const tagKestroFont& font = CurrentSettings().m_fontStatus;
    LOGFONTA logFont{};
    logFont.lfHeight = font.nHeight;
    logFont.lfWeight = font.bBold ? FW_BOLD : FW_NORMAL;
    logFont.lfItalic = font.bItalic;
    logFont.lfCharSet = GB2312_CHARSET;
    win::CopyToField(logFont.lfFaceName, win::FieldText(font.szFace));
    m_font.CreateFontIndirect(&logFont);
    m_previous = m_dc.SelectObject(&m_font);
    m_dc.SetBkMode(TRANSPARENT);
  }
  ~StatusFont() { m_dc.SelectObject(m_previous); }
  StatusFont(const StatusFont&) = delete;
  StatusFont& operator=(const StatusFont&) = delete;

  CDC& m_dc;
  CFont m_font;
  CFont* m_previous = nullptr;
};

}  // namespace

COLORREF StatusColour(const KestroSettings& settings, int state) {
  switch (state) {
    case kStatusSending:
      return settings.m_clrStatusRequest;
    case kStatusDone:
      return settings.m_clrStatusAnswer;
    case kStatusFailed:
      return settings.m_clrStatusError;
    default:
      return settings.m_clrStatusNote;
  }
}

// Chooses between three texts. The countdown needs a waiting order whose time lies within 0 to
// lead: with waiting 2, next 5 and lead 10 it shows " 5" and sets the flag. With next 30 the
// counter appears instead, and for total 3 and sent 1 it reads 2/3(1), that is waiting, total,
// sent. A next of 0 gives the sending text without the countdown flag, and with no orders at all
// the line is empty.
PreOrderLine PreOrderText(int total, int sent, int waiting, int next, int lead) {
  if (waiting < 1 || next < 0 || next > lead) {
    if (total < 1) return {};
    std::string text = Lng("预委托:%d/%d(%d)");
    for (const int value : {waiting, total, sent}) text = FillPlaceholder(text, "%d", std::to_string(value));
    return {text, false};
  }
  if (next == 0) return {Lng("正发送预委托..."), false};
  char seconds[16];
  // Padding to two places keeps the text the same length when the count drops from 10 to 9.
  std::snprintf(seconds, sizeof seconds, "%2d", next);
  return {FillPlaceholder(Lng("预委托倒计时:%2d"), "%2d", seconds), true};
}

// Several states share a colour. An unlisted state returns no value rather than a default colour,
// so the caller can tell it apart and leave out the coloured ball.
std::optional<COLORREF> ConnectionBallColour(int state) {
  switch (state) {
    case 3:
    case 5:
      return COLORREF{0x00FF00};
    case 2:
    case 4:
      return COLORREF{0x00FFFF};
    case 0:
    case 1:
    case 6:
      return COLORREF{0x0000FF};
    default:
      return std::nullopt;
  }
}

CString ConnectionName(const CString& tabName) {
  const std::string name = tabName.GetString();
  const std::size_t colon = name.find(':');
  // Later colons stay: "1:Main:2" becomes "Main:2", and a name without a colon is returned whole.
  return CString(colon == std::string::npos ? name.c_str() : name.substr(colon + 1).c_str());
}

}  // namespace kestro

using namespace kestro;

IMPLEMENT_DYNCREATE(CZylWnd_TradeInfo, CKestro_TradeWnd)

BEGIN_MESSAGE_MAP(CZylWnd_TradeInfo, CKestro_TradeWnd)
  ON_WM_CREATE()
  ON_WM_TIMER()
END_MESSAGE_MAP()

CZylWnd_TradeInfo::Columns CZylWnd_TradeInfo::ColumnsOf(const CRect& client) {
  // Apart from x1, the edges are measured from the right, so the status text column takes up
  // changes in width. A client 800 wide gives 2, 330, 450, 700, 730 and 799; below a width of 472,
  // x2 falls to the left of x1.
  return {client.left + 2,    client.right - 470, client.right - 350,
          client.right - 100, client.right - 70,  client.right - 1};
}

int CZylWnd_TradeInfo::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CKestro_TradeWnd::OnCreate(lpCreateStruct) == -1) return -1;
  SetDockSize(-1, kTradeInfoHeight);
  // This one-second tick drives the idle counter and the countdown, which change without a status
  // message.
  SetTimer(kTradeInfoTimer, 1000, nullptr);
  return 0;
}

LRESULT CZylWnd_TradeInfo::OnZylProcessor(UINT code, LPARAM /*param*/) {
  if (code != kProcessorStatusChanged && code != kProcessorViewActivated) return 0;
  Invalidate();
  // Both codes cause a repaint, but 1 is returned for the status change alone.
  return code == kProcessorStatusChanged ? 1 : 0;
}

void CZylWnd_TradeInfo::OnDraw(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  FillGradient(*pDC, client);
  CPen pen(PS_SOLID, 1, CZylResource::GetFrameColor(kZylFrameBorder, 0));
  CPen* previousPen = pDC->SelectObject(&pen);
  CRect frame = client;
  pDC->Draw3dRect(&frame, ::GetSysColor(COLOR_BTNFACE), ::GetSysColor(COLOR_BTNFACE));
  frame.DeflateRect(1, 1);
  pDC->Draw3dRect(&frame, CZylResource::GetFrameColor(kZylFrameBorder, 0),
                  CZylResource::GetFrameColor(kZylFrameBorder, 0));
  const Columns columns = ColumnsOf(client);
  // The inner edges get a separator line; x1 and x6 serve just as limits for text.
  for (const int x : {columns.x2, columns.x3, columns.x4, columns.x5}) {
    pDC->MoveTo(x, client.top);
    pDC->LineTo(x, client.bottom);
  }
  // The pen goes back before the early return below, so the local pen is not still selected when
  // it is destroyed.
  pDC->SelectObject(previousPen);

  CZylWnd_TreeGroup* session = GetCurSession();
  // Without a session or frame the strip keeps its background and borders but shows no text.
  // DrawLiveParts relies on this check.
  if (!session || !g_pKestroFrame) return;
  StatusFont font(*pDC);
  DrawLiveParts(*pDC, client, columns);
  CZylView_Archives* archives = ConnectionsView();
  const CString name = archives ? ConnectionName(archives->GetArchivesWndName(session)) : CString();
  DrawColumn(*pDC, name.GetString(), CRect(columns.x3 + 3, client.top, columns.x4 - 3, client.bottom),
             CurrentSettings().m_clrStatusNote, kCentredText);
  // This column is drawn without DT_VCENTER, so the offset of 4 from the top sets its height in
  // the strip.
  DrawColumn(*pDC, win::FieldText(session->m_Status.szText),
             CRect(columns.x1 + 2, client.top + 4, columns.x2 - 3, client.bottom),
             StatusColour(CurrentSettings(), session->m_Status.nState), kColumnText);
}

// Needs a current session, which it uses unchecked; both callers test for one first. The caller
// also selects the font and prepares the background.
void CZylWnd_TradeInfo::DrawLiveParts(CDC& dc, const CRect& client, const Columns& columns) {
  CZylWnd_TreeGroup* session = GetCurSession();
  DrawConnectionBall(dc, client, columns);
  // A next of -1 means no waiting order, so the countdown stays off unless the session reports a
  // time.
  int total = 0, sent = 0, waiting = 0, next = -1;
  session->GetPreOrderInfo(&total, &sent, nullptr, &waiting, &next);
  const PreOrderLine line = PreOrderText(total, sent, waiting, next, CurrentSettings().m_nPreOrderLeadSeconds);
  if (line.countdown && CurrentSettings().m_bPreOrderRing) Beep(kCountdownBeepHz, kCountdownBeepMs);
  DrawColumn(dc, line.text, CRect(columns.x2 + 3, client.top, columns.x3 - 3, client.bottom),
             CurrentSettings().m_clrStatusNote, kCentredText);
  char idle[24];
  std::snprintf(idle, sizeof idle, "%4d/%3d", g_pKestroFrame ? g_pKestroFrame->IdleSeconds() : 0,
                CurrentSettings().m_nAutoLockSeconds);
  DrawColumn(dc, idle, CRect(columns.x5 + 3, client.top, columns.x6 - 3, client.bottom),
             CurrentSettings().m_clrStatusNote, kCentredText);
}

void CZylWnd_TradeInfo::DrawConnectionBall(CDC& dc, const CRect& client, const Columns& columns) {
  CKestro_FunView* view = GetFunView();
  const int connectId = view->m_pCurSession->GetConnectID();
  // The zeroed record counts as not filled if the lookup leaves it untouched, and the column then
  // shows the text instead of a ball.
  tagTradeConnect record{};
  view->m_pTradeCtrl.GetConnection(connectId, &record);
  if (record.bFilled != 1) {
    DrawColumn(dc, "SPX", CRect(columns.x4 + 3, client.top, columns.x5 - 3, client.bottom),
               CurrentSettings().m_clrStatusNote, kCentredText);
    return;
  }
  // The black ball sits one pixel right of and below the coloured one, so its edge shows as a
  // shadow. For a state without a colour it is all that is drawn.
  CZylDraw::draw_Ball(&dc, columns.x4 + 6, client.top + 3, kBallShadow);
  if (const auto colour = ConnectionBallColour(view->m_pTradeCtrl.State(connectId)))
    CZylDraw::draw_Ball(&dc, columns.x4 + 5, client.top + 2, *colour);
}

void CZylWnd_TradeInfo::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kTradeInfoTimer) return;
  if (!GetCurSession() || !g_pKestroFrame) return;
  CRect client;
  GetClientRect(&client);
  const Columns columns = ColumnsOf(client);
  CClientDC dc(this);
  // Text is drawn with a transparent background, so the old digits must be covered first or the
  // new ones would pile up on them. The insets spare the frame and the separator lines.
  FillGradient(dc, CRect(columns.x5 + 3, client.top + 2, client.right - 4, client.bottom - 3));
  FillGradient(dc, CRect(columns.x2 + 3, client.top + 2, columns.x3 - 3, client.bottom - 3));
  StatusFont font(dc);
  DrawLiveParts(dc, client, columns);
}
