// Process handles in the kernel-object table (threads/sync.cpp), for win/process.h.
#pragma once

#include <sys/types.h>

#include "win/types.h"

namespace win::detail {

// A handle for the process; signalled once NoteProcessEnded(pid) ran or the process is gone.
HANDLE AddProcessObject(pid_t pid);
// The process a handle stands for; 0 for a handle of another kind or none.
pid_t ProcessOfHandle(HANDLE handle);
// Signals every handle of the process and wakes its waiters.
void NoteProcessEnded(pid_t pid);

}  // namespace win::detail
