// The mail module's resource object driven by a host of the test's own, as the runner drives it: a relay
// stand-in keeps what the module sends to the relay, and a stand-in of the messaging module hands out
// contact and group tables of the test's own.  One at a time: the resource object is one per process.
// Tests make it inside a PostwickRootTest, so the host's folders lie under the test's root, the clock is
// the manual one and the mail token's service word is set.
#pragma once

#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/PostwickResource.h"
#include "frame/ZylMailBaseWnd.h"
#include "host/ZylHost.h"
#include "win/clock.h"
#include "win/profile.h"
#include "zylfc/QorNode.h"
#include "zyltest/ClientHomeRoot.h"
#include "murmelo/MessagingStandIn.h"
#include "zyltest/LoginAnswer.h"
#include "zyltest/RelayStandIn.h"

namespace postwick_test {

inline constexpr char kRoute[] = "000001";
inline constexpr char kUserId[] = "001001000001";
inline constexpr char kAccount[] = "mailuser";               // the account without its server part
inline constexpr char kAccountWithServer[] = "mailuser@zylmar";  // as the login answer gives it
inline constexpr char kServiceBase[] = "http://127.0.0.1:8790/EmailWebService";
// The service word of the mail token in the test's configuration (a stand-in service must be given the same).
inline constexpr char kTokenWord[] = "QWXYZ";
// The manual clock's time of day: 2026-01-01 12:00:00 UTC.
constexpr std::time_t kNow = 1767268800;

using murmelo_standin::CMessagingStandIn;
using murmelo_standin::Contact;
using zyltest::Element;
using murmelo_standin::Group;
using murmelo_standin::MessagingTables;
using zyltest::Service;

// The mail tokens of kUserId and kTokenWord (MD5 of the local date "%d/%m/%Y", the user id and the word) on the
// day of kNow (01/01/2026) and on the next.
inline constexpr char kTokenOfNow[] = "2ba365261f234e1dc12c1cd43c68e449";
inline constexpr char kTokenOfNextDay[] = "45281c00847d99b5a6e4011598e239d4";

// A zone eight hours east of UTC without daylight saving: kNow is 20:00 there, four hours before midnight.
inline constexpr char kChinaTimeZone[] = "CST-8";

// Two contacts of the messaging tables: Lisa, who is online at kLisaAddress, and Bob.
inline constexpr char kLisa[] = "001000000002";
inline constexpr char kBob[] = "001000000003";
inline constexpr char kLisaAddress[] = "10.0.0.2:5000";

// The process's local time zone for the life of the object; the zone before it comes back after it.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    if (const char* previous = std::getenv("TZ")) m_previous = previous;
    Set(zone);
  }
  ~ScopedTimeZone() { Set(m_previous ? m_previous->c_str() : nullptr); }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  static void Set(const char* zone) {
    if (zone)
      ::setenv("TZ", zone, 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }

  std::optional<std::string> m_previous;
};

// zyltest::LoginAnswer with the fixture's service, user and account unless given.
inline std::string LoginAnswer(std::string_view services = Service("EmailSvr", kServiceBase),
                               std::string_view userId = kUserId, std::string_view account = kAccountWithServer) {
  return zyltest::LoginAnswer(services, userId, account);
}

}  // namespace postwick_test

class PostwickUnderHost {
 public:
  static constexpr int kModuleId = 3006;
  static constexpr int kMessagingId = murmelo_standin::CMessagingStandIn::kResourceId;

  // tables: the messaging module's tables (kept by the test, alive as long as this); null: no messaging
  // module at all.
  explicit PostwickUnderHost(const postwick_test::MessagingTables* tables = nullptr) {
    if (tables)
      host.AddHostResource(kMessagingId, murmelo_standin::CMessagingStandIn::kResourceName, "",
                           std::make_unique<murmelo_standin::CMessagingStandIn>(tables));
    auto resource = std::make_unique<CPostwickResource>();
    m_resource = resource.get();
    if (!host.AddHostResource(kModuleId, "Postwick", "Zylmar邮箱", std::move(resource))) m_resource = nullptr;
    host.Start();
  }
  ~PostwickUnderHost() { host.Shutdown(); }
  PostwickUnderHost(const PostwickUnderHost&) = delete;
  PostwickUnderHost& operator=(const PostwickUnderHost&) = delete;

  // Logs in with the answer (GBK XML) on route kRoute as user kUserId; false when the XML doesn't load or the
  // host refuses the login.
  bool LogIn(std::string_view answerXml = postwick_test::LoginAnswer()) {
    return LogInAs(postwick_test::kUserId, answerXml);
  }
  // The same for another user of the workbench: userId names the user's folders.
  bool LogInAs(std::string_view userId, std::string_view answerXml) {
    CQorNode answer;
    return answer.LoadXML(CString(answerXml)) && host.OpenUserDocument(&answer, postwick_test::kRoute, userId);
  }

  // Null when the host refused the object.
  CPostwickResource* Resource() const { return m_resource; }
  // The mail frame the host made for the module (dock view 3011); null when there is none.
  CZylMailBaseWnd* Frame() const { return m_resource ? m_resource->GetMailFrame(0) : nullptr; }

  CRelayStandIn relay;
  zylhost::ZylHost host;

 private:
  CPostwickResource* m_resource = nullptr;
};

// A private root folder with the client home "C:\ZylQor", the mail token's service word in the messaging
// configuration file, and the manual clock at postwick_test::kNow (clock_).
class PostwickRootTest : public zyltest::ClientHomeRootTest {
 protected:
  static constexpr char kConfigFile[] = "C:\\ZylQor\\zylconfig\\qqconfig\\config.ini";

  PostwickRootTest() : ClientHomeRootTest("postwick") {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ClientHomeRootTest::SetUp());
    std::filesystem::create_directories(root_ / "c/zylqor/zylconfig/qqconfig");
    ASSERT_TRUE(WritePrivateProfileString("Mail", "TokenWord", postwick_test::kTokenWord, kConfigFile));
    clock_ = &win::UseManualClock(postwick_test::kNow);
  }
  void TearDown() override {
    win::UseRealClock();
    ClientHomeRootTest::TearDown();
  }

  win::ManualClock* clock_ = nullptr;
};
