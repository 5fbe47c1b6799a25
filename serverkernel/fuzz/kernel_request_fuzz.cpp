// Requests from clients, through the whole request road as the server program hands them over: the input
// is the received bytes (the XML text, a NUL, then the binary block).  The requesting user is logged in and
// the rights model is loaded from the fake database's standard rows; the handler takes the rights it checks
// and the fields it reads from the request, as handlers do.  A request of a shape libxml2 can't parse in
// linear time must be refused before any handler sees it.
#include <filesystem>
#include <memory>
#include <string>

#include "FakeDatabase.h"
#include "RightsFixture.h"
#include "ServerHarness.h"
#include "keelbrin/DataConnectionPool.h"
#include "keelbrin/DealBase.h"
#include "keelbrin/OnlineUserMgr.h"
#include "keelbrin/UserRightMgr.h"
#include "keelbrin/VersionMgr.h"
#include "win/types.h"
#include "zylxml/XmlShape.h"
#include "zyltest/FuzzSupport.h"

namespace {

using keelbrin::testing::ClientRequest;
using keelbrin::testing::FakeDatabase;
using keelbrin::testing::RightsFixture;
using keelbrin::testing::ServerHarness;

constexpr char kUser[] = "U4";  // in two groups of the standard rows

class FuzzHandler : public CDealBase {
 public:
  int LoadUserReq() override {
    if (!CDealBase::LoadUserReq()) return 0;
    zyltest::FuzzRequire(!zylxml::XmlShapeFault(m_pRequest->pXML), "a request of an unbounded shape is refused");
    std::string opType;
    m_bNeedCheckRight = SelectSingleNode("Request/Business/Right/Info", m_sInfoCode, nullptr, nullptr, 64, nullptr) |
                        SelectSingleNode("Request/Business/Right/Sort", m_sInfoSortCode, nullptr, nullptr, 64, nullptr);
    if (SelectSingleNode("Request/Business/Right/OpType", opType, nullptr, nullptr, 1, nullptr) && !opType.empty()) {
      m_bCheckInfoRight = 0;
      m_cOpType = opType[0];
      m_bNeedCheckRight = SelectSingleNode("Request/Business/Right/Op", m_sOpCode, nullptr, nullptr, 64, nullptr);
    }
    int bits = 0;
    SelectSingleNode("Request/Business/Right/Bits", bits, nullptr, nullptr);
    m_dwRight = static_cast<DWORD>(bits);
    return 1;
  }

  int DealReq(int*) override {
    std::string text;
    double number = 0;
    bool flag = false;
    SYSTEMTIME time{};
    SelectSingleNode("Request/Business/Text", text, "no text", "empty text", 16, "text too long");
    SelectSingleNode("Request/Business/Number", number, nullptr, nullptr);
    SelectSingleNode("Request/Business/Flag", flag, nullptr, nullptr);
    SelectSingleNode("Request/Business/Time", time, nullptr, "bad time");
    ResponseUserReq(m_pRequest, "<Ok/>", 0, 1);
    return 1;
  }
};

// The kernel wired as the server program wires it, on the fake database, with the user logged in.
struct Kernel {
  Kernel() {
    std::filesystem::current_path(zyltest::FuzzRoot());  // the server log goes there
    RightsFixture fixture = RightsFixture::Standard();
    fixture.Serve(database);
    database.SetRows("dbo.spQryUserBelong", fixture.UserBelongRows(kUser));
    zyltest::FuzzRequire(pool.Open("fake", 1, 2) == 1, "the fake database opens");
    CDealBase::Init(&pool, &users, nullptr);
    CDealBase::SetUserRightMgr(&rights);
    zyltest::FuzzRequire(versions.QryAllVersionFuncs() == 1, "the version functions load");
    rights.SetVersionMgr(&versions);
    rights.Init();
    user = users.AddOnlineUser(kUser, "", "", nullptr, kUser, nullptr, 1);
  }

  FakeDatabase database;
  CDataConnectionPool pool{database.Connector()};
  COnlineUserMgr users;
  CVersionMgr versions;
  CUserRightMgr rights;
  tagOnlineUser* user = nullptr;
};

}  // namespace

ZYL_FUZZ_TARGET(kernel_request)(const std::uint8_t* data, std::size_t size) {
  static Kernel kernel;
  const std::string_view received = zyltest::FuzzText({data, size});
  const std::size_t textEnd = received.find('\0');
  ClientRequest request;
  request.xml = received.substr(0, textEnd);
  if (textEnd != std::string_view::npos) request.block = received.substr(textEnd + 1);
  request.userID = kUser;
  request.onlineUser = kernel.user;

  ServerHarness server;  // one connection per request, so that nothing piles up between inputs
  CQorProcessor* connection = server.Connect();
  FuzzHandler handler;
  server.Submit(handler, connection, request);
  server.PullAll(connection);
  return 0;
}
