// Text that XML 1.0 can carry.
#pragma once

#include <string>
#include <string_view>

namespace zylxml {

// Whether the text is well-formed UTF-8 made only of characters XML 1.0 allows: tab, line feed and carriage
// return are its only control characters, and U+FFFE, U+FFFF and the surrogate halves have no place in it.
// Well-formed means no stray or missing continuation byte, no overlong form, nothing beyond U+10FFFF.
bool IsXmlText(std::string_view utf8);

// Text escaped for element content or a double-quoted attribute: & < > " as entities, and tab, line feed and
// carriage return as character references (a parser would otherwise fold a carriage return into a line
// feed, and all three into spaces in an attribute).  Other characters are copied as they are.
std::string EscapeXmlText(std::string_view text);

}  // namespace zylxml
