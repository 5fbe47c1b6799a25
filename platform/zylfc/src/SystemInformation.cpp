/*
 * Holds one process-wide state about the host, its folders and its user, and answers the platform
 * classes' queries from it. Setters store texts under item numbers, and one mutex guards them
 * together with the login flags and the recorded notices. Text getters return pointers into that
 * state, which last until the text is next changed or removed; numbers go through a per-thread
 * copy. SetUserFolders builds on the users folder that SetClientHome stores, so the client home
 * comes first. The UserDef functions find their ini file through the same client home.
 */
#include "zylfc/SystemInformation.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <mutex>

#include "CallerTexts.h"
#include "win/clock.h"
#include "win/cstring.h"
#include "win/path.h"
#include "win/profile.h"
#include "win/textfield.h"
#include "zylfc/HostRegistrations.h"
#include "zylfc/QorNode.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfc/ZylResource.h"

namespace zylfc {
namespace {

struct HostInformation {
  std::mutex mutex;
  std::map<int, std::string> items;
  std::string route;
  std::string documentPath;
  int oemEdition = 0;
  std::int64_t ownFace = 0;  // the own user's texts are items
  bool loggedIn = false;      // a server's login answer gave the own user
  bool linkUp = true;
  bool userLogin = false;     // the platform user's login flag
  std::vector<HostNotice> notices;
  std::function<void(const HostNotice&)> noticeListener;
};

HostInformation& TheInformation() {
  static HostInformation* state = new HostInformation;  // reached from module libraries unloading at any time
  return *state;
}

bool IsFlagItem(int item) {
  return item == kSystemInfoNoServerLogin || item == kSystemInfoHostActive || item == kSystemInfoMessagingEnabled;
}

// Takes the whole range between the two ids, so any id numbered between them is treated as an
// own-user text, and its query writes to a CString.
bool IsOwnUserText(int item) { return item >= kSystemInfoOwnName && item <= kSystemInfoOwnAccount; }

// Items whose value is a number point to the calling thread's copy of it, valid until its next call.
LPCSTR PointToCopy(std::int64_t value) {
  // The host time and the own face share this slot, so on one thread asking for one overwrites the
  // other.
  thread_local std::int64_t copy;
  copy = value;
  return reinterpret_cast<LPCSTR>(&copy);
}

// atoi's reading of a number, kept inside int.
int LeadingInt(const CString& text) {
  // strtoll stops at the first character that isn't a digit and the clamp keeps the result in
  // range: "12ab" gives 12, "99999999999" gives 2147483647 and a text without a number gives 0.
  const long long value = std::strtoll(text.GetString(), nullptr, 10);
  return static_cast<int>(
      std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Callers hold the lock.
void SetItem(HostInformation& host, int item, std::string_view text) {
  // An empty text removes the item, so unset and empty are one state, and a text query answers ""
  // for both.
  if (text.empty())
    host.items.erase(item);
  else
    host.items[item] = std::string(text);
}

void SetOwnUserItems(HostInformation& host, const OwnUser& user) {
  SetItem(host, kSystemInfoOwnName, user.name);
  SetItem(host, kSystemInfoOwnNickname, user.nickname);
  SetItem(host, kSystemInfoOwnUserId, user.userId);
  SetItem(host, kSystemInfoOwnAccount, user.account);
  host.ownFace = user.face;
}

// An empty result means that no client home is set, and callers treat it as having no file. The
// query takes the state's lock, which isn't recursive, so this must not be called with the lock
// held.
std::string UserDefFile() {
  std::string home = CZylDataChannelCtrl::GetZylQorSystemInformation(kSystemInfoClientHome);
  return home.empty() ? home : home + "\\zylconfig\\UserDef.ini";
}

void Record(HostNotice notice) {
  if (UserSessionEnded()) return;
  HostInformation& host = TheInformation();
  std::function<void(const HostNotice&)> listener;
  {
    std::lock_guard lock(host.mutex);
    host.notices.push_back(notice);
    // The listener is copied under the lock and called after its release. It can therefore call
    // functions such as RecordedNotices, which would deadlock if the lock were still held.
    listener = host.noticeListener;
  }
  if (listener) listener(notice);
}

}  // namespace

void SetSystemInformation(int item, std::string_view text) {
  HostInformation& host = TheInformation();
  std::lock_guard lock(host.mutex);
  SetItem(host, item, text);
}

void SetClientHome(std::string_view windowsPath) {
  HostInformation& host = TheInformation();
  std::lock_guard lock(host.mutex);
  SetItem(host, kSystemInfoClientHome, windowsPath);
  const auto under = [windowsPath](std::string_view folder) {
    return windowsPath.empty() ? std::string() : std::string(windowsPath) + "\\" + std::string(folder);
  };
  SetItem(host, kSystemInfoUsersData, under("users"));
  SetItem(host, kSystemInfoTemplateFolder, under("zylconfig"));
  SetItem(host, kSystemInfoWorkbookFolder, under("zylconfig"));
  win::SetCurrentFolder(under(kHostFolder));
}

bool SetUserFolders(std::string_view route, std::string_view userId) {
  // Both parts become folder names, so each must be a plain file name. A refusal here or a missing
  // users folder returns false before anything is stored.
  if (!win::IsPlainFileName(route) || !win::IsPlainFileName(userId)) return false;
  HostInformation& host = TheInformation();
  std::lock_guard lock(host.mutex);
  auto usersData = host.items.find(kSystemInfoUsersData);
  if (usersData == host.items.end()) return false;
  const std::string userFolder = std::string(route) + "\\" + std::string(userId);
  SetItem(host, kSystemInfoUserFolder, userFolder);
  SetItem(host, kSystemInfoUserData, usersData->second + "\\" + userFolder);
  host.route = route;
  host.documentPath = host.items[kSystemInfoUserData];
  return true;
}

// Forgets the user along with the folders, so the login flags drop too. The client home, its
// derived folders and the state of the link stay.
void ClearUserFolders() {
  HostInformation& host = TheInformation();
  std::lock_guard lock(host.mutex);
  host.items.erase(kSystemInfoUserFolder);
  host.items.erase(kSystemInfoUserData);
  host.route.clear();
  host.documentPath.clear();
  SetOwnUserItems(host, OwnUser{});
  host.loggedIn = false;
  host.userLogin = false;
}

OwnUser OwnUserOfLoginAnswer(const CQorNode& answer) {
  const CString account = answer.GetValue("User/UserAccount");
  // The account fills two fields of the result. A face that is missing or not a number becomes 0
  // through LeadingInt.
  return {answer.GetValue("User/Name").GetString(), account.GetString(), answer.GetValue("User/UserID").GetString(),
          account.GetString(), LeadingInt(answer.GetValue("User/Face"))};
}

void SetOwnUser(const OwnUser& user) {
  HostInformation& host = TheInformation();
  std::lock_guard lock(host.mutex);
  SetOwnUserItems(host, user);
  host.loggedIn = true;
  // A login proves that the link works, so an earlier offline mark is lifted; otherwise
  // IsQorServiceOnline would keep answering FALSE.
  host.linkUp = true;
  host.userLogin = true;
}

void SetQorServiceOnline(bool online) {
  HostInformation& host = TheInformation();
  std::lock_guard lock(host.mutex);
  // Going online isn't enough for IsQorServiceOnline, which also needs the own user from
  // SetOwnUser.
  host.linkUp = online;
}

void SetQorUserLogin(bool loggedIn) {
  HostInformation& host = TheInformation();
  std::lock_guard lock(host.mutex);
  host.userLogin = loggedIn;
}

void SetOemEdition(int edition) {
  HostInformation& host = TheInformation();
  std::lock_guard lock(host.mutex);
  host.oemEdition = edition;
}

void ResetHostInformation() {
  HostInformation& host = TheInformation();
  std::lock_guard lock(host.mutex);
  // Notices and the listener aren't part of the reset; ClearNotices and SetNoticeListener handle
  // those.
  host.items.clear();
  win::SetCurrentFolder({});
  host.route.clear();
  host.documentPath.clear();
  host.oemEdition = 0;
  host.ownFace = 0;
  host.loggedIn = false;
  host.linkUp = true;
  host.userLogin = false;
}

std::vector<HostNotice> RecordedNotices() {
  HostInformation& host = TheInformation();
  std::lock_guard lock(host.mutex);
  return host.notices;
}

void ClearNotices() {
  HostInformation& host = TheInformation();
  std::lock_guard lock(host.mutex);
  host.notices.clear();
}

void SetNoticeListener(std::function<void(const HostNotice&)> listener) {
  HostInformation& host = TheInformation();
  std::lock_guard lock(host.mutex);
  // A notice that another thread is just passing on holds its own copy, so the old listener may
  // still be called once after this returns.
  host.noticeListener = std::move(listener);
}

}  // namespace zylfc

BOOL CZylResource::IsQorServiceOnline() {
  zylfc::HostInformation& host = zylfc::TheInformation();
  std::lock_guard lock(host.mutex);
  return host.loggedIn && host.linkUp ? TRUE : FALSE;
}

BOOL CZylResource::IsQorUserLogin() {
  zylfc::HostInformation& host = zylfc::TheInformation();
  std::lock_guard lock(host.mutex);
  return host.userLogin ? TRUE : FALSE;
}

LPCSTR CZylDataChannelCtrl::GetZylQorSystemInformation(int item, int, LPARAM out) {
  // Needs nothing from the shared state, so it is answered before the lock is taken. The returned
  // pointer leads to a 64-bit number, not to text.
  if (item == zylfc::kSystemInfoHostTime) return zylfc::PointToCopy(win::CurrentClock().TimeOfDay());
  zylfc::HostInformation& host = zylfc::TheInformation();
  std::lock_guard lock(host.mutex);
  if (item == zylfc::kSystemInfoOwnFace) {
    // For this item the out parameter must point to a 64-bit integer, while the own-user texts
    // below need a CString there.
    if (out) *reinterpret_cast<std::int64_t*>(out) = host.ownFace;
    return zylfc::PointToCopy(host.ownFace);
  }
  auto found = host.items.find(item);
  // A flag is on when its text is stored and isn't "0". The answer is "1" or null, so callers test
  // the pointer itself; an unset text item gives "" instead.
  if (zylfc::IsFlagItem(item)) return found != host.items.end() && found->second != "0" ? "1" : nullptr;
  const LPCSTR text = found != host.items.end() ? found->second.c_str() : "";
  // Other text items ignore the out parameter, so passing one for them leaves the target
  // unchanged.
  if (out && zylfc::IsOwnUserText(item)) *reinterpret_cast<CString*>(out) = text;
  return text;
}

LPCSTR CZylDataChannelCtrl::GetUserDocumentPath() {
  zylfc::HostInformation& host = zylfc::TheInformation();
  std::lock_guard lock(host.mutex);
  // The pointer leads into the shared state and holds until the user folders are next set, cleared
  // or reset; keep a copy for longer use.
  return host.documentPath.c_str();
}

LPCSTR CZylDataChannelCtrl::GetQorID() {
  zylfc::HostInformation& host = zylfc::TheInformation();
  std::lock_guard lock(host.mutex);
  return host.route.c_str();
}

int CZylDataChannelCtrl::GetQorOEM_Information(int item) {
  zylfc::HostInformation& host = zylfc::TheInformation();
  std::lock_guard lock(host.mutex);
  return item == 0 ? host.oemEdition : 0;
}

int CZylDataChannelCtrl::GetPrivateProfileInt_UserDef(LPCSTR key, int defaultValue) {
  const std::string file = zylfc::UserDefFile();
  if (file.empty() || !key) return defaultValue;
  return static_cast<int>(GetPrivateProfileIntA(zylfc::kUserDefSection, key, defaultValue, file.c_str()));
}

DWORD CZylDataChannelCtrl::GetPrivateProfileString_UserDef(LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size) {
  const std::string file = zylfc::UserDefFile();
  if (file.empty() || !key) {
    if (!buffer || size == 0) return 0;
    // Without a file or key the default is still delivered through the buffer, so the caller
    // needn't tell this case from a missing entry.
    return static_cast<DWORD>(win::CopyToField(buffer, size, zylfc::Text(defaultValue)));
  }
  return GetPrivateProfileStringA(zylfc::kUserDefSection, key, defaultValue, buffer, size, file.c_str());
}

BOOL CZylDataChannelCtrl::WritePrivateProfileString_UserDef(LPCSTR key, LPCSTR value) {
  const std::string file = zylfc::UserDefFile();
  if (file.empty() || !key) return FALSE;
  return WritePrivateProfileStringA(zylfc::kUserDefSection, key, value, file.c_str());
}

void CZylDataChannelCtrl::ShowSystemMessageInfo(LPCSTR text, HICON icon, HWND owner, UINT firstCommand,
                                                LPCSTR firstButton, UINT secondCommand, LPCSTR secondButton) {
  zylfc::Record({zylfc::HostNotice::Kind::SystemMessage, zylfc::Text(text), icon, owner, firstCommand,
                 zylfc::Text(firstButton), secondCommand, zylfc::Text(secondButton)});
}

void CZylDataChannelCtrl::ShowTrayMessageInfo(LPCSTR text, HICON icon, HWND owner, UINT command, int, UINT, int) {
  // A tray notice has one command and no buttons, so the button texts stay empty and the second
  // command is 0.
  zylfc::Record({zylfc::HostNotice::Kind::Tray, zylfc::Text(text), icon, owner, command, "", 0, ""});
}

CString CZylDataChannelCtrl::GetUserDisplayName() { return GetZylQorSystemInformation(zylfc::kSystemInfoOwnName); }

CString CZylDataChannelCtrl::GetUserLoginName() { return GetZylQorSystemInformation(zylfc::kSystemInfoOwnAccount); }

int CZylDataChannelCtrl::GetUserType() {
  // Text items are never answered with null, so the first character can be read directly. No own
  // user id means type 0.
  if (!*GetZylQorSystemInformation(zylfc::kSystemInfoOwnUserId)) return 0;
  // This item is a flag and comes back as null or "1", so the pointer decides: -1 for a user
  // without a server login, 1 otherwise.
  return GetZylQorSystemInformation(zylfc::kSystemInfoNoServerLogin) ? -1 : 1;
}
