// The frames of a link between a session and the messaging server, both ways.
//
// Layout, little-endian, offsets in bytes:
//    0  4  payload length L, at most kMaxFramePayload
//    4  2  kind (FrameKind)
//    6  2  zero
//    8  4  sequence number: each side numbers the frames it writes on a link 1, 2, 3, ...
//   12  L  the payload: the fields the kind's layout names, in order; a number is 4 bytes, a text (or any
//          bytes) a 4-byte length and its bytes.  Nothing follows the last field.
//
// A reader takes the 12 header bytes, checks them (DecodeFrameHeader) before it reads the payload, and checks
// the payload against the kind's layout (DecodeFrame).  A frame that fails either check ends the link.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kivnet {

constexpr std::size_t kFrameHeaderSize = 12;
// Room for the largest package a session may send (16 MiB) with its names.
constexpr std::uint32_t kMaxPackageBytes = 16 * 1024 * 1024;
constexpr std::uint32_t kMaxFramePayload = kMaxPackageBytes + 64 * 1024;

// The kinds, with their fields (i a number, t a text or bytes).  Sessions write kinds below 100, the server
// kinds from 100 on; "send" names the sequence number of the frame that sent something.
enum class FrameKind : std::uint16_t {
  // A session to the server.
  Hello = 1,          // t account, t net address, t the session's nonce (UserProof.h)
  Proof = 2,          // t the answer to the challenge
  HeadCmd = 3,        // t receiver's address, t packet
  Package = 4,        // t receiver's address, i kind, t file name, t bytes
  FileOffer = 5,      // t receiver's address, t sender's path, i size, i date, i time
  FileChunk = 6,      // i send (the offer), t bytes
  FileStop = 7,       // i send (the offer), i why (1 stopped by its user, 2 gone or unreadable)
  Taken = 8,          // i delivery: the session took it
  FileAnswer = 9,     // i delivery, i nonzero when the bytes may come
  ChunkTaken = 10,    // i delivery, i bytes taken so far
  ReceiveStop = 11,   // i delivery: the receiver stops the transfer
  AskOnline = 12,     // t address
  Untaken = 13,       // i delivery: the session leaves without taking it
  // The server to a session.
  Challenge = 100,    // t nonce, t salt, i iterations
  Welcome = 101,      // i result (KivNetResult), t user id, t the server's signature (UserProof.h; empty unless Ok)
  Answer = 102,       // i send, i result (KivNetResult)
  Deliver = 103,      // i delivery, t sender's address, t packet
  DeliverPackage = 104,  // i delivery, t sender's address, i kind, t file name, t bytes
  DeliverFile = 105,  // i delivery, t sender's address, t sender's path, i size, i date, i time
  FileData = 106,     // i delivery, t bytes
  FileEnded = 107,    // i delivery, i why (as FileStop's)
  Delivered = 108,    // i send: the receiver's session took it
  Refused = 109,      // i send: the receiver did not take it (its session gave it back, or a file's receiver went)
  FileGo = 110,       // i send: the receiver lets the bytes come
  FileProgress = 111, // i send, i bytes the receiver has taken
  ReceiverStopped = 112,  // i send: the receiver stopped the transfer or went away
  PeerGone = 113,     // t address: a session this one had something on its way with went away
  Notice = 114,       // t user id of a service person who left an offline message
  OnlineAnswer = 115, // i send, i nonzero when a session is connected at the address asked
  Unconfirmed = 116,  // i send: the receiver's link ended before its session was heard taking it
};

struct FrameHeader {
  std::uint32_t nLength = 0;
  FrameKind kind = FrameKind::Hello;
  std::uint32_t nSequence = 0;
};

enum class FrameError {
  None,
  UnknownKind,
  TooLong,      // a payload over kMaxFramePayload
  NotZero,      // the two bytes after the kind
  BadPayload,   // fields cut short, a number where none fits, or bytes after the last field
};

// Reads and checks the 12 header bytes.
FrameError DecodeFrameHeader(std::span<const std::uint8_t, kFrameHeaderSize> bytes, FrameHeader& header);

// A frame whose payload matched its kind's layout: its numbers and texts, each in the order the layout gives.
struct Frame {
  FrameKind kind = FrameKind::Hello;
  std::uint32_t nSequence = 0;
  std::vector<std::uint32_t> numbers;
  std::vector<std::string> texts;
};

FrameError DecodeFrame(const FrameHeader& header, std::span<const std::uint8_t> payload, Frame& frame);

// The kind's layout ('i' a number, 't' a text, in order); nullopt for a kind that does not exist.
std::optional<std::string_view> FrameLayout(FrameKind kind);

// Writes one frame: the fields are added in the kind's layout order.
class FrameWriter {
 public:
  explicit FrameWriter(FrameKind kind) : m_kind(kind) {}
  FrameWriter& Number(std::uint32_t value);
  FrameWriter& Text(std::string_view bytes);
  // The whole frame with the sequence number; nullopt when the payload is too long or its fields don't match
  // the kind's layout.
  std::optional<std::string> Finish(std::uint32_t nSequence) const;

 private:
  FrameKind m_kind;
  std::string m_payload;
  std::string m_layout;
};

}  // namespace kivnet
