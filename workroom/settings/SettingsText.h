// The workroom settings as they travel: read from "Workroom!Query" (the icon as hexadecimal digit pairs, the
// remark's line feeds), written to "Workroom!ModSettings" (the icon in Base64 lines), and the workroom ids that
// may name a local icon file.
//
// The node tree escapes every text it writes, so the remark and the icon go as the elements' values: the
// server reads exactly the text, with any "]]>" and the remark's CR LF in it, as a CDATA section would carry it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "win/cstring.h"

class CQorNode;

namespace atelion {

struct WorkroomSettings {
  CString name;
  CString remark;  // lines separated by CR LF, as the box shows them
  bool allowBrowse = false;
  CString servUserId;
  CString mainPath;
};

// The settings of the query answer's "Workroom" element, missing elements empty; the service person is kept
// when the answer names one, so a save does not clear it.
WorkroomSettings SettingsOf(const CQorNode& workroom);

// The "Workroom" element of a save in the server's order; name and remark trimmed; "Icon" only when there
// are icon bytes.
void AddSettingsElements(CQorNode& workroom, const CString& workroomId, const WorkroomSettings& settings,
                         const std::optional<std::string>& icon);

// The bytes of an "Icon" text made of hexadecimal digit pairs (either case); nothing for an empty text, an
// odd length or any other character.
std::optional<std::string> IconBytesOf(std::string_view hex);

// Every line feed not already after a carriage return turned into CR LF, as a multi-line box shows it.
CString WithCrLf(const CString& text);

// Whether a workroom id may name a local file: letters, digits, "_" and "-" only, not empty.
bool IsPlainWorkroomId(std::string_view id);

}  // namespace atelion
