// The main panel as the host makes it: the module's resource object started by a host that also serves the
// server connection (answering every request it is given a handler for) and the mail module, with a relay
// stand-in that keeps what the panel sends the relay.  The session runs on the manual clock.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/ResourceIds.h"
#include "core/ZylQorQQResource.h"
#include "host/QorClientResource.h"
#include "host/ZylHost.h"
#include "mail_module_stub.h"
#include "murmelo_test_support.h"
#include "panel/KivCtrlView.h"
#include "zyltest/RelayStandIn.h"
#include "win/clock.h"
#include "win/profile.h"
#include "win/uidriver.h"
#include "win/window.h"
#include "zylfc/ClntRequest.h"
#include "zylfc/QorNode.h"
#include "zylfc/ZylDockCtrl.h"
#include "zylfclng/ZylFCLng.h"

// The menus the driver has recorded so far.
inline std::size_t MenuCount() { return win::UiDriver::Instance().Records(win::UiKind::Menu).size(); }

class PanelTest : public MurmeloRootTest {
 protected:
  static constexpr char kRoute[] = "000001";
  static constexpr int kMurmeloId = 90000;
  static constexpr char kConfigFile[] = "C:\\ZylQor\\kivconfig.ini";

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(MurmeloRootTest::SetUp());
    win::UiDriver::Instance().Reset();
    clock_ = &win::UseManualClock();
    relay_ = std::make_unique<CRelayStandIn>();
    auto client = std::make_unique<zylhost::CZylQorClientResource>();
    client_ = client.get();
    ASSERT_TRUE(host_.AddHostResource(zylhost::kZylQorClientId, kZylQorClientName, "服务器连接", std::move(client)));
    client_->AddServer({"演示服务器", kRoute, "me", messagingServer_, true});
    auto mail = std::make_unique<CMailModuleStub>();
    mail_ = mail.get();
    ASSERT_TRUE(host_.AddHostResource(kMailModuleId, kMailModuleName, "", std::move(mail)));
    auto resource = std::make_unique<CZylQorQQResource>();
    resource_ = resource.get();
    ASSERT_TRUE(host_.AddHostResource(kMurmeloId, "Murmelo", "", std::move(resource)));
    host_.Start();
    panel_ = resource_->GetQQDisplay(1);
    ASSERT_NE(panel_, nullptr);
    // Laid out again now that it is shown, as a host does when it sizes a view.
    zylfc::RequestHostLayout(panel_);
    panel_->m_strRoute = kRoute;
    panel_->m_strConfigFile = kConfigFile;
  }
  // The header strip in the panel's client area: the tab strip lies right below it, its tabs 2 pixels down.
  RECT HeaderStrip() const {
    RECT tab{};
    EXPECT_TRUE(panel_->GetArchivesTabRect(CKivCtrlView::kUserListTab, &tab));
    RECT client{};
    panel_->GetClientRect(&client);
    return {client.left, tab.top - 2 - murmelo::kHeaderBandHeight, client.right, tab.top - 2};
  }
  void TearDown() override {
    host_.Shutdown();
    relay_.reset();
    zylfclng::ResetLanguage();
    EXPECT_EQ(win::UiDriver::Instance().Finish(), std::vector<std::string>{});
    win::UseRealClock();
    MurmeloRootTest::TearDown();
  }

  // Answers every request of the operations with an empty answer and keeps "<operation> <body>" of each.
  void AnswerRequests(std::initializer_list<const char*> operations) {
    for (const char* operation : operations)
      client_->SetHandler(operation, [this, operation](const CClntRequest& request) -> zylhost::QorAnswer {
        sent_.push_back(operation + std::string(" ") + request.m_pBody->ConvertToXML().GetString());
        return std::make_unique<CQorNode>("Answer");
      });
  }

  // The contact rows (ContactRow of session_test_support.h) become the panel's table.
  void SetContacts(const std::vector<FRIEND_INFO>& rows) {
    panel_->m_contacts.Replace(rows);
    panel_->RebuildUserIndex();
  }

  // Whether a message of that number waits for the window; takes it off the queue.
  static bool TakePosted(HWND window, UINT message) {
    MSG posted{};
    return ::PeekMessageA(&posted, window, message, message, PM_REMOVE) != FALSE;
  }

  std::string ProfileText(const char* section, const char* key) {
    char text[260] = {};
    ::GetPrivateProfileStringA(section, key, "<none>", text, sizeof text, kConfigFile);
    return text;
  }

  // The messaging server the host names for the branch (set before SetUp).
  std::string messagingServer_ = "127.0.0.1:8702";
  win::ManualClock* clock_ = nullptr;
  std::unique_ptr<CRelayStandIn> relay_;
  zylhost::ZylHost host_;
  zylhost::CZylQorClientResource* client_ = nullptr;
  CMailModuleStub* mail_ = nullptr;
  CZylQorQQResource* resource_ = nullptr;
  CKivCtrlView* panel_ = nullptr;
  std::vector<std::string> sent_;
};
