/*
 * Makes windows of other processes usable through local handles. ProxyFor registers a
 * RemoteWindowProxy and remembers its handle; calls on that proxy are passed on to the owning
 * process, and Drop forgets the handle again. The map is shared between threads under m_mutex.
 */
#include "crossprocess/copydata_proxy.h"

#include <memory>

#include "crossprocess/copydata_layer.h"
#include "windows/remote_window.h"
#include "win/messages.h"

namespace win::detail::copydata {
namespace {

// What the window core calls for a proxy handle: of the messages only WM_COPYDATA crosses, and the window
// calls of RemoteWindowCall.
class RemoteWindowProxy final : public RemoteWindow {
 public:
  RemoteWindowProxy(pid_t process, DWORD window) : m_process(process), m_window(window) {}

  LRESULT Send(HWND, UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != WM_COPYDATA || lParam == 0) return 0;
    // For WM_COPYDATA wParam is the sending window.
    return SendCopyDataToProcess(m_process, m_window, wParam, *reinterpret_cast<const COPYDATASTRUCT*>(lParam));
  }

  DWORD ProcessId() const override { return static_cast<DWORD>(m_process); }

  BOOL Call(RemoteWindowCall call, int argument) override {
    return CallWindowInProcess(m_process, m_window, call, argument);
  }

 private:
  const pid_t m_process;
  const DWORD m_window;
};

}  // namespace

HWND ProxyRegistry::ProxyFor(pid_t process, DWORD window) {
  std::lock_guard lock(m_mutex);
  const auto [entry, added] = m_proxies.try_emplace({process, window}, nullptr);
  if (added) entry->second = RegisterRemoteWindow(std::make_shared<RemoteWindowProxy>(process, window));
  const HWND proxy = entry->second;
  // A refused registration leaves no entry behind, so the next call tries again.
  if (proxy == nullptr) m_proxies.erase(entry);
  return proxy;
}

void ProxyRegistry::Drop(pid_t process, DWORD window) {
  HWND proxy = nullptr;
  {
    std::lock_guard lock(m_mutex);
    const auto entry = m_proxies.find({process, window});
    if (entry == m_proxies.end()) return;
    proxy = entry->second;
    m_proxies.erase(entry);
  }
  // Runs with the mutex released. A ProxyFor that comes in between finds no entry and registers a
  // new handle.
  UnregisterRemoteWindow(proxy);
}

}  // namespace win::detail::copydata
