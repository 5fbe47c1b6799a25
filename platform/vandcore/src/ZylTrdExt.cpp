#include "vandcore/ZylTrdExt.h"

#include <charconv>
#include <cstring>
#include <optional>
#include <string_view>

namespace vandcore {
namespace {

constexpr char kPending = 0;
constexpr LONG kDone = 1;

struct PollScript {
  int pendingPolls = 0;
  std::optional<char> status;  // none: pending for ever
};

// "<polls> <status>"; anything else is no script (the first poll answers done).
std::optional<PollScript> ParsePollScript(std::string_view text) {
  const std::size_t blank = text.find(' ');
  if (blank == std::string_view::npos) return std::nullopt;
  PollScript script;
  const std::string_view polls = text.substr(0, blank);
  const auto [end, error] = std::from_chars(polls.data(), polls.data() + polls.size(), script.pendingPolls);
  if (error != std::errc() || end != polls.data() + polls.size() || script.pendingPolls < 0) return std::nullopt;
  const std::string_view status = text.substr(blank + 1);
  if (status == "1" || status == "0") {
    script.status = status[0];
  } else if (status != "never") {
    return std::nullopt;
  }
  return script;
}

}  // namespace

IMPLEMENT_DYNCREATE(CZylTrdExt, CZylRecordingResource)

CZylTrdExt::CZylTrdExt() : CZylRecordingResource(kZylTrdExtName) {}

LONG CZylTrdExt::AnswerResourceData(int code, WPARAM wParam, LPARAM lParam, char* buffer, int length, char** out) {
  switch (code) {
    case kConnectToAddress:
      m_address = lParam ? reinterpret_cast<const char*>(lParam) : "";
      NoteStandIn(kZylTrdExtName, "connect " + m_address);
      return kDone;
    case kConnectDefault: return kDone;
    case kSendRequest:
      m_pollsSinceRequest = 0;
      return kDone;
    case kPollAnswer:
      AnswerPoll(wParam, "0 1");
      return kDone;
    default: return CZylRecordingResource::AnswerResourceData(code, wParam, lParam, buffer, length, out);
  }
}

LONG CZylTrdExt::AnswerFromTable(const ScriptedAnswer& answer, int code, WPARAM wParam, LPARAM lParam, char* buffer,
                                 int length) {
  if (code == kSendRequest) m_pollsSinceRequest = 0;
  if (code == kConnectToAddress) m_address = lParam ? reinterpret_cast<const char*>(lParam) : "";
  if (code != kPollAnswer) return CZylRecordingResource::AnswerFromTable(answer, code, wParam, lParam, buffer, length);
  AnswerPoll(wParam, answer.text);
  return answer.result;
}

std::vector<std::uint8_t> CZylTrdExt::RecordOfCall(int code, WPARAM wParam, LPARAM, const char*) {
  if (code != kSendRequest || wParam == 0) return {};
  const auto* request = reinterpret_cast<const std::uint8_t*>(wParam);
  return {request, request + kRequestSize};
}

void CZylTrdExt::AnswerPoll(WPARAM wParam, const std::string& script) {
  if (wParam == 0) return;
  const PollScript poll = ParsePollScript(script).value_or(PollScript{0, '1'});
  auto* answer = reinterpret_cast<char*>(wParam);
  const bool pending = !poll.status || m_pollsSinceRequest < poll.pendingPolls;
  ++m_pollsSinceRequest;
  answer[kStatusOffset] = pending ? kPending : *poll.status;
}

}  // namespace vandcore
