// The marquee module's resource object driven by a host of the test's own, as the runner drives it: a relay
// stand-in keeps what the module sends to the relay, and a stand-in of the messaging module ("Murmelo") hands
// out contact and group tables of the test's own.  One at a time: the resource object is one per process.
// Tests make it inside a TickerraRootTest, so the host's folders lie under the test's root and the clock is
// the manual one; the fixture writes the module's two settings files before the login.
#pragma once

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "core/ZylQorBrevResource.h"
#include "host/ZylHost.h"
#include "publish/SendRollMsgView.h"
#include "ticker/ZylQorRollWnd.h"
#include "win/clock.h"
#include "win/path.h"
#include "win/profile.h"
#include "zylfc/QorNode.h"
#include "zylfc/SystemInformation.h"
#include "zyltest/ClientHomeRoot.h"
#include "murmelo/MessagingStandIn.h"
#include "zyltest/LoginAnswer.h"
#include "zyltest/RelayStandIn.h"

namespace tickerra_test {

inline constexpr char kRoute[] = "000001";
inline constexpr char kUserId[] = "001001000001";
inline constexpr char kAccount[] = "zmduser";                // the account without its server part
inline constexpr char kAccountWithServer[] = "zmduser@zylmar";  // as the login answer gives it
// The user who logs in next on the same workbench.
inline constexpr char kNextUserId[] = "001001000007";
inline constexpr char kNextAccountWithServer[] = "nextuser@zylmar";
inline constexpr char kServiceUrl[] = "http://127.0.0.1:8790/ZylEmailWebService/OutlineInfo.asmx";
// The manual clock's time of day: 2026-01-01 12:00:00 UTC.
constexpr std::time_t kNow = 1767268800;
// The service operation that tells the users online of a new marquee.
inline constexpr char kNotifyOperation[] = "SendZMDBySvr";

using murmelo_standin::CMessagingStandIn;
using murmelo_standin::Contact;
using zyltest::Element;
using murmelo_standin::MessagingTables;
using zyltest::Service;

// zyltest::LoginAnswer with the fixture's service, user and account unless given.
inline std::string LoginAnswer(std::string_view services = Service("OutlineSvr", kServiceUrl),
                               std::string_view userId = kUserId, std::string_view account = kAccountWithServer) {
  return zyltest::LoginAnswer(services, userId, account);
}

// A time as the local clock shows it, in strftime's format.
inline std::string LocalText(const char* format, std::time_t time) {
  std::tm local{};
  char text[64] = "";
  localtime_r(&time, &local);
  std::strftime(text, sizeof text, format, &local);
  return text;
}

// A group row; rights kGroupRightMarquee makes the publishing view list it.
inline GROUP_INFO Group(std::string_view groupId, std::string_view name, int rights = kGroupRightMarquee) {
  return murmelo_standin::Group(groupId, name, rights);
}

}  // namespace tickerra_test

class TickerraUnderHost {
 public:
  static constexpr int kModuleId = 3008;
  static constexpr int kMessagingId = murmelo_standin::CMessagingStandIn::kResourceId;

  // tables: the messaging module's tables (kept by the test, alive as long as this); null: no messaging
  // module at all.
  explicit TickerraUnderHost(const tickerra_test::MessagingTables* tables = nullptr) {
    if (tables) {
      auto messaging = std::make_unique<murmelo_standin::CMessagingStandIn>(tables);
      m_messaging = messaging.get();
      host.AddHostResource(kMessagingId, murmelo_standin::CMessagingStandIn::kResourceName, "", std::move(messaging));
    }
    auto resource = std::make_unique<CZylQorBrevResource>();
    m_resource = resource.get();
    if (!host.AddHostResource(kModuleId, "Tickerra", "BrevICQ", std::move(resource))) m_resource = nullptr;
    host.Start();
  }
  ~TickerraUnderHost() { host.Shutdown(); }
  TickerraUnderHost(const TickerraUnderHost&) = delete;
  TickerraUnderHost& operator=(const TickerraUnderHost&) = delete;

  // Logs in with the answer (GBK XML) on route kRoute as user userId: the resource hears the login answer
  // and then puts its ticker into the task-status bar.  False when the XML doesn't load or the host refuses.
  bool LogIn(std::string_view answerXml = tickerra_test::LoginAnswer(), std::string_view userId = tickerra_test::kUserId) {
    CQorNode answer;
    return answer.LoadXML(CString(answerXml)) && host.OpenUserDocument(&answer, tickerra_test::kRoute, userId);
  }
  // The next user of the workbench logs in after the one before logged off.
  bool LogInAsNextUser() {
    host.CloseUserDocument();
    return LogIn(tickerra_test::LoginAnswer(zyltest::Service("OutlineSvr", tickerra_test::kServiceUrl),
                                            tickerra_test::kNextUserId, tickerra_test::kNextAccountWithServer),
                 tickerra_test::kNextUserId);
  }

  // A module code sent to "Tickerra" as other modules send it.
  LONG Send(int code, WPARAM wParam = 0, LPARAM lParam = 0, char** out = nullptr) {
    return CZylDataChannelCtrl::GetResourceData("Tickerra", code, wParam, lParam, nullptr, 0, out);
  }

  // Null when the host refused the object.
  CZylQorBrevResource* Resource() const { return m_resource; }
  CSendRollMsgView* View() const { return m_resource ? m_resource->PublishingView() : nullptr; }
  CZylQorRollWnd* Ticker() const { return m_resource ? m_resource->Ticker() : nullptr; }
  // Null without messaging tables.
  murmelo_standin::CMessagingStandIn* Messaging() const { return m_messaging; }

  CRelayStandIn relay;
  zylhost::ZylHost host;

 private:
  CZylQorBrevResource* m_resource = nullptr;
  murmelo_standin::CMessagingStandIn* m_messaging = nullptr;
};

// A private root folder with the client home "C:\ZylQor" and the manual clock at tickerra_test::kNow (clock_).
// "config.ini" does not exist until WriteConfig; "kivconfig.ini" not until WriteTickerSetting.
class TickerraRootTest : public zyltest::ClientHomeRootTest {
 protected:
  static constexpr char kConfigFile[] = "C:\\ZylQor\\zylconfig\\qqconfig\\config.ini";
  static constexpr char kConfigSection[] = "ConfigInfo";
  static constexpr char kTickerSection[] = "MyConfigInfo";

  TickerraRootTest() : ClientHomeRootTest("tickerra") {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ClientHomeRootTest::SetUp());
    std::filesystem::create_directories(root_ / "c/zylqor/zylconfig/qqconfig");
    clock_ = &win::UseManualClock(tickerra_test::kNow);
  }
  void TearDown() override {
    win::UseRealClock();
    ClientHomeRootTest::TearDown();
  }

  // A key of [ConfigInfo] in the client home's "config.ini" (ZMD_EDITTYPE, ZMD_STARTTIME, DefaultInfoSvr).
  static void WriteConfig(LPCSTR key, LPCSTR value) {
    ASSERT_TRUE(WritePrivateProfileString(kConfigSection, key, value, kConfigFile));
  }

  // The user's "kivconfig.ini" of the login TickerraUnderHost::LogIn makes (a Windows path).
  static CString TickerSettingsFile() {
    EXPECT_TRUE(zylfc::SetUserFolders(tickerra_test::kRoute, tickerra_test::kUserId));
    const CString userData = CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoUserData);
    std::filesystem::create_directories(win::MapPathForCreate(userData.GetString()));
    return userData + "\\kivconfig.ini";
  }

  // A key of [MyConfigInfo] in the user's "kivconfig.ini" (ZMD_Hide, ZMD_SIZE, ZMD_Item), written before the
  // login reads it.
  static void WriteTickerSetting(LPCSTR key, LPCSTR value) {
    ASSERT_TRUE(WritePrivateProfileString(kTickerSection, key, value, TickerSettingsFile()));
  }

  static int ReadTickerSetting(LPCSTR key, int missing = -1) {
    return static_cast<int>(GetPrivateProfileInt(kTickerSection, key, missing, TickerSettingsFile()));
  }

  win::ManualClock* clock_ = nullptr;
};
