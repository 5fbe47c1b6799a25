// Numbers of the module's icons and bitmaps.  The pictures are generated and registered under the module's
// instance (g_hModuleInstance) when the module is attached (core/ModuleAttachment.cpp).
#pragma once

#include "win/types.h"

namespace postwick {

constexpr UINT kIconModule = 2009;          // the module icon (g_hModuleIcon), also the dock view's
constexpr UINT kIconAttachment = 2010;      // a mail with attachments
constexpr UINT kIconMailRead = 14001;
constexpr UINT kIconMailUnread = 14002;
constexpr int kModuleIconSize = 32;
constexpr int kListIconSize = 16;

// The mail list's search bar: one strip of kSearchBarImageCount images of 16 x 16, magenta transparent.
constexpr UINT kBitmapSearchBar = 2000;
constexpr int kSearchBarImageCount = 4;
constexpr int kSearchBarImageSize = 16;

}  // namespace postwick
