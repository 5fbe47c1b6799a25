// A window captioned as the relay program's, in a meeting folder of the test's own so that no real relay is
// found: it keeps every packet a module sends to the relay, and may answer each at once as the relay would.
// For tests that link the messaging library (ticklon).
#pragma once

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <span>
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

  // What the relay answers to a packet.
  struct Reply {
    bool failed = false;
    std::string text;
  };

  // Every packet received, whole.
  std::vector<std::vector<BYTE>> packets;
  // The window that sent the last packet, where its answer goes.
  HWND lastSender = nullptr;

  // When set, each packet is answered as soon as it arrives with what this gives for the packet's command and
  // its number among the packets of that command (from 0); nothing is answered when it gives nothing.
  std::function<std::optional<Reply>(int command, int number)> answerFor;

  // The relay's answer packet to a command, as it arrives.
  static std::vector<BYTE> AnswerBytes(int command, const Reply& reply) {
    int total = 0;
    const std::unique_ptr<BYTE[]> packet = MakeAnswerPacket(command, reply.text, reply.failed, &total);
    return {packet.get(), packet.get() + total};
  }

  // Hands the window these bytes as the relay's answer.
  void Deliver(HWND window, std::span<const BYTE> bytes) const {
    COPYDATASTRUCT data{0, static_cast<DWORD>(bytes.size()), const_cast<BYTE*>(bytes.data())};
    ::SendMessage(window, WM_COPYDATA, reinterpret_cast<WPARAM>(GetSafeHwnd()), reinterpret_cast<LPARAM>(&data));
  }

  std::vector<std::vector<BYTE>> PacketsOf(int command) const {
    std::vector<std::vector<BYTE>> found;
    for (const std::vector<BYTE>& packet : packets)
      if (ReadTransmitHeader(packet).nCommand == command) found.push_back(packet);
    return found;
  }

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
    lastSender = reinterpret_cast<HWND>(wParam);
    if (answerFor) AnswerAtOnce(reinterpret_cast<HWND>(wParam));
    return TRUE;
  }

 private:
  // The sender learns of the answer before its WM_COPYDATA to the relay returns.
  void AnswerAtOnce(HWND sender) {
    const int command = ReadTransmitHeader(packets.back()).nCommand;
    const auto sameCommand = [command](const std::vector<BYTE>& packet) {
      return ReadTransmitHeader(packet).nCommand == command;
    };
    const int number = static_cast<int>(std::count_if(packets.begin(), packets.end(), sameCommand)) - 1;
    if (const std::optional<Reply> reply = answerFor(command, number)) Deliver(sender, AnswerBytes(command, *reply));
  }

  zyltest::TempFolder m_folder{"relay-stand-in"};
};
