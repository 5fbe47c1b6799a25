// Local handles for windows of other processes: one proxy per remote (process, window), made when the window
// is first met and kept until a send finds its process gone.
#pragma once

#include <sys/types.h>

#include <map>
#include <mutex>
#include <utility>

#include "win/types.h"

namespace win::detail::copydata {

class ProxyRegistry {
 public:
  // The proxy of window `window` of process `process`, entered into the handle table on first use; null only
  // when the handle table refuses it.
  HWND ProxyFor(pid_t process, DWORD window);
  // Removes the proxy of that window, if there is one.
  void Drop(pid_t process, DWORD window);

 private:
  std::mutex m_mutex;
  std::map<std::pair<pid_t, DWORD>, HWND> m_proxies;
};

}  // namespace win::detail::copydata
