// Inside zylfc: the C strings callers hand over, of which null stands for the empty text, and numbers as the
// records of host calls write them.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "win/types.h"

namespace zylfc {

inline std::string Text(LPCSTR text) { return text ? text : ""; }

inline std::string_view View(LPCSTR text) { return text != nullptr ? std::string_view(text) : std::string_view(); }

inline std::string Hex(DWORD value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(value));
  return text;
}

}  // namespace zylfc
