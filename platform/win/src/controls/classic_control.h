// Inside the controls: what the classic controls (static, button, edit, list box, combo box, tab strip,
// progress bar, date-time picker, tool tip) share: their font, style and enabled state read from the window,
// their text kept as the window's caption, and the colours their parent hands out.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "win/control.h"

namespace win::classic {

class ClassicControl : public Control {
 public:
  using Control::Control;

  // WM_SETFONT / WM_GETFONT, and a repaint on WM_ENABLE, style and focus changes; the rest goes to
  // DefWindowProc.
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  DWORD Style() const;
  DWORD ExStyle() const;
  // Turns style bits on or off through SetWindowLong, as the controls' own style messages do.
  void ChangeStyle(DWORD bits, bool on) const;
  bool Enabled() const;
  bool Focused() const;
  void Invalidate() const;

  // The caption is the one place a control's text lives (an edit's text, a button's label).  It is read from
  // the window core and stored through the default procedure, never by sending WM_GETTEXT / WM_SETTEXT, so a
  // control can store its text while it handles WM_SETTEXT.
  std::string Text() const;
  void StoreText(std::string_view text) const;

  // The font set with WM_SETFONT, or the stock GUI font; its pixel height and the fixed text metric.
  HFONT Font() const;
  int TextHeight() const;
  int TextWidth(std::string_view text) const;

  // Asks the parent for the control's colours (WM_CTLCOLOREDIT, WM_CTLCOLORSTATIC, ...): the parent may set
  // the DC's text and background colours and answer a brush for the background; without an answer the
  // background is the system colour `fallback`.
  HBRUSH BackgroundBrush(HDC dc, UINT ctlColorMessage, int fallback) const;

  // Owner drawing: WM_DRAWITEM to the parent for one item of the control (ODT_ kind, ODS_ state; the
  // disabled state is added here), with the DC being painted.
  void AskParentToDraw(HDC dc, const RECT& box, UINT kind, UINT item, UINT state, ULONG_PTR data) const;

 private:
  HFONT m_font = nullptr;
};

// The point of a mouse message's lParam.
POINT PointOf(LPARAM lParam);
// An index in a message's WPARAM, signed: -1 (however wide the caller made it) means none or the current one.
int IndexOf(WPARAM value);

// Registers a control class whose controls are made as ControlType(hwnd, create), or ControlType(hwnd).
template <typename ControlType>
void RegisterClassic(LPCSTR className) {
  RegisterControlClass(className, [](HWND hwnd, const CREATESTRUCT& create) -> std::unique_ptr<Control> {
    if constexpr (std::is_constructible_v<ControlType, HWND, const CREATESTRUCT&>)
      return std::make_unique<ControlType>(hwnd, create);
    else
      return std::make_unique<ControlType>(hwnd);
  });
}

// Registers every classic control class; called from RegisterStandardControls.
void RegisterClassicControls();
// Each family's classes.
void RegisterStaticClass();
void RegisterButtonClass();
void RegisterEditClasses();
void RegisterListBoxClass();
void RegisterComboBoxClass();
void RegisterTabClass();
void RegisterProgressClass();
void RegisterDateTimeClass();
void RegisterToolTipClass();

}  // namespace win::classic
