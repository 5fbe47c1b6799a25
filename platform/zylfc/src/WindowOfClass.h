// Inside zylfc: windows made from a run-time class that a module names (a view, an archive, a dock window).
#pragma once

#include <memory>

#include "win/wnd.h"

namespace zylfc {

// Whether the class makes objects and they are windows.
bool IsCreatableWindowClass(const CRuntimeClass* windowClass);

// A new window of the class, created with the caption, style and place given; null when the class is not a
// creatable window class or the window cannot be created.
std::unique_ptr<CWnd> CreateWindowOfClass(CRuntimeClass* windowClass, LPCSTR caption, DWORD style,
                                          const RECT& rect, CWnd* parent, UINT id);

}  // namespace zylfc
