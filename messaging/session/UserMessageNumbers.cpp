// The numbers under which the host keeps the named system messages raised for a user.
#include <charconv>
#include <climits>
#include <optional>
#include <string_view>

#include "core/SystemMessages.h"
#include "session/DisplayLock.h"
#include "session/KivNetSession.h"
#include "zylfc/ZylResource.h"

namespace {

// The value of an id that is a plain decimal number fitting an int: digits only, and no leading zero, so
// that no other id has the same value.
std::optional<int> PlainNumber(std::string_view id) {
  if (id.empty() || (id.size() > 1 && id.front() == '0')) return std::nullopt;
  if (id.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  int value = 0;
  if (std::from_chars(id.data(), id.data() + id.size(), value).ec != std::errc()) return std::nullopt;
  return value;
}

}  // namespace

int CKivNetSession::UserMessageNumber(LPCSTR userId) {
  const std::string_view id = userId ? userId : "";
  if (const std::optional<int> plain = PlainNumber(id)) return *plain;
  std::lock_guard lock(m_userMessageNumbersLock);
  if (const auto known = m_userMessageNumbers.find(id); known != m_userMessageNumbers.end()) return known->second;
  // Numbers run down from -1; past INT_MIN every further id shares it, which no session comes near.
  const int number = m_userMessageNumbers.size() < static_cast<std::size_t>(INT_MAX)
                         ? -1 - static_cast<int>(m_userMessageNumbers.size())
                         : INT_MIN;
  m_userMessageNumbers.emplace(id, number);
  return number;
}

int murmelo::OpenWaitingConversation(LPCSTR userId) {
  int number = 0;
  {
    CQQDisplayLock lock;
    if (!lock.Session()) return 0;
    number = lock.Session()->UserMessageNumber(userId);
  }
  return CZylResource::ProcessSystemMessage(kMsgConversation, number);
}
