// Inside the window library: the table of windows and window classes of the process, and the window tree.
//
// Every window has a record under one handle; the records of a parent's children are kept in a list in
// z-order, top first (the list of top-level windows is filed under no parent).  One lock guards the records,
// the lists and the classes; records are read and changed only under it (Inspect, Modify), with one
// exception: a thread reads its own windows' records without the lock through FindOwn.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "windows/remote_window.h"
#include "threads/thread_queue.h"

namespace win::detail {

// `owner` and `remote` are set before the record is entered and never change; `proc`, `object` and `control`
// are atomic.  Those are what FindOwn's callers may read without the lock.
// SetLayeredWindowAttributes' values.
struct LayeredAttributes {
  DWORD key = 0;  // COLORREF
  BYTE alpha = 255;
  DWORD flags = 0;
};

struct WindowRecord {
  HWND hwnd = nullptr;
  std::shared_ptr<ThreadQueue> owner;    // the owner thread's queue; null for a proxy and the desktop
  std::shared_ptr<RemoteWindow> remote;  // set for a proxy only
  std::atomic<WNDPROC> proc = nullptr;
  std::atomic<void*> object = nullptr;   // the class-library object attached to the window
  std::atomic<void*> control = nullptr;  // the win::Control of a standard control
  std::string className;
  std::string caption;
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND parent = nullptr;       // the parent in the window tree; null for a top-level window
  HWND ownerWindow = nullptr;  // the window that owns a top-level window
  UINT controlId = 0;
  LONG_PTR userData = 0;
  RECT rect{};          // in the parent's client coordinates; screen coordinates for a top-level window
  RECT restoredRect{};  // where a minimised or maximised window goes back to
  std::optional<RECT> invalid;  // what is due for repainting, in client coordinates
  bool eraseDue = false;
  bool redrawOff = false;  // WM_SETREDRAW FALSE
  std::uint64_t creationOrder = 0;
  bool destroying = false;
  std::optional<LayeredAttributes> layered;  // set by SetLayeredWindowAttributes
};

class WindowRegistry {
 public:
  static WindowRegistry& Instance();

  // Enters a window and links it into its parent's z-order: a child at the bottom, a top-level window at the
  // top of its band (WS_EX_TOPMOST windows above the others).
  HWND Add(std::shared_ptr<WindowRecord> record);
  // Called on the owner thread for a window that has one (DestroyWindow, the thread's end): FindOwn relies on it.
  void Remove(HWND hwnd);
  // A window's record.  When `caller` (the calling thread's queue, or null) owns the window, FindOwn finds
  // the record from then on.
  std::shared_ptr<WindowRecord> Find(HWND hwnd, const ThreadQueue* caller = nullptr) const;
  // The record of a window of the calling thread that Find has handed it before, without taking the lock;
  // null for any other window (and for one pushed out of the thread's small cache: Find again).  The record
  // stays valid until the thread destroys the window.
  WindowRecord* FindOwn(HWND hwnd) const;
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

  // The window standing for the screen: the parent GetAncestor gives top-level windows.
  HWND Desktop() const { return UlongToHandle(kHandleFloor); }
  // The children of a window in z-order, top first; null or the desktop: the top-level windows.
  std::vector<HWND> ChildrenOf(HWND parent) const;
  std::vector<HWND> OwnedWindowsOf(HWND ownerWindow) const;
  // GW_HWNDFIRST, GW_HWNDLAST, GW_HWNDNEXT or GW_HWNDPREV of a window among its siblings; null when there is none.
  HWND Sibling(HWND hwnd, UINT relation) const;
  // Moves a window in its siblings' z-order: below `insertAfter`, or as an HWND_ value says (HWND_TOPMOST and
  // HWND_NOTOPMOST set and clear WS_EX_TOPMOST of a top-level window, HWND_BOTTOM clears it).  False when
  // `insertAfter` is neither an HWND_ value nor a sibling.
  bool PlaceInZOrder(HWND hwnd, HWND insertAfter);
  // Moves a window under another parent (null: top-level), at the top of its new siblings.
  bool Reparent(HWND hwnd, HWND newParent);
  // Windows of one thread, for the thread's end.
  std::vector<HWND> OwnedBy(const ThreadQueue* owner) const;
  HWND FindTopLevel(LPCSTR className, LPCSTR caption) const;
  // The first child in z-order with the id.
  HWND FindChildById(HWND parent, UINT controlId) const;

  bool RegisterClass(const WNDCLASS& wndClass);
  WNDPROC ClassProcedure(LPCSTR className) const;

 private:
  WindowRegistry();
  static DWORD Key(HWND hwnd) { return HandleToUlong(hwnd); }
  // The lowest handle, which the desktop window has: the first one given out is just above it, and handles
  // start over from it when the 32-bit space wraps.
  static constexpr DWORD kHandleFloor = 0x00010010;

  // Z-order lists by the parent's key; 0 holds the top-level windows.  Called with the lock held.
  DWORD ListKeyLocked(HWND parent) const;
  std::vector<HWND>& SiblingsLocked(const WindowRecord& record);
  bool IsTopmostLocked(HWND hwnd) const;
  // Where a window goes in a top-level list: the top of the topmost band, or just below it.
  std::size_t TopOfBandLocked(const std::vector<HWND>& siblings, bool topmost) const;
  void LinkLocked(WindowRecord& record, HWND insertAfter);
  void UnlinkLocked(const WindowRecord& record);

  mutable std::shared_mutex m_mutex;
  std::unordered_map<DWORD, std::shared_ptr<WindowRecord>> m_windows;
  std::unordered_map<DWORD, std::vector<HWND>> m_zOrder;
  std::unordered_map<std::string, WNDPROC> m_classes;  // by lower-case name
  DWORD m_nextHandle = kHandleFloor;  // the last handle given out
  std::uint64_t m_creations = 0;
};

inline WindowRegistry& Windows() { return WindowRegistry::Instance(); }

}  // namespace win::detail
