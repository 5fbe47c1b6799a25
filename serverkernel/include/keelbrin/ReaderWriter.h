// The kernel's reader/writer lock: many readers or one writer, every wait limited in milliseconds.
//
// A wait that runs out returns 0, leaves the lock as it was and writes a line to the server log.  Readers are
// let in whenever no writer holds the lock, so a thread holding a read lock may take another; readers that
// keep arriving can hold a waiting writer off until its wait runs out.  Neither lock is re-entrant for a
// writer: a thread holding the write lock that asks for any lock on the same object waits until it times out.
#pragma once

#include <mutex>

#include "keelbrin/ClockWaiters.h"
#include "win/types.h"

class CReaderWriter {
 public:
  CReaderWriter() = default;
  CReaderWriter(const CReaderWriter&) = delete;
  CReaderWriter& operator=(const CReaderWriter&) = delete;
  virtual ~CReaderWriter() = default;

  // Shared lock; 1 on success, 0 when the wait ran out (logged) or failed.  INFINITE waits without limit.
  virtual int LockR(DWORD milliseconds);
  virtual int UnlockR();
  // Exclusive lock; 1 on success, 0 when the wait ran out or failed (both logged).
  virtual int LockW(DWORD milliseconds);
  virtual int UnlockW();

  int GetReaderCount() const;

 private:
  mutable std::mutex m_state;
  int m_nReaders = 0;
  bool m_bWriter = false;
  keelbrin::CClockWaiters m_waiters;
};

namespace keelbrin {

enum class LockMode { Read, Write };

// Holds a CReaderWriter's read or write lock for a scope: takes it on construction, waiting at most
// `milliseconds`, and lets it go on destruction.  A wait that ran out leaves the guard holding nothing, so
// where the wait is limited, check Held() before touching what the lock guards.
class CReaderWriterGuard {
 public:
  CReaderWriterGuard(CReaderWriter& lock, LockMode mode, DWORD milliseconds = INFINITE) : m_mode(mode) {
    if ((mode == LockMode::Read ? lock.LockR(milliseconds) : lock.LockW(milliseconds)) != 0) m_lock = &lock;
  }
  CReaderWriterGuard(const CReaderWriterGuard&) = delete;
  CReaderWriterGuard& operator=(const CReaderWriterGuard&) = delete;
  ~CReaderWriterGuard() {
    if (m_lock == nullptr) return;
    if (m_mode == LockMode::Read) {
      m_lock->UnlockR();
    } else {
      m_lock->UnlockW();
    }
  }

  bool Held() const { return m_lock != nullptr; }

 private:
  CReaderWriter* m_lock = nullptr;
  LockMode m_mode;
};

}  // namespace keelbrin
