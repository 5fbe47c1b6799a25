// UTF-8 literals (u8"...") as the std::string the code takes.
#pragma once

#include <string>
#include <string_view>

namespace zyltest {

inline std::string Utf8(std::u8string_view text) { return std::string(text.begin(), text.end()); }

}  // namespace zyltest
