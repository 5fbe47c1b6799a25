// Inside the window library: how windows of other processes join the local window system.
//
// The window core knows nothing of sockets.  The cross-process layer (copydata_*.cpp) gives it proxy windows:
// a remote window is entered into the local handle table and gets a local handle, so a handle that came from
// another process (the sender of a WM_COPYDATA, a FindWindow result, EnumDesktopWindows) is used like any
// other.  Messages sent to a proxy handle go to its RemoteWindow, and so do the few window calls that reach a
// top-level window of another process (RemoteWindowCall).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "win/types.h"

namespace win::detail {

// The window calls that reach a window of another process (their numbers travel between processes).
enum class RemoteWindowCall : std::uint32_t {
  IsIconic = 1,
  IsVisible = 2,     // IsWindowVisible
  Show = 3,          // ShowWindow with the argument
  SetForeground = 4, // SetForegroundWindow
};

class RemoteWindow {
 public:
  virtual ~RemoteWindow() = default;
  // Delivers a message sent to the proxy; returns the remote window procedure's result.
  // `proxy` is the proxy's local handle.
  virtual LRESULT Send(HWND proxy, UINT message, WPARAM wParam, LPARAM lParam) = 0;
  // The process the window belongs to.
  virtual DWORD ProcessId() const = 0;
  // Makes the call in the window's process; FALSE when it cannot reach the window.
  virtual BOOL Call(RemoteWindowCall call, int argument) = 0;
};

// The RemoteWindow behind a proxy handle; null for a window of this process or no window.
std::shared_ptr<RemoteWindow> RemoteWindowOf(HWND hwnd);

// Enters a remote window into the handle table and returns its local handle.
HWND RegisterRemoteWindow(std::shared_ptr<RemoteWindow> remote);
// Removes a proxy (its process went away).
void UnregisterRemoteWindow(HWND proxy);

// Finds a top-level window of this process by class name and/or caption (either may be null), as FindWindow.
HWND FindLocalTopLevelWindow(LPCSTR className, LPCSTR caption);

// Implemented by the cross-process layer: asks the other processes of this user for a top-level window;
// returns a proxy handle, or null.
HWND FindRemoteTopLevelWindow(LPCSTR className, LPCSTR caption);
// Implemented by the cross-process layer: the top-level windows of the other processes of this user that are
// reachable, as proxy handles, each process's in its z-order.
std::vector<HWND> RemoteTopLevelWindows();

// A descriptor that the owner thread of a window serves while it waits for messages: a connection of another
// process whose requests go to that thread's windows, so that they are read and handled on that thread as
// other threads' sends are, without a thread in between.
class WatchedDescriptor {
 public:
  virtual ~WatchedDescriptor() = default;
  virtual int Fd() const = 0;
  // On the owner thread, when the descriptor is readable or closed.  It is not watched while this runs (so a
  // nested wait does not serve it again); it may end its watch with StopWatching.
  virtual void OnReadable() = 0;
  // The owner thread ended with the descriptor still watched; called once, on that thread.
  virtual void OnOwnerEnded() = 0;
};

// Hands `watched` to the thread that owns `window`.  False when no living thread of this process owns it.
bool WatchOnOwnerThread(HWND window, std::shared_ptr<WatchedDescriptor> watched);
// On the owner thread: the descriptor is no longer watched.
void StopWatching(const WatchedDescriptor& watched);

// Blocks the calling thread until `fd` is readable or `timeoutMs` (real time, -1 for none) passes, while it
// goes on handling messages that other threads send to the calling thread's windows (the rule for a thread
// that waits in SendMessage).  Returns true when `fd` is readable.
bool WaitReadableHandlingSends(int fd, int timeoutMs);

}  // namespace win::detail
