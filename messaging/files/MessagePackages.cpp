// Received message packages: a page with its pictures in one bundle, unpacked and delivered as a message.
//
// Each kind of package is written to a package file of its folder under the user settings folder, unpacked
// there (files/MessagePackage.h) and removed, whether or not it could be unpacked:
//   a contact's         "Orvik\<user id>\QQSendall.qtemp"
//   a chat room's       "Chat\接收的文件\ChatSendall.qtemp"
//   a room's            "Chat\<room code>\MyChatall.ctemp"
//   a department's      "Chat\Dep<department>\接收的文件\<the package's own name>"
// A user id, room code or department becomes a folder only as a plain file name, so no package leaves the
// settings folder; the department's package, named by the sender, never replaces a file.  Whatever its kind, a
// package is passed on to a department list only when its sender is a colleague: a contact of the user's own
// groups, not a stranger.
#include <algorithm>
#include <vector>

#include "core/LocalFiles.h"
#include "core/ZylQorQQResource.h"
#include "files/MessagePackage.h"
#include "panel/KivCtrlView.h"
#include "panel/PeerSupport.h"
#include "session/DisplayLock.h"
#include "session/FileEvent.h"
#include "win/path.h"
#include "zylfc/ZylDataChannelCtrl.h"

using murmelo::kContactsFolder;
using murmelo::kReceivedFilesFolder;
using murmelo::kSettingsFileKind;

namespace {

constexpr char kChatFolder[] = "Chat\\";
constexpr char kDepartmentPrefix[] = "Dep";
constexpr char kContactPackage[] = "QQSendall.qtemp";
constexpr char kChatRoomPackage[] = "ChatSendall.qtemp";
constexpr char kRoomPackage[] = "MyChatall.ctemp";

// The user settings folder, ending in a separator; empty without the resource object or before the login.
CString UserSettingsFolder() {
  const CZylQorQQResource* resource = CZylQorQQResource::GetResource();
  return resource ? resource->m_strUserSetPath : CString();
}

// Makes the folder when it is missing; false when there is none afterwards.
bool MakeFolder(const CString& folder) {
  return ::CreateDirectoryA(folder, nullptr) || ::GetFileAttributesA(folder) == FILE_ATTRIBUTE_DIRECTORY;
}

// The folder "<parent><name>\", made; empty when the name is no plain file name or the folder can't be made.
CString MakeSubFolder(const CString& parent, const CString& name) {
  const CString folder = parent + name + "\\";
  return win::IsPlainFileName(name.GetString()) && MakeFolder(folder) ? folder : CString();
}

// The event's bytes become the package file, which is unpacked for the event's peer and then removed.
void UnpackEventPackage(CKivCtrlView& panel, const FILE_EVENT& event, const CString& packagePath) {
  if (event.pData && event.nLength > 0 &&
      CZylDataChannelCtrl::write_ZfcFile(packagePath, event.pData, -1, event.nLength, -1, 0, kSettingsFileKind, 0) == 1)
    panel.UnpackMessagePackage(event.strPeerAddress, packagePath);
  ::DeleteFileA(packagePath);
}

// A row of the user's own contacts: from the group tree or a custom group.  Presence and opening a conversation
// put an unknown user among the strangers, so any peer can get such a row; those rows, rows outside the
// groups and deleted rows don't count.
bool IsOwnContactRow(const FRIEND_INFO& row) {
  return row.nGroup >= 0 && row.nGroup != CKivCtrlView::kGroupStrangers && row.nDeleted != 1;
}

// Whether a row of the user's own contacts has the address.  Under the display lock.
bool IsColleagueAddress(CKivCtrlView& panel, const CString& address) {
  return std::ranges::any_of(panel.m_contacts.Rows(), [&address](const FRIEND_INFO& row) {
    return row.strNetAddress == address && IsOwnContactRow(row);
  });
}

// A department list passes the package on from the user's address, so only a colleague's package does.
// Anyone else's lists are dropped, and the drop is logged.
void PassOnDepartmentLists(CKivCtrlView& panel, const CString& senderAddress, const CString& packagePath,
                           const std::vector<CString>& lists) {
  if (lists.empty()) return;
  bool fromColleague = false;
  {
    CQQDisplayLock lock;
    fromColleague = IsColleagueAddress(panel, senderAddress);
  }
  if (fromColleague) {
    for (const CString& list : lists) panel.SendImagesToList(packagePath, list);
    return;
  }
  CString text;
  text.Format("Package %s from %s, who is no colleague: its department list is not passed on",
              murmelo::BareFileName(packagePath).GetString(), senderAddress.GetString());
  CZylDataChannelCtrl::SetDebugInfo(text);
}

}  // namespace

void CKivCtrlView::OnMessagePackage(FILE_EVENT* event) {
  if (!event) return;
  CString userId;
  {
    CQQDisplayLock lock;
    const FRIEND_INFO* contact = FindUserByAddress(event->strPeerAddress);
    if (!contact) return;
    userId = win::FieldText(contact->szUserID);
  }
  const CString settings = UserSettingsFolder();
  if (settings.IsEmpty()) return;
  MakeFolder(settings + kContactsFolder);
  const CString contactFolder = MakeSubFolder(settings + kContactsFolder, userId);
  if (contactFolder.IsEmpty()) return;
  MakeFolder(contactFolder + kReceivedFilesFolder);
  UnpackEventPackage(*this, *event, contactFolder + kContactPackage);
}

void CKivCtrlView::OnChatRoomPackage(FILE_EVENT* event) {
  const CString settings = UserSettingsFolder();
  if (!event || settings.IsEmpty()) return;
  const CString folder = settings + kChatFolder + kReceivedFilesFolder;
  MakeFolder(settings + kChatFolder);
  MakeFolder(folder);
  UnpackEventPackage(*this, *event, folder + kChatRoomPackage);
}

void CKivCtrlView::OnRoomPackage(FILE_EVENT* event) {
  const CString settings = UserSettingsFolder();
  const auto name = event ? murmelo::ReadChatPackageName(event->strFilePath) : std::nullopt;
  if (!name || settings.IsEmpty()) return;
  const CString chatFolder = settings + kChatFolder;
  MakeFolder(chatFolder);
  // A package without a room code goes to the chat folder itself.
  const CString roomFolder = name->code.IsEmpty() ? chatFolder : MakeSubFolder(chatFolder, name->code);
  if (!roomFolder.IsEmpty()) UnpackEventPackage(*this, *event, roomFolder + kRoomPackage);
}

void CKivCtrlView::OnDepartmentFile(FILE_EVENT* event) {
  const CString settings = UserSettingsFolder();
  const auto name = event ? murmelo::ReadChatPackageName(event->strFilePath) : std::nullopt;
  if (!name || settings.IsEmpty()) return;
  const CString chatFolder = settings + kChatFolder;
  MakeFolder(chatFolder);
  const CString departmentFolder = MakeSubFolder(chatFolder, kDepartmentPrefix + name->name);
  if (departmentFolder.IsEmpty()) return;
  const CString folder = departmentFolder + kReceivedFilesFolder;
  MakeFolder(folder);
  const CString packagePath = murmelo::UnusedFilePath(folder, murmelo::BareFileName(event->strFilePath));
  if (!packagePath.IsEmpty()) UnpackEventPackage(*this, *event, packagePath);
}

// The page goes to the peer's conversation when the peer is a contact, and a department list passes the
// package on only when the peer is a colleague.
void CKivCtrlView::UnpackMessagePackage(const CString& peerAddress, const CString& packagePath) {
  const auto package = murmelo::UnpackMessagePackageFile(packagePath, CZylQorQQResource::GetResource() != nullptr);
  if (!package) return;
  PassOnDepartmentLists(*this, peerAddress, packagePath, package->departmentLists);
  CQQDisplayLock lock;
  const FRIEND_INFO* contact = FindUserByAddress(peerAddress);
  if (!contact) return;
  QQMsg message = murmelo::peers::MessageFrom(*contact, murmelo::kMessagePlain, package->page);
  OnMessage(&message, 0);
}
