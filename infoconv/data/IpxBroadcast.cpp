/*
 * Turns a stored record into one IPX datagram and sends it to each network that has an address.
 * MapIpxNetworks puts the networks' IPv4 addresses into the socket layer, while SetTargets keeps
 * the networks and their IPX addresses in the broadcaster; both must be given the same targets, or
 * BroadcastRecord finds a network unmapped and skips it. BroadcastRecord builds the datagram,
 * takes the lock, opens the socket if there is none yet, then reports and sends network by
 * network.
 */
#include "data/IpxBroadcast.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "data/BroadcastStore.h"
#include "win/clock.h"
#include "win/profile.h"
#include "win/sync.h"
#include "win/window.h"

namespace sifterra {
namespace {

constexpr int kBroadcastProgressCode = 18007;
constexpr char kNodeBroadcast = static_cast<char>(0xff);
constexpr char kSending[] = "共%d网段,正在播报:%02x%02x%02x%02x";
constexpr char kNoAddress[] = "共%d网段,%02x%02x%02x%02x没有播报地址";
constexpr char kSocketFailed[] = "共%d网段,播报端口打开失败...";
// Room for a line one longer than the longest, whatever character the reader cuts it at, so a longer line is
// told from one that fits.
constexpr std::size_t kLineSize = kLongestBroadcastMapLine + 3;

std::string_view Trimmed(std::string_view text) {
  const std::size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  return text.substr(start, text.find_last_not_of(" \t") + 1 - start);
}

// Why a network's line gives it no address, or empty when it does (and the network is mapped).
std::string MapNetwork(const char* settingsPath, const IpxNetwork& network) {
  const std::string name = IpxNetworkText(network);
  char line[kLineSize] = {};
  const DWORD length =
      GetPrivateProfileStringA(kBroadcastMapSection, name.c_str(), "", line, sizeof line, settingsPath);
  if (length == 0) return "network " + name + " has no broadcast address set";
  if (length > kLongestBroadcastMapLine)
    return "network " + name + ": the line is longer than " + std::to_string(kLongestBroadcastMapLine) + " bytes";
  const std::optional<BroadcastTarget> target = ParseBroadcastTarget(line);
  if (!target) return "network " + name + ": \"" + line + "\" is no IPv4 address";
  if (!target->unicast && !SockIsBroadcastAddress(target->address))
    return "network " + name + ": " + std::string(Trimmed(line)) +
           " is no broadcast address (add \",unicast\" to send there)";
  SockMapIpxNetwork(network, target->address);
  return {};
}

// Takes the low 16 bits byte by byte, so the order does not depend on the host: 473 (0x01D9)
// becomes D9 01.
void PutLe16(char* at, int value) {
  at[0] = static_cast<char>(value & 0xff);
  at[1] = static_cast<char>((value >> 8) & 0xff);
}

SOCKADDR_IPX AddressOf(const IpxNetwork& network, WORD socketNumber) {
  SOCKADDR_IPX address{};
  address.sa_family = AF_IPX;
  std::copy(network.begin(), network.end(), address.sa_netnum);
  std::fill(std::begin(address.sa_nodenum), std::end(address.sa_nodenum), kNodeBroadcast);
  PutLe16(reinterpret_cast<char*>(&address.sa_socket), socketNumber);
  return address;
}

// Holds the broadcaster's lock for a block and gives it back on each way out. A semaphore knows no
// owner, so a thread that enters again while holding it waits forever; a reporter, which runs
// under the lock, must not call back into the broadcaster.
class LockScope {
 public:
  explicit LockScope(HANDLE lock) : m_lock(lock) { win::WaitHandlingSends(m_lock, INFINITE); }
  ~LockScope() { ReleaseSemaphore(m_lock, 1, nullptr); }
  LockScope(const LockScope&) = delete;
  LockScope& operator=(const LockScope&) = delete;

 private:
  HANDLE m_lock;
};

}  // namespace

std::optional<BroadcastTarget> ParseBroadcastTarget(std::string_view value) {
  BroadcastTarget target;
  const std::size_t comma = value.find(',');
  if (comma != std::string_view::npos) {
    if (Trimmed(value.substr(comma + 1)) != kUnicastOption) return std::nullopt;
    target.unicast = true;
    value = value.substr(0, comma);
  }
  // The copy gives inet_pton the closing NUL that a view cut out of the line lacks.
  const std::string address(Trimmed(value));
  in_addr parsed{};
  if (::inet_pton(AF_INET, address.c_str(), &parsed) != 1) return std::nullopt;
  target.address = parsed.s_addr;
  return target;
}

std::string IpxNetworkText(const IpxNetwork& network) {
  char text[9];
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X", network[0], network[1], network[2], network[3]);
  return text;
}

std::vector<std::string> MapIpxNetworks(const char* settingsPath, const IpxTargets& targets) {
  // Without this a network dropped from the settings would keep its old address.
  SockClearIpxNetworks();
  std::vector<std::string> unmapped;
  for (int i = 0; i < std::clamp(targets.networkCount, 0, kMaxIpxNetworks); ++i) {
    std::string problem = MapNetwork(settingsPath, targets.networks[static_cast<std::size_t>(i)]);
    if (!problem.empty()) unmapped.push_back(std::move(problem));
  }
  return unmapped;
}

std::vector<char> BuildIpxDatagram(const char* record, int length) {
  if (!record || length < kBroadcastRecordHeadSize) return {};
  const int sent = std::min(length, kIpxRecordLimit);
  std::vector<char> datagram(static_cast<std::size_t>(sent + kIpxDatagramHeadSize));
  datagram[0] = 1;
  // Both length fields count the record and three bytes more: a 124-byte announcement makes a
  // datagram of 130 bytes with 127 in each.
  PutLe16(&datagram[1], sent + 3);
  datagram[3] = static_cast<char>(255);
  PutLe16(&datagram[4], sent + 3);
  char* copy = datagram.data() + kIpxDatagramHeadSize;
  std::memcpy(copy, record, static_cast<std::size_t>(sent));
  if (length > kIpxRecordLimit) {
    tagBroadcastRecord head;
    std::memcpy(&head, copy, sizeof head);
    const int texts = head.titleLength + head.pathLength + head.thirdLength + head.typeLength;
    const int room = kIpxRecordLimit - kBroadcastRecordHeadSize - texts;
    // Counts the whole codes that fit: with texts of 92 bytes, 470 - 32 - 92 leaves 346, and 346 /
    // 12 gives 28. Texts longer than the room make it negative, hence the floor of 0. The head is
    // changed in the copy, so the caller's record stays whole.
    head.codeCount = static_cast<std::int16_t>(std::max(0, room / kBroadcastCodeSize));
    std::memcpy(copy, &head, sizeof head);
  }
  return datagram;
}

int OpenIpxBroadcast(WORD socketNumber, int networkCount, const IpxNetwork* networks, SOCKET* socketOut,
                     SOCKADDR_IPX* addresses) {
  if (SockStartup() != 0) return 0;
  const SOCKET socket = SockCreate(AF_IPX, SOCK_DGRAM, NSPROTO_IPX);
  if (socket == INVALID_SOCKET) return 0;
  // Socket number 0 lets the system choose the local one, as nothing is received here.
  const SOCKADDR_IPX any{AF_IPX, {}, {}, 0};
  // Without SO_BROADCAST the system refuses sends to a broadcast address.
  if (SockSetOption(socket, SOL_SOCKET, SO_BROADCAST, 1) != 0 ||
      SockBind(socket, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) {
    SockClose(socket, true);
    return 0;
  }
  for (int i = 0; i < std::min(networkCount, kMaxIpxNetworks); ++i) addresses[i] = AddressOf(networks[i], socketNumber);
  *socketOut = socket;
  return 1;
}

// An attempt that sends a part counts like a failed one. Ten attempts without completion return 0
// after nine waits, about 90 ms, during which BroadcastRecord still holds its lock.
int SendIpxDatagram(const SOCKADDR_IPX* address, SOCKET socket, const char* bytes, int length) {
  int done = 0;
  for (int attempt = 1; done < length; ++attempt) {
    const int sent = SockSendTo(socket, {bytes + done, static_cast<std::size_t>(length - done)},
                                reinterpret_cast<const sockaddr*>(address), sizeof *address);
    if (sent > 0) done += sent;
    if (done >= length) break;
    if (attempt == kIpxSendAttempts) return 0;
    Sleep(kIpxRetryWaitMs);
  }
  return 1;
}

void CloseIpxBroadcast(SOCKET socket) {
  if (socket != INVALID_SOCKET) SockClose(socket, true);
  WSACleanup();
}

IpxBroadcaster::IpxBroadcaster() : m_hLock(CreateSemaphoreA(nullptr, 1, 1, nullptr)) {}

// The lock is not taken here, so the last broadcast must have ended before the object goes.
IpxBroadcaster::~IpxBroadcaster() {
  CloseIpxBroadcast(m_socket);
  CloseHandle(m_hLock);
}

// The IPX addresses are rebuilt here, so a socket that is already open goes on with the new
// targets.
void IpxBroadcaster::SetTargets(const IpxTargets& targets) {
  const LockScope lock(m_hLock);
  m_targets = targets;
  m_targets.networkCount = std::clamp(targets.networkCount, 0, kMaxIpxNetworks);
  for (int i = 0; i < m_targets.networkCount; ++i)
    m_addresses[static_cast<std::size_t>(i)] =
        AddressOf(m_targets.networks[static_cast<std::size_t>(i)], m_targets.socketNumber);
}

int IpxBroadcaster::BroadcastRecord(const char* record, int length, const Reporter& report) {
  const std::vector<char> datagram = BuildIpxDatagram(record, length);
  if (datagram.empty()) return 0;
  const LockScope lock(m_hLock);
  char status[96];
  if (m_socket == INVALID_SOCKET &&
      !OpenIpxBroadcast(m_targets.socketNumber, m_targets.networkCount, m_targets.networks.data(), &m_socket,
                        m_addresses.data())) {
    std::snprintf(status, sizeof status, kSocketFailed, m_targets.networkCount);
    if (report) report(status, kBroadcastProgressCode);
    return 1;
  }
  for (int i = 0; i < m_targets.networkCount; ++i) {
    const IpxNetwork& network = m_targets.networks[static_cast<std::size_t>(i)];
    const bool addressed = SockIpxNetworkAddress(network).has_value();
    std::snprintf(status, sizeof status, addressed ? kSending : kNoAddress, m_targets.networkCount, network[0],
                  network[1], network[2], network[3]);
    if (report) report(status, kBroadcastProgressCode);
    // The result is not looked at: a network whose sends fail does not keep the later ones from
    // getting theirs.
    if (addressed)
      SendIpxDatagram(&m_addresses[static_cast<std::size_t>(i)], m_socket, datagram.data(),
                      static_cast<int>(datagram.size()));
  }
  return 1;
}

}  // namespace sifterra
