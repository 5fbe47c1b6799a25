/*
 * Keeps the requests that were sent and still wait for an answer, in a map keyed by connection and
 * number. Send adds an entry, Answered takes it out when its answer is announced, and
 * GiveUpOverdue drops it after the timeout. The free functions build read blocks and fetch the
 * answer belonging to one such request.
 */
#include "ordwin/AwaitedRequests.h"

#include <algorithm>

#include "win/clock.h"

namespace ordwin {

// A number of zero or less means the block was not sent; nothing is kept and the caller gets 0.
short AwaitedRequests::Send(RequestChannel& channel, tagTradeSendReq& block, const void* record) {
  const short number = channel.SendBlock(block, record);
  if (number <= 0) return 0;
  Keep({number, block.nConnectID, static_cast<short>(block.nAccountIndex), block.nRequestCode, NowSeconds()});
  return number;
}

RequestKey AnnouncedKey(LPARAM announcement) {
  return {tradectrl::AnnouncedConnection(announcement), tradectrl::AnnouncedNumber(announcement)};
}

void AwaitedRequests::Keep(const AwaitedRequest& request) {
  if (request.number > 0) m_awaited[request.Key()] = request;
}

std::vector<AwaitedRequest> AwaitedRequests::TakeAll() {
  std::vector<AwaitedRequest> taken;
  for (const auto& entry : m_awaited) taken.push_back(entry.second);
  m_awaited.clear();
  return taken;
}

// Matches key, request code and account index against the announcement. Any difference returns an
// empty request and leaves the entry waiting.
AwaitedRequest AwaitedRequests::Answered(LPARAM announcement) {
  const RequestKey key = AnnouncedKey(announcement);
  const auto awaited = m_awaited.find(key);
  if (!key || awaited == m_awaited.end() || awaited->second.requestCode != HIWORD(announcement) ||
      awaited->second.accountIndex != static_cast<short>(LOWORD(announcement)))
    return {};
  const AwaitedRequest request = awaited->second;
  m_awaited.erase(awaited);
  return request;
}

// With a timeout of 30, a request sent at second 100 is still waiting at 130 and overdue at 131.
std::vector<AwaitedRequest> AwaitedRequests::GiveUpOverdue(RequestChannel& channel, std::int64_t nowSeconds,
                                                           int timeoutSeconds) {
  std::vector<AwaitedRequest> givenUp;
  for (auto entry = m_awaited.begin(); entry != m_awaited.end();) {
    AwaitedRequest& request = entry->second;
    if (nowSeconds - request.sentSeconds <= timeoutSeconds) {
      ++entry;
      continue;
    }
    const bool inFlight = channel.GiveUpRequest(request.connectId, request.number);
    // An answer already held gets one more round, in case its announcement is still on the way.
    // The flag limits this to once; the next check drops the entry.
    if (!inFlight && !request.answerIn && AnswerHeld(channel, request)) {
      request.answerIn = true;
      ++entry;
      continue;
    }
    givenUp.push_back(request);
    entry = m_awaited.erase(entry);
  }
  return givenUp;
}

// Reads just the head, without records. ReadAnswerOf clears it beforehand, so a code that is no
// longer empty must come from an answer.
bool AnswerHeld(RequestChannel& channel, const AwaitedRequest& request) {
  tagTradeAnsHead head{};
  ReadAnswerOf(channel, request, 0, &head, 0, nullptr, 0);
  return head.szCode[0] != 0;
}

bool AwaitedRequests::IsWaiting(int requestCode, int accountIndex) const {
  return std::ranges::any_of(m_awaited, [&](const auto& entry) {
    return entry.second.requestCode == requestCode && entry.second.accountIndex == accountIndex;
  });
}

// Leaves nNumber at zero; ReadAnswerOf sets it to select the answer of one particular request.
tagTradeReadReq MakeReadBlock(int connectId, short accountIndex, int requestCode, int setNumber,
                              tagTradeAnsHead* head, int recordSize) {
  tagTradeReadReq block{};
  block.nSize = sizeof block;
  block.nConnectID = connectId;
  block.nAccountIndex = accountIndex;
  block.nSet = setNumber;
  block.nRequestCode = requestCode;
  block.nRecordSize = recordSize;
  block.pHead = head;
  block.nHeadSize = sizeof(tagTradeAnsHead);
  return block;
}

int ReadAnswerOf(RequestChannel& channel, const AwaitedRequest& request, int setNumber, tagTradeAnsHead* head,
                 int recordSize, void* destination, int most) {
  if (head) {
    *head = tagTradeAnsHead{};
    head->nSize = sizeof *head;
  }
  tagTradeReadReq block =
      MakeReadBlock(request.connectId, request.accountIndex, request.requestCode, setNumber, head, recordSize);
  block.nNumber = request.number;
  // A negative result becomes 0, so callers have to judge failure by the head, not by the count.
  return std::max(channel.ReadBlock(block, destination, most), 0);
}

// Taken from a monotonic clock: good for differences between two calls, not as a time of day.
std::int64_t NowSeconds() { return static_cast<std::int64_t>(win::CurrentClock().MonotonicMs() / 1000); }

}  // namespace ordwin
