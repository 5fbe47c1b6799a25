// Head-command packets from peers: a header that decodes is encoded again with the packet's payload, and
// that packet must decode to the same header (the sender's names cut to their fields' room) and payload.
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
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
  return 0;
}
