// Head-command packets from peers: a header that decodes is encoded again with the packet's payload, and
// that packet must decode to the same header (the sender's names cut to their fields' room) and payload.
// The network writes the link's own sender into a peer's packet: that must change the sender fields only.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "ticklonnet/HeadCmdPacket.h"
#include "zyltest/FuzzSupport.h"

namespace {

// What encoding keeps of a name read from a field one byte wider than the encoder fills.
bool KeptOf(const std::string& kept, const std::string& read, std::size_t room) {
  return read.size() < room ? kept == read : read.starts_with(kept) && kept.size() < room;
}

// Rewrites the sender of the packet as the network does for a peer link and checks what changed.
void CheckSenderRewrite(const std::uint8_t* data, std::size_t size, const kivnet::HeadCmdHeader& header) {
  constexpr std::size_t kSenderStart = 16;
  constexpr std::size_t kSenderEnd = kSenderStart + kivnet::kAccountSize + kivnet::kUserIDSize;
  std::vector<BYTE> packet(data, data + size);
  zyltest::FuzzRequire(kivnet::WriteHeadCmdSender(packet, "link@account", "U-link"), "a whole header takes a sender");
  kivnet::HeadCmdHeader rewritten;
  zyltest::FuzzRequire(kivnet::DecodeHeadCmd(packet.data(), packet.size(), rewritten) == kivnet::HeadCmdError::None,
                       "a rewritten packet decodes");
  zyltest::FuzzRequire(rewritten.strAccount == "link@account" && rewritten.strUserID == "U-link",
                       "the sender is the link's");
  zyltest::FuzzRequire(rewritten.nCommand == header.nCommand && rewritten.nHeaderSize == header.nHeaderSize,
                       "the rest of the header stays");
  zyltest::FuzzRequire(std::equal(data, data + kSenderStart, packet.begin()) &&
                           std::equal(data + kSenderEnd, data + size, packet.begin() + kSenderEnd),
                       "bytes outside the sender fields stay");
}

}  // namespace

ZYL_FUZZ_TARGET(head_command)(const std::uint8_t* data, std::size_t size) {
  kivnet::HeadCmdHeader header;
  if (kivnet::DecodeHeadCmd(data, size, header) != kivnet::HeadCmdError::None) return 0;
  const std::string_view payload = zyltest::FuzzText({data, size}).substr(header.nHeaderSize);

  const std::vector<BYTE> packet = kivnet::EncodeHeadCmd(header, payload);
  kivnet::HeadCmdHeader again;
  zyltest::FuzzRequire(kivnet::DecodeHeadCmd(packet.data(), packet.size(), again) == kivnet::HeadCmdError::None,
                       "an encoded packet decodes");
  zyltest::FuzzRequire(again.nCommand == header.nCommand && again.nPayloadLength == payload.size(),
                       "the command and the payload's length survive");
  zyltest::FuzzRequire(KeptOf(again.strAccount, header.strAccount, kivnet::kAccountSize) &&
                           KeptOf(again.strUserID, header.strUserID, kivnet::kUserIDSize),
                       "the sender's names survive as far as their fields hold them");
  const std::string_view payloadAgain(reinterpret_cast<const char*>(packet.data()) + again.nHeaderSize,
                                      packet.size() - again.nHeaderSize);
  zyltest::FuzzRequire(payloadAgain == payload, "the payload survives");

  CheckSenderRewrite(data, size, header);
  return 0;
}
