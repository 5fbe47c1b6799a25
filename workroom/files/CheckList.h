// The workroom's file area beyond its dialog: the update check list "needchkfile.xml" (the names of the files
// that clients check for updates), the size and download name a file row shows or proposes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "win/cstring.h"

namespace atelion {

inline constexpr char kCheckListFileName[] = "needchkfile.xml";

// The stored bytes of the check list: the declaration, "<Files>", one "<File>name</File>" per name in order,
// "</Files>", no line breaks, then one zero byte.  The names stay GBK although the declaration names UTF-8:
// the clients read the file so.  & < > " ' are written as entities.
std::string CheckListFileBytes(const std::vector<CString>& names);

// The names of a stored check list (outside text): the bytes up to the first zero byte read as GBK, the
// declaration ignored, one name per "File" child of the root "Files".  Malformed text, a document type
// declaration or another root gives no names; nothing outside the text is ever read.
std::vector<CString> ReadCheckList(std::string_view stored);

// A file size as the list shows it: whole kilobytes with "K" from 1024 bytes on, else the bytes.
CString FileSizeText(std::int64_t bytes);

// The local name a download proposes for a server file name: its last part, without any folder, drive or
// "." / ".." part (empty then).
CString DownloadFileName(const CString& serverName);

}  // namespace atelion
