/*
 * Ties CWnd objects to window handles and runs their message maps. StandardWindowProc looks up the
 * attached object, records the message for the thread and calls WindowProc, which tries the map
 * entries and otherwise falls back to the superseded procedure or DefWindowProcA. WM_COMMAND takes
 * its own path through OnCommand and OnCmdMsg, where the control ID matters too. Handles without
 * an object get a per-thread wrapper from FromHandle, and the remaining members mostly forward to
 * the window functions.
 */
#include "win/wnd.h"

#include <map>
#include <memory>

#include "window_core.h"

namespace {

// The message each thread is handling in a CWnd, for Default().
struct CurrentMessage {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
// Starts zeroed, so a Default() call outside any message would forward message 0, WM_NULL.
thread_local CurrentMessage t_currentMessage{};

// Wrapper objects for windows that have no object of their own (windows made by plain window classes,
// proxies of windows in other processes).  Wrappers of windows that are gone are dropped on the next look-up.
thread_local std::map<HWND, std::unique_ptr<CWnd>> t_wrappers;

// A CWnd pointer obtained from FromHandle should not be kept: once its window is gone, a later
// look-up for a window without an object frees the wrapper.
void DropStaleWrappers() {
  std::erase_if(t_wrappers, [](const auto& entry) { return !IsWindow(entry.first); });
}

}  // namespace

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  // The null pfn stops the entry loop in FindMessageEntry, and the null base getter stops its walk
  // at this root class.
  static const AFX_MSGMAP_ENTRY noEntries[] = {{0, 0, 0, 0, nullptr}};
  static const AFX_MSGMAP messageMap = {nullptr, &noEntries[0]};
  return &messageMap;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT message, UINT code, UINT id) const {
  for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->pfn; ++entry) {
      if (entry->nMessage != message || entry->nCode != code) continue;
      // The ID range, inclusive at both ends, is checked only for WM_COMMAND; other messages match
      // on message and code alone.
      if (message != WM_COMMAND || (id >= entry->nID && id <= entry->nLastID)) return entry;
    }
  }
  return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode) {
  const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(WM_COMMAND, static_cast<UINT>(nCode), nID);
  if (!entry) return FALSE;
  // The handler's return value is ignored, so the first matching entry, from the most derived
  // class, settles the command.
  entry->pfn(this, nID, 0);
  return TRUE;
}

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::~CWnd() {
  // Detach comes first so that messages sent during destruction don't reach an object whose
  // derived parts are already gone.
  if (HWND hWnd = Detach()) ::DestroyWindow(hWnd);
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd) { return static_cast<CWnd*>(win::detail::AttachedObject(hWnd)); }

CWnd* CWnd::FromHandle(HWND hWnd) {
  if (!hWnd || !IsWindow(hWnd)) return nullptr;
  if (CWnd* permanent = FromHandlePermanent(hWnd)) return permanent;
  DropStaleWrappers();
  std::unique_ptr<CWnd>& wrapper = t_wrappers[hWnd];
  if (!wrapper) {
    wrapper = std::make_unique<CWnd>();
    // The wrapper is not attached to the window, so it receives no messages and does not stop a
    // later Attach by another object.
    wrapper->m_hWnd = hWnd;
  }
  return wrapper.get();
}

BOOL CWnd::Attach(HWND hWndNew) {
  // Refuses a second window for this object, a dead handle, and a window that already belongs to
  // an object.
  if (m_hWnd || !IsWindow(hWndNew) || FromHandlePermanent(hWndNew)) return FALSE;
  win::detail::SetAttachedObject(hWndNew, this);
  m_hWnd = hWndNew;
  return TRUE;
}

// The window stays alive, and the caller, who gets its handle, becomes responsible for it.
HWND CWnd::Detach() {
  HWND hWnd = m_hWnd;
  if (hWnd) win::detail::SetAttachedObject(hWnd, nullptr);
  m_hWnd = nullptr;
  return hWnd;
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
  if (!Attach(hWnd)) return FALSE;
  // Done after Attach, so the object can be found as soon as StandardWindowProc receives messages.
  m_pfnSuper = win::detail::ReplaceProcedure(hWnd, &CWnd::StandardWindowProc);
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
  return pParent ? SubclassWindow(::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID))) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
  // Works only where an earlier procedure was saved; otherwise nothing is detached and the result
  // is null.
  if (!m_hWnd || !m_pfnSuper) return nullptr;
  win::detail::ReplaceProcedure(m_hWnd, m_pfnSuper);
  m_pfnSuper = nullptr;
  return Detach();
}

LRESULT CWnd::StandardWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* wnd = FromHandlePermanent(hWnd);
  if (!wnd) return ::DefWindowProcA(hWnd, message, wParam, lParam);
  if (!wnd->m_hWnd) wnd->m_hWnd = hWnd;  // the first message of a window being created

  // Handlers can send messages that re-enter this function, so the outer message is saved and put
  // back for any later Default() call.
  const CurrentMessage outer = t_currentMessage;
  t_currentMessage = {hWnd, message, wParam, lParam};
  LRESULT result = wnd->WindowProc(message, wParam, lParam);
  t_currentMessage = outer;

  if (message == WM_NCDESTROY) {
    win::detail::SetAttachedObject(hWnd, nullptr);
    wnd->m_hWnd = nullptr;
    // Called last, with both links already cut, so an override may delete the object; only result
    // is used afterwards.
    wnd->PostNcDestroy();
  }
  return result;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
  if (m_hWnd) return FALSE;
  HWND parent = pParentWnd ? pParentWnd->m_hWnd : nullptr;
  // A child window needs a live parent. Checking here leaves m_pfnSuper unchanged when the call is
  // refused.
  if ((dwStyle & WS_CHILD) && !IsWindow(parent)) return FALSE;
  win::detail::WindowCreation creation{dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect, parent, nID, lpParam};
  WNDPROC classProc = win::detail::ClassProcedure(lpszClassName);
  // Null for a class that already uses StandardWindowProc; keeping it would make DefWindowProc
  // call itself through that procedure endlessly.
  m_pfnSuper = classProc == &CWnd::StandardWindowProc ? nullptr : classProc;
  return win::detail::CreateWindowWithProcedure(creation, &CWnd::StandardWindowProc, this) ? TRUE : FALSE;
}

BOOL CWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID) {
  // WS_CHILD is always added, so a missing or dead parent makes this fail in CreateEx. A top-level
  // window has to use CreateEx directly.
  return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

BOOL CWnd::DestroyWindow() { return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE; }

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::SendMessageA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::PostMessageA(m_hWnd, message, wParam, lParam);
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer) {
  return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }

void CWnd::SetWindowText(LPCSTR lpszString) { ::SetWindowTextA(m_hWnd, lpszString); }

int CWnd::GetWindowText(LPSTR lpszStringBuf, int nMaxCount) const {
  return ::GetWindowTextA(m_hWnd, lpszStringBuf, nMaxCount);
}

int CWnd::GetWindowTextLength() const { return ::GetWindowTextLengthA(m_hWnd); }

CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }

BOOL CWnd::ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }

BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }

int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }

CWnd* CWnd::GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_COMMAND) {
    // An unclaimed command returns FALSE so that WindowProc still gives it to DefWindowProc, which
    // lets a superseded procedure see it.
    if (!OnCommand(wParam, lParam)) return FALSE;
    *pResult = 0;
    return TRUE;
  }
  const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(message, 0, 0);
  if (!entry) return FALSE;
  *pResult = entry->pfn(this, wParam, lParam);
  return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Menus and accelerators (no control window) are plain commands, whatever their code.
  const UINT code = lParam ? HIWORD(wParam) : CN_COMMAND;
  // The low word of wParam is the ID: 0x03000005 from a control gives ID 5 and code 0x0300, while
  // from a menu the code becomes CN_COMMAND.
  return OnCmdMsg(LOWORD(wParam), static_cast<int>(code));
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A subclassed control keeps its built-in behaviour through this call, since its own procedure
  // is no longer the one Windows calls.
  if (m_pfnSuper) return m_pfnSuper(m_hWnd, message, wParam, lParam);
  return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default() {
  return DefWindowProc(t_currentMessage.message, t_currentMessage.wParam, t_currentMessage.lParam);
}

// The handlers from here on ignore their parameters because Default() forwards the recorded
// message unchanged.
int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { Default(); }
// The default for WM_CLOSE destroys the window, so an override can keep it open by not calling
// this.
void CWnd::OnClose() { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
BOOL CWnd::OnCopyData(CWnd*, COPYDATASTRUCT*) { return static_cast<BOOL>(Default()); }
