// A list of pointers shared between threads, with its own re-entrant lock.
//
// Each operation takes the lock for its own step.  A caller that needs several steps to see one state (a walk
// that compares entries, a find-then-remove) holds the lock around them with Lock/Unlock, or walks with
// ForEach.  The list never owns what its entries point to.
#pragma once

#include <deque>
#include <functional>
#include <mutex>

class CMTCPtrList {
 public:
  CMTCPtrList() = default;
  CMTCPtrList(const CMTCPtrList&) = delete;
  CMTCPtrList& operator=(const CMTCPtrList&) = delete;

  void Lock() { m_lock.lock(); }
  void Unlock() { m_lock.unlock(); }

  void AddHead(void* item);
  void AddTail(void* item);
  // The head entry, taken off the list; null when the list is empty.
  void* RemoveHead();
  // The head entry left in place; null when the list is empty.
  void* GetHead() const;
  // Takes every entry equal to `item` off the list; answers how many there were.
  int Remove(void* item);
  void RemoveAll();
  int GetCount() const;
  bool IsEmpty() const { return GetCount() == 0; }

  // Calls visit for each entry from head to tail under the lock, until it answers false.  visit may read the
  // list (the lock is re-entrant) but must not change it.
  void ForEach(const std::function<bool(void* item)>& visit) const;

 private:
  mutable std::recursive_mutex m_lock;
  std::deque<void*> m_items;
};
