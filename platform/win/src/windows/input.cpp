// User input for tests and the UI driver (win/input.h), and TranslateMessage, which turns key presses into
// characters.

#include "win/input.h"

#include <cctype>
#include <iterator>

#include "input_state.h"
#include "win/expect.h"
#include "win/gbk.h"
#include "win/hotkey.h"
#include "windows/window_core.h"

namespace win {
namespace {

// Bits of a key message's lParam. The low word beside them is the repeat count, which is 1 in the
// messages made here.
constexpr DWORD kKeyWasDown = 1u << 30;
constexpr DWORD kKeyReleased = 1u << 31;
constexpr DWORD kAltHeld = 1u << 29;

struct ModifierKey {
  unsigned modifier;
  int virtualKey;
};
// HeldModifiers presses in this order and releases in the reverse order.
constexpr ModifierKey kModifierKeys[] = {{kControl, VK_CONTROL}, {kShift, VK_SHIFT}, {kAlt, VK_MENU}};

struct ButtonMessages {
  UINT down;
  UINT up;
  UINT doubleClick;
  int virtualKey;
};

ButtonMessages MessagesOf(MouseButton button) {
  return button == MouseButton::Left ? ButtonMessages{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, VK_LBUTTON}
                                     : ButtonMessages{WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, VK_RBUTTON};
}

// The MK_ flags of a mouse message: the buttons and modifier keys down now.
WPARAM MouseKeyFlags() {
  // Read when the message is built, so a caller changes the button's own state with SetKeyDown
  // before it asks for the flags.
  return (detail::IsKeyDown(VK_LBUTTON) ? MK_LBUTTON : 0) | (detail::IsKeyDown(VK_RBUTTON) ? MK_RBUTTON : 0) |
         (detail::IsKeyDown(VK_SHIFT) ? MK_SHIFT : 0) | (detail::IsKeyDown(VK_CONTROL) ? MK_CONTROL : 0);
}

// Pumping at once means the message has been dealt with when the caller goes on. Handlers may by
// then have moved the focus, taken the capture or destroyed the window, so callers look such
// things up again.
void Post(HWND target, UINT message, WPARAM wParam, LPARAM lParam) {
  PostMessageA(target, message, wParam, lParam);
  PumpMessages();
}

LPARAM PackPoint(POINT point) { return MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)); }

// Where a mouse message at a point goes, and the point in that window's client coordinates.
struct MouseTarget {
  HWND hwnd;
  POINT point;
};

// Works out the receiver as the system would. A capturing window gets the message wherever the
// point lies. Otherwise the search climbs from `hwnd` to the first enabled window, then descends
// through visible, enabled children under the point. Empty when the window is not this thread's,
// is hidden, or has a disabled top-level window. On success it also moves the cursor.
std::optional<MouseTarget> MouseTargetAt(HWND hwnd, POINT clientPoint) {
  if (!detail::IsOwnedByCallingThread(hwnd)) return std::nullopt;
  const HWND root = GetAncestor(hwnd, GA_ROOT);
  if (!IsWindowVisible(hwnd) || !IsWindowEnabled(root)) return std::nullopt;
  POINT screen = clientPoint;
  ClientToScreen(hwnd, &screen);
  HWND target = GetCapture();
  if (!target) {
    target = hwnd;
    while (target && !IsWindowEnabled(target)) target = GetParent(target);
    if (!target) return std::nullopt;
    // ChildWindowFromPointEx answers with the parent itself when no child is at the point, and
    // with null when the point is outside it; both end the descent.
    for (;;) {
      POINT local = screen;
      ScreenToClient(target, &local);
      const HWND child = ChildWindowFromPointEx(target, local, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED);
      if (!child || child == target) break;
      target = child;
    }
  }
  // SetCursorPos keeps the cursor on the screen, but `screen` itself is not clamped. A drag to 5
  // pixels left of the screen leaves the cursor at x = 0 while the message still carries the
  // outside point.
  SetCursorPos(screen.x, screen.y);
  ScreenToClient(target, &screen);
  return MouseTarget{target, screen};
}

// What a mouse message over a window does first: WM_SETCURSOR, unless the mouse is captured.
void SetCursorOver(const MouseTarget& target, UINT mouseMessage) {
  if (!GetCapture())
    SendMessageA(target.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(target.hwnd), MAKELPARAM(HTCLIENT, mouseMessage));
}

bool PressButton(HWND hwnd, POINT point, MouseButton button, bool secondClick) {
  const auto target = MouseTargetAt(hwnd, point);
  if (!target) return false;
  const ButtonMessages messages = MessagesOf(button);
  const HWND root = GetAncestor(target->hwnd, GA_ROOT);
  // Activation comes before the button message, so the window's handler already finds itself
  // active.
  if (GetActiveWindow() != root) SetActiveWindow(root);
  SetCursorOver(*target, messages.down);
  // Must come before MouseKeyFlags, so that the button-down message lists its own button: a plain
  // left press carries MK_LBUTTON.
  detail::SetKeyDown(messages.virtualKey, true);
  Post(target->hwnd, secondClick ? messages.doubleClick : messages.down, MouseKeyFlags(), PackPoint(target->point));
  return true;
}

bool ReleaseButton(HWND hwnd, POINT point, MouseButton button) {
  const ButtonMessages messages = MessagesOf(button);
  // Done before the target is looked up, so the button does not stay down in the key table when
  // there is no window to tell. It also keeps the button out of the flags of its own up message.
  detail::SetKeyDown(messages.virtualKey, false);
  // Looked up afresh, because the press may have captured the mouse or disabled, hidden or
  // destroyed the window.
  const auto target = MouseTargetAt(hwnd, point);
  if (!target) return false;
  Post(target->hwnd, messages.up, MouseKeyFlags(), PackPoint(target->point));
  return true;
}

// Holds the modifier keys down for the life of the object, as a user holds them around an action.
class HeldModifiers {
 public:
  explicit HeldModifiers(unsigned modifiers) : m_modifiers(modifiers) {
    for (const ModifierKey& key : kModifierKeys)
      if (m_modifiers & key.modifier) Stroke(key.virtualKey, true);
  }
  ~HeldModifiers() {
    for (auto key = std::rbegin(kModifierKeys); key != std::rend(kModifierKeys); ++key)
      if (m_modifiers & key->modifier) Stroke(key->virtualKey, false);
  }
  // A copy would release the same keys a second time.
  HeldModifiers(const HeldModifiers&) = delete;
  HeldModifiers& operator=(const HeldModifiers&) = delete;

  // A key going down or up, posted to the window that has the keyboard now.
  static void Stroke(int virtualKey, bool down) {
    const HWND target = GetFocus() ? GetFocus() : GetActiveWindow();
    // The key table is updated even without a target, so IsKeyDown stays right when no window has
    // the keyboard.
    detail::SetKeyDown(virtualKey, down);
    if (!target) return;
    // Alt's own release must still be a WM_SYSKEYUP, but the table already shows Alt as up at this
    // point, so that case is tested separately.
    const bool alt = detail::IsKeyDown(VK_MENU) || (virtualKey == VK_MENU && !down);
    const UINT message = alt ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    // A plain press gives 1, a press with Alt held 0x20000001, and a plain release 0xC0000001.
    const DWORD flags = 1 | (alt ? kAltHeld : 0) | (down ? 0 : kKeyWasDown | kKeyReleased);
    Post(target, message, static_cast<WPARAM>(virtualKey), static_cast<LPARAM>(flags));
  }

 private:
  unsigned m_modifiers;
};

// Gives the keyboard to `hwnd` if one is named; false when there is nowhere for keys to go.
bool KeyboardReady(HWND hwnd) {
  if (hwnd) {
    if (!detail::IsOwnedByCallingThread(hwnd)) return false;
    if (GetFocus() != hwnd) SetFocus(hwnd);
    // SetFocus can refuse a disabled window, and a focus handler can pass the focus on, so the
    // outcome is checked instead of assumed.
    return GetFocus() == hwnd;
  }
  return GetFocus() || GetActiveWindow();
}

// The character a key types with the current Shift and Control state; 0 for none.
char CharacterOfKey(int virtualKey) {
  const bool shift = detail::IsKeyDown(VK_SHIFT);
  const bool control = detail::IsKeyDown(VK_CONTROL);
  if (virtualKey >= 'A' && virtualKey <= 'Z') {
    // Control with a letter types a control character whatever Shift is: Ctrl+C gives 'C' - 'A' +
    // 1 = 3.
    if (control) return static_cast<char>(virtualKey - 'A' + 1);
    return static_cast<char>(shift ? virtualKey : virtualKey - 'A' + 'a');
  }
  if (control) return 0;
  // The string holds the shifted digits of a US keyboard in the order 0 to 9, so Shift+2 takes
  // index 2, '@'.
  if (virtualKey >= '0' && virtualKey <= '9') return shift ? ")!@#$%^&*("[virtualKey - '0'] : static_cast<char>(virtualKey);
  switch (virtualKey) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_ESCAPE: return 0x1B;
    case VK_TAB: return '\t';
    case VK_BACK: return 0x08;
    default: return 0;
  }
}

// The key and Shift state that type an ASCII letter, digit or space; 0 for other characters.
struct KeyOfCharacter {
  int virtualKey;
  unsigned modifiers;
};
// Virtual key codes of letters and digits equal their upper-case ASCII codes, so 'a' becomes key
// 0x41 without Shift and 'A' the same key with it. The unsigned byte matters: the <cctype>
// functions are undefined for negative values.
KeyOfCharacter KeyTyping(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (std::isupper(byte)) return {byte, kShift};
  if (std::islower(byte)) return {std::toupper(byte), kNoModifier};
  if (std::isdigit(byte) || byte == ' ') return {byte, kNoModifier};
  return {0, kNoModifier};
}

// The calls act on the caller's own windows; a window of another thread is a mistake of the caller.
void ExpectCallersWindow(HWND hwnd) {
  // A null or dead handle passes here and is left to the later checks, which answer false.
  ZYL_EXPECT(!IsWindow(hwnd) || detail::IsOwnedByCallingThread(hwnd), "input goes to the calling thread's windows");
}

// The MOD_ form of held modifiers, as hot keys are registered.
UINT HotKeyModifiers(unsigned modifiers) {
  return ((modifiers & kShift) ? MOD_SHIFT : 0) | ((modifiers & kControl) ? MOD_CONTROL : 0) |
         ((modifiers & kAlt) ? MOD_ALT : 0);
}

}  // namespace

bool ClickAt(HWND hwnd, POINT clientPoint, MouseButton button, bool doubleClick, unsigned modifiers) {
  ExpectCallersWindow(hwnd);
  // Declared before the press, so the modifiers go down first and come up after the last button
  // message, on the early return too.
  HeldModifiers held(modifiers);
  if (!PressButton(hwnd, clientPoint, button, false)) return false;
  // The result is ignored because the press itself may have closed or disabled the window, and the
  // click still counts as made.
  ReleaseButton(hwnd, clientPoint, button);
  // A double click is down, up, double-click, up: the second press replaces the down message
  // instead of following it.
  if (doubleClick && PressButton(hwnd, clientPoint, button, true)) ReleaseButton(hwnd, clientPoint, button);
  return true;
}

bool DragTo(HWND hwnd, POINT from, POINT to, MouseButton button) {
  const POINT path[] = {from, to};
  return DragAlong(hwnd, path, button);
}

bool DragAlong(HWND hwnd, std::span<const POINT> path, MouseButton button, unsigned modifiers, HCURSOR* cursorAtDrop) {
  ExpectCallersWindow(hwnd);
  HeldModifiers held(modifiers);
  // The empty check must come first, since front() on an empty span is undefined. A path of one
  // point is a plain click.
  if (path.empty() || !PressButton(hwnd, path.front(), button, false)) return false;
  for (const POINT& point : path.subspan(1)) MoveMouseTo(hwnd, point);
  // Read before the button comes up, because the drop handler may set another cursor.
  if (cursorAtDrop) *cursorAtDrop = GetCursor();
  return ReleaseButton(hwnd, path.back(), button);
}

bool MoveMouseTo(HWND hwnd, POINT clientPoint) {
  ExpectCallersWindow(hwnd);
  const auto target = MouseTargetAt(hwnd, clientPoint);
  if (!target) return false;
  SetCursorOver(*target, WM_MOUSEMOVE);
  Post(target->hwnd, WM_MOUSEMOVE, MouseKeyFlags(), PackPoint(target->point));
  return true;
}

bool PressKey(HWND hwnd, int virtualKey, unsigned modifiers) {
  ExpectCallersWindow(hwnd);
  const UINT hotKeyModifiers = HotKeyModifiers(modifiers);
  // A registered hot key takes the press before any window does: its owner gets WM_HOTKEY, and no
  // key or modifier strokes are made. Focus plays no part, so this stands before KeyboardReady.
  if (const HotKeyTarget hotKey = FindHotKey(hotKeyModifiers, static_cast<UINT>(virtualKey)); hotKey.hwnd) {
    Post(hotKey.hwnd, WM_HOTKEY, static_cast<WPARAM>(hotKey.id),
         MAKELPARAM(static_cast<WORD>(hotKeyModifiers), static_cast<WORD>(virtualKey)));
    return true;
  }
  // Comes before the modifiers are held, so that their strokes already go to `hwnd`.
  if (!KeyboardReady(hwnd)) return false;
  HeldModifiers held(modifiers);
  HeldModifiers::Stroke(virtualKey, true);
  // Stroke looks up the focus again, so if the press moved it, the release goes to the new window.
  HeldModifiers::Stroke(virtualKey, false);
  return true;
}

// Unlike PressKey this only queues the two messages: nothing is pumped, the key table is untouched
// and hot keys are not looked up. The keys wait for whichever message loop runs next.
bool QueueKeyPress(int virtualKey) {
  const HWND target = GetFocus() ? GetFocus() : GetActiveWindow();
  if (!target) return false;
  PostMessageA(target, WM_KEYDOWN, static_cast<WPARAM>(virtualKey), 1);
  PostMessageA(target, WM_KEYUP, static_cast<WPARAM>(virtualKey), static_cast<LPARAM>(1 | kKeyWasDown | kKeyReleased));
  return true;
}

bool TypeText(HWND hwnd, std::string_view gbkText) {
  ExpectCallersWindow(hwnd);
  if (!KeyboardReady(hwnd)) return false;
  for (std::size_t pos = 0; pos < gbkText.size();) {
    // Steps by whole characters, so the second byte of a two-byte GBK character is not mistaken
    // for an ASCII letter.
    const std::size_t length = GbkCharLength(gbkText, pos);
    const KeyOfCharacter key = length == 1 ? KeyTyping(gbkText[pos]) : KeyOfCharacter{0, kNoModifier};
    if (key.virtualKey) {
      // With a null window the key follows the focus, so text goes on in the next field if a
      // handler moves the focus halfway.
      PressKey(nullptr, key.virtualKey, key.modifiers);
    } else {
      // A character with no key here is sent as WM_CHAR, one message per byte, lead byte first.
      // The unsigned cast keeps byte 0xC4 from turning into a huge sign-extended wParam.
      for (std::size_t i = pos; i < pos + length; ++i) {
        const HWND target = GetFocus() ? GetFocus() : GetActiveWindow();
        if (target) Post(target, WM_CHAR, static_cast<unsigned char>(gbkText[i]), 1);
      }
    }
    pos += length;
  }
  return true;
}

}  // namespace win

BOOL TranslateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  // Uses the Shift and Control state at the time of this call, not of the queuing. Stroke pumps
  // after posting, so there the two agree.
  const char character = win::CharacterOfKey(static_cast<int>(msg->wParam));
  // Keys that type nothing, such as the arrows or Shift itself, post no character.
  if (!character) return FALSE;
  const UINT message = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
  return PostMessageA(msg->hwnd, message, static_cast<unsigned char>(character), msg->lParam);
}
