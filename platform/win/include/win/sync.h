// Threads and the kernel's synchronisation objects: critical sections, events, semaphores, waits.
//
// Timed waits run on the platform clock: with the manual clock a wait with a time-out ends when the test
// advances the clock past it.
#pragma once

#include <mutex>

#include "win/types.h"

// A re-entrant lock: the owning thread may enter again and must leave as often.
struct CRITICAL_SECTION {
  std::recursive_mutex mutex;
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;

void InitializeCriticalSection(LPCRITICAL_SECTION section);
void DeleteCriticalSection(LPCRITICAL_SECTION section);
void EnterCriticalSection(LPCRITICAL_SECTION section);
void LeaveCriticalSection(LPCRITICAL_SECTION section);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);

constexpr DWORD WAIT_OBJECT_0 = 0x00000000;
constexpr DWORD WAIT_TIMEOUT = 0x00000102;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
constexpr DWORD STILL_ACTIVE = 0x00000103;
constexpr DWORD CREATE_SUSPENDED = 0x00000004;

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID);

// Security attributes and object names are accepted for the signatures' sake; objects are unnamed here.
HANDLE CreateEventA(void* securityAttributes, BOOL bManualReset, BOOL bInitialState, LPCSTR lpName);
BOOL SetEvent(HANDLE hEvent);
BOOL ResetEvent(HANDLE hEvent);
HANDLE CreateSemaphoreA(void* securityAttributes, LONG lInitialCount, LONG lMaximumCount, LPCSTR lpName);
BOOL ReleaseSemaphore(HANDLE hSemaphore, LONG lReleaseCount, LONG* lpPreviousCount);
// Starts a thread; with CREATE_SUSPENDED it waits before its start routine until resumed.  The handle is
// signalled when the thread ends.
HANDLE CreateThread(void* securityAttributes, std::size_t stackSize, LPTHREAD_START_ROUTINE startAddress,
                    LPVOID parameter, DWORD creationFlags, DWORD* threadId);
constexpr DWORD kThreadSuspendFailed = 0xFFFFFFFF;
// Counts a resume: a thread whose suspend count comes back to 0 goes on.  Returns the previous count, or
// kThreadSuspendFailed for a handle that is no thread.
DWORD ResumeThread(HANDLE hThread);
// A thread suspends itself only: the calling thread waits (on a condition, no real suspend) until another
// resumes it, and gets its previous suspend count.  Any other thread's handle gives kThreadSuspendFailed.
DWORD SuspendThread(HANDLE hThread);
// Thread ids are small numbers handed out by the platform as threads first ask.
DWORD GetCurrentThreadId();
DWORD GetCurrentProcessId();
BOOL GetExitCodeThread(HANDLE hThread, DWORD* exitCode);
BOOL CloseHandle(HANDLE hObject);

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds);

inline HANDLE CreateEvent(void* sa, BOOL manualReset, BOOL initialState, LPCSTR name) {
  return CreateEventA(sa, manualReset, initialState, name);
}
inline HANDLE CreateSemaphore(void* sa, LONG initialCount, LONG maximumCount, LPCSTR name) {
  return CreateSemaphoreA(sa, initialCount, maximumCount, name);
}

// The class library's lock object over a critical section.
class CCriticalSection {
 public:
  CCriticalSection() = default;
  CCriticalSection(const CCriticalSection&) = delete;
  CCriticalSection& operator=(const CCriticalSection&) = delete;

  BOOL Lock() {
    m_sect.mutex.lock();
    return TRUE;
  }
  BOOL Unlock() {
    m_sect.mutex.unlock();
    return TRUE;
  }
  operator CRITICAL_SECTION*() { return &m_sect; }

  CRITICAL_SECTION m_sect;
};

namespace win {

// Waits until the object is signalled (WAIT_OBJECT_0, consumed as WaitForSingleObject consumes it), the
// descriptor is ready for the poll events (WAIT_OBJECT_0 + 1; an error or hang-up on it counts as ready) or the
// time-out has passed on the platform clock (WAIT_TIMEOUT); WAIT_FAILED for a handle that names no object.  A
// null object waits on the descriptor and the time alone.  For a thread that waits on a socket and must also wake
// when another thread signals an event.
DWORD WaitForObjectOrDescriptor(HANDLE object, int descriptor, short events, DWORD milliseconds = INFINITE);

}  // namespace win
