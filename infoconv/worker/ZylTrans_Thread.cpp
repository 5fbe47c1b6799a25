#include "worker/ZylTrans_Thread.h"

#include <thread>

#include "core/SifterraResource.h"
#include "views/ZylSifterra_View.h"
#include "win/clock.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfc/ZylQorClient.h"

IMPLEMENT_DYNCREATE(CZylTrans_Thread, CWinThread)

namespace {
// The worker whose Run this thread is running, or null.
thread_local CZylTrans_Thread* t_worker = nullptr;

// The server connection gives up this thread's requests once the event is signalled (null: never).
void GiveUpRequestsOn(HANDLE event) {
  CZylDataChannelCtrl::GetResourceData(kZylQorClientName, kQorClientGiveUpEvent, reinterpret_cast<WPARAM>(event), 0,
                                       nullptr, 0, nullptr);
}
}  // namespace

CZylTrans_Thread::CZylTrans_Thread() : m_hWake(::CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
  m_bAutoDelete = FALSE;
}

CZylTrans_Thread::~CZylTrans_Thread() {
  if (m_hWake) ::CloseHandle(m_hWake);
}

int CZylTrans_Thread::Run() {
  t_worker = this;
  GiveUpRequestsOn(m_hWake);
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
  GiveUpRequestsOn(nullptr);
  t_worker = nullptr;
  return ExitInstance();
}

bool CZylTrans_Thread::PauseUnlessQuit(DWORD milliseconds) {
  if (!t_worker) {
    ::Sleep(milliseconds);
    return true;
  }
  return ::WaitForSingleObject(t_worker->m_hWake, milliseconds) != WAIT_OBJECT_0 && !t_worker->QuitRequested();
}

void CZylTrans_Thread::Pause() {
  m_bSuspending = 1;
  if (!QuitRequested()) {
    m_bPaused = 1;
    if (m_pView) m_pView->PostMessage(CZylSifterra_View::kMsgWorkerPaused);
    ::SuspendThread(m_hThread);
  }
  m_bSuspending = 0;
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
  // A pause that saw no quit may not have suspended the thread yet, and a resume before its suspension does
  // nothing: resume until the thread is past its suspension.
  for (;;) {
    while (::ResumeThread(m_hThread) > 1) {
    }
    if (!m_bSuspending.load()) break;
    std::this_thread::yield();
  }
}
