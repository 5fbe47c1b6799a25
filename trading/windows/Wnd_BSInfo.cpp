/*
 * Keeps two parallel arrays of texts, labels and values, and draws them as rows over a gradient.
 * The setters only store text and invalidate the window; the drawing happens in OnPaint, which
 * reads the arrays, the line count and the current settings afresh each time. The setters also
 * work before the window is made, as they check for a handle first.
 */
#include "windows/Wnd_BSInfo.h"

#include <algorithm>

#include "settings/KestroSettings.h"
#include "views/FrameLink.h"
#include "win/gdi_classes.h"
#include "win/textfield.h"
#include "windows/WindowKeys.h"
#include "zylfc/ZylDraw.h"
#include "zylfc/ZylResource.h"

using namespace kestro;

namespace {

constexpr int kInset = 5;
constexpr int kLineGap = 4;
constexpr int kLabelGlyphs = 5;  // the value starts five glyph widths in

}  // namespace

BEGIN_MESSAGE_MAP(CWnd_BSInfo, CWnd)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

int CWnd_BSInfo::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
  ClearItems();
  m_bCreated = 1;
  return 0;
}

void CWnd_BSInfo::ClearItems() {
  for (int i = 0; i < kInfoLineRoom; ++i) {
    m_strLabel[i].Empty();
    m_strValue[i].Empty();
  }
  m_nLineCount = 0;
  if (GetSafeHwnd()) Invalidate(TRUE);
}

void CWnd_BSInfo::SetItemText(int bValue, int nLine, const char* text) {
  if (nLine < 0 || nLine >= kInfoLineRoom) return;
  (bValue ? m_strValue : m_strLabel)[nLine] = text ? text : "";
  if (GetSafeHwnd()) Invalidate(TRUE);
}

CString CWnd_BSInfo::GetItemText(int bValue, int nLine) const {
  if (nLine < 0 || nLine >= kInfoLineRoom) return CString();
  return (bValue ? m_strValue : m_strLabel)[nLine];
}

// OnPaint covers the whole client area with the gradient, so erasing first would only add flicker.
BOOL CWnd_BSInfo::OnEraseBkgnd(CDC* /*pDC*/) { return TRUE; }

void CWnd_BSInfo::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  CZylDraw::draw_GradientFillNS(&dc, client, -1, CZylResource::GetFrameColor(kZylFrameGradient, 0),
                                CZylResource::GetFrameColor(kZylFrameGradient, 1));

  const KestroSettings& settings = CurrentSettings();
  const tagKestroFont& prompt = settings.m_fontPrompt;
  CFont font;
  font.CreateFont(prompt.nHeight, 0, 0, 0, prompt.bBold == 1 ? kBoldWeight : FW_NORMAL, prompt.bItalic, 0, 0,
                  DEFAULT_CHARSET, 0, 0, PROOF_QUALITY, VARIABLE_PITCH, win::FieldText(prompt.szFace).c_str());
  CFont* previous = dc.SelectObject(&font);
  const SIZE glyph = dc.GetTextExtent(kGlyph, 2);
  dc.SetBkMode(TRANSPARENT);
  const COLORREF edge = CZylResource::GetFrameColor(kZylFrameBorder, 0);
  dc.Draw3dRect(&client, edge, edge);

  // Kept in the member for GetLabelColor, which therefore gives 0 until the first paint.
  m_clrLabel = settings.m_clrPromptOther;
  // The owner can set the public count to any number; the limit keeps the loop inside the arrays,
  // and a negative count draws nothing.
  const int lines = std::min(m_nLineCount, kInfoLineRoom);
  for (int i = 0; i < lines; ++i) {
    const int y = client.top + kInset + i * (glyph.cy + kLineGap);
    dc.SetTextColor(m_clrLabel);
    dc.TextOut(client.left + kInset, y, m_strLabel[i].GetString(), m_strLabel[i].GetLength());
    dc.SetTextColor(m_clrValue);
    dc.TextOut(client.left + kLabelGlyphs * glyph.cx + kInset, y, m_strValue[i].GetString(), m_strValue[i].GetLength());
  }
  // The font must leave the device context before its destructor deletes it at the end of this
  // method.
  dc.SelectObject(previous);
}
