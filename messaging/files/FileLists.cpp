// The file-transfer lists of the main panel: files offered to users, files arriving, peers' requests for
// offered files, and sending to every user of the active user list.
#include <sys/stat.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "core/TextGroups.h"
#include "core/Texts.h"
#include "files/DepartmentList.h"
#include "files/FileRequests.h"
#include "files/MessagePackage.h"
#include "files/ReceiveOffer.h"
#include "files/TransferRows.h"
#include "panel/KivCtrlView.h"
#include "session/DisplayLock.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "views/ZylQorQQListView.h"
#include "win/clock.h"
#include "win/path.h"
#include "win/window.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfc/ZylWnd.h"
#include "zylfclng/ZylFCLng.h"

using murmelo::FindSendRow;
using murmelo::ReceiveOffer;
using murmelo::SetRowText;
using murmelo::TransferList;
using murmelo::Word;

namespace {

// The message type of the answer to a request that is not served.
constexpr int kMessageRequestRefused = 9;
// SendQQMsg's flag for that answer, and for a text sent to the users of a list.
constexpr int kRefusalFlag = 1;
constexpr int kListTextFlag = 0;

// SendToListUsers' modes.
constexpr int kSendText = 0;
constexpr int kSendPictures = 1;


// The size of a local file, read from the file system without reading the file; nullopt when it is missing,
// unreadable or no plain file.
std::optional<std::int64_t> LocalFileSize(LPCSTR windowsPath) {
  struct stat status {};
  if (stat(win::MapPath(windowsPath).c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return static_cast<std::int64_t>(status.st_size);
}

// A send row: the file offered to the user of that account.
FILE_LIST_ITEM SendRow(const CString& path, const CString& account, std::int64_t size) {
  FILE_LIST_ITEM row;
  SetRowText(row.szLocalPath, path.GetString());
  SetRowText(row.szSize, CZylQorQQBaseFunction::FormatSize(size).GetString());
  SetRowText(row.szState, Word("等待接收").GetString());
  SetRowText(row.szPeer, account.GetString());
  murmelo::SetSenderPath(row, path.GetString());
  return row;
}

// A receive row: the file the peer (as the network names it) sends from peerPath, arriving at localPath.
FILE_LIST_ITEM ReceiveRow(const CString& peer, const CString& peerPath, const CString& localPath) {
  FILE_LIST_ITEM row;
  SetRowText(row.szLocalPath, localPath.GetString());
  SetRowText(row.szSize, "0");
  SetRowText(row.szState, Word("开始接收").GetString());
  SetRowText(row.szPeer, peer.GetString());
  murmelo::SetSenderPath(row, peerPath.GetString());
  return row;
}

// Whether the row's transfer is under way, so a second start of the same file is refused.
bool IsBeingReceived(const FILE_LIST_ITEM& row) {
  const std::string state = win::FieldText(row.szState);
  return state == Word("正在接收").GetString() || state == Word("开始接收").GetString();
}

// Lists the row in the receive list (null: there is none); OnReceiveFile's answer.
int ListReceivedFile(CZylWndFileDataList* list, const FILE_LIST_ITEM& row) {
  if (!list) return ReceiveOffer::kTaken;
  const int existing = murmelo::FindSameReceiveRow(*list, row);
  if (existing < 0) {
    list->InsertItem(row);
  } else {
    if (IsBeingReceived(*list->GetItemData(existing))) return ReceiveOffer::kRefused;
    list->SetItemData(existing, row);
  }
  return ReceiveOffer::kTaken;
}

// Starts sending the listed file the peer asked for, or answers why not (the reply text).
CString ServeFileRequest(CKivCtrlView& panel, CZylWndFileDataList& list, const CString& requesterAddress,
                         const CString& peer, const CString& path) {
  const int index = FindSendRow(list, peer, path);
  if (index < 0) return murmelo::NotListedReply(path);
  // The listed path, not the requester's spelling of it: only the file the user offered leaves.
  const CString listedPath = win::FieldText(list.GetItemData(index)->szLocalPath).c_str();
  const std::optional<std::int64_t> size = LocalFileSize(listedPath);
  if (!size) return murmelo::VanishedReply(path);
  const std::int64_t limit = murmelo::RequestSizeLimit(panel.CheckP2PLink(requesterAddress) != 0);
  if (*size > limit) {
    CZylDataChannelCtrl::ShowSystemMessageInfo(murmelo::OversizeNotice(limit));
    return murmelo::OversizeReply(path, limit);
  }
  panel.sendFile(requesterAddress, listedPath);
  return {};
}

// The user list of the active archive window: the view of a CZylWnd when it is the module's user list view.
CZylQorQQListView* ActiveUserListView(CWnd* activeArchive) {
  const auto* window = dynamic_cast<CZylWnd*>(activeArchive);
  return window ? dynamic_cast<CZylQorQQListView*>(window->GetZylWndView()) : nullptr;
}

// Calls visit(row) for every contact row an item of the list names by its item data, asking the item count
// again before each item; items naming no row are skipped.  The caller holds the display lock.
template <class Visit>
void ForEachListedContact(CKivCtrlView& panel, CZylQorQQListView& list, Visit visit) {
  for (int item = 0; item < list.GetItemCount(); ++item) {
    const DWORD_PTR data = list.GetItemData(item);
    if (data > static_cast<DWORD_PTR>(INT_MAX)) continue;
    if (FRIEND_INFO* row = panel.GetUser(static_cast<int>(data))) visit(*row);
  }
}

// The net addresses of the session's contacts.  The caller holds the display lock.
std::unordered_set<std::string> ContactAddresses(const CKivCtrlView& panel) {
  std::unordered_set<std::string> addresses;
  for (const FRIEND_INFO& row : panel.m_contacts.Rows())
    if (!row.strNetAddress.IsEmpty()) addresses.emplace(row.strNetAddress.GetString());
  return addresses;
}

}  // namespace

// ---- The send list ---------------------------------------------------------------------------------------------

void CKivCtrlView::AddSendFile(CString path, CString peer) {
  CZylWndFileDataList* list = TransferList(m_pWndSend);
  if (!list || FindSendRow(*list, peer, path) >= 0) return;
  const std::optional<std::int64_t> size = LocalFileSize(path);
  if (!size) return;
  list->InsertItem(SendRow(path, peer, *size));
}

void CKivCtrlView::CheckFileRequest(const CString& requesterAddress, const CString& peer, const CString& path) {
  CZylWndFileDataList* list = TransferList(m_pWndSend);
  if (!list) return;
  const CString reply = ServeFileRequest(*this, *list, requesterAddress, peer, path);
  if (reply.IsEmpty()) return;
  QQMsg answer;
  answer.nType = kMessageRequestRefused;
  answer.strNetAddress = requesterAddress;
  answer.strMessage = reply;
  SendQQMsg(answer, kRefusalFlag);
}

// ---- The receive list -------------------------------------------------------------------------------------------

int CKivCtrlView::OnReceiveFile(CString peer, CString peerPath, CString localPath) {
  // Without a window there is no receive tab.
  if (!m_hWnd) return ReceiveOffer::kTaken;
  const FILE_LIST_ITEM row = ReceiveRow(peer, peerPath, localPath);
  if (::GetWindowThreadProcessId(m_hWnd, nullptr) == ::GetCurrentThreadId())
    return ListReceivedFile(TransferList(m_pWndRecv), row);
  return ReceiveOffer::Ask(std::make_shared<ReceiveOffer>(row), m_hWnd, kMsgReceiveOffer,
                           [this] { return IsConnected(); });
}

LRESULT CKivCtrlView::OnReceiveOffer(WPARAM, LPARAM lParam) {
  const std::unique_ptr<std::shared_ptr<ReceiveOffer>> offer(reinterpret_cast<std::shared_ptr<ReceiveOffer>*>(lParam));
  if (offer && *offer)
    (*offer)->Answer([this](const FILE_LIST_ITEM& row) { return ListReceivedFile(TransferList(m_pWndRecv), row); });
  return 0;
}

// ---- Sending to the users of a list ------------------------------------------------------------------------------

void CKivCtrlView::SendToListUsers(int mode, CString text) {
  SendToUsersOf(ActiveUserListView(GetActiveArchivesWnd()), mode, text);
}

void CKivCtrlView::SendFileToListUsers(CString path) {
  SendFileToUsersOf(ActiveUserListView(GetActiveArchivesWnd()), path);
}

void CKivCtrlView::SendToUsersOf(CZylQorQQListView* list, int mode, const CString& text) {
  if (!list || (mode != kSendText && mode != kSendPictures)) return;
  CQQDisplayLock lock;
  ForEachListedContact(*this, *list, [&](const FRIEND_INFO& contact) {
    if (contact.strNetAddress.IsEmpty()) return;
    if (mode == kSendPictures) {
      SendImages(contact.strNetAddress, text);
      return;
    }
    QQMsg message;
    message.nTime = static_cast<int>(win::CurrentClock().TimeOfDay());
    message.strNetAddress = contact.strNetAddress;
    message.strAccount = contact.strAccount;
    message.strUserID = win::FieldText(contact.szUserID).c_str();
    message.strMessage = text;
    SendQQMsg(message, kListTextFlag);
  });
}

void CKivCtrlView::SendFileToUsersOf(CZylQorQQListView* list, const CString& path) {
  if (!list) return;
  CQQDisplayLock lock;
  ForEachListedContact(*this, *list, [&](const FRIEND_INFO& contact) { AddSendFile(path, contact.strAccount); });
}

// Only contacts' addresses are sent to.  The list is read and the package sent outside the display lock, which
// is held only to copy the contacts' addresses.
void CKivCtrlView::SendImagesToList(const CString& images, const CString& list) {
  const auto addresses =
      murmelo::DepartmentAddresses(std::string_view(list.GetString(), static_cast<std::size_t>(list.GetLength())));
  if (!addresses) {
    CString text;
    text.Format("Package %s: its department list names more than %zu addresses and is not passed on",
                murmelo::BareFileName(images).GetString(), murmelo::kMaxDepartmentAddresses);
    CZylDataChannelCtrl::SetDebugInfo(text);
    return;
  }
  if (addresses->empty()) return;
  std::unordered_set<std::string> contacts;
  std::string ownAddress;
  {
    CQQDisplayLock lock;
    contacts = ContactAddresses(*this);
    ownAddress = m_myInfo.strNetAddress.GetString();
  }
  for (const std::string& address : *addresses)
    if (address != ownAddress && contacts.contains(address)) sendImageList(address.c_str(), images);
}
