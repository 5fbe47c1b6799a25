// The standard controls' common ground: how a control class is registered, where a control keeps its state,
// and how it tells its parent what happened.
//
// A standard control (button, edit, list box, tree view, ...) is a window of a class the platform registers
// under its Windows class name ("Button", "SysTreeView32", ...), so CreateWindowExA, dialog templates and the
// class library's wrappers (CButton, CTreeCtrl, ...) all make it the same way.  Its state lives in a
// win::Control object that the class's window procedure creates on WM_NCCREATE and deletes after
// WM_NCDESTROY; every message of the window goes to the object's OnMessage, on the window's owner thread
// (the threading rules of win/window.h apply unchanged).  WM_PAINT calls Paint with a DC over the client
// area, so every control can be written as a picture.
//
// A class-library object attached to a control window (a CTreeCtrl made with Create, or a control of a
// dialog subclassed by id) sees each message first; what it leaves to DefWindowProc reaches the control.
#pragma once

#include <functional>
#include <memory>

#include "win/gdi.h"
#include "win/window.h"

// Notification codes shared by the common controls (NM_ = 0 - n).
constexpr UINT NM_CLICK = static_cast<UINT>(-2);
constexpr UINT NM_DBLCLK = static_cast<UINT>(-3);
constexpr UINT NM_RETURN = static_cast<UINT>(-4);
constexpr UINT NM_RCLICK = static_cast<UINT>(-5);
constexpr UINT NM_RDBLCLK = static_cast<UINT>(-6);
constexpr UINT NM_SETFOCUS = static_cast<UINT>(-7);
constexpr UINT NM_KILLFOCUS = static_cast<UINT>(-8);
constexpr UINT NM_CUSTOMDRAW = static_cast<UINT>(-12);

namespace win {

class Control {
 public:
  explicit Control(HWND hwnd) : m_hwnd(hwnd) {}
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  // Every message of the window but WM_NCCREATE and WM_PAINT; the default hands it to DefWindowProcA.
  virtual LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // Draws the control's plain picture; `client` is the client area (origin 0, 0).
  virtual void Paint(HDC dc, const RECT& client);

  HWND Hwnd() const { return m_hwnd; }

 protected:
  // Sends WM_NOTIFY to the parent with the header of `record` filled in (window, id, code); returns the
  // parent's answer, 0 when the control has no parent.  `record` starts with an NMHDR.
  LRESULT NotifyParent(UINT code, NMHDR& record) const;
  LRESULT NotifyParent(UINT code) const;
  // Sends WM_COMMAND with the control id and `code` to the parent, as the classic controls do.
  void CommandParent(WORD code) const;

 private:
  HWND m_hwnd;
};

using ControlFactory = std::function<std::unique_ptr<Control>(HWND hwnd, const CREATESTRUCT& create)>;

// Registers a control class under its Windows class name (compared without regard to case, as every class
// name is).  Registering a name again replaces its factory.
void RegisterControlClass(LPCSTR className, ControlFactory factory);

// The control object of a window of a registered control class, or null.  For the control's own code and
// tests: callers outside the platform talk to a control through messages.
Control* ControlOf(HWND hwnd);

// Registers every standard control class of the platform; called once before the first window is made.
void RegisterStandardControls();

}  // namespace win
