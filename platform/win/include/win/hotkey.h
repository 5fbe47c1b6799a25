// Global atoms and system-wide hot keys.
//
// The atom table and the hot-key table belong to the process (there is no desktop to share them with) and may be
// used from any thread.  An atom is a reference-counted name: adding a name again (compared without regard to
// case) gives the same atom and one more reference; deleting it drops one, and the last drop frees the value.
// String atoms are 0xC000 to 0xFFFF; "#n" with n below 0xC000 is the integer atom n, which is never counted.
//
// A hot key is a key with its modifiers (MOD_ALT, MOD_CONTROL, MOD_SHIFT) registered for a window under an id.
// When the user presses that combination (win::PressKey, the UI driver's keys), the key messages are not sent:
// WM_HOTKEY is posted to the registering window instead, wParam the id, lParam MAKELPARAM(modifiers, key).  No
// keyboard is grabbed: only input through the platform reaches the table.  A combination registered by any
// window can't be registered again (ERROR_HOTKEY_ALREADY_REGISTERED); a window registering an id it already uses
// keeps both until it unregisters.  Hot keys of a destroyed window are dropped.
#pragma once

#include "win/types.h"

using ATOM = WORD;

constexpr UINT MOD_ALT = 0x0001;
constexpr UINT MOD_CONTROL = 0x0002;
constexpr UINT MOD_SHIFT = 0x0004;
constexpr UINT MOD_WIN = 0x0008;

constexpr DWORD ERROR_HOTKEY_ALREADY_REGISTERED = 1409;
constexpr DWORD ERROR_HOTKEY_NOT_REGISTERED = 1419;

ATOM GlobalAddAtomA(LPCSTR name);
// 0 when the atom is freed (or was an integer atom), the atom itself when it is not in the table.
ATOM GlobalDeleteAtom(ATOM atom);
ATOM GlobalFindAtomA(LPCSTR name);
// The atom's name into buffer (cut to size - 1 bytes); the length copied, 0 for an unknown atom.
UINT GlobalGetAtomNameA(ATOM atom, LPSTR buffer, int size);

BOOL RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT virtualKey);
BOOL UnregisterHotKey(HWND hwnd, int id);

namespace win {

// The window a press of the combination would reach with WM_HOTKEY, and the registration's id; null when the
// combination is no hot key.  (For the platform's input; modifiers in MOD_ form.)
struct HotKeyTarget {
  HWND hwnd = nullptr;
  int id = 0;
};
HotKeyTarget FindHotKey(UINT modifiers, UINT virtualKey);

}  // namespace win
