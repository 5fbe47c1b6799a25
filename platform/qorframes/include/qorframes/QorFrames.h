// The frames between the host's server connection ("ZylQorClient") and the server program qorserver, over a
// Unix stream socket.  Both ends link this library (target zylqorframes); nothing else of the server is
// shared with the host.
//
// Every frame is a 4-byte little-endian length, then that many bytes.  A connection starts with its login: the
// server sends a challenge of kNonceBytes fresh random bytes (or, taking no more connections, a refusal text of
// another length, and ends the connection); the client answers with the login frame, the connection's user id (the
// user id of its server-list entry), a NUL and the proof, an HMAC-SHA256 of the nonce and the user id keyed by the
// MD5 text of the user's password (LoginProof); the server answers kLoginAccepted, or a refusal text and ends the
// connection.  A login frame is at most kMaxLoginFrameBytes long.  Each later frame is one request: a 4-byte
// little-endian request id, the operation name ("Workroom!Login"), a NUL, and the request's XML text (GBK,
// "<Request><Business>...</Business></Request>").  The server answers each request, in order, with one frame: the
// kernel's answer (the XML text of a success or failure answer, GBK).  A frame longer than kMaxFrameBytes, a login
// frame that is not one, or a request frame without its id or NUL, ends the connection.
#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qorframes {

// The kernel reads requests of up to 4 MiB; the rest is room for the id and the operation.
constexpr std::uint32_t kMaxFrameBytes = 4 * 1024 * 1024 + 256;

// The login.
constexpr std::size_t kNonceBytes = 32;
constexpr std::size_t kProofBytes = 32;
// A user id of the server: at most 12 characters.
constexpr std::size_t kMaxUserIDBytes = 12;
constexpr std::string_view kLoginAccepted = "OK";
// The longest login frame: the longest user id, its NUL and the proof.  The server reads no more before the
// connection proved its user.
constexpr std::uint32_t kMaxLoginFrameBytes = kMaxUserIDBytes + 1 + kProofBytes;

struct LoginFrame {
  std::string userID;
  std::string proof;  // kProofBytes bytes
};

// The proof of a login: HMAC-SHA256 keyed by the password's MD5 text (32 lower-case hexadecimal digits, as
// the users table keeps it) over the nonce followed by the user id.
std::string LoginProof(std::string_view nonce, std::string_view userID, std::string_view passwordDigest);
// Whether two proofs are equal, in a time that does not depend on where they differ.
bool SameProof(std::string_view a, std::string_view b);

struct RequestFrame {
  std::uint32_t id = 0;
  std::string operation;
  std::string xml;
};

inline std::string EncodeWord(std::uint32_t word) {
  return {static_cast<char>(word & 0xFF), static_cast<char>((word >> 8) & 0xFF), static_cast<char>((word >> 16) & 0xFF),
          static_cast<char>((word >> 24) & 0xFF)};
}

inline std::uint32_t DecodeWord(std::string_view bytes) {
  std::uint32_t word = 0;
  for (int i = 3; i >= 0; --i) word = (word << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
  return word;
}

inline std::string EncodeRequest(const RequestFrame& request) {
  return EncodeWord(request.id) + request.operation + '\0' + request.xml;
}

inline std::string EncodeLogin(const LoginFrame& login) { return login.userID + '\0' + login.proof; }

// Nullopt unless the frame is a user id of 1 to kMaxUserIDBytes bytes without control characters, a NUL and a
// proof of kProofBytes bytes.
inline std::optional<LoginFrame> DecodeLogin(std::string_view frame) {
  const std::size_t nul = frame.find('\0');
  if (nul == 0 || nul > kMaxUserIDBytes || frame.size() != nul + 1 + kProofBytes) return std::nullopt;
  const std::string_view userID = frame.substr(0, nul);
  for (const char c : userID) {
    if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
  }
  return LoginFrame{std::string(userID), std::string(frame.substr(nul + 1))};
}

// Nullopt for a frame without its id or the NUL after the operation.
inline std::optional<RequestFrame> DecodeRequest(std::string_view frame) {
  if (frame.size() < 4) return std::nullopt;
  const std::size_t nul = frame.find('\0', 4);
  if (nul == std::string_view::npos) return std::nullopt;
  return RequestFrame{DecodeWord(frame), std::string(frame.substr(4, nul - 4)), std::string(frame.substr(nul + 1))};
}

// Writes one frame whole; false when the socket failed or the payload is too long.
inline bool WriteFrame(int socket, std::string_view payload) {
  if (payload.size() > kMaxFrameBytes) return false;
  const std::string bytes = EncodeWord(static_cast<std::uint32_t>(payload.size())) + std::string(payload);
  for (std::size_t sent = 0; sent < bytes.size();) {
    const ssize_t n = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// Reads length bytes, asking ready() before each read whether to go on: false ends the read as a failed socket
// does.
template <class Ready>
bool ReadExactly(int socket, char* buffer, std::size_t length, Ready& ready) {
  for (std::size_t got = 0; got < length;) {
    if (!ready()) return false;
    const ssize_t n = ::recv(socket, buffer + got, length - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

// A frame's length word, then its payload; nullopt when the socket ended or failed first, or ready() answered
// false before a read.
template <class Ready>
std::optional<std::uint32_t> ReadFrameLength(int socket, Ready& ready) {
  char length[4];
  if (!ReadExactly(socket, length, sizeof length, ready)) return std::nullopt;
  return DecodeWord(std::string_view(length, 4));
}
// The payload grows as its bytes arrive, a kPayloadStepBytes at a time: a length alone costs no more than one
// step, whatever it says.
constexpr std::size_t kPayloadStepBytes = 64 * 1024;
template <class Ready>
std::optional<std::string> ReadPayload(int socket, std::uint32_t size, Ready& ready) {
  std::string payload;
  while (payload.size() < size) {
    const std::size_t got = payload.size();
    const std::size_t step = std::min<std::size_t>(kPayloadStepBytes, size - got);
    payload.resize(got + step);
    if (!ReadExactly(socket, payload.data() + got, step, ready)) return std::nullopt;
  }
  return payload;
}

// Reads one frame; nullopt when the socket ended or failed, the frame is too long, or ready() answered false
// before a read: ready (bool()) may wait for the socket and for something else, as a reader that can be given
// up does.
template <class Ready>
std::optional<std::string> ReadFrame(int socket, Ready ready) {
  const std::optional<std::uint32_t> size = ReadFrameLength(socket, ready);
  if (!size || *size > kMaxFrameBytes) return std::nullopt;
  return ReadPayload(socket, *size, ready);
}

inline std::optional<std::string> ReadFrame(int socket) {
  return ReadFrame(socket, [] { return true; });
}

// The login frame, nullopt when the socket ended or failed; a frame longer than kMaxLoginFrameBytes is not read
// and comes back empty, which is no login.
inline std::optional<std::string> ReadLoginFrame(int socket) {
  auto ready = [] { return true; };
  const std::optional<std::uint32_t> size = ReadFrameLength(socket, ready);
  if (!size) return std::nullopt;
  if (*size > kMaxLoginFrameBytes) return std::string();
  return ReadPayload(socket, *size, ready);
}

}  // namespace qorframes
