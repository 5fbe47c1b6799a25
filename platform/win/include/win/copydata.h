// Windows of other processes: the settings of the cross-process layer.
//
// A top-level window of another process of the same user is found with FindWindowA, and WM_COPYDATA sent to
// the handle it returns reaches that window: its procedure runs on the window's owner thread, with wParam a
// local handle for the sending window (so the receiver can answer the same way) and a copy of the data that
// is valid during the call.  The sender gets the receiver's result, or 0 when the other process went away.
//
// The processes meet in one folder private to the user, where each reachable process listens on a socket
// named after its process id ("<folder>/<pid>.sock").  The folder is, by precedence: the one given to
// SetCrossProcessFolder, the environment variable ZYL_WINDOWS_DIR, "$XDG_RUNTIME_DIR/zylwin",
// "/tmp/zylwin-<uid>".  It is created with mode 0700 when missing; a folder that belongs to another user, is
// open to other users or is a symbolic link is refused with a message on stderr, and then nothing crosses
// processes.  Only processes of the same user are served.
#pragma once

#include <string>
#include <string_view>

#include "win/types.h"

// The calling thread's last error.  SendMessageA sets ERROR_INVALID_WINDOW_HANDLE when the message could not
// reach the window: the handle is not a window, or the window of another process went away (its process
// ended, or it no longer has that window), which also ends the handle.  It leaves the last error alone when
// the message was delivered, so a sender that needs to know clears it first.
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
DWORD GetLastError();
void SetLastError(DWORD dwErrCode);

namespace win {

// The largest WM_COPYDATA payload (cbData) that crosses processes; a larger one is not sent and the send
// returns 0.
constexpr DWORD kMaxCrossProcessCopyDataBytes = 16u * 1024 * 1024;

// Makes this process reachable from the others: starts listening in the folder.  Servers call it when they
// start; the first cross-process send calls it too, so that answers find their way back.  Returns false
// when the folder is refused or the socket cannot be made (the reason goes to stderr).
bool EnableCrossProcessWindows();

// Stops listening and closes every connection to and from other processes.
void DisableCrossProcessWindows();

// The folder in use, resolved as described above (it is neither made nor checked here).
std::string CrossProcessFolder();

// Uses `folder` from now on; an empty one goes back to the default.  A listening process moves there.
void SetCrossProcessFolder(std::string_view folder);

// How long a cross-process send waits for the other process's answer; INFINITE (the default) waits as long
// as the other process lives.  A send that runs out of time returns 0.
void SetCrossProcessReplyTimeout(DWORD milliseconds);

}  // namespace win
