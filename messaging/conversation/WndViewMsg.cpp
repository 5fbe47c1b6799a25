/*
 * Drives the received pane of a conversation: new lines reach the page through ShowOnPage, and
 * records go to the local history through StoreInHistory, whose count m_nStoredHere tells
 * ShowRecentHistory what the page holds already. Offline messages come on two paths. Relay answers
 * arrive as WM_COPYDATA, are posted back to the pane and end in ShowOfflineMessages; attachment
 * answers arrive in OnServerAnswer and move the items of m_chain forward until FinishChainIfDone
 * closes the chain. Chain steps travel as posted heap copies of ids, freed by their handlers or by
 * OnDestroy. SetPeer has to come first, since history and relay queries are keyed by m_strPeer.
 */
#include "conversation/WndViewMsg.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <utility>

#include "conversation/OfflineMessages.h"
#include "conversation/TSHtmlViewCtrl.h"
#include "core/LocalFiles.h"
#include "core/TextGroups.h"
#include "core/Texts.h"
#include "core/ZylQorQQResource.h"
#include "offline/OfflineRecordFile.h"
#include "offline/OfflineRecordQuery.h"
#include "panel/KivCtrlView.h"
#include "queue/RequestQueue.h"
#include "session/DisplayLock.h"
#include "ticklon/HtmlCleaner.h"
#include "ticklon/TransmitPacket.h"
#include "ticklon/ZuZavuNode.h"
#include "win/path.h"
#include "win/textfield.h"
#include "zylfc/ClntRequest.h"
#include "zylfc/QorNode.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylQorClient.h"
#include "zylfclng/ZylFCLng.h"

using murmelo::kContactsFolder;
using murmelo::kLngPrompts;
using murmelo::kLongestEmptyAnswer;
using murmelo::kSettingsFileKind;
using murmelo::kUnreadStatus;
using murmelo::PageText;

namespace {

constexpr UINT kScrollToEndMs = 500;

// The attachment chain's requests and the file its records are fetched into.
constexpr char kQryInfoList[] = "QryInfoList";
constexpr char kQryInfoDtList[] = "QryInfoDtList";
constexpr char kQryInfoDt[] = "QryInfoDt";
constexpr char kOfflineRecordFile[] = "DownRecord.rcd";

// Peer and server HTML as the page and the history take it (ticklon/HtmlCleaner.h).
CString Cleaned(const CString& html) { return CString(ticklon::CleanPeerHtml(html.GetString())); }

// Works in place and has to run before the records are stored or shown, because StoreInHistory and
// ShowRecords take the texts as they are.
void CleanTexts(std::vector<MSG_RECORD>& records) {
  for (MSG_RECORD& record : records) record.strText = Cleaned(record.strText);
}

// The main panel, which is the messaging session; null without it.
// "<user folder>Orvik\<user id>\", made; empty for a user id that is no plain name or without the resource.
CString UserFolder(const CString& userId) {
  // CreateDirectoryA makes one level only, so the parent folder is made before GetUserDir is asked
  // for the user's own. Its result is ignored, as the call also fails when the folder exists.
  CZylQorQQResource* resource = CZylQorQQResource::GetResource();
  if (!resource || resource->m_strUserSetPath.IsEmpty()) return {};
  ::CreateDirectoryA(resource->m_strUserSetPath + kContactsFolder, nullptr);
  CString folder;
  return resource->GetUserDir(folder, userId);
}

// "DownRecord.rcd" of the user data folder; empty before the host names the folder.
CString OfflineRecordFilePath() {
  const CString folder = CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoUserData);
  return folder.IsEmpty() ? CString() : folder + "\\" + kOfflineRecordFile;
}

// The name a line shows for a user: the nickname, or the account when it has none.
CString ShownName(const CString& nickname, const CString& account) {
  return murmelo::EscapedText(nickname.IsEmpty() ? account : nickname);
}

// The name a message's line shows, as markup: the peer's (peer given) or the own user's, or the system's for a
// system line or an expired file link.  The caller holds the display lock.
CString SenderName(const QQMsg& message, const CKivNetSession* session, const FRIEND_INFO* peer) {
  // The type is tested before the person, so an expired link carries the system's name even when
  // the peer sent it. After these two cases a null peer means the own user.
  if (message.nType == CZylWndViewMsg::kTypeLinkExpired)
    return "<font color=#FF0000>" + PageText("系统提示") + "</font>";
  if (message.nType == CZylWndViewMsg::kTypeSystemLine) return PageText("系统提示");
  if (peer) return ShownName(peer->strNickname, peer->strAccount);
  return session ? ShownName(session->m_myInfo.strNickname, session->m_myInfo.strAccount) : CString();
}

}  // namespace

IMPLEMENT_DYNCREATE(CZylWndViewMsg, CTicklonWndViewMsg)

BEGIN_MESSAGE_MAP(CZylWndViewMsg, CTicklonWndViewMsg)
ON_MESSAGE(WM_QOR_RESPONSE, &CZylWndViewMsg::OnServerAnswer)
ON_MESSAGE(kMsgRequestNotify, &CZylWndViewMsg::OnRequestFailed)
ON_MESSAGE(CZylWndViewMsg::kMsgShowRecentHistory, &CZylWndViewMsg::OnShowRecentHistory)
ON_MESSAGE(CZylWndViewMsg::kMsgAskInfoDtList, &CZylWndViewMsg::OnAskInfoDtList)
ON_MESSAGE(CZylWndViewMsg::kMsgAskInfoDt, &CZylWndViewMsg::OnAskInfoDt)
ON_MESSAGE(CZylWndViewMsg::kMsgDeleteInfo, &CZylWndViewMsg::OnDeleteInfo)
ON_MESSAGE(CZylWndViewMsg::kMsgRelayAnswer, &CZylWndViewMsg::OnRelayAnswer)
ON_WM_COPYDATA()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CZylWndViewMsg::CZylWndViewMsg() = default;

CZylWndViewMsg::~CZylWndViewMsg() = default;

CRuntimeClass* CZylWndViewMsg::GetViewClass() const { return RUNTIME_CLASS(CTSHtmlViewCtrl); }

CTSHtmlViewCtrl* CZylWndViewMsg::GetHtmlView() const {
  // The cast gives null both when there is no view yet and when it is of another class, so callers
  // test the result before use.
  return dynamic_cast<CTSHtmlViewCtrl*>(CTicklonWndViewMsg::GetHtmlView());
}

// ---- Peer and messages -----------------------------------------------------------------------------------

void CZylWndViewMsg::SetPeer(LPCSTR peerId) {
  m_strPeer = peerId ? peerId : "";
  // The id is bound even when the page does not exist yet, but the folders and the contact below
  // are then skipped. They are set nowhere else in this class, so SetPeer must be called again
  // once the page is there.
  if (m_strPeer.IsEmpty()) return;
  if (GetSafeHwnd()) Invalidate();
  CTSHtmlViewCtrl* view = GetHtmlView();
  if (!view) return;
  CString peerFolder;
  if (CZylQorQQResource* resource = CZylQorQQResource::GetResource();
      resource && !resource->GetConversationDir(peerFolder, m_strPeer).IsEmpty())
    view->SetFileFolder(peerFolder);
  CString ownUserId;
  {
    // The own id is copied out under the lock, and UserFolder, which creates directories, runs
    // after the lock is released. Without a session the id stays empty.
    CQQDisplayLock lock;
    if (lock.Session()) ownUserId = lock.Session()->m_myInfo.strUserID;
  }
  view->SetUserFolder(UserFolder(ownUserId));
  view->SetContact(m_strPeer);
}

CString CZylWndViewMsg::MessageTag(const QQMsg& message, bool mine) const {
  // The tag depends on the side as well as the type: a question is marked for both sides with
  // different words, an answer only when it comes from the peer. Ordinary messages and system
  // lines get an empty tag.
  switch (message.nType) {
    case kTypeLinkExpired:
      return "<font color=#FF0000>" + PageText("（文件链接已失效）") + "</font>";
    case kTypeQuestion:
      return "<font color=red><b>" + PageText(mine ? "问题已发出" : "客户提问") + "</b></font>";
    case kTypeAnswer:
      return mine ? CString() : "<font color=red><b>" + PageText("问题的解答") + "</b></font>";
    default:
      return {};
  }
}

void CZylWndViewMsg::AddMessage(const QQMsg& message) {
  const CString text = Cleaned(message.strMessage);
  CString line;
  {
    // The lock covers the whole building of the line, because peer points into the session's
    // contact table and its nickname is read up to the last call. Storing and showing follow after
    // the lock is released.
    CQQDisplayLock lock;
    CKivNetSession* session = lock.Session();
    const FRIEND_INFO* peer = session ? session->FindUser(m_strPeer, 0) : nullptr;
    // Without a contact record for the peer the line is laid out as the own user's, and SenderName
    // gets a null peer to match.
    const bool mine = !peer || message.strUserID != win::FieldText(peer->szUserID).c_str();
    line = murmelo::MessageLine(mine, SenderName(message, session, mine ? nullptr : peer),
                                murmelo::MessageTimeText(message.nTime), MessageTag(message, mine), text);
    // This hands over m_fileCopies, the list that the transfer methods below search by path and
    // index, so it has to happen before the line is put on the page.
    line = murmelo::ConvertFileLinks(line, mine, peer ? peer->strNickname : CString(), m_fileCopies);
  }
  // Only type 10 is kept out of the history; an expired file link (type 9) is stored like an
  // ordinary message.
  if (message.nType != kTypeSystemLine) {
    std::vector<MSG_RECORD> record{
        {.nMine = message.strUserID == m_strPeer ? 0 : 1, .nTime = message.nTime, .strText = text, .nId = 0}};
    StoreInHistory(record);
  }
  ShowOnPage(line);
}

void CZylWndViewMsg::AppendToPage(LPCSTR html) { ShowOnPage(html); }

void CZylWndViewMsg::ShowOnPage(const CString& html) {
  CTSHtmlViewCtrl* view = GetHtmlView();
  if (!view || html.IsEmpty()) return;
  view->InsertHtmlStr(html);
  // Setting a timer with the same id replaces the pending one, so each line added within the 500
  // ms restarts the wait.
  SetTimer(kScrollToEndTimer, kScrollToEndMs, nullptr);
}

bool CZylWndViewMsg::StoreInHistory(std::vector<MSG_RECORD>& records) {
  CKivCtrlView* panel = MainPanel();
  // An empty list counts as not stored. LoadOfflineRecordFile turns that into -1, and the chain
  // then leaves the item on the server.
  if (!panel || records.empty() || panel->m_dbManager.SaveHistory(m_strPeer, records, -1) != 1) return false;
  // Counted only after a successful save. ShowRecentHistory skips this many of the newest stored
  // records, so a count that ran ahead of the store would hide older messages from the page.
  m_nStoredHere += static_cast<int>(records.size());
  return true;
}

void CZylWndViewMsg::ShowRecords(std::span<const MSG_RECORD> records) {
  if (CTSHtmlViewCtrl* view = GetHtmlView()) ShowOnPage(view->RenderMessageRecords(records, TRUE, FALSE, FALSE));
}

void CZylWndViewMsg::ShowOfflineCount(int count) { ShowOnPage(murmelo::OfflineCountLine(count)); }

// ---- File transfers --------------------------------------------------------------------------------------

FILE_COPY_ITEM* CZylWndViewMsg::GetFileCopyItem(int item) {
  // The pointer leads into a vector, so it must not be kept across a message that may add an
  // offer: growth can move the items.
  return item >= 0 && item < GetFileCopyCount() ? &m_fileCopies[static_cast<std::size_t>(item)] : nullptr;
}

// A null file fails the loop condition at once and gives null, as does a path that was not
// offered.
FILE_COPY_ITEM* CZylWndViewMsg::FindFileCopy(LPCSTR file) {
  // The newest offer of a file is the one being transferred.
  for (auto item = m_fileCopies.rbegin(); file && item != m_fileCopies.rend(); ++item)
    if (item->strPeerPath.CompareNoCase(file) == 0) return &*item;
  return nullptr;
}

void CZylWndViewMsg::UpdateFileProgress(LPCSTR file, int progress) {
  CTSHtmlViewCtrl* view = GetHtmlView();
  if (const FILE_COPY_ITEM* item = FindFileCopy(file); item && view) view->OnFileTransferDone(progress, item->nItem);
}

void CZylWndViewMsg::OnFileCopyAborted(LPCSTR file, int senderSide) {
  CTSHtmlViewCtrl* view = GetHtmlView();
  const FILE_COPY_ITEM* item = FindFileCopy(file);
  if (!item || !view) return;
  const int n = item->nItem;
  // When the sender stops, accepting or saving makes no sense any more, so those two links are
  // emptied and the notice takes the cancel link's place. When the receiver stops, only the cancel
  // link is replaced.
  if (senderSide) {
    view->ReplaceHtmlByID(murmelo::FileCopyElementId(murmelo::kCancelLink, n), PageText("文件已被发送方中止发送！"));
    view->ReplaceHtmlByID(murmelo::FileCopyElementId(murmelo::kAcceptLink, n), "");
    view->ReplaceHtmlByID(murmelo::FileCopyElementId(murmelo::kSaveAsLink, n), "");
  } else {
    view->ReplaceHtmlByID(murmelo::FileCopyElementId(murmelo::kCancelLink, n), PageText("文件已被接收方中止接收！"));
  }
}

// ---- Stored and offline messages -------------------------------------------------------------------------

LRESULT CZylWndViewMsg::OnShowRecentHistory(WPARAM, LPARAM) {
  ShowRecentHistory();
  return 1;
}

void CZylWndViewMsg::ShowRecentHistory() {
  CTSHtmlViewCtrl* view = GetHtmlView();
  CKivCtrlView* panel = MainPanel();
  // The flag is set only once page, panel and peer are all present, so a call that comes too early
  // leaves the history to a later one. The offline request below has its own guards and is tried
  // either way.
  if (view && panel && !m_strPeer.IsEmpty() && !m_bRecentHistoryShown) {
    m_bRecentHistoryShown = true;
    std::vector<MSG_RECORD> records;
    // Reads enough to still have kRecentHistoryCount records after the ones on the page are
    // dropped: with 3 stored here, 23 are read and the first 3 erased, leaving 20. If the store
    // returns only 2, the clamp erases 2 and nothing is added.
    panel->m_dbManager.ReadHistoryPage(m_strPeer, records, 0, false, kRecentHistoryCount + m_nStoredHere);
    // The newest records are the lines this page shows already.
    records.erase(records.begin(), records.begin() + std::min<std::ptrdiff_t>(m_nStoredHere, std::ssize(records)));
    // Newest first from the store: reversed, the page reads oldest first.
    const CString rendered = view->RenderMessageRecords(records, FALSE, FALSE, FALSE);
    // The page's present content is put back behind the history, so lines that arrived before this
    // call stay below the older ones.
    if (!rendered.IsEmpty()) view->SetHtmlStr(rendered + view->GetHtmlStr());
  }
  RequestOfflineMessages();
}

void CZylWndViewMsg::RequestOfflineMessages() {
  if (!m_bOfflinePending || m_strPeer.IsEmpty()) return;
  CString ownUserId;
  bool offlineRecords = false;
  {
    CQQDisplayLock lock;
    const CKivNetSession* session = lock.Session();
    if (!session || session->m_bReceiveOnly) return;
    // Cleared only here, so a missing or receive-only session leaves the request open for a later
    // call. With the option off, the single attempt is used up without a query.
    m_bOfflinePending = 0;
    offlineRecords = (session->m_nOptionBits & CKivNetSession::kOptionOfflineRecords) != 0;
    ownUserId = session->m_myInfo.strUserID;
  }
  if (!offlineRecords) return;
  // The reply command set here is what OnRelayAnswer compares, and the window handle is where the
  // answer arrives as WM_COPYDATA.
  murmelo::SendOfflineRecordQuery({.bAll = true,
                                   .nReplyCommand = kCmdGetOutLineInfo,
                                   .strSenderId = m_strPeer,
                                   .strReceiverId = ownUserId,
                                   .strStatus = kUnreadStatus},
                                  GetSafeHwnd());
}

BOOL CZylWndViewMsg::OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct) {
  // The data of WM_COPYDATA is valid only while the sender's call lasts, so it is copied and
  // handled later from the queue. The base class still sees the original message.
  PostRelayAnswerCopy(*this, pCopyDataStruct);
  return CTicklonWndViewMsg::OnCopyData(pWnd, pCopyDataStruct);
}

LRESULT CZylWndViewMsg::OnRelayAnswer(WPARAM wParam, LPARAM lParam) {
  // The copy is taken before the command is checked, so an answer to another command is also
  // removed from the message before it is dropped.
  const std::optional<RelayAnswer> answer = TakeRelayAnswerCopy(wParam, lParam);
  if (!answer || answer->nCommand != kCmdGetOutLineInfo) return 0;
  ShowOfflineMessages(CString(answer->strText), answer->bFailed ? 1 : 0);
  return 1;
}

void CZylWndViewMsg::ShowOfflineMessages(const CString& xml, int failed) {
  if (failed || xml.GetLength() <= kLongestEmptyAnswer) return;
  std::optional<std::vector<MSG_RECORD>> records = murmelo::ReadOfflineMessages(xml);
  if (!records || records->empty()) return;
  CleanTexts(*records);
  // The result is not checked: messages that could not be stored are still shown and counted.
  // Cleaning comes first so that history and page get the same text.
  StoreInHistory(*records);
  ShowRecords(*records);
  ShowOfflineCount(static_cast<int>(records->size()));
}

int CZylWndViewMsg::LoadOfflineRecordFile(LPCSTR path) {
  COfflineRecordFile file;
  int count = 0;
  // Load hands over a new[] array, which this pointer frees. The records are in memory from here
  // on, so the file can be deleted whether or not loading worked.
  const std::unique_ptr<MSG_RECORD[]> loaded(file.Load(path, count));
  ::DeleteFileA(path);
  if (!loaded) return -1;
  std::vector<MSG_RECORD> records(loaded.get(), loaded.get() + count);
  CleanTexts(records);
  const bool stored = StoreInHistory(records);
  ShowRecords(records);
  // Records that could not be stored have been shown all the same; the -1 makes OnInfoDtAnswer
  // mark the item as failed, which keeps it from being deleted on the server.
  return stored ? count : -1;
}

// ---- Offline chat files: the attachment chain ------------------------------------------------------------
//
// "QryInfoList" (whoever asked it, with this pane as reply window) names the information items; each item's
// attachment list ("QryInfoDtList") names its offline chat files, each fetched ("QryInfoDt") into
// "DownRecord.rcd", stored and shown.  Once every item is done, the count line is shown and the items whose
// files were all stored are deleted on the server.  A request's context is its item's index.

LRESULT CZylWndViewMsg::OnServerAnswer(WPARAM wParam, LPARAM) {
  // First, so that the queue moves on whatever the answer holds.
  if (CKivCtrlView* panel = MainPanel(); panel && panel->GetSafeHwnd()) panel->PostMessage(kMsgNextRequest);
  auto* answer = reinterpret_cast<CResponse*>(wParam);
  if (!answer) return 0;
  // The receiver owns an answer so flagged, whether it is read or not.
  const std::unique_ptr<CResponse> owned(answer->m_dwFlags & CResponse::kDeletedByReceiver ? answer : nullptr);
  const CString operation = win::FieldText(answer->m_szName).c_str();
  CQorNode* tree = answer->GetAnswer();
  // Failure is tested before the name, since OnChainRequestFailed sorts by operation itself and
  // ignores names that are no step of an item.
  if (!answer->IsSucceeded()) {
    OnChainRequestFailed(operation, answer->m_dwContext);
  } else if (operation == kQryInfoList) {
    if (tree) OnInfoListAnswer(*tree);
  } else if (operation == kQryInfoDtList) {
    // A null tree is passed on here and for the file answer, unlike the list answer above: the
    // item must still be ticked off, or FinishChainIfDone would wait for it without end.
    OnInfoDtListAnswer(tree, answer->m_dwContext);
  } else if (operation == kQryInfoDt) {
    OnInfoDtAnswer(tree, *answer, answer->m_dwContext);
  }
  return 1;
}

LRESULT CZylWndViewMsg::OnRequestFailed(WPARAM wParam, LPARAM lParam) {
  const auto* record = reinterpret_cast<const CZuZavuNode*>(lParam);
  // A notice that the request was sent (wParam 1) needs no action. A failed one is handled like a
  // failed answer, so the chain does not wait for a reply.
  if (wParam != 0 || !record) return 1;
  CKivCtrlView* panel = MainPanel();
  if (panel && record->m_bNotice) panel->AddNotice(RequestFailureText(*record));
  OnChainRequestFailed(win::FieldText(record->m_szName).c_str(), record->m_dwContext);
  return 1;
}

void CZylWndViewMsg::OnInfoListAnswer(CQorNode& answer) {
  const std::vector<CString> ids = murmelo::ReadInfoIds(answer);
  if (ids.empty()) return;
  m_chain.clear();
  m_nChainLines = 0;
  for (const CString& id : ids) {
    OfflineInfoItem& item = m_chain.emplace_back();
    item.strInfoId = id;
    // Requests go out by posted message, not directly, so a request that fails at once cannot
    // reach FinishChainIfDone and clear m_chain while this loop still fills it. An id that can't
    // be posted is marked listed and failed, as no answer will come for it.
    if (!PostIdText(kMsgAskInfoDtList, id, static_cast<LPARAM>(m_chain.size() - 1))) item.bListed = item.bFailed = true;
  }
  // Needed for the case where no id could be posted: no later event would then close the chain.
  FinishChainIfDone();
}

LRESULT CZylWndViewMsg::OnAskInfoDtList(WPARAM wParam, LPARAM lParam) {
  // Takes over the posted block first, so every return frees it.
  const std::unique_ptr<char[]> id(reinterpret_cast<char*>(wParam));
  if (!id) return 0;
  CString ownUserId;
  // Without a panel the id stays empty, which does no harm: QueueChainRequest then reports the
  // request as failed and sends nothing.
  if (CKivCtrlView* panel = MainPanel()) ownUserId = panel->m_myInfo.strUserID;
  QueueChainRequest(kQryInfoDtList, {{"Info/InfoID", id.get()}, {"Info/InfoSortID", ownUserId}},
                    static_cast<DWORD_PTR>(lParam), "获取附件信息失败：", "消息提示");
  return 1;
}

void CZylWndViewMsg::OnInfoDtListAnswer(CQorNode* answer, DWORD_PTR item) {
  OfflineInfoItem* info = ChainItem(item);
  // A second list answer for the same item is ignored; it would ask for the files again and count
  // them twice.
  if (!info || info->bListed) return;
  info->bListed = true;
  const std::optional<std::vector<CString>> files = answer ? murmelo::ReadOfflineFileIds(*answer) : std::nullopt;
  if (!files) info->bFailed = true;
  for (const CString& id : files.value_or(std::vector<CString>{})) {
    if (PostIdText(kMsgAskInfoDt, id, static_cast<LPARAM>(item)))
      ++info->nPendingFiles;
    else
      info->bFailed = true;
  }
  FinishChainIfDone();
}

LRESULT CZylWndViewMsg::OnAskInfoDt(WPARAM wParam, LPARAM lParam) {
  const std::unique_ptr<char[]> id(reinterpret_cast<char*>(wParam));
  if (!id) return 0;
  // All files of an item carry the same index as context; the item tells them apart only by the
  // number still pending.
  QueueChainRequest(kQryInfoDt, {{"InfoDt/InfoDtID", id.get()}}, static_cast<DWORD_PTR>(lParam),
                    "离线聊天文件下载失败：", "Kiv提示");
  return 1;
}

void CZylWndViewMsg::OnInfoDtAnswer(CQorNode* answer, const CResponse& response, DWORD_PTR item) {
  OfflineInfoItem* info = ChainItem(item);
  if (!info || info->nPendingFiles == 0) return;
  // Lowered whatever the outcome, since the file has been answered. The test above keeps an
  // unexpected answer from taking the count below zero.
  --info->nPendingFiles;
  const int lines = StoreOfflineFile(answer, response.m_attachment);
  if (lines < 0) {
    info->bFailed = true;
  } else {
    ++info->nStoredFiles;
    m_nChainLines += lines;
  }
  FinishChainIfDone();
}

int CZylWndViewMsg::StoreOfflineFile(CQorNode* answer, const std::vector<BYTE>& data) {
  const std::optional<murmelo::OfflineFile> file = answer ? murmelo::ReadOfflineFile(*answer) : std::nullopt;
  const CString path = OfflineRecordFilePath();
  if (!file || !file->bRecords || data.empty() || path.IsEmpty()) return -1;
  if (CZylDataChannelCtrl::write_ZfcFile(path, data.data(), -1, static_cast<int>(data.size()), file->nDate, file->nTime,
                                         kSettingsFileKind, 0) != 1)
    return -1;
  // Writing, loading and deleting finish within this one call, so all downloads can share the same
  // file name.
  return LoadOfflineRecordFile(path);
}

void CZylWndViewMsg::OnChainRequestFailed(const CString& operation, DWORD_PTR item) {
  OfflineInfoItem* info = ChainItem(item);
  if (!info) return;
  // Uses the same conditions as the handlers of successful answers, so a failure that comes after
  // the step was already settled changes no count.
  if (operation == kQryInfoDtList && !info->bListed) {
    info->bListed = true;
    info->bFailed = true;
  } else if (operation == kQryInfoDt && info->nPendingFiles > 0) {
    --info->nPendingFiles;
    info->bFailed = true;
  }
  FinishChainIfDone();
}

CZylWndViewMsg::OfflineInfoItem* CZylWndViewMsg::ChainItem(DWORD_PTR item) {
  // The index is unsigned, so the upper bound is enough. After the chain is cleared every index
  // gives null, and late answers are ignored.
  return item < m_chain.size() ? &m_chain[item] : nullptr;
}

void CZylWndViewMsg::FinishChainIfDone() {
  if (m_chain.empty()) return;
  for (const OfflineInfoItem& info : m_chain)
    if (!info.bListed || info.nPendingFiles > 0) return;
  if (m_nChainLines > 0) ShowOfflineCount(m_nChainLines);
  // An item needs at least one stored file and no failure. With two files stored, item A is
  // deleted; item B with one stored and one failed stays, though its lines are in the count above.
  // An item without files stays too.
  for (const OfflineInfoItem& info : m_chain)
    if (!info.bFailed && info.nStoredFiles > 0) PostIdText(kMsgDeleteInfo, info.strInfoId, 0);
  // Clearing is possible at once because PostIdText gave each deletion its own copy of the id.
  m_chain.clear();
  m_nChainLines = 0;
}

LRESULT CZylWndViewMsg::OnDeleteInfo(WPARAM wParam, LPARAM) {
  const std::unique_ptr<char[]> id(reinterpret_cast<char*>(wParam));
  CKivCtrlView* panel = MainPanel();
  if (!id || !panel) return 0;
  panel->DelInfo(id.get());
  return 1;
}

void CZylWndViewMsg::QueueChainRequest(LPCSTR operation, std::initializer_list<BodyField> body, DWORD_PTR item,
                                       LPCSTR errorPrefix, LPCSTR boxTitle) {
  CKivCtrlView* panel = MainPanel();
  if (!panel) {
    // Reported as a failure rather than dropped, so the item is settled and the chain can still
    // finish.
    OnChainRequestFailed(operation, item);
    return;
  }
  auto record = std::make_unique<CZuZavuNode>();
  record->SetName(operation);
  for (const BodyField& field : body) record->AddMultiLevelNode(field.path, field.value);
  record->SetRoute(panel->m_strRoute);
  record->m_nMode = CClntRequest::kPostMode;
  // The answer comes back to this window, and the context set next leads it to its item through
  // ChainItem.
  record->m_hReplyWnd = GetSafeHwnd();
  record->m_dwContext = item;
  record->SetErrorPrefix(GetLngText(kLngPrompts, 0, errorPrefix));
  record->SetBoxTitle(GetLngText(kLngPrompts, 0, boxTitle));
  panel->QueueRequest(record.release());
}

bool CZylWndViewMsg::PostIdText(UINT message, const CString& id, LPARAM lParam) {
  if (!GetSafeHwnd()) return false;
  const std::size_t length = static_cast<std::size_t>(id.GetLength()) + 1;
  auto text = std::make_unique<char[]>(length);
  std::memcpy(text.get(), id.GetString(), length);
  // The block is released only after the post succeeded, when the handler becomes its owner; on
  // failure the smart pointer frees it here. The length above includes the terminating null.
  if (!PostMessage(message, reinterpret_cast<WPARAM>(text.get()), lParam)) return false;
  text.release();
  return true;
}

void CZylWndViewMsg::OnDestroy() {
  // Messages still queued carry heap blocks only their handlers free.
  MSG queued{};
  // Frees by message range, so every message numbered from kMsgAskInfoDtList to kMsgDeleteInfo
  // must carry a new[] char block or null in wParam. It has to run while the window handle is
  // still valid.
  while (::PeekMessage(&queued, m_hWnd, kMsgAskInfoDtList, kMsgDeleteInfo, PM_REMOVE))
    delete[] reinterpret_cast<char*>(queued.wParam);
  DropQueuedRelayAnswers(*this);
  CTicklonWndViewMsg::OnDestroy();
}
