/*
 * Queues answers for a connection, hands them out one per OnSendData call, and keeps a map from
 * normalized keys to online users. The queue and the offline flags share m_queueLock, while the
 * map has a lock of its own. Once SetSendNextTimeOffline is set, new answers are dropped, the
 * queued ones still go out, and the call after the queue has run empty ends the processor with -1.
 */
#include "keelbrin/QorProcessor.h"

#include <cstring>

#include "keelbrin/OnlineUser.h"
#include "win/gbk.h"
#include "win/sync.h"
#include "win/textfield.h"

IMPLEMENT_DYNCREATE(CQorProcessor, CZylNetFrameProcessor)

namespace {

// The user map's key of a text: blanks at both ends trimmed, ASCII letters upper-cased (double-byte
// characters are left as they are).
std::string UserMapKey(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n\v\f";
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  std::string key(text.substr(first, text.find_last_not_of(kBlanks) - first + 1));
  // The second byte of a GBK character can have the value of an ASCII letter, so the loop steps by
  // whole characters; going byte by byte would turn such a character into another one.
  for (std::size_t pos = 0; pos < key.size(); pos += win::GbkCharLength(key, pos)) {
    if (key[pos] >= 'a' && key[pos] <= 'z') key[pos] = static_cast<char>(key[pos] - 'a' + 'A');
  }
  return key;
}

std::string_view TextOrEmpty(const char* text) { return text != nullptr ? std::string_view(text) : std::string_view(); }

}  // namespace

void CQorProcessor::SetAnsData(void* data, int len, const char* name, int id, int urgent) {
  // Ownership of data passes to this method even when the answer is dropped, so the buffer must
  // come from new char[].
  std::unique_ptr<char[]> owned(static_cast<char*>(data));
  std::lock_guard lock(m_queueLock);
  if (m_bGoOffline) return;
  Answer answer{id, len, std::move(owned), {}};
  // A name that fills the field has no terminating NUL, which is why OnSendData reads it back with
  // a length limit.
  if (name != nullptr) std::memcpy(answer.name, name, strnlen(name, kAnswerNameSize));
  // Several urgent answers queued together go out in reverse order, the newest first.
  if (urgent)
    m_answers.push_front(std::move(answer));
  else
    m_answers.push_back(std::move(answer));
}

int CQorProcessor::OnSendData(std::string& name, char*& data, unsigned int& id, int&, int& flags, int&) {
  int result = 0;
  {
    std::lock_guard lock(m_queueLock);
    if (m_bDrained) {
      DeleteThisNetFrameProcessor();
      return -1;
    }
    if (!m_answers.empty()) {
      Answer& head = m_answers.front();
      // The caller owns the buffer from here on and must free it as an array.
      data = head.data.release();
      id = static_cast<unsigned int>(head.id);
      name.assign(head.name, strnlen(head.name, kAnswerNameSize));
      result = head.length;
      m_answers.pop_front();
    }
    // Set in the call that takes the last answer, so that answer is still returned and sent before
    // the next call ends the processor.
    if (m_bGoOffline && m_answers.empty()) m_bDrained = true;
  }
  if (result >= kFlaggedAnswerLength) flags |= 1;
  return result;
}

int CQorProcessor::OnDestroy(int) {
  // The exchange takes the handle out atomically, so a repeated call does not signal the event
  // again.
  if (const HANDLE event = m_hDestroyEvent.exchange(nullptr)) SetEvent(event);
  return 1;
}

void CQorProcessor::SetSendNextTimeOffline(int goOffline, int) {
  std::lock_guard lock(m_queueLock);
  m_bGoOffline = goOffline != 0;
}

void CQorProcessor::AddOnlineUser(tagOnlineUser* user) {
  if (user == nullptr) return;
  const std::string key = UserMapKey(win::FieldText(user->szUserKey));
  std::lock_guard lock(m_userMapLock);
  // The map stores the pointer, not a copy, and a later user with the same key replaces the
  // earlier one. The user must be removed before it is destroyed.
  m_users[key] = user;
}

void CQorProcessor::RemoveOnlineUser(const char* text) {
  const std::string key = UserMapKey(TextOrEmpty(text));
  std::lock_guard lock(m_userMapLock);
  m_users.erase(key);
}

tagOnlineUser* CQorProcessor::FindOnlineUser(const char* text) {
  const std::string key = UserMapKey(TextOrEmpty(text));
  std::lock_guard lock(m_userMapLock);
  const auto found = m_users.find(key);
  return found == m_users.end() ? nullptr : found->second;
}

void CQorProcessor::SetID(const char* id) { win::CopyToField(m_szID, TextOrEmpty(id)); }
