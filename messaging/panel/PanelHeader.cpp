// The panel's header strip: the band of the colour scheme, the own face, name and status, the status button
// and the personal-information line with its in-place editor.
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "core/ResourceIds.h"
#include "core/ZylQorQQResource.h"
#include "faces/FaceNumbering.h"
#include "panel/HeaderLayout.h"
#include "panel/KivCtrlView.h"
#include "panel/PanelSupport.h"
#include "views/LinkManView.h"
#include "win/profile.h"
#include "zylfc/SystemInformation.h"
#include "zylfclng/ZylFCLng.h"

using murmelo::panel::kLngWords;
using murmelo::panel::kMyConfigSection;
using murmelo::panel::kMyInfoKey;
using murmelo::panel::ShowPromptNotice;

namespace {

// Positions in the header strip, from its top left.
constexpr POINT kFaceAt = {4, 5};
constexpr POINT kNameAt = {41, 8};
// Measured from the strip's left edge and added to the name's width. The name itself starts at 41,
// so the button begins right where the text ends.
constexpr int kStatusButtonGap = 41;        // from the left edge to the button, after the name
constexpr int kStatusButtonRoom = 60;       // the button is drawn only when the name leaves this much
constexpr POINT kInfoFrameAt = {43, 24};
constexpr POINT kInfoTextAt = {46, 27};
constexpr SIZE kInfoFramePadding = {6, 5};
constexpr int kRightMargin = 4;
constexpr COLORREF kTextColour = RGB(0, 0, 0);
constexpr COLORREF kPlaceholderColour = RGB(0x80, 0x80, 0x80);
constexpr COLORREF kHotFrameColour = RGB(0x40, 0x40, 0x40);

// Colour schemes up to this number use the first band; the next ones one band each.
constexpr int kFirstSchemeWithBand = 3;

// The missing network address is tested first, so it wins over whatever nStatus holds. With an
// address, nStatus indexes the table, so the order of the entries is part of the logic; a value
// outside 0 to 3 gives an empty suffix.
CString StatusSuffix(const DIRode& own) {
  static constexpr const char* kSuffixes[] = {"（在线）", "（离线）", "（离开）", "（隐身）"};
  if (own.strNetAddress.IsEmpty()) return GetLngText(kLngWords, 0, "（脱机）");
  if (own.nStatus < 0 || own.nStatus >= static_cast<int>(std::size(kSuffixes))) return CString();
  return GetLngText(kLngWords, 0, kSuffixes[own.nStatus]);
}

CString InfoPlaceholder() { return GetLngText(kLngWords, 0, "<单击此处，键入个人信息>"); }

// Measures with the font selected in dc at that moment, so OnDraw selects m_fontInfo before
// anything is measured.
SIZE TextExtent(CDC& dc, const CString& text) {
  return dc.GetTextExtent(static_cast<LPCSTR>(text), text.GetLength());
}

}  // namespace

// ---- Layout --------------------------------------------------------------------------------------------------

RECT murmelo::StatusButtonRect(const RECT& head, int nameWidth) {
  // For a strip 300 wide, a name of 239 still gets its button, at offset 280, while one of 240
  // gets the empty rectangle. Callers test for that with IsRectEmpty.
  if (nameWidth >= head.right - head.left - kStatusButtonRoom) return RECT{};
  const int left = head.left + nameWidth + kStatusButtonGap;
  return {left, head.top, left + kHeaderStatusButton.width, head.top + kHeaderStatusButtonHeight};
}

// The size is the text's plus the padding: a text of 100 by 12 gives 106 by 17. As the text is
// drawn 3 right of and 3 below this corner, 3 pixels remain at the right and 2 at the bottom. The
// right edge is not limited to the strip here; DrawInfoLine does that for the frame it draws.
RECT murmelo::InfoTextRect(const RECT& head, SIZE text) {
  const int left = head.left + kInfoFrameAt.x;
  const int top = head.top + kInfoFrameAt.y;
  return {left, top, left + text.cx + kInfoFramePadding.cx, top + text.cy + kInfoFramePadding.cy};
}

CString murmelo::HeaderNameText(const DIRode& own) {
  CString name;
  name.Format("%s%s", static_cast<LPCSTR>(own.strNickname), static_cast<LPCSTR>(StatusSuffix(own)));
  return name;
}

// ---- Drawing -------------------------------------------------------------------------------------------------

void CKivCtrlView::OnDraw(CDC* pDC) {
  CZylArchivesView::OnDraw(pDC);
  CDC bands;
  bands.CreateCompatibleDC(pDC);
  // The bitmap is selected once for all the drawing helpers, which copy from bands. Without a
  // bitmap they skip their copies, and previousBitmap stays null so that nothing is restored.
  CBitmap* previousBitmap = m_bmpHead.GetSafeHandle() ? bands.SelectObject(&m_bmpHead) : nullptr;
  const int band = HeaderBand();
  DrawHeaderBackground(*pDC, bands, band);
  // Until there is a configuration file name and a resource object, only the background appears.
  // DrawOwnFace relies on this test, as it uses the resource pointer unchecked.
  if (!m_strConfigFile.IsEmpty() && CZylQorQQResource::GetResource()) {
    CFont* previousFont = pDC->SelectObject(&m_fontInfo);
    const COLORREF previousColour = pDC->SetTextColor(kTextColour);
    pDC->SetBkMode(TRANSPARENT);
    DrawOwnFace(*pDC);
    const CString name = murmelo::HeaderNameText(m_myInfo);
    pDC->TextOut(m_rcHead.left + kNameAt.x, m_rcHead.top + kNameAt.y, name, name.GetLength());
    // The button follows the name, so it needs the width of the very text just drawn, suffix
    // included.
    DrawStatusButton(*pDC, bands, band, TextExtent(*pDC, name).cx);
    DrawInfoLine(*pDC);
    // DrawInfoLine may leave the placeholder colour set, so the caller's colour is put back here.
    pDC->SetTextColor(previousColour);
    pDC->SelectObject(previousFont);
  }
  // m_bmpHead has to leave the memory DC before bands is destroyed, since a bitmap can be selected
  // into one DC at a time.
  if (previousBitmap) bands.SelectObject(previousBitmap);
}

// Scheme 3 gives band 1 and scheme 4 gives band 2. Smaller numbers, a missing setting and text
// that is no number end at band 0, and large numbers stop at the last band, so the result can be
// used as an index unchecked.
int CKivCtrlView::HeaderBand() const {
  const LPCSTR scheme = GetZylQorSystemInformation(zylfc::kSystemInfoColourScheme);
  const int n = scheme ? std::atoi(scheme) : 0;
  return std::clamp(n - (kFirstSchemeWithBand - 1), 0, murmelo::kHeaderBandCount - 1);
}

// Both ends are copied once at their own width and the middle piece is repeated between them,
// which fits the band to any strip width. The last repeat is cut to what is left: with 25 pixels
// to fill and a piece of 10, the copies are 10, 10 and 5 wide.
void CKivCtrlView::DrawHeaderBackground(CDC& dc, CDC& bands, int band) {
  if (!m_bmpHead.GetSafeHandle()) return;
  const int height = murmelo::kHeaderBandHeight;
  const int top = height * band;
  const auto [leftColumn, leftWidth] = murmelo::kHeaderLeftEnd;
  const auto [middleColumn, middleWidth] = murmelo::kHeaderMiddle;
  const auto [rightColumn, rightWidth] = murmelo::kHeaderRightEnd;
  dc.BitBlt(m_rcHead.left, m_rcHead.top, leftWidth, height, &bands, leftColumn, top, SRCCOPY);
  const int middleEnd = m_rcHead.right - rightWidth;
  for (int x = m_rcHead.left + leftWidth; x < middleEnd; x += middleWidth)
    dc.BitBlt(x, m_rcHead.top, std::min(middleWidth, middleEnd - x), height, &bands, middleColumn, top, SRCCOPY);
  dc.BitBlt(m_rcHead.right - rightWidth, m_rcHead.top, rightWidth, height, &bands, rightColumn, top, SRCCOPY);
}

// Numbers below kCustomFaceNumber are built-in faces, that number itself means a custom face
// looked up by user ID, and a greater number draws nothing.
void CKivCtrlView::DrawOwnFace(CDC& dc) {
  CZylQorQQResource* resource = CZylQorQQResource::GetResource();
  const int x = m_rcHead.left + kFaceAt.x;
  const int y = m_rcHead.top + kFaceAt.y;
  if (m_myInfo.nFace < murmelo::kCustomFaceNumber) {
    // nFace is wider than int, so a value below INT_MIN is raised to it before the cast, which
    // would otherwise change the number.
    const int face = static_cast<int>(std::max<std::int64_t>(m_myInfo.nFace, INT_MIN));
    if (HICON icon = resource->GetLargeFace(face, 0)) dc.DrawIcon(x, y, icon);
  } else if (m_myInfo.nFace == murmelo::kCustomFaceNumber) {
    // A custom face without a picture shows the first built-in face.
    const int custom = CustomFaceIndex(m_myInfo.strUserID);
    resource->GetLargeFaceList().Draw(&dc, custom > 0 ? custom : murmelo::kLeadingFaceIcons, POINT{x, y}, ILD_NORMAL);
  }
}

// Stores the rectangle before any early return, because OnMouseMove tests the pointer against it.
// When the name leaves no room the stored rectangle is empty, and the button can't become hot.
void CKivCtrlView::DrawStatusButton(CDC& dc, CDC& bands, int band, int nameWidth) {
  m_rcStatusButton = murmelo::StatusButtonRect(m_rcHead, nameWidth);
  if (::IsRectEmpty(&m_rcStatusButton) || !m_bmpHead.GetSafeHandle()) return;
  const int column = m_bHotStatusButton ? murmelo::kHeaderStatusButtonHot.left : murmelo::kHeaderStatusButton.left;
  dc.BitBlt(m_rcStatusButton.left, m_rcStatusButton.top, murmelo::kHeaderStatusButton.width,
            murmelo::kHeaderStatusButtonHeight, &bands, column, murmelo::kHeaderBandHeight * band, SRCCOPY);
}

// Measures the text that is really shown, own or placeholder, so the area OnMouseMove tests fits
// it. The text colour is left changed for OnDraw to restore.
void CKivCtrlView::DrawInfoLine(CDC& dc) {
  const bool placeholder = m_strMyInfo.IsEmpty();
  const CString text = placeholder ? InfoPlaceholder() : m_strMyInfo;
  m_rcInfoText = murmelo::InfoTextRect(m_rcHead, TextExtent(dc, text));
  if (m_bHotInfoText) {
    // A copy is shortened, so m_rcInfoText keeps the full width of the text.
    RECT frame = m_rcInfoText;
    frame.right = std::min(frame.right, m_rcHead.right - kRightMargin);
    CBrush brush(kHotFrameColour);
    dc.FrameRect(&frame, &brush);
  }
  // While the editor is open its window shows the text. The return comes after the rectangle and
  // the hot frame, which are still kept up to date.
  if (m_editInfo.IsWindowVisible()) return;
  dc.SetTextColor(placeholder ? kPlaceholderColour : kTextColour);
  dc.TextOut(m_rcHead.left + kInfoTextAt.x, m_rcHead.top + kInfoTextAt.y, text, text.GetLength());
}

// ---- Hot tracking --------------------------------------------------------------------------------------------

void CKivCtrlView::OnMouseMove(UINT nFlags, CPoint point) {
  // Both rectangles date from the last drawing. The results are 0 or 1 so that they compare
  // directly with the stored flags, and a repaint is asked for just when a flag changes, not on
  // every move.
  const int onStatusButton = ::PtInRect(&m_rcStatusButton, point) ? 1 : 0;
  const int onInfoText = ::PtInRect(&m_rcInfoText, point) ? 1 : 0;
  if (onStatusButton != m_bHotStatusButton) {
    m_bHotStatusButton = onStatusButton;
    Invalidate();
  } else if (onInfoText != m_bHotInfoText) {
    m_bHotInfoText = onInfoText;
    Invalidate();
  }
  CZylArchivesView::OnMouseMove(nFlags, point);
}

// ---- The personal-information editor ----------------------------------------------------------------------------

BOOL CKivCtrlView::PreTranslateMessage(MSG* pMsg) {
  // TRUE ends the handling of the message, so a Return or Escape that closed the editor does not
  // reach the base class.
  if (HandleEditorKey(*pMsg)) return TRUE;
  return CZylArchivesView::PreTranslateMessage(pMsg);
}

// Returns true for a key that closed the editor. Other messages are let through, but serve as the
// occasion to notice that the focus has moved away.
bool CKivCtrlView::HandleEditorKey(const MSG& msg) {
  const bool editing = m_editInfo.GetSafeHwnd() && m_editInfo.IsWindowVisible();
  if (msg.message != WM_KEYDOWN) {
    // The editor lost the focus: what it holds is taken.
    if (editing && ::GetFocus() != m_editInfo.GetSafeHwnd()) {
      // Hiding comes first: from then on the editor no longer counts as open, so messages arriving
      // during the commit can't commit it again. The text can still be read from the hidden
      // window.
      HideInfoEditor();
      CommitInfoEditor();
    }
    return false;
  }
  if (!editing) {
    // Without an open editor, Escape goes to the panel itself, and the key is still passed on.
    if (msg.wParam == VK_ESCAPE) CZylDataChannelCtrl::ShowZylView(this, 0);
    return false;
  }
  if (msg.wParam != VK_RETURN && msg.wParam != VK_ESCAPE) return false;
  HideInfoEditor();
  // Escape skips the commit, so m_strMyInfo keeps its old value and the typed text is dropped.
  if (msg.wParam == VK_RETURN) CommitInfoEditor();
  return true;
}

// The repaint brings back the text that DrawInfoLine leaves out while the editor is visible. It
// happens later, on the paint message, so it also shows a value committed right after this call.
void CKivCtrlView::HideInfoEditor() {
  m_editInfo.ShowWindow(SW_HIDE);
  Invalidate();
}

void CKivCtrlView::CommitInfoEditor() {
  const int length = m_editInfo.GetWindowTextLength();
  CString text;
  // The extra character is for the terminating null; ReleaseBuffer then sets the string's length
  // from it.
  m_editInfo.GetWindowText(text.GetBuffer(length + 1), length + 1);
  text.ReleaseBuffer();
  // The placeholder left in the editor counts as no information, so it is neither saved nor sent
  // as the user's own text.
  if (text == InfoPlaceholder()) text.Empty();
  // Unchanged text causes no file write and no message to the contacts.
  if (text == m_strMyInfo) return;
  m_strMyInfo = text;
  // A failed write only raises the notice. The new text stays in memory and still goes to the
  // contacts.
  if (!::WritePrivateProfileStringA(kMyConfigSection, kMyInfoKey, m_strMyInfo, m_strConfigFile))
    ShowPromptNotice("Kiv提示：\n个人说明保存失败!");
  if (m_pUserList) m_pUserList->SendMyInfoToContacts();
}
