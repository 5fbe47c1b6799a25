// The panel's per-user files in the user data folder (host information 8).
#pragma once

#include "win/cstring.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylDataChannelCtrl.h"

namespace murmelo::panel {

inline constexpr char kQuickRepliesFile[] = "\\QReply.Qik";
inline constexpr char kRecentContactsFile[] = "\\QUList.Qik";
inline constexpr char kNewUserListFile[] = "\\NewUserList.txt";
inline constexpr char kSaveDataFile[] = "\\qqQuick.Qik";
inline constexpr char kConfigFile[] = "\\kivconfig.ini";
// Sections of the settings file: the user's options, and the notes on contacts by user id.
inline constexpr char kConfigSection[] = "ConfigInfo";
inline constexpr char kNotesSection[] = "UserConfigInfo";

// The Windows path of a file of the user data folder (fileName starts with its separator).
inline CString UserDataPath(LPCSTR fileName) {
  return CString(CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoUserData)) + fileName;
}

}  // namespace murmelo::panel
