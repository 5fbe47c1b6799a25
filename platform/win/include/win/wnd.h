// Window objects of the class library: command targets with message maps, and CWnd over a window handle.
//
// A class handles messages either in a message map (BEGIN_MESSAGE_MAP ... END_MESSAGE_MAP with ON_ entries
// naming its members) or by overriding the virtual WindowProc / OnWndMsg / OnCommand / OnNotify.  Maps are
// searched from the most derived class to CWnd; an unhandled message goes to DefWindowProc.  A CWnd handler
// (OnSize, OnLButtonDown, ...) that a class does not replace does what DefWindowProc does (Default()).
//
// Commands and notifications.  WM_COMMAND and WM_NOTIFY from a control are first offered back to the
// control's own object (reflection: ON_CONTROL_REFLECT, ON_NOTIFY_REFLECT and the _EX forms, which return
// FALSE to let the parent have it too); then the parent's ON_COMMAND / ON_CONTROL / ON_NOTIFY entries get
// them.  WM_DRAWITEM, WM_MEASUREITEM, WM_CTLCOLOR* and the scroll messages are offered to the child's
// OnChildNotify the same way, by CWnd's own handlers of them.  Commands of menus and tool bars (no control)
// and the CN_UPDATE_COMMAND_UI queries of CCmdUI go through OnCmdMsg, which frames override to route them
// on.  A notification code is matched on its low 16 bits, as the map stores it.
//
// PreTranslateMessage sees every message the platform's message loops take, for the target window and then
// its parents (win::PreTranslate in win/window.h), before the message is translated and dispatched.
#pragma once

#include "win/geometry.h"
#include "win/runtime_class.h"
#include "win/window.h"

class CCmdTarget;
class CCmdUI;
class CWnd;
class CDC;
class CFont;
class CString;
// Scroll messages hand on the scroll bar or control that sent them; handlers compare the pointer or treat it
// as the CWnd it is.
class CScrollBar;
struct HBRUSH__;
using HBRUSH = HBRUSH__*;

using AFX_PMSG = LRESULT (*)(CCmdTarget* target, WPARAM wParam, LPARAM lParam);

struct AFX_MSGMAP_ENTRY {
  UINT nMessage;  // the window message; WM_COMMAND / WM_NOTIFY (+ WM_REFLECT_BASE) for command entries
  UINT nCode;     // command entries: the notification code
  UINT nID;       // command entries: the first control or command id
  UINT nLastID;   // command entries: the last id
  // Calls the member.  Command entries get the id as wParam and OnCmdMsg's pExtra as lParam, and answer
  // whether they took the command.
  AFX_PMSG pfn;
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

// OnCmdMsg's codes besides a control's notification code: a plain command, and the query of a command's
// state.  A notification of another message is MAKELONG(code, message).
constexpr UINT CN_COMMAND = 0;
constexpr UINT CN_UPDATE_COMMAND_UI = 0xFFFFFFFF;

// What OnCmdMsg's pExtra points to for WM_NOTIFY entries.
struct AFX_NOTIFY {
  LRESULT* pResult;
  NMHDR* pNMHDR;
};

// What the WM_CTLCOLOR entries get: the control, its DC and its kind (CTLCOLOR_).
struct AFX_CTLCOLOR {
  HWND hWnd;
  HDC hDC;
  UINT nCtlType;
};

// Filled by OnCmdMsg instead of calling the handler, to ask whether a command has one.
struct AFX_CMDHANDLERINFO {
  CCmdTarget* pTarget;
  const AFX_MSGMAP_ENTRY* pEntry;
};

class CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)

 public:
  // Routes a command or notification (see CN_COMMAND) through the message map: TRUE when a handler took it.
  // With pHandlerInfo, only answers whether there is a handler, and which.
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

 protected:
  static const AFX_MSGMAP* GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const;
  const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT message, UINT code, UINT id) const;
};

// The state of a menu item, tool bar button or control standing for a command, as ON_UPDATE_COMMAND_UI
// handlers set it.  Menus and tool bars derive their own; this one enables and names m_pOther, if any.
class CCmdUI {
 public:
  virtual ~CCmdUI() = default;

  UINT m_nID = 0;
  UINT m_nIndex = 0;  // the item's place in its menu or tool bar
  UINT m_nIndexMax = 0;
  CWnd* m_pOther = nullptr;
  BOOL m_bEnableChanged = FALSE;
  BOOL m_bContinueRouting = FALSE;

  virtual void Enable(BOOL bOn = TRUE);
  // 0 clear, 1 checked, 2 indeterminate.
  virtual void SetCheck(int nCheck = 1);
  virtual void SetRadio(BOOL bOn = TRUE);
  virtual void SetText(LPCSTR lpszText);
  // Called by a handler that wants the query to go on to the next command target.
  void ContinueRouting() { m_bContinueRouting = TRUE; }

  // Asks pTarget for the state; a command nobody answers for is disabled if bDisableIfNoHndler and it has no
  // handler either.  TRUE when an update handler answered.
  BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);
};

class CWnd : public CCmdTarget {
  DECLARE_DYNCREATE(CWnd)

 public:
  CWnd() = default;
  // A window still open is destroyed (quietly: the half-destroyed object hears nothing more).
  ~CWnd() override;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  HWND m_hWnd = nullptr;

  // For SetWindowPos: the HWND_ values as objects.
  static const CWnd wndTop;
  static const CWnd wndBottom;
  static const CWnd wndTopMost;
  static const CWnd wndNoTopMost;

  HWND GetSafeHwnd() const { return m_hWnd; }
  operator HWND() const { return m_hWnd; }
  // The object of a window: the one attached to it, or a wrapper object kept for this thread.
  static CWnd* FromHandle(HWND hWnd);
  static CWnd* FromHandlePermanent(HWND hWnd);
  // Makes this object the window's object, or lets the window go on without it.
  BOOL Attach(HWND hWndNew);
  HWND Detach();
  // Routes the messages of an existing window (a control of a dialog) through this object first; what the
  // object leaves to DefWindowProc goes on to the window's own procedure.
  BOOL SubclassWindow(HWND hWnd);
  BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
  HWND UnsubclassWindow();

  virtual BOOL CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
                        const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr);
  virtual BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                      CWnd* pParentWnd, UINT nID);
  virtual BOOL DestroyWindow();
  // Called by the message loops before a message of this window or of one of its children is dispatched;
  // TRUE takes the message (it is not dispatched).
  virtual BOOL PreTranslateMessage(MSG* pMsg);

  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer = nullptr);
  BOOL KillTimer(UINT_PTR nIDEvent);
  // The message being handled on this thread.
  static const MSG* GetCurrentMessage();

  void SetWindowText(LPCSTR lpszString);
  int GetWindowText(LPSTR lpszStringBuf, int nMaxCount) const;
  int GetWindowTextLength() const;
  int GetDlgCtrlID() const;
  int SetDlgCtrlID(int nID);
  CWnd* GetDlgItem(int nID) const;
  // The controls of this window by id (win/dialog_items.h and the button functions of win/button.h).
  int GetDlgItemText(int nID, LPSTR lpStr, int nMaxCount) const;
  int GetDlgItemText(int nID, CString& rString) const;
  void SetDlgItemText(int nID, LPCSTR lpszString);
  UINT GetDlgItemInt(int nID, BOOL* lpTrans = nullptr, BOOL bSigned = TRUE) const;
  void SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE);
  LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  void CheckDlgButton(int nIDButton, UINT nCheck);
  UINT IsDlgButtonChecked(int nIDButton) const;
  void CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
  // The id of the checked button of first..last, 0 when none is.
  int GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton);
  void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
  CFont* GetFont() const;

  // The window tree.
  CWnd* GetParent() const;
  CWnd* SetParent(CWnd* pWndNewParent);
  // The owner set with SetOwner, or the parent.
  CWnd* GetOwner() const;
  void SetOwner(CWnd* pOwnerWnd);
  // The top of the chain of parents and owners.
  CWnd* GetTopLevelParent() const;
  // The top-level window that should own a dialog of pParent (null: of the active window); pWndTop receives
  // its handle.
  static CWnd* GetSafeOwner(CWnd* pParent = nullptr, HWND* pWndTop = nullptr);
  CWnd* GetWindow(UINT nCmd) const;
  CWnd* GetNextWindow(UINT nFlag = GW_HWNDNEXT) const;
  CWnd* GetTopWindow() const;
  BOOL IsChild(const CWnd* pWnd) const;
  static CWnd* GetDesktopWindow();

  // Placement and coordinates.
  void GetWindowRect(LPRECT lpRect) const;
  void GetClientRect(LPRECT lpRect) const;
  void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
  void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
  BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
  void BringWindowToTop();
  // Centres the window over its owner (a child: over its parent's client area; no owner: the screen).
  void CenterWindow(CWnd* pAlternateOwner = nullptr);
  BOOL ShowWindow(int nCmdShow);
  BOOL IsWindowVisible() const;
  BOOL IsIconic() const;
  BOOL IsZoomed() const;
  void ClientToScreen(LPPOINT lpPoint) const;
  void ClientToScreen(LPRECT lpRect) const;
  void ScreenToClient(LPPOINT lpPoint) const;
  void ScreenToClient(LPRECT lpRect) const;
  void MapWindowPoints(CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const;
  void MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const;
  CWnd* ChildWindowFromPoint(POINT point, UINT nFlags = CWP_ALL) const;
  static CWnd* WindowFromPoint(POINT point);

  // State and styles.
  BOOL EnableWindow(BOOL bEnable = TRUE);
  BOOL IsWindowEnabled() const;
  DWORD GetStyle() const;
  DWORD GetExStyle() const;
  // Changes the style bits through SetWindowLong (WM_STYLECHANGING / CHANGED); with nFlags, then calls
  // SetWindowPos with them (SWP_FRAMECHANGED, ...).  FALSE when the style stays as it was.
  BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
  BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
  static BOOL ModifyStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags);
  static BOOL ModifyStyleEx(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags);

  // Painting.
  void Invalidate(BOOL bErase = TRUE);
  void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);
  void ValidateRect(LPCRECT lpRect);
  void UpdateWindow();
  BOOL RedrawWindow(LPCRECT lpRectUpdate = nullptr, void* prgnUpdate = nullptr,
                    UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
  void SetRedraw(BOOL bRedraw = TRUE);

  // Focus, capture and activation.
  CWnd* SetFocus();
  static CWnd* GetFocus();
  CWnd* SetCapture();
  static CWnd* GetCapture();
  CWnd* SetActiveWindow();
  static CWnd* GetActiveWindow();
  BOOL SetForegroundWindow();
  static CWnd* GetForegroundWindow();

  // Hands the message being handled to the object of the child window that sent it (OnChildNotify).
  static BOOL ReflectLastMsg(HWND hWndChild, LRESULT* pResult = nullptr);
  BOOL SendChildNotifyLastMsg(LRESULT* pResult = nullptr);

  // The procedure of every window made through CWnd.
  static LRESULT StandardWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  // WM_COMMAND: reflected to a control first, then the map's command entries.
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  // WM_NOTIFY: reflected to the control first, then the map's ON_NOTIFY entries.
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  // A message of this (child) window handed back by its parent; TRUE when the child took it.
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // Called after the window is gone; self-deleting windows delete themselves here.
  virtual void PostNcDestroy() {}
  // The default handling of the message being handled now.
  LRESULT Default();

  // The procedure of the window's class (a standard control's) that DefWindowProc hands messages on to;
  // null for the platform's default handling.
  WNDPROC m_pfnSuper = nullptr;
  HWND m_hWndOwner = nullptr;

  // The handlers of the ON_WM_ entries.
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnDestroy();
  void OnNcDestroy();
  void OnClose();
  void OnTimer(UINT_PTR nIDEvent);
  BOOL OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct);
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* pDC);
  void OnSize(UINT nType, int cx, int cy);
  void OnMove(int x, int y);
  void OnShowWindow(BOOL bShow, UINT nStatus);
  void OnWindowPosChanging(WINDOWPOS* lpwndpos);
  void OnWindowPosChanged(WINDOWPOS* lpwndpos);
  void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
  void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
  void OnEnable(BOOL bEnable);
  void OnSetFocus(CWnd* pOldWnd);
  void OnKillFocus(CWnd* pNewWnd);
  void OnCaptureChanged(CWnd* pWnd);
  void OnStyleChanging(int nStyleType, LPSTYLESTRUCT lpStyleStruct);
  void OnStyleChanged(int nStyleType, LPSTYLESTRUCT lpStyleStruct);
  void OnLButtonDown(UINT nFlags, CPoint point);
  void OnLButtonUp(UINT nFlags, CPoint point);
  void OnLButtonDblClk(UINT nFlags, CPoint point);
  void OnRButtonDown(UINT nFlags, CPoint point);
  void OnRButtonUp(UINT nFlags, CPoint point);
  void OnRButtonDblClk(UINT nFlags, CPoint point);
  void OnMouseMove(UINT nFlags, CPoint point);
  BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
  void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  void OnSysKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
  void OnSysChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  void OnContextMenu(CWnd* pWnd, CPoint pos);
  BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  void OnSysCommand(UINT nID, LPARAM lParam);
  UINT OnGetDlgCode();
  // These first offer the message to the child that it concerns (OnChildNotify).
  HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
  void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);
  void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);

  static const AFX_MSGMAP* GetThisMessageMap();
  const AFX_MSGMAP* GetMessageMap() const override;

 private:
  explicit CWnd(HWND hWndSpecial) : m_hWnd(hWndSpecial) {}
};

#define DECLARE_MESSAGE_MAP()                         \
 protected:                                           \
  static const AFX_MSGMAP* GetThisMessageMap();       \
  const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                           \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }      \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                                      \
    using ThisClass [[maybe_unused]] = theClass;                                         \
    using TheBaseClass = baseClass;                                                      \
    static const AFX_MSGMAP_ENTRY messageEntries[] = {
#define END_MESSAGE_MAP()                                                                 \
  {0, 0, 0, 0, nullptr}};                                                                 \
  static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &messageEntries[0]}; \
  return &messageMap;                                                                     \
  }

#define ZYL_MSG_ENTRY(message, code, first, last, body) \
  {message, code, first, last, [](CCmdTarget* target, WPARAM wParam, LPARAM lParam) -> LRESULT { \
     [[maybe_unused]] ThisClass* self = static_cast<ThisClass*>(target);                           \
     (void)wParam; (void)lParam;                                                                   \
     body                                                                                          \
   }},
// A window message whose handler gets the message's parameters unpacked by `call`.
#define ZYL_WM_ENTRY(message, call) ZYL_MSG_ENTRY(message, 0, 0, 0, call)
#define ZYL_WND_PARAM(param) CWnd::FromHandle(reinterpret_cast<HWND>(param))
#define ZYL_NOTIFY_PARAM reinterpret_cast<AFX_NOTIFY*>(lParam)

// LRESULT memberFxn(WPARAM, LPARAM), named as &CClass::Member.
#define ON_MESSAGE(message, memberFxn) ZYL_WM_ENTRY(message, return (self->*(memberFxn))(wParam, lParam);)

// Commands.  void memberFxn(); the _RANGE forms get the id: void memberFxn(UINT id); the _EX form
// BOOL memberFxn(UINT id) answers whether it took the command.
#define ON_COMMAND(id, memberFxn) ZYL_MSG_ENTRY(WM_COMMAND, CN_COMMAND, id, id, (self->*(memberFxn))(); return TRUE;)
#define ON_COMMAND_EX(id, memberFxn) \
  ZYL_MSG_ENTRY(WM_COMMAND, CN_COMMAND, id, id, return (self->*(memberFxn))(static_cast<UINT>(wParam));)
#define ON_COMMAND_RANGE(id, idLast, memberFxn) \
  ZYL_MSG_ENTRY(WM_COMMAND, CN_COMMAND, id, idLast, (self->*(memberFxn))(static_cast<UINT>(wParam)); return TRUE;)
// void memberFxn(CCmdUI* pCmdUI)
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn)                                      \
  ZYL_MSG_ENTRY(WM_COMMAND, CN_UPDATE_COMMAND_UI, id, idLast,                                 \
                auto* cmdUI = reinterpret_cast<CCmdUI*>(lParam); cmdUI->m_bContinueRouting = FALSE; \
                (self->*(memberFxn))(cmdUI); return !cmdUI->m_bContinueRouting;)
#define ON_UPDATE_COMMAND_UI(id, memberFxn) ON_UPDATE_COMMAND_UI_RANGE(id, id, memberFxn)

// A control's WM_COMMAND notification: void memberFxn(), or void memberFxn(UINT id) for a range.  The
// controls' own entries (ON_BN_CLICKED, ON_EN_CHANGE, ...) are ON_CONTROL with their code.
#define ON_CONTROL(code, id, memberFxn) \
  ZYL_MSG_ENTRY(WM_COMMAND, static_cast<WORD>(code), id, id, (self->*(memberFxn))(); return TRUE;)
#define ON_CONTROL_RANGE(code, id, idLast, memberFxn)    \
  ZYL_MSG_ENTRY(WM_COMMAND, static_cast<WORD>(code), id, idLast, \
                (self->*(memberFxn))(static_cast<UINT>(wParam)); return TRUE;)
// In the control's own class: void memberFxn(), or BOOL memberFxn() answering FALSE to let the parent have
// the notification as well.
#define ON_CONTROL_REFLECT(code, memberFxn) \
  ZYL_MSG_ENTRY(WM_REFLECT_BASE + WM_COMMAND, static_cast<WORD>(code), 0, 0, (self->*(memberFxn))(); return TRUE;)
#define ON_CONTROL_REFLECT_EX(code, memberFxn) \
  ZYL_MSG_ENTRY(WM_REFLECT_BASE + WM_COMMAND, static_cast<WORD>(code), 0, 0, return (self->*(memberFxn))();)

// WM_NOTIFY: void memberFxn(NMHDR* pNMHDR, LRESULT* pResult); the _RANGE form gets the id first; the _EX
// form BOOL memberFxn(UINT id, NMHDR*, LRESULT*) answers whether it took the notification.
#define ON_NOTIFY(code, id, memberFxn)                                   \
  ZYL_MSG_ENTRY(WM_NOTIFY, static_cast<WORD>(code), id, id,              \
                (self->*(memberFxn))(ZYL_NOTIFY_PARAM->pNMHDR, ZYL_NOTIFY_PARAM->pResult); return TRUE;)
#define ON_NOTIFY_RANGE(code, id, idLast, memberFxn)                                                     \
  ZYL_MSG_ENTRY(WM_NOTIFY, static_cast<WORD>(code), id, idLast,                                          \
                (self->*(memberFxn))(static_cast<UINT>(wParam), ZYL_NOTIFY_PARAM->pNMHDR,                \
                                     ZYL_NOTIFY_PARAM->pResult);                                          \
                return TRUE;)
#define ON_NOTIFY_EX(code, id, memberFxn)                                                             \
  ZYL_MSG_ENTRY(WM_NOTIFY, static_cast<WORD>(code), id, id,                                           \
                return (self->*(memberFxn))(static_cast<UINT>(wParam), ZYL_NOTIFY_PARAM->pNMHDR,      \
                                            ZYL_NOTIFY_PARAM->pResult);)
// In the control's own class: void memberFxn(NMHDR*, LRESULT*), or BOOL memberFxn(NMHDR*, LRESULT*)
// answering FALSE to let the parent have the notification as well.
#define ON_NOTIFY_REFLECT(code, memberFxn)                                                \
  ZYL_MSG_ENTRY(WM_REFLECT_BASE + WM_NOTIFY, static_cast<WORD>(code), 0, 0,               \
                (self->*(memberFxn))(ZYL_NOTIFY_PARAM->pNMHDR, ZYL_NOTIFY_PARAM->pResult); return TRUE;)
#define ON_NOTIFY_REFLECT_EX(code, memberFxn)                               \
  ZYL_MSG_ENTRY(WM_REFLECT_BASE + WM_NOTIFY, static_cast<WORD>(code), 0, 0, \
                return (self->*(memberFxn))(ZYL_NOTIFY_PARAM->pNMHDR, ZYL_NOTIFY_PARAM->pResult);)

// Window messages, with the class library's handler signatures (declared in CWnd).
#define ON_WM_CREATE() ZYL_WM_ENTRY(WM_CREATE, return self->OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));)
#define ON_WM_DESTROY() ZYL_WM_ENTRY(WM_DESTROY, self->OnDestroy(); return 0;)
#define ON_WM_NCDESTROY() ZYL_WM_ENTRY(WM_NCDESTROY, self->OnNcDestroy(); return 0;)
#define ON_WM_CLOSE() ZYL_WM_ENTRY(WM_CLOSE, self->OnClose(); return 0;)
#define ON_WM_TIMER() ZYL_WM_ENTRY(WM_TIMER, self->OnTimer(static_cast<UINT_PTR>(wParam)); return 0;)
#define ON_WM_COPYDATA() \
  ZYL_WM_ENTRY(WM_COPYDATA,  \
               return self->OnCopyData(ZYL_WND_PARAM(wParam), reinterpret_cast<COPYDATASTRUCT*>(lParam));)
#define ON_WM_PAINT() ZYL_WM_ENTRY(WM_PAINT, self->OnPaint(); return 0;)
#define ON_WM_ERASEBKGND() \
  ZYL_WM_ENTRY(WM_ERASEBKGND, return self->OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));)
#define ON_WM_SIZE() \
  ZYL_WM_ENTRY(WM_SIZE, self->OnSize(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam)); return 0;)
#define ON_WM_MOVE() ZYL_WM_ENTRY(WM_MOVE, self->OnMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return 0;)
#define ON_WM_SHOWWINDOW() \
  ZYL_WM_ENTRY(WM_SHOWWINDOW, self->OnShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam)); return 0;)
#define ON_WM_WINDOWPOSCHANGING() \
  ZYL_WM_ENTRY(WM_WINDOWPOSCHANGING, self->OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(lParam)); return 0;)
#define ON_WM_WINDOWPOSCHANGED() \
  ZYL_WM_ENTRY(WM_WINDOWPOSCHANGED, self->OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(lParam)); return 0;)
#define ON_WM_GETMINMAXINFO() \
  ZYL_WM_ENTRY(WM_GETMINMAXINFO, self->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam)); return 0;)
#define ON_WM_ACTIVATE()                                                                                \
  ZYL_WM_ENTRY(WM_ACTIVATE, self->OnActivate(LOWORD(wParam), ZYL_WND_PARAM(lParam), HIWORD(wParam)); \
               return 0;)
#define ON_WM_ENABLE() ZYL_WM_ENTRY(WM_ENABLE, self->OnEnable(static_cast<BOOL>(wParam)); return 0;)
#define ON_WM_SETFOCUS() ZYL_WM_ENTRY(WM_SETFOCUS, self->OnSetFocus(ZYL_WND_PARAM(wParam)); return 0;)
#define ON_WM_KILLFOCUS() ZYL_WM_ENTRY(WM_KILLFOCUS, self->OnKillFocus(ZYL_WND_PARAM(wParam)); return 0;)
#define ON_WM_CAPTURECHANGED() \
  ZYL_WM_ENTRY(WM_CAPTURECHANGED, self->OnCaptureChanged(ZYL_WND_PARAM(lParam)); return 0;)
#define ON_WM_STYLECHANGING()                                                                          \
  ZYL_WM_ENTRY(WM_STYLECHANGING,                                                                       \
               self->OnStyleChanging(static_cast<int>(wParam), reinterpret_cast<LPSTYLESTRUCT>(lParam)); \
               return 0;)
#define ON_WM_STYLECHANGED()                                                                          \
  ZYL_WM_ENTRY(WM_STYLECHANGED,                                                                       \
               self->OnStyleChanged(static_cast<int>(wParam), reinterpret_cast<LPSTYLESTRUCT>(lParam)); \
               return 0;)
#define ZYL_MOUSE_ENTRY(message, member) \
  ZYL_WM_ENTRY(message, self->member(static_cast<UINT>(wParam), CPoint(lParam)); return 0;)
#define ON_WM_LBUTTONDOWN() ZYL_MOUSE_ENTRY(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() ZYL_MOUSE_ENTRY(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() ZYL_MOUSE_ENTRY(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() ZYL_MOUSE_ENTRY(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() ZYL_MOUSE_ENTRY(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() ZYL_MOUSE_ENTRY(WM_RBUTTONDBLCLK, OnRButtonDblClk)
#define ON_WM_MOUSEMOVE() ZYL_MOUSE_ENTRY(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_MOUSEWHEEL()                                                                            \
  ZYL_WM_ENTRY(WM_MOUSEWHEEL,                                                                         \
               return self->OnMouseWheel(LOWORD(wParam), GET_WHEEL_DELTA_WPARAM(wParam), CPoint(lParam));)
#define ZYL_KEY_ENTRY(message, member)                                                                     \
  ZYL_WM_ENTRY(message, self->member(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam)); return 0;)
#define ON_WM_KEYDOWN() ZYL_KEY_ENTRY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() ZYL_KEY_ENTRY(WM_KEYUP, OnKeyUp)
#define ON_WM_CHAR() ZYL_KEY_ENTRY(WM_CHAR, OnChar)
#define ON_WM_SYSKEYDOWN() ZYL_KEY_ENTRY(WM_SYSKEYDOWN, OnSysKeyDown)
#define ON_WM_SYSKEYUP() ZYL_KEY_ENTRY(WM_SYSKEYUP, OnSysKeyUp)
#define ON_WM_SYSCHAR() ZYL_KEY_ENTRY(WM_SYSCHAR, OnSysChar)
#define ON_WM_CONTEXTMENU() \
  ZYL_WM_ENTRY(WM_CONTEXTMENU, self->OnContextMenu(ZYL_WND_PARAM(wParam), CPoint(lParam)); return 0;)
#define ON_WM_SETCURSOR() \
  ZYL_WM_ENTRY(WM_SETCURSOR, return self->OnSetCursor(ZYL_WND_PARAM(wParam), LOWORD(lParam), HIWORD(lParam));)
#define ON_WM_SYSCOMMAND() \
  ZYL_WM_ENTRY(WM_SYSCOMMAND, self->OnSysCommand(static_cast<UINT>(wParam), lParam); return 0;)
#define ON_WM_GETDLGCODE() ZYL_WM_ENTRY(WM_GETDLGCODE, return self->OnGetDlgCode();)
// Every WM_CTLCOLOR* message: HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor); in the control's own
// class, HBRUSH CtlColor(CDC* pDC, UINT nCtlColor) answering null to leave it to the parent.
#define ZYL_CTLCOLOR_PARAM reinterpret_cast<const AFX_CTLCOLOR*>(lParam)
#define ON_WM_CTLCOLOR()                                                                                     \
  ZYL_WM_ENTRY(WM_CTLCOLOR, return reinterpret_cast<LRESULT>(self->OnCtlColor(                              \
                                CDC::FromHandle(ZYL_CTLCOLOR_PARAM->hDC), CWnd::FromHandle(ZYL_CTLCOLOR_PARAM->hWnd), \
                                ZYL_CTLCOLOR_PARAM->nCtlType));)
#define ON_WM_CTLCOLOR_REFLECT()                                                            \
  ZYL_WM_ENTRY(WM_REFLECT_BASE + WM_CTLCOLOR, return reinterpret_cast<LRESULT>(self->CtlColor( \
                                                  CDC::FromHandle(ZYL_CTLCOLOR_PARAM->hDC), ZYL_CTLCOLOR_PARAM->nCtlType));)
#define ON_WM_DRAWITEM()                                                                                        \
  ZYL_WM_ENTRY(WM_DRAWITEM,                                                                                     \
               self->OnDrawItem(static_cast<int>(wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)); return TRUE;)
#define ON_WM_MEASUREITEM()                                                                                   \
  ZYL_WM_ENTRY(WM_MEASUREITEM,                                                                                \
               self->OnMeasureItem(static_cast<int>(wParam), reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)); \
               return TRUE;)
#define ZYL_SCROLL_ENTRY(message, member)                                                \
  ZYL_WM_ENTRY(message, self->member(LOWORD(wParam), HIWORD(wParam),                     \
                                     reinterpret_cast<CScrollBar*>(ZYL_WND_PARAM(lParam))); \
               return 0;)
#define ON_WM_HSCROLL() ZYL_SCROLL_ENTRY(WM_HSCROLL, OnHScroll)
#define ON_WM_VSCROLL() ZYL_SCROLL_ENTRY(WM_VSCROLL, OnVScroll)
