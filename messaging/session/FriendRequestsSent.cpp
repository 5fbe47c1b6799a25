// Friend requests the own user sent to peers, kept until each peer's answer comes.
#include <algorithm>

#include "session/HeadCommand.h"
#include "session/KivNetSession.h"

// The request is remembered only after a successful send to a non-empty user id; the send's result
// is returned either way.
int CKivNetSession::SendFriendRequest(LPCSTR netAddress, LPCSTR userId) {
  const int result = sendqqcmd(netAddress, murmelo::kCmdAddedAsFriend, 0);
  if (result != kSendOk || !userId || !*userId) return result;
  std::lock_guard lock(m_friendRequestsLock);
  // Looking for a duplicate before evicting keeps a repeated request from pushing out the oldest
  // one.
  if (std::ranges::find(m_friendRequestsSent, CString(userId)) != m_friendRequestsSent.end()) return result;
  if (m_friendRequestsSent.size() == kMaxFriendRequestsSent) m_friendRequestsSent.pop_front();
  m_friendRequestsSent.emplace_back(userId);
  return result;
}

// Taking removes the id, so one request covers one answer and a second call returns false.
bool CKivNetSession::TakeFriendRequest(LPCSTR userId) {
  if (!userId) return false;
  std::lock_guard lock(m_friendRequestsLock);
  const auto found = std::ranges::find(m_friendRequestsSent, CString(userId));
  if (found == m_friendRequestsSent.end()) return false;
  m_friendRequestsSent.erase(found);
  return true;
}
