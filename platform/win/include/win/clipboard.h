// Movable global memory and the clipboard, as a program hands text to other programs (copy) and takes it back
// (paste).
//
// Global memory: GlobalAlloc answers a handle (GMEM_FIXED: the block's address itself); GlobalLock gives the
// block's address and GlobalSize its size, for any handle GlobalAlloc gave and GlobalFree has not freed; an
// unknown handle gives null and 0.  Blocks are zero-filled with GMEM_ZEROINIT only.
//
// The clipboard is the process's (headless, nothing outside the process sees it).  One window at a time opens it
// (OpenClipboard; a null window opens it for the calling task), empties it and puts data on it by format;
// SetClipboardData takes the global block over (the clipboard frees it when it is emptied or replaced), so the
// caller must not free or use it after.  GetClipboardData answers the clipboard's own block, valid until the
// clipboard is emptied.  Setting or emptying needs the clipboard open; reading needs it open too, as on Windows.
// Any thread may use both; the clipboard's state is guarded.
#pragma once

#include "win/types.h"

using HGLOBAL = HANDLE;
using SIZE_T = std::size_t;

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

constexpr UINT CF_TEXT = 1;

HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes);
LPVOID GlobalLock(HGLOBAL hMem);
BOOL GlobalUnlock(HGLOBAL hMem);
SIZE_T GlobalSize(HGLOBAL hMem);
// Null when freed; the handle itself when it was no block.
HGLOBAL GlobalFree(HGLOBAL hMem);

BOOL OpenClipboard(HWND hWndNewOwner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
// The block on success (the clipboard owns it from then on), null when the clipboard is not open or the block
// is unknown.
HANDLE SetClipboardData(UINT uFormat, HANDLE hMem);
HANDLE GetClipboardData(UINT uFormat);
BOOL IsClipboardFormatAvailable(UINT format);
