// What the host tells the foundation library about the client and the user, and the notices the modules
// show: the host's side of CZylDataChannelCtrl's information services.
//
// Folders are Windows paths (see win/path.h), such as "C:\ZylQor".  The user's folders follow one rule the
// modules rely on: the user's data folder (item 8) is the users' data folder (item 4), a backslash, the route
// and a backslash and the user id; the user's folder name (item 7) is "route\userid".
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"

class CQorNode;

namespace zylfc {

// Items of CZylDataChannelCtrl::GetZylQorSystemInformation.
constexpr int kSystemInfoClientHome = 1;
constexpr int kSystemInfoHostTime = 2;
constexpr int kSystemInfoTemplateFolder = 3;
constexpr int kSystemInfoUsersData = 4;
constexpr int kSystemInfoNoServerLogin = 5;
constexpr int kSystemInfoUserFolder = 7;
constexpr int kSystemInfoUserData = 8;
// The frame's colour scheme as a decimal number (4, 5, 6 or another), a host setting; "" until set.
constexpr int kSystemInfoColourScheme = 9;
// The folder of the workbook the live data output opens.
constexpr int kSystemInfoWorkbookFolder = 11;
constexpr int kSystemInfoHostActive = 12;
constexpr int kSystemInfoMessagingEnabled = 18;
// The logged-in user as the host knows him (SetOwnUser); each also fills the field at the out pointer.
constexpr int kSystemInfoOwnName = 0x1000;
constexpr int kSystemInfoOwnNickname = 0x1001;
constexpr int kSystemInfoOwnUserId = 0x1002;
constexpr int kSystemInfoOwnAccount = 0x1003;
constexpr int kSystemInfoOwnFace = 0x1004;

// The section of the user-definition settings in "<client home>\zylconfig\UserDef.ini".
inline constexpr char kUserDefSection[] = "ZylQor";

// Sets the text of an item; an empty text removes it.  Items 7 and 8 are set by SetUserFolders.
void SetSystemInformation(int item, std::string_view text);
// Sets the client home (item 1), the users' data folder (item 4) "<home>\users", the template folder (item
// 3, where template.ini lies) "<home>\zylconfig" and the workbook's folder (item 11) "<home>\zylconfig", and
// makes the host's folder "<home>\bin" the current folder (win/path.h), so a relative "..\zylconfig" is the
// client home's.  ResetHostInformation forgets the current folder again.
void SetClientHome(std::string_view windowsPath);
inline constexpr char kHostFolder[] = "bin";
// After login: the route and user id from the server give items 7 and 8, the route text (GetQorID) and the
// user's document folder (item 8).  Both come from outside, so each must be a plain name (win/path.h
// IsPlainFileName) and item 4 must be set; otherwise nothing changes and the result is false.
bool SetUserFolders(std::string_view route, std::string_view userId);
// Forgets the user's folders, route and document folder, and the own user (at logout).
void ClearUserFolders();

// The logged-in user's own data (GBK texts), which the host keeps for modules that open the user's document
// without a server login.
struct OwnUser {
  std::string name;
  std::string nickname;
  std::string userId;
  std::string account;
  std::int64_t face = 0;

  bool operator==(const OwnUser&) const = default;
};
// The own user of a login answer's "User" node: Name, UserAccount (the account, also the nickname, as the
// server sends no other), UserID, and Face read as an integer (leading blanks, a sign, digits; 0 without
// any; outside int: the nearest int).  Missing fields are empty.
OwnUser OwnUserOfLoginAnswer(const CQorNode& answer);
// Items 0x1000-0x1004 answer this user from now on, until ClearUserFolders.
void SetOwnUser(const OwnUser& user);
// The link to the platform's server went down (false) or came back (true); CZylResource::IsQorServiceOnline
// answers true while a user is logged in (SetOwnUser) and the link is up.  ClearUserFolders logs out.
void SetQorServiceOnline(bool online);
// The platform user's login flag (CZylResource::IsQorUserLogin): set by each login answer with a user
// (SetOwnUser), cleared by ClearUserFolders and when the server ends the user's login (false here) while the
// link may stay up.
void SetQorUserLogin(bool loggedIn);
void SetOemEdition(int edition);
// Forgets everything set above (tests, host shutdown).
void ResetHostInformation();

// A notice a module showed (CZylDataChannelCtrl::ShowSystemMessageInfo / ShowTrayMessageInfo).
struct HostNotice {
  enum class Kind { SystemMessage, Tray };
  Kind kind;
  std::string text;  // GBK
  HICON icon;
  HWND owner;
  UINT firstCommand;  // system message: first button's command; tray: the click's command
  std::string firstButton;
  UINT secondCommand;
  std::string secondButton;
};

// Every notice is kept, in order, until ClearNotices; a listener set by the host hears each one as it
// comes (on the thread that shows it).  From a log-off to the next login none is shown (EndUserSession).
std::vector<HostNotice> RecordedNotices();
void ClearNotices();
void SetNoticeListener(std::function<void(const HostNotice&)> listener);

}  // namespace zylfc
