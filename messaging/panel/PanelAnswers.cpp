// The panel as the reply window of its queued server requests and of the relay: the answer dispatch, the step
// that moves the request queue on, the relay's answers, and the user document's opening and closing with the
// sign-off.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>
#include <string_view>
#include <vector>

#include "conversation/ConversationClasses.h"
#include "core/NeighbourModules.h"
#include "core/ZylQorQQResource.h"
#include "panel/KivCtrlView.h"
#include "panel/PanelSupport.h"
#include "panel/SettingsFiles.h"
#include "session/DisplayLock.h"
#include "ticklon/HtmlCleaner.h"
#include "ticklon/TransmitPacket.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "win/log.h"
#include "win/path.h"
#include "zylfc/ClntRequest.h"
#include "zylfc/QorNode.h"
#include "zylfc/SystemInformation.h"

using murmelo::kInformationModule;
using murmelo::kInformationSortAnswer;
using murmelo::kMarqueeModule;
using murmelo::kMarqueePublishResult;
using murmelo::panel::ShowPromptNotice;
using murmelo::panel::UserDataPath;
using murmelo::panel::kNewUserListFile;
using murmelo::panel::kQuickRepliesFile;
using murmelo::panel::kRecentContactsFile;

namespace {

// Editions of the host (GetQorOEM_Information(0)) that change what a login shows.
constexpr int kEditionWithHall = 0x3000003;
constexpr int kEditionShowsPanel = 0x2000002;

constexpr UINT kCmdHall = 42917;
constexpr UINT kCmdHidden = 42795;
constexpr UINT kCmdReadMessages = 3537;
constexpr UINT kCmdBroadcast = 3539;

// No negative context can yield this value, because OnlineUsersOfCommand turns -1 into 0, -2 into
// 1 and so on.
constexpr WPARAM kMarqueeAllGroupsArrived = static_cast<WPARAM>(-1);

// dwOptions bit of a contact row: say the offline greeting when going offline.
constexpr DWORD kOptionSendOfflineGreeting = 0x2;

// Relay answers the panel reads.
constexpr int kRelayOfflineRecordUploaded = 512;
constexpr int kRelayOfflineList = 513;

}  // namespace

// ---- Answer dispatch -------------------------------------------------------------------------------------------

// What the panel does with each answer it recognises: read it, and after a successful read start what the
// answer makes possible.
class CPanelAnswerRows {
 public:
  using Row = void (*)(CKivCtrlView&, CResponse&);
  // OnAsyncAnswer passes the name to IsResponseOf and calls run for the first row that matches.
  // The same function therefore needs a further row to serve a second request name.
  struct Entry {
    const char* name;
    Row run;
  };

  static void AppSystem(CKivCtrlView& panel, CResponse& answer) {
    if (!panel.ReadAppSystem(&answer)) return;
    // The hall button needs both a workroom id and the edition that has a hall. Either one alone
    // leaves the toolbar as it is.
    if (!panel.m_strTsWorkroomID.IsEmpty() && CZylDataChannelCtrl::GetQorOEM_Information(0) == kEditionWithHall)
      panel.ShowToolBarButton(kCmdHall, TRUE);
    // Posted rather than called, so the login follow-up starts after this answer has been dealt
    // with. OnAsyncAnswer posted kMsgNextRequest earlier, so that message is ahead of this one in
    // the queue.
    panel.PostMessage(CKivCtrlView::kMsgLoginDone);
    panel.SetTimer(CKivCtrlView::kTimerAfterLogin, CKivCtrlView::kAfterLoginMs);
  }

  static void GroupTree(CKivCtrlView& panel, CResponse& answer) {
    if (!panel.ReadGroupTree(&answer)) return;
    // The count is taken after ReadGroupTree has filled the tables, so a login that brings no
    // contacts does not open the panel.
    if (CZylDataChannelCtrl::GetQorOEM_Information(0) == kEditionShowsPanel && ContactCount(panel) >= 1)
      CZylDataChannelCtrl::ShowZylView(&panel, 1, -1, -1, 1, 1);
    // The two jobs are posted in this order and so are handled in it, the user tree before the
    // offline fetches. ReloadSendLists in between runs at once, ahead of both.
    panel.PostMessage(CKivCtrlView::kMsgModuleJob, CKivCtrlView::kJobUserTree);
    ReloadSendLists(panel);
    panel.PostMessage(CKivCtrlView::kMsgModuleJob, CKivCtrlView::kJobOfflineFetches);
    panel.SetTimer(CKivCtrlView::kTimerPresenceProbe, CKivCtrlView::kPresenceProbeMs);
    panel.Invalidate(TRUE);
  }

  static void GroupChildren(CKivCtrlView& panel, CResponse& answer) { panel.ReadGroupChildren(&answer); }

  static void GroupUsers(CKivCtrlView& panel, CResponse& answer) {
    if (!panel.ReadGroupUsers(&answer)) return;
    panel.PostMessage(CKivCtrlView::kMsgQueryGroupUsers, answer.m_dwContext, 1);
    // The context is the group's row, so the custom faces wait for the answer that belongs to the
    // last row of the group table.
    if (IsLastGroup(panel, answer)) panel.LoadCustomFaces();
  }

  static void OnlineUsersOfCommand(CKivCtrlView& panel, CResponse& answer) {
    if (!panel.ReadOnlineUsers(&answer)) return;
    // The context is stored unsigned. The signed type makes the negative values that some requests
    // use visible to the test below.
    const auto context = static_cast<std::intptr_t>(answer.m_dwContext);
    WPARAM result = 0;
    // The last group's row reports -1 to the marquee. A negative context reports its own number,
    // -1 as 0 and -3 as 2, and a row before the last reports nothing.
    if (IsLastGroup(panel, answer))
      result = kMarqueeAllGroupsArrived;
    else if (context < 0)
      result = static_cast<WPARAM>(-(context + 1));
    else
      return;
    CZylDataChannelCtrl::GetResourceData(kMarqueeModule, kMarqueePublishResult, result, 0, nullptr, 0, nullptr);
  }

  static void OnlineUsersOfGroup(CKivCtrlView& panel, CResponse& answer) {
    if (!panel.ReadOnlineUsers(&answer)) return;
    panel.PostMessage(CKivCtrlView::kMsgGroupUsersArrived, answer.m_dwContext, 0);
    if (IsLastGroup(panel, answer)) {
      // The per-group lists arrive one answer at a time, so the send lists and the offline fetches
      // wait for the last group instead of being repeated for each.
      ReloadSendLists(panel);
      panel.PostMessage(CKivCtrlView::kMsgModuleJob, CKivCtrlView::kJobOfflineFetches);
    }
    panel.Invalidate(TRUE);
  }

  static void OnlineUser(CKivCtrlView& panel, CResponse& answer) { panel.OnOnlineUserAnswer(&answer); }

  static void UserDetails(CKivCtrlView& panel, CResponse& answer) { panel.OnUserAnswer(&answer); }

  static void OperationRight(CKivCtrlView& panel, CResponse& answer) {
    const CQorNode* body = answer.GetAnswer();
    // An answer without a body leaves the right as it was instead of clearing it.
    if (!body) return;
    panel.m_myInfo.nOpRight = CZylQorQQBaseFunction::IsGetValueBOOL(body->GetValue("Rights/Reserved1"));
  }

  static void InformationSorts(CKivCtrlView&, CResponse& answer) {
    // The module gets the address of the answer itself. OnAsyncAnswer may delete that answer when
    // it returns, so the address is good only for the length of this call.
    CZylDataChannelCtrl::GetResourceData(kInformationModule, kInformationSortAnswer, reinterpret_cast<WPARAM>(&answer),
                                         0, nullptr, 0, nullptr);
  }

  // Names are compared whole, so a name that only begins like one of these matches none.
  static constexpr Entry kRows[] = {
      {"AppSystem!Login", AppSystem},
      {"Group!GetRightsGroupUser", GroupTree},
      {"Group!GetChildren", GroupChildren},
      {"QryGroupUser", GroupUsers},
      {"OnlineUser!GetCmd", OnlineUsersOfCommand},
      {"OnlineUser!GetList", OnlineUsersOfGroup},
      {"OnlineUser!Get", OnlineUser},
      {"User!Get", UserDetails},
      {"OpRight!CheckRight", OperationRight},
      {"InfoSort!GetChildren", InformationSorts},
  };

 private:
  // The lock covers just the count and is released on return, so GroupTree calls ShowZylView
  // without holding it.
  static int ContactCount(CKivCtrlView& panel) {
    CQQDisplayLock lock;
    return panel.m_contacts.GetCount();
  }
  // Whether the answer's context is the last row of the group table: the answer of the last group asked.
  static bool IsLastGroup(CKivCtrlView& panel, const CResponse& answer) {
    // Rows count from zero: with five groups, the answer with context 4 is the last. The table is
    // read under the lock because its size is compared with the context here.
    CQQDisplayLock lock;
    return static_cast<std::intptr_t>(answer.m_dwContext) == panel.m_groups.GetCount() - 1;
  }
  static void ReloadSendLists(CKivCtrlView& panel) {
    // The cast gives null for a window that is absent or of another class, and such a window is
    // skipped.
    for (CWnd* list : {panel.m_pWndRecv, panel.m_pWndSend})
      if (auto* fileList = dynamic_cast<CZylWndFileDataList*>(list)) fileList->SerializeSendList(1);
  }
};

// Takes the address of a CResponse in wParam, reads it through the first matching row of kRows and
// frees it on the way out if the receiver owns it. An answer that matches no row is dropped
// without a message.
LRESULT CKivCtrlView::OnAsyncAnswer(WPARAM wParam, LPARAM) {
  // First, so that the queue moves on whatever the answer holds.
  PostMessage(kMsgNextRequest);
  auto* answer = reinterpret_cast<CResponse*>(wParam);
  if (!answer) return 0;
  // The receiver owns an answer so flagged, whether it is read or not.
  std::unique_ptr<CResponse> owned(answer->m_dwFlags & CResponse::kDeletedByReceiver ? answer : nullptr);
  // A failed answer reaches no row, so the rows need not test for failure. The queue still moves
  // on and an owned answer is still freed.
  if (!answer->IsSucceeded()) return 0;
  for (const auto& row : CPanelAnswerRows::kRows) {
    if (!answer->IsResponseOf(row.name)) continue;
    row.run(*this, *answer);
    break;
  }
  return 0;
}

// Runs from the message that OnAsyncAnswer posts, so the next request starts after the current
// answer has been handled and not in the middle of it.
LRESULT CKivCtrlView::OnNextRequestMessage(WPARAM, LPARAM) {
  OnNextRequest();
  return 1;
}

// ---- Relay answers ---------------------------------------------------------------------------------------------

LRESULT CKivCtrlView::OnRelayAnswer(WPARAM wParam, LPARAM lParam) {
  // The local keeps the copy for the whole handler, so the text pointers passed on below stay
  // valid during their calls. A failed upload is shown to the user, a successful one is silent,
  // and a list goes to ReadOfflineList with its failure flag either way.
  const auto answer = TakeRelayAnswerCopy(wParam, lParam);
  if (!answer) return 1;
  // Every other answer, the offline-record queries' included, asks for nothing.
  if (answer->nCommand == kRelayOfflineRecordUploaded && answer->bFailed)
    CZylDataChannelCtrl::ShowSystemMessageInfo(answer->strText.c_str());
  else if (answer->nCommand == kRelayOfflineList)
    ReadOfflineList(answer->strText.c_str(), answer->bFailed ? 1 : 0);
  return 1;
}

// ---- The current contact -----------------------------------------------------------------------------------------

LRESULT CKivCtrlView::OnOpenCurrentUser(WPARAM, LPARAM) {
  OnOpenConversation();
  return 0;
}

// ---- The user document -----------------------------------------------------------------------------------------

void CKivCtrlView::OnOpenUserDocument(CString, CString) {
  // With a server login the function ends after the two buttons, and the settings are loaded later
  // by OnLoginDone. Without one, no login answer will come, so the rest of this function does that
  // work from the host's data and the saved contacts.
  m_bNoServer = CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoNoServerLogin) ? 1 : 0;
  ShowToolBarButton(kCmdHidden, FALSE);
  SetButtonEnable(kCmdReadMessages, FALSE);
  if (!m_bNoServer) return;
  SetButtonEnable(kCmdAddToGroup, FALSE);
  SetButtonEnable(kCmdBroadcast, FALSE);
  // Without a server login the host knows the own user.
  const auto fill = [](int item, auto& field) {
    // The host writes straight through the address, and the cast removes the type. Each item must
    // therefore be paired with a field of the type it delivers: strings for the names and ids, a
    // number for the face.
    CZylDataChannelCtrl::GetZylQorSystemInformation(item, 0, reinterpret_cast<LPARAM>(&field));
  };
  fill(zylfc::kSystemInfoOwnNickname, m_myInfo.strNickname);
  fill(zylfc::kSystemInfoOwnName, m_myInfo.strName);
  fill(zylfc::kSystemInfoOwnUserId, m_myInfo.strUserID);
  fill(zylfc::kSystemInfoOwnAccount, m_myInfo.strAccount);
  fill(zylfc::kSystemInfoOwnFace, m_myInfo.nFace);
  ApplyStatus(0);
  LoadPanelSettings();
  // Mode 2 replaces the whole contact table with the saved rows, each set offline and marked as
  // restored.
  RestoreContactCopy(2);
}

void CKivCtrlView::OnCloseUserDocument(CString, CString) {
  // The records are written before SignOff, which sends the goodbyes and waits for the sends to
  // finish.
  SaveRecordFiles();
  SignOff();
}

void CKivCtrlView::SaveRecordFiles() {
  // Lists that were never loaded would replace the user's files with empty ones.
  if (!m_bSettingsLoaded) return;
  // The two saves are independent: a failure here shows its notice and the recent contacts are
  // still written.
  if (CZylQQReplyRecord::SaveHistoryRecord(UserDataPath(kQuickRepliesFile), m_quickReplies) != QikFileResult::Ok)
    ShowPromptNotice("Kiv提示：\n快捷回复保存失败!");
  // AddRecentContact puts new entries at the front and sets no limit, so the list is cut here, and
  // what falls off the end is the oldest.
  if (m_recentContacts.size() > kMaxRecentContacts) m_recentContacts.resize(kMaxRecentContacts);
  if (CZylQQRecUserList::SaveRecUserList(UserDataPath(kRecentContactsFile), m_recentContacts) != QikFileResult::Ok)
    ShowPromptNotice("Kiv提示：\n最近联系人保存失败!");
}

bool CKivCtrlView::SaveNewUserList() const {
  // Nothing to save counts as success and leaves an existing file untouched.
  if (m_strNewUserList.IsEmpty()) return true;
  win::AtomicFile file(win::MapPathForCreate(UserDataPath(kNewUserListFile).GetString()));
  const std::string_view list(m_strNewUserList.GetString(), static_cast<std::size_t>(m_strNewUserList.GetLength()));
  // Both steps must succeed. The old file is replaced at the commit, so a failed write does not
  // reach it.
  if (file.Write(list) && file.Commit(win::AtomicFile::IfExists::Replace)) return true;
  ShowPromptNotice("Kiv提示：\n新用户列表保存失败!");
  return false;
}

void CKivCtrlView::KeepWaitingMessages() {
  std::vector<std::unique_ptr<QQMsg>> waiting;
  // The queue's lock is held just while the messages are moved out, not during the slower cleaning
  // and saving. From here the vector owns them and deletes them at the end of the function.
  m_lstWaiting.Lock();
  while (void* message = m_lstWaiting.RemoveHead()) waiting.emplace_back(static_cast<QQMsg*>(message));
  m_lstWaiting.Unlock();
  bool lost = false;
  for (const std::unique_ptr<QQMsg>& message : waiting) {
    // System lines and empty messages are not part of a conversation's history and are passed
    // over.
    if (message->nType == CZylWndViewMsg::kTypeSystemLine || message->strMessage.IsEmpty()) continue;
    // As the conversation keeps a peer's line it shows.
    const CString text = ticklon::CleanPeerHtml(message->strMessage.GetString()).c_str();
    std::vector<MSG_RECORD> record{{.nMine = 0, .nTime = message->nTime, .strText = text, .nId = 0}};
    // SaveHistory takes a list, hence the vector of one record, and 1 is its success value. A
    // failure is logged for each message, while the user sees one notice however many failed.
    if (m_dbManager.SaveHistory(message->strUserID, record, -1) == 1) continue;
    win::Log(win::LogLevel::Error, "Kiv: a waiting message of " + std::string(message->strUserID.GetString()) +
                                       " could not be kept in the history");
    lost = true;
  }
  if (lost) ShowPromptNotice("Kiv提示：\n未读消息保存失败!");
}

// Tells the contacts that the user goes offline, then stores what is still unsaved and waits for
// the sends. The display lock is held from the first save to the end, so the contact rows stay put
// throughout.
void CKivCtrlView::SignOff() {
  m_myInfo.nStatus = kFriendOffline;
  CQQDisplayLock lock;
  SaveNewUserList();
  // The views point into the address strings of the rows, which is sound because the lock keeps
  // the table unchanged while the loop runs.
  std::set<std::string_view> told;
  for (const FRIEND_INFO& row : m_contacts.Rows()) {
    if ((row.dwOptions & kFriendOptionBlocked) || row.nDeleted || row.strNetAddress.IsEmpty()) continue;
    // A user can have several rows, one per group. Two rows with the same address send one
    // goodbye, and the first of them decides whether the greeting goes along.
    if (!told.insert(row.strNetAddress.GetString()).second) continue;
    userOffline(row.strNetAddress,
                row.dwOptions & kOptionSendOfflineGreeting ? row.strOfflineGreeting.GetString() : "");
  }
  KeepWaitingMessages();
  // As with the record files, settings that were never loaded must not overwrite the saved ones.
  if (m_bSettingsLoaded && !SaveRegistSaveData()) ShowPromptNotice("Kiv提示：\n面板设置保存失败!");
  KillTimer(kTimerSendPackets);
  // Comes last so that the goodbyes sent above are covered by the wait.
  WaitForSends();
}
