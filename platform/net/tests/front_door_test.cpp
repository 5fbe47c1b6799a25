// The front door over a listener on loopback: the cap on connections not proved yet, their deadline, and
// accepting again once descriptors ran out.
#include "net/FrontDoor.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "DescriptorsUsedUp.h"
#include "loopback.h"
#include "zyltest/WaitUntil.h"

namespace {

constexpr char kRefusal[] = "full";
constexpr DWORD kPatienceMs = 10000;

class FrontDoorTest : public ::testing::Test {
 protected:
  // The door is closed first because its callbacks take m_lock and append to m_admitted, while the
  // loop below walks that vector without the lock. Each ticket is released before its socket is
  // closed, so no ticket still stands for a descriptor number that the system may hand out again.
  ~FrontDoorTest() override {
    if (m_door) m_door->Close();
    for (Admitted& admitted : m_admitted) {
      admitted.ticket.Release();
      ::close(admitted.socket);
    }
    for (const SOCKET client : m_clients) ::close(client);
    if (m_listener >= 0) ::close(m_listener);
  }

  // Must come before Client, which connects to the m_address filled in here. The ASSERT ends this
  // helper alone, so a test body would still run on after a failed Open.
  void Open(net::FrontDoorLimits limits) {
    m_listener = nettest::ListenOnFreePort();
    m_address = nettest::Loopback(nettest::BoundPort(m_listener));
    m_door = std::make_unique<net::FrontDoor>(net::FrontDoor::Setup{
        limits, kRefusal, SOCK_CLOEXEC,
        [this](SOCKET socket, net::FrontDoor::Ticket ticket) {
          std::lock_guard guard(m_lock);
          m_admitted.push_back({socket, std::move(ticket)});
          return true;
        },
        [this](const std::string& line) {
          std::lock_guard guard(m_lock);
          m_reports.push_back(line);
        }});
    std::string whyNot;
    ASSERT_TRUE(m_door->Open(m_listener, whyNot)) << whyNot;
  }

  // A client's socket, connected when asked.
  SOCKET Client(bool connect = true) {
    const SOCKET client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    m_clients.push_back(client);
    if (connect) Connect(client);
    return client;
  }
  void Connect(SOCKET client) {
    EXPECT_EQ(::connect(client, reinterpret_cast<const sockaddr*>(&m_address), sizeof m_address), 0);
  }
  // What the client reads until the server closes the connection; "(open)" when it stays open.
  static std::string ReadToEnd(SOCKET client) {
    std::string bytes;
    char buffer[64];
    // A result of 0 means the server closed the connection, so the loop ends and the collected
    // text is returned. A negative one, such as when kPatienceMs passes with no data, marks the
    // connection as still open.
    for (int got = 0; (got = SockRecv(client, buffer, kPatienceMs)) != 0; bytes.append(buffer, got)) {
      if (got < 0) return bytes + "(open)";
    }
    return bytes;
  }
  bool AdmittedCount(std::size_t count) {
    return zyltest::WaitUntil([&] {
      std::lock_guard guard(m_lock);
      return m_admitted.size() == count;
    });
  }
  std::vector<std::string> Reports() {
    std::lock_guard guard(m_lock);
    return m_reports;
  }

  struct Admitted {
    SOCKET socket;
    net::FrontDoor::Ticket ticket;
  };
  std::mutex m_lock;  // guards what the door's thread hands over
  std::vector<Admitted> m_admitted;
  std::vector<std::string> m_reports;
  std::vector<SOCKET> m_clients;
  SOCKET m_listener = -1;
  sockaddr_in m_address{};
  // Declared last, so it is destroyed before the lock and the vectors that its callbacks refer to.
  std::unique_ptr<net::FrontDoor> m_door;
};

TEST_F(FrontDoorTest, BeyondTheCapAConnectionIsRefusedUntilATicketIsReleased) {
  // With a deadline of an hour, a slot can come free within the test just by a released ticket,
  // not by a connection timing out. The first two clients fill the cap of 2, the next two are
  // refused, and the fifth gets in after the release.
  Open({.maxUnproved = 2, .loginDeadline = std::chrono::hours(1)});
  Client();
  Client();
  ASSERT_TRUE(AdmittedCount(2));
  EXPECT_EQ(ReadToEnd(Client()), kRefusal);
  EXPECT_EQ(ReadToEnd(Client()), kRefusal);
  const std::vector<std::string> reports = Reports();
  ASSERT_EQ(reports.size(), 1u) << "one line for the run of refusals";
  EXPECT_NE(reports[0].find("refusing"), std::string::npos) << reports[0];

  {
    // The lock is needed even for one element, since a push_back on the door's thread could move
    // the vector's storage.
    std::lock_guard guard(m_lock);
    m_admitted[0].ticket.Release();  // proved
  }
  Client();
  EXPECT_TRUE(AdmittedCount(3));
}

TEST_F(FrontDoorTest, AConnectionNotProvedByItsDeadlineIsShutDown) {
  Open({.maxUnproved = 8, .loginDeadline = std::chrono::seconds(1)});
  const SOCKET proved = Client();
  ASSERT_TRUE(AdmittedCount(1));
  {
    std::lock_guard guard(m_lock);
    // Releasing within the first second takes this connection out of the deadline's reach; the
    // idle one keeps its ticket and is shut down.
    m_admitted[0].ticket.Release();
  }
  const SOCKET idle = Client();
  ASSERT_TRUE(AdmittedCount(2));
  EXPECT_EQ(ReadToEnd(idle), "") << "shut down at its deadline, the earlier one's passed too";

  ASSERT_EQ(::send(proved, "x", 1, MSG_NOSIGNAL), 1);
  char byte = 0;
  EXPECT_EQ(SockRecv(m_admitted[0].socket, std::span(&byte, 1), kPatienceMs), 1) << "the proved one stays open";
}

TEST_F(FrontDoorTest, AcceptingGoesOnOnceDescriptorsAreBack) {
  Open({.maxUnproved = 8, .loginDeadline = std::chrono::hours(1)});
  // The socket is made while descriptors are still to be had; connecting it later needs no new
  // one, so it is the accept on the server's side that fails.
  const SOCKET client = Client(false);
  nettest::DescriptorsUsedUp usedUp;
  ASSERT_TRUE(usedUp.UsedUp());
  Connect(client);  // waits in the listener's queue
  EXPECT_TRUE(zyltest::WaitUntil([&] { return !Reports().empty(); }));
  usedUp.Free();

  EXPECT_TRUE(AdmittedCount(1)) << "the connection that waited";
  Client();
  EXPECT_TRUE(AdmittedCount(2));
  const std::vector<std::string> reports = Reports();
  ASSERT_EQ(reports.size(), 2u) << "the run of failures once, and its end";
  EXPECT_NE(reports[0].find("Too many open files"), std::string::npos) << reports[0];
  EXPECT_EQ(reports[1], "accepting connections again");
}

}  // namespace
