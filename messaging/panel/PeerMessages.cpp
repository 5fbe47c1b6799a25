// Incoming messages on the user-interface thread (kMsgIncomingMessage): the sender's row, the automatic
// reply, and the message shown in its conversation or announced as "接收对话" with a tray balloon.
#include <memory>
#include <string_view>
#include <vector>

#include "core/SystemMessages.h"
#include "core/TextGroups.h"
#include "panel/KivCtrlView.h"
#include "panel/PeerSupport.h"
#include "records/GroupInfo.h"
#include "session/DisplayLock.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "win/gbk.h"
#include "zylfclng/ZylFCLng.h"

using murmelo::kLngHypertext;
using murmelo::kLngWords;
using namespace murmelo::peers;

namespace {

// A notice shows this many characters of the message's plain text.
constexpr std::size_t kNoticeCharacters = 120;
// The tray balloon's click command and style.
constexpr int kMessageTrayStyle = 2;
constexpr UINT kTrayDuration = 0xFFFF;

// Where the message's conversation is (GetDocumentState).
constexpr int kConversationClosed = 0;
constexpr int kConversationOpen = 1;

// The sender's row: one of the user's rows not marked deleted; else the user's deleted row, taken for
// this stranger again rather than a new row each time; else a new row with the id, the account as nickname,
// the address, face 0, online.  -1 when the table has no room.
int SenderRow(CKivCtrlView& panel, const QQMsg& message) {
  panel.FindUserIndex(message.strUserID, 1);
  const std::vector<int> rows(panel.m_userIndex.Hits().begin(), panel.m_userIndex.Hits().end());
  for (int index : rows)
    if (panel.GetUser(index)->nDeleted != 1) return index;
  if (!rows.empty()) {
    FRIEND_INFO& deleted = *panel.GetUser(rows.front());
    deleted.strNetAddress = message.strNetAddress;
    deleted.nStatus = kFriendOnline;
    return rows.front();
  }
  FRIEND_INFO row;
  win::CopyToField(row.szUserID, message.strUserID.GetString());
  row.strNickname = message.strAccount;
  row.strNetAddress = message.strNetAddress;
  row.nStatus = kFriendOnline;
  if (panel.AppendContacts({&row, 1}) == 0) return -1;
  return panel.m_contacts.GetCount() - 1;
}

// A contact known offline is online again when it writes; else, while the own user is away, it gets the
// automatic reply (never to an automatic reply, and a question gets the prefix alone).
void AnswerSender(CKivCtrlView& panel, int index, const QQMsg& message) {
  FRIEND_INFO* row = panel.GetUser(index);
  if (!row || row->strNetAddress.IsEmpty()) return;
  if (row->nStatus == kFriendOffline) {
    row->nStatus = kFriendOnline;
    panel.RefreshUser(CString(win::FieldText(row->szUserID)), 1);
    return;
  }
  const CString autoReply(win::FieldText(panel.m_option.szAutoReply));
  if (panel.m_myInfo.nStatus != DIRode::kLeft || !(panel.m_option.dwOptions & CKivCtrlView::kOptionAutoReply) ||
      autoReply.IsEmpty() || message.nType == kMessageAutoReply)
    return;
  QQMsg reply;
  reply.nType = kMessageAutoReply;
  reply.strNetAddress = message.strNetAddress;
  reply.strUserID = message.strUserID;
  reply.strMessage = GetLngText(kLngHypertext, 0, "<font color=red>系统自动回复</font>：&nbsp;");
  if (message.nType != kMessageQuestion) reply.strMessage += autoReply;
  panel.SendQQMsg(reply, 1);
}

CString NoticeText(const QQMsg& message) {
  const CString text = CZylQorQQBaseFunction::ClearHtmTag(message.strMessage);
  const CString plain(win::FirstGbkChars({text.GetString(), static_cast<std::size_t>(text.GetLength())},
                                         kNoticeCharacters));
  CString notice;
  if (message.nType == kMessageQuestion)
    notice.Format("%s向你提问：\n%s", message.strAccount.GetString(), plain.GetString());
  else if (message.nType == kMessageNotice)
    notice.Format("%s：\n%s", GetLngText(kLngWords, 0, "系统消息").GetString(), plain.GetString());
  else
    notice.Format("%s%s：\n%s", message.strAccount.GetString(), GetLngText(kLngWords, 0, "对你说").GetString(),
                  plain.GetString());
  return notice;
}

}  // namespace

LRESULT CKivCtrlView::OnIncomingMessage(WPARAM wParam, LPARAM lParam) {
  std::unique_ptr<QQMsg> message(reinterpret_cast<QQMsg*>(wParam));
  if (!message) return 0;
  // A user the own user asked to be friends accepted (OnMessage let only such an acceptance through).
  if (message->nType == kMessageFriendAccepted) {
    AddContact(message->strUserID, kFriendsGroup);
    return 0;
  }
  CQQDisplayLock lock;
  const int index = SenderRow(*this, *message);
  AnswerSender(*this, index, *message);
  if (!CZylQorQQResource::GetResource()) return 0;

  const CString notice = NoticeText(*message);
  const int state = GetDocumentState(message->strUserID, kConversationFileType, kConversationExtension);
  if (lParam != 0) {
    ShowInConversation(message.get(), 0, state == kConversationClosed ? kOpenBehind : 0);
    return 0;
  }
  const FRIEND_INFO* row = GetUser(index);
  const HICON icon = NoticeFaceIcon(row ? row->nFace : 0);
  const int rowOfUser = row ? FindUserIndex(CString(win::FieldText(row->szUserID)), 0) : -1;
  const int number = UserMessageNumber(message->strUserID);
  if (state != kConversationClosed) ShowInConversation(message.get(), 0, 0);
  // A closed conversation's messages wait on the session's list, all of them: the host keeps one raised
  // message per user, which only opens the conversation.
  if (state == kConversationClosed) m_lstWaiting.AddTail(new QQMsg(*message));
  if (state <= kConversationOpen) {
    message->strMessage.Empty();
    message->nFlags = 1;
  }
  // The host keeps a raised message and gives it back to the resource object, which frees it.
  if (state <= kConversationOpen &&
      CZylResource::SetSystemMessage(murmelo::kMsgConversation, number, notice, icon,
                                     reinterpret_cast<WPARAM>(message.get()), rowOfUser, 1, ""))
    message.release();
  CZylDataChannelCtrl::ShowTrayMessageInfo(notice, icon, m_hWnd, kTrayCommand, kMessageTrayStyle, kTrayDuration, 0);
  return 0;
}
