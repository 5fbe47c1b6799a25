/*
 * Keeps a list of raw pointers that several threads can use, each method taking m_lock for its
 * whole body. The pointers are only stored and compared: no method here deletes what they point
 * to.
 */
#include "ticklon/MTCPtrList.h"

#include <algorithm>

void CMTCPtrList::AddHead(void* item) {
  std::lock_guard guard(m_lock);
  m_items.push_front(item);
}

void CMTCPtrList::AddTail(void* item) {
  std::lock_guard guard(m_lock);
  m_items.push_back(item);
}

void* CMTCPtrList::RemoveHead() {
  std::lock_guard guard(m_lock);
  if (m_items.empty()) return nullptr;
  void* head = m_items.front();
  m_items.pop_front();
  return head;
}

void* CMTCPtrList::GetHead() const {
  std::lock_guard guard(m_lock);
  return m_items.empty() ? nullptr : m_items.front();
}

int CMTCPtrList::Remove(void* item) {
  std::lock_guard guard(m_lock);
  // Takes out every entry equal to item, so removing A from {A, B, A} returns 2.
  const auto removed = std::erase(m_items, item);
  return static_cast<int>(removed);
}

void CMTCPtrList::RemoveAll() {
  std::lock_guard guard(m_lock);
  m_items.clear();
}

int CMTCPtrList::GetCount() const {
  std::lock_guard guard(m_lock);
  return static_cast<int>(m_items.size());
}

void CMTCPtrList::ForEach(const std::function<bool(void* item)>& visit) const {
  // The lock is held through all the visit calls, and visit must not change the list under the
  // running loop.
  std::lock_guard guard(m_lock);
  for (void* item : m_items) {
    if (!visit(item)) return;
  }
}
