/*
 * Builds the requests of a SOCKS4, SOCKS4a or SOCKS5 client and reads the proxy's replies. A
 * request is put together in memory and checked before any of it is sent. Replies are read byte by
 * byte through a LineReader, so whatever follows them stays in its ring for the next reader.
 * Parsing only tells whether a reply came in full; SocksCheckReply then tells whether the proxy
 * agreed. The caller chooses the kinds of request and reply and keeps them in step.
 */
#include "net/Socks.h"

#include <optional>

#include "SocketError.h"

namespace {

constexpr BYTE kSocks4Version = 4;
constexpr BYTE kSocks5Version = 5;
constexpr BYTE kUserPasswordVersion = 1;
constexpr BYTE kCommandConnect = 1;
constexpr std::size_t kMaxSocks5Field = 255;

bool HasNul(const std::string& text) { return text.find('\0') != std::string::npos; }
// SOCKS5 gives a length in a single byte, so a longer field can't be expressed. Empty fields are
// refused as well.
bool FitsLengthByte(std::size_t length) { return length >= 1 && length <= kMaxSocks5Field; }

class PacketWriter {
 public:
  PacketWriter& Byte(BYTE value) {
    m_bytes.push_back(static_cast<char>(value));
    return *this;
  }
  // The high byte goes first: port 1080 is 0x0438 and is written as 04 38.
  PacketWriter& Port(WORD port) { return Byte(static_cast<BYTE>(port >> 8)).Byte(static_cast<BYTE>(port)); }
  // The address is already in network byte order: its bytes go out as they lie in memory.
  PacketWriter& Ipv4(std::uint32_t networkOrder) {
    m_bytes.append(reinterpret_cast<const char*>(&networkOrder), sizeof networkOrder);
    return *this;
  }
  PacketWriter& Text(const std::string& text) {
    m_bytes += text;
    return *this;
  }
  PacketWriter& LengthAndText(const std::string& text) { return Byte(static_cast<BYTE>(text.size())).Text(text); }
  // Moves the bytes out, so the writer is done after this call.
  std::string Take() { return std::move(m_bytes); }

 private:
  std::string m_bytes;
};

std::optional<std::string> Socks4Packet(const SocksRequest& request, bool withHostName) {
  // SOCKS4 texts end with a NUL, so one inside the user id would end it early and the proxy would
  // take the rest for other fields.
  if (HasNul(request.userId)) return std::nullopt;
  constexpr std::uint32_t kHostNameFollows = 0x01000000;  // 0.0.0.1 in network byte order
  PacketWriter packet;
  packet.Byte(kSocks4Version).Byte(kCommandConnect).Port(request.port);
  // The user id "bob" makes 12 bytes: version, command, two of port, four of address, three of
  // text and the closing NUL.
  if (!withHostName) return packet.Ipv4(request.ipv4).Text(request.userId).Byte(0).Take();
  if (request.hostName.empty() || HasNul(request.hostName)) return std::nullopt;
  // An address of 0.0.0.x with x not zero tells a SOCKS4a proxy to resolve the name that follows
  // the user id itself.
  return packet.Ipv4(kHostNameFollows).Text(request.userId).Byte(0).Text(request.hostName).Byte(0).Take();
}

std::optional<std::string> Socks5Greeting(const SocksRequest& request) {
  if (!FitsLengthByte(request.methods.size())) return std::nullopt;
  PacketWriter packet;
  packet.Byte(kSocks5Version).Byte(static_cast<BYTE>(request.methods.size()));
  for (const BYTE method : request.methods) packet.Byte(method);
  return packet.Take();
}

std::optional<std::string> Socks5UserPassword(const SocksRequest& request) {
  if (!FitsLengthByte(request.userName.size()) || !FitsLengthByte(request.password.size())) return std::nullopt;
  // The name "ab" and the password "xyz" make eight bytes: 1, 2, the name, 3, the password.
  return PacketWriter()
      .Byte(kUserPasswordVersion)
      .LengthAndText(request.userName)
      .LengthAndText(request.password)
      .Take();
}

std::optional<std::string> Socks5Connect(const SocksRequest& request) {
  PacketWriter packet;
  // The third byte is reserved and must be zero. The address type decides how the proxy reads what
  // follows, so it has to match the branch taken below.
  packet.Byte(kSocks5Version).Byte(kCommandConnect).Byte(0).Byte(request.addressType);
  switch (request.addressType) {
    case kSocks5AddressIPv4: packet.Ipv4(request.ipv4); break;
    case kSocks5AddressName:
      if (!FitsLengthByte(request.hostName.size())) return std::nullopt;
      packet.LengthAndText(request.hostName);
      break;
    case kSocks5AddressIPv6:
      for (const BYTE part : request.ipv6) packet.Byte(part);
      break;
    default: return std::nullopt;
  }
  // The port follows the address in each form, which makes 4 + 4 + 2 = 10 bytes for IPv4.
  return packet.Port(request.port).Take();
}

std::optional<std::string> BuildPacket(const SocksRequest& request, SocksRequestKind kind) {
  switch (kind) {
    case SocksRequestKind::Socks4Connect: return Socks4Packet(request, false);
    case SocksRequestKind::Socks4aConnect: return Socks4Packet(request, true);
    case SocksRequestKind::Socks5Greeting: return Socks5Greeting(request);
    case SocksRequestKind::Socks5UserPassword: return Socks5UserPassword(request);
    case SocksRequestKind::Socks5Connect: return Socks5Connect(request);
  }
  return std::nullopt;
}

// Reads the reply's bytes one at a time; every read fails the whole reply once a byte has not come.
class ReplyReader {
 public:
  ReplyReader(LineReader& reader, DWORD timeout) : m_reader(reader), m_timeout(timeout) {}

  bool Byte(BYTE& value) {
    // Once a byte is missing, nothing more is read, so a late byte can't land in the wrong field.
    // The time-out holds for each read from the socket, not for the whole reply.
    if (m_failed) return false;
    const int byte = LineReaderGetByte(m_reader, m_timeout);
    m_failed = byte == kLineReaderNoByte;
    value = static_cast<BYTE>(byte);
    return !m_failed;
  }
  bool Port(WORD& port) {
    BYTE high = 0, low = 0;
    if (!Byte(high) || !Byte(low)) return false;
    port = static_cast<WORD>(high << 8 | low);
    return true;
  }
  bool Bytes(std::vector<BYTE>& bytes, std::size_t count) {
    bytes.resize(count);
    for (BYTE& value : bytes) {
      if (!Byte(value)) return false;
    }
    return true;
  }

 private:
  LineReader& m_reader;
  DWORD m_timeout;
  bool m_failed = false;
};

bool ParseSocks5BoundAddress(ReplyReader& in, SocksReply& reply) {
  switch (reply.addressType) {
    case kSocks5AddressIPv4: return in.Bytes(reply.boundAddress, 4) && in.Port(reply.boundPort);
    case kSocks5AddressName: {
      BYTE length = 0;
      // The length byte itself isn't kept; the size of boundAddress gives it.
      return in.Byte(length) && in.Bytes(reply.boundAddress, length) && in.Port(reply.boundPort);
    }
    case kSocks5AddressIPv6: return in.Bytes(reply.boundAddress, 16) && in.Port(reply.boundPort);
    default: return true;
  }
}

bool ParseReply(ReplyReader& in, SocksReply& reply, SocksReplyKind kind) {
  switch (kind) {
    case SocksReplyKind::Socks4:
      // The operators run from left to right and stop at the first failure, so the order here is
      // the order of the bytes in the reply.
      return in.Byte(reply.version) && in.Byte(reply.code) && in.Port(reply.boundPort) &&
             in.Bytes(reply.boundAddress, 4);
    case SocksReplyKind::Socks5Greeting:
    case SocksReplyKind::Socks5Auth: return in.Byte(reply.version) && in.Byte(reply.code);
    case SocksReplyKind::Socks5Connect:
      if (!(in.Byte(reply.version) && in.Byte(reply.code) && in.Byte(reply.reserved) && in.Byte(reply.addressType))) {
        return false;
      }
      // A refusal carries no bound address worth reading.
      return reply.code != 0 || ParseSocks5BoundAddress(in, reply);
  }
  return false;
}

}  // namespace

std::size_t SocksRequestLength(const SocksRequest& request, SocksRequestKind kind) {
  // Builds the whole packet, so the length agrees with what SocksSendRequest sends. Zero means
  // that the request can't be built.
  const auto packet = BuildPacket(request, kind);
  return packet ? packet->size() : 0;
}

int SocksSendRequest(SOCKET socket, const SocksRequest& request, SocksRequestKind kind, DWORD timeout) {
  const auto packet = BuildPacket(request, kind);
  if (!packet) {
    SetSockError(WSAEINVAL);
    return SOCKET_ERROR;
  }
  // A packet sent in part counts as a failure, and part of it may already have reached the proxy.
  return SockSendAll(socket, *packet, timeout) == packet->size() ? 0 : SOCKET_ERROR;
}

int SocksParseReply(LineReader& reader, SocksReply& reply, SocksReplyKind kind, DWORD timeout) {
  // Cleared first, so no field of an earlier reply remains. After a failure the fields read up to
  // then stay filled.
  reply = SocksReply{};
  ReplyReader in(reader, timeout);
  return ParseReply(in, reply, kind) ? 0 : SOCKET_ERROR;
}

bool SocksCheckReply(const SocksReply& reply, SocksReplyKind kind) {
  switch (kind) {
    case SocksReplyKind::Socks4: return reply.code == kSocks4Granted;
    // Here the code is the method the proxy has picked, not a result. 0 to 3 pass, while 0xFF, the
    // answer that no offered method suits, does not.
    case SocksReplyKind::Socks5Greeting: return reply.code <= 3;
    case SocksReplyKind::Socks5Auth:
    case SocksReplyKind::Socks5Connect: return reply.code == 0;
  }
  return false;
}
