// The external programs of the workbench's configured menu-bar buttons: a program that already runs is
// brought to the front instead of being started a second time.
//
// Program paths come only from the installation's own settings, never from a server.  A path is a Windows
// path (win/path.h) of an executable file; the process list is searched for a process whose program file is
// that path, ignoring case.  A program is started without a shell: its argv[0] is the program path, its
// other arguments are the arguments split by the Windows command-line rules, its current directory is its
// own folder.
//
// Owner thread only: the host's user-interface thread; the launcher is not re-entered.
#pragma once

#include "win/cstring.h"
#include "win/types.h"

// Activates the running instance of programPath, or starts it with arguments (null: none).  TRUE when an
// instance was found or the program was started; FALSE otherwise (nothing is reported).
BOOL RunOrActivateProgram(const char* programPath, const char* arguments);

// Splits path at its last backslash: directory is the text up to and including it, fileName the rest.  FALSE
// when there is no backslash or only one at position 0.
BOOL SplitProgramPath(const char* path, CString& directory, CString& fileName);

// The window enumeration's callback: shows and brings to the front the top-level window (restored when
// minimised) of the first window of process processId; FALSE once it did, to stop the enumeration.
BOOL ActivateProcessWindow(HWND window, LPARAM processId);

namespace dawnpad {

// The program path of a configured entry.  A path beginning with '.' lies under the client home: the home
// followed by the rest of the path after the dot, which must begin with a separator and have no ".."
// component, so that it stays inside the home; otherwise the result is "" (refused).  Other paths are taken
// as they are.
CString ResolveConfiguredProgramPath(const char* configuredPath, const char* clientHome);

}  // namespace dawnpad
