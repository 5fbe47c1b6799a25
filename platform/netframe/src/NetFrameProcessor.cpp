/*
 * Gives processors a default that sends nothing, and posts link reports to one shared monitor
 * window, each with its own heap copy of the address.
 */
#include "netframe/NetFrameProcessor.h"

#include <atomic>
#include <cstring>

#include "win/window.h"

namespace {

std::atomic<HWND> g_monitorWnd{nullptr};

char* CopyOf(const char* text) {
  const std::size_t size = std::strlen(text) + 1;
  char* copy = new char[size];
  std::memcpy(copy, text, size);
  return copy;
}

}  // namespace

IMPLEMENT_DYNAMIC(CZylNetFrameProcessor, CObject)

int CZylNetFrameProcessor::OnSendData(std::string&, char*&, unsigned int&, int&, int&, int&) { return 0; }

int CZylNetFrameProcessor::OnDestroy(int) { return 1; }

void CZylNetFrameProcessor::SetNetProcessorMonitorWnd_UPDP2P(HWND hWnd) { g_monitorWnd.store(hWnd); }

HWND CZylNetFrameProcessor::GetNetProcessorMonitorWnd_UPDP2P() { return g_monitorWnd.load(); }

void CZylNetFrameProcessor::ReportP2PLink(const char* netAddress, bool linkUp) {
  // Loaded once, so the handle tested is the one posted to.
  const HWND monitor = g_monitorWnd.load();
  if (!monitor || !netAddress) return;
  char* address = CopyOf(netAddress);
  // A failed post leaves the copy with no receiver to free it.
  if (!::PostMessageA(monitor, linkUp ? kMsgP2PLinkUp : kMsgP2PLinkDown, reinterpret_cast<WPARAM>(address), 0))
    delete[] address;
}
