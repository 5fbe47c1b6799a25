// The worker thread of the conversion view: wakes every kWakeMs, and while downloading runs walks the items
// (CZylSifterra_View::RunScheduled).  When downloading is stopped it pauses: it marks itself paused, tells the
// view (CZylSifterra_View::kMsgWorkerPaused) and suspends itself until the view resumes it.
//
// The view makes it suspended (paused from the start), clears the pause mark and resumes it to start
// downloading (Resume), and ends it by RequestQuit and a wait for the thread's end.  The quit also gives up the
// server request the worker is waiting for: the wake event is the thread's give-up event at the server
// connection (zylfc/ZylQorClient.h, code 900), so the request fails at once and the converter, seeing the quit,
// stops after it.
#pragma once

#include <atomic>

#include "win/sync.h"
#include "win/winthread.h"

class CZylSifterra_View;

class CZylTrans_Thread : public CWinThread {
  DECLARE_DYNCREATE(CZylTrans_Thread)

 public:
  static constexpr DWORD kWakeMs = 1500;

  CZylTrans_Thread();
  ~CZylTrans_Thread() override;

  BOOL InitInstance() override { return TRUE; }
  int Run() override;

  void SetView(CZylSifterra_View* view) { m_pView = view; }
  // The walk should end: the thread is ending.
  bool QuitRequested() const { return m_bQuit.load() != 0; }
  // The worker has paused (or not started yet) and walks no items.
  bool IsPaused() const { return m_bPaused.load() != 0; }
  // Clears the pause mark and resumes the thread.  False when the thread had not suspended itself yet (its
  // pause report is on the way): call again later.
  bool Resume();
  // Sets the quit flag, wakes the thread and lets a suspended thread go on.
  void RequestQuit();
  // A pause of a conversion: on a worker thread it waits the milliseconds on the platform clock and ends early
  // when the worker is asked to quit (false then); on any other thread it sleeps them.
  static bool PauseUnlessQuit(DWORD milliseconds);

 private:
  void Pause();

  // Set only by RequestQuit, and never reset: a quit ends every wait on it, the server connection's for an answer
  // included.
  HANDLE m_hWake;
  std::atomic<int> m_bQuit{0};
  std::atomic<int> m_bPaused{1};
  // Set from before Pause looks at the quit flag until its suspension has ended.
  std::atomic<int> m_bSuspending{0};
  CZylSifterra_View* m_pView = nullptr;
};
