// Scripted steps on controls: the driver's side of win::UserActionTarget, and the plain handling of steps on
// windows that carry out nothing themselves.
#include "win/control.h"
#include "win/gbk.h"
#include "win/input.h"
#include "win/uidriver.h"
#include "win/wnd.h"
#include "ui/driver_core.h"

namespace win {
namespace {

// Messages of the button and edit kinds that a plain step sends; other windows answer them with 0.
constexpr UINT kButtonGetCheck = 0x00F0;  // BM_GETCHECK
constexpr LRESULT kButtonChecked = 1;     // BST_CHECKED
constexpr UINT kEditSetSelection = 0x00B1;  // EM_SETSEL

std::string DescribeTarget(const UiStep& step) {
  const std::string control = step.control ? std::to_string(step.control) : "the window";
  return step.item.IsNone() ? control : step.item.Describe() + " of " + control;
}

std::string DescribeKey(int key) {
  switch (key) {
    case VK_RETURN: return "Enter";
    case VK_ESCAPE: return "Esc";
    case VK_TAB: return "Tab";
    default: return "key " + std::to_string(key);
  }
}

UiStep StepOn(UiStep::Action action, int control, UiItem item = {}) {
  UiStep step;
  step.action = action;
  step.control = control;
  step.item = std::move(item);
  return step;
}

}  // namespace

std::string UiItem::Describe() const {
  if (index >= 0) return "row " + std::to_string(index);
  return "\"" + GbkToUtf8(text) + "\"";
}

std::string UiStep::Describe() const {
  switch (action) {
    case Action::Click: return (item.IsNone() ? "press " : "click ") + DescribeTarget(*this);
    case Action::DoubleClick: return "double-click " + DescribeTarget(*this);
    case Action::RightClick: return "right-click " + DescribeTarget(*this);
    case Action::Check: return "check " + DescribeTarget(*this);
    case Action::Uncheck: return "uncheck " + DescribeTarget(*this);
    case Action::Type: return "type \"" + GbkToUtf8(text) + "\" into " + DescribeTarget(*this);
    case Action::Select: return "select " + DescribeTarget(*this);
    case Action::Key: return "press " + DescribeKey(key) + (control ? " in " + std::to_string(control) : "");
    case Action::Drag: return "drag " + DescribeTarget(*this) + " onto " + target.Describe();
    case Action::Wait: return "wait " + std::to_string(milliseconds) + " ms";
    case Action::WaitUntil: return "wait for a condition";
    case Action::Call: return "run a call";
    case Action::Picture: return "take a picture";
  }
  return "?";
}

namespace ui {

UiStep Press(int buttonId) { return StepOn(UiStep::Action::Click, buttonId); }
UiStep Click(int control, UiItem item) { return StepOn(UiStep::Action::Click, control, std::move(item)); }
UiStep DoubleClick(int control, UiItem item) { return StepOn(UiStep::Action::DoubleClick, control, std::move(item)); }
UiStep RightClick(int control, UiItem item) { return StepOn(UiStep::Action::RightClick, control, std::move(item)); }
UiStep Check(int control, UiItem item) { return StepOn(UiStep::Action::Check, control, std::move(item)); }
UiStep Uncheck(int control, UiItem item) { return StepOn(UiStep::Action::Uncheck, control, std::move(item)); }
UiStep Select(int control, UiItem item) { return StepOn(UiStep::Action::Select, control, std::move(item)); }

UiStep Type(int control, std::string gbkText) {
  UiStep step = StepOn(UiStep::Action::Type, control);
  step.text = std::move(gbkText);
  return step;
}

UiStep Key(int virtualKey, int control) {
  UiStep step = StepOn(UiStep::Action::Key, control);
  step.key = virtualKey;
  return step;
}

UiStep Drag(int control, UiItem from, UiItem to) {
  UiStep step = StepOn(UiStep::Action::Drag, control, std::move(from));
  step.target = std::move(to);
  return step;
}

UiStep Wait(DWORD milliseconds) {
  UiStep step = StepOn(UiStep::Action::Wait, 0);
  step.milliseconds = milliseconds;
  return step;
}

UiStep WaitUntil(std::function<bool()> condition, DWORD realLimitMs) {
  UiStep step = StepOn(UiStep::Action::WaitUntil, 0);
  step.condition = std::move(condition);
  step.milliseconds = realLimitMs;
  return step;
}

UiStep Call(std::function<void()> call) {
  UiStep step = StepOn(UiStep::Action::Call, 0);
  step.call = std::move(call);
  return step;
}

UiStep Picture() { return StepOn(UiStep::Action::Picture, 0); }

}  // namespace ui

namespace detail {
namespace {

UserActionTarget* TargetOf(HWND window) {
  if (auto* target = dynamic_cast<UserActionTarget*>(ControlOf(window))) return target;
  return dynamic_cast<UserActionTarget*>(CWnd::FromHandlePermanent(window));
}

// A control of the modal window by id: a child, else the first descendant (controls of a page in a sheet).
HWND FindControl(HWND modal, int id) {
  if (HWND child = GetDlgItem(modal, id)) return child;
  return FindDescendant(modal, id);
}

POINT CentreOf(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return {client.right / 2, client.bottom / 2};
}

// The window with the focus when it is the modal window or inside it; else the modal window.
HWND FocusOrModal(HWND modal) {
  HWND focus = GetFocus();
  return focus && (focus == modal || IsChild(modal, focus)) ? focus : modal;
}

bool Delivered(bool delivered, std::string* error) {
  if (!delivered) *error = "the input reached no window";
  return delivered;
}

// Steps on a window that carries out nothing itself: what a user's hand does on a plain window, a button,
// a check box or an edit.  Steps that name items need the control's own handling.
bool PerformPlainStep(HWND modal, HWND window, const UiStep& step, std::string* error) {
  const bool onItem = !step.item.IsNone();
  switch (step.action) {
    case UiStep::Action::Click:
    case UiStep::Action::DoubleClick:
    case UiStep::Action::RightClick:
      if (onItem) break;
      return Delivered(ClickAt(window, CentreOf(window),
                               step.action == UiStep::Action::RightClick ? MouseButton::Right : MouseButton::Left,
                               step.action == UiStep::Action::DoubleClick),
                       error);
    case UiStep::Action::Check:
    case UiStep::Action::Uncheck: {
      if (onItem) break;
      const bool wanted = step.action == UiStep::Action::Check;
      if ((SendMessageA(window, kButtonGetCheck, 0, 0) == kButtonChecked) == wanted) return true;
      return Delivered(ClickAt(window, CentreOf(window)), error);
    }
    case UiStep::Action::Type:
      // Typing over all of the text: select it, then type (or delete it for an empty text).
      SetFocus(window);
      SendMessageA(window, kEditSetSelection, 0, -1);
      return Delivered(step.text.empty() ? PressKey(window, VK_DELETE) : TypeText(window, step.text), error);
    case UiStep::Action::Key: return Delivered(PressKey(step.control ? window : FocusOrModal(modal), step.key), error);
    default: break;
  }
  *error = "it does not carry out this step";
  return false;
}

}  // namespace

bool PerformControlStep(HWND modal, const UiStep& step, std::string* error) {
  error->clear();
  const std::string name = step.control ? "control " + std::to_string(step.control) : "the window";
  HWND window = step.control ? FindControl(modal, step.control) : modal;
  if (!window) {
    // The modal window may have controls that are not windows (a message box's buttons).
    if (UserActionTarget* own = TargetOf(modal); own && own->PerformUserAction(step, error)) return true;
    if (error->empty()) *error = "there is no " + name;
    return false;
  }
  if (!IsWindowVisible(window)) {
    *error = name + " is hidden";
    return false;
  }
  if (!IsWindowEnabled(window)) {
    *error = name + " is disabled";
    return false;
  }
  if (UserActionTarget* target = TargetOf(window)) {
    if (target->PerformUserAction(step, error)) return true;
    if (!error->empty()) return false;
  }
  return PerformPlainStep(modal, window, step, error);
}

}  // namespace detail
}  // namespace win
