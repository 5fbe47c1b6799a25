// User input as a user gives it: mouse clicks, moves and drags, key presses and typed text, for tests and the
// UI driver.
//
// Each call posts the messages a real mouse or keyboard would make, one at a time, and pumps the calling
// thread's queue after each (win::PumpMessages), so every message passes through PreTranslateMessage,
// TranslateMessage (which makes WM_CHAR of a key press) and the window's procedure in the order Windows gives
// them.  A handler that opens a modal dialog runs its modal loop inside the call.  The windows must belong to
// the calling thread (checked in the sanitize build).
//
// Mouse: the point is in the client coordinates of `hwnd`, the window under the mouse.  The message goes to
// the capture window if there is one (at the point in its own client coordinates); otherwise to the deepest
// visible, enabled window at the point, starting at `hwnd` (a disabled child gives way to its parent, as on
// Windows).  Nothing is delivered while the top-level window is disabled (a modal dialog's owner) or hidden.
// A button press first activates an inactive top-level window and sends WM_SETCURSOR.  The cursor moves to
// the point (GetCursorPos), and GetKeyState sees the buttons and the modifier keys held during the call.
//
// Keyboard: the keys go to the focus window.  With `hwnd` given, the focus is first given to it (SetFocus; a
// disabled window cannot take it and nothing is delivered); each message then goes to whichever window has
// the focus when it is posted, or to the active window when none has.
//
// Input is read as Windows reads its input queue: a key goes to the window that has the focus when the thread
// reads it (not when it was queued; the characters TranslateMessage makes of it stay with the key's window), and
// nothing reaches a window that takes no input then (it, or a parent up to its top-level window, is disabled: a
// modal question's owner).  QueueKeyPress shows it: keys typed ahead
// of a busy program, read only by the next loop.
//
// Every call returns whether its input reached a window.
#pragma once

#include <span>
#include <string_view>

#include "win/window.h"

namespace win {

enum class MouseButton { Left, Right };

// Keys held down around a click or a key press, or-ed together.
enum KeyModifier : unsigned { kNoModifier = 0, kShift = 1, kControl = 2, kAlt = 4 };

// Button down and up (down, up, WM_xBUTTONDBLCLK, up for a double click).  The right button's release makes
// WM_CONTEXTMENU through DefWindowProc.
bool ClickAt(HWND hwnd, POINT clientPoint, MouseButton button = MouseButton::Left, bool doubleClick = false,
             unsigned modifiers = kNoModifier);
// A button pressed at `from`, the mouse moved to `to` with it held, and the button let go there.
bool DragTo(HWND hwnd, POINT from, POINT to, MouseButton button = MouseButton::Left);
// A button pressed at the first point of `path`, the mouse moved with it held to each later point in turn, and
// the button let go at the last, the modifier keys held throughout; false for an empty path.  cursorAtDrop (may
// be null) receives the cursor shown just before the button is let go.
bool DragAlong(HWND hwnd, std::span<const POINT> path, MouseButton button = MouseButton::Left,
               unsigned modifiers = kNoModifier, HCURSOR* cursorAtDrop = nullptr);
// WM_MOUSEMOVE at the point, with the buttons GetKeyState has down.
bool MoveMouseTo(HWND hwnd, POINT clientPoint);

// WM_KEYDOWN and WM_KEYUP of one key (WM_SYSKEYDOWN / WM_SYSKEYUP with Alt), with the modifier keys pressed
// before and released after it.
bool PressKey(HWND hwnd, int virtualKey, unsigned modifiers = kNoModifier);
// WM_KEYDOWN and WM_KEYUP of one key queued on the calling thread and left there, as a key pressed while the
// program is busy; false when no window has the keyboard.
bool QueueKeyPress(int virtualKey);
// Types GBK text: ASCII letters, digits and spaces as key presses (Shift for capitals), every other character
// as WM_CHAR messages of its bytes, lead byte first, as an input method gives them.
bool TypeText(HWND hwnd, std::string_view gbkText);

}  // namespace win
