// The user details dialog of CZylQorQQBaseFunction::ShowUserInfoDlg: the texts it shows and edits, and the
// numbers by which scripts and tests reach it.
#pragma once

#include "win/cstring.h"

// A user's details as the dialog takes them.  The first six are shown read-only; the greetings and sounds
// can be edited, and OK writes them back.
struct USER_INFO_FIELDS {
  CString strNickname;
  CString strAccount;
  CString strUserID;
  CString strSex;
  CString strBirthday;
  CString strJob;

  CString strOnlineGreeting;
  CString strOfflineGreeting;
  CString strOnlineSound;
  CString strOfflineSound;
  CString strMessageSound;
};

// The dialog's template number (of the messaging library's own resources) and its controls: one edit each.
namespace user_info_dlg {
constexpr unsigned kTemplateId = 5101;

constexpr int kNicknameEdit = 1001;
constexpr int kAccountEdit = 1002;
constexpr int kUserIdEdit = 1003;
constexpr int kSexEdit = 1004;
constexpr int kBirthdayEdit = 1005;
constexpr int kJobEdit = 1006;

constexpr int kOnlineGreetingEdit = 1011;
constexpr int kOfflineGreetingEdit = 1012;
constexpr int kOnlineSoundEdit = 1013;
constexpr int kOfflineSoundEdit = 1014;
constexpr int kMessageSoundEdit = 1015;
}  // namespace user_info_dlg
