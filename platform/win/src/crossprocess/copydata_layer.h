// The cross-process layer as a whole: settings, the listener, connections and proxies.
#pragma once

#include <sys/types.h>

#include "win/messages.h"
#include "win/types.h"

namespace win::detail::copydata {

// Sends WM_COPYDATA to window `window` of process `process` with `sender` as the sending window, and returns
// the remote window procedure's result; 0 when it cannot be delivered.  This is the send behind a proxy.
LRESULT SendCopyDataToProcess(pid_t process, DWORD window, WPARAM sender, const COPYDATASTRUCT& data);

}  // namespace win::detail::copydata
