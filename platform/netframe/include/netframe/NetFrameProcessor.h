// The network frame's per-connection processor and the server program's log view.
//
// The frame owns one processor per client connection.  Whenever the connection can send, it calls
// OnSendData for the next block; when the connection ends it calls OnDestroy and deletes the processor.
// A processor that has finished asks to be deleted with DeleteThisNetFrameProcessor; the frame deletes it
// after the call in which it asked has returned.
//
// The processors of direct peer links report to one monitor window: kMsgP2PLinkUp when the link to a peer
// comes up, kMsgP2PLinkDown when it goes down, wParam the peer's net address as a char array made with new[]
// that the window frees, lParam 0.
#pragma once

#include <atomic>
#include <string>

#include "win/runtime_class.h"

class CZylNetFrameProcessor : public CObject {
  DECLARE_DYNAMIC(CZylNetFrameProcessor)

 public:
  static constexpr UINT kMsgP2PLinkUp = 4000;
  static constexpr UINT kMsgP2PLinkDown = 4001;

  // The window that hears of direct links from now on; null stops the reports.
  static void SetNetProcessorMonitorWnd_UPDP2P(HWND hWnd);
  static HWND GetNetProcessorMonitorWnd_UPDP2P();
  // Posts the link report for the peer at netAddress to the monitor window, if there is one.
  static void ReportP2PLink(const char* netAddress, bool linkUp);

  CZylNetFrameProcessor() = default;
  CZylNetFrameProcessor(const CZylNetFrameProcessor&) = delete;
  CZylNetFrameProcessor& operator=(const CZylNetFrameProcessor&) = delete;
  ~CZylNetFrameProcessor() override = default;

  // The next block to send: its length (data, id and name filled, data allocated with new[] and then owned
  // by the frame), 0 when there is nothing to send now, -1 when the processor has finished.  Bit 0 of
  // flags asks the frame to compress the block.
  virtual int OnSendData(std::string& name, char*& data, unsigned int& id, int& extra1, int& flags, int& extra2);
  // The connection is gone; the frame deletes the processor afterwards.
  virtual int OnDestroy(int reason);

  // Asks the frame to delete this processor once the current call has returned.
  void DeleteThisNetFrameProcessor() { m_bDeleteRequested.store(true, std::memory_order_release); }
  bool IsDeleteRequested() const { return m_bDeleteRequested.load(std::memory_order_acquire); }

 private:
  std::atomic<bool> m_bDeleteRequested{false};
};

// The server program's log view: shows the lines that the server kernel logs with display.
class CZylNetFrameProcessor_LinkView {
 public:
  virtual ~CZylNetFrameProcessor_LinkView() = default;
  virtual void SetLogInfo(const char* text) = 0;
};
