// The relay's list of offline records addressed to the own user (command 513): every sender who is a contact
// is announced with "接收对话"; for a sender who is not, that sender's unread records are asked for (command
// 514, answered as 514, which the panel does not read).
#include <memory>
#include <optional>
#include <vector>

#include "conversation/OfflineMessages.h"
#include "core/SystemMessages.h"
#include "core/TextGroups.h"
#include "offline/OfflineRecordQuery.h"
#include "panel/KivCtrlView.h"
#include "panel/PeerSupport.h"
#include "session/DisplayLock.h"
#include "win/textfield.h"
#include "zylfc/QorNode.h"
#include "zylfclng/ZylFCLng.h"

using murmelo::kListElement;
using murmelo::kLongestEmptyAnswer;
using murmelo::kUnreadStatus;
using murmelo::peers::kMessagePlain;
using murmelo::peers::MessageFrom;
using murmelo::peers::NoticeFaceIcon;

namespace {

constexpr char kRowPath[] = "OutLineInfo";
constexpr char kSenderPath[] = "UserID";

// A contact row's option: its own message sound plays with its notices.
constexpr DWORD kFriendOptionOwnMessageSound = 0x4;

// The follow-up query of a stranger's records, answered as a command the panel ignores.
constexpr int kStrangerRecordsAnswer = 514;

// The senders the answer lists, in order, once per record; nothing when it is no list.
std::optional<std::vector<CString>> ListedSenders(const CString& text) {
  CQorNode list;
  if (!list.LoadXML(text) || list.GetName() != kListElement) return std::nullopt;
  std::vector<CString> senders;
  CNodeList rows;
  list.SelectNodes(kRowPath, &rows);
  for (POSITION position = rows.GetHeadPosition(); position != nullptr;) {
    const CString sender = rows.GetNext(position)->GetValue(kSenderPath);
    if (!sender.IsEmpty()) senders.push_back(sender);
  }
  return senders;
}

}  // namespace

void CKivCtrlView::ReadOfflineList(const CString& text, int failed) {
  if (failed || text.GetLength() <= kLongestEmptyAnswer) return;
  const std::optional<std::vector<CString>> senders = ListedSenders(text);
  if (!senders) return;
  std::vector<CString> strangers;
  {
    CQQDisplayLock lock;
    for (const CString& sender : *senders) {
      const int index = FindUserIndex(sender, 0);
      const FRIEND_INFO* row = GetUser(index);
      if (!row) {
        strangers.push_back(sender);
        continue;
      }
      QQMsg notice = MessageFrom(*row, kMessagePlain, "");
      notice.strNetAddress.Empty();
      AnnounceOfflineMessages(*row, index, notice,
                              (row->dwOptions & kFriendOptionOwnMessageSound) ? row->strMessageSound : CString());
    }
  }
  // The relay is another program: the queries go out after the display lock is left.
  for (const CString& stranger : strangers)
    murmelo::SendOfflineRecordQuery({.bAll = true,
                                     .nReplyCommand = kStrangerRecordsAnswer,
                                     .strSenderId = stranger,
                                     .strReceiverId = m_myInfo.strUserID,
                                     .strStatus = kUnreadStatus},
                                    m_hWnd);
}

void CKivCtrlView::AnnounceOfflineMessages(const FRIEND_INFO& row, int index, const QQMsg& notice,
                                           const CString& sound) {
  if (!CZylQorQQResource::GetResource()) return;
  auto message = std::make_unique<QQMsg>(notice);
  const CString text = row.strNickname + GetLngText(murmelo::kLngWords, 0, "给你发了离线消息");
  if (CZylResource::SetSystemMessage(murmelo::kMsgConversation, UserMessageNumber(win::FieldText(row.szUserID).c_str()),
                                     text, NoticeFaceIcon(row.nFace), reinterpret_cast<WPARAM>(message.get()), index,
                                     1, sound))
    message.release();
}
