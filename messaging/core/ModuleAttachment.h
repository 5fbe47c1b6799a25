// The module as a loaded library: its instance handle, its pictures and the icons it loads on attach.
//
// Attaching (loading the library) registers the module's numbered bitmaps and icons under its instance and
// loads seven icons; detaching (unloading) destroys those icons and withdraws the pictures.
#pragma once

#include "win/types.h"

namespace murmelo {

// The module's instance handle: the address the module is loaded at, as an instance handle is on Windows.
HINSTANCE ModuleInstance();

// One of the seven icons loaded on attach (kIconChatHistoryView ... kIconPanel3257 of ResourceIds.h); null
// for another number.
HICON ModuleIcon(UINT id);

}  // namespace murmelo
