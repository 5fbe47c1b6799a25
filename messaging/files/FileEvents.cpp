// File-transfer events: progress, aborts and completion update the transfer lists and the conversation.
//
// A row belongs to an event when it names the event's file (a send row by its local path, a receive row by
// the file's path at the sender; both compare as Windows names, without regard to case, files/TransferRows.h)
// and its peer is the one the row was made for: on the send list the account of the contact at the event's
// address, on the receive list that address itself, as the network named the sender.  Without a contact at the
// address an event changes nothing.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "conversation/ChatView.h"
#include "conversation/WndSendMsg.h"
#include "core/LocalFiles.h"
#include "core/ZylQorQQResource.h"
#include "files/TransferRows.h"
#include "panel/KivCtrlView.h"
#include "session/DisplayLock.h"
#include "session/FileEvent.h"
#include "session/HeadCommand.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfc/ZylResource.h"

using murmelo::kComplete;
using murmelo::kSettingsFileKind;
using murmelo::kStateReceived;
using murmelo::kStateSending;

namespace {

constexpr char kStateSent[] = "发送完毕";
constexpr char kStateReceiving[] = "正在接收";
constexpr char kStateSenderAborted[] = "对方中止发送";
constexpr char kStateReceiverAborted[] = "对方中止接收";
constexpr char kStateReceiverGone[] = "对方已离线";
constexpr char kStateWriteFailed[] = "文件创建失败";
constexpr char kStateUnconfirmed[] = "未能确认收到";
// Told when a line the peer's session never took can't wait in an open conversation.
constexpr char kLineNotTakenNotice[] = "没有收到您刚发的消息：对方已离线";
// Told, without an open conversation, of a line whose taking was never confirmed, and of a picture message.
constexpr char kLineUnconfirmedNotice[] = "可能没有收到您刚发的消息：未能确认对方收到";
constexpr char kPicturesUnconfirmedNotice[] = "可能没有收到您刚发的图片消息：未能确认对方收到";

// A line as a notice quotes it: its text without the page's tags, in quotes.  (GBK's second bytes are never '<'
// or '>', so the tags are found byte by byte.)
CString QuotedLine(const CString& html) {
  std::string text;
  bool inTag = false;
  for (const char byte : std::string_view(html.GetString(), static_cast<std::size_t>(html.GetLength()))) {
    if (byte == '<' || byte == '>') {
      inTag = byte == '<';
    } else if (!inTag) {
      text += byte;
    }
  }
  return CString("：“") + text.c_str() + "”";
}

// A percentage as a row keeps it: 0 to 100 (a list file with any other value is refused when read back).
float RowProgress(float progress) { return std::isfinite(progress) ? std::clamp(progress, 0.0F, kComplete) : 0.0F; }

// The event's received bytes written to the file.  The event's numbers are the sender's stamp of the file;
// without one the file is stamped now.
bool WriteReceivedFile(const CString& path, const FILE_EVENT& event) {
  const int date = event.nNumber1 != 0 ? event.nNumber1 : -1;
  return CZylDataChannelCtrl::write_ZfcFile(path, event.pData, -1, event.nLength, date, event.nNumber2,
                                            kSettingsFileKind, 0) == 1;
}

void SetRowState(FILE_LIST_ITEM& row, float progress, const char* state) {
  row.fProgress = RowProgress(progress);
  murmelo::SetRowText(row.szState, state);
}

// The row with its progress and state text changed, stored back into the list.
void UpdateRow(CZylWndFileDataList& list, int index, float progress, const char* state) {
  FILE_LIST_ITEM row = *list.GetItemData(index);
  SetRowState(row, progress, state);
  list.SetItemData(index, row);
}

// The user's open conversation shows the percentage of its transfer of the file.
void ShowProgressInConversation(CKivCtrlView& panel, const CString& userId, const CString& filePath, float progress) {
  if (CZylChatView* conversation = panel.ConversationOf(userId))
    conversation->GetViewPane().UpdateFileProgress(filePath, static_cast<int>(RowProgress(progress)));
}

// The sender stopped a file this user receives (a row of the receive list), or the receiver one this user
// sends (the send list); the contact's open conversation is told either way.
void MarkTransferAborted(CKivCtrlView& panel, CWnd* tab, const FILE_EVENT& event, bool bySender, const char* state) {
  CQQDisplayLock lock;
  const FRIEND_INFO* contact = panel.FindUserByAddress(event.strPeerAddress);
  if (!contact) return;
  const CString userId(win::FieldText(contact->szUserID));
  CZylWndFileDataList* list = murmelo::TransferList(tab);
  const CString& peer = bySender ? event.strPeerAddress : contact->strAccount;
  const auto find = bySender ? murmelo::FindReceiveRow : murmelo::FindSendRow;
  const int index = list ? find(*list, peer, event.strFilePath, 0) : -1;
  if (index >= 0) UpdateRow(*list, index, 0, state);
  if (CZylChatView* conversation = panel.ConversationOf(userId))
    conversation->GetViewPane().OnFileCopyAborted(event.strFilePath, bySender ? 1 : 0);
}

// The first receive-list row of the event's transfer, from a contact of the session; index -1 when the list,
// the contact or the row is missing.  The caller holds the display lock.
struct FoundReceiveRow {
  CZylWndFileDataList* list = nullptr;
  const FRIEND_INFO* contact = nullptr;
  int index = -1;
};
FoundReceiveRow FindReceiveRow(CKivNetSession& session, CWnd* receiveTab, const FILE_EVENT& event) {
  FoundReceiveRow row{murmelo::TransferList(receiveTab), session.FindUserByAddress(event.strPeerAddress)};
  if (row.list && row.contact)
    row.index = murmelo::FindReceiveRow(*row.list, event.strPeerAddress, event.strFilePath);
  return row;
}

}  // namespace

void CKivCtrlView::DispatchFileEvent(int kind, FILE_EVENT* event) {
  if (!event) return;
  switch (kind) {
    case kFileEventSendProgress:
      OnSendProgress(event);
      break;
    case kFileEventReceiveProgress:
      OnReceiveProgress(event);
      break;
    case kFileEventMessagePackage:
      OnMessagePackage(event);
      break;
    case kFileEventSenderAborted:
      OnSenderAborted(event);
      break;
    case kFileEventReceiverAborted:
      OnReceiverAborted(event);
      break;
    case kFileEventChatRoomPackage:
      OnChatRoomPackage(event);
      break;
    case kFileEventRoomPackage:
      OnRoomPackage(event);
      break;
    case kFileEventDepartmentFile:
      OnDepartmentFile(event);
      break;
    case kFileEventReceiveComplete:
      OnReceiveComplete(event);
      break;
    case kFileEventReceiverGone:
      OnReceiverGone(event);
      break;
    case kFileEventRefused:
      OnSendRefused(event);
      break;
    case kFileEventUnconfirmed:
      OnSendUnconfirmed(event);
      break;
    default:
      break;
  }
}

// Every matching row of the send list: one file may be offered to the user more than once.
void CKivCtrlView::OnSendProgress(FILE_EVENT* event) {
  if (!event) return;
  CQQDisplayLock lock;
  CZylWndFileDataList* list = murmelo::TransferList(m_pWndSend);
  const FRIEND_INFO* contact = FindUserByAddress(event->strPeerAddress);
  if (!list || !contact) return;
  const float progress = RowProgress(event->fProgress);
  const char* state = progress < kComplete ? kStateSending : kStateSent;
  bool matched = false;
  for (int index = murmelo::FindSendRow(*list, contact->strAccount, event->strFilePath); index >= 0;
       index = murmelo::FindSendRow(*list, contact->strAccount, event->strFilePath, index + 1)) {
    UpdateRow(*list, index, progress, state);
    matched = true;
  }
  if (matched) ShowProgressInConversation(*this, win::FieldText(contact->szUserID), event->strFilePath, progress);
}

// The first matching row of the receive list.
void CKivCtrlView::OnReceiveProgress(FILE_EVENT* event) {
  if (!event) return;
  CQQDisplayLock lock;
  const auto [list, contact, index] = FindReceiveRow(*this, m_pWndRecv, *event);
  if (index < 0) return;
  FILE_LIST_ITEM row = *list->GetItemData(index);
  murmelo::SetRowText(row.szSize, CZylQorQQBaseFunction::FormatSize(event->nLength).GetString());
  SetRowState(row, event->fProgress, kStateReceiving);
  list->SetItemData(index, row);
  ShowProgressInConversation(*this, win::FieldText(contact->szUserID), event->strFilePath, event->fProgress);
}

void CKivCtrlView::OnSenderAborted(FILE_EVENT* event) {
  if (event) MarkTransferAborted(*this, m_pWndRecv, *event, true, kStateSenderAborted);
}

void CKivCtrlView::OnReceiverAborted(FILE_EVENT* event) {
  if (event) MarkTransferAborted(*this, m_pWndSend, *event, false, kStateReceiverAborted);
}

void CKivCtrlView::OnReceiverGone(FILE_EVENT* event) {
  if (event) MarkTransferAborted(*this, m_pWndSend, *event, false, kStateReceiverGone);
}

void CKivCtrlView::OnSendRefused(FILE_EVENT* event) {
  if (event) OnChatLineBack(*event, true);
}

// A file's transfer ends on its row; a line or a picture message is told, and not sent again: the peer may have
// it.
void CKivCtrlView::OnSendUnconfirmed(FILE_EVENT* event) {
  if (!event) return;
  if (!event->pData && !event->strFilePath.IsEmpty()) {
    MarkTransferAborted(*this, m_pWndSend, *event, false, kStateUnconfirmed);
  } else if (event->nNumber1 == kFileEventMessagePackage) {
    CQQDisplayLock lock;
    if (const FRIEND_INFO* contact = FindUserByAddress(event->strPeerAddress))
      AddNotice((contact->strNickname + kPicturesUnconfirmedNotice).GetString());
  } else {
    OnChatLineBack(*event, false);
  }
}

void CKivCtrlView::OnChatLineBack(const FILE_EVENT& event, bool refused) {
  if (!event.pData) return;
  kivnet::HeadCmdError error = kivnet::HeadCmdError::None;
  const std::optional<murmelo::HeadCommand> command = murmelo::ReadHeadCommand(
      event.strPeerAddress, event.pData, static_cast<std::size_t>(std::max(event.nLength, 0)), error);
  if (!command || command->number != murmelo::kCmdChatMessage) return;
  const std::optional<murmelo::ChatPayload> line = murmelo::ReadChatPayload(command->payload);
  if (!line) return;
  CQQDisplayLock lock;
  const FRIEND_INFO* contact = FindUserByAddress(event.strPeerAddress);
  if (!contact) return;
  const CString userId(win::FieldText(contact->szUserID));
  CZylChatView* conversation = ConversationOf(userId);
  if (conversation && refused)
    conversation->GetSendPane().TakeBackRefusedLine(line->time, line->text);
  else if (conversation)
    conversation->GetSendPane().NoteUnconfirmedLine(line->time, line->text);
  else
    AddNotice((contact->strNickname + (refused ? kLineNotTakenNotice : kLineUnconfirmedNotice) + QuotedLine(line->text))
                  .GetString());
}

// The file is written where the row says this user keeps it.
void CKivCtrlView::OnReceiveComplete(FILE_EVENT* event) {
  if (!event) return;
  CQQDisplayLock lock;
  const auto [list, contact, index] = FindReceiveRow(*this, m_pWndRecv, *event);
  if (index < 0) return;
  const CString localPath(win::FieldText(list->GetItemData(index)->szLocalPath));
  if (!WriteReceivedFile(localPath, *event)) {
    UpdateRow(*list, index, 0, kStateWriteFailed);
    return;
  }
  UpdateRow(*list, index, kComplete, kStateReceived);
  if (!CZylQorQQResource::GetResource()) return;
  const CString userId(win::FieldText(contact->szUserID));
  const CString nickname = contact->strNickname;
  // Without an open conversation the host is asked to show the file; it never runs it.
  if (CZylChatView* conversation = ConversationOf(userId))
    conversation->GetViewPane().UpdateFileProgress(event->strFilePath, static_cast<int>(kComplete));
  else
    CZylResource::OpenZylFile(localPath, nickname, 0);
}
