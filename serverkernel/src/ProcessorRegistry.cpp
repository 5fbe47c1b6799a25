// The registry of live processors.  A thread that touches a processor holds the read lock while it checks
// that the processor is registered and uses it; the server program removes a processor under the write lock
// before destroying it, so a processor never goes away while an answer is being queued on it.
#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <string>

#include "keelbrin/DealBase.h"
#include "keelbrin/QorProcessor.h"

namespace {

using keelbrin::CReaderWriterGuard;
using keelbrin::LockMode;

DWORD ReadWaitMs() { return static_cast<DWORD>(CDealBase::m_nMaxWaitLockProcessorSecs) * 1000; }
DWORD WriteWaitMs() { return static_cast<DWORD>(CDealBase::m_nMaxWaitModifyLockProcessorSecs) * 1000; }

}  // namespace

int CDealBase::AddProcessor(CQorProcessor* processor) {
  const CReaderWriterGuard lock(m_rwProcessor, LockMode::Write, WriteWaitMs());
  if (!lock.Held()) return 0;
  const auto place = std::upper_bound(m_arrProcessorPtr.begin(), m_arrProcessorPtr.end(), processor, std::less<>());
  m_arrProcessorPtr.insert(place, processor);
  return 1;
}

int CDealBase::RemoveProcessor(CQorProcessor* processor) {
  const CReaderWriterGuard lock(m_rwProcessor, LockMode::Write, WriteWaitMs());
  if (!lock.Held()) return 0;
  const auto found = std::lower_bound(m_arrProcessorPtr.begin(), m_arrProcessorPtr.end(), processor, std::less<>());
  if (found != m_arrProcessorPtr.end() && *found == processor) m_arrProcessorPtr.erase(found);
  return 1;
}

int CDealBase::IsProcessorExists(CQorProcessor* processor) {
  return std::binary_search(m_arrProcessorPtr.begin(), m_arrProcessorPtr.end(), processor, std::less<>());
}

int CDealBase::LockProcessor(CQorProcessor* processor) {
  if (!m_rwProcessor.LockR(ReadWaitMs())) return 0;
  if (processor == nullptr || IsProcessorExists(processor)) return 1;
  m_rwProcessor.UnlockR();
  return 0;
}

void CDealBase::UnlockProcessor() { m_rwProcessor.UnlockR(); }

void CDealBase::LogProcessorArray() {
  std::string pointers;
  std::size_t count = 0;
  {
    const CReaderWriterGuard lock(m_rwProcessor, LockMode::Read, ReadWaitMs());
    if (!lock.Held()) return;
    for (const CQorProcessor* processor : m_arrProcessorPtr) {
      char text[24];
      const auto address = static_cast<std::uintmax_t>(reinterpret_cast<std::uintptr_t>(processor));
      std::snprintf(text, sizeof text, "0x%jx ", address);
      pointers += text;
    }
    count = m_arrProcessorPtr.size();
  }
  const std::string line = "ProcessorCount: " + std::to_string(count) + " ProcessorPtr: " + pointers;
  write_DebugInfo(line.c_str(), 1);
}

CLockProcessorHelper::CLockProcessorHelper(CQorProcessor* processor) { LockProcessor(processor); }

CLockProcessorHelper::~CLockProcessorHelper() { UnlockProcessor(); }

int CLockProcessorHelper::LockProcessor(CQorProcessor* processor) {
  UnlockProcessor();
  m_bLocked = CDealBase::LockProcessor(processor);
  return m_bLocked;
}

void CLockProcessorHelper::UnlockProcessor() {
  if (m_bLocked) CDealBase::UnlockProcessor();
  m_bLocked = 0;
}
