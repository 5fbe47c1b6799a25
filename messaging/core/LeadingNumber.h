// Numbers in texts from the server and from other modules.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "win/cstring.h"

namespace murmelo {

// atoi's reading of a number (leading blanks, a sign, decimal digits up to the first other character; 0
// without digits), kept inside int.
inline int LeadingNumber(const CString& text) {
  const long value = std::strtol(text.GetString(), nullptr, 10);
  return static_cast<int>(std::clamp<long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace murmelo
