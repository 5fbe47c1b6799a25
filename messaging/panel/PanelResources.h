// The main panel's numbered resources: the header strip's bands, the tool bar's images and the menus of the
// user list and the status.  Registered when the module is attached (core/ModuleAttachment.cpp).
#pragma once

#include "win/gdi_picture.h"
#include "win/types.h"

namespace murmelo {

void RegisterPanelResources(HINSTANCE module);

// The pictures registered (tests compare what the panel draws with them).
win::Picture HeaderBandsPicture();
win::Picture ToolBarPicture();

}  // namespace murmelo
