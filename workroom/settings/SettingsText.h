// The workroom settings' texts as they travel: the icon's hexadecimal bytes in the query answer, the CDATA
// sections of the save, the remark's line breaks, and the workroom ids that may name a local icon file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "win/cstring.h"

namespace atelion {

// The bytes of an "Icon" text made of hexadecimal digit pairs (either case); nothing for an empty text, an
// odd length or any other character.
std::optional<std::string> IconBytesOf(std::string_view hex);

// The text in CDATA sections: "<![CDATA[text]]>", a "]]>" inside it split between two sections so that every
// section stays whole and the text reads back the same.
CString CDataSections(std::string_view text);

// Every line feed not already after a carriage return turned into CR LF, as a multi-line box shows it.
CString WithCrLf(const CString& text);

// Whether a workroom id may name a local file: letters, digits, "_" and "-" only, not empty.
bool IsPlainWorkroomId(std::string_view id);

}  // namespace atelion
