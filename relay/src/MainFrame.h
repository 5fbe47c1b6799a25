// The relay's front door: a top-level window that is never shown, captioned "DUZUDUZIDAZ_IVIZERUZ", which
// the plug-ins find by its caption (from their own processes, through the platform's cross-process windows)
// and send request packets with WM_COPYDATA.  It copies each packet, hands the copy to a worker of its own
// and returns at once; the processor it owns answers the requester later.
#pragma once

#include <atomic>

#include "MsgTransmitter.h"
#include "RelaySettings.h"
#include "TransmitWorkers.h"
#include "win/wnd.h"

constexpr const char* kRelayWindowCaption = "DUZUDUZIDAZ_IVIZERUZ";
// wParam: a TransmitJob* whose packet is handed to the processor on the window's own thread; returns 1.
constexpr UINT WM_TRANSMIT_JOB = 0x3401;

// The frame's child: it starts the socket library when it is made and ends it when it goes.
class CChildView : public CWnd {
 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnDestroy();
  DECLARE_MESSAGE_MAP()
};

class CMainFrame : public CWnd {
 public:
  explicit CMainFrame(RelaySettings settings);
  // Waits for every worker before the processor goes.
  ~CMainFrame() override;

  // Makes the hidden window and its child view on the calling thread; FALSE when they cannot be made.
  BOOL LoadFrame();
  CMsgTransmitter& Transmitter() { return m_transmitter; }

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  BOOL OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct);
  LRESULT OnTransmitJob(WPARAM wParam, LPARAM lParam);
  // Closing stops the processor first: queued packets are released unanswered, and no more are taken.
  void OnClose();
  void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  std::atomic<HWND> m_hFrame = nullptr;  // read by the worker that carries command 1
  CChildView m_wndView;
  CMsgTransmitter m_transmitter;
  TransmitWorkers m_workers;  // declared after the processor, so they end before it does
};
