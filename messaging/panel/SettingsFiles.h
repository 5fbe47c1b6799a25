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

// The Windows path of a file of the user data folder (fileName starts with its separator).
inline CString UserDataPath(LPCSTR fileName) {
  return CString(CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoUserData)) + fileName;
}

}  // namespace murmelo::panel
