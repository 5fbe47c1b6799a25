/*
 * Answers the messages the controls handle alike and reads style, enabled state, focus and caption
 * from the window at each call, so the font handle is the one piece of state kept here. A derived
 * control takes its own messages first and passes the rest to OnMessage, which falls through to
 * Control. Measuring starts from Font(), so a new font counts from the next call on without
 * further work.
 */
#include "classic_control.h"

#include <vector>

namespace win::classic {

LRESULT ClassicControl::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETFONT:
      // The handle is stored, not copied, and is not deleted here, so it has to stay valid for as
      // long as the control uses it.
      m_font = reinterpret_cast<HFONT>(wParam);
      if (LOWORD(static_cast<DWORD_PTR>(lParam))) Invalidate();
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(m_font);
    case WM_ENABLE:
    case WM_STYLECHANGED:
    case WM_SETFOCUS:
    case WM_KILLFOCUS: Invalidate(); return 0;
    default: return Control::OnMessage(message, wParam, lParam);
  }
}

DWORD ClassicControl::Style() const { return static_cast<DWORD>(GetWindowLongA(Hwnd(), GWL_STYLE)); }

DWORD ClassicControl::ExStyle() const { return static_cast<DWORD>(GetWindowLongA(Hwnd(), GWL_EXSTYLE)); }

void ClassicControl::ChangeStyle(DWORD bits, bool on) const {
  const DWORD style = Style();
  const DWORD changed = on ? style | bits : style & ~bits;
  // An unchanged style is not written back: SetWindowLong would send WM_STYLECHANGED, and
  // OnMessage answers that with a repaint.
  if (changed != style) SetWindowLongA(Hwnd(), GWL_STYLE, static_cast<LONG>(changed));
}

bool ClassicControl::Enabled() const { return IsWindowEnabled(Hwnd()) != FALSE; }

bool ClassicControl::Focused() const { return GetFocus() == Hwnd(); }

void ClassicControl::Invalidate() const { InvalidateRect(Hwnd(), nullptr, TRUE); }

std::string ClassicControl::Text() const {
  // One byte more for the terminating null, so an empty caption still gets a buffer of 1.
  // GetWindowTextLength may overestimate, which is why the string is cut to the length
  // GetWindowText returns.
  std::vector<char> buffer(static_cast<std::size_t>(GetWindowTextLengthA(Hwnd())) + 1);
  const int length = GetWindowTextA(Hwnd(), buffer.data(), static_cast<int>(buffer.size()));
  return std::string(buffer.data(), static_cast<std::size_t>(length));
}

void ClassicControl::StoreText(std::string_view text) const {
  // A string_view need not end in a null, which WM_SETTEXT requires, hence the copy.
  const std::string terminated(text);
  DefWindowProcA(Hwnd(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(terminated.c_str()));
}

HFONT ClassicControl::Font() const { return m_font ? m_font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

int ClassicControl::TextHeight() const {
  LOGFONTA font{};
  GetObjectA(Font(), sizeof(font), &font);
  return FontPixelHeight(font.lfHeight);
}

int ClassicControl::TextWidth(std::string_view text) const {
  LOGFONTA font{};
  GetObjectA(Font(), sizeof(font), &font);
  return MeasureText(text, font.lfHeight).cx;
}

HBRUSH ClassicControl::BackgroundBrush(HDC dc, UINT ctlColorMessage, int fallback) const {
  HWND parent = GetParent(Hwnd());
  const LRESULT answer =
      parent ? SendMessageA(parent, ctlColorMessage, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(Hwnd()))
             : 0;
  return answer ? reinterpret_cast<HBRUSH>(answer) : GetSysColorBrush(fallback);
}

void ClassicControl::AskParentToDraw(HDC dc, const RECT& box, UINT kind, UINT item, UINT state, ULONG_PTR data) const {
  HWND parent = GetParent(Hwnd());
  if (!parent) return;
  const UINT id = static_cast<UINT>(GetDlgCtrlID(Hwnd()));
  if (!Enabled()) state |= ODS_DISABLED;
  DRAWITEMSTRUCT record{kind, id, item, ODA_DRAWENTIRE, state, Hwnd(), dc, box, data};
  SendMessageA(parent, WM_DRAWITEM, id, reinterpret_cast<LPARAM>(&record));
}

POINT PointOf(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

// Both 0xFFFFFFFF and a 64-bit -1 come out as -1.
int IndexOf(WPARAM value) { return static_cast<int>(static_cast<INT_PTR>(value)); }

void RegisterClassicControls() {
  RegisterStaticClass();
  RegisterButtonClass();
  RegisterEditClasses();
  RegisterListBoxClass();
  RegisterComboBoxClass();
  RegisterTabClass();
  RegisterProgressClass();
  RegisterDateTimeClass();
  RegisterToolTipClass();
}

}  // namespace win::classic
