// The cross-process layer as a whole: settings, the listener, connections and proxies.
#pragma once

#include <sys/types.h>

#include "win/messages.h"
#include "win/types.h"
#include "windows/remote_window.h"

namespace win::detail::copydata {

// Sends WM_COPYDATA to window `window` of process `process` with `sender` as the sending window, and returns
// the remote window procedure's result; 0 when it cannot be delivered.  This is the send behind a proxy.
LRESULT SendCopyDataToProcess(pid_t process, DWORD window, WPARAM sender, const COPYDATASTRUCT& data);

// Makes `call` on top-level window `window` of process `process`; FALSE when it cannot be delivered.  The
// call behind a proxy's RemoteWindow::Call.
BOOL CallWindowInProcess(pid_t process, DWORD window, RemoteWindowCall call, int argument);

}  // namespace win::detail::copydata
