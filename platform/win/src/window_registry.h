// Inside the window library: the table of windows and window classes of the process.
#pragma once

#include <memory>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "remote_window.h"
#include "thread_queue.h"

namespace win::detail {

struct WindowRecord {
  HWND hwnd = nullptr;
  std::shared_ptr<ThreadQueue> owner;    // null for a proxy of a remote window
  std::shared_ptr<RemoteWindow> remote;  // set for a proxy only
  WNDPROC proc = nullptr;
  void* object = nullptr;  // the class-library object attached to the window
  std::string className;
  std::string caption;
  DWORD style = 0;
  HWND parent = nullptr;
  UINT controlId = 0;
  RECT rect{};
  std::uint64_t creationOrder = 0;
  bool destroying = false;
};

class WindowRegistry {
 public:
  static WindowRegistry& Instance();

  HWND Add(std::shared_ptr<WindowRecord> record);
  void Remove(HWND hwnd);
  std::shared_ptr<WindowRecord> Find(HWND hwnd) const;
  // Runs `change` on a window's record under the table's lock; false when there is no such window.
  template <typename Change>
  bool Modify(HWND hwnd, Change change) {
    std::unique_lock lock(m_mutex);
    auto it = m_windows.find(Key(hwnd));
    if (it == m_windows.end()) return false;
    change(*it->second);
    return true;
  }
  // Runs `read` on a window's record under the table's shared lock; false when there is no such window.
  template <typename Read>
  bool Inspect(HWND hwnd, Read read) const {
    std::shared_lock lock(m_mutex);
    auto it = m_windows.find(Key(hwnd));
    if (it == m_windows.end()) return false;
    read(static_cast<const WindowRecord&>(*it->second));
    return true;
  }
  std::vector<HWND> ChildrenOf(HWND parent) const;
  // Windows of one thread, for the thread's end.
  std::vector<HWND> OwnedBy(const ThreadQueue* owner) const;
  HWND FindTopLevel(LPCSTR className, LPCSTR caption) const;
  HWND FindChildById(HWND parent, UINT controlId) const;

  bool RegisterClass(const WNDCLASS& wndClass);
  WNDPROC ClassProcedure(LPCSTR className) const;

 private:
  static DWORD Key(HWND hwnd) { return HandleToUlong(hwnd); }
  // The lowest handle: the first one given out is just above it, and handles start over from it when the
  // 32-bit space wraps.
  static constexpr DWORD kHandleFloor = 0x00010010;

  mutable std::shared_mutex m_mutex;
  std::unordered_map<DWORD, std::shared_ptr<WindowRecord>> m_windows;
  std::unordered_map<std::string, WNDPROC> m_classes;  // by lower-case name
  DWORD m_nextHandle = kHandleFloor;  // the last handle given out
  std::uint64_t m_creations = 0;
};

}  // namespace win::detail
