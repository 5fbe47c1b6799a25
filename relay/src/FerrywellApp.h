// The relay program as a whole: it makes the front door reachable from the plug-ins' processes and runs the
// frame's message loop until the relay is closed (command 1, or the program is told to end).
#pragma once

#include <memory>

#include "MainFrame.h"
#include "RelaySettings.h"

class CFerrywellApp {
 public:
  explicit CFerrywellApp(RelaySettings settings) : m_settings(std::move(settings)) {}
  ~CFerrywellApp();
  CFerrywellApp(const CFerrywellApp&) = delete;
  CFerrywellApp& operator=(const CFerrywellApp&) = delete;

  // Makes the hidden frame on the calling thread and opens the cross-process front door; FALSE, with the
  // reason on stderr, when either fails.
  BOOL InitInstance();
  // Runs the calling thread's message loop until the frame is gone; then waits for the workers.  The exit
  // code.
  int Run();
  // The frame's window (null before InitInstance); other threads may post WM_CLOSE to it.
  HWND MainWindow() const { return m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr; }

 private:
  RelaySettings m_settings;
  std::unique_ptr<CMainFrame> m_pMainWnd;
};
