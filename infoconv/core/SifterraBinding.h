// The work of the module's entry functions (module/SifterraModule.cpp): the registered name, the module icon,
// the resource class "Sifterra" registered as 4033 and, for the workbench's start page, again as 4035 with
// the start view.  Each out pointer may be null.
//
// Host's user-interface thread, in the order the host calls the entry functions.
#pragma once

#include "win/gdi.h"
#include "win/runtime_class.h"
#include "win/types.h"

namespace sifterra {

// GetResourceName_DLL: "Sifterra" with its NUL (the host's buffer has room), flag 1.
int BindName(char* name, int* flag);
// InitilizeResource_DLL: loads the module icon (kept until ReleaseIcon) and registers the resource class.
int BindResource(HICON* icon);
// InitilizeStartPage_DLL: an icon and the start picture of the module's own, the product text, the resource
// class again and the start view; no studio view.
int BindStartPage(HICON* icon, HBITMAP* bitmap, char* productText, CRuntimeClass** startView,
                  CRuntimeClass** studioView);
// ReleaseResource_DLL: destroys the module icon, when one was loaded.
int ReleaseIcon();

}  // namespace sifterra
