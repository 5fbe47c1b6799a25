// Window objects of the class library: command targets with message maps, and CWnd over a window handle.
//
// A class handles messages either in a message map (BEGIN_MESSAGE_MAP ... END_MESSAGE_MAP with ON_ entries
// naming its members) or by overriding the virtual WindowProc / OnWndMsg / OnCommand.  Maps are searched
// from the most derived class to CWnd; an unhandled message goes to DefWindowProc.
#pragma once

#include "win/runtime_class.h"
#include "win/window.h"

class CCmdTarget;

using AFX_PMSG = LRESULT (*)(CCmdTarget* target, WPARAM wParam, LPARAM lParam);

struct AFX_MSGMAP_ENTRY {
  UINT nMessage;  // the window message; WM_COMMAND for command entries
  UINT nCode;     // command entries: the notification code
  UINT nID;       // command entries: the first control or command id
  UINT nLastID;   // command entries: the last id
  AFX_PMSG pfn;   // calls the member; command-range handlers get the id as wParam
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

constexpr UINT CN_COMMAND = 0;
constexpr UINT BN_CLICKED = 0;

class CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)

 public:
  // Routes a command through the message map; TRUE when a handler took it.
  virtual BOOL OnCmdMsg(UINT nID, int nCode);

 protected:
  static const AFX_MSGMAP* GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const;
  const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT message, UINT code, UINT id) const;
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

  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer = nullptr);
  BOOL KillTimer(UINT_PTR nIDEvent);

  void SetWindowText(LPCSTR lpszString);
  int GetWindowText(LPSTR lpszStringBuf, int nMaxCount) const;
  int GetWindowTextLength() const;
  CWnd* GetParent() const;
  BOOL ShowWindow(int nCmdShow);
  BOOL IsWindowVisible() const;
  int GetDlgCtrlID() const;
  CWnd* GetDlgItem(int nID) const;

  // The procedure of every window made through CWnd.
  static LRESULT StandardWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // Called after the window is gone; self-deleting windows delete themselves here.
  virtual void PostNcDestroy() {}
  // The default handling of the message being handled now.
  LRESULT Default();

  // The procedure of the window's class (a standard control's) that DefWindowProc hands messages on to;
  // null for the platform's default handling.
  WNDPROC m_pfnSuper = nullptr;

  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnDestroy();
  void OnClose();
  void OnTimer(UINT_PTR nIDEvent);
  BOOL OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct);

  static const AFX_MSGMAP* GetThisMessageMap();
  const AFX_MSGMAP* GetMessageMap() const override;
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

// LRESULT memberFxn(WPARAM, LPARAM), named as &CClass::Member.
#define ON_MESSAGE(message, memberFxn) ZYL_MSG_ENTRY(message, 0, 0, 0, return (self->*(memberFxn))(wParam, lParam);)
// void memberFxn()
#define ON_COMMAND(id, memberFxn) \
  ZYL_MSG_ENTRY(WM_COMMAND, CN_COMMAND, id, id, (self->*(memberFxn))(); return 0;)
// void memberFxn(UINT id)
#define ON_COMMAND_RANGE(id, idLast, memberFxn) \
  ZYL_MSG_ENTRY(WM_COMMAND, CN_COMMAND, id, idLast, (self->*(memberFxn))(static_cast<UINT>(wParam)); return 0;)
// void memberFxn() for one notification code of one control
#define ON_CONTROL(code, id, memberFxn) ZYL_MSG_ENTRY(WM_COMMAND, code, id, id, (self->*(memberFxn))(); return 0;)

#define ON_WM_CREATE() \
  ZYL_MSG_ENTRY(WM_CREATE, 0, 0, 0, return self->OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));)
#define ON_WM_DESTROY() ZYL_MSG_ENTRY(WM_DESTROY, 0, 0, 0, self->OnDestroy(); return 0;)
#define ON_WM_CLOSE() ZYL_MSG_ENTRY(WM_CLOSE, 0, 0, 0, self->OnClose(); return 0;)
#define ON_WM_TIMER() ZYL_MSG_ENTRY(WM_TIMER, 0, 0, 0, self->OnTimer(static_cast<UINT_PTR>(wParam)); return 0;)
#define ON_WM_COPYDATA()                                                                                      \
  ZYL_MSG_ENTRY(WM_COPYDATA, 0, 0, 0,                                                                         \
                return self->OnCopyData(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)),                     \
                                        reinterpret_cast<COPYDATASTRUCT*>(lParam));)
