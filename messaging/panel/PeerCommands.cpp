// The head commands whose work is in the panel's windows: they reach the user-interface thread (a network
// thread posts them over as kMsgHeadCmdEvent kind 7), then go to the contact's open conversation, the
// presence and face handlers and the contacts' notes.
#include <algorithm>
#include <memory>

#include "conversation/ChatView.h"
#include "core/TextGroups.h"
#include "faces/FaceNumbering.h"
#include "panel/KivCtrlView.h"
#include "panel/PeerSupport.h"
#include "session/DisplayLock.h"
#include "session/FileEvent.h"
#include "ticklonnet/HeadCmdPacket.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "views/LinkManView.h"
#include "zylfclng/ZylFCLng.h"

using murmelo::kLngHypertext;
using murmelo::HeadCommand;
using namespace murmelo::peers;

namespace {

// The peer's invitation to watch its screen follows its nickname; the two links are the user's answers,
// which the conversation takes.
constexpr char kScreenInvitation[] =
    "请求对您发送屏幕,您是要<a id=\"scracept\" href=\"app:qqscr[scracept:1]\">接受</a>还是"
    "<a id=\"scrclose\" href=\"app:qqscr[scrclose:1]\">谢绝</a>该邀请";
constexpr char kScreenRefused[] = "对方已经拒绝了取屏的要求。";

// The open conversation of a contact that may reach it: a row of the user, not blocked and not marked
// deleted.  No conversation is opened.  The caller holds the display lock.
CZylChatView* ReachableConversation(CKivCtrlView& panel, const CString& userId) {
  const FRIEND_INFO* row = panel.GetUser(panel.FindUserIndex(userId, 0));
  if (!row || (row->dwOptions & kFriendOptionBlocked) || row->nDeleted == 1) return nullptr;
  return panel.ConversationOf(userId);
}

}  // namespace

// ---- The user-interface thread ------------------------------------------------------------------------------

bool CKivCtrlView::PostHeadCmdToUserInterface(LPCSTR netAddress, const BYTE* packet, UINT length) {
  if (::GetWindowThreadProcessId(m_hWnd, nullptr) == ::GetCurrentThreadId()) return false;
  // Without a window there is nowhere to show the command: it is dropped.
  auto event = std::make_unique<FILE_EVENT>();
  event->strPeerAddress = netAddress;
  event->pData = new BYTE[length];
  std::copy(packet, packet + length, event->pData);
  event->nLength = static_cast<int>(length);
  if (m_hWnd && PostMessage(kMsgHeadCmdEvent, reinterpret_cast<WPARAM>(event.get()), kFileEventHeadCmd))
    event.release();
  return true;
}

void CKivCtrlView::OnPanelHeadCmd(const HeadCommand& command) {
  switch (command.number) {
    case murmelo::kCmdScreenInvitation:
    case murmelo::kCmdScreenAccepted:
    case murmelo::kCmdScreenCancelled:
    case murmelo::kCmdScreenRefused:
      OnScreenCommand(command.userId, command.number);
      break;
    case murmelo::kCmdScreenFrame:
      // The conversation reads the frame from the packet's start (its first field is the frame's offset), so
      // it gets the header and the declared payload.
      if (const auto frame = command.DeclaredPayload()) {
        const auto length = static_cast<int>(frame->data() + frame->size() - command.packet.data());
        DeliverScreenFrame(command.packet.data(), length, command.userId);
      } else {
        murmelo::ReportMalformedHeadCmd(command);
      }
      break;
    case murmelo::kCmdScreenViewRequest:
      OnScreenViewRequest(command.userId, command.account, command.netAddress);
      break;
    case murmelo::kCmdUserOffline:
      OnUserOffline(command.userId, 0, "");
      break;
    case murmelo::kCmdUserOfflineWithText:
      OnUserOffline(command.userId, 1, command.Text());
      break;
    case murmelo::kCmdTyping:
      if (const auto count = command.FirstInt())
        OnTypingNotice(command.userId, *count);
      else
        murmelo::ReportMalformedHeadCmd(command);
      break;
    case murmelo::kCmdFaceChanged:
      if (!command.payload.empty())
        SetFaceById(command.userId, murmelo::FaceOfNumber(static_cast<signed char>(command.payload.front())));
      else
        murmelo::ReportMalformedHeadCmd(command);
      break;
    case murmelo::kCmdChartCommand:
      if (const auto chart = command.DeclaredPayload(); chart && chart->size() >= sizeof(DWORD))
        OnChartCommand(chart->data(), static_cast<int>(chart->size()), command.userId);
      else
        murmelo::ReportMalformedHeadCmd(command);
      break;
    case murmelo::kCmdPersonalInfo:
      if (m_pUserList) m_pUserList->WriteUserNote(command.userId, command.Text());
      break;
    case murmelo::kCmdAskFile:
      CheckFileRequest(command.netAddress, command.account, command.Text());
      break;
    case murmelo::kCmdSenderAborted:
    case murmelo::kCmdReceiverAborted: {
      FILE_EVENT event;
      event.strPeerAddress = command.netAddress;
      event.strFilePath = command.Text();
      DispatchFileEvent(command.number == murmelo::kCmdSenderAborted ? kFileEventSenderAborted
                                                                     : kFileEventReceiverAborted,
                        &event);
      break;
    }
    default:
      break;
  }
}

// ---- The contact's conversation ------------------------------------------------------------------------------

void CKivCtrlView::OnScreenCommand(const CString& userId, int command) {
  CQQDisplayLock lock;
  CZylChatView* conversation = ReachableConversation(*this, userId);
  if (!conversation) return;
  const FRIEND_INFO& row = *GetUser(FindUserIndex(userId, 0));
  switch (command) {
    case murmelo::kCmdScreenInvitation: {
      const CString text = CZylQorQQBaseFunction::ChangeToXML(row.strNickname) +
                           GetLngText(kLngHypertext, 0, kScreenInvitation);
      QQMsg invitation = MessageFrom(row, kMessageNotice, text);
      OnMessage(&invitation, 0);
      break;
    }
    case murmelo::kCmdScreenAccepted:
      conversation->StartScreenSend();
      break;
    case murmelo::kCmdScreenCancelled:
      conversation->OnScreenSendCancelled();
      break;
    case murmelo::kCmdScreenRefused: {
      QQMsg refusal = MessageFrom(row, kMessageNotice, GetLngText(kLngHypertext, 0, kScreenRefused));
      OnMessage(&refusal, 0);
      break;
    }
    default:
      break;
  }
}

void CKivCtrlView::OnTypingNotice(const CString& userId, int count) {
  CQQDisplayLock lock;
  if (CZylChatView* conversation = ReachableConversation(*this, userId)) conversation->GetSendPane().ShowTypingNotice(count);
}

// The payload is the command's value (one int) and its text, which ends at its NUL or the payload's end.
void CKivCtrlView::OnChartCommand(const BYTE* payload, int length, const CString& userId) {
  if (length < static_cast<int>(sizeof(DWORD))) return;
  const auto value = static_cast<int>(kivnet::ReadLE32(payload));
  const auto* text = reinterpret_cast<const char*>(payload + sizeof(DWORD));
  const CString command(text, static_cast<int>(std::find(text, text + length - sizeof(DWORD), '\0') - text));
  CQQDisplayLock lock;
  if (CZylChatView* conversation = ReachableConversation(*this, userId))
    conversation->ForwardSynchChartCommand(reinterpret_cast<WPARAM>(command.GetString()), value);
}

void CKivCtrlView::DeliverScreenFrame(const BYTE* data, int length, const CString& userId) {
  CQQDisplayLock lock;
  if (CZylChatView* conversation = ReachableConversation(*this, userId)) conversation->OnScreenFrame(data, length);
}
