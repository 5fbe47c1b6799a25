// What the module's sources share about its files on disk.
#pragma once

#include <algorithm>

#include "win/cstring.h"
#include "win/path.h"

namespace murmelo {

// The kind the host's file store is told for the files the module writes.
inline constexpr char kSettingsFileKind[] = "设置文件";

// The conversations' folder in the user settings folder, and a conversation's folder of received files.
inline constexpr char kContactsFolder[] = "Orvik\\";
inline constexpr char kReceivedFilesFolder[] = "接收的文件\\";

inline bool FileExists(const CString& path) { return ::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

// The index of a path's last separator, '\' or '/'; -1 without one.
inline int LastSeparator(const CString& path) { return std::max(path.ReverseFind('\\'), path.ReverseFind('/')); }

}  // namespace murmelo
