// Inside the window library: how windows of other processes join the local window system.
//
// The window core knows nothing of sockets.  The cross-process layer (copydata_*.cpp) gives it proxy windows:
// a remote window is entered into the local handle table and gets a local handle, so a handle that came from
// another process (the sender of a WM_COPYDATA, a FindWindow result) is used like any other.  Messages sent to
// a proxy handle go to its RemoteWindow.
#pragma once

#include <memory>

#include "win/types.h"

namespace win::detail {

class RemoteWindow {
 public:
  virtual ~RemoteWindow() = default;
  // Delivers a message sent to the proxy; returns the remote window procedure's result.
  // `proxy` is the proxy's local handle.
  virtual LRESULT Send(HWND proxy, UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

// Enters a remote window into the handle table and returns its local handle.
HWND RegisterRemoteWindow(std::shared_ptr<RemoteWindow> remote);
// Removes a proxy (its process went away).
void UnregisterRemoteWindow(HWND proxy);

// Finds a top-level window of this process by class name and/or caption (either may be null), as FindWindow.
HWND FindLocalTopLevelWindow(LPCSTR className, LPCSTR caption);

// Implemented by the cross-process layer: asks the other processes of this user for a top-level window;
// returns a proxy handle, or null.
HWND FindRemoteTopLevelWindow(LPCSTR className, LPCSTR caption);

// Blocks the calling thread until `fd` is readable or `timeoutMs` (real time, -1 for none) passes, while it
// goes on handling messages that other threads send to the calling thread's windows (the rule for a thread
// that waits in SendMessage).  Returns true when `fd` is readable.
bool WaitReadableHandlingSends(int fd, int timeoutMs);

}  // namespace win::detail
