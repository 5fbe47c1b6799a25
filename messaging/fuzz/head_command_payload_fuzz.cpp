// Head commands from peers and the server as the messaging session reads them: a packet whose header checks
// out is read by every payload reader.  Whatever the packet says, each reader stays inside it: the payload
// ends with the packet, texts end at their first NUL, at their field's end or at the payload's end, and a
// packed text expands to the cap at most.
#include <algorithm>
#include <cstring>

#include "session/HeadCommand.h"
#include "zyltest/FuzzSupport.h"

namespace {

bool EndsInside(const CString& text, std::size_t room) {
  return static_cast<std::size_t>(text.GetLength()) <= room &&
         std::memchr(text.GetString(), '\0', static_cast<std::size_t>(text.GetLength())) == nullptr;
}

void ReadPayloads(const murmelo::HeadCommand& command) {
  const std::size_t size = command.payload.size();
  const std::size_t textRoom = std::max(size, murmelo::kMaxExpandedText);
  zyltest::FuzzRequire(EndsInside(command.Text(), size), "the payload's text ends inside it");
  if (const auto declared = command.DeclaredPayload())
    zyltest::FuzzRequire(declared->data() == command.payload.data() && declared->size() <= size,
                         "the declared payload lies in the payload");
  if (const auto chat = murmelo::ReadChatPayload(command.payload))
    zyltest::FuzzRequire(EndsInside(chat->text, textRoom), "a chat text ends inside its bytes");
  if (const auto question = murmelo::ReadForwardedQuestion(command.payload))
    zyltest::FuzzRequire(EndsInside(question->text, textRoom) && EndsInside(question->netAddress, 64) &&
                             EndsInside(question->askerId, 16) && EndsInside(question->askerName, 52),
                         "a question's texts end inside their fields");
  if (const auto notice = murmelo::ReadOnlineNotice(command.payload))
    zyltest::FuzzRequire(EndsInside(notice->statusText, murmelo::kMaxOnlineText), "a status text keeps its cap");
}

}  // namespace

ZYL_FUZZ_TARGET(head_command_payload)(const std::uint8_t* data, std::size_t size) {
  kivnet::HeadCmdError error;
  const auto command = murmelo::ReadHeadCommand("10.0.0.2:4000", data, size, error);
  zyltest::FuzzRequire(command.has_value() == (error == kivnet::HeadCmdError::None), "read exactly when it checks out");
  if (!command) return 0;
  zyltest::FuzzRequire(command->payload.data() + command->payload.size() == data + size &&
                           command->payload.size() + kivnet::kHeadCmdHeaderSize <= size,
                       "the payload follows the header and ends with the packet");
  zyltest::FuzzRequire(EndsInside(command->account, kivnet::kAccountSize) &&
                           EndsInside(command->userId, kivnet::kUserIDSize),
                       "the sender's names end inside their fields");
  ReadPayloads(*command);
  return 0;
}
