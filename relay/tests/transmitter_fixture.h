// A processor with the four services played by the test, fed on the test's own thread: a packet goes in as a
// worker would hand it over, and its answer is at the test's window when Send returns.
#pragma once

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "MsgTransmitter.h"
#include "fake_services.h"
#include "relay_harness.h"

namespace relaytest {

constexpr const char* kMailPath = "svc/EmailInfo.asmx";
constexpr const char* kForumPath = "svc/Bbs_Service.asmx";
constexpr const char* kInvestmentPath = "svc/TzglService.asmx";
constexpr const char* kOfflinePath = "svc/OutlineInfo.asmx";

class TransmitterTest : public ::testing::Test {
 protected:
  explicit TransmitterTest(RelaySettings settings = QuickSettings()) : m_transmitter(std::move(settings), [] {}) {}

  void RegisterAll() {
    Register(ServiceType::Mail, kMailPath);
    Register(ServiceType::Forum, kForumPath);
    Register(ServiceType::InvestmentManagement, kInvestmentPath);
    Register(ServiceType::OfflineInformation, kOfflinePath);
  }

  void Register(ServiceType type, std::string_view path) {
    Send(kCmdSetServiceUrl, ServiceAddressPayload(type, m_services.Address(path)), nullptr);
  }

  int Send(int command, const std::vector<BYTE>& payload, HWND requester, bool urgent = false) {
    const auto packet = RequestPacket(command, payload, urgent);
    return m_transmitter.Receive(OwnedCopy(packet), static_cast<int>(packet.size()), requester);
  }

  FakeServices m_services;
  TestFolder m_folder;
  CAnswerWindow m_window;
  CMsgTransmitter m_transmitter;
};

}  // namespace relaytest
