// The class library's thread: a worker function, or an object whose InitInstance, Run and ExitInstance run on
// a thread of its own (a user-interface thread runs a message loop).
//
// Threads: ResumeThread from any thread; SuspendThread only on the object's own thread (sync.h), where it
// waits until another thread resumes it.  With m_bAutoDelete (the default) the object deletes itself when its
// thread ends, so only a thread created suspended, or one that cannot end yet, may be touched after starting.
#pragma once

#include "win/sync.h"
#include "win/wnd.h"

using AFX_THREADPROC = UINT (*)(LPVOID);

class CWinThread : public CCmdTarget {
  DECLARE_DYNAMIC(CWinThread)

 public:
  CWinThread() = default;
  CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam);
  // Closes the thread handle.
  ~CWinThread() override;
  CWinThread(const CWinThread&) = delete;
  CWinThread& operator=(const CWinThread&) = delete;

  // Starts the thread (CREATE_SUSPENDED: held until ResumeThread).  The stack size and security attributes
  // are accepted for the signature's sake.
  BOOL CreateThread(DWORD dwCreateFlags = 0, UINT nStackSize = 0, void* lpSecurityAttrs = nullptr);
  DWORD ResumeThread();
  DWORD SuspendThread();

  // FALSE here: the thread ends at once through ExitInstance.
  virtual BOOL InitInstance();
  // The message loop until WM_QUIT, then ExitInstance.
  virtual int Run();
  // The exit code: WM_QUIT's after Run's loop, else 0.
  virtual int ExitInstance();

  HANDLE m_hThread = nullptr;
  DWORD m_nThreadID = 0;
  BOOL m_bAutoDelete = TRUE;

 private:
  static DWORD ThreadEntry(LPVOID pThread);

  AFX_THREADPROC m_pfnThreadProc = nullptr;
  LPVOID m_pThreadParams = nullptr;
  int m_nQuitCode = 0;
};

// The priority is accepted for the signature's sake.  Null when the thread can't be made.
CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority = 0, UINT nStackSize = 0,
                           DWORD dwCreateFlags = 0, void* lpSecurityAttrs = nullptr);
// Makes the object from its run-time class (which must derive from CWinThread) and starts its thread.
CWinThread* AfxBeginThread(CRuntimeClass* pThreadClass, int nPriority = 0, UINT nStackSize = 0,
                           DWORD dwCreateFlags = 0, void* lpSecurityAttrs = nullptr);
