// The local-network broadcast of the day's records: each record goes as one IPX datagram to the broadcast
// address of every configured network (at most 12), through the socket layer (net/Ipx.h, which carries IPX
// on UDP here).
//
// Datagram (L = the record's bytes sent, at most 470; L + 6 bytes in all):
//
//   offset  width  value
//   0       1      1
//   1       2      L + 3, little-endian
//   3       1      255
//   4       2      L + 3, little-endian
//   6       L      the record; one longer than 470 bytes is cut to 470 and its head's code count becomes
//                  max(0, (438 - the four text lengths) / 12)
//
// Destination: network number (4 bytes), node ff ff ff ff ff ff, socket = the host settings' socket base +
// 26520 in 16 bits, its two bytes low first.  The socket layer sends a network's datagrams to the IPv4
// address the settings give it:
//
//   the module's settings "..\zylconfig\Sifterra.INI" (kBrokerListFile), section "播报网段", one line per network:
//   0000000A=192.168.10.255        the network number as 8 hexadecimal characters = a broadcast address
//   0000000B=10.1.2.3,unicast      any other address only with ",unicast"
//
// A network without a usable line gets nothing, and its status line says so.
//
// Threads: the worker broadcasts new records, the user-interface thread the broker announcement.
// IpxBroadcaster's one lock guards the socket, its creation on first use and the broadcast's progress reports,
// so two broadcasts never interleave.  The lock is waited for while sent messages are handled, so the
// user-interface thread never blocks a worker that reports to it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/Ipx.h"
#include "win/types.h"

namespace sifterra {

constexpr int kMaxIpxNetworks = 12;
constexpr int kIpxSocketOffset = 26520;
constexpr int kIpxRecordLimit = 470;
constexpr int kIpxDatagramHeadSize = 6;
constexpr int kIpxSendAttempts = 10;
constexpr DWORD kIpxRetryWaitMs = 10;

constexpr char kBroadcastMapSection[] = "播报网段";
constexpr char kUnicastOption[] = "unicast";

// Where the datagrams go.
struct IpxTargets {
  WORD socketNumber = 0;
  int networkCount = 0;  // at most kMaxIpxNetworks
  std::array<IpxNetwork, kMaxIpxNetworks> networks{};
};

// One line's target: a dotted IPv4 address (network byte order), and whether ",unicast" allows one that is
// no broadcast address.  nullopt for any other text.
struct BroadcastTarget {
  std::uint32_t address = 0;
  bool unicast = false;
};
std::optional<BroadcastTarget> ParseBroadcastTarget(std::string_view value);
// The network number as the settings name it: 8 hexadecimal characters, upper case.
std::string IpxNetworkText(const IpxNetwork& network);
// The longest line value of a network the settings file may give.
constexpr std::size_t kLongestBroadcastMapLine = 127;
// Forgets the mapped networks, then maps each of the targets' networks to the address its line in the
// settings file gives (SockMapIpxNetwork).  A network without a line, with a line that does not read or is
// longer than kLongestBroadcastMapLine, or with
// an address that is no broadcast address (SockIsBroadcastAddress) and no ",unicast" is left unmapped; the
// result holds one text for each such network, saying why.
std::vector<std::string> MapIpxNetworks(const char* settingsPath, const IpxTargets& targets);

// The datagram of a record, cut as the header comment says; empty without a record.
std::vector<char> BuildIpxDatagram(const char* record, int length);

// Starts the socket layer, makes a broadcasting IPX datagram socket bound to any address, and one address per
// network (at most 12) in addresses; 1 with the socket in socketOut, else 0 with nothing left open.
int OpenIpxBroadcast(WORD socketNumber, int networkCount, const IpxNetwork* networks, SOCKET* socketOut,
                     SOCKADDR_IPX* addresses);
// Sends the bytes to the address; a failed send is tried again after 10 ms on the platform clock, at most 10
// attempts in all, and a partial one goes on with the rest as the next attempt.  1 when all bytes went out.
int SendIpxDatagram(const SOCKADDR_IPX* address, SOCKET socket, const char* bytes, int length);
// Closes the socket when there is one.
void CloseIpxBroadcast(SOCKET socket);

class IpxBroadcaster {
 public:
  // A status text for the progress record, with its code (18007).
  using Reporter = std::function<void(const char* text, int code)>;

  IpxBroadcaster();
  ~IpxBroadcaster();
  IpxBroadcaster(const IpxBroadcaster&) = delete;
  IpxBroadcaster& operator=(const IpxBroadcaster&) = delete;

  // Takes the targets (the count cut to 12).
  void SetTargets(const IpxTargets& targets);
  // Sends the record's datagram to every network with an address, reporting "共%d网段,正在播报:%02x%02x%02x%02x"
  // before each, and "共%d网段,%02x%02x%02x%02x没有播报地址" for a network without one.  The socket is opened on
  // first use; a failure reports "共%d网段,播报端口打开失败..." once and sends nothing (the next broadcast
  // tries again).  1 when the datagram was built, whether or not the sends succeeded; 0 without a record.
  int BroadcastRecord(const char* record, int length, const Reporter& report);

 private:
  HANDLE m_hLock;  // a semaphore of one
  IpxTargets m_targets;
  SOCKET m_socket = INVALID_SOCKET;
  std::array<SOCKADDR_IPX, kMaxIpxNetworks> m_addresses{};
};

}  // namespace sifterra
