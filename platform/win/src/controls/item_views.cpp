/*
 * Supplies the drawing, text and mouse handling that the tree view and list view build on.
 * ItemView::OnMessage offers a message to the derived view first, then handles the common ones,
 * calling the view's virtual methods for mouse and keys. A press runs from StartPress, which takes
 * the capture, to a drag or a click, with PressTracker holding the state between messages.
 * Painting goes from LayOutBoxes to PaintItem, with fonts and colours from ViewLook. LabelEditor
 * puts an edit window over a label, and that window's procedure reports back to the view through
 * LabelEditOwner.
 */
#include "item_views.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "win/button.h"
#include "win/gbk.h"
#include "win/textfield.h"

namespace win::views {
namespace {

constexpr int kTextPadding = 2;  // between a label's box and its text, on each side
constexpr int kCheckBoxSide = 16;
constexpr COLORREF kCheckBoxKey = RGB(255, 0, 255);

RECT Inset(RECT box, int dx) {
  box.left += dx;
  box.right -= dx;
  return box;
}

// A memory DC over a new colour bitmap, for the pictures that become image lists.
class Sketch {
 public:
  Sketch(int width, int height)
      : m_dc(CreateCompatibleDC(nullptr)), m_bitmap(CreateCompatibleBitmap(m_dc, width, height)) {
    m_previous = SelectObject(m_dc, m_bitmap);
  }
  ~Sketch() {
    // A bitmap can't be deleted while a DC holds it, so the DC gets its first bitmap back before
    // both go.
    SelectObject(m_dc, m_previous);
    DeleteObject(m_bitmap);
    DeleteDC(m_dc);
  }
  Sketch(const Sketch&) = delete;
  Sketch& operator=(const Sketch&) = delete;

  HDC Dc() const { return m_dc; }
  // The picture drawn so far, as the images of a new list of `width` x `height` images.
  HIMAGELIST ToImageList(int width, int height, UINT flags, COLORREF key) {
    SelectObject(m_dc, m_previous);  // a bitmap leaves its DC before it is read
    HIMAGELIST list = ImageList_Create(width, height, flags, 1, 0);
    const int added =
        (flags & ILC_MASK) ? ImageList_AddMasked(list, m_bitmap, key) : ImageList_Add(list, m_bitmap, nullptr);
    SelectObject(m_dc, m_bitmap);
    if (added >= 0) return list;
    ImageList_Destroy(list);
    return nullptr;
  }

 private:
  // Must stay declared before m_bitmap, whose initializer uses it: members are initialized in
  // declaration order.
  HDC m_dc;
  HBITMAP m_bitmap;
  HGDIOBJ m_previous = nullptr;
};

// Only a byte that is a whole character is folded. The second byte of a GBK character may fall in
// the range A to Z and must keep its value.
int FoldAscii(char c, bool singleByte) {
  const auto byte = static_cast<unsigned char>(c);
  return singleByte && byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte;
}

// The procedure of a label's edit window: Enter, Esc and the loss of focus go to the owner view, the rest to
// the edit's own procedure, which the window keeps in its user data.
LRESULT LabelEditProcedure(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* owner = dynamic_cast<LabelEditOwner*>(ControlOf(GetParent(edit)));
  const bool ends = (message == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) || message == WM_KILLFOCUS;
  if (owner && ends) {
    owner->FinishLabelEdit(message == WM_KEYDOWN && wParam == VK_ESCAPE);
    return 0;
  }
  // The user data is still empty for messages that arrive between the two SetWindowLongPtrA calls
  // in LabelEditor::Open; those get the default procedure.
  const auto editProcedure = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(edit, GWLP_USERDATA));
  return editProcedure ? editProcedure(edit, message, wParam, lParam) : DefWindowProcA(edit, message, wParam, lParam);
}

}  // namespace

ViewLook::~ViewLook() {
  if (m_boldFont) DeleteObject(m_boldFont);
}

void ViewLook::SetFont(HFONT font) {
  LOGFONTA logFont{};
  if (!font || GetObjectA(font, sizeof(logFont), &logFont) == 0)
    font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  GetObjectA(font, sizeof(logFont), &logFont);
  m_font = font;
  m_textHeight = FontPixelHeight(logFont.lfHeight);
  // The cached bold face belongs to the old font. Setting it to null makes FontFor build a new one
  // when next asked.
  if (m_boldFont) DeleteObject(std::exchange(m_boldFont, nullptr));
}

HFONT ViewLook::FontFor(bool bold) {
  if (!bold) return m_font;
  if (!m_boldFont) {
    LOGFONTA logFont{};
    GetObjectA(m_font, sizeof(logFont), &logFont);
    logFont.lfWeight = FW_BOLD;
    m_boldFont = CreateFontIndirectA(&logFont);
  }
  return m_boldFont;
}

int ViewLook::TextWidth(std::string_view text) const { return MeasureText(text, m_textHeight).cx; }

int ViewLook::LabelWidth(std::string_view text) const { return TextWidth(text) + 2 * kTextPadding; }

int ViewLook::RowHeight(HIMAGELIST images) const {
  int imageWidth = 0;
  int imageHeight = 0;
  ImageList_GetIconSize(images, &imageWidth, &imageHeight);
  // Both image sizes stay 0 without a list, so the text decides. Text 12 high gives 18, and images
  // 32 high raise the row to 34.
  return std::max(m_textHeight + 6, imageHeight + 2);
}

COLORREF ViewLook::Exchange(COLORREF& slot, COLORREF colour) { return std::exchange(slot, colour); }

COLORREF ViewLook::Background() const { return m_background == CLR_NONE ? GetSysColor(COLOR_WINDOW) : m_background; }

COLORREF ViewLook::Text() const { return m_text == CLR_NONE ? GetSysColor(COLOR_WINDOWTEXT) : m_text; }

// Each box starts where the last one ends, so a width of 0 leaves an empty box and shifts nothing.
// With left 10, state 16, icon 16 and label right 80 the edges are 10, 26, 42 and 80; a label
// right short of 42 gives an empty label.
ItemBoxes LayOutBoxes(int left, int top, int bottom, int stateWidth, int iconWidth, int labelRight) {
  ItemBoxes boxes{};
  boxes.state = RECT{left, top, left + stateWidth, bottom};
  boxes.icon = RECT{boxes.state.right, top, boxes.state.right + iconWidth, bottom};
  boxes.label = RECT{boxes.icon.right, top, std::max<LONG>(labelRight, boxes.icon.right), bottom};
  return boxes;
}

// The tests go left to right, so an empty box is never hit: an x that gets past the test before it
// is already at or beyond its right edge.
ItemPart PartAt(const ItemBoxes& boxes, int x) {
  if (x < boxes.state.left) return ItemPart::Before;
  if (x < boxes.state.right) return ItemPart::StateIcon;
  if (x < boxes.icon.right) return ItemPart::Icon;
  if (x < boxes.label.right) return ItemPart::Label;
  return ItemPart::After;
}

void DrawDottedLine(HDC dc, POINT from, POINT to, COLORREF colour) {
  const int dx = (to.x > from.x) - (to.x < from.x);
  const int dy = (to.y > from.y) - (to.y < from.y);
  const int length = std::max(std::abs(to.x - from.x), std::abs(to.y - from.y));
  // The end point is left out: from x 10 to 16 this sets 10, 12 and 14.
  for (int step = 0; step < length; step += 2) SetPixel(dc, from.x + step * dx, from.y + step * dy, colour);
}

void FillHighlight(HDC dc, const RECT& box, Highlight highlight) {
  if (highlight == Highlight::None) return;
  FillBox(dc, box, GetSysColor(highlight == Highlight::Focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
}

void PaintText(HDC dc, ViewLook& look, const RECT& box, std::string_view text, bool bold, Highlight highlight,
               UINT format) {
  HGDIOBJ previousFont = SelectObject(dc, look.FontFor(bold));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, highlight == Highlight::Focused ? GetSysColor(COLOR_HIGHLIGHTTEXT) : look.Text());
  RECT inner = Inset(box, kTextPadding);
  DrawTextA(dc, text.data(), static_cast<int>(text.size()), &inner,
            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | format);
  SelectObject(dc, previousFont);
}

void PaintImage(HDC dc, HIMAGELIST images, int image, const RECT& box, UINT overlay) {
  int width = 0;
  int height = 0;
  if (!ImageList_GetIconSize(images, &width, &height)) return;
  const int y = box.top + (box.bottom - box.top - height) / 2;
  ImageList_Draw(images, image, dc, box.left, y, ILD_TRANSPARENT | INDEXTOOVERLAYMASK(overlay));
}

void PaintItem(HDC dc, ViewLook& look, const ItemBoxes& boxes, const ItemFace& face) {
  if (face.stateImage > 0) PaintImage(dc, face.states, static_cast<int>(face.stateImage) - 1, boxes.state);
  PaintImage(dc, face.images, face.image, boxes.icon, face.overlay);
  FillHighlight(dc, boxes.label, face.highlight);
  PaintText(dc, look, boxes.label, face.text, face.bold, face.highlight);
}

HIMAGELIST MakeCheckBoxImages() {
  Sketch sketch(2 * kCheckBoxSide, kCheckBoxSide);
  // The whole strip starts in the key colour; whatever the boxes leave uncovered turns transparent
  // when ToImageList masks that colour out.
  FillBox(sketch.Dc(), RECT{0, 0, 2 * kCheckBoxSide, kCheckBoxSide}, kCheckBoxKey);
  // Each box 1 pixel in from its image's top left, as the state images of Windows' check boxes are.
  classic::PaintCheckBox(sketch.Dc(), 1, 1, BST_UNCHECKED, true);
  classic::PaintCheckBox(sketch.Dc(), kCheckBoxSide + 1, 1, BST_CHECKED, true);
  return sketch.ToImageList(kCheckBoxSide, kCheckBoxSide, ILC_COLOR24 | ILC_MASK, kCheckBoxKey);
}

HIMAGELIST MakeDragImage(ViewLook& look, const ItemFace& face, int rowHeight) {
  int iconWidth = 0;
  int iconHeight = 0;
  if (face.image >= 0) ImageList_GetIconSize(face.images, &iconWidth, &iconHeight);
  const int width = iconWidth + look.LabelWidth(face.text);
  // A label too long for a supported picture size gives null, so callers must be ready for no drag
  // image.
  if (!IsSupportedPictureSize(width, rowHeight)) return nullptr;
  Sketch sketch(width, rowHeight);
  FillBox(sketch.Dc(), RECT{0, 0, width, rowHeight}, look.Background());
  const ItemBoxes boxes = LayOutBoxes(0, 0, rowHeight, 0, iconWidth, width);
  PaintImage(sketch.Dc(), face.images, face.image, boxes.icon, face.overlay);
  PaintText(sketch.Dc(), look, boxes.label, face.text, face.bold, Highlight::None);
  return sketch.ToImageList(width, rowHeight, ILC_COLOR24, CLR_NONE);
}

int CopyTextOut(std::string_view text, LPSTR buffer, int size) {
  if (!buffer || size < 1) return 0;
  // One byte is kept for the NUL. With size 5 up to 4 bytes fit, or 3 when the fourth would split
  // a double-byte character.
  const std::string_view kept = CutAtCharBoundary(text, static_cast<std::size_t>(size) - 1);
  std::memcpy(buffer, kept.data(), kept.size());
  buffer[kept.size()] = '\0';
  return static_cast<int>(kept.size());
}

// Tries 256 bytes on the stack, then 1024 and four times more each round up to 1 << 28, where the
// text is taken even if cut. An answer of 251 counts as whole; 252 could be a cut text and is read
// again. Clamping keeps an out-of-range answer from read within the buffer.
CString ReadGrowingText(const std::function<int(LPSTR buffer, int size)>& read) {
  // A text that was cut fills its buffer but for the NUL (less a split character): room to spare means whole.
  const auto fits = [](int length, int size) { return length < size - 4; };
  constexpr int kFirstSize = 256;
  char first[kFirstSize];
  const int length = std::clamp(read(first, kFirstSize), 0, kFirstSize - 1);
  if (fits(length, kFirstSize)) return CString(first, length);
  constexpr int kLargest = 1 << 28;
  for (int size = 4 * kFirstSize;; size *= 4) {
    std::string buffer(static_cast<std::size_t>(size), '\0');
    const int grown = std::clamp(read(buffer.data(), size), 0, size - 1);
    if (fits(grown, size) || size >= kLargest) return CString(buffer.data(), grown);
  }
}

CImageList* AdoptImageList(HIMAGELIST list) {
  if (!list) return nullptr;
  auto* object = new CImageList;
  object->Attach(list);
  return object;
}

CImageList* ImageListAnswer(LRESULT answer) { return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(answer)); }

LPARAM ImageListParam(const CImageList* list) { return reinterpret_cast<LPARAM>(list ? list->m_hImageList : nullptr); }

// The first differing byte decides: "Zoo" against "apple" gives 1, as z follows a. When one text
// runs out without a difference the shorter sorts first, so "ab" against "ABC" gives -1.
int CompareNoCase(std::string_view a, std::string_view b) {
  // Up to the first difference both texts have the same characters, so a's boundaries serve for both.
  std::size_t at = 0;
  while (at < a.size() && at < b.size()) {
    const std::size_t length = GbkCharLength(a, at);
    for (std::size_t k = at; k < at + length && k < b.size(); ++k) {
      const int left = FoldAscii(a[k], length == 1);
      const int right = FoldAscii(b[k], length == 1);
      if (left != right) return left < right ? -1 : 1;
    }
    at += length;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return prefix.size() <= text.size() && CompareNoCase(text.substr(0, prefix.size()), prefix) == 0;
}

void PressTracker::Press(Button button, POINT at) {
  m_active = true;
  m_dragging = false;
  m_button = button;
  // Kept after Release, since ItemView::OnRelease still reads it to place the context menu.
  m_at = at;
}

bool PressTracker::BeginsDrag(POINT at) {
  constexpr int kDragSlack = 2;
  if (!m_active || m_dragging) return false;
  // From (10, 10) a move to (12, 10) is still a click, while one to (13, 10) starts the drag. Once
  // set, m_dragging also stops Release from reporting a click.
  m_dragging = std::abs(at.x - m_at.x) > kDragSlack || std::abs(at.y - m_at.y) > kDragSlack;
  return m_dragging;
}

bool PressTracker::Release(Button button) {
  const bool click = m_active && !m_dragging && m_button == button;
  if (m_button == button) m_active = false;
  return click;
}

POINT PointOf(LPARAM lParam) {
  // The halves are signed: while the mouse is captured it can lie left of or above the client
  // area, and 0xFFFF must read as -1.
  return POINT{static_cast<short>(LOWORD(static_cast<DWORD_PTR>(lParam))),
               static_cast<short>(HIWORD(static_cast<DWORD_PTR>(lParam)))};
}

bool LabelEditor::Open(HWND owner, const RECT& box, std::string_view text, HFONT font) {
  Close();
  const std::string caption(text);
  HWND edit = CreateWindowExA(0, "Edit", caption.c_str(), WS_CHILD | WS_VISIBLE, box.left, box.top,
                              box.right - box.left, box.bottom - box.top, owner, 0, nullptr);
  if (!edit) return false;
  SendMessageA(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  const LONG_PTR editProcedure = SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&LabelEditProcedure));
  SetWindowLongPtrA(edit, GWLP_USERDATA, editProcedure);
  SetFocus(edit);
  m_edit = edit;
  return true;
}

std::string LabelEditor::Text() const {
  std::string text(static_cast<std::size_t>(std::max(GetWindowTextLengthA(m_edit), 0)) + 1, '\0');
  text.resize(static_cast<std::size_t>(GetWindowTextA(m_edit, text.data(), static_cast<int>(text.size()))));
  return text;
}

void LabelEditor::Close() {
  // m_edit is cleared first because destroying a focused edit sends it WM_KILLFOCUS, which can
  // call FinishLabelEdit. By then IsOpen is false and a nested Close does nothing.
  if (m_edit) DestroyWindow(std::exchange(m_edit, nullptr));
}

LRESULT ItemView::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (const std::optional<LRESULT> answer = OnViewMessage(message, wParam, lParam)) return *answer;
  const auto button =
      message == WM_RBUTTONDOWN || message == WM_RBUTTONUP ? PressTracker::Button::Right : PressTracker::Button::Left;
  switch (message) {
    case WM_SETFONT:
      m_look.SetFont(reinterpret_cast<HFONT>(wParam));
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(m_look.Font());
    case WM_SETFOCUS:
      NotifyParent(NM_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      NotifyParent(NM_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      // Taking the focus ends an open label edit through its WM_KILLFOCUS before the view acts on
      // the press.
      SetFocus(Hwnd());
      OnPress(button, wParam, PointOf(lParam));
      return 0;
    case WM_MOUSEMOVE:
      if (m_press.BeginsDrag(PointOf(lParam))) {
        // The capture is released first, so that whoever handles the drag can take it. The
        // WM_CAPTURECHANGED this causes also cancels the press.
        ReleaseOwnCapture();
        OnDragStart();
      }
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      OnRelease(button);
      return 0;
    case WM_LBUTTONDBLCLK:
      OnDoubleClick(wParam, PointOf(lParam));
      return 0;
    case WM_CAPTURECHANGED:
      // Losing the capture to another window, or to none, ends the press, so no later release
      // counts as its click.
      if (reinterpret_cast<HWND>(lParam) != Hwnd()) m_press.Cancel();
      return 0;
    case WM_KEYDOWN:
      OnKey(wParam);
      return 0;
    case WM_DESTROY:
      DeleteEverything();
      // Leaves the switch instead of returning, so Control::OnMessage still gets WM_DESTROY after
      // the items are gone.
      break;
    default:
      break;
  }
  return Control::OnMessage(message, wParam, lParam);
}

void ItemView::StartPress(PressTracker::Button button, POINT point) {
  m_press.Press(button, point);
  SetCapture(Hwnd());
}

void ItemView::OnRelease(PressTracker::Button button) {
  // Asked before the capture goes: releasing it sends WM_CAPTURECHANGED, which cancels the press,
  // and a real click would be lost.
  const bool click = m_press.Release(button);
  ReleaseOwnCapture();
  if (!click || OnClick(button) != 0 || button != PressTracker::Button::Right) return;
  POINT screen = m_press.PressPoint();
  ClientToScreen(Hwnd(), &screen);
  SendMessageA(Hwnd(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Hwnd()),
               MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)));
}

DWORD ItemView::Style() const { return static_cast<DWORD>(GetWindowLongA(Hwnd(), GWL_STYLE)); }

RECT ItemView::Client() const {
  RECT client{};
  GetClientRect(Hwnd(), &client);
  return client;
}

void ItemView::ReleaseOwnCapture() const {
  // Another window may have taken the capture meanwhile; only this window's own is given up.
  if (GetCapture() == Hwnd()) ReleaseCapture();
}

}  // namespace win::views
