// A window captioned as the relay program's, in a meeting folder of the test's own so that no real relay is
// found: it keeps every packet a module sends to the relay.  For tests that link the messaging library (ticklon).
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "ticklon/TransmitPacket.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "win/copydata.h"
#include "win/wnd.h"
#include "zyltest/TempFolder.h"

class CRelayStandIn : public CWnd {
 public:
  CRelayStandIn() {
    win::SetCrossProcessFolder(m_folder.Path().string());
    CreateEx(0, nullptr, kRelayWindowTitle, WS_OVERLAPPED, RECT{}, nullptr, 0);
  }
  ~CRelayStandIn() override {
    DestroyWindow();
    win::DisableCrossProcessWindows();
  }

  // Every packet received, whole.
  std::vector<std::vector<BYTE>> packets;

  // The service addresses registered (command 0), in order, as "<type> <address>".
  std::vector<std::string> Registrations() const {
    constexpr std::size_t kTypeOffset = kTransmitHeaderSize;
    constexpr std::size_t kAddressOffset = kTransmitHeaderSize + 4;
    std::vector<std::string> registrations;
    for (const std::vector<BYTE>& packet : packets) {
      if (packet.size() <= kAddressOffset || ReadTransmitHeader(packet).nCommand != kCmdSetServiceUrl) continue;
      const auto* address = reinterpret_cast<const char*>(packet.data() + kAddressOffset);
      registrations.push_back(std::to_string(packet[kTypeOffset]) + " " +
                              std::string(address, strnlen(address, packet.size() - kAddressOffset)));
    }
    return registrations;
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != WM_COPYDATA) return CWnd::WindowProc(message, wParam, lParam);
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    const auto* bytes = static_cast<const BYTE*>(data->lpData);
    packets.emplace_back(bytes, bytes + data->cbData);
    return TRUE;
  }

 private:
  zyltest::TempFolder m_folder{"relay-stand-in"};
};
