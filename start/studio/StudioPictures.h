// The studio view's pictures: the header strip, the "用户详细资料" button and the four menu-bar buttons.  They
// are drawn here, at the sizes the view expects, and registered under the module's instance when the module
// is attached (core/ModuleAttachment.cpp calls RegisterStudioPictures).
#pragma once

#include "win/bitmap.h"

namespace dawnpad {

// The header strip (kBitmapHeader, 679 x 160): four 40-pixel bands, one per frame colour scheme.  Columns 480
// to 659 of each band repeat seamlessly when laid side by side, so the view tiles them to wider windows.
win::Picture StudioHeaderPicture();
// The user-details button (kBitmapUserButton, 86 x 57): three 19-pixel bands, one per colour scheme.
win::Picture StudioUserButtonPicture();
// A menu-bar button (49 x 42): the normal face above, the pressed face below, 21 pixels each.
win::Picture StudioMenuBarButtonPicture(UINT id);

void RegisterStudioPictures(HINSTANCE module);

}  // namespace dawnpad
