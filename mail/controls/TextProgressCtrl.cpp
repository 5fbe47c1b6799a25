/*
 * Keeps position, range and step in its own members and draws the bar from them. SetPos, StepIt
 * and OffsetPos meet in SetPos, which turns the position into a pixel width and redraws only when
 * that width changes. OnPaint hands an off-screen context to Draw, which splits the client area at
 * the bar's edge and, with text on, calls DrawLayer for each side. SetPos and Draw both use
 * BarWidth, and BarWidth and ShownText both use Fraction, so the redraw test, the bar and the
 * percentage follow one calculation.
 */
#include "controls/TextProgressCtrl.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "win/gdi.h"
#include "win/offscreen_dc.h"
#include "win/textfield.h"

namespace {

constexpr int kFontHeight = 12;
constexpr BYTE kFontPitchAndFamily = 0x20;
constexpr char kFontFace[] = "宋体";
// DT_VCENTER takes effect only together with DT_SINGLELINE.
constexpr UINT kTextFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;

// A changed text: a null one differs from a stored text only when that is not empty.
bool Differs(const CString& stored, LPCSTR text) { return text ? stored != text : !stored.IsEmpty(); }

int Width(const RECT& rect) { return rect.right - rect.left; }
int Height(const RECT& rect) { return rect.bottom - rect.top; }

}  // namespace

BEGIN_MESSAGE_MAP(CTextProgressCtrl, CProgressCtrl)
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_PAINT()
END_MESSAGE_MAP()

CTextProgressCtrl::CTextProgressCtrl()
    : m_colFore(::GetSysColor(COLOR_HIGHLIGHT)),
      m_colBk(::GetSysColor(COLOR_WINDOW)),
      m_colTextFore(::GetSysColor(COLOR_HIGHLIGHT)),
      m_colTextBk(::GetSysColor(COLOR_WINDOW)) {
  m_Font.CreateFont(kFontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET, 0, 0, 0,
                    kFontPitchAndFamily, kFontFace);
}

// Deleting the font needs it to be out of every device context; DrawLayer selects the previous
// font back before it returns.
CTextProgressCtrl::~CTextProgressCtrl() { m_Font.DeleteObject(); }

void CTextProgressCtrl::SetForeColour(COLORREF colour) { m_colFore = colour; }
void CTextProgressCtrl::SetBkColour(COLORREF colour) { m_colBk = colour; }
void CTextProgressCtrl::SetTextForeColour(COLORREF colour) { m_colTextFore = colour; }
void CTextProgressCtrl::SetTextBkColour(COLORREF colour) { m_colTextBk = colour; }
COLORREF CTextProgressCtrl::GetForeColour() const { return m_colFore; }
COLORREF CTextProgressCtrl::GetBkColour() const { return m_colBk; }
COLORREF CTextProgressCtrl::GetTextForeColour() const { return m_colTextFore; }
COLORREF CTextProgressCtrl::GetTextBkColour() const { return m_colTextBk; }

// The bounds are stored unchecked and the position is not moved into them; Fraction and OnPaint
// deal with a lower bound at or above the upper one.
void CTextProgressCtrl::SetRange(int nLower, int nUpper) {
  m_nMin = nLower;
  m_nMax = nUpper;
}

int CTextProgressCtrl::SetStep(int nStep) {
  m_nStepSize = nStep;
  return m_nStepSize;
}

int CTextProgressCtrl::SetPos(int nPos) {
  if (!::IsWindow(m_hWnd)) return -1;
  const int previous = m_nPos;
  m_nPos = nPos;
  RECT client{};
  GetClientRect(&client);
  const int barWidth = BarWidth(client);
  // Widths are whole pixels: in a 50-pixel control with range 0 to 100, positions 10 and 11 both
  // give 5, so that step causes no redraw.
  if (barWidth != m_nBarWidth) {
    m_nBarWidth = barWidth;
    RedrawWindow();
  }
  return previous;
}

int CTextProgressCtrl::GetPos() const { return m_nPos; }

int CTextProgressCtrl::StepIt() { return SetPos(m_nPos + m_nStepSize); }

int CTextProgressCtrl::OffsetPos(int nDelta) { return SetPos(m_nPos + nDelta); }

void CTextProgressCtrl::SetShowText(BOOL bShow) {
  // Invalidate only queues a paint, so the paint already sees the value stored on the next line.
  if (::IsWindow(m_hWnd) && bShow != m_bShowText) Invalidate();
  m_bShowText = bShow;
}

LRESULT CTextProgressCtrl::OnSetText(WPARAM wParam, LPARAM lParam) {
  const auto label = reinterpret_cast<LPCSTR>(wParam);
  const auto text = reinterpret_cast<LPCSTR>(lParam);
  // The label in wParam is this control's own addition, so the default handling gets 0 in its
  // place. Without a window the texts are still stored and the answer is FALSE.
  const LRESULT result = ::IsWindow(m_hWnd) ? DefWindowProc(WM_SETTEXT, 0, lParam) : FALSE;
  if (Differs(m_strText, text)) {
    m_strText = text ? text : "";
    if (::IsWindow(m_hWnd)) Invalidate();
  }
  if (Differs(m_strLabel, label)) m_strLabel = label ? label : "";
  return result;
}

LRESULT CTextProgressCtrl::OnGetText(WPARAM wParam, LPARAM lParam) {
  auto* buffer = reinterpret_cast<char*>(lParam);
  const std::size_t size = wParam;
  const std::string_view text(m_strText.GetString(), static_cast<std::size_t>(m_strText.GetLength()));
  if (buffer && size > 0) {
    const std::string_view copied = win::CutAtCharBoundary(text, size);
    std::memcpy(buffer, copied.data(), copied.size());
    if (copied.size() < size) buffer[copied.size()] = '\0';
  }
  // Counted from the stored length and not from the bytes copied: for a 6-byte text, size 4
  // answers 4 even with a null buffer, and size 10 answers 6.
  return static_cast<LRESULT>(std::min(size, text.size()));
}

BOOL CTextProgressCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

void CTextProgressCtrl::OnSize(UINT nType, int cx, int cy) {
  CProgressCtrl::OnSize(nType, cx, cy);
  // BarWidth never gives a negative width, so -1 differs from any result and the next SetPos
  // redraws.
  m_nBarWidth = -1;
}

void CTextProgressCtrl::OnPaint() {
  // Constructed before the range test because it validates the update region; returning without it
  // would make Windows send WM_PAINT again and again.
  CPaintDC paint(this);
  if (m_nMin >= m_nMax) return;
  RECT client{};
  GetClientRect(&client);
  COffscreenDC dc(&paint);
  Draw(dc, client);
}

// The filled part and the rest; with text on, each is drawn as a layer holding the whole centred text, so the
// text changes colour exactly at the bar's edge.
void CTextProgressCtrl::Draw(CDC& dc, const RECT& client) {
  // The two parts share this edge without gap or overlap: 200 pixels at a quarter give 0 to 50 and
  // 50 to 200.
  const int barRight = client.left + BarWidth(client);
  const RECT bar{client.left, client.top, barRight, client.bottom};
  const RECT rest{barRight, client.top, client.right, client.bottom};
  if (!m_bShowText) {
    dc.FillSolidRect(&bar, m_colFore);
    dc.FillSolidRect(&rest, m_colBk);
    return;
  }
  DrawLayer(dc, client, bar, m_colFore, m_colTextBk);
  DrawLayer(dc, client, rest, m_colBk, m_colTextFore);
}

void CTextProgressCtrl::DrawLayer(CDC& dc, const RECT& client, const RECT& part, COLORREF fill,
                                  COLORREF textColour) {
  if (Width(part) <= 0 || Height(part) <= 0) return;
  CDC layer;
  CBitmap picture;
  // The bitmap is made compatible with dc, not with layer: a new memory context holds a monochrome
  // bitmap, and one matching it would lose the colours.
  if (!layer.CreateCompatibleDC(&dc) || !picture.CreateCompatibleBitmap(&dc, Width(client), Height(client))) return;
  CBitmap* replaced = layer.SelectObject(&picture);
  // Lets the layer use the client's own coordinates, whatever its left and top are.
  layer.SetWindowOrg(client.left, client.top);
  layer.FillSolidRect(&client, fill);
  CFont* replacedFont = layer.SelectObject(&m_Font);
  layer.SetBkMode(TRANSPARENT);
  layer.SetTextColor(textColour);
  RECT textRect = client;
  const CString text = ShownText();
  layer.DrawText(text.GetString(), text.GetLength(), &textRect, kTextFormat);
  dc.BitBlt(part.left, part.top, Width(part), Height(part), &layer, part.left, part.top, SRCCOPY);
  // The old objects go back first, since a bitmap still selected into a context cannot be deleted,
  // and picture is destroyed before layer.
  layer.SelectObject(replacedFont);
  layer.SelectObject(replaced);
}

CString CTextProgressCtrl::ShownText() const {
  const double fraction = Fraction();
  // Exactly zero only at the lower bound or for an empty range; position 1 in 0 to 1000 already
  // shows the label with 0%.
  if (!m_strText.IsEmpty() && fraction == 0.0) return m_strText;
  CString text;
  // The clamp keeps the product within int, at most 100000000 either way. The percentage itself
  // may leave 0 to 100: position 150 in 0 to 100 reads 150%.
  text.Format("%s：已完成%d%%", m_strLabel.GetString(), static_cast<int>(std::clamp(fraction, -1e6, 1e6) * 100));
  return text;
}

// The filled part's width in pixels, within the client area.
int CTextProgressCtrl::BarWidth(const RECT& client) const {
  return static_cast<int>(Width(client) * std::clamp(Fraction(), 0.0, 1.0));
}

// Where the position stands in the range; 0 for an empty or reversed range.
double CTextProgressCtrl::Fraction() const {
  if (m_nMin >= m_nMax) return 0.0;
  // Both differences are taken in double, so bounds near the ends of int cannot overflow.
  return (static_cast<double>(m_nPos) - m_nMin) / (static_cast<double>(m_nMax) - m_nMin);
}
