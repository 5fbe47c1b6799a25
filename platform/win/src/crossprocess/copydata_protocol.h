// The frames that carry window requests between processes.
//
// A connection carries one request, then its reply, then the next request.  Every frame is an 8-byte header
// and a payload; integers are little-endian.
//
//   header          u32 payload length | u16 kind | u16 reserved, 0
//   FIND            u32 class length | class bytes | u32 caption length | caption bytes
//                   (a length of 0xFFFFFFFF is a null string and no bytes follow; no NUL inside a string)
//   FOUND           u32 window handle in the answering process, 0 when it has none
//   SEND_COPYDATA   u32 target window in the receiving process | u32 sending window in the sending process |
//                   u64 dwData | the data: the rest of the payload
//   RESULT          i64 the receiving window procedure's LRESULT (or the answer to a WINDOW_CALL)
//   LIST_WINDOWS    nothing: asks for the answering process's top-level windows
//   WINDOW_LIST     u32 count | count x u32 window, in z-order, top first (at most kMaxListedWindows)
//   WINDOW_CALL     u32 window in the receiving process | u32 RemoteWindowCall | i32 argument; answered by
//                   RESULT with the call's BOOL
//
// A frame is malformed when its payload is longer than kMaxPayloadBytes, its kind is unknown, its reserved
// field is not 0, or its payload is not exactly the layout of its kind.  A malformed frame ends the connection.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "win/copydata.h"
#include "win/types.h"
#include "windows/remote_window.h"

namespace win::detail::copydata {

enum class FrameKind : std::uint16_t {
  Find = 1,
  Found = 2,
  SendCopyData = 3,
  Result = 4,
  ListWindows = 5,
  WindowList = 6,
  WindowCall = 7,
};

constexpr std::uint32_t kMaxListedWindows = 65536;

constexpr std::size_t kHeaderBytes = 8;
constexpr std::size_t kSendCopyDataFixedBytes = 16;
constexpr std::uint32_t kMaxPayloadBytes = kMaxCrossProcessCopyDataBytes + kSendCopyDataFixedBytes;

struct WindowCallRequest {
  DWORD window;
  RemoteWindowCall call;
  int argument;
};

struct FrameHeader {
  FrameKind kind;
  std::uint32_t payloadBytes;
};

struct Frame {
  FrameKind kind;
  std::vector<std::byte> payload;
};

struct FindRequest {
  std::optional<std::string> className;
  std::optional<std::string> caption;
};

struct SendCopyDataRequest {
  DWORD target;
  DWORD sender;
  std::uint64_t dwData;
  std::span<std::byte> data;  // inside the frame's payload
};

// Nothing when the header is malformed.
std::optional<FrameHeader> DecodeHeader(std::span<const std::byte, kHeaderBytes> header);

// Assembles one frame from the bytes of a stream as they arrive.  The payload's buffer grows with what has
// arrived, never ahead of it to the length the header announces: it holds at most twice the payload bytes
// that have arrived.
class FrameAssembler {
 public:
  // The bytes the frame still needs: the rest of the header, then the rest of the payload; 0 once it is whole
  // (or its header is malformed).
  std::size_t Missing() const;
  bool IsWhole() const { return m_header && m_payload.size() == m_header->payloadBytes; }
  // Takes from the front of `bytes` what the frame still needs and tells how many bytes it took.  Nothing
  // when the header is malformed; the assembler then takes nothing more.
  std::optional<std::size_t> Append(std::span<const std::byte> bytes);
  // The whole frame; the assembler starts on the next one.
  Frame Take();
  // The bytes reserved for the payload.
  std::size_t PayloadCapacity() const { return m_payload.capacity(); }

 private:
  void ReserveFor(std::size_t moreBytes);

  std::array<std::byte, kHeaderBytes> m_headerBytes{};
  std::size_t m_headerFilled = 0;
  std::optional<FrameHeader> m_header;
  std::vector<std::byte> m_payload;
};

// Each returns a whole frame, header included.  The caller keeps the payload within kMaxPayloadBytes.
std::vector<std::byte> EncodeFind(LPCSTR className, LPCSTR caption);
std::vector<std::byte> EncodeFound(DWORD window);
std::vector<std::byte> EncodeSendCopyData(DWORD target, DWORD sender, std::uint64_t dwData,
                                          std::span<const std::byte> data);
std::vector<std::byte> EncodeResult(LRESULT result);
std::vector<std::byte> EncodeListWindows();
// The first kMaxListedWindows windows.
std::vector<std::byte> EncodeWindowList(std::span<const DWORD> windows);
std::vector<std::byte> EncodeWindowCall(DWORD window, RemoteWindowCall call, int argument);

// Each reads the payload of a frame of its kind; nothing when the payload does not have that layout.
std::optional<FindRequest> DecodeFind(std::span<const std::byte> payload);
std::optional<DWORD> DecodeFound(std::span<const std::byte> payload);
std::optional<SendCopyDataRequest> DecodeSendCopyData(std::span<std::byte> payload);
std::optional<LRESULT> DecodeResult(std::span<const std::byte> payload);
bool DecodeListWindows(std::span<const std::byte> payload);
std::optional<std::vector<DWORD>> DecodeWindowList(std::span<const std::byte> payload);
// Nothing for a call that is not one of RemoteWindowCall.
std::optional<WindowCallRequest> DecodeWindowCall(std::span<const std::byte> payload);

}  // namespace win::detail::copydata
