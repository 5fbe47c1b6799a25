#include "worker/ZylTrans_Thread.h"

#include "core/SifterraResource.h"
#include "views/ZylSifterra_View.h"

IMPLEMENT_DYNCREATE(CZylTrans_Thread, CWinThread)

CZylTrans_Thread::CZylTrans_Thread() : m_hWake(::CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
  m_bAutoDelete = FALSE;
}

CZylTrans_Thread::~CZylTrans_Thread() {
  if (m_hWake) ::CloseHandle(m_hWake);
}

int CZylTrans_Thread::Run() {
  for (;;) {
    ::WaitForSingleObject(m_hWake, kWakeMs);
    if (QuitRequested()) break;
    if (!g_pSifterraResource || g_pSifterraResource->m_bStopped.load() == 1) {
      Pause();
      continue;
    }
    if (m_pView) m_pView->RunScheduled();
    if (g_pSifterraResource && g_pSifterraResource->m_bStopped.load() == 1) Pause();
  }
  return ExitInstance();
}

void CZylTrans_Thread::Pause() {
  if (QuitRequested()) return;
  m_bPaused = 1;
  if (m_pView) m_pView->PostMessage(CZylSifterra_View::kMsgWorkerPaused);
  ::SuspendThread(m_hThread);
}

bool CZylTrans_Thread::Resume() {
  m_bPaused = 0;
  if (::ResumeThread(m_hThread) != 0) return true;
  m_bPaused = 1;
  return false;
}

void CZylTrans_Thread::RequestQuit() {
  m_bQuit = 1;
  ::SetEvent(m_hWake);
  while (::ResumeThread(m_hThread) > 1) {
  }
}
