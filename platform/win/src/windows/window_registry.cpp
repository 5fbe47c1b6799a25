#include "windows/window_registry.h"

#include <strings.h>

#include <algorithm>
#include <cctype>

namespace win::detail {
namespace {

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

// The records of windows of the calling thread it looked up last, by handle: a direct-mapped cache.  Reading
// them without the lock is safe because a window is removed only on its owner thread, which clears its entry
// here at the same time, so an entry never outlives its record (a record is not moved by the table's
// rehashing: the table holds pointers).  Handles are not reused while their window exists, so a handle
// names one record for as long as it has an entry.  Trivially destructible, so it is still there while the
// thread's windows are removed at its end.
struct OwnWindowCache {
  struct Entry {
    DWORD key;
    WindowRecord* record;
  };
  static constexpr std::size_t kSize = 64;
  Entry entries[kSize];

  Entry& For(DWORD key) { return entries[(key >> 1) % kSize]; }  // handles are even
};
// Initial-exec: the library is loaded with the program, and the cache is read on every message, so it is
// reached without a call to the dynamic linker's look-up.
[[gnu::tls_model("initial-exec")]] thread_local OwnWindowCache t_ownWindows;

}  // namespace

WindowRegistry& WindowRegistry::Instance() {
  static WindowRegistry* registry = new WindowRegistry;  // outlives threads still running at exit
  return *registry;
}

WindowRegistry::WindowRegistry() {
  auto desktop = std::make_shared<WindowRecord>();
  desktop->hwnd = Desktop();
  desktop->className = "#32769";
  desktop->style = WS_VISIBLE;
  desktop->rect = RECT{0, 0, kScreenWidth, kScreenHeight};
  m_windows.emplace(kHandleFloor, std::move(desktop));
}

HWND WindowRegistry::Add(std::shared_ptr<WindowRecord> record) {
  std::unique_lock lock(m_mutex);
  // Handles are even, never null, and not reused until the 32-bit space wraps, so a stale handle does not
  // reach a newer window.
  do {
    m_nextHandle += 2;
    if (m_nextHandle < kHandleFloor) m_nextHandle = kHandleFloor;
  } while (m_windows.count(m_nextHandle));
  record->hwnd = UlongToHandle(m_nextHandle);
  record->creationOrder = ++m_creations;
  if (!record->remote) LinkLocked(*record, record->parent ? HWND_BOTTOM : HWND_TOP);
  m_windows.emplace(m_nextHandle, std::move(record));
  return UlongToHandle(m_nextHandle);
}

void WindowRegistry::Remove(HWND hwnd) {
  if (OwnWindowCache::Entry& cached = t_ownWindows.For(Key(hwnd)); cached.key == Key(hwnd)) cached = {};
  std::unique_lock lock(m_mutex);
  auto it = m_windows.find(Key(hwnd));
  if (it == m_windows.end() || hwnd == Desktop()) return;
  UnlinkLocked(*it->second);
  m_zOrder.erase(Key(hwnd));
  m_windows.erase(it);
}

std::shared_ptr<WindowRecord> WindowRegistry::Find(HWND hwnd, const ThreadQueue* caller) const {
  std::shared_lock lock(m_mutex);
  auto it = m_windows.find(Key(hwnd));
  if (it == m_windows.end()) return nullptr;
  if (caller && it->second->owner.get() == caller) t_ownWindows.For(Key(hwnd)) = {Key(hwnd), it->second.get()};
  return it->second;
}

WindowRecord* WindowRegistry::FindOwn(HWND hwnd) const {
  const OwnWindowCache::Entry& cached = t_ownWindows.For(Key(hwnd));
  return cached.record && cached.key == Key(hwnd) ? cached.record : nullptr;
}

DWORD WindowRegistry::ListKeyLocked(HWND parent) const { return parent == Desktop() ? 0 : Key(parent); }

std::vector<HWND>& WindowRegistry::SiblingsLocked(const WindowRecord& record) {
  return m_zOrder[ListKeyLocked(record.parent)];
}

bool WindowRegistry::IsTopmostLocked(HWND hwnd) const {
  auto it = m_windows.find(Key(hwnd));
  return it != m_windows.end() && !it->second->parent && (it->second->exStyle & WS_EX_TOPMOST);
}

std::size_t WindowRegistry::TopOfBandLocked(const std::vector<HWND>& siblings, bool topmost) const {
  if (topmost) return 0;
  auto firstOrdinary = std::find_if(siblings.begin(), siblings.end(), [&](HWND h) { return !IsTopmostLocked(h); });
  return static_cast<std::size_t>(firstOrdinary - siblings.begin());
}

void WindowRegistry::LinkLocked(WindowRecord& record, HWND insertAfter) {
  std::vector<HWND>& siblings = SiblingsLocked(record);
  const bool topLevel = !record.parent;
  if (topLevel && insertAfter == HWND_TOPMOST) record.exStyle |= WS_EX_TOPMOST;
  if (topLevel && (insertAfter == HWND_NOTOPMOST || insertAfter == HWND_BOTTOM)) record.exStyle &= ~WS_EX_TOPMOST;
  const bool topmost = topLevel && (record.exStyle & WS_EX_TOPMOST);

  std::size_t position = TopOfBandLocked(siblings, topmost);
  if (insertAfter == HWND_BOTTOM) {
    position = siblings.size();
  } else if (insertAfter != HWND_TOP && insertAfter != HWND_TOPMOST && insertAfter != HWND_NOTOPMOST) {
    auto after = std::find(siblings.begin(), siblings.end(), insertAfter);
    position = static_cast<std::size_t>(after - siblings.begin()) + 1;
    // A window never leaves its band: an ordinary one stays below the topmost ones and the other way round.
    const std::size_t bandStart = TopOfBandLocked(siblings, false);
    position = topmost ? std::min(position, bandStart) : std::max(position, bandStart);
  }
  siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(std::min(position, siblings.size())), record.hwnd);
}

void WindowRegistry::UnlinkLocked(const WindowRecord& record) {
  auto list = m_zOrder.find(ListKeyLocked(record.parent));
  if (list == m_zOrder.end()) return;
  std::erase(list->second, record.hwnd);
}

std::vector<HWND> WindowRegistry::ChildrenOf(HWND parent) const {
  std::shared_lock lock(m_mutex);
  auto list = m_zOrder.find(ListKeyLocked(parent));
  return list == m_zOrder.end() ? std::vector<HWND>{} : list->second;
}

std::vector<HWND> WindowRegistry::OwnedWindowsOf(HWND ownerWindow) const {
  std::shared_lock lock(m_mutex);
  std::vector<HWND> owned;
  for (const auto& [key, record] : m_windows)
    if (ownerWindow && record->ownerWindow == ownerWindow) owned.push_back(record->hwnd);
  return owned;
}

HWND WindowRegistry::Sibling(HWND hwnd, UINT relation) const {
  std::shared_lock lock(m_mutex);
  auto it = m_windows.find(Key(hwnd));
  if (it == m_windows.end() || hwnd == Desktop()) return nullptr;
  auto list = m_zOrder.find(ListKeyLocked(it->second->parent));
  if (list == m_zOrder.end() || list->second.empty()) return nullptr;
  const std::vector<HWND>& siblings = list->second;
  auto self = std::find(siblings.begin(), siblings.end(), hwnd);
  switch (relation) {
    case GW_HWNDFIRST: return siblings.front();
    case GW_HWNDLAST: return siblings.back();
    case GW_HWNDNEXT: return self == siblings.end() || self + 1 == siblings.end() ? nullptr : *(self + 1);
    case GW_HWNDPREV: return self == siblings.end() || self == siblings.begin() ? nullptr : *(self - 1);
    default: return nullptr;
  }
}

bool WindowRegistry::PlaceInZOrder(HWND hwnd, HWND insertAfter) {
  std::unique_lock lock(m_mutex);
  auto it = m_windows.find(Key(hwnd));
  if (it == m_windows.end() || hwnd == Desktop() || it->second->remote || insertAfter == hwnd) return false;
  WindowRecord& record = *it->second;
  const bool special = insertAfter == HWND_TOP || insertAfter == HWND_BOTTOM || insertAfter == HWND_TOPMOST ||
                       insertAfter == HWND_NOTOPMOST;
  const std::vector<HWND>& siblings = SiblingsLocked(record);
  if (!special && std::find(siblings.begin(), siblings.end(), insertAfter) == siblings.end()) return false;
  // A window that is not topmost stays where it is on HWND_NOTOPMOST.
  if (insertAfter == HWND_NOTOPMOST && !IsTopmostLocked(hwnd)) return true;
  UnlinkLocked(record);
  LinkLocked(record, insertAfter);
  return true;
}

bool WindowRegistry::Reparent(HWND hwnd, HWND newParent) {
  std::unique_lock lock(m_mutex);
  auto it = m_windows.find(Key(hwnd));
  if (it == m_windows.end() || hwnd == Desktop() || it->second->remote) return false;
  WindowRecord& record = *it->second;
  UnlinkLocked(record);
  record.parent = newParent == Desktop() ? nullptr : newParent;
  LinkLocked(record, HWND_TOP);
  return true;
}

std::vector<HWND> WindowRegistry::OwnedBy(const ThreadQueue* owner) const {
  std::shared_lock lock(m_mutex);
  std::vector<HWND> handles;
  for (const auto& [key, record] : m_windows)
    if (record->owner && record->owner.get() == owner) handles.push_back(record->hwnd);
  return handles;
}

HWND WindowRegistry::FindTopLevel(LPCSTR className, LPCSTR caption) const {
  std::shared_lock lock(m_mutex);
  const WindowRecord* newest = nullptr;
  for (const auto& [key, record] : m_windows) {
    if (!record->owner || record->destroying || (record->style & WS_CHILD)) continue;
    if (!NameMatches(className, record->className) || !NameMatches(caption, record->caption)) continue;
    if (!newest || record->creationOrder > newest->creationOrder) newest = record.get();
  }
  return newest ? newest->hwnd : nullptr;
}

HWND WindowRegistry::FindChildById(HWND parent, UINT controlId) const {
  std::shared_lock lock(m_mutex);
  auto list = m_zOrder.find(ListKeyLocked(parent));
  if (!parent || list == m_zOrder.end()) return nullptr;
  for (HWND child : list->second) {
    auto it = m_windows.find(Key(child));
    if (it != m_windows.end() && (it->second->style & WS_CHILD) && it->second->controlId == controlId) return child;
  }
  return nullptr;
}

bool WindowRegistry::RegisterClass(const WNDCLASS& wndClass) {
  if (!wndClass.lpszClassName || !*wndClass.lpszClassName || !wndClass.lpfnWndProc) return false;
  std::unique_lock lock(m_mutex);
  return m_classes.emplace(Lowered(wndClass.lpszClassName), wndClass.lpfnWndProc).second;
}

WNDPROC WindowRegistry::ClassProcedure(LPCSTR className) const {
  std::shared_lock lock(m_mutex);
  auto it = m_classes.find(Lowered(className));
  return it == m_classes.end() ? nullptr : it->second;
}

}  // namespace win::detail
