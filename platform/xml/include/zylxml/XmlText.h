// Text that XML 1.0 can carry.
#pragma once

#include <string_view>

namespace zylxml {

// Whether the text is well-formed UTF-8 made only of characters XML 1.0 allows: tab, line feed and carriage
// return are its only control characters, and U+FFFE, U+FFFF and the surrogate halves have no place in it.
// Well-formed means no stray or missing continuation byte, no overlong form, nothing beyond U+10FFFF.
bool IsXmlText(std::string_view utf8);

}  // namespace zylxml
