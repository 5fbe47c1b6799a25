// Base64 as MIME writes it, for the bytes the modules send inside their requests (pictures, icons).
// Any thread.
#pragma once

#include <cstddef>

#include "win/cstring.h"
#include "win/types.h"

namespace zylfc {

// The bytes in Base64 with the alphabet "A-Z a-z 0-9 + /", "=" padding and lines of 76 characters
// separated by CR LF (none after the last line).  Empty for no bytes.
CString Base64EncodeLines(const BYTE* data, std::size_t length);

}  // namespace zylfc
