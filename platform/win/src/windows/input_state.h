// Inside the window library: the state of the keyboard that win/input.h keeps for GetKeyState.
#pragma once

namespace win::detail {

// Keys are down from the WM_KEYDOWN that win/input.h posts until its WM_KEYUP; the mouse buttons likewise.
void SetKeyDown(int virtualKey, bool down);
bool IsKeyDown(int virtualKey);

}  // namespace win::detail
