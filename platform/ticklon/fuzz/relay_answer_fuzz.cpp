// Relay answers as a plug-in's window receives them: an answer that reads is built again from what was read,
// and that packet must read back to the same answer; the text never reaches past the bytes received.
#include <span>

#include "ticklon/TransmitPacket.h"
#include "zyltest/FuzzSupport.h"

ZYL_FUZZ_TARGET(relay_answer)(const std::uint8_t* data, std::size_t size) {
  const std::optional<RelayAnswer> answer = ReadRelayAnswer(std::span(data, size));
  if (!answer) return 0;
  zyltest::FuzzRequire(answer->strText.size() + kTransmitHeaderSize <= size, "the text lies within what arrived");

  int totalLength = 0;
  const AnswerOutcome outcome = answer->bFateUnknown ? AnswerOutcome::FateUnknown
                                : answer->bFailed     ? AnswerOutcome::Failed
                                                      : AnswerOutcome::Done;
  const auto packet = MakeAnswerPacket(answer->nCommand, answer->strText, outcome, &totalLength);
  const std::optional<RelayAnswer> again =
      ReadRelayAnswer(std::span(packet.get(), static_cast<std::size_t>(totalLength)));
  zyltest::FuzzRequire(again && again->nCommand == answer->nCommand && again->bFailed == answer->bFailed &&
                           again->bFateUnknown == answer->bFateUnknown &&
                           again->strText == answer->strText,
                       "a rebuilt answer reads back the same");
  return 0;
}
