/*
 * Holds the process's window records by handle and its window procedures by lower-cased class
 * name, with one shared mutex over both maps. Look-ups take the lock shared, while adding,
 * removing and registering take it exclusively. Add assigns the handle and a rising creation
 * number, which the searches use to put windows in order, as the hash map has none. Results are
 * handles or shared pointers, so callers use them after the lock is released.
 */
#include "window_registry.h"

#include <strings.h>

#include <algorithm>
#include <cctype>

namespace win::detail {
namespace {

// Null becomes an empty string, which RegisterClass refuses as a name, so looking up a null class
// finds nothing.
std::string Lowered(LPCSTR text) {
  std::string lowered(text ? text : "");
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lowered;
}

// Window names and class names compare without regard to ASCII case; a null criterion matches anything.
bool NameMatches(LPCSTR wanted, const std::string& actual) {
  return !wanted || strcasecmp(wanted, actual.c_str()) == 0;
}

}  // namespace

WindowRegistry& WindowRegistry::Instance() {
  static WindowRegistry* registry = new WindowRegistry;  // outlives threads still running at exit
  return *registry;
}

HWND WindowRegistry::Add(std::shared_ptr<WindowRecord> record) {
  std::unique_lock lock(m_mutex);
  // Handles are even, never null, and not reused until the 32-bit space wraps, so a stale handle does not
  // reach a newer window.
  do {
    m_nextHandle += 2;
    // The first handle is 0x00010012, two above the floor; after the 32-bit value wraps to 0 it is
    // lifted to 0x00010010, and the loop then skips handles still in use.
    if (m_nextHandle < kHandleFloor) m_nextHandle = kHandleFloor;
  } while (m_windows.count(m_nextHandle));
  // The record is filled in before it is moved into the map, because the pointer is empty
  // afterwards.
  record->hwnd = UlongToHandle(m_nextHandle);
  record->creationOrder = ++m_creations;
  m_windows.emplace(m_nextHandle, std::move(record));
  return UlongToHandle(m_nextHandle);
}

void WindowRegistry::Remove(HWND hwnd) {
  std::unique_lock lock(m_mutex);
  // This drops only the table's reference; a record obtained earlier from Find stays alive until
  // its holder lets go.
  m_windows.erase(Key(hwnd));
}

std::shared_ptr<WindowRecord> WindowRegistry::Find(HWND hwnd) const {
  std::shared_lock lock(m_mutex);
  auto it = m_windows.find(Key(hwnd));
  return it == m_windows.end() ? nullptr : it->second;
}

std::vector<HWND> WindowRegistry::ChildrenOf(HWND parent) const {
  std::shared_lock lock(m_mutex);
  // The pairs sort by creation number first, so children come back oldest first.
  std::vector<std::pair<std::uint64_t, HWND>> children;
  for (const auto& [key, record] : m_windows)
    if (record->parent == parent) children.emplace_back(record->creationOrder, record->hwnd);
  std::sort(children.begin(), children.end());
  std::vector<HWND> handles;
  for (const auto& child : children) handles.push_back(child.second);
  return handles;
}

std::vector<HWND> WindowRegistry::OwnedBy(const ThreadQueue* owner) const {
  std::shared_lock lock(m_mutex);
  std::vector<HWND> handles;
  for (const auto& [key, record] : m_windows)
    if (record->owner.get() == owner) handles.push_back(record->hwnd);
  return handles;
}

HWND WindowRegistry::FindTopLevel(LPCSTR className, LPCSTR caption) const {
  std::shared_lock lock(m_mutex);
  const WindowRecord* newest = nullptr;
  for (const auto& [key, record] : m_windows) {
    // Proxies of remote windows, windows being destroyed and child windows are passed over; among
    // the remaining matches the newest one wins.
    if (record->remote || record->destroying || (record->style & WS_CHILD)) continue;
    if (!NameMatches(className, record->className) || !NameMatches(caption, record->caption)) continue;
    if (!newest || record->creationOrder > newest->creationOrder) newest = record.get();
  }
  return newest ? newest->hwnd : nullptr;
}

HWND WindowRegistry::FindChildById(HWND parent, UINT controlId) const {
  std::shared_lock lock(m_mutex);
  for (const auto& [key, record] : m_windows)
    if (record->parent == parent && (record->style & WS_CHILD) && record->controlId == controlId)
      return record->hwnd;
  return nullptr;
}

bool WindowRegistry::RegisterClass(const WNDCLASS& wndClass) {
  if (!wndClass.lpszClassName || !*wndClass.lpszClassName || !wndClass.lpfnWndProc) return false;
  std::unique_lock lock(m_mutex);
  // emplace leaves an existing entry alone, so registering a name again, even in different case,
  // returns false and keeps the first procedure.
  return m_classes.emplace(Lowered(wndClass.lpszClassName), wndClass.lpfnWndProc).second;
}

WNDPROC WindowRegistry::ClassProcedure(LPCSTR className) const {
  std::shared_lock lock(m_mutex);
  auto it = m_classes.find(Lowered(className));
  return it == m_classes.end() ? nullptr : it->second;
}

}  // namespace win::detail
