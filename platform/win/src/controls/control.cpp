/*
 * Binds C++ control objects to windows. RegisterControlClass files a factory and registers a
 * window class served by ControlWindowProc; WM_NCCREATE runs the factory and attaches the new
 * control, later messages go to its Paint or OnMessage, and WM_NCDESTROY detaches and deletes it.
 * A class has to be registered before a window of it is created. NotifyParent and CommandParent
 * carry events the other way, to the parent window.
 */
#include "win/control.h"

#include <mutex>
#include <string>
#include <unordered_map>

#include "win/wnd.h"
#include "windows/window_core.h"

namespace win {
namespace {

// Folds only A to Z, so the key does not depend on the locale; null gives an empty key.
std::string LowerCase(LPCSTR name) {
  std::string lower = name ? name : "";
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

// Factories by lower-case class name, and the live control of each control window, which owns it (the
// window's record points to it too, for ControlOf).  Controls are made, used and deleted on their window's
// owner thread; the lock only guards the tables against other threads making or deleting other controls.
struct ControlTables {
  std::mutex mutex;
  std::unordered_map<std::string, ControlFactory> factories;
  std::unordered_map<HWND, std::unique_ptr<Control>> controls;
};

ControlTables& TheControlTables() {
  static auto* tables = new ControlTables;  // outlives windows destroyed at exit
  return *tables;
}

// Returns a copy, so MakeControl runs the factory with the lock released. The mutex is not
// recursive, and a factory that made another control window would otherwise lock it twice.
ControlFactory FactoryFor(LPCSTR className) {
  std::lock_guard lock(TheControlTables().mutex);
  auto it = TheControlTables().factories.find(LowerCase(className));
  return it == TheControlTables().factories.end() ? ControlFactory{} : it->second;
}

bool MakeControl(HWND hwnd, const CREATESTRUCT& create) {
  const ControlFactory factory = FactoryFor(create.lpszClass);
  std::unique_ptr<Control> control = factory ? factory(hwnd, create) : nullptr;
  if (!control) return false;
  win::detail::SetAttachedControl(hwnd, control.get());
  std::lock_guard lock(TheControlTables().mutex);
  TheControlTables().controls[hwnd] = std::move(control);
  return true;
}

std::unique_ptr<Control> TakeControl(HWND hwnd) {
  win::detail::SetAttachedControl(hwnd, nullptr);
  std::lock_guard lock(TheControlTables().mutex);
  // extract moves the owner out under the lock; the control's destructor then runs in the caller,
  // without it.
  auto node = TheControlTables().controls.extract(hwnd);
  return node.empty() ? nullptr : std::move(node.mapped());
}

void PaintControl(Control& control, HWND hwnd) {
  PAINTSTRUCT paint{};
  // Needed even when Paint draws nothing: BeginPaint validates the update region, and without that
  // WM_PAINT would keep coming.
  HDC dc = BeginPaint(hwnd, &paint);
  RECT client{};
  GetClientRect(hwnd, &client);
  control.Paint(dc, client);
  EndPaint(hwnd, &paint);
}

LRESULT ControlWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    // FALSE from WM_NCCREATE makes the window's creation fail.
    if (!MakeControl(hwnd, *reinterpret_cast<const CREATESTRUCT*>(lParam))) return FALSE;
    return DefWindowProcA(hwnd, message, wParam, lParam);
  }
  Control* control = ControlOf(hwnd);
  if (!control) return DefWindowProcA(hwnd, message, wParam, lParam);
  if (message == WM_PAINT) {
    PaintControl(*control, hwnd);
    return 0;
  }
  if (message == WM_NCDESTROY) {
    const std::unique_ptr<Control> finished = TakeControl(hwnd);
    // finished is deleted only after this call has returned, so the control can still use its
    // members during its last message.
    return finished->OnMessage(message, wParam, lParam);
  }
  return control->OnMessage(message, wParam, lParam);
}

}  // namespace

LRESULT Control::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(m_hwnd, message, wParam, lParam);
}

void Control::Paint(HDC, const RECT&) {}

// record may be the header that opens a larger notification structure, which the parent reaches by
// casting the address back. SendMessageA waits for the answer, so a record on the caller's stack
// lives long enough.
LRESULT Control::NotifyParent(UINT code, NMHDR& record) const {
  const auto target = win::detail::ParentAndIdOf(m_hwnd);
  if (!target || !target->parent) return 0;
  record.hwndFrom = m_hwnd;
  record.idFrom = static_cast<UINT_PTR>(target->controlId);
  record.code = code;
  return SendMessageA(target->parent, WM_NOTIFY, record.idFrom, reinterpret_cast<LPARAM>(&record));
}

LRESULT Control::NotifyParent(UINT code) const {
  NMHDR record{};
  return NotifyParent(code, record);
}

void Control::CommandParent(WORD code) const {
  const auto target = win::detail::ParentAndIdOf(m_hwnd);
  if (!target || !target->parent) return;
  const auto id = static_cast<WORD>(target->controlId);
  SendMessageA(target->parent, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(m_hwnd));
}

void RegisterControlClass(LPCSTR className, ControlFactory factory) {
  {
    std::lock_guard lock(TheControlTables().mutex);
    // Filed before RegisterClassA, so a window can find its factory as soon as the class exists.
    // Registering a name again replaces its factory.
    TheControlTables().factories[LowerCase(className)] = std::move(factory);
  }
  const WNDCLASS wndClass{0, &ControlWindowProc, className};
  RegisterClassA(&wndClass);
}

Control* ControlOf(HWND hwnd) { return static_cast<Control*>(win::detail::AttachedControl(hwnd)); }

}  // namespace win
