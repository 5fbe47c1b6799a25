// The road tests' far side: the web-service stand-in with an outline store, and the built relay program started
// as the runner starts it (in a meeting folder of the test's own) with the offline-information service
// registered as the messaging module registers it at login.  The relay and the service answer in real time,
// so the tests wait (bounded) for what they bring.
//
//   tickerra_test::OutlineRoad road_;
//   ASSERT_NO_FATAL_FAILURE(road_.Start());   // after any relay stand-in of the test is gone
//   ASSERT_NO_FATAL_FAILURE(road_.LoadOutlines(""));
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "relay_process.h"
#include "senddlg/SendDtDlg.h"
#include "ticklon/RelayPacket.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "websvc/WebServiceStandIn.h"
#include "win/clock.h"
#include "win/copydata.h"
#include "win/uidriver.h"
#include "zyltest/TempFolder.h"

namespace tickerra_test {

// Command 0: the relay learns where the offline-information service is.
inline void RegisterOfflineService(const std::string& address) {
  constexpr int kTypeOffset = kTransmitHeaderSize;
  constexpr int kAddressOffset = kTransmitHeaderSize + 4;
  const int total = kAddressOffset + static_cast<int>(address.size()) + 1;
  BYTE* packet = MakeTransmitPacket(kCmdSetServiceUrl, total, 1);
  packet[kTypeOffset] = static_cast<BYTE>(ServiceType::OfflineInformation);
  std::memcpy(packet + kAddressOffset, address.c_str(), address.size() + 1);
  CZylQorQQBaseFunction::SendCopyDataMsg(packet, total, nullptr, static_cast<int>(ServiceType::OfflineInformation),
                                         "");
}

class OutlineRoad {
 public:
  static constexpr char kServicePath[] = "OutLineWebService/OutLineInfo.asmx";

  OutlineRoad() = default;
  ~OutlineRoad() {
    m_relay.reset();
    win::DisableCrossProcessWindows();
    if (m_service) m_service->Stop();
  }
  OutlineRoad(const OutlineRoad&) = delete;
  OutlineRoad& operator=(const OutlineRoad&) = delete;

  // The relay runs with these options beside its folder.
  void Start(const std::vector<std::string>& relayOptions = {}) {
    m_service = std::make_unique<zylwebsvc::WebServiceStandIn>(m_serviceFolder.Path());
    ASSERT_TRUE(m_service->Start());
    win::SetCrossProcessFolder(m_windowsFolder.Path().string());
    std::vector<std::string> options{"--windows-dir=" + m_windowsFolder.Path().string()};
    options.insert(options.end(), relayOptions.begin(), relayOptions.end());
    m_relay = std::make_unique<relaytest::RelayProcess>(options);
    ASSERT_TRUE(m_relay->Ready());
    RegisterOfflineService(Address());
  }

  // The service's store: these <Business> documents (UTF-8).
  void LoadOutlines(const std::string& documents) {
    const std::filesystem::path store = m_serviceFolder.Path() / "Outlines.xml";
    std::ofstream(store) << "<Outlines>" << documents << "</Outlines>";
    std::string reason;
    ASSERT_TRUE(m_service->LoadOutlines(store, reason)) << reason;
  }

  // The offline-information service's address.
  std::string Address() const { return m_service->Address(kServicePath); }
  zylwebsvc::WebServiceStandIn& Service() { return *m_service; }

 private:
  zyltest::TempFolder m_serviceFolder{"outline-service"};
  zyltest::TempFolder m_windowsFolder{"relay-windows"};
  std::unique_ptr<zylwebsvc::WebServiceStandIn> m_service;
  std::unique_ptr<relaytest::RelayProcess> m_relay;
};

// The send dialog's one step over the built relay, which answers in real time: the dialog's loop moves the
// manual clock on at the dots' pace until the dialog ends, stopping short of its answer wait however fast the
// loop turns, so that only the relay's answers end it.
inline win::UiStep RunUntilTheRelayEndsIt(win::ManualClock& clock) {
  auto advanced = std::make_shared<std::uint64_t>(0);
  return win::ui::WaitUntil([&clock, advanced] {
    if (*advanced + CSendDtDlg::kDotsMs < 1000ull * CSendDtDlg::kAnswerWaitSeconds) {
      clock.Advance(CSendDtDlg::kDotsMs);
      *advanced += CSendDtDlg::kDotsMs;
    }
    return false;
  });
}

}  // namespace tickerra_test
