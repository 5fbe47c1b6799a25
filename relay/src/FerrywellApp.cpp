/*
 * Creates the relay's frame, opens cross-process access to it, and takes the frame down once the
 * message loop has ended.
 */
#include "FerrywellApp.h"

#include "RelayLog.h"
#include "win/copydata.h"

CFerrywellApp::~CFerrywellApp() { win::DisableCrossProcessWindows(); }

BOOL CFerrywellApp::InitInstance() {
  win::SetCrossProcessReplyTimeout(m_settings.answerTimeoutMs);
  m_pMainWnd = std::make_unique<CMainFrame>(m_settings);
  if (!m_pMainWnd->LoadFrame()) {
    relaylog::Info("cannot make the relay window");
    return FALSE;
  }
  // Comes after LoadFrame, so that the window already exists when plug-ins can reach the relay.
  if (!win::EnableCrossProcessWindows()) {
    relaylog::Info("cannot open the front door in " + win::CrossProcessFolder());
    return FALSE;
  }
  relaylog::Info(std::string("serving as window ") + kRelayWindowCaption + " in " + win::CrossProcessFolder());
  return TRUE;
}

int CFerrywellApp::Run() {
  const int exitCode = win::RunMessageLoop();
  // The frame's processor goes only after the last worker.
  m_pMainWnd.reset();
  relaylog::Info("closed");
  return exitCode;
}
