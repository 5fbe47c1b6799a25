// The panel's links to the rest of the system: conversation documents, a service person's request to view the
// screen, the marquee and mail modules, the offline-record query to the relay, the group-user query, the
// recent contacts, the dialogs opened from the menus and the cleaning of a contact's files.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <optional>

#include "conversation/ChatView.h"
#include "conversation/DelUserFileDlg.h"
#include "core/NeighbourModules.h"
#include "core/ZylQorQQResource.h"
#include "dialogs/ModMyInfoDlg.h"
#include "files/PictureSendFiles.h"
#include "dialogs/QuickReplyDlg.h"
#include "dialogs/SetupReplyDlg.h"
#include "history/LocMsgManager.h"
#include "offline/OfflineRecordQuery.h"
#include "panel/KivCtrlView.h"
#include "panel/PanelSupport.h"
#include "panel/SettingsFiles.h"
#include "session/DisplayLock.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "views/BaseTreeView.h"
#include "views/LinkManView.h"
#include "win/path.h"
#include "win/profile.h"
#include "win/textfield.h"
#include "win/window.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylDocument.h"
#include "zylfc/ZylFileCombinate.h"
#include "zylfc/ZylRegistZylFileType.h"
#include "zylfclng/ZylFCLng.h"

using murmelo::kMailCompose;
using murmelo::kMailModule;
using murmelo::kMarqueeModule;
using murmelo::kMarqueePublishResult;
using murmelo::kMarqueeShowGroups;
using murmelo::panel::kConfigSection;
using murmelo::panel::kLngPrompts;
using murmelo::panel::kLngWords;
using murmelo::panel::ModuleResourceScope;

namespace {

// Screen viewing: the accept button's command, and the head command that refuses.
constexpr int kHeadCmdScreenRefused = 30;

// What the marquee module is told with its codes.
constexpr LPARAM kMarqueeShowGroupsFlag = 1;
// PanelAnswers.cpp uses the same kMarqueePublishResult call with -1 or with zero and above, so -3
// stays distinct from both.
constexpr WPARAM kMarqueeSentByServer = static_cast<WPARAM>(-3);

// The answer of the offline-record query.
constexpr int kOfflineRecordsAnswer = 513;

// A group whose users are asked for with the customer-manager role.
constexpr int kGroupRightCustomerManager = 0x800;
constexpr char kCustomerManagerKey[] = "CustomerManagerRole";
constexpr char kDefaultCustomerManagerRole[] = "KHJL";
// Counts the closing zero, so a role name can have 63 characters and a longer one is cut.
constexpr DWORD kRoleSize = 64;

// The chat-history dock view.
constexpr int kHistoryViewId = 3015;

// Where a user's document lives: its file type, and its path in the user's document folder.
struct DocumentPlace {
  // Borrowed from the host and not deleted by the code here.
  CZylRegistZylFileType* type;
  CString path;
};

// Names come from peers (user ids): only a plain file name names a document.
std::optional<DocumentPlace> PlaceOf(const CString& name, const CString& fileType, const CString& ext) {
  CZylRegistZylFileType* type = CZylDataChannelCtrl::GetHft(fileType);
  // An unknown file type, an empty name or a name with path parts gives no place, so the path
  // below cannot lead out of the user's document folder. The callers treat that like a document
  // that is not there.
  if (!type || name.IsEmpty() || !win::IsPlainFileName(name.GetString())) return std::nullopt;
  return DocumentPlace{type, CString(CZylDataChannelCtrl::GetUserDocumentPath()) + "\\" + name + ext};
}

// Accepts an empty place, so the result of PlaceOf can be passed in without a test. Null means
// either no place or no open document.
CZylDocument* FindDocument(const std::optional<DocumentPlace>& place) {
  return place ? place->type->FindZylDocument(place->path) : nullptr;
}

CString NowText() {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  CString text;
  // The parts run from year to second and are padded with zeros, so two such texts compare as
  // strings in time order.
  text.Format("%04d-%02d-%02d %02d:%02d:%02d", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond);
  return text;
}

bool WriteTextToFileStore(const CString& path, const CString& text) {
  // The length is given explicitly, and only a return of 1 counts as written.
  return CZylDataChannelCtrl::write_ZfcFile(path, text.GetString(), -1, text.GetLength(), -1, 0, "", 0) == 1;
}

// Deletes the chosen files of the folder; a failure is shown as the notice.
void CleanFolder(const CString& folder, const CDelUserFileDlg& choices, LPCSTR failureNotice) {
  // A negative result alone raises the notice; zero passes silently.
  if (CZylQorQQBaseFunction::DelFileInDir(folder, choices.m_strFilter, choices.StartDate(), choices.EndDate()) < 0)
    CZylDataChannelCtrl::ShowSystemMessageInfo(GetLngText(kLngPrompts, 0, failureNotice));
}

}  // namespace

// ---- Conversation documents ---------------------------------------------------------------------------------

CWnd* CKivCtrlView::OpenUserDocument(const CString& name, const CString& fileType, const CString& ext, int* created,
                                     int create) {
  // Cleared first, so each early return reports 0. It becomes 1 only when this call opened or made
  // the document, which lets a caller tell a fresh window from one that was already open.
  if (created) *created = 0;
  const std::optional<DocumentPlace> place = PlaceOf(name, fileType, ext);
  if (!place) return nullptr;
  // An open document is returned as it is, whatever create says. With create 0 the function is
  // therefore a pure lookup.
  if (CZylDocument* open = FindDocument(place)) return open->GetFirstView();
  if (!create) return nullptr;
  // A document whose file exists is opened from it, any other is made new.
  const int show = create == kOpenBehind ? 0 : 1;
  CZylDocument* document = CZylDataChannelCtrl::getinfo_ZfcFile(place->path, nullptr)
                               ? place->type->OpenZylDocument(place->path, show)
                               : place->type->CreateZylDocument(place->path, show);
  if (!document) return nullptr;
  if (created) *created = 1;
  return document->GetFirstView();
}

// Returns 0 when there is no open view, 1 when there is one, and 2 when that view is the active
// window and the host is active as well.
int CKivCtrlView::GetDocumentState(const CString& name, const CString& fileType, const CString& ext) {
  const CZylDocument* document = FindDocument(PlaceOf(name, fileType, ext));
  const CWnd* view = document ? document->GetFirstView() : nullptr;
  if (!view) return 0;
  // The handle is tested first because GetActiveWindow can return null, and a view without a
  // window would otherwise compare equal to it.
  const bool active = view->GetSafeHwnd() && ::GetActiveWindow() == view->GetSafeHwnd() &&
                      CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoHostActive);
  return active ? 2 : 1;
}

void CKivCtrlView::CloseUserDocument(CString name, CString fileType, CString ext) {
  const std::optional<DocumentPlace> place = PlaceOf(name, fileType, ext);
  CZylDocument* document = FindDocument(place);
  if (!document) return;
  // The modified mark is cleared before the close, so the document does not count as having
  // unsaved changes. The place certainly holds a value here, since FindDocument returns null
  // without one.
  document->SetDocumentModify(FALSE);
  place->type->CloseZylDocument(document);
}

void CKivCtrlView::CloseConversations() {
  CZylRegistZylFileType* type = CZylDataChannelCtrl::GetHft(kConversationFileType);
  // The first document is taken each time because a successful close removes it and shifts the
  // rest. With three open, the count goes 3, 2, 1, 0.
  while (type && type->GetDocumentCount() > 0) {
    CZylDocument* document = type->GetDocument(0);
    document->SetDocumentModify(FALSE);
    // A refused close leaves the same document in front, so going on would repeat the loop without
    // end. The remaining conversations stay open.
    if (!type->CloseZylDocument(document)) return;
  }
}

// Looks up without opening: create is 0, so a user without an open conversation gives null, as
// does a view of another class.
CZylChatView* CKivCtrlView::ConversationOf(const CString& userId) {
  return dynamic_cast<CZylChatView*>(
      OpenUserDocument(userId, kConversationFileType, kConversationExtension, nullptr, 0));
}

// ---- Screen viewing ------------------------------------------------------------------------------------------

void CKivCtrlView::OnScreenViewRequest(const CString& peerId, const CString& peerAccount, const CString& peerAddress) {
  CString nickname;
  {
    CQQDisplayLock lock;
    // Kept for the buttons of the prompt: the refusal and the sending of the screen look the peer
    // up again by this id, since they happen after this call has ended.
    m_strScreenPeer = peerId;
    // The ids are the network's own record of the sender, so the address is that user's.
    if (FindUserIndex(peerId, 1) < 0) return;
    const auto hits = m_userIndex.Hits();
    // Hits() shows what the last FindUserIndex left behind. The loop works on its own copy, so it
    // does not depend on that shared list while it goes through the rows.
    for (int index : std::vector<int>(hits.begin(), hits.end())) {
      FRIEND_INFO* row = GetUser(index);
      if (!row) continue;
      // The first row with a nickname supplies the one shown, but each row of the user gets the
      // new address and account, so that its rows agree.
      if (nickname.IsEmpty()) nickname = row->strNickname;
      row->strNetAddress = peerAddress;
      row->strAccount = peerAccount;
    }
  }
  const CString text =
      GetLngText(kLngWords, 0, "服务人员_") + nickname + GetLngText(kLngWords, 0, "请求查看您当前屏幕");
  // Shown after the lock is released. The two buttons send their commands to the panel's window,
  // and nothing is sent to the peer until one is chosen.
  ShowSystemMessageInfo(text, nullptr, m_hWnd, kCmdAcceptScreenView, GetLngText(kLngWords, 0, "同意"),
                        kCmdRefuseScreenView, GetLngText(kLngWords, 0, "拒绝"));
}

void CKivCtrlView::OnRefuseScreenView() {
  CString address;
  {
    CQQDisplayLock lock;
    if (m_strScreenPeer.IsEmpty()) return;
    // The address is copied under the lock and used after it, because the row pointer must not
    // outlive the lock. A peer who has left the table gives an empty address, and nothing is sent.
    if (const FRIEND_INFO* row = FindUser(m_strScreenPeer, 0)) address = row->strNetAddress;
  }
  if (!address.IsEmpty()) sendqqcmd(address, kHeadCmdScreenRefused, 0);
}

// Writes the page, bundles it with the picture and sends the bundle to the peer of the last screen
// request. It gives up quietly when the peer is unknown or a folder cannot be made.
void CKivCtrlView::SendScreenToPeer(const CString& picturePath, const CString& html) {
  CString userId;
  CString address;
  {
    CQQDisplayLock lock;
    const FRIEND_INFO* row = m_strScreenPeer.IsEmpty() ? nullptr : FindUser(m_strScreenPeer, 0);
    if (!row) return;
    userId = m_strScreenPeer;
    address = row->strNetAddress;
  }
  CZylQorQQResource* resource = CZylQorQQResource::GetResource();
  CString folder;
  if (!resource || resource->GetUserDir(folder, userId).IsEmpty()) return;
  // Must live until the sending below has returned, because the folder of the send goes with this
  // object.
  const murmelo::PictureSendFiles sendFiles(folder);
  if (!sendFiles.Made()) return;
  CStringArray files;
  files.Add(sendFiles.Page());
  files.Add(CZylQorQQBaseFunction::ReplaceHtmlTag(picturePath));
  // The second step reads the page that the first one writes, so the bundle is not attempted when
  // the page fails.
  const bool written = WriteTextToFileStore(sendFiles.Page(), html) &&
                       CZylFileCombinate().CreateCombinatedFile(sendFiles.Bundle(), files);
  // The network reads the bundle while it sends, so both files go with the send's folder once it returns.
  if (written && !address.IsEmpty()) SendImages(address, sendFiles.Bundle());
}

// ---- Marquee and mail ------------------------------------------------------------------------------------------

LRESULT CKivCtrlView::OnSendMarqueeBySvr(WPARAM wParam, LPARAM lParam) {
  // The handler owns the group list posted in wParam and frees it on each way out. The sender must
  // have made it with new[]; a null list counts as empty.
  const std::unique_ptr<char[]> groupList(reinterpret_cast<char*>(wParam));
  const CString groups = groupList ? groupList.get() : "";
  CString rootGroup;
  {
    CQQDisplayLock lock;
    // Row 0 of the group table is taken as the root. An empty table leaves the id empty, and the
    // request then says FALSE for RootGroup.
    if (const GROUP_INFO* root = m_groups.GetAt(0)) rootGroup = root->strGroupID;
  }
  const bool toRoot = !rootGroup.IsEmpty() && groups.Find(rootGroup) >= 0;
  CString sortId;
  sortId.Format("%d", static_cast<int>(lParam));
  QueueQuietRequest("SendZMDBySvr",
                    {{"UserID", m_myInfo.strUserID},
                     {"UserName", m_myInfo.strNickname},
                     {"RecGroup", groups},
                     {"InfoSortID", sortId},
                     {"RootGroup", toRoot ? "TRUE" : "FALSE"}},
                    1, "服务器分发走马灯信息失败：", "Kiv提示");
  // Reported as soon as the request is queued, so this tells the marquee that the server has the
  // job, not how it ended.
  GetResourceData(kMarqueeModule, kMarqueePublishResult, kMarqueeSentByServer, 0, nullptr, 0, nullptr);
  return 1;
}

void CKivCtrlView::OnSendMarquee() {
  CBaseTreeView* tree = ContactTree();
  if (!tree) return;
  const HTREEITEM selected = tree->GetTreeCtrl().GetSelectedItem();
  if (!selected) {
    // Without a selection the marquee gets 0 in place of a group address and has to work without a
    // preset group.
    GetResourceData(kMarqueeModule, kMarqueeShowGroups, 0, kMarqueeShowGroupsFlag, nullptr, 0, nullptr);
    return;
  }
  CString groupId;
  {
    CQQDisplayLock lock;
    const auto rows = m_groups.Rows();
    const auto group =
        std::find_if(rows.begin(), rows.end(), [&](const GROUP_INFO& row) { return row.hItem == selected; });
    // The selected item can also be a contact or another entry that no group row holds. Nothing is
    // opened then.
    if (group == rows.end()) return;
    groupId = group->strGroupID;
  }
  // Passes the address of a local string, which is good only until this call returns. The copy was
  // made under the lock, so the call itself runs without it.
  GetResourceData(kMarqueeModule, kMarqueeShowGroups, reinterpret_cast<WPARAM>(&groupId), kMarqueeShowGroupsFlag,
                  nullptr, 0, nullptr);
}

void CKivCtrlView::OnSendMail() {
  CString nickname;
  {
    CQQDisplayLock lock;
    // The name is copied so that the mail module is called without the lock and does not depend on
    // the row.
    const FRIEND_INFO* row = GetUser(m_nCurUser);
    if (!row) return;
    nickname = row->strNickname;
  }
  GetResourceData(kMailModule, kMailCompose, reinterpret_cast<WPARAM>(&nickname), 0, nullptr, 0, nullptr);
}

// ---- Offline records and group users ------------------------------------------------------------------------------

void CKivCtrlView::QueryOfflineRecords() {
  murmelo::OfflineRecordQuery query;
  query.nReplyCommand = kOfflineRecordsAnswer;
  query.strReceiverId = m_myInfo.strUserID;
  murmelo::SendOfflineRecordQuery(query, m_hWnd);
}

LRESULT CKivCtrlView::OnQueryGroupUsers(WPARAM wParam, LPARAM lParam) {
  CString groupId;
  CString role;
  {
    CQQDisplayLock lock;
    // The size is tested before the cast, because a larger value would be narrowed to an int and
    // could name a different row. The row also goes along with the query, as its last argument.
    const GROUP_INFO* group = wParam <= INT_MAX ? m_groups.GetAt(static_cast<int>(wParam)) : nullptr;
    if (!group || group->strGroupID.IsEmpty()) return 0;
    groupId = group->strGroupID;
    // The role stays empty unless this one bit is set: rights of 0x801 ask for it, rights of 0x400
    // do not.
    if (group->nRights & kGroupRightCustomerManager) role = CustomerManagerRole();
  }
  QueryGroupUsers(groupId, role, m_hWnd, static_cast<int>(lParam), static_cast<int>(wParam));
  return 0;
}

// Reads the file on each call and keeps no copy. A missing file or key yields the default role, so
// the result does not depend on the configuration being there.
CString CKivCtrlView::CustomerManagerRole() {
  CString configFile;
  configFile.Format("%s\\zylconfig\\qqconfig\\config.ini",
                    CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoClientHome));
  char role[kRoleSize] = {};
  ::GetPrivateProfileString(kConfigSection, kCustomerManagerKey, kDefaultCustomerManagerRole, role, sizeof role,
                            configFile);
  return role;
}

// ---- Recent contacts -----------------------------------------------------------------------------------------------

void CKivCtrlView::AddRecentContact(const RECENT_CONTACT& entry) {
  {
    CQQDisplayLock lock;
    auto& recent = m_recentContacts;
    const auto found = std::find_if(recent.begin(), recent.end(),
                                    [&](const RECENT_CONTACT& known) { return known.strUserID == entry.strUserID; });
    // The contact already in front stays as it is, its time included, and the view is not rebuilt.
    // The second test is for the empty list, where begin and end are the same and the entry must
    // still be added.
    if (found == recent.begin() && found != recent.end()) return;
    if (found != recent.end()) recent.erase(found);
    RECENT_CONTACT first = entry;
    first.strTime = NowText();
    recent.insert(recent.begin(), std::move(first));
  }
  // Posted after the lock is released, so the rebuild runs later from the message loop and several
  // additions do not block this caller.
  if (m_pUserList) m_pUserList->PostMessage(kMsgRebuildRecent);
}

void CKivCtrlView::AddRecentContact(int face, const CString& userId, const CString& name) {
  // The time is left empty because the other overload sets it.
  AddRecentContact(RECENT_CONTACT{face, userId, name, ""});
}

// ---- Dialogs -------------------------------------------------------------------------------------------------------

// The chosen phrase goes to the asking window as WM_USER+1 with code 3102 and the phrase's address.
void CKivCtrlView::OpenQuoteDialog(WPARAM window, LPARAM childId) {
  constexpr UINT kMsgQuoteChosen = WM_USER + 1;
  constexpr WPARAM kQuoteChosenCode = 3102;
  CQuickReplyDlg library({m_quickTypes, m_dbManager, m_nQuickSplit, m_rcQuickSaved});
  library.m_nInitialCategory = 1;
  {
    const ModuleResourceScope resources;
    // Cancelling and choosing an empty phrase both end here, and the asking window is told
    // nothing. The resource scope closes before the message goes out.
    if (library.DoModal() != IDOK || library.m_strResult.IsEmpty()) return;
  }
  // The address points into the dialog object, which is why that object is declared outside the
  // inner scope: it must exist until the message has been handled.
  CZylDataChannelCtrl::SendMessageTo(window, childId, kMsgQuoteChosen, kQuoteChosenCode,
                                     reinterpret_cast<LPARAM>(library.m_strResult.GetString()));
}

// Commands 3469 and 3487: the automatic replies.
void CKivCtrlView::OnReplyEditor() {
  CSetupReplyDlg editor(this);
  const ModuleResourceScope resources;
  editor.DoModal();
}

// Command 3477: the personal settings; the result is not needed.
void CKivCtrlView::OnPersonalSettings() {
  CModMyInfoDlg settings(*this);
  const ModuleResourceScope resources;
  settings.DoModal();
}

void CKivCtrlView::OnHistoryView() {
  // When the view cannot be activated, its introduction is not touched either.
  if (!CZylDataChannelCtrl::ActiveZylView(kHistoryViewId, -1, 0, 1)) return;
  // Activated, the view shows its introduction the first time.
  if (CZylQorQQResource* resource = CZylQorQQResource::GetResource())
    if (CZylLocMsgManagerBaseView* view = resource->GetLocMsgManagerDisplay(0)) view->OnActivateZylView(1);
}

// ---- Cleaning a contact's files -----------------------------------------------------------------------------------

void CKivCtrlView::OnCleanUserFiles() {
  CString nickname;
  CString userId;
  {
    CQQDisplayLock lock;
    // The name and id are copied before the dialog opens. The lock cannot be held while the user
    // decides, and the row may change in the meantime.
    const FRIEND_INFO* row = GetUser(m_nCurUser);
    if (!row) return;
    nickname = row->strNickname;
    userId = win::FieldText(row->szUserID).c_str();
  }
  CDelUserFileDlg choices(this);
  choices.m_strContactName = nickname;
  INT_PTR answer = IDCANCEL;
  {
    const ModuleResourceScope resources;
    answer = choices.DoModal();
  }
  const CZylQorQQResource* resource = CZylQorQQResource::GetResource();
  // An empty settings path would turn the folders below into relative ones, so cleaning stops
  // here.
  if (answer != IDOK || !resource || resource->m_strUserSetPath.IsEmpty()) return;
  const CString settings = resource->m_strUserSetPath;
  // This folder is shared and has no user id in its path, so the choice covers matching
  // screenshots whichever contact they belong to. Filter and dates apply to both folders, and a
  // failure in this one does not stop the next.
  if (choices.m_bScreenshots) CleanFolder(settings + "temp\\", choices, "Kiv提示：\n截图文件清理失败!");
  // The user id names a folder: only a plain name does.
  if (choices.m_bReceivedFiles && win::IsPlainFileName(userId.GetString()))
    CleanFolder(settings + "Orvik\\" + userId + "\\接收的文件\\", choices, "Kiv提示：\n接收文件清理失败!");
}
