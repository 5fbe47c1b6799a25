#include "conversation/WndSendMsg.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>

#include "conversation/ChatView.h"
#include "conversation/TSHtmlEditCtrl.h"
#include "core/TextGroups.h"
#include "core/Texts.h"
#include "core/ZylQorQQResource.h"
#include "dialogs/FindDepDlg.h"
#include "dialogs/SetupReplyDlg.h"
#include "files/PictureSendFiles.h"
#include "panel/KivCtrlView.h"
#include "panel/PanelSupport.h"
#include "records/FriendInfo.h"
#include "session/DisplayLock.h"
#include "session/KivNetSession.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "win/clock.h"
#include "win/gbk.h"
#include "win/path.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylFileCombinate.h"
#include "zylfc/ZylQorClient.h"
#include "zylfclng/ZylFCLng.h"

using murmelo::kCloseLabel;
using murmelo::kCloseTip;
using murmelo::PageText;
using murmelo::Prompt;
using murmelo::ToolBarText;
using murmelo::Word;

namespace {

// A picture message's page and bundle, in the peer's folder while it is sent.
// The offline queue's file in the user data folder, and the file in the peer's folder that keeps a queue the
// relay did not take when the conversation closed, until the next conversation with the peer.
constexpr char kOfflineQueueFile[] = "DownRecord.rcd";
constexpr char kKeptQueueFile[] = "UnsentRecord.rcd";

// The editor writes a picture as <IMG src="file:///NAME">: its tag runs from kPictureTagLead characters
// before the name to kPictureTagTail characters after it.
constexpr int kPictureTagLead = 18;
constexpr int kPictureTagTail = 2;
constexpr char kPictureTagStart[] = "<IMG";
constexpr char kQueuedPictureNote[] = "<font color=red>离线提示：该图像无法接收</font>";
constexpr char kOwnPictureNote[] = "<font color=red>离线提示：无法传送该图像</font>";

constexpr char kSendLabel[] = "发送";
constexpr char kSendTip[] = "发送消息(CTRL+ENTER或者ALT+S)";

constexpr char kLinkConnectingNotice[] = "Kiv提示：\n直通车正在连接通讯中，请稍后再发!";
constexpr char kLinkDownNotice[] = "Kiv提示：\n直通车通讯连接处于断开状态!";
constexpr char kQueueFullNotice[] = "Kiv提示：\n离线消息未能交给中转程序，本条消息没有保存!";
constexpr char kQueueKeptNotice[] = "Kiv提示：\n离线消息未能交给中转程序，已经保存，下次打开对话时再发送!";
constexpr char kQueueLostNotice[] = "Kiv提示：\n离线消息未能交给中转程序，没有保存!";
// Follows the own copy of a line the peer's session refused; the line waits in the offline queue.
constexpr char kRefusedLineNote[] = "<font color=red>离线提示：对方没有收到该消息，已转为离线消息</font>";
// Follows the own copy of a line whose taking was never confirmed; it is not sent again, the peer may have it.
constexpr char kUnconfirmedLineNote[] = "<font color=red>提示：未能确认对方收到该消息，对方可能没有收到</font>";

constexpr char kTypingText[] = "正在回复您的消息，已经写了";
constexpr char kTypingUnit[] = "个字";
// The typing notice's animation: a strip of frames the size of the send bar's images.
constexpr UINT kTypingAnimationBitmap = 3089;
constexpr int kTypingAnimationFrames = 7;
constexpr int kTypingAnimationImage = 16;
constexpr int kTypingAnimationPeriodMs = 300;
// Values of the bar's animation that it doesn't use.
constexpr int kTypingAnimationUnused1 = 128;
constexpr int kTypingAnimationUnused2 = 0;

constexpr char kJoinLabel[] = "申请加入";
constexpr char kBranchKind[] = "营业部";
constexpr char kWorkroomKind[] = "工作室";
constexpr char kJoinBranchRequest[] = "saskjoin";
constexpr char kJoinWorkroomRequest[] = "jaskjoin";

constexpr char kSetupQuickRepliesText[] = "设置快捷回复";
constexpr std::size_t kQuickReplyMenuChars = 20;

// Dialog mode's combo boxes: style and place in the main bar (the second one a pixel lower).
constexpr DWORD kComboStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST;
constexpr UINT kComboIds[] = {CZylWndSendMsg::kPhraseComboId, CZylWndSendMsg::kSecondComboId};

// The session's connection mode in which the messaging link rides on the server connection.
constexpr int kConnectThroughServer = 1;
// SendToListUsers' text mode.
constexpr int kListText = 0;
// SendQQMsg's flag for a message the user sent.
constexpr int kSentByUser = 1;

// Whether a peer id can name a folder: a plain file name without control characters.
bool IsPlainPeerId(const CString& id) {
  const std::string_view text(id.GetString(), static_cast<std::size_t>(id.GetLength()));
  return win::IsPlainFileName(text) && std::none_of(text.begin(), text.end(), [](char c) {
           const auto byte = static_cast<unsigned char>(c);
           return byte < 0x20 || byte == 0x7F;
         });
}

QQMsg OwnMessage(const DIRode& me, int type, int time, const CString& text) {
  QQMsg message;
  message.nType = type;
  message.nTime = time;
  message.strNetAddress = me.strNetAddress;
  message.strAccount = me.strAccount;
  message.strMessage = text;
  message.strUserID = me.strUserID;
  return message;
}

// How the network answered a send of the session (kSendOk or kSendFailed with the session's last result).
murmelo::MessageSent OutcomeOf(const CKivNetSession& session, int result) {
  if (result == CKivNet_Send::kSendOk) return murmelo::MessageSent::Sent;
  return session.GetLastSendResult() == KivNetResult::Unconfirmed ? murmelo::MessageSent::Unconfirmed
                                                                  : murmelo::MessageSent::Refused;
}

// The notice that keeps a message from going now: the server connection that carries the messaging link is
// not up yet, or the messaging network is down.  None when it can go.
std::optional<CString> BlockingLinkNotice() {
  int mode = 0;
  CString route;
  bool connected = false;
  {
    CQQDisplayLock lock;
    if (const CKivNetSession* session = lock.Session()) {
      mode = session->m_nConnectMode;
      route = session->m_strRoute;
      connected = session->IsConnected();
    }
  }
  if (mode == kConnectThroughServer &&
      CZylDataChannelCtrl::GetResourceData(kZylQorClientName, kQorClientLinkState,
                                           reinterpret_cast<WPARAM>(route.GetString()), 0, nullptr, 0, nullptr) < 1)
    return Prompt(kLinkConnectingNotice);
  if (!connected) return Prompt(kLinkDownNotice);
  return std::nullopt;
}

bool WriteTextFile(const CString& path, const CString& text) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(win::OpenFile(path.GetString(), "wb"), std::fclose);
  return file && std::fwrite(text.GetString(), 1, static_cast<std::size_t>(text.GetLength()), file.get()) ==
                     static_cast<std::size_t>(text.GetLength());
}

// Writes the page to pagePath and a bundle of the page and the pictures (as the page writes their paths) to
// bundlePath.  A picture that can't be read, or the page when it can't be written, is left out of the bundle.
// False when the bundle could not be written.
bool WritePictureBundle(const CString& pagePath, const CString& bundlePath, const CString& html,
                        const std::vector<CString>& pictures) {
  CZylFileCombinate bundle;
  if (WriteTextFile(pagePath, html)) bundle.AddFile(pagePath);
  for (const CString& picture : pictures) bundle.AddFile(CZylQorQQBaseFunction::ReplaceHtmlTag(picture));
  return bundle.WriteCombinatedFile(bundlePath) != FALSE;
}

struct TextRange {
  int first;
  int length;
};

// The editor's tag of the picture in the text: the stretch around its first mention that begins "<IMG" and
// ends ">".  None when the picture is not mentioned, or the stretch would reach outside the text or has
// another shape.
std::optional<TextRange> PictureTagOf(const CString& text, const CString& picture) {
  const int name = picture.IsEmpty() ? -1 : text.Find(picture);
  if (name < kPictureTagLead) return std::nullopt;
  const TextRange tag{name - kPictureTagLead, kPictureTagLead + picture.GetLength() + kPictureTagTail};
  if (tag.first + tag.length > text.GetLength()) return std::nullopt;
  CString start = text.Mid(tag.first, static_cast<int>(sizeof kPictureTagStart) - 1);
  if (start.MakeUpper() != kPictureTagStart || text[tag.first + tag.length - 1] != '>') return std::nullopt;
  return tag;
}

// A picture an offline peer can't get: in the queued text its tag becomes a note, and the own text tells,
// after the picture, that it was not sent.
void MarkUnsentPicture(const CString& picture, CString& queuedText, CString& ownText) {
  if (const auto tag = PictureTagOf(queuedText, picture)) {
    queuedText.Delete(tag->first, tag->length);
    queuedText.Insert(tag->first, PageText(kQueuedPictureNote));
  }
  if (const auto tag = PictureTagOf(ownText, picture)) ownText.Insert(tag->first + tag->length, PageText(kOwnPictureNote));
}

// The text of a quick phrase in its menu: without tags, cut to kQuickReplyMenuChars characters.
CString QuickReplyMenuText(const CString& phrase) {
  const CString plain = CZylQorQQBaseFunction::ClearHtmTag(phrase);
  return CString(win::FirstGbkChars(std::string_view(plain.GetString(), static_cast<std::size_t>(plain.GetLength())),
                                    kQuickReplyMenuChars));
}

// The typing notice's button animates a stand-in strip, registered under the module, with the notice as tip.
void AnimateTypingNotice(CZylToolBar& bar, const CString& notice) {
  const murmelo::panel::ModuleResourceScope resources;
  win::RegisterBitmapResource(
      murmelo::ModuleInstance(), kTypingAnimationBitmap,
      win::PlaceholderPicture(kTypingAnimationBitmap, kTypingAnimationFrames * kTypingAnimationImage,
                              kTypingAnimationImage));
  bar.SetAnimateButtonInfo(CZylWndSendMsg::kTypingNoticeButton, kTypingAnimationBitmap, kTypingAnimationFrames, notice,
                           kTypingAnimationUnused1, kTypingAnimationUnused2, kTypingAnimationPeriodMs);
  bar.StartAnimateButton(CZylWndSendMsg::kTypingNoticeButton);
}

}  // namespace

IMPLEMENT_DYNCREATE(CZylWndSendMsg, CTicklonWndSendMsg)

BEGIN_MESSAGE_MAP(CZylWndSendMsg, CTicklonWndSendMsg)
ON_COMMAND(CZylWndSendMsg::kJoinBranchButton, &CZylWndSendMsg::OnAskJoinBranch)
ON_COMMAND(CZylWndSendMsg::kJoinWorkroomButton, &CZylWndSendMsg::OnAskJoinWorkroom)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CRuntimeClass* CZylWndSendMsg::GetEditorClass() const { return RUNTIME_CLASS(CTSHtmlEditCtrl); }

CTSHtmlEditCtrl* CZylWndSendMsg::GetEditor() const {
  return dynamic_cast<CTSHtmlEditCtrl*>(CTicklonWndSendMsg::GetEditor());
}

// ---- Binding -------------------------------------------------------------------------------------------

void CZylWndSendMsg::SetPeer(LPCSTR peerId) {
  const CString id = peerId ? peerId : "";
  if (!IsPlainPeerId(id)) return;
  CQQDisplayLock lock;
  m_strPeer = id;
  CKivNetSession* session = lock.Session();
  const FRIEND_INFO* peer = session ? session->FindUser(id, 0) : nullptr;
  if (!peer && id != kAllListedUsers) return;
  SetPeerButtons(peer && !peer->strNetAddress.IsEmpty());
  CTSHtmlEditCtrl* editor = GetEditor();
  if (!editor) return;
  if (MakePeerFolders(id)) {
    editor->SetPictureFolder(m_strPeerFolder);
    if (!IsDlgMode()) RestoreKeptQueue();
  }
  editor->SetPeer(id);
}

void CZylWndSendMsg::SetPeerButtons(bool directLink) {
  if (CZylToolBar* bar = GetSendToolBar()) {
    bar->SetButtonText(kSendButton, ToolBarText(kSendLabel), "", ToolBarText(kSendTip), 0);
    bar->SetButtonStyle(kTypingNoticeButton, kZylButtonText, 0);
    for (UINT id : {kSendBarButton1, kSendBarButton2}) {
      bar->ShowToolBarButton(id, FALSE);
      bar->EnableButton(id, FALSE);
    }
    bar->ShowToolBarButton(kCloseButton, TRUE);
    bar->SetButtonText(kCloseButton, ToolBarText(kCloseLabel), "", ToolBarText(kCloseTip), 0);
  }
  if (CZylToolBar* bar = GetMainToolBar())
    for (UINT id : kDirectLinkButtons) bar->EnableButton(id, directLink);
}

bool CZylWndSendMsg::MakePeerFolders(const CString& peerId) {
  CZylQorQQResource* resource = CZylQorQQResource::GetResource();
  CString folder;
  if (!resource || resource->GetConversationDir(folder, peerId).IsEmpty()) return false;
  m_strPeerFolder = folder;
  return true;
}

// ---- Sending -------------------------------------------------------------------------------------------

void CZylWndSendMsg::OnSendMsg() {
  CTSHtmlEditCtrl* editor = GetEditor();
  if (!editor) return;
  editor->EndScanMsg();
  CString html;
  if (GetSendMsg(html) <= 0) return;
  if (m_strPeer.IsEmpty()) {
    ResetEditor();
    return;
  }
  if (const std::optional<CString> notice = BlockingLinkNotice()) {
    ShowSystemMessageInfo(*notice);
    return;
  }
  SendToPeer(html, m_strPeer);
  ResetEditor();
}

void CZylWndSendMsg::ResetEditor() {
  if (CTSHtmlEditCtrl* editor = GetEditor()) editor->ClearSendMsg();
  ResetFormat();
  SetQuestionMode(FALSE);
}

int CZylWndSendMsg::SendToPeer(const CString& html, const CString& peerId) {
  const int now = static_cast<int>(win::CurrentClock().TimeOfDay());
  CTSHtmlEditCtrl* editor = GetEditor();
  auto* conversation = static_cast<CZylChatView*>(FindParentOfClass(this, RUNTIME_CLASS(CZylChatView)));
  if (!editor || !conversation) return 0;
  CQQDisplayLock lock;
  CKivNetSession* session = lock.Session();
  const FRIEND_INFO* peer = session ? session->FindUser(peerId, 0) : nullptr;
  if (!session || (!peer && peerId != kAllListedUsers)) return 0;
  const int type = IsQuestionMode() ? kTypeQuestion : kTypeMessage;
  CString ownText = html;
  if (peer && !editor->GetPictureList().empty())
    SendWithPictures(*session, *peer, peerId, now, html, ownText);
  else
    SendText(*session, peer, peerId, type, now, html, ownText);
  conversation->AddMessage(OwnMessage(session->m_myInfo, type, now, ownText), 1);
  return 0;
}

void CZylWndSendMsg::SendText(CKivNetSession& session, const FRIEND_INFO* peer, const CString& peerId, int type,
                              int time, const CString& text, CString& ownText) {
  if (peer && !peer->strNetAddress.IsEmpty()) {
    const murmelo::MessageSent sent = SendLine(session, peer->strNetAddress, peerId, type, time, text);
    if (sent == murmelo::MessageSent::Sent) return;
    if (sent == murmelo::MessageSent::Unconfirmed) {
      ownText += PageText(kUnconfirmedLineNote);
      return;
    }
    ownText += PageText(kRefusedLineNote);
    if (peerId == m_strPeer) QueueOfflineLine(time, text);
  } else if (peerId == kAllListedUsers) {
    session.SendToListUsers(kListText, text);
  } else if (peerId == m_strPeer) {
    QueueOfflineLine(time, text);
  }
}

// A message with pictures for an offline peer, or one the network refused as a refused line is: the text goes
// to the offline queue, its pictures noted as not sent.
void CZylWndSendMsg::SendWithPictures(CKivNetSession& session, const FRIEND_INFO& peer, const CString& peerId,
                                      int time, const CString& text, CString& ownText) {
  const std::vector<CString> pictures = GetEditor()->GetPictureList();
  if (!peer.strNetAddress.IsEmpty()) {
    const murmelo::MessageSent sent =
        m_strPeerFolder.IsEmpty()
            ? murmelo::MessageSent::Refused
            : murmelo::SendPictureMessage(session, m_strPeerFolder, peer.strNetAddress, text, pictures);
    if (sent == murmelo::MessageSent::Sent) return;
    if (sent == murmelo::MessageSent::Unconfirmed) {
      ownText += PageText(kUnconfirmedLineNote);
      return;
    }
    ownText += PageText(kRefusedLineNote);
  }
  if (peerId != m_strPeer) return;
  CString queuedText = text;
  for (const CString& picture : pictures) MarkUnsentPicture(picture, queuedText, ownText);
  QueueOfflineLine(time, queuedText);
}

murmelo::MessageSent murmelo::SendPictureMessage(CKivNetSession& session, const CString& folder, LPCSTR netAddress,
                                                 const CString& html, const std::vector<CString>& pictures) {
  const PictureSendFiles files(folder);
  return files.Made() && WritePictureBundle(files.Page(), files.Bundle(), html, pictures)
             ? OutcomeOf(session, session.SendImages(netAddress, files.Bundle()))
             : MessageSent::Refused;
}

murmelo::MessageSent CZylWndSendMsg::SendLine(CKivNetSession& session, const CString& netAddress,
                                              const CString& peerId, int type, int time, const CString& text) {
  QQMsg message;
  message.nType = type;
  message.nTime = time;
  message.strNetAddress = netAddress;
  message.strMessage = text;
  message.strUserID = peerId;
  return OutcomeOf(session, session.SendQQMsg(message, kSentByUser));
}

// ---- The offline queue ---------------------------------------------------------------------------------

void CZylWndSendMsg::QueueOfflineLine(int time, const CString& text) {
  if (m_nOfflineLines == kMaxOfflineLines) UploadOfflineRecords();
  if (m_nOfflineLines == kMaxOfflineLines) {
    // The relay did not take the full queue: the line can't be kept, and the user hears so.
    ShowSystemMessageInfo(Prompt(kQueueFullNotice));
    return;
  }
  m_offlineQueue[static_cast<std::size_t>(m_nOfflineLines++)] = MSG_RECORD{0, time, text, 0};
}

void CZylWndSendMsg::UploadOfflineRecords() {
  const CString folder = GetZylQorSystemInformation(zylfc::kSystemInfoUserData);
  ::CreateDirectoryA(folder, nullptr);
  CString path;
  path.Format("%s\\%s", folder.GetString(), kOfflineQueueFile);
  UploadOfflineQueue(path, false);
}

CZylWndSendMsg::HandOver CZylWndSendMsg::UploadOfflineQueue(const CString& path, bool keep) {
  if (m_nOfflineLines == 0) return HandOver::Uploaded;
  CString ownId;
  {
    CQQDisplayLock lock;
    if (const CKivNetSession* session = lock.Session()) ownId = session->m_myInfo.strUserID;
  }
  // The store binds the file to the queue, so what the relay does not take can be written there.
  COfflineRecordFile store;
  HandOver result = HandOver::NotTaken;
  if (store.Upload(path, m_offlineQueue.data(), m_nOfflineLines, m_strPeer, ownId) == 1) {
    ::DeleteFileA(path);
    result = HandOver::Uploaded;
  } else if (keep && store.SaveRegistSaveData()) {
    result = HandOver::Kept;
  }
  if (result != HandOver::NotTaken) ClearOfflineQueue();
  return result;
}

void CZylWndSendMsg::FlushOfflineOnClose() {
  if (m_strPeer.IsEmpty() || IsDlgMode() || m_nOfflineLines == 0) return;
  HandOver result = HandOver::NotTaken;
  if (m_strPeerFolder.IsEmpty()) {
    UploadOfflineRecords();  // no folder for the queue to wait in: the relay is its only road
    if (m_nOfflineLines == 0) result = HandOver::Uploaded;
  } else {
    result = UploadOfflineQueue(m_strPeerFolder + kKeptQueueFile, true);
  }
  if (result == HandOver::Kept) ShowSystemMessageInfo(Prompt(kQueueKeptNotice));
  if (result == HandOver::NotTaken) ShowSystemMessageInfo(Prompt(kQueueLostNotice));
}

void CZylWndSendMsg::RestoreKeptQueue() {
  const CString kept = m_strPeerFolder + kKeptQueueFile;
  int count = 0;
  COfflineRecordFile store;
  const std::unique_ptr<MSG_RECORD[]> lines(store.Load(kept, count));
  if (!lines) return;
  for (int line = 0; line < count && m_nOfflineLines < kMaxOfflineLines; ++line) {
    const MSG_RECORD& record = lines[static_cast<std::size_t>(line)];
    m_offlineQueue[static_cast<std::size_t>(m_nOfflineLines++)] = MSG_RECORD{0, record.nTime, record.strText, 0};
  }
  ::DeleteFileA(kept);
}

void CZylWndSendMsg::SendOfflineQueue(CKivNetSession& session, const CString& netAddress) {
  int kept = 0;
  for (int line = 0; line < m_nOfflineLines; ++line) {
    MSG_RECORD& record = m_offlineQueue[static_cast<std::size_t>(line)];
    const murmelo::MessageSent sent = SendLine(session, netAddress, m_strPeer, kTypeMessage, record.nTime, record.strText);
    if (sent == murmelo::MessageSent::Refused) std::swap(m_offlineQueue[static_cast<std::size_t>(kept++)], record);
    if (sent == murmelo::MessageSent::Unconfirmed) NoteUnconfirmedLine(record.nTime, record.strText);
  }
  std::fill(m_offlineQueue.begin() + kept, m_offlineQueue.end(), MSG_RECORD{});
  m_nOfflineLines = kept;
}

void CZylWndSendMsg::TakeBackRefusedLine(int time, const CString& text) {
  QueueOfflineLine(time, text);
  AddOwnNote(time, PageText(kRefusedLineNote));
}

void CZylWndSendMsg::NoteUnconfirmedLine(int time, const CString& text) {
  AddOwnNote(time, text + PageText(kUnconfirmedLineNote));
}

void CZylWndSendMsg::AddOwnNote(int time, const CString& pageText) {
  auto* conversation = static_cast<CZylChatView*>(FindParentOfClass(this, RUNTIME_CLASS(CZylChatView)));
  CQQDisplayLock lock;
  const CKivNetSession* session = lock.Session();
  if (!conversation || !session) return;
  conversation->AddMessage(OwnMessage(session->m_myInfo, murmelo::kMessageNotice, time, pageText), 1);
}

std::span<const MSG_RECORD> CZylWndSendMsg::GetOfflineQueue() const {
  return {m_offlineQueue.data(), static_cast<std::size_t>(m_nOfflineLines)};
}

void CZylWndSendMsg::ClearOfflineQueue() {
  m_offlineQueue.fill(MSG_RECORD{});
  m_nOfflineLines = 0;
}

// ---- The typing notice ---------------------------------------------------------------------------------

void CZylWndSendMsg::ShowTypingNotice(int count) {
  CString account;
  {
    CQQDisplayLock lock;
    CKivNetSession* session = lock.Session();
    if (const FRIEND_INFO* peer = session && !m_strPeer.IsEmpty() ? session->FindUser(m_strPeer, 0) : nullptr)
      account = peer->strAccount;
  }
  m_strTypingNotice.Format("%s%s%d%s", account.GetString(), Word(kTypingText).GetString(), count,
                           Word(kTypingUnit).GetString());
  if (CZylToolBar* bar = GetSendToolBar()) {
    bar->ShowToolBarButton(kTypingNoticeButton, TRUE);
    AnimateTypingNotice(*bar, m_strTypingNotice);
  }
  if (GetSafeHwnd()) SetTimer(kTypingNoticeTimer, kTypingNoticeMs);
}

void CZylWndSendMsg::HideTypingNotice() {
  if (GetSafeHwnd()) KillTimer(kTypingNoticeTimer);
  if (CZylToolBar* bar = GetSendToolBar()) {
    bar->StopAnimateButton(kTypingNoticeButton);
    bar->ShowToolBarButton(kTypingNoticeButton, FALSE);
  }
  m_strTypingNotice.Empty();
}

void CZylWndSendMsg::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kTypingNoticeTimer)
    HideTypingNotice();
  else
    CTicklonWndSendMsg::OnTimer(nIDEvent);
}

void CZylWndSendMsg::OnDestroy() {
  KillTimer(kTypingNoticeTimer);
  CTicklonWndSendMsg::OnDestroy();
}

// ---- Join requests ---------------------------------------------------------------------------------------

void CZylWndSendMsg::OnAskJoinBranch() { AskToJoin(kBranchKind, kJoinBranchRequest); }

void CZylWndSendMsg::OnAskJoinWorkroom() { AskToJoin(kWorkroomKind, kJoinWorkroomRequest); }

void CZylWndSendMsg::AskToJoin(LPCSTR kind, LPCSTR request) {
  CKivCtrlView* panel = MainPanel();
  CTSHtmlEditCtrl* editor = GetEditor();
  if (!panel || !editor) return;
  CFindDepDlg places(*panel, this);
  places.m_strType = kind;
  {
    const murmelo::panel::ModuleResourceScope resources;
    if (places.DoModal() != IDOK || places.m_strWorkroomID.IsEmpty()) return;
  }
  CString ownId;
  {
    CQQDisplayLock lock;
    if (const CKivNetSession* session = lock.Session()) ownId = session->m_myInfo.strUserID;
  }
  // The server's id and name go into the page escaped, so they can't change the link's markup.
  CString link;
  link.Format("<a href=\"app:zylbbs(UserID:%s)[%s:%s]\">%s“%s”</a>", ownId.GetString(), request,
              CZylQorQQBaseFunction::ChangeToXML(places.m_strWorkroomID).GetString(), Word(kJoinLabel).GetString(),
              CZylQorQQBaseFunction::ChangeToXML(places.m_strWorkroomName).GetString());
  editor->InsertHtmlIn(link);
}

// ---- Quotes and quick replies ----------------------------------------------------------------------------

void CZylWndSendMsg::MsgQuick() {
  if (CKivCtrlView* panel = MainPanel()) panel->OpenQuoteDialog(HandleToUlong(GetSafeHwnd()), 0);
}

void CZylWndSendMsg::ShowQuickReplyMenu() {
  const CKivCtrlView* panel = MainPanel();
  if (!panel || panel->m_quickReplies.empty()) return;
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  const int shown = std::min(static_cast<int>(panel->m_quickReplies.size()), kQuickRepliesShown);
  for (int i = 0; i < shown; ++i)
    menu.AppendMenu(MF_STRING, kCmdFirstQuickReply + static_cast<UINT>(i),
                    QuickReplyMenuText(panel->m_quickReplies[static_cast<std::size_t>(i)].strText));
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING, kCmdSetupQuickReplies, GetLngText(murmelo::kLngMenus, 0, kSetupQuickRepliesText));
  PopupToolBarMenu(kQuickReplyButton, menu);
}

void CZylWndSendMsg::OnQuickReplyCommand(UINT command) {
  if (command == kCmdSetupQuickReplies) {
    CSetupReplyDlg editor(this);
    editor.m_nMode = CSetupReplyDlg::kQuickReplies;
    const murmelo::panel::ModuleResourceScope resources;
    editor.DoModal();
    return;
  }
  const CKivCtrlView* panel = MainPanel();
  const int index = static_cast<int>(command) - static_cast<int>(kCmdFirstQuickReply);
  if (!panel || index < 0 || index >= static_cast<int>(panel->m_quickReplies.size())) return;
  const CString phrase = panel->m_quickReplies[static_cast<std::size_t>(index)].strText;
  if (!m_strPeer.IsEmpty())
    SendToPeer(phrase, m_strPeer);
  else if (CTSHtmlEditCtrl* editor = GetEditor())
    editor->InsertHtmlIn(phrase);
}

// ---- Dialog mode -----------------------------------------------------------------------------------------

void CZylWndSendMsg::EnterDialogMode(const std::vector<CString>& phrases) {
  SetDlgMode(TRUE);
  if (CTSHtmlEditCtrl* editor = GetEditor()) {
    editor->LoadResourcePage("edit.htm");
    editor->SetDlgMode(TRUE);
  }
  if (CZylToolBar* bar = GetSendToolBar()) bar->ShowToolBar(FALSE);
  CZylToolBar* mainBar = GetMainToolBar();
  if (!mainBar) return;
  for (std::size_t slot = 0; slot < m_comboSlots.size(); ++slot) {
    if (m_comboSlots[slot]) continue;
    auto box = std::make_unique<CComboBox>();
    const RECT rect{6, static_cast<LONG>(slot), 82, 200};
    if (!box->Create(kComboStyle, rect, mainBar, kComboIds[slot])) break;
    mainBar->InsertControl(kComboIds[slot], box.get(), rect, kComboStyle);
    mainBar->SetButtonText(kComboIds[slot], " ", "", "", 1);
    m_comboSlots[slot] = std::move(box);
  }
  for (UINT id : {kPictureButton, kQuickReplyButton, kJoinBranchButton, kJoinWorkroomButton})
    mainBar->ShowToolBarButton(id, FALSE);
  CComboBox* phraseBox = GetComboSlot(0);
  for (CComboBox* box : {phraseBox, GetComboSlot(1)})
    if (box) box->ShowWindow(SW_HIDE);
  if (!phraseBox) return;
  for (const CString& phrase : phrases) phraseBox->AddString(phrase);
  if (phrases.empty()) return;
  phraseBox->ShowWindow(SW_SHOW);
  phraseBox->SetCurSel(0);
}
