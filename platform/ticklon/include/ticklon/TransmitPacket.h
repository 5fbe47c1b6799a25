// The relay packet: every request a plug-in sends to the relay and every answer it gets back is one packet,
// carried whole as the data of one WM_COPYDATA.  The relay program and the plug-ins share this one encoder.
//
//   offset  size  field
//   0       4     header size: 20
//   4       4     version: 1 (not checked)
//   8       4     command
//   12      4     total length: 20 + payload length
//   16      1     urgent: requests, non-zero = urgent; answers 0
//   17      1     failed: answers, 0 = done, 1 = the request failed, 2 = its fate is unknown (see below);
//                 requests 0
//   18      2     answer wait: requests, the seconds the requester waits for the answer (0: no limit); answers 0
//   20      n     payload
//
// Integers are 32-bit little-endian and signed (the answer wait: 16-bit, unsigned).  An answer's payload is
// one GBK text with its NUL.
//
// A request with an answer wait is the requester's only for that long: the relay serves it only while its
// answer can still come within the wait, counted from the request's arrival, and otherwise drops it unserved
// and unanswered.  A requester that has had no answer when its wait is over knows that the request was
// never served and never will be.
//
// An answer whose failed byte is 2 is a failure whose outcome nobody knows: the relay's call to the service
// went out whole and no usable answer came back in time, so the service may have done what was asked (a mail
// stored, a marquee published, a post written).  A requester never sends such a request again on its own; it
// tells the user and asks.  Readers that look only at "failed" take it for a failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "win/types.h"

constexpr int kTransmitHeaderSize = 20;
constexpr int kTransmitVersion = 1;
// Bytes a builder allocates beyond the total length; they are never sent.
constexpr int kTransmitSpareBytes = 10;

enum TransmitCommand : int {
  kCmdSetServiceUrl = 0,
  kCmdClose = 1,
  kCmdDownloadAttachment = 2,
  kCmdModifyUser = 3,
  kCmdGetMailboxInfo = 128,
  kCmdChenkUserPwd = 129,
  kCmdGetMailInfoList = 130,
  kCmdDeleteEmailInfo = 131,
  kCmdInsertAllEmailInfo = 132,
  kCmdCreateFile = 133,
  kCmdAppendFile = 134,
  kCmdGetHistoryMailByTime = 135,
  kCmdGetHistoryMailInfo = 136,
  kCmdSendMsgToSvr = 256,
  kCmdInsertMsgDt = 257,
  kCmdInsertOutLineByXml = 512,
  kCmdGetOutLineInfo = 514,
  kCmdInsertOutLineDt = 515,
  kCmdCheckUserMonitorType = 516,
  kCmdGetAllMonitorUser = 517,
  kCmdReservedText = 518,
};

// The web services whose addresses command 0 registers, by their type byte.
enum class ServiceType : int {
  Mail = 1,
  Forum = 2,
  InvestmentManagement = 3,
  OfflineInformation = 4,
};

// The payload of command 3 (the user's changed profile for the investment-management service): GBK texts,
// each NUL-terminated within its field.
namespace profile_record {
constexpr std::size_t kUserIdOffset = 0, kUserIdWidth = 16;
constexpr std::size_t kNameOffset = 16, kNameWidth = 64;
constexpr std::size_t kMobileOffset = 80, kMobileWidth = 16;
constexpr std::size_t kSize = 96;
}  // namespace profile_record

struct TransmitPacketHeader {
  std::int32_t nHeaderSize = kTransmitHeaderSize;
  std::int32_t nVersion = kTransmitVersion;
  std::int32_t nCommand = 0;
  std::int32_t nTotalLength = 0;
  BYTE bUrgent = 0;
  BYTE bFailed = 0;
  std::uint16_t nAnswerWaitSeconds = 0;
};

// An answer's failed byte.
enum class AnswerOutcome : BYTE { Done = 0, Failed = 1, FateUnknown = 2 };

// The offset of the answer wait in the header.
constexpr std::size_t kTransmitAnswerWaitOffset = 18;

// The header of a packet of at least kTransmitHeaderSize bytes.
TransmitPacketHeader ReadTransmitHeader(std::span<const BYTE> packet);
// Writes the header into the first kTransmitHeaderSize bytes of packet.
void WriteTransmitHeader(std::span<BYTE> packet, const TransmitPacketHeader& header);
// Sets the answer wait of a request built by MakeTransmitPacket.
void SetTransmitAnswerWait(BYTE* packet, std::uint16_t seconds);

std::int32_t ReadInt32(std::span<const BYTE> bytes, std::size_t offset);
void WriteInt32(std::span<BYTE> bytes, std::size_t offset, std::int32_t value);

// An answer packet: command, failed byte, and the text with its NUL as payload (total length = 21 + text).
// The buffer is zeroed and kTransmitSpareBytes longer than the total length.
std::unique_ptr<BYTE[]> MakeAnswerPacket(int command, std::string_view text, AnswerOutcome outcome, int* totalLength);
// The same with the outcome Failed or Done.
std::unique_ptr<BYTE[]> MakeAnswerPacket(int command, std::string_view text, bool failed, int* totalLength);

// An answer as its requester reads it.
struct RelayAnswer {
  int nCommand = 0;
  bool bFailed = false;      // any failed byte but 0
  bool bFateUnknown = false;  // failed byte 2: the request may have been carried out
  std::string strText;  // GBK, up to its NUL or to the end of the packet
};

// Reads an answer from the bytes that arrived (the WM_COPYDATA's cbData bytes).  Nothing (std::nullopt) when
// fewer than kTransmitHeaderSize bytes arrived, the header size is not kTransmitHeaderSize or the total
// length is shorter than the header.  The total length is believed only as far as bytes arrived, and the
// text is read up to its NUL within it: never past what arrived, NUL or not.
std::optional<RelayAnswer> ReadRelayAnswer(std::span<const BYTE> received);
