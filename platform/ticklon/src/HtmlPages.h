// The module's own pages, loaded by CTicklonHtmlViewCtrl::LoadResourcePage.
#pragma once

#include <optional>
#include <string_view>

namespace ticklon {

// The markup (GBK) of the page named "view.htm", "edit.htm", "script.htm" or "note.htm" (ASCII case ignored), or nothing.
std::optional<std::string_view> ResourcePage(std::string_view name);

}  // namespace ticklon
