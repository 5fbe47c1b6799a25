// The mail module's resource object driven by a host of the test's own, as the runner drives it: a relay
// stand-in keeps what the module sends to the relay, and a stand-in of the messaging module hands out
// contact and group tables of the test's own.  One at a time: the resource object is one per process.
// Tests make it inside a PostwickRootTest, so the host's folders lie under the test's root, the clock is
// the manual one and the mail token's service word is set.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "FriendInfo.h"
#include "GroupInfo.h"
#include "core/PostwickResource.h"
#include "frame/ZylMailBaseWnd.h"
#include "host/ZylHost.h"
#include "win/clock.h"
#include "win/profile.h"
#include "win/textfield.h"
#include "zylfc/QorNode.h"
#include "zyltest/ClientHomeRoot.h"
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

inline std::string Element(std::string_view name, std::string_view value) {
  return "<" + std::string(name) + ">" + std::string(value) + "</" + std::string(name) + ">";
}

inline std::string Service(std::string_view type, std::string_view address) {
  return Element("Service", Element("ServiceType", type) + Element("Reserved", address));
}

// A login answer for userId with its account; a Services node holding services unless that is empty.
inline std::string LoginAnswer(std::string_view services = Service("EmailSvr", kServiceBase),
                               std::string_view userId = kUserId, std::string_view account = kAccountWithServer) {
  return "<Answer>" + Element("User", Element("UserID", userId) + Element("UserAccount", account)) +
         (services.empty() ? "" : Element("Services", services)) + "</Answer>";
}

inline FRIEND_INFO Contact(std::string_view userId, std::string_view nickname, std::string_view netAddress = "") {
  FRIEND_INFO row;
  win::CopyToField(row.szUserID, userId);
  row.strNickname = CString(nickname);
  row.strNetAddress = CString(netAddress);
  return row;
}

inline GROUP_INFO Group(std::string_view groupId, std::string_view name) {
  GROUP_INFO row;
  row.strGroupID = CString(groupId);
  row.strName = CString(name);
  return row;
}

// The messaging module's contact and group tables as a test sets them; the stand-in hands them out in place.
struct MessagingTables {
  std::vector<FRIEND_INFO> contacts;
  std::vector<GROUP_INFO> groups;
};

// Registered as "Murmelo": answers the table codes from the test's tables (none: 0 rows, no pointer).
class CMessagingStandIn : public CZylResource {
 public:
  static constexpr int kContactTable = 0x30003040;
  static constexpr int kGroupTable = 0x30003050;

  explicit CMessagingStandIn(const MessagingTables* tables) : m_tables(tables) {}

  LONG ResourceData(int code, WPARAM wParam, LPARAM lParam, char* buffer, int length, char** out) override {
    if (code == kContactTable) return HandOut(m_tables ? &m_tables->contacts : nullptr, out);
    if (code == kGroupTable) return HandOut(m_tables ? &m_tables->groups : nullptr, out);
    return CZylResource::ResourceData(code, wParam, lParam, buffer, length, out);
  }

 private:
  template <class Row>
  static LONG HandOut(const std::vector<Row>* rows, char** out) {
    const bool any = rows && !rows->empty();
    if (out) *out = any ? reinterpret_cast<char*>(const_cast<Row*>(rows->data())) : nullptr;
    return any ? static_cast<LONG>(rows->size()) : 0;
  }

  const MessagingTables* m_tables;
};

}  // namespace postwick_test

class PostwickUnderHost {
 public:
  static constexpr int kModuleId = 3006;
  static constexpr int kMessagingId = 90000;

  // tables: the messaging module's tables (kept by the test, alive as long as this); null: no messaging
  // module at all.
  explicit PostwickUnderHost(const postwick_test::MessagingTables* tables = nullptr) {
    if (tables)
      host.AddHostResource(kMessagingId, "Murmelo", "", std::make_unique<postwick_test::CMessagingStandIn>(tables));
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
    CQorNode answer;
    return answer.LoadXML(CString(answerXml)) &&
           host.OpenUserDocument(&answer, postwick_test::kRoute, postwick_test::kUserId);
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
