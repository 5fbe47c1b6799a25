// The frames of the trading road between "ZylTradCtrl" and the trading server, over one TCP connection per
// trading connection.  One writer and one reader serve both ends.
//
// A frame is a 32-bit little-endian body length (at most kMaxFrameBody) followed by the body; the body's first
// byte is its kind:
//   request  (1)  uint request number, int account index, int request code, char[8] route text, uint record
//                 size, the record
//   answer   (2)  uint request number, int request code, int account index, char[4] answer code text, ushort
//                 message length, the message, byte number of sets (at most kMostAnswerSets), then per set: uint
//                 record size, uint record count, the records
//   notice   (3)  int notice kind (tradectrl::NoticeKind, or kForeignTrafficNotice), int value
// Integers are little-endian; the records go as their layouts in tradectrl/TradeRecords.h have them.
//
// The request number is the sender's name for one request: an answer carries the number of the request it
// answers, so that answers to several requests of one code, late ones included, each find their own request.
//
// The bytes of requests may hold passwords: every buffer here is wiped when it is freed (WipedBytes).
//
// Threads: a reader belongs to one thread; WriteFrame may be called from any.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tradesvc {

// Overwrites size bytes at data so that the compiler keeps the writes.
void Wipe(void* data, std::size_t size);

template <class T>
struct WipingAllocator {
  using value_type = T;
  WipingAllocator() = default;
  template <class U>
  WipingAllocator(const WipingAllocator<U>&) {}
  T* allocate(std::size_t count) { return std::allocator<T>().allocate(count); }
  void deallocate(T* data, std::size_t count) {
    Wipe(data, count * sizeof(T));
    std::allocator<T>().deallocate(data, count);
  }
  template <class U>
  bool operator==(const WipingAllocator<U>&) const {
    return true;
  }
};

using WipedBytes = std::vector<std::uint8_t, WipingAllocator<std::uint8_t>>;

inline constexpr std::size_t kMaxFrameBody = 1 << 20;
inline constexpr std::size_t kFrameLengthBytes = 4;
inline constexpr std::size_t kRouteBytes = 8;
inline constexpr std::size_t kAnswerCodeBytes = 4;
inline constexpr std::size_t kMostAnswerSets = 8;
// The notice kind that announces another program's request on the connection (value: its request code).
inline constexpr int kForeignTrafficNotice = 100;

enum class FrameKind : std::uint8_t { Request = 1, Answer = 2, Notice = 3 };

struct RequestFrame {
  int accountIndex = 0;
  int requestCode = 0;
  std::string route;  // at most kRouteBytes, without trailing NULs
  WipedBytes record;
  std::uint32_t number = 0;  // the request number
};

struct AnswerSet {
  std::uint32_t recordSize = 0;
  std::uint32_t count = 0;
  WipedBytes records;  // count records of recordSize bytes
};

struct AnswerFrame {
  int requestCode = 0;
  int accountIndex = 0;
  std::string code;     // at most kAnswerCodeBytes
  std::string message;  // GBK
  std::vector<AnswerSet> sets;
  std::uint32_t number = 0;  // the number of the request answered
};

struct NoticeFrame {
  int kind = 0;
  int value = 0;
};

using Frame = std::variant<RequestFrame, AnswerFrame, NoticeFrame>;

// The frame's bytes, length prefix included.  Texts are cut to their fields, sets beyond kMostAnswerSets left
// out; a body over kMaxFrameBody gives an empty result.
WipedBytes WriteFrame(const Frame& frame);

// A set of records of one size, as an answer carries them.
template <class Record>
AnswerSet MakeAnswerSet(std::span<const Record> records) {
  AnswerSet set{sizeof(Record), static_cast<std::uint32_t>(records.size()), {}};
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(records.data());
  set.records.assign(bytes, bytes + records.size_bytes());
  return set;
}

// Reads frames out of the bytes as they arrive.
class FrameReader {
 public:
  enum class Status {
    NeedMore,  // no whole frame yet
    Read,      // frame holds the next frame
    Dropped,   // a whole frame could not be read and was skipped; reason says why
    Broken,    // the stream can't be read on (a length over the bound); reason says why
  };

  void Append(std::span<const std::uint8_t> bytes);
  Status Next(Frame& frame, std::string& reason);

 private:
  WipedBytes m_buffer;
  bool m_broken = false;
};

// One body (without its length prefix) read as a frame; false, with the reason, when it can't be.
bool ReadFrameBody(std::span<const std::uint8_t> body, Frame& frame, std::string& reason);

}  // namespace tradesvc
