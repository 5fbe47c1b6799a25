// The workroom server's front door over its own socket: connections that end leave nothing behind, the
// server accepts again once descriptors ran out, and connections that have not logged in are bounded in
// number, in time and in the size of their login.
#include <gtest/gtest.h>
#include <poll.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "DescriptorsUsedUp.h"
#include "WorkroomServerTest.h"
#include "qorframes/QorFrames.h"
#include "qorserver/QorSocketServer.h"
#include "zyltest/ProcessFigures.h"
#include "zyltest/WaitUntil.h"
#include "zylfc/ZylDataChannelCtrl.h"

namespace qorserver {
namespace {

using namespace qorserver::testing;
using keelbrin::testing::Utf8;

constexpr char kWrongLogin[] = "用户或密码错误";
constexpr char kNoLoginLine[] = "连接发来的不是登录帧";

// A raw connection to the server's socket whose reads give up after a long while, so a server that never
// answers or never ends the connection fails the test instead of hanging it.
class DoorClient {
 public:
  explicit DoorClient(const std::string& path) : m_socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    const timeval patience{10, 0};
    ::setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    m_address = address;
  }
  DoorClient(const DoorClient&) = delete;
  DoorClient& operator=(const DoorClient&) = delete;
  ~DoorClient() { ::close(m_socket); }

  bool Connect() { return ::connect(m_socket, reinterpret_cast<const sockaddr*>(&m_address), sizeof m_address) == 0; }
  std::optional<std::string> Receive() { return qorframes::ReadFrame(m_socket); }
  bool Send(std::string_view bytes) {
    return ::send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  bool SendFrame(std::string_view payload) { return qorframes::WriteFrame(m_socket, payload); }
  // Whether the server has read every byte sent so far.
  bool AllRead() const {
    int unread = -1;
    return ::ioctl(m_socket, SIOCOUTQ, &unread) == 0 && unread == 0;
  }
  // The server's verdict on the user's login with his password (his account).
  std::optional<std::string> LogIn(const std::string& userID) {
    const std::optional<std::string> nonce = Receive();
    if (!nonce) return std::nullopt;
    const std::string digest = CZylDataChannelCtrl::GetMD5(("user" + userID.substr(9)).c_str()).GetString();
    const std::string proof = qorframes::LoginProof(*nonce, userID, digest);
    return SendFrame(qorframes::EncodeLogin({userID, proof})) ? Receive() : std::nullopt;
  }
  bool AnsweredWithin(int milliseconds) {
    pollfd watched{m_socket, POLLIN, 0};
    return ::poll(&watched, 1, milliseconds) > 0;
  }
  // True once the server ended the connection (a reset when it left bytes unread); false when it stayed open
  // for the whole wait or sent more.
  bool EndedByServer() {
    char byte = 0;
    const ssize_t got = ::recv(m_socket, &byte, 1, 0);
    return got == 0 || (got < 0 && errno == ECONNRESET);
  }

 private:
  int m_socket;
  sockaddr_un m_address{};
};

// A figure of the process's status in KiB: "VmSize:" its mapped memory (thread stacks left unjoined stay
// mapped), "VmRSS:" what of it is in use.
long StatusKiB(const std::string& figure) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(figure, 0) == 0) return std::stol(line.substr(figure.size()));
  }
  return -1;
}
long MappedKiB() { return StatusKiB("VmSize:"); }

class FrontDoorTest : public WorkroomServerTest {
 protected:
  void TearDown() override {
    if (m_front) m_front->Stop();
    WorkroomServerTest::TearDown();
  }
  void Listen(net::FrontDoorLimits limits, SessionLimits sessions = {}) {
    m_front.emplace(m_server, limits, sessions);
    std::string whyNot;
    ASSERT_TRUE(m_front->Listen(SocketPath(), whyNot)) << whyNot;
  }
  std::string SocketPath() const { return (Folder() / "qorserver.sock").string(); }
  // A client connected to the server.
  std::unique_ptr<DoorClient> Connected() {
    auto client = std::make_unique<DoorClient>(SocketPath());
    EXPECT_TRUE(client->Connect());
    return client;
  }

  std::optional<CQorSocketServer> m_front;
};

// Each connection's thread is joined once the next one ends: after the last has ended, the process is back to
// its threads and descriptors of before, and keeps no ended thread's stack (several MiB each) mapped.  The
// figures are read once the server has reaped every connection, not while it still does.
TEST_F(FrontDoorTest, AThousandConnectionsOneAfterAnotherLeaveNoThreadBehind) {
  Listen({});
  constexpr int kConnections = 1000;
  const std::size_t threadsBefore = zyltest::ThreadCount();
  const std::size_t descriptorsBefore = zyltest::DescriptorCount();
  const long mappedBefore = MappedKiB();
  for (int i = 0; i < kConnections; ++i) {
    const std::unique_ptr<DoorClient> client = Connected();
    const std::optional<std::string> challenge = client->Receive();
    ASSERT_TRUE(challenge && challenge->size() == qorframes::kNonceBytes) << "connection " << i;
  }
  EXPECT_TRUE(zyltest::WaitUntil([&] { return zyltest::ThreadCount() <= threadsBefore; }))
      << zyltest::ThreadCount() << " threads, " << threadsBefore << " before";
  EXPECT_TRUE(zyltest::WaitUntil([&] { return zyltest::DescriptorCount() <= descriptorsBefore; }))
      << zyltest::DescriptorCount() << " descriptors, " << descriptorsBefore << " before";
  EXPECT_LT(MappedKiB() - mappedBefore, 256 * 1024) << "KiB mapped after " << kConnections << " connections";
  EXPECT_EQ(Connected()->LogIn(kCustomer), std::string(qorframes::kLoginAccepted));
}

TEST_F(FrontDoorTest, AConnectionWaitingWhileDescriptorsRanOutIsServedOnceTheyAreBack) {
  Listen({});
  DoorClient client(SocketPath());
  nettest::DescriptorsUsedUp usedUp;
  ASSERT_TRUE(usedUp.UsedUp());
  ASSERT_TRUE(client.Connect());  // waits in the listener's queue
  // Time for the server to try and fail: it can't tell (its log needs a descriptor too).
  EXPECT_FALSE(client.AnsweredWithin(300)) << "no descriptor to take the connection with";
  usedUp.Free();
  EXPECT_EQ(client.LogIn(kCustomer), std::string(qorframes::kLoginAccepted));
  EXPECT_EQ(Connected()->LogIn(kCustomer), std::string(qorframes::kLoginAccepted));
}

TEST_F(FrontDoorTest, ConnectionsNotLoggedInAreCappedAndEndedAtTheirDeadline) {
  Listen({.maxUnproved = 2, .loginDeadline = std::chrono::seconds(1)});
  const std::unique_ptr<DoorClient> proved = Connected();
  ASSERT_EQ(proved->LogIn(kCustomer), std::string(qorframes::kLoginAccepted)) << "counts no longer";
  const std::unique_ptr<DoorClient> idle[] = {Connected(), Connected()};
  for (const std::unique_ptr<DoorClient>& client : idle) ASSERT_TRUE(client->Receive()) << "the challenge";

  const std::unique_ptr<DoorClient> beyond = Connected();
  const std::optional<std::string> refusal = beyond->Receive();
  ASSERT_TRUE(refusal);
  EXPECT_EQ(*refusal, std::string(CQorSocketServer::kServerFull));
  EXPECT_TRUE(beyond->EndedByServer());

  for (const std::unique_ptr<DoorClient>& client : idle) EXPECT_TRUE(client->EndedByServer()) << "at the deadline";
  EXPECT_TRUE(zyltest::WaitUntil([&] { return Connected()->LogIn(kCustomer) == qorframes::kLoginAccepted; }))
      << "their places free again";
  ASSERT_TRUE(proved->SendFrame(qorframes::EncodeRequest({1, "QryChildGroup", Body("")})));
  EXPECT_TRUE(proved->Receive()) << "the proved connection is served past the deadline";
}

TEST_F(FrontDoorTest, ALoginLongerThanAnyLoginEndsTheConnectionAtOnce) {
  Listen({.maxUnproved = 2, .loginDeadline = std::chrono::hours(1)});
  const std::unique_ptr<DoorClient> client = Connected();
  ASSERT_TRUE(client->Receive());
  ASSERT_TRUE(client->Send(qorframes::EncodeWord(qorframes::kMaxLoginFrameBytes + 1) + "0010010000"));
  EXPECT_EQ(client->Receive(), std::string(kWrongLogin)) << "not waiting for the rest of a frame it would not take";
  EXPECT_TRUE(client->EndedByServer());
  EXPECT_NE(ReadLog().find(Utf8(kNoLoginLine)), std::string::npos);
}

TEST_F(FrontDoorTest, LoggedInConnectionsAreCappedPerUserAndInAll) {
  Listen({}, {.perUser = 2, .total = 3});
  const std::unique_ptr<DoorClient> customer[] = {Connected(), Connected()};
  for (const std::unique_ptr<DoorClient>& client : customer)
    ASSERT_EQ(client->LogIn(kCustomer), std::string(qorframes::kLoginAccepted));
  const std::unique_ptr<DoorClient> third = Connected();
  EXPECT_EQ(third->LogIn(kCustomer), std::string(CQorSocketServer::kUserFull));
  EXPECT_TRUE(third->EndedByServer());

  const std::unique_ptr<DoorClient> member = Connected();
  ASSERT_EQ(member->LogIn(kMember), std::string(qorframes::kLoginAccepted)) << "another user's";
  const std::unique_ptr<DoorClient> beyond = Connected();
  EXPECT_EQ(beyond->LogIn(kOutsider), std::string(CQorSocketServer::kServerFull));
  EXPECT_TRUE(beyond->EndedByServer());
  EXPECT_NE(ReadLog().find(Utf8("用户001001000004的连接超过上限，连接被拒绝")), std::string::npos);

  ASSERT_TRUE(customer[0]->SendFrame(qorframes::EncodeRequest({1, "QryChildGroup", Body("")})));
  EXPECT_TRUE(customer[0]->Receive()) << "those within the caps are served";
  member->SendFrame("");  // not a request: the server ends the connection and frees its place
  EXPECT_TRUE(member->EndedByServer());
  EXPECT_TRUE(zyltest::WaitUntil([&] { return Connected()->LogIn(kOutsider) == qorframes::kLoginAccepted; }));
}

// A request's length takes no memory before its bytes arrive.
TEST_F(FrontDoorTest, ARequestsLengthAloneTakesNoMemory) {
  constexpr int kConnections = 32;
  Listen({}, {.perUser = kConnections, .total = kConnections});
  std::vector<std::unique_ptr<DoorClient>> clients;
  for (int i = 0; i < kConnections; ++i) {
    clients.push_back(Connected());
    ASSERT_EQ(clients.back()->LogIn(kCustomer), std::string(qorframes::kLoginAccepted));
  }
  const long before = StatusKiB("VmRSS:");
  for (const std::unique_ptr<DoorClient>& client : clients)
    ASSERT_TRUE(client->Send(qorframes::EncodeWord(qorframes::kMaxFrameBytes) + "x"));
  for (const std::unique_ptr<DoorClient>& client : clients)
    ASSERT_TRUE(zyltest::WaitUntil([&] { return client->AllRead(); })) << "the server reads the length";
  EXPECT_LT(StatusKiB("VmRSS:") - before, 16 * 1024) << "KiB in use once " << kConnections
                                                       << " lengths of the largest request arrived";
}

}  // namespace
}  // namespace qorserver
