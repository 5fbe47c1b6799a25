// Percent-encoding of the values that go into a forum address's query.
#pragma once

#include "win/cstring.h"

namespace murmelo {

// Every byte of text except ASCII letters, digits and "-_.~" as "%HH" (upper-case hexadecimal), so a value
// can neither end its parameter nor add another; GBK text is encoded byte by byte.
CString EncodeUrlComponent(const CString& text);

}  // namespace murmelo
