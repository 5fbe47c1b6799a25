// One contact row of the messaging session's contact table.
//
// The mail and marquee modules read the table in place through the resource-data channel, so the field
// order, the names and the fixed-width user id are an interface between modules of one process.  The texts
// are the class library's strings: a reader in another module may read them but never keeps or frees them.
// Walk a table by sizeof(FRIEND_INFO); its size is not the 96 bytes of the 32-bit layout.
#pragma once

#include <cstddef>

#include "win/cstring.h"
#include "win/types.h"

// Presence of a contact (nStatus).
constexpr int kFriendOnline = 0;
constexpr int kFriendOffline = 1;
constexpr int kFriendAway = 2;
constexpr int kFriendHidden = 3;

// nRights: the user is shown in the tree.
constexpr int kFriendRightShown = 0x20;

// dwOptions bits.
constexpr DWORD kFriendOptionBlocked = 0x20;           // messages from the contact are dropped
constexpr DWORD kFriendOptionOwnOnlineSound = 0x10;    // play strOnlineSound when the contact comes online
constexpr DWORD kFriendOptionOfflineSound = 0x8;       // play strOfflineSound when the contact goes offline
constexpr DWORD kFriendOptionSendGreeting = 0x1;       // greet the contact with strOnlineGreeting when it comes online
constexpr DWORD kFriendOptionGreetByMessage = 0x40;    // greet it by a message rather than a notice

// Profile texts of the server's user records: strSex, and the "yyyy-mm-dd" that strBirthday keeps of a date.
inline constexpr char kMaleSex[] = "男";
inline constexpr char kFemaleSex[] = "女";
constexpr std::size_t kBirthdayLength = 10;

// The user id field holds at most 15 bytes and its NUL.
constexpr int kUserIdFieldSize = 16;

struct FRIEND_INFO {
  int nGroup = 0;    // row of the server group in the group table, or the number of the custom contact group
  int nStatus = kFriendOffline;
  int nFace = 0;     // 0-84; 85 = custom picture
  int nRights = 0;
  int nListed = 0;   // 1 while listed in the current contact list
  int nRestored = 0; // 1 in a row restored from the saved copy of the table
  int nDeleted = 0;  // 1: marked deleted, treated like a stranger
  int nDirectLink = 0;
  char szUserID[kUserIdFieldSize] = {};  // the key other modules index the table by
  CString strNickname;
  CString strNetAddress;  // address of the contact's current session; empty while unknown
  CString strAccount;
  CString strSex;
  CString strBirthday;
  CString strJob;
  CString strOnlineGreeting;
  CString strOfflineGreeting;
  CString strOnlineSound;
  CString strOfflineSound;
  CString strMessageSound;
  DWORD dwOptions = 0;
};
