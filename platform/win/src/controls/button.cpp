/*
 * Implements the classic push button, check box, radio button and group box as one window class,
 * plus the dialog helpers and the CButton wrapper that drive it. The button's kind is read from
 * the window style whenever it is needed, while check, pushed and press state live in the control
 * object. Mouse and keyboard input first changes the pushed look. A completed press then goes
 * through Click, which updates the check and notifies the parent. The dialog helpers and CButton's
 * image methods hold no state of their own and work by sending BM_ messages to the window.
 */
#include "win/button.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "classic_control.h"
#include "classic_paint.h"
#include "win/bitmap.h"

namespace win::classic {
namespace {

constexpr int kMarkGap = 4;  // between a check box or radio button and its label
constexpr int kGroupLabelIndent = 8;

bool IsCheckKind(DWORD kind) {
  return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE || kind == BS_AUTO3STATE;
}
bool IsRadioKind(DWORD kind) { return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON; }
// The highest check value a kind can hold: 2 for three-state boxes, 1 for other check boxes and
// radio buttons, 0 for the rest. Callers also use 0 to mean that the kind has no check at all.
UINT HighestCheck(DWORD kind) {
  if (kind == BS_3STATE || kind == BS_AUTO3STATE) return BST_INDETERMINATE;
  return IsCheckKind(kind) || IsRadioKind(kind) ? BST_CHECKED : BST_UNCHECKED;
}

// The siblings of a radio button's group, in z-order (see win/button.h).
std::vector<HWND> GroupOf(HWND button) {
  std::vector<HWND> siblings;
  for (HWND sibling = GetWindow(button, GW_HWNDFIRST); sibling; sibling = GetWindow(sibling, GW_HWNDNEXT))
    siblings.push_back(sibling);
  // A group runs from a sibling with WS_GROUP up to, but not including, the next one that has it.
  // With siblings A(group) B C D(group), asking for C gives A, B, C. Without any WS_GROUP, all
  // siblings form one group.
  const auto isGroupStart = [](HWND w) { return (GetWindowLongA(w, GWL_STYLE) & WS_GROUP) != 0; };
  const auto at = std::find(siblings.begin(), siblings.end(), button);
  if (at == siblings.end()) return {button};
  auto first = at;
  while (first != siblings.begin() && !isGroupStart(*first)) --first;
  auto last = at + 1;
  while (last != siblings.end() && !isGroupStart(*last)) ++last;
  return {first, last};
}

class Button final : public ClassicControl {
 public:
  using ClassicControl::ClassicControl;

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_CREATE: ShowParentThroughGroupBox(); return ClassicControl::OnMessage(message, wParam, lParam);
      // Kinds without a check report unchecked, whatever m_check still holds from an earlier kind.
      case BM_GETCHECK: return HighestCheck(Kind()) ? m_check : BST_UNCHECKED;
      case BM_SETCHECK: SetCheck(static_cast<UINT>(wParam)); return 0;
      case BM_GETSTATE: return CheckState();
      case BM_SETSTATE: SetPushed(wParam != 0); return 0;
      case BM_SETSTYLE: SetKind(static_cast<DWORD>(wParam), lParam != 0); return 0;
      case BM_CLICK: Click(); return 0;
      case BM_SETIMAGE: return SetImage(static_cast<UINT>(wParam), reinterpret_cast<HANDLE>(lParam));
      case BM_GETIMAGE: return reinterpret_cast<LRESULT>(wParam == IMAGE_ICON ? HANDLE(m_icon) : HANDLE(m_bitmap));
      case WM_LBUTTONDBLCLK: return OnDoubleClick(lParam);
      case WM_LBUTTONDOWN: OnPress(); return 0;
      case WM_MOUSEMOVE: OnMouseMove(lParam); return 0;
      case WM_LBUTTONUP: OnRelease(lParam); return 0;
      case WM_CAPTURECHANGED: OnCaptureLost(reinterpret_cast<HWND>(lParam)); return 0;
      case WM_KEYDOWN:
        // Auto-repeat while the space bar is held is harmless, since SetPushed ignores an
        // unchanged state. The click itself waits for the key to come up.
        if (wParam == VK_SPACE && Kind() != BS_GROUPBOX) SetPushed(true);
        return 0;
      case WM_KEYUP: OnKeyUp(wParam); return 0;
      case WM_SETFOCUS:
      case WM_KILLFOCUS: OnFocusChange(message == WM_SETFOCUS); return 0;
      default: return ClassicControl::OnMessage(message, wParam, lParam);
    }
  }

  void Paint(HDC dc, const RECT& client) override {
    const DWORD kind = Kind();
    // Owner-drawn buttons leave before PaintScope is set up; the parent does the drawing and gets
    // the pushed and focus state as ODS_ flags.
    if (kind == BS_OWNERDRAW)
      return AskParentToDraw(dc, client, ODT_BUTTON, 0, (m_pushed ? ODS_SELECTED : 0) | (Focused() ? ODS_FOCUS : 0), 0);
    PaintScope scope(dc, Font());
    if (kind == BS_GROUPBOX) return PaintGroupBox(dc, client);
    // BS_PUSHLIKE makes a check box or radio button look like a push button; its check then shows
    // as staying down.
    if ((Style() & BS_PUSHLIKE) || !HighestCheck(kind)) return PaintPush(dc, client, kind);
    PaintMarked(dc, client, kind);
  }

 private:
  DWORD Kind() const { return Style() & BS_TYPEMASK; }

  // A group box draws only its frame and label: the controls it groups show through it.
  void ShowParentThroughGroupBox() const {
    if (Kind() == BS_GROUPBOX) SetWindowLongA(Hwnd(), GWL_EXSTYLE, static_cast<LONG>(ExStyle() | WS_EX_TRANSPARENT));
  }

  // The three parts occupy separate bits, so they can be combined: checked (1) with focus (8)
  // gives 9.
  UINT CheckState() const { return m_check | (m_pushed ? BST_PUSHED : 0) | (Focused() ? BST_FOCUS : 0); }

  void SetCheck(UINT check) {
    const DWORD kind = Kind();
    const UINT highest = HighestCheck(kind);
    if (!highest) return;
    // Values above the kind's limit are capped, so BST_INDETERMINATE (2) sent to a two-state box
    // is stored as BST_CHECKED (1).
    m_check = std::min(check, highest);
    // The tab stop follows the checked radio button, so tabbing into a group lands on the selected
    // choice.
    if (IsRadioKind(kind)) ChangeStyle(WS_TABSTOP, m_check != BST_UNCHECKED);
    Invalidate();
  }

  void SetPushed(bool pushed) {
    if (m_pushed == pushed) return;
    m_pushed = pushed;
    Invalidate();
  }

  void SetKind(DWORD kind, bool redraw) {
    const DWORD style = Style();
    // Only the type bits are replaced; the other style bits and m_check stay as they were.
    SetWindowLongA(Hwnd(), GWL_STYLE, static_cast<LONG>((style & ~BS_TYPEMASK) | (kind & BS_TYPEMASK)));
    if (redraw) Invalidate();
  }

  // Icon and bitmap have separate slots, so setting one keeps the other. The previous handle goes
  // back to the caller and is not destroyed here; an unknown type changes nothing and returns
  // null.
  LRESULT SetImage(UINT type, HANDLE image) {
    HANDLE previous = nullptr;
    if (type == IMAGE_ICON)
      previous = std::exchange(m_icon, static_cast<HICON>(image));
    else if (type == IMAGE_BITMAP)
      previous = std::exchange(m_bitmap, static_cast<HBITMAP>(image));
    Invalidate();
    return reinterpret_cast<LRESULT>(previous);
  }

  // What a click does to the button's own state, then BN_CLICKED.  Disabled buttons and group boxes take no
  // clicks.
  void Click() {
    const DWORD kind = Kind();
    if (!Enabled() || kind == BS_GROUPBOX) return;
    if (kind == BS_AUTOCHECKBOX) SetCheck(m_check == BST_UNCHECKED ? BST_CHECKED : BST_UNCHECKED);
    // Cycles 0, 1, 2 and back to 0: unchecked, checked, indeterminate.
    if (kind == BS_AUTO3STATE) SetCheck((m_check + 1) % 3);
    if (kind == BS_AUTORADIOBUTTON) CheckInGroup();
    // Sent last, so a parent that queries the check while handling BN_CLICKED sees the new value.
    CommandParent(BN_CLICKED);
  }

  // Clears the other automatic radio buttons of the group, then checks this one. Siblings that are
  // not Button controls, or are of another kind, are left alone. Using messages instead of calling
  // SetCheck directly lets a subclassed window procedure see each change.
  void CheckInGroup() {
    for (HWND member : GroupOf(Hwnd())) {
      auto* button = dynamic_cast<Button*>(ControlOf(member));
      if (button && member != Hwnd() && button->Kind() == BS_AUTORADIOBUTTON)
        SendMessageA(member, BM_SETCHECK, BST_UNCHECKED, 0);
    }
    SendMessageA(Hwnd(), BM_SETCHECK, BST_CHECKED, 0);
  }

  LRESULT OnDoubleClick(LPARAM) {
    const DWORD kind = Kind();
    if (IsRadioKind(kind) || kind == BS_OWNERDRAW || (Style() & BS_NOTIFY)) {
      if (Enabled()) CommandParent(BN_DOUBLECLICKED);
      return 0;
    }
    // Other kinds treat the second press of a double click as an ordinary press, so rapid clicking
    // still gives one click per release.
    OnPress();
    return 0;
  }

  void OnPress() {
    if (Kind() == BS_GROUPBOX) return;
    SetFocus(Hwnd());
    // With the capture held, moves and the release arrive here even when the pointer is outside
    // the button.
    SetCapture(Hwnd());
    m_pressing = true;
    SetPushed(true);
  }

  void OnMouseMove(LPARAM lParam) {
    // Dragging off the button pops it up and dragging back pushes it in again, without ending the
    // press.
    if (m_pressing) SetPushed(Inside(lParam));
  }

  void OnRelease(LPARAM lParam) {
    if (!m_pressing) return;
    // Cleared before ReleaseCapture, because that call sends WM_CAPTURECHANGED and OnCaptureLost
    // would otherwise treat the finished press as a cancelled one.
    m_pressing = false;
    SetPushed(false);
    if (GetCapture() == Hwnd()) ReleaseCapture();
    if (Inside(lParam)) Click();
  }

  // Losing the capture to another window cancels the press: the button pops up and no click
  // follows.
  void OnCaptureLost(HWND newCapture) {
    if (!m_pressing || newCapture == Hwnd()) return;
    m_pressing = false;
    SetPushed(false);
  }

  void OnKeyUp(WPARAM key) {
    // Requires the button to be down already, so a space pressed elsewhere and released here does
    // nothing. During a mouse press the release of the mouse button decides instead.
    if (key != VK_SPACE || !m_pushed || m_pressing) return;
    SetPushed(false);
    Click();
  }

  void OnFocusChange(bool gained) {
    // Losing focus while space is held pops the button up, so the later key release no longer
    // clicks. A mouse press is left to the capture handling.
    if (!gained && !m_pressing) SetPushed(false);
    if (Style() & BS_NOTIFY) CommandParent(gained ? BN_SETFOCUS : BN_KILLFOCUS);
    Invalidate();
  }

  bool Inside(LPARAM lParam) const {
    RECT client{};
    GetClientRect(Hwnd(), &client);
    return PtInRect(&client, PointOf(lParam)) != FALSE;
  }

  UINT LabelFormat(UINT horizontal) const {
    const DWORD style = Style();
    const UINT lines = (style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
    // BS_CENTER is BS_LEFT and BS_RIGHT combined, so the full mask must be tested before the
    // single bits. With none set, the caller's default alignment stays.
    if ((style & BS_CENTER) == BS_CENTER)
      horizontal = DT_CENTER;
    else if (style & BS_LEFT)
      horizontal = DT_LEFT;
    else if (style & BS_RIGHT)
      horizontal = DT_RIGHT;
    return horizontal | DT_VCENTER | lines;
  }

  // The image of a BS_ICON / BS_BITMAP button, centred in `area`; false when the button shows text.
  bool PaintImage(HDC dc, const RECT& area) const {
    const DWORD style = Style();
    // BS_ICON wins when both image styles are set. A style without a matching image returns false,
    // and the caller draws the text.
    const UINT type = (style & BS_ICON) ? IMAGE_ICON : IMAGE_BITMAP;
    const HANDLE image = type == IMAGE_ICON ? HANDLE(m_icon) : HANDLE(m_bitmap);
    if (!(style & (BS_ICON | BS_BITMAP)) || !image) return false;
    const SIZE size = ImageSize(type, image);
    DrawImage(dc, (area.left + area.right - size.cx) / 2, (area.top + area.bottom - size.cy) / 2, type, image);
    return true;
  }

  void PaintPush(HDC dc, const RECT& client, DWORD kind) const {
    const bool down = m_pushed || ((Style() & BS_PUSHLIKE) && m_check != BST_UNCHECKED);
    const RECT label = PaintPushButton(dc, client, down, kind == BS_DEFPUSHBUTTON);
    if (PaintImage(dc, label)) return;
    PaintText(dc, label, Text(), LabelFormat(DT_CENTER), GetSysColor(COLOR_BTNTEXT), Enabled());
  }

  void PaintMarked(HDC dc, const RECT& client, DWORD kind) const {
    // BackgroundBrush comes before GetTextColor below, since a parent answering WM_CTLCOLORSTATIC
    // may set the text colour on this dc.
    FillBox(dc, client, BackgroundBrush(dc, WM_CTLCOLORSTATIC, COLOR_BTNFACE));
    const bool markRight = (Style() & BS_LEFTTEXT) != 0;
    const int markX = markRight ? client.right - kMarkSide : client.left;
    const int markY = (client.top + client.bottom - kMarkSide) / 2;
    if (IsRadioKind(kind))
      PaintRadioButton(dc, markX, markY, m_check == BST_CHECKED, Enabled());
    else
      PaintCheckBox(dc, markX, markY, m_check, Enabled());
    RECT label = client;
    if (markRight)
      label.right -= kMarkSide + kMarkGap;
    else
      label.left += kMarkSide + kMarkGap;
    if (PaintImage(dc, label)) return;
    PaintText(dc, label, Text(), LabelFormat(DT_LEFT), GetTextColor(dc), Enabled());
  }

  void PaintGroupBox(HDC dc, const RECT& client) const {
    HBRUSH background = BackgroundBrush(dc, WM_CTLCOLORSTATIC, COLOR_BTNFACE);
    const std::string text = Text();
    // The frame starts half a text line down, so its top edge runs behind the middle of the label.
    // With a text height of 16 it lies 8 below the client top.
    const int half = TextHeight() / 2;
    const RECT frame{client.left, client.top + half, client.right, client.bottom};
    FrameBox(dc, frame, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
    if (text.empty()) return;
    // The extra 4 leaves 2 pixels on each side of the text. With client.left 0 and a text width of
    // 40, the label spans 8 to 52 and the text starts at 10. Filling it after the frame is drawn
    // makes the gap in the top edge.
    const RECT label{client.left + kGroupLabelIndent, client.top,
                     std::min<LONG>(client.right, client.left + kGroupLabelIndent + TextWidth(text) + 4),
                     client.top + TextHeight()};
    FillBox(dc, label, background);
    PaintText(dc, RECT{label.left + 2, label.top, label.right, label.bottom}, text, DT_LEFT | DT_SINGLELINE,
              GetTextColor(dc), Enabled());
  }

  UINT m_check = BST_UNCHECKED;
  bool m_pushed = false;    // drawn pushed in (BM_SETSTATE, a press in progress)
  bool m_pressing = false;  // a left press that started on the button, until its release
  HICON m_icon = nullptr;   // not owned
  HBITMAP m_bitmap = nullptr;
};

}  // namespace

// CButton::Create uses this same class name, so registration has to come before the first button
// is created.
void RegisterButtonClass() { RegisterClassic<Button>(WC_BUTTONA); }

}  // namespace win::classic

BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck) {
  HWND button = GetDlgItem(hDlg, nIDButton);
  if (!button) return FALSE;
  SendMessageA(button, BM_SETCHECK, uCheck, 0);
  return TRUE;
}

// A missing control gives 0, the same answer as an unchecked button.
UINT IsDlgButtonChecked(HWND hDlg, int nIDButton) {
  HWND button = GetDlgItem(hDlg, nIDButton);
  return button ? static_cast<UINT>(SendMessageA(button, BM_GETCHECK, 0, 0)) : 0;
}

// Checks one button and clears the rest of the id range in a single pass. For ids 100 to 102 with
// 101 chosen, the values sent are 0, 1, 0. Ids without a control are skipped, and a chosen id
// outside the range leaves every button in it cleared.
BOOL CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
  if (!IsWindow(hDlg)) return FALSE;
  for (int id = nIDFirstButton; id <= nIDLastButton; ++id) {
    if (HWND button = GetDlgItem(hDlg, id)) SendMessageA(button, BM_SETCHECK, id == nIDCheckButton, 0);
  }
  return TRUE;
}

IMPLEMENT_DYNAMIC(CButton, CWnd)

BOOL CButton::Create(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(WC_BUTTONA, lpszCaption, dwStyle, rect, pParentWnd, nID);
}

// The low byte holds more than the kind: BS_LEFTTEXT, BS_ICON and BS_BITMAP are in it too. An
// automatic check box (3) with BS_LEFTTEXT (0x20) gives 0x23, so mask with BS_TYPEMASK before
// comparing kinds.
UINT CButton::GetButtonStyle() const { return static_cast<UINT>(GetWindowLongA(m_hWnd, GWL_STYLE)) & 0xFF; }

HICON CButton::SetIcon(HICON hIcon) {
  return reinterpret_cast<HICON>(SendMessage(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(hIcon)));
}

HICON CButton::GetIcon() const { return reinterpret_cast<HICON>(SendMessage(BM_GETIMAGE, IMAGE_ICON)); }

HBITMAP CButton::SetBitmap(HBITMAP hBitmap) {
  return reinterpret_cast<HBITMAP>(SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(hBitmap)));
}

HBITMAP CButton::GetBitmap() const { return reinterpret_cast<HBITMAP>(SendMessage(BM_GETIMAGE, IMAGE_BITMAP)); }

// Draws nothing by default; a derived class supplies the look of a BS_OWNERDRAW button.
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message != WM_DRAWITEM) return CWnd::OnChildNotify(message, wParam, lParam, pResult);
  DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
  // TRUE marks the draw request as handled; pResult is left untouched.
  return TRUE;
}
