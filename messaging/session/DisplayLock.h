// The display lock: the one re-entrant lock around every read or change of the session's tables (contacts,
// groups, new users, the user index and its hit list), taken by the user-interface thread and by the
// network threads that call the session's slots.
//
// The lock lives as long as the process, so a network thread can never enter a lock that is being
// destroyed; the session is registered under it (g_pNetSession), so whoever holds the lock and got the
// session sees it alive until the lock is left.
#pragma once

class CKivNetSession;

// Enters the display lock and answers the session; with no session it answers null and holds nothing.
CKivNetSession* LockQQDisplay();
// Leaves the lock once (after a LockQQDisplay that answered a session).
void UnlockQQDisplay();

// The lock for a scope: Session() is null (and nothing is held) when there is no session.
class CQQDisplayLock {
 public:
  CQQDisplayLock() : m_pSession(LockQQDisplay()) {}
  ~CQQDisplayLock() {
    if (m_pSession) UnlockQQDisplay();
  }
  CQQDisplayLock(const CQQDisplayLock&) = delete;
  CQQDisplayLock& operator=(const CQQDisplayLock&) = delete;

  CKivNetSession* Session() const { return m_pSession; }

 private:
  CKivNetSession* m_pSession;
};

namespace murmelo::detail {
// For the session only: registers or withdraws it under the lock.
void RegisterSession(CKivNetSession* session);
void WithdrawSession(CKivNetSession* session);
}  // namespace murmelo::detail
