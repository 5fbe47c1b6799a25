/*
 * Runs a CWinThread object on its own system thread, either as a plain function or as a message
 * loop between InitInstance and ExitInstance. AfxBeginThread makes the object and CreateThread
 * starts ThreadEntry with it. ThreadEntry then picks the kind of run and, with m_bAutoDelete set,
 * deletes the object at the end.
 */
#include "win/winthread.h"

#include "win/window.h"

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

CWinThread::CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam)
    : m_pfnThreadProc(pfnThreadProc), m_pThreadParams(pParam) {}

CWinThread::~CWinThread() {
  if (m_hThread) CloseHandle(m_hThread);
}

BOOL CWinThread::CreateThread(DWORD dwCreateFlags, UINT, void*) {
  // One object starts at most one thread; a second call would overwrite the handle the destructor
  // must close.
  if (m_hThread) return FALSE;
  // Held until the handle and id are set, so a thread that deletes itself never races them.
  m_hThread = ::CreateThread(nullptr, 0, &CWinThread::ThreadEntry, this, CREATE_SUSPENDED, &m_nThreadID);
  if (!m_hThread) return FALSE;
  if (!(dwCreateFlags & CREATE_SUSPENDED)) ::ResumeThread(m_hThread);
  return TRUE;
}

DWORD CWinThread::ResumeThread() { return ::ResumeThread(m_hThread); }
DWORD CWinThread::SuspendThread() { return ::SuspendThread(m_hThread); }

// The base class declines, so ThreadEntry skips Run and goes straight to ExitInstance. A class
// that wants a message loop must return nonzero here.
BOOL CWinThread::InitInstance() { return FALSE; }

int CWinThread::Run() {
  // Stored before ExitInstance, which returns this member by default.
  m_nQuitCode = win::RunMessageLoop();
  return ExitInstance();
}

int CWinThread::ExitInstance() { return m_nQuitCode; }

DWORD CWinThread::ThreadEntry(LPVOID pThread) {
  auto* thread = static_cast<CWinThread*>(pThread);
  int exitCode = 0;
  if (thread->m_pfnThreadProc)
    exitCode = static_cast<int>(thread->m_pfnThreadProc(thread->m_pThreadParams));
  else
    exitCode = thread->InitInstance() ? thread->Run() : thread->ExitInstance();
  // The exit code sits in a local because the object is gone after this. Closing the handle in the
  // destructor does not end the running thread.
  if (thread->m_bAutoDelete) delete thread;
  return static_cast<DWORD>(exitCode);
}

namespace {

CWinThread* Begin(CWinThread* thread, UINT nStackSize, DWORD dwCreateFlags, void* lpSecurityAttrs) {
  if (thread->CreateThread(dwCreateFlags, nStackSize, lpSecurityAttrs)) return thread;
  // ThreadEntry never ran, so nothing else would delete the object.
  delete thread;
  return nullptr;
}

}  // namespace

CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int, UINT nStackSize, DWORD dwCreateFlags,
                           void* lpSecurityAttrs) {
  if (!pfnThreadProc) return nullptr;
  return Begin(new CWinThread(pfnThreadProc, pParam), nStackSize, dwCreateFlags, lpSecurityAttrs);
}

CWinThread* AfxBeginThread(CRuntimeClass* pThreadClass, int, UINT nStackSize, DWORD dwCreateFlags,
                           void* lpSecurityAttrs) {
  // Checked before the object is made, since the static_cast below relies on the class deriving
  // from CWinThread.
  if (!pThreadClass || !pThreadClass->IsDerivedFrom(RUNTIME_CLASS(CWinThread))) return nullptr;
  auto* thread = static_cast<CWinThread*>(pThreadClass->CreateObject());
  return thread ? Begin(thread, nStackSize, dwCreateFlags, lpSecurityAttrs) : nullptr;
}
