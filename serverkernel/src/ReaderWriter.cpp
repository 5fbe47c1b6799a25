/*
 * A reader-writer lock with timed waits, built on a reader count and a writer flag that are both
 * guarded by m_state. The mutex is held just while that state is examined or changed, not while
 * the lock is owned. Each successful LockR or LockW needs its matching unlock, as no owner is
 * recorded.
 */
#include "keelbrin/ReaderWriter.h"

#include <string>

#include "keelbrin/DealBase.h"

namespace {

using WaitResult = keelbrin::CClockWaiters::WaitResult;

void LogWaitTimeout(const char* lockKind, DWORD milliseconds) {
  const std::string text = std::string(lockKind) + "加锁等待超时: " + std::to_string(milliseconds / 1000) + "秒";
  CDealBase::write_DebugInfo(text.c_str(), 1);
}

}  // namespace

int CReaderWriter::LockR(DWORD milliseconds) {
  std::unique_lock lock(m_state);
  // Readers wait for an active writer alone, so a waiting writer does not hold back new readers.
  const WaitResult result = m_waiters.WaitUntil(lock, milliseconds, [this] { return !m_bWriter; });
  if (result == WaitResult::Ready) {
    ++m_nReaders;
    return 1;
  }
  // The state mutex is released first so that writing the log does not stall other threads.
  lock.unlock();
  if (result == WaitResult::TimedOut) LogWaitTimeout("读", milliseconds);
  return 0;
}

int CReaderWriter::UnlockR() {
  std::lock_guard lock(m_state);
  // Waiting readers do not depend on the count, so a wake-up is needed only when the last reader
  // leaves and a writer may enter.
  if (m_nReaders > 0 && --m_nReaders == 0) m_waiters.NotifyAll();
  return 1;
}

int CReaderWriter::LockW(DWORD milliseconds) {
  std::unique_lock lock(m_state);
  const WaitResult result =
      m_waiters.WaitUntil(lock, milliseconds, [this] { return !m_bWriter && m_nReaders == 0; });
  if (result == WaitResult::Ready) {
    m_bWriter = true;
    return 1;
  }
  lock.unlock();
  if (result == WaitResult::TimedOut)
    LogWaitTimeout("写", milliseconds);
  else
    CDealBase::write_DebugInfo("写加锁等待失败", 1);
  return 0;
}

int CReaderWriter::UnlockW() {
  std::lock_guard lock(m_state);
  m_bWriter = false;
  m_waiters.NotifyAll();
  return 1;
}

int CReaderWriter::GetReaderCount() const {
  std::lock_guard lock(m_state);
  return m_nReaders;
}
