// Files dropped on a window: the drop handle a window receives with WM_DROPFILES, read with DragQueryFile and
// DragQueryPoint and released with DragFinish, and win::DropFiles, which drops files as a user dragging them
// from a file manager would (tests and the runner).
//
// A window takes drops once DragAcceptFiles(hwnd, TRUE) set WS_EX_ACCEPTFILES on it.  A drop aimed at a window
// that does not take them goes to its nearest ancestor that does; none taking them, nothing is delivered.
// The receiver releases the handle with DragFinish; a handle it leaves is released when WM_DROPFILES returns, so
// a drop handle lives no longer than its message.  Any thread may read a handle; the message is sent on the
// calling thread, which must own the window.
#pragma once

#include <string>
#include <vector>

#include "win/window.h"

struct HDROP__;
using HDROP = HDROP__*;

constexpr UINT WM_DROPFILES = 0x0233;

// The count of files when iFile is 0xFFFFFFFF; otherwise the length of file iFile's path without its NUL,
// copied into lpszFile (cut to cch - 1 characters and NUL-terminated) when lpszFile is given.  0 for a handle
// that is not (or no longer) a drop, or an index past the last file.
UINT DragQueryFileA(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cch);
// The point of the drop in the client coordinates of the window it was delivered to; TRUE when it lies in
// its client area.
BOOL DragQueryPoint(HDROP hDrop, LPPOINT lppt);
void DragFinish(HDROP hDrop);
void DragAcceptFiles(HWND hWnd, BOOL fAccept);

namespace win {

// Drops the files (Windows paths, GBK) on the window at the point (its client coordinates); answers whether a
// window took the drop.
bool DropFiles(HWND hwnd, const std::vector<std::string>& windowsPaths, POINT clientPoint);

}  // namespace win
