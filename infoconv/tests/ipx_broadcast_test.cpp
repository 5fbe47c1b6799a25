/*
 * Checks how a record becomes a datagram and reaches the loopback addresses that stand in for IPX
 * networks. The tests build record bytes by hand, map networks to addresses, broadcast, then
 * compare the datagrams received and the status reports with expected values. Mappings belong to
 * the process, not to a broadcaster, so the fixtures clear them after each test. Targets have to
 * be mapped and handed to the broadcaster before a record is sent. The remaining cases cover
 * parsing of target lines, the mapping read from a settings file, and retries of a failing send.
 */
#include "data/IpxBroadcast.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "UdpReceiver.h"
#include "data/BroadcastStore.h"
#include "sifterra_test_support.h"
#include "views/ZylSifterra_View.h"
#include "win/clock.h"
#include "win/textfield.h"

namespace sifterra_test {
namespace {

using sifterra::IpxBroadcaster;
using sifterra::IpxTargets;

// A record with a title of titleBytes - 1 letters, the path "p", no third text or type, and codeCount codes.
std::string RecordBytes(int titleBytes, int codeCount) {
  // Five 4-byte and six 2-byte values make a 32-byte head. The code count is the fifth 2-byte
  // value, at offset 20 + 4 * 2 = 28, which the cut test relies on when it patches the count.
  std::string record = Le32(0) + Le32(20100813) + Le32(93000) + Le32(-1) + Le32(0) + Le16(titleBytes) + Le16(2) +
                       Le16(1) + Le16(1) + Le16(codeCount) + Le16(12);
  // The explicit length 5 keeps the zero bytes, since a plain literal would end at the first one.
  // They close the title, add "p" with its end, and leave two empty texts of one byte each, so the
  // codes start at 32 + titleBytes + 4.
  record += std::string(static_cast<std::size_t>(titleBytes - 1), 't') + std::string("\0p\0\0\0", 5);
  for (int i = 0; i < codeCount; ++i) record += Field("SZ", 4) + Field(std::to_string(100000 + i), 8);
  return record;
}

// The six bytes sent ahead of a record. Both lengths are the record bytes plus 3, so 470 bytes
// give 473; the 3 equals the bytes from 0xff up to the record.
std::string DatagramHead(int sent) { return "\x01" + Le16(sent + 3) + "\xff" + Le16(sent + 3); }

class IpxBroadcastTest : public ::testing::Test {
 protected:
  void TearDown() override { SockClearIpxNetworks(); }

  // The networks, each mapped to the loopback broadcast, on the receiver's port.
  IpxTargets Targets(std::vector<IpxNetwork> networks) const {
    IpxTargets targets;
    targets.socketNumber = receiver_.Port();
    targets.networkCount = static_cast<int>(networks.size());
    // The count above keeps the full number of networks, while the copy stops at the end of the
    // fixed array.
    for (std::size_t i = 0; i < networks.size() && i < targets.networks.size(); ++i) {
      targets.networks[i] = networks[i];
      SockMapIpxNetwork(networks[i], ::inet_addr("127.255.255.255"));
    }
    return targets;
  }
  int Broadcast(IpxBroadcaster& broadcaster, const std::string& record) {
    return broadcaster.BroadcastRecord(record.data(), static_cast<int>(record.size()),
                                       [this](const char* text, int code) {
                                         reports_.push_back(std::to_string(code) + " " + text);
                                       });
  }
  // Waits up to 2000 for the first datagram and 100 for each later one, so a slow start is
  // tolerated and the end is noticed soon. Returns an empty list if nothing arrives.
  std::vector<std::string> Received() const {
    std::vector<std::string> datagrams;
    while (auto datagram = receiver_.Receive(datagrams.empty() ? 2000 : 100)) datagrams.push_back(*datagram);
    return datagrams;
  }

  // Opened with the fixture, before the test body runs, so it already holds its descriptor when a
  // test lowers the descriptor limit.
  const nettest::UdpReceiver receiver_;
  std::vector<std::string> reports_;
};

TEST_F(IpxBroadcastTest, EachNetworkGetsTheDatagramOnce) {
  IpxBroadcaster broadcaster;
  broadcaster.SetTargets(Targets({{0, 0, 0, 1}, {0, 0, 0, 2}}));
  const std::string record = RecordBytes(6, 2);
  ASSERT_EQ(Broadcast(broadcaster, record), 1);
  const std::string datagram = DatagramHead(static_cast<int>(record.size())) + record;
  // Both networks map to the same loopback broadcast address, so the one receiver sees one copy
  // for each network.
  EXPECT_EQ(Received(), (std::vector<std::string>{datagram, datagram}));
  EXPECT_EQ(reports_, (std::vector<std::string>{"18007 共2网段,正在播报:00000001", "18007 共2网段,正在播报:00000002"}));
}

TEST_F(IpxBroadcastTest, RecordsLongerThan470BytesAreCutWithTheirCodeCount) {
  struct Case {
    const char* name;
    std::string record;
    std::string sent;
  };
  // 32 + 100 + 2 + 1 + 1 = 136 bytes before the codes.
  const std::string whole = RecordBytes(100, 27);  // 136 + 324 = 460
  const std::string at470 = RecordBytes(110, 27);  // 146 + 324 = 470
  const std::string at500 = RecordBytes(104, 30);  // 140 + 360 = 500
  std::string cut = at500.substr(0, 470);
  // The room for texts and codes is 470 - 32 = 438 bytes; less 108 bytes of texts, 330 remain, and
  // 330 / 12 gives 27. The 6 bytes of the 28th code that still fit are sent too, but the count
  // leaves them out.
  cut.replace(28, 2, Le16((438 - 104 - 2 - 1 - 1) / 12));  // 27 codes fit
  const Case cases[] = {
      {"460 bytes", whole, whole},
      {"470 bytes", at470, at470},
      {"500 bytes", at500, cut},
  };
  IpxBroadcaster broadcaster;
  broadcaster.SetTargets(Targets({{0, 0, 0, 1}}));
  for (const Case& c : cases) {
    ASSERT_EQ(Broadcast(broadcaster, c.record), 1) << c.name;
    const std::vector<std::string> received = Received();
    ASSERT_EQ(received.size(), 1u) << c.name;
    EXPECT_EQ(received[0], DatagramHead(static_cast<int>(c.sent.size())) + c.sent) << c.name;
  }
  // 6 bytes of head plus the 470 bytes kept of the record.
  EXPECT_EQ(sifterra::BuildIpxDatagram(at500.data(), 500).size(), 476u);
}

TEST_F(IpxBroadcastTest, HostSettingsNameTheSocketAndTheNetworks) {
  sifterra::QorHostSettings host{};
  // The offset is subtracted here because the conversion adds it again, which makes the socket
  // number equal the receiver's port.
  host.ipxSocketBase = receiver_.Port() - sifterra::kIpxSocketOffset;
  // More networks than the targets hold: the count is expected to come out as 12.
  host.ipxNetworkCount = 14;
  for (auto& network : host.ipxNetworks) win::CopyToField(network, "0000000A");
  win::CopyToField(host.ipxNetworks[1], "80FFx1");
  const IpxTargets targets = CZylSifterra_View::IpxTargetsOf(host);
  EXPECT_EQ(targets.socketNumber, receiver_.Port());
  EXPECT_EQ(targets.networkCount, 12);
  EXPECT_EQ(targets.networks[0], (IpxNetwork{0, 0, 0, 0x0a}));
  // Digits are read in pairs and missing ones count 0: "80" and "FF" are plain, "x1" gives 0x01,
  // and the absent last pair gives 0.
  EXPECT_EQ(targets.networks[1], (IpxNetwork{0x80, 0xff, 0x01, 0})) << "a character that is no digit counts 0";

  const nettest::UdpReceiver networkTen("127.0.0.10");
  SockMapIpxNetwork({0, 0, 0, 0x0a}, ::inet_addr("127.0.0.10"));
  IpxTargets toTen = targets;
  // This receiver has a port of its own, so the socket number taken from the host settings would
  // miss it.
  toTen.socketNumber = networkTen.Port();
  IpxBroadcaster broadcaster;
  broadcaster.SetTargets(toTen);
  ASSERT_EQ(Broadcast(broadcaster, RecordBytes(4, 0)), 1);
  int atTen = 0;
  while (networkTen.Receive(atTen == 0 ? 2000 : 100)) ++atTen;
  // Network 1 was overwritten and has no mapping, which leaves 11 of the 12. It still gets a
  // status report, hence 12 reports, and the broadcast still returns 1.
  EXPECT_EQ(atTen, 11) << "every network 0000000a of the twelve";
  ASSERT_EQ(reports_.size(), 12u);
  EXPECT_EQ(reports_[0], "18007 共12网段,正在播报:0000000a");
  EXPECT_EQ(reports_[1], "18007 共12网段,80ff0100没有播报地址");
}

TEST_F(IpxBroadcastTest, AFailedSocketOpenIsReportedInsteadOfBroadcasting) {
  IpxBroadcaster broadcaster;
  broadcaster.SetTargets(Targets({{0, 0, 0, 1}}));
  // No descriptor is left for the socket: the limit stops at the lowest free one.
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
  // dup returns the lowest free descriptor number. With the soft limit set to that number, no new
  // descriptor can be opened, while those already open keep working.
  const int lowestFree = ::dup(0);
  ASSERT_GE(lowestFree, 0);
  ::close(lowestFree);
  rlimit none = limit;
  none.rlim_cur = static_cast<rlim_t>(lowestFree);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
  const int broadcast = Broadcast(broadcaster, RecordBytes(4, 0));
  // The limit is restored before the results are checked, so that a failed expectation does not
  // leave the rest of the process without descriptors.
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
  EXPECT_EQ(broadcast, 1);
  EXPECT_EQ(reports_, (std::vector<std::string>{"18007 共1网段,播报端口打开失败..."}));
  EXPECT_EQ(receiver_.Receive(200), std::nullopt);

  reports_.clear();
  EXPECT_EQ(Broadcast(broadcaster, RecordBytes(4, 0)), 1) << "the next broadcast opens the socket";
  EXPECT_EQ(reports_, (std::vector<std::string>{"18007 共1网段,正在播报:00000001"}));
}

// The parser is stricter than inet_addr, which would accept both "192.168.10" and "0x7f.0.0.1".
// Spaces around the address and the option are ignored, but a comma must be followed by "unicast".
TEST(IpxTargetTest, ALineGivesAnAddressAndTheUnicastOption) {
  const struct {
    const char* line;
    const char* address;  // null: refused
    bool unicast;
  } cases[] = {
      {"192.168.10.255", "192.168.10.255", false},
      {" 127.0.0.5 , unicast ", "127.0.0.5", true},
      {"127.0.0.5,broadcast", nullptr, false},
      {"127.0.0.5,", nullptr, false},
      {"192.168.10", nullptr, false},
      {"256.1.1.1", nullptr, false},
      {"", nullptr, false},
      {"0x7f.0.0.1", nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const std::optional<sifterra::BroadcastTarget> target = sifterra::ParseBroadcastTarget(c.line);
    ASSERT_EQ(target.has_value(), c.address != nullptr);
    // Refused lines have no address to compare, and inet_addr must not be given the null pointer.
    if (!target) continue;
    EXPECT_EQ(target->address, ::inet_addr(c.address));
    EXPECT_EQ(target->unicast, c.unicast);
  }
}

class IpxNetworkMapTest : public SifterraFilesTest {
 protected:
  void TearDown() override {
    SockClearIpxNetworks();
    SifterraFilesTest::TearDown();
  }
};

// Two networks reach their loopback targets; one whose target is no broadcast address without ",unicast",
// one without a line, one whose line does not read and one whose line is too long (cut, it would read as a
// unicast target) get nothing, and their status lines say so.
TEST_F(IpxNetworkMapTest, TheSettingsSendEachNetworkToItsOwnTarget) {
  const nettest::UdpReceiver broadcast("127.255.255.255");
  // Shares the port of the broadcast receiver because the targets carry one socket number for all
  // networks.
  const nettest::UdpReceiver unicast("127.0.0.5", broadcast.Port());
  // The last value has 9 + 110 characters before the comma, so ",unicast" ends exactly at byte
  // 127. Cut there, the line would pass as a valid unicast target, which is why its length has to
  // be refused.
  WriteBytes("C:\\ZylQor\\zylconfig\\Sifterra.INI",
             "[播报网段]\r\n0000000a=127.255.255.255\r\n0000000B = 127.0.0.5 , unicast\r\n0000000C=127.0.0.6\r\n"
             "0000000E=127.0.0\r\n0000000F=127.0.0.7" + std::string(110, ' ') + ",unicast or so\r\n");
  IpxTargets targets;
  targets.socketNumber = broadcast.Port();
  targets.networkCount = 6;
  for (BYTE n = 0; n < 6; ++n) targets.networks[n] = {0, 0, 0, static_cast<BYTE>(0x0a + n)};
  const std::vector<std::string> unmapped = sifterra::MapIpxNetworks(sifterra::kBrokerListFile, targets);
  ASSERT_EQ(unmapped.size(), 4u);
  EXPECT_NE(unmapped[0].find("0000000C: 127.0.0.6 is no broadcast address"), std::string::npos) << unmapped[0];
  EXPECT_NE(unmapped[1].find("0000000D has no broadcast address set"), std::string::npos) << unmapped[1];
  EXPECT_NE(unmapped[2].find("0000000E: \"127.0.0\" is no IPv4 address"), std::string::npos) << unmapped[2];
  EXPECT_NE(unmapped[3].find("0000000F: the line is longer than 127 bytes"), std::string::npos) << unmapped[3];

  IpxBroadcaster broadcaster;
  broadcaster.SetTargets(targets);
  std::vector<std::string> reports;
  const std::string record = RecordBytes(4, 0);
  ASSERT_EQ(broadcaster.BroadcastRecord(record.data(), static_cast<int>(record.size()),
                                        [&](const char* text, int) { reports.emplace_back(text); }),
            1);
  const std::string datagram = DatagramHead(static_cast<int>(record.size())) + record;
  EXPECT_EQ(broadcast.Receive(), datagram);
  EXPECT_EQ(unicast.Receive(), datagram);
  // After one datagram each, silence on both receivers shows that neither network was served
  // twice.
  EXPECT_EQ(broadcast.Receive(200), std::nullopt);
  EXPECT_EQ(unicast.Receive(200), std::nullopt);
  EXPECT_EQ(reports, (std::vector<std::string>{"共6网段,正在播报:0000000a", "共6网段,正在播报:0000000b",
                                               "共6网段,0000000c没有播报地址", "共6网段,0000000d没有播报地址",
                                               "共6网段,0000000e没有播报地址", "共6网段,0000000f没有播报地址"}));
}

// Ten tries have nine waits between them and none after the last, so the manual clock advances by
// nine waits. The invalid socket makes each try fail, and the result is 0.
TEST_F(IpxBroadcastTest, AFailingSendIsTriedTenTimesTenMillisecondsApart) {
  win::UseManualClock();
  const DWORD start = GetTickCount();
  const SOCKADDR_IPX address{AF_IPX, {}, {}, 1};
  // These checks are EXPECT, not ASSERT, so the test goes on to restore the real clock even when
  // one fails; TearDown does not do that.
  EXPECT_EQ(sifterra::SendIpxDatagram(&address, INVALID_SOCKET, "datagram", 8), 0);
  EXPECT_EQ(GetTickCount() - start, 9 * sifterra::kIpxRetryWaitMs);
  win::UseRealClock();
}

TEST_F(IpxBroadcastTest, NoReceiverChangesNothingForTheSender) {
  IpxBroadcaster broadcaster;
  IpxTargets nobody = Targets({{0, 0, 0, 1}});
  nobody.socketNumber = 9;  // the discard port: nobody listens on loopback
  broadcaster.SetTargets(nobody);
  EXPECT_EQ(Broadcast(broadcaster, RecordBytes(4, 0)), 1);
  // Repeated to show that an unheard first datagram does not disturb the next broadcast on the
  // same broadcaster.
  EXPECT_EQ(Broadcast(broadcaster, RecordBytes(4, 0)), 1);
  EXPECT_EQ(reports_.size(), 2u);
  // A null record gives an empty datagram, without even the head, whatever length is passed.
  EXPECT_EQ(sifterra::BuildIpxDatagram(nullptr, 40), std::vector<char>{});
}

}  // namespace
}  // namespace sifterra_test
