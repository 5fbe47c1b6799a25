/*
 * Keeps the session pointer and the recursive mutex that guards it, so that finding the session
 * and holding it are one step.
 */
#include "session/DisplayLock.h"

#include <mutex>

#include "session/KivNetSession.h"

CKivNetSession* g_pNetSession = nullptr;

namespace {

std::recursive_mutex& DisplayMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

}  // namespace

CKivNetSession* LockQQDisplay() {
  DisplayMutex().lock();
  CKivNetSession* session = g_pNetSession;
  if (!session) DisplayMutex().unlock();
  return session;
}

void UnlockQQDisplay() { DisplayMutex().unlock(); }

namespace murmelo::detail {

void RegisterSession(CKivNetSession* session) {
  std::lock_guard lock(DisplayMutex());
  g_pNetSession = session;
}

void WithdrawSession(CKivNetSession* session) {
  std::lock_guard lock(DisplayMutex());
  // Withdraws only the session that is registered, so a late withdrawal cannot remove a successor.
  if (g_pNetSession == session) g_pNetSession = nullptr;
}

}  // namespace murmelo::detail
