// Modules' HTML resources: pages a module carries by name (as "VIEW.HTM"), in UTF-8, which
// CTicklonHtmlViewCtrl::LoadFromResource shows from the module whose resources are current
// (AfxGetResourceHandle, zylfc/ZylResourceApp.h).  A module registers its pages when it is attached and
// withdraws them when it is detached.
//
// Safe from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "win/types.h"

namespace ticklon {

// Registers (or replaces) module's page name (ASCII case ignored at look-up).
void RegisterHtmlResource(HINSTANCE module, std::string_view name, std::string utf8Page);
// Forgets every page of module.
void UnregisterHtmlResources(HINSTANCE module);
// The page (UTF-8) of module named name, or nothing.
std::optional<std::string> FindHtmlResource(HINSTANCE module, std::string_view name);

}  // namespace ticklon
