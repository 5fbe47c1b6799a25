/*
 * Delivers window messages to CWnd objects. StandardWindowProc finds the object attached to the
 * HWND, records the message in a thread-local and calls WindowProc, which tries the message maps
 * through OnWndMsg and falls back to DefWindowProc. Commands and notifications travel on through
 * OnCmdMsg, after the child control they concern has had a chance to take them. Default() and
 * reflection read the recorded message instead of taking parameters, so they make sense only while
 * a message is being handled.
 */
#include "win/wnd.h"

#include <map>
#include <memory>

#include "win/control.h"
#include "win/gdi_classes.h"
#include "windows/input_state.h"
#include "windows/window_core.h"

namespace {

// The message each thread is handling in a CWnd, for Default() and reflection.
thread_local MSG t_currentMessage{};

// Wrapper objects for windows that have no object of their own (windows made by plain window classes,
// proxies of windows in other processes).  Wrappers of windows that are gone are dropped on the next look-up.
thread_local std::map<HWND, std::unique_ptr<CWnd>> t_wrappers;

// Erasing an entry runs ~CWnd on the wrapper, so a pointer FromHandle gave out for a window that
// has since gone dangles after this.
void DropStaleWrappers() {
  std::erase_if(t_wrappers, [](const auto& entry) { return !IsWindow(entry.first); });
}

bool IsControlColour(UINT message) { return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC; }

// The last field is the offset from the first colour message: WM_CTLCOLOREDIT (0x133) less
// WM_CTLCOLORMSGBOX (0x132) gives 1, CTLCOLOR_EDIT.
AFX_CTLCOLOR ControlColourOf(UINT message, WPARAM wParam, LPARAM lParam) {
  return AFX_CTLCOLOR{reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam), message - WM_CTLCOLORMSGBOX};
}

bool Matches(const AFX_MSGMAP_ENTRY& entry, UINT message, UINT code, UINT id) {
  return entry.nMessage == message && entry.nCode == code && id >= entry.nID && id <= entry.nLastID;
}

// OnCmdMsg's nCode as the message and code the map files entries under.
std::pair<UINT, UINT> MessageAndCode(int nCode) {
  const auto code = static_cast<UINT>(nCode);
  // Must be tested whole, before the split below would read its high word as a message number.
  if (code == CN_UPDATE_COMMAND_UI) return {WM_COMMAND, code};
  // The high word is the message and the low word the code, with a zero high word meaning
  // WM_COMMAND: 0x0300 (EN_CHANGE) becomes {WM_COMMAND, 0x0300}.
  return {HIWORD(code) ? HIWORD(code) : WM_COMMAND, LOWORD(code)};
}

}  // namespace

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  // The entry with a null pfn ends every entry loop, and the null base getter ends the walk up the
  // classes, so both must stay.
  static const AFX_MSGMAP_ENTRY noEntries[] = {{0, 0, 0, 0, nullptr}};
  static const AFX_MSGMAP messageMap = {nullptr, &noEntries[0]};
  return &messageMap;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT message, UINT code, UINT id) const {
  for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
    for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->pfn; ++entry)
      if (Matches(*entry, message, code, id)) return entry;
  return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  const auto [message, code] = MessageAndCode(nCode);
  // Every matching entry in turn, the most derived first, until one takes the command (an _EX handler may
  // decline it).
  for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->pfn; ++entry) {
      if (!Matches(*entry, message, code, nID)) continue;
      // With pHandlerInfo the call is a query: it reports the first match and runs nothing.
      // CCmdUI::DoUpdate relies on this.
      if (pHandlerInfo) {
        *pHandlerInfo = AFX_CMDHANDLERINFO{this, entry};
        return TRUE;
      }
      if (entry->pfn(this, nID, reinterpret_cast<LPARAM>(pExtra))) return TRUE;
    }
  }
  return FALSE;
}

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

// CWnd's own entries offer the messages a parent gets about a child back to the child.
BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
  ON_WM_CTLCOLOR()
  ON_WM_DRAWITEM()
  ON_WM_MEASUREITEM()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
END_MESSAGE_MAP()

const CWnd CWnd::wndTop(HWND_TOP);
// These objects hold z-order constants, not windows. SetWindowPos passes their m_hWnd as the
// insert-after value, and the IsWindow tests in Detach and the destructor leave them alone.
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

CWnd::~CWnd() {
  // Detaching first means that WM_DESTROY and WM_NCDESTROY find no object and go to
  // DefWindowProcA, not to an object already half destroyed.
  if (HWND hWnd = Detach(); IsWindow(hWnd)) ::DestroyWindow(hWnd);
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd) { return static_cast<CWnd*>(win::detail::AttachedObject(hWnd)); }

CWnd* CWnd::FromHandle(HWND hWnd) {
  if (!hWnd || !IsWindow(hWnd)) return nullptr;
  if (CWnd* permanent = FromHandlePermanent(hWnd)) return permanent;
  DropStaleWrappers();
  std::unique_ptr<CWnd>& wrapper = t_wrappers[hWnd];
  if (!wrapper) {
    wrapper = std::make_unique<CWnd>();
    // Set directly, not through Attach, so the window still counts as having no object: its
    // messages bypass the wrapper and a real CWnd can attach later.
    wrapper->m_hWnd = hWnd;
  }
  return wrapper.get();
}

BOOL CWnd::Attach(HWND hWndNew) {
  // Keeps the pairing one to one: it fails if this object already has a window, or the window is
  // dead or already has an object.
  if (m_hWnd || !IsWindow(hWndNew) || FromHandlePermanent(hWndNew)) return FALSE;
  win::detail::SetAttachedObject(hWndNew, this);
  m_hWnd = hWndNew;
  return TRUE;
}

HWND CWnd::Detach() {
  HWND hWnd = m_hWnd;
  if (IsWindow(hWnd)) win::detail::SetAttachedObject(hWnd, nullptr);
  m_hWnd = nullptr;
  return hWnd;
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
  if (!Attach(hWnd)) return FALSE;
  // Attach has to come first, or messages reaching the new procedure would find no object. The old
  // procedure is kept for DefWindowProc to call.
  m_pfnSuper = win::detail::ReplaceProcedure(hWnd, &CWnd::StandardWindowProc);
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
  return pParent ? SubclassWindow(::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID))) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
  if (!m_hWnd || !m_pfnSuper) return nullptr;
  // The old procedure goes back before the object is detached; otherwise messages would reach
  // StandardWindowProc with no object and skip the control's own behaviour.
  win::detail::ReplaceProcedure(m_hWnd, m_pfnSuper);
  m_pfnSuper = nullptr;
  return Detach();
}

LRESULT CWnd::StandardWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* wnd = FromHandlePermanent(hWnd);
  if (!wnd) return ::DefWindowProcA(hWnd, message, wParam, lParam);
  if (!wnd->m_hWnd) wnd->m_hWnd = hWnd;  // the first message of a window being created

  // A handler may send further messages, which re-enter this function. Restoring the outer record
  // lets a later Default() in that handler still forward its own message.
  const MSG outer = t_currentMessage;
  t_currentMessage = MSG{hWnd, message, wParam, lParam, 0, {}};
  LRESULT result = wnd->WindowProc(message, wParam, lParam);
  t_currentMessage = outer;

  if (message == WM_NCDESTROY) {
    // WM_NCDESTROY is the last message, so the links are cut here. PostNcDestroy comes after that,
    // and wnd is not used again, so an override may delete the object.
    win::detail::SetAttachedObject(hWnd, nullptr);
    wnd->m_hWnd = nullptr;
    wnd->PostNcDestroy();
  }
  return result;
}

const MSG* CWnd::GetCurrentMessage() { return &t_currentMessage; }

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
  if (m_hWnd) return FALSE;
  HWND parent = pParentWnd ? pParentWnd->m_hWnd : nullptr;
  win::detail::WindowCreation creation{dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect, parent, nID, lpParam};
  WNDPROC classProc = win::detail::ClassProcedure(lpszClassName);
  // Set before creation because messages already arrive during it. Null when the class uses
  // StandardWindowProc itself, since DefWindowProc would otherwise call back into it without end.
  m_pfnSuper = classProc == &CWnd::StandardWindowProc ? nullptr : classProc;
  return win::detail::CreateWindowWithProcedure(creation, &CWnd::StandardWindowProc, this) ? TRUE : FALSE;
}

BOOL CWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID) {
  return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

BOOL CWnd::DestroyWindow() { return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE; }

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  LRESULT result = 0;
  BOOL handled = FALSE;
  const auto callEntry = [&](UINT entryMessage, WPARAM entryWParam, LPARAM entryLParam) {
    const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(entryMessage, 0, 0);
    // Having an entry is what counts as handled; the handler's return value is the message's
    // result, not a refusal.
    if (entry) result = entry->pfn(this, entryWParam, entryLParam);
    return entry ? TRUE : FALSE;
  };
  if (message == WM_COMMAND) {
    handled = OnCommand(wParam, lParam);
  } else if (message == WM_NOTIFY) {
    handled = OnNotify(wParam, lParam, &result);
  } else if (IsControlColour(message)) {
    // All the colour messages share one WM_CTLCOLOR entry. The record lives on this stack frame,
    // so a handler must not keep its address.
    AFX_CTLCOLOR colour = ControlColourOf(message, wParam, lParam);
    handled = callEntry(WM_CTLCOLOR, 0, reinterpret_cast<LPARAM>(&colour));
  } else if (message != WM_CTLCOLOR) {  // that entry takes only a WM_CTLCOLOR* message's record
    handled = callEntry(message, wParam, lParam);
  }
  if (handled && pResult) *pResult = result;
  return handled;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  const HWND control = reinterpret_cast<HWND>(lParam);
  // Menus and accelerators (no control window) are plain commands, whatever their code.
  if (!control) return OnCmdMsg(LOWORD(wParam), static_cast<int>(CN_COMMAND), nullptr, nullptr);
  if (ReflectLastMsg(control)) return TRUE;
  // For control 5 sending EN_CHANGE, wParam is 0x03000005, which gives ID 5 and code 0x0300.
  return OnCmdMsg(LOWORD(wParam), HIWORD(wParam), nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  if (!header) return FALSE;
  if (ReflectLastMsg(header->hwndFrom, pResult)) return TRUE;
  AFX_NOTIFY notify{pResult, header};
  // Notification codes are often negative and are cut to 16 bits: NM_CLICK (-2) is looked up as
  // 0xFFFE, so map entries must be filed in that form.
  return OnCmdMsg(static_cast<UINT>(header->idFrom), static_cast<int>(MAKELONG(LOWORD(header->code), WM_NOTIFY)),
                  &notify, nullptr);
}

BOOL CWnd::ReflectLastMsg(HWND hWndChild, LRESULT* pResult) {
  // Only an attached object on this thread is offered the message. A temporary wrapper has no
  // handlers of its own to ask.
  CWnd* child = win::detail::IsOwnedByCallingThread(hWndChild) ? FromHandlePermanent(hWndChild) : nullptr;
  return child ? child->SendChildNotifyLastMsg(pResult) : FALSE;
}

BOOL CWnd::SendChildNotifyLastMsg(LRESULT* pResult) {
  return OnChildNotify(t_currentMessage.message, t_currentMessage.wParam, t_currentMessage.lParam, pResult);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  return ReflectChildNotify(message, wParam, lParam, pResult);
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  switch (message) {
    case WM_COMMAND:
      // Reflected entries are filed under ID 0 and a message raised by WM_REFLECT_BASE, which
      // keeps them apart from commands the control receives as a parent.
      return OnCmdMsg(0, static_cast<int>(MAKELONG(HIWORD(wParam), WM_REFLECT_BASE + WM_COMMAND)), nullptr, nullptr);
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      LRESULT ignored = 0;
      AFX_NOTIFY notify{pResult ? pResult : &ignored, header};
      const auto code = static_cast<int>(MAKELONG(LOWORD(header->code), WM_REFLECT_BASE + WM_NOTIFY));
      return OnCmdMsg(0, code, &notify, nullptr);
    }
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_HSCROLL:
    case WM_VSCROLL: return CWnd::OnWndMsg(WM_REFLECT_BASE + message, wParam, lParam, pResult);
    default: break;
  }
  if (!IsControlColour(message)) return FALSE;
  // A control colour counts as taken when the control gives a brush.
  const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0);
  AFX_CTLCOLOR colour = ControlColourOf(message, wParam, lParam);
  // Without an entry the brush is zero, so the message counts as not taken and the parent chooses
  // the colours.
  const LRESULT brush = entry ? entry->pfn(this, 0, reinterpret_cast<LPARAM>(&colour)) : 0;
  if (brush && pResult) *pResult = brush;
  return brush != 0;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_pfnSuper) return m_pfnSuper(m_hWnd, message, wParam, lParam);
  return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

// Forwards the parameters as they arrived, so changing a handler's arguments before calling the
// base version has no effect.
LRESULT CWnd::Default() {
  return DefWindowProc(t_currentMessage.message, t_currentMessage.wParam, t_currentMessage.lParam);
}

namespace win {

// Offers the message to the target window and then to each parent in turn, until one takes it or
// the walk meets a window of another thread.
bool PreTranslate(MSG& msg) {
  const bool input = detail::IsInputMessage(msg.message);
  for (HWND hwnd = msg.hwnd; hwnd && detail::IsOwnedByCallingThread(hwnd); hwnd = ::GetParent(hwnd)) {
    // The walk passes from a pop-up to its owner; a key for a modal question never reaches the owner it disabled.
    if (input && !detail::TakesInput(hwnd)) break;
    CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
    if (wnd && wnd->PreTranslateMessage(&msg)) return true;
  }
  return false;
}

}  // namespace win
