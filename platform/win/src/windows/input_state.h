// Inside the window library: the state of the keyboard that win/input.h keeps for GetKeyState.
#pragma once

#include "win/window.h"

namespace win::detail {

// Keyboard and mouse messages, as posted by win/input.h (or by anyone).
bool IsKeyboardMessage(UINT message);
bool IsInputMessage(UINT message);
// Whether a window takes keyboard and mouse input: it and every parent up to its top-level window are enabled.
// (A pop-up's owner is not among them: the question a modal loop shows takes input while its owner cannot.)
bool TakesInput(HWND hwnd);
// A keyboard or mouse message read from the queue, as Windows reads its input queue: a key going down or up goes
// to the window that has the keyboard now (the focus window, else the active window), whichever window had it
// when the key was queued, and a character stays with the window it was posted to (TranslateMessage posts it to
// its key's window); a message for a window that takes no input (a modal question's disabled owner, a child of
// it) goes nowhere.  False for a message that goes nowhere; other messages pass unchanged.
bool RouteInput(MSG& msg);
// A keyboard or mouse message that reached a window was read now: GetLastInputInfo answers with this tick.
void NoteInputRead(const MSG& msg);

// Keys are down from the WM_KEYDOWN that win/input.h posts until its WM_KEYUP; the mouse buttons likewise.
void SetKeyDown(int virtualKey, bool down);
bool IsKeyDown(int virtualKey);

}  // namespace win::detail
