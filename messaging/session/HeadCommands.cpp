// Head commands pushed by the server and sent by peers: the filter and the dispatch, and the session's own
// handlers of chat messages, friend notices, questions, tasks, presence and the other modules' notices.
#include <algorithm>

#include "core/LeadingNumber.h"
#include "core/MessageClock.h"
#include "core/ModuleAttachment.h"
#include "core/NeighbourModules.h"
#include "core/ResourceIds.h"
#include "core/SystemMessages.h"
#include "core/TextGroups.h"
#include "core/Texts.h"
#include "core/ZylQorQQResource.h"
#include "session/DisplayLock.h"
#include "session/KivNetSession.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "win/clock.h"
#include "zylfclng/ZylFCLng.h"

using murmelo::HeadCommand;
using murmelo::Html;
using murmelo::kInformationModule;
using murmelo::kInformationNotice;
using murmelo::kInformationRefresh;
using murmelo::kLngHypertext;
using murmelo::kLngWords;
using murmelo::kMarqueeMessage;
using murmelo::kMarqueeModule;
using murmelo::Now;

namespace {

// The flags of a received message.
constexpr int kReceivedFlags = 1;

// Named system messages raised here besides the module's own.
constexpr char kMsgAnnouncement[] = "公告消息";

// Task notices (commands 33 and 34).
constexpr int kTaskAssigned = 1;
constexpr int kTaskMessage = 2;

// Gives the own id in the numeric form in which the handlers below pass it to SetSystemMessage.
int OwnIdNumber(const CKivNetSession& session) { return murmelo::LeadingNumber(session.m_myInfo.strUserID); }

// A name or id put into the HTML of a conversation page, as plain text.

// ---- The session's handlers -----------------------------------------------------------------------------------

void OnChatMessage(CKivNetSession& session, const HeadCommand& command) {
  const auto chat = murmelo::ReadChatPayload(command.payload);
  if (!chat) {
    murmelo::ReportMalformedHeadCmd(command);
    return;
  }
  // The sender's ids are the network's for the link the packet came over, so the row of that user may
  // learn its address from it.
  if (FRIEND_INFO* row = session.FindUser(command.userId, 0)) {
    row->strNetAddress = command.netAddress;
    row->strAccount = command.account;
  }
  // Filled whether or not a row was found, so a stranger's message reaches OnMessage too.
  QQMsg message;
  message.nType = chat->type;
  message.nFlags = kReceivedFlags;
  message.nTime = chat->time;
  message.strNetAddress = command.netAddress;
  message.strAccount = command.account;
  message.strMessage = chat->text;
  message.strUserID = command.userId;
  // The second argument is 1 only for type 13, deliver only; other types, including unknown ones,
  // pass 0.
  session.OnMessage(&message, chat->type == murmelo::kMessageDeliverOnly ? 1 : 0);
}

// Works from the header's sender fields alone; the payload is not read, so nothing here can be
// malformed.
void OnAddedAsFriend(CKivNetSession& session, const HeadCommand& command) {
  CZylDataChannelCtrl::ShowSystemMessageInfo(command.account + GetLngText(kLngWords, 0, "已经把你加为好友"));
  session.OnFriendRequest(command.netAddress, command.userId, command.account);
}

// Turns a question passed on by a colleague into a conversation notice with a banner that tells
// where it came from. The payload's address decides which conversation address and which banner
// are used.
void OnForwardedQuestion(CKivNetSession& session, const HeadCommand& command) {
  const auto question = murmelo::ReadForwardedQuestion(command.payload);
  if (!question) {
    murmelo::ReportMalformedHeadCmd(command);
    return;
  }
  const FRIEND_INFO* colleague = session.FindUser(command.userId, 0);
  // Both branches below read the colleague's row, so an unknown forwarder ends the work here. The
  // payload was readable, hence no malformed report.
  if (!colleague) return;
  QQMsg message;
  message.nType = murmelo::kMessageNotice;
  message.nFlags = kReceivedFlags;
  // The question record is read without a time, so the time of receipt stands in; a chat message
  // keeps the time from its payload.
  message.nTime = Now();
  message.strNetAddress = question->netAddress;
  // The user id stays the forwarding colleague's even when the address is the asker's.
  message.strUserID = command.userId;
  CString banner;
  // Without an address for the asker the message goes to the colleague's address, and the banner
  // links to the asker by id and name. With one, the message carries that address and the banner
  // names the colleague instead.
  if (question->netAddress.IsEmpty()) {
    message.strNetAddress = colleague->strNetAddress;
    message.strAccount = colleague->strAccount;
    // Ids and names go through Html because they land inside markup, where a name holding "<"
    // could otherwise be read as a tag. GetString is needed as Format takes plain character
    // pointers for %s.
    banner.Format("<p><font color=red>%s<a href=\"app:hprob(UserID:%s)[userinfo:%s]\">%s</a>%s</font></p>",
                  GetLngText(kLngHypertext, 0, "这是向你转交的").GetString(),
                  Html(session.m_myInfo.strUserID).GetString(), Html(question->askerId).GetString(),
                  Html(question->askerName).GetString(), GetLngText(kLngHypertext, 0, "用户提出的问题").GetString());
  } else {
    banner.Format("<p><font color=red>%s%s</font></p>", Html(colleague->strNickname).GetString(),
                  GetLngText(kLngHypertext, 0, "向你转交的此用户提出的问题").GetString());
  }
  message.strMessage = question->text + banner;
  // Compares the address from the payload, not the one put into the message. An empty payload
  // address therefore differs from a colleague's non-empty one, and the asker's name then replaces
  // the account set above.
  if (question->netAddress != colleague->strNetAddress) message.strAccount = question->askerName;
  session.OnMessage(&message, 0);
}

void OnOnlineNotice(CKivNetSession& session, const HeadCommand& command) {
  const auto notice = murmelo::ReadOnlineNotice(command.payload);
  if (!notice) {
    murmelo::ReportMalformedHeadCmd(command);
    return;
  }
  session.OnUserOnline(command.netAddress, command.userId, command.account, notice->statusText, notice->status,
                       notice->face, notice->greetByMessage);
}

// Serves both task commands. The kind selects the wording and is also handed on to
// SetSystemMessage. For account "A" and text "B" an assignment reads "A向你发布了新的任务《B》", while a task
// message reads "AB", with no separator added.
void OnTaskNotice(int ownId, int kind, const CString& text, const CString& account) {
  CString message;
  if (kind == kTaskAssigned)
    message.Format("%s向你发布了新的任务《%s》", account.GetString(), text.GetString());
  else
    message = account + text;
  CZylResource::SetSystemMessage(murmelo::kMsgTask, ownId, message, murmelo::ModuleIcon(murmelo::kIconForumView),
                                 kind, 0, 1, "");
}

void OnAnnouncement(CKivNetSession& session, const HeadCommand&) {
  CZylResource::SetSystemMessage(kMsgAnnouncement, OwnIdNumber(session), "有新的公告信息待审核！",
                                 murmelo::ModuleIcon(murmelo::kIconForumView), 0, 0, 1, "");
}

void OnNewMail(CKivNetSession& session, const HeadCommand&) {
  CZylResource::SetSystemMessage(murmelo::kMsgMyMailbox, OwnIdNumber(session),
                                 GetLngText(kLngWords, 0, "您的邮箱刚收到新邮件"), nullptr, 1, 0, 1, "");
}

void OnInformationNotice(CKivNetSession&, const HeadCommand& command) {
  const CString text = command.Text();
  // The receiver gets the address of a local string through WPARAM. It is valid only until this
  // call returns, so whatever needs the text later has to copy it.
  CZylDataChannelCtrl::GetResourceData(kInformationModule, kInformationNotice, reinterpret_cast<WPARAM>(&text), 0,
                                       nullptr, 0, nullptr);
}

void OnInformationRefresh(CKivNetSession&, const HeadCommand&) {
  CZylDataChannelCtrl::GetResourceData(kInformationModule, kInformationRefresh, 0, 0, nullptr, 0, nullptr);
}

void OnMarqueeMessage(CKivNetSession&, const HeadCommand& command) {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  CString received;
  // Gives the local time of receipt, zero-padded and with the milliseconds fixed at zero, so seven
  // minutes and two seconds past nine ends in "09:07:02.000".
  received.Format("%04d-%02d-%02d %02d:%02d:%02d.000", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                  now.wSecond);
  const CString text = command.Text();
  // Both arguments are addresses of local strings, so they are valid only during the call.
  CZylDataChannelCtrl::GetResourceData(kMarqueeModule, kMarqueeMessage, reinterpret_cast<WPARAM>(&text),
                                       reinterpret_cast<LPARAM>(&received), nullptr, 0, nullptr);
}

void OnTaskAssigned(CKivNetSession& session, const HeadCommand& command) {
  OnTaskNotice(OwnIdNumber(session), kTaskAssigned, command.Text(), command.account);
}

void OnTaskMessage(CKivNetSession& session, const HeadCommand& command) {
  OnTaskNotice(OwnIdNumber(session), kTaskMessage, command.Text(), command.account);
}

// Joins the table's plain function pointers to a member function. Many commands share this one
// entry, so OnPanelHeadCmd has to tell them apart by the command's number.
void OnPanelCommand(CKivNetSession& session, const HeadCommand& command) { session.OnPanelHeadCmd(command); }

// ---- The dispatch table ------------------------------------------------------------------------------------
//
// Every command not listed is ignored.  Commands whose work is in windows run on the user-interface thread.

struct HeadCmdRoute {
  int number;
  void (*handler)(CKivNetSession&, const HeadCommand&);
  // When true, OnHeadCmd first offers the packet to PostHeadCmdToUserInterface. If that returns
  // false, the handler still runs, on the calling thread.
  bool userInterface;
};

// Each number stands here once. FindRoute returns the first match, so a second entry for a number
// would never be reached; otherwise the order is free.
constexpr HeadCmdRoute kRoutes[] = {
    {murmelo::kCmdChatMessage, OnChatMessage, false},
    {murmelo::kCmdAddedAsFriend, OnAddedAsFriend, true},
    {murmelo::kCmdAskFile, OnPanelCommand, true},
    {murmelo::kCmdAnnouncement, OnAnnouncement, false},
    {murmelo::kCmdInformationNotice, OnInformationNotice, false},
    {murmelo::kCmdScreenInvitation, OnPanelCommand, true},
    {murmelo::kCmdScreenAccepted, OnPanelCommand, true},
    {murmelo::kCmdScreenCancelled, OnPanelCommand, true},
    {murmelo::kCmdScreenFrame, OnPanelCommand, true},
    {murmelo::kCmdForwardedQuestion, OnForwardedQuestion, false},
    {murmelo::kCmdScreenViewRequest, OnPanelCommand, true},
    {murmelo::kCmdScreenRefused, OnPanelCommand, true},
    {murmelo::kCmdMarqueeMessage, OnMarqueeMessage, true},
    {murmelo::kCmdInformationRefresh, OnInformationRefresh, false},
    {murmelo::kCmdTaskAssigned, OnTaskAssigned, false},
    {murmelo::kCmdTaskMessage, OnTaskMessage, false},
    {murmelo::kCmdUserOnline, OnOnlineNotice, false},
    {murmelo::kCmdUserOffline, OnPanelCommand, true},
    {murmelo::kCmdUserOfflineWithText, OnPanelCommand, true},
    {murmelo::kCmdTyping, OnPanelCommand, true},
    {murmelo::kCmdNewMail, OnNewMail, false},
    {murmelo::kCmdFaceChanged, OnPanelCommand, true},
    {murmelo::kCmdChartCommand, OnPanelCommand, true},
    {murmelo::kCmdPersonalInfo, OnPanelCommand, true},
    {murmelo::kCmdSenderAborted, OnPanelCommand, true},
    {murmelo::kCmdReceiverAborted, OnPanelCommand, true},
};

// The result points into the constant table and stays valid; null means the command has no
// handler.
const HeadCmdRoute* FindRoute(int number) {
  const auto found = std::ranges::find(kRoutes, number, &HeadCmdRoute::number);
  return found == std::end(kRoutes) ? nullptr : found;
}

}  // namespace

// ---- The filter --------------------------------------------------------------------------------------------

void CKivNetSession::OnHeadCmd(int, LPCSTR netAddress, BYTE* packet, UINT length) {
  kivnet::HeadCmdError error;
  const auto command = murmelo::ReadHeadCommand(netAddress, packet, length, error);
  if (!command || !CZylQorQQResource::GetResource()) return;
  // Held until this function returns, so the sender lookup and a handler called below both run
  // under it. The session is asked of the lock itself, and a packet for any other session goes no
  // further.
  CQQDisplayLock lock;
  if (lock.Session() != this) return;
  // What a contact sends is dropped while it is blocked or the own user is offline; strangers get through.
  if (command->number < murmelo::kFirstUnfilteredCmd) {
    const FRIEND_INFO* sender = FindUser(command->userId, 0);
    // One condition is enough for a known sender. The numbers in the table end at 271, below the
    // limit of 1280, so each routed command passes through this test.
    if (sender && ((sender->dwOptions & kFriendOptionBlocked) || m_myInfo.nStatus == kFriendOffline)) return;
  }
  // Looked up before the debug line because the route decides where the command runs. The raw
  // packet is what gets posted, since the command's spans and address are valid only during this
  // call.
  const HeadCmdRoute* route = FindRoute(command->number);
  // A command handed over is told of when it runs there.
  if (route && route->userInterface && PostHeadCmdToUserInterface(netAddress, packet, length)) return;
  CString debugText;
  // Written for commands without a route as well, so ignored numbers still show in the debug
  // output, while those stopped by the filter do not.
  debugText.Format("HeadCmd:%d", command->number);
  CZylDataChannelCtrl::SetDebugInfo(debugText);
  if (route) route->handler(*this, *command);
}

// False means the packet was not taken over, so OnHeadCmd goes on and runs the handler itself.
// Returning true obliges the taker to run the command, and to copy the packet if it runs after
// this call.
bool CKivNetSession::PostHeadCmdToUserInterface(LPCSTR, const BYTE*, UINT) { return false; }

// Leaves the command without effect, so with this body a panel command leaves only its debug line.
void CKivNetSession::OnPanelHeadCmd(const HeadCommand&) {}
