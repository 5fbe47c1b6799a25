// Received message packages: a bundle of files (zylfc/ZylFileCombinate.h) holding a message page and the
// pictures and files it refers to, unpacked beside the bundle.
//
// The entries are named by whoever made the bundle, so a name only ever chooses a plain file name inside the
// bundle's folder (its part after the last separator, win/path.h IsPlainFileName), and an unpacked entry never
// replaces a file that is there already: it gets the first free name "name(1).ext", "name(2).ext", ..., and
// the page refers to the file actually written.
//
// Threads: any; the functions touch only the files they are given.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "win/cstring.h"

namespace murmelo {

// The page's entry: its name ends, compared in lower case, in this.
inline constexpr char kMessagePageSuffix[] = "qqsendtemp.htm";
// The bare name of a department's address list.
inline constexpr char kDepartmentListName[] = "depmsglist.lst";

// The part of a path after its last '\' or '/'.
CString BareFileName(const CString& path);
// The part of a path up to and including its last '\' or '/'; empty when it has none.
CString FolderOfPath(const CString& path);

// How a page refers to an entry: its stored name with every "%20" written "%2520", then every blank "%20".
CString PageReference(const CString& storedName);

// The path in folder (ending in a separator) for a new file of that name that names no existing file: the
// name itself, else the name with "(1)", "(2)", ... before its extension.  Empty when the name is no plain
// file name or no number up to kMaxNameNumber is free.
inline constexpr int kMaxNameNumber = 999;
CString UnusedFilePath(const CString& folder, const CString& name);

// The page with every reference (first of a pair) replaced by its file (second), in one pass from the start:
// at each character the longest reference found there is replaced, and a file put in is never looked at
// again, so a reference that lies inside another's file name can't spoil it.
using PageReplacement = std::pair<CString, CString>;
CString RewritePage(const CString& page, const std::vector<PageReplacement>& replacements);

// A chat room's or department's package is named "<prefix><code>$<name>.<ext>": the code runs from
// position kChatCodePosition of the name part up to the first "$" (empty when the "$" comes before it) and
// the room's or department's name follows the "$".
inline constexpr int kChatCodePosition = 9;
struct ChatPackageName {
  CString code;
  CString name;
};
// nullopt when the name part of the path has no "$" or starts with it.
std::optional<ChatPackageName> ReadChatPackageName(const CString& packagePath);

struct UnpackedPackage {
  CString page;                          // with its references rewritten; empty when there is no page
  std::vector<CString> departmentLists;  // the texts of the department lists taken out of the bundle
};
// Unpacks the bundle at packagePath.  With extractEntries every entry that is neither the page nor a
// department list is written beside the bundle (an entry whose name is no plain file name, or that can't be
// written, is skipped), and each department list is taken out of the bundle, which is written back without
// it.  nullopt when the bundle can't be opened or an entry can't be read; files written stay.
std::optional<UnpackedPackage> UnpackMessagePackageFile(const CString& packagePath, bool extractEntries);

}  // namespace murmelo
