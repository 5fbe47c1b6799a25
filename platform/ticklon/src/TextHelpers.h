// Inside ticklon: the ASCII character classes its readers of pages share, and the C strings callers hand over,
// of which null stands for the empty text.
#pragma once

#include <string_view>

#include "win/gbk.h"
#include "win/types.h"

namespace ticklon {

using win::AsciiLower;

inline bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

inline std::string_view TextOf(LPCSTR text) { return text != nullptr ? std::string_view(text) : std::string_view(); }

}  // namespace ticklon
