// The road tests' fixture: the mail module under a host of the test's own, the built relay program started as
// the runner starts it (in a meeting folder of the test's own), and the web-service stand-in as the mail
// service.  The relay and the service answer in real time, so the tests wait (bounded) for what they bring.
#pragma once

#include <cstdlib>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/PostwickResource.h"
#include "frame/ZylMailBaseWnd.h"
#include "host/ZylHost.h"
#include "postwick_test_support.h"
#include "relay_process.h"
#include "views/ZylMailInfoView.h"
#include "websvc/WebServiceStandIn.h"
#include "win/copydata.h"
#include "win/uidriver.h"
#include "zylfc/QorNode.h"
#include "zylfc/SystemInformation.h"
#include "zyltest/TempFolder.h"

namespace postwick_test {

// Fixture texts are UTF-8, while plain literals are GBK.
inline const char* Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

class MailRoadTest : public PostwickRootTest {
 protected:
  static constexpr char kServicePath[] = "EmailWebService";

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PostwickRootTest::SetUp());
    driver_.Reset();
    service_ = std::make_unique<zylwebsvc::WebServiceStandIn>(serviceFolder_.Path());
    ASSERT_TRUE(service_->Start());
    win::SetCrossProcessFolder(windowsFolder_.Path().string());
    std::vector<std::string> options{"--windows-dir=" + windowsFolder_.Path().string()};
    options.insert(options.end(), relayOptions_.begin(), relayOptions_.end());
    // The relay's drives are the test's.
    ::setenv("ZYL_ROOT", root_.c_str(), 1);
    relay_ = std::make_unique<relaytest::RelayProcess>(options);
    ::unsetenv("ZYL_ROOT");
    ASSERT_TRUE(relay_->Ready());
  }
  void TearDown() override {
    EXPECT_TRUE(driver_.Finish().empty());
    if (started_) host_.Shutdown();
    relay_.reset();
    win::DisableCrossProcessWindows();
    if (service_) service_->Stop();
    zylfc::ClearNotices();  // the process's record: the next test starts without this one's notices
    PostwickRootTest::TearDown();
  }

  // The service serves the mailbox fixture (UTF-8) and checks tokens with the word.
  void LoadMailbox(const std::string& mailbox, const std::string& serviceWord = kTokenWord) {
    const std::filesystem::path file = serviceFolder_.Path() / "Mailbox.xml";
    std::ofstream(file) << mailbox;
    std::string reason;
    ASSERT_TRUE(service_->LoadMailbox(file, reason)) << reason;
    service_->SetMailTokenWord(serviceWord);
  }

  // The module started (after the host resources the test added) and logged in with the stand-in as mail
  // service; its frame is up.
  void StartModule() {
    auto resource = std::make_unique<CPostwickResource>();
    resource_ = resource.get();
    ASSERT_TRUE(host_.AddHostResource(PostwickUnderHost::kModuleId, "Postwick", "Zylmar邮箱", std::move(resource)));
    host_.Start();
    started_ = true;
    CQorNode answer;
    ASSERT_TRUE(answer.LoadXML(CString(LoginAnswer(Service("EmailSvr", service_->Address(kServicePath))))));
    ASSERT_TRUE(host_.OpenUserDocument(&answer, kRoute, kUserId));
    frame_ = resource_->GetMailFrame(0);
    ASSERT_TRUE(frame_ && frame_->m_pInfoView);
    win::PumpMessages();
  }

  // The operations the service was called with, oldest first.
  std::vector<std::string> Operations() const {
    std::vector<std::string> operations;
    for (const zylwebsvc::WebServiceCall& call : service_->Calls()) operations.push_back(call.operation);
    return operations;
  }

  win::UiDriver& driver_ = win::UiDriver::Instance();
  zyltest::TempFolder serviceFolder_{"mail-service"};
  zyltest::TempFolder windowsFolder_{"relay-windows"};
  std::unique_ptr<zylwebsvc::WebServiceStandIn> service_;
  std::unique_ptr<relaytest::RelayProcess> relay_;
  std::vector<std::string> relayOptions_;  // the relay's options beside its folder, set before SetUp
  zylhost::ZylHost host_;
  bool started_ = false;
  CPostwickResource* resource_ = nullptr;
  CZylMailBaseWnd* frame_ = nullptr;
};

}  // namespace postwick_test
