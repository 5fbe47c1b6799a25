#include "ticklon/ChatPanes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ticklon/ScreenSnap.h"
#include "win/bitmap.h"
#include "win/gdi.h"
#include "win/window.h"
#include "zylfc/HostRegistrations.h"

namespace {

// A packed device-independent bitmap as the sender lays it out: the 40-byte information header, then the
// colour table (four bytes an entry) for depths up to 8, then the rows.
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::size_t kWidthOffset = 4;
constexpr std::size_t kHeightOffset = 8;
constexpr std::size_t kBitCountOffset = 14;
constexpr std::size_t kCompressionOffset = 16;
constexpr std::size_t kColoursUsedOffset = 32;
constexpr std::uint32_t kUncompressed = 0;
constexpr std::uint64_t kMaxColours = 256;
// The BMP file header put before a tile for the decoder: "BM", the file's size, the offset of the rows.
constexpr std::size_t kBmpFileHeaderSize = 14;
constexpr std::size_t kFileSizeOffset = 2;
constexpr std::size_t kRowsOffsetOffset = 10;
// The largest capture rectangle a sender makes (its frame's cap); a larger one is not a screen tile.
constexpr std::int64_t kMaxCaptureArea = CScreenSnap::kDefaultMaxArea;

std::uint32_t U32At(const BYTE* bytes, std::size_t offset) {
  std::uint32_t value;
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}

std::uint16_t U16At(const BYTE* bytes, std::size_t offset) {
  std::uint16_t value;
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}

void PutU32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
  std::memcpy(bytes.data() + offset, &value, sizeof value);
}

bool IsTileDepth(int bitCount) { return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16; }

// The picture of a tile's packed DIB, or nullopt when the bytes are no such bitmap of the tile's size.  The
// header fields the sender fixes are checked here; the colour table and the rows are checked against the
// length by the BMP decoder, which reads the same layout behind a file header.
std::optional<win::Picture> DecodeTile(const BYTE* bitmap, int length, const CRect& tile) {
  if (!bitmap || length < static_cast<int>(kInfoHeaderSize)) return std::nullopt;
  if (U32At(bitmap, 0) != kInfoHeaderSize || U32At(bitmap, kCompressionOffset) != kUncompressed) return std::nullopt;
  const int bitCount = U16At(bitmap, kBitCountOffset);
  if (!IsTileDepth(bitCount)) return std::nullopt;
  if (static_cast<std::int32_t>(U32At(bitmap, kWidthOffset)) != tile.Width() ||
      static_cast<std::int32_t>(U32At(bitmap, kHeightOffset)) != tile.Height())
    return std::nullopt;
  const std::uint32_t coloursUsed = U32At(bitmap, kColoursUsedOffset);
  const std::uint64_t colours = bitCount <= 8 ? (coloursUsed ? coloursUsed : 1u << bitCount) : 0;
  if (colours > kMaxColours) return std::nullopt;

  std::vector<std::uint8_t> file(kBmpFileHeaderSize + static_cast<std::size_t>(length));
  file[0] = 'B';
  file[1] = 'M';
  PutU32(file, kFileSizeOffset, static_cast<std::uint32_t>(file.size()));
  PutU32(file, kRowsOffsetOffset, static_cast<std::uint32_t>(kBmpFileHeaderSize + kInfoHeaderSize + colours * 4));
  std::memcpy(file.data() + kBmpFileHeaderSize, bitmap, static_cast<std::size_t>(length));
  return win::DecodeBmp(file);
}

// Rectangles come from a peer: their sides are measured in 64 bits, so no coordinate can overflow.
bool IsPlausibleCapture(const CRect& capture) {
  const std::int64_t width = std::int64_t{capture.right} - capture.left;
  const std::int64_t height = std::int64_t{capture.bottom} - capture.top;
  return width > 0 && height > 0 && width <= kMaxCaptureArea && height <= kMaxCaptureArea &&
         width * height <= kMaxCaptureArea;
}

// inner is a non-empty part of outer.
bool Contains(const CRect& outer, const CRect& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom && inner.left < inner.right && inner.top < inner.bottom;
}

void CopyPictureInto(win::Picture& target, const win::Picture& source, int left, int top) {
  for (int y = 0; y < source.Height(); ++y) {
    const std::span<const std::uint32_t> from = source.Row(y);
    std::ranges::copy(from, target.Row(top + y).begin() + left);
  }
}

// Draws a picture at (x, y) of a DC.
void DrawPicture(CDC* pDC, const win::Picture& picture, int x, int y) {
  const HBITMAP bitmap = win::CreateBitmapFromPicture(picture);
  const HDC memory = ::CreateCompatibleDC(pDC->GetSafeHdc());
  const HGDIOBJ previous = ::SelectObject(memory, bitmap);
  ::BitBlt(pDC->GetSafeHdc(), x, y, picture.Width(), picture.Height(), memory, 0, 0, SRCCOPY);
  ::SelectObject(memory, previous);
  ::DeleteDC(memory);
  ::DeleteObject(bitmap);
}

// The part of a pane under its caption strip (the whole client area once its dock status is locked).
CRect ContentRect(const CZylWnd& pane) {
  CRect client;
  pane.GetClientRect(&client);
  if (!pane.IsDockStatusLocked()) client.top = std::min(client.bottom, client.top + kZylWndCaptionHeight);
  return client;
}

// The class a window-template registration names: its values read "..., class <name>, numbers ...".
std::string ClassOfTemplateValues(std::string_view values) {
  constexpr std::string_view kClassKey = ", class ";
  const std::size_t start = values.find(kClassKey);
  if (start == std::string_view::npos) return {};
  const std::string_view rest = values.substr(start + kClassKey.size());
  return std::string(rest.substr(0, rest.find(',')));
}

}  // namespace

// ---- CZylUserStaticWnd ------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CZylUserStaticWnd, CZylWnd)

BEGIN_MESSAGE_MAP(CZylUserStaticWnd, CZylWnd)
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

void CZylUserStaticWnd::SetWndText(HWND target, HICON icon, LPCSTR text, UINT clickMsg) {
  m_hTarget = target;
  m_hIcon = icon;
  m_strText = text ? text : "";
  m_nClickMsg = clickMsg;
  if (GetSafeHwnd()) Invalidate();
}

void CZylUserStaticWnd::OnDraw(CDC* pDC) {
  constexpr int kMargin = 4;
  constexpr int kIconSize = 32;
  CRect area = ContentRect(*this);
  area.DeflateRect(kMargin, kMargin);
  if (m_hIcon) {
    ::DrawIconEx(pDC->GetSafeHdc(), area.left, area.top, m_hIcon, kIconSize, kIconSize, 0, nullptr, DI_NORMAL);
    area.left += kIconSize + kMargin;
  }
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(::GetSysColor(COLOR_BTNTEXT));
  pDC->DrawText(m_strText.GetString(), m_strText.GetLength(), &area, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
}

void CZylUserStaticWnd::OnLButtonUp(UINT, CPoint) {
  if (m_nClickMsg && ::IsWindow(m_hTarget)) ::SendMessage(m_hTarget, m_nClickMsg, 0, 0);
}

// ---- CZylNetShareWnd --------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CZylNetShareWnd, CZylWnd)

BEGIN_MESSAGE_MAP(CZylNetShareWnd, CZylWnd)
END_MESSAGE_MAP()

BOOL CZylNetShareWnd::SetScreenTile(const BYTE* bitmap, int length, const RECT& tile, const RECT& capture) {
  const CRect tileRect(tile);
  const CRect captureRect(capture);
  std::optional<win::Picture> picture;
  if (IsPlausibleCapture(captureRect) && Contains(captureRect, tileRect))
    picture = DecodeTile(bitmap, length, tileRect);
  if (!picture) {
    ++m_nDropped;
    return FALSE;
  }
  if (captureRect != m_rcCapture) StartCanvas(captureRect);
  m_pending = PendingTile{std::move(*picture), tileRect};
  return TRUE;
}

void CZylNetShareWnd::StartCanvas(const CRect& capture) {
  m_rcCapture = capture;
  m_canvas = win::Picture(capture.Width(), capture.Height());
  m_pending.reset();
}

void CZylNetShareWnd::OnUpdateScreen() {
  if (m_pending) {
    CopyPictureInto(m_canvas, m_pending->picture, m_pending->rect.left - m_rcCapture.left,
                    m_pending->rect.top - m_rcCapture.top);
    m_pending.reset();
    ++m_nTiles;
  }
  if (GetSafeHwnd()) Invalidate();
}

void CZylNetShareWnd::OnDraw(CDC* pDC) {
  const CRect area = ContentRect(*this);
  pDC->FillSolidRect(&area, RGB(0, 0, 0));
  if (m_canvas.Width() > 0) DrawPicture(pDC, m_canvas, area.left, area.top);
}

// ---- CZylWndTelnet ----------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CZylWndTelnet, CZylWnd)

BEGIN_MESSAGE_MAP(CZylWndTelnet, CZylWnd)
ON_MESSAGE(WM_ZYL_SYNCH_CHART_COMMAND, &CZylWndTelnet::OnChartCommand)
END_MESSAGE_MAP()

CRuntimeClass* CZylWndTelnet::GetChartViewClass() {
  for (const zylfc::HostRegistration& registration : zylfc::HostRegistrations()) {
    if (registration.kind != zylfc::HostRegistration::Kind::WndTemplate || registration.name != kSynchChartViewTemplate)
      continue;
    const std::string className = ClassOfTemplateValues(registration.values);
    return className.empty() ? nullptr : CRuntimeClass::FromName(className.c_str());
  }
  return nullptr;
}

LRESULT CZylWndTelnet::SendChartCommand(LPCSTR command, LPARAM value) {
  CWnd* view = GetChartView();
  if (!view || !view->GetSafeHwnd()) return 0;
  return view->SendMessage(WM_ZYL_SYNCH_CHART_COMMAND, reinterpret_cast<WPARAM>(command), value);
}

LRESULT CZylWndTelnet::OnChartCommand(WPARAM wParam, LPARAM lParam) {
  CWnd* conversation = GetParentView();
  if (!conversation || !conversation->GetSafeHwnd()) return 0;
  return conversation->SendMessage(WM_ZYL_SYNCH_CHART_COMMAND, wParam, lParam);
}
