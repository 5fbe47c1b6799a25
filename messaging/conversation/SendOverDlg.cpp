/*
 * Holds a modal dialog open until queued sends have drained or the relay has answered a forum
 * upload or post, and reports the outcome as IDOK or IDCANCEL. OnInitDialog reads the mode, so the
 * caller sets it and the path or text before DoModal. SendAttachment and SendPost build their
 * packets and pass them to SendToForum, which notes the awaited command and its deadline. Answers
 * are copied and posted by OnCopyData, then OnRelayAnswer matches them against that command and
 * hands them on. Close stops the waiting and posts the message that ends the dialog.
 */
#include "conversation/SendOverDlg.h"

#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "core/ModuleDialogs.h"
#include "core/TextGroups.h"
#include "core/Texts.h"
#include "core/ZylQorQQResource.h"
#include "session/DisplayLock.h"
#include "session/KivNetSession.h"
#include "ticklon/TransmitPacket.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "ticklonnet/KivNet_Send.h"
#include "win/clock.h"
#include "win/dialog.h"
#include "win/textfield.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfc/ZylResource.h"
#include "zylfclng/ZylFCLng.h"

using murmelo::DialogText;
using murmelo::kLngDialogs;
using murmelo::kNoticeCaption;
using murmelo::kQuestionBoxType;
using murmelo::Prompt;
using murmelo::Word;

namespace {

// The payload of command 257: the relay uploads the whole file for the user.
namespace attachment_record {
constexpr std::size_t kUserIdOffset = 0, kUserIdWidth = 16;
constexpr std::size_t kPathOffset = 16, kPathWidth = 256;
constexpr std::size_t kWholeFileOffset = 272;
constexpr std::int32_t kWholeFile = 1;
// 16 bytes of user id, 256 of path and a 4-byte number at 272 make 276.
constexpr int kSize = 276;
}  // namespace attachment_record

constexpr int kAttachmentTotal = kTransmitHeaderSize + attachment_record::kSize;
constexpr int kAttachmentUrgent = 0;
constexpr int kPostUrgent = 1;

// openingStatus is shown until the first tick; from then on the dots are appended to tickStatus.
struct ModeTexts {
  const char* caption;
  const char* openingStatus;
  const char* tickStatus;
};

constexpr ModeTexts kWaitForSendsTexts{"正在发送下线消息，请稍候", "正在发送下线消息中......", "正在发送下线消息中"};
constexpr ModeTexts kUploadAttachmentTexts{"正在上传论坛附件，请稍候", "正在上传论坛附件......", "正在上传论坛附件"};
constexpr ModeTexts kSubmitPostTexts{"正在提交帖子，请稍候", "正在提交帖子......", "正在提交帖子，请稍候"};

constexpr char kPostAgainQuestion[] = "正文已发送失败8次，是否继续发送正文？";
constexpr char kFateUnknownQuestion[] = "论坛服务没有及时应答，帖子可能已经发表。是否再发送一次？";
constexpr char kNoAnswerNotice[] = "论坛服务长时间没有应答，发送已取消。";

const ModeTexts& TextsOf(int mode) {
  switch (mode) {
    case CSendOverDlg::kUploadAttachment: return kUploadAttachmentTexts;
    case CSendOverDlg::kSubmitPost: return kSubmitPostTexts;
    // Any other mode value counts as waiting for sends, as it does in OnTimer.
    default: return kWaitForSendsTexts;
  }
}

win::DialogTemplate SendOverTemplate() {
  return {.caption = kWaitForSendsTexts.caption,
          .style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_CENTER,
          .cx = 160,
          .cy = 36,
          .items = {win::dlg::LText(kWaitForSendsTexts.openingStatus, CSendOverDlg::kStatusId, 10, 14, 140, 10)}};
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The byte of a "%HH" escape (two hexadecimal digits) at the start of text; none for anything else and for
// "%00", which would end the path early.
std::optional<char> EscapedByte(std::string_view text) {
  if (text.size() < 3 || text[0] != '%') return std::nullopt;
  const int high = HexDigitValue(text[1]);
  const int low = HexDigitValue(text[2]);
  // Both values are at least 0 here, so their sum is 0 only for "%00".
  if (high < 0 || low < 0 || high + low == 0) return std::nullopt;
  // "%2F" gives 2 * 16 + 15 = 47, the slash.
  return static_cast<char>(high * 16 + low);
}

// "%HH" escapes become their byte; anything else stays as written.
CString DecodeUrlEscapes(const CString& text) {
  const std::string_view escaped(text.GetString(), static_cast<std::size_t>(text.GetLength()));
  CString decoded;
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    const std::optional<char> byte = EscapedByte(escaped.substr(i));
    decoded += byte.value_or(escaped[i]);
    // Skips the two digits, while the loop's own step passes the percent sign. Decoded bytes are
    // not looked at again, so "%2541" becomes "%41" and not "A".
    if (byte) i += 2;
  }
  return decoded;
}

// The attachment path as the forum editor's page writes it, back to the file's own path.
CString TidyAttachmentPath(const CString& path) {
  CString tidy = DecodeUrlEscapes(path);
  // A plain "%20" is already a space by now. This catches the doubly escaped "%2520", which the
  // single pass above turns into "%20".
  tidy.Replace("%20", " ");
  return tidy;
}

CString ForumServiceAddress() {
  const CZylQorQQResource* resource = CZylQorQQResource::GetResource();
  // Without the resource the address is empty, which SendToForum treats as nowhere to send.
  return resource ? resource->m_strBbsSvr : CString();
}

CString OwnUserId() {
  // Held across both the null test and the read of the session. With no session the id is empty.
  CQQDisplayLock lock;
  return lock.Session() ? lock.Session()->m_myInfo.strUserID : CString();
}

}  // namespace

BEGIN_MESSAGE_MAP(CSendOverDlg, CZylDialog)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_WM_COPYDATA()
ON_MESSAGE(CSendOverDlg::kMsgClose, &CSendOverDlg::OnCloseMessage)
ON_MESSAGE(CSendOverDlg::kMsgRelayAnswer, &CSendOverDlg::OnRelayAnswer)
END_MESSAGE_MAP()

CSendOverDlg::CSendOverDlg(CWnd* pParent) : CZylDialog(kTemplateId, pParent) {
  murmelo::RegisterTemplateOnce<CSendOverDlg>(SendOverTemplate);
  RegisterLanguageKeyID(kLngDialogs, kTemplateId);
}

// The session is not owned and must outlive the dialog; the mode keeps its default, kWaitForSends.
CSendOverDlg::CSendOverDlg(CKivNet_Send& session, CWnd* pParent) : CSendOverDlg(pParent) { m_pSession = &session; }

BOOL CSendOverDlg::OnInitDialog() {
  const BOOL result = CZylDialog::OnInitDialog();
  m_strAttachmentPath = TidyAttachmentPath(m_strAttachmentPath);
  const ModeTexts& texts = TextsOf(m_nMode);
  SetWindowText(DialogText(texts.caption));
  SetDlgItemText(kStatusId, DialogText(texts.openingStatus));
  m_strStatus = DialogText(texts.tickStatus);
  m_nTicks = 0;
  m_nDots = 0;
  // Has to be set before StartSending, because SendToForum refuses to send when the current user
  // differs from it.
  m_strSender = OwnUserId();
  // Started before the sending: a send that fails at once calls Close, which kills the timer. In
  // the other order the timer would start after that and go on ticking.
  SetTimer(kTickTimerId, kTickMs);
  StartSending();
  return result;
}

void CSendOverDlg::StartSending() {
  // Stays true when waiting for sends, where nothing is sent here and the first tick decides.
  bool sent = true;
  if (m_nMode == kUploadAttachment) sent = SendAttachment();
  if (m_nMode == kSubmitPost) sent = SendPost();
  // Without a packet out no answer will come to end the wait.
  if (!sent) Close(false);
}

bool CSendOverDlg::SendAttachment() {
  namespace record = attachment_record;
  m_nFailures = 0;
  // A path cut to its field would upload another file.
  if (m_strAttachmentPath.IsEmpty() || static_cast<std::size_t>(m_strAttachmentPath.GetLength()) >= record::kPathWidth)
    return false;
  BYTE* packet = MakeTransmitPacket(kCmdInsertMsgDt, kAttachmentTotal, kAttachmentUrgent);
  BYTE* payload = packet + kTransmitHeaderSize;
  win::CopyToField(reinterpret_cast<char*>(payload + record::kUserIdOffset), record::kUserIdWidth,
                   OwnUserId().GetString());
  // The length test above admits at most 255 bytes, which leaves room for the terminator.
  win::CopyToField(reinterpret_cast<char*>(payload + record::kPathOffset), record::kPathWidth,
                   m_strAttachmentPath.GetString());
  WriteInt32(std::span<BYTE>(payload, record::kSize), record::kWholeFileOffset, record::kWholeFile);
  // SendToForum deletes the packet when it refuses to send, so the packet must not be touched
  // after this call.
  return SendToForum(packet, kAttachmentTotal, kCmdInsertMsgDt);
}

bool CSendOverDlg::SendPost() {
  if (m_strPostText.IsEmpty()) return false;
  // The extra byte is the terminating null, which the copy below includes: a text of 100 bytes
  // takes 101 after the header.
  const int total = kTransmitHeaderSize + m_strPostText.GetLength() + 1;
  BYTE* packet = MakeTransmitPacket(kCmdSendMsgToSvr, total, kPostUrgent);
  std::memcpy(packet + kTransmitHeaderSize, m_strPostText.GetString(),
              static_cast<std::size_t>(m_strPostText.GetLength()) + 1);
  return SendToForum(packet, total, kCmdSendMsgToSvr);
}

bool CSendOverDlg::SendToForum(BYTE* packet, int total, int command) {
  const CString address = ForumServiceAddress();
  // Once its user has logged off, nothing more goes out: an OK given since is nobody's, and the next user's
  // session must not carry his post.
  if (address.IsEmpty() || OwnUserId() != m_strSender) {
    delete[] packet;
    return false;
  }
  // The relay serves the packet only while its answer can still come within the dialog's wait: a post the
  // dialog gives up on is never published behind the user's back.
  SetTransmitAnswerWait(packet, kAnswerWaitMs / 1000);
  const RelaySendResult result = CZylQorQQBaseFunction::SendCopyDataMsg(
      packet, total, GetSafeHwnd(), static_cast<int>(ServiceType::Forum), address);
  if (result != RelaySendResult::Sent) return false;
  // Noted only once the packet is out, so a refused send leaves no answer to wait for. Each resend
  // gets a fresh deadline of 60 seconds.
  m_nAwaitedCommand = command;
  m_answerDueMs = win::CurrentClock().MonotonicMs() + kAnswerWaitMs;
  return true;
}

void CSendOverDlg::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kTickTimerId) {
    CZylDialog::OnTimer(nIDEvent);
    return;
  }
  const bool goOn = m_nMode == kUploadAttachment || m_nMode == kSubmitPost ? TickWaitingForAnswer()
                                                                            : TickWaitingForSends();
  // Close has been called by then, so the status is left alone.
  if (!goOn) return;
  ShowNextDots();
  ++m_nTicks;
}

bool CSendOverDlg::TickWaitingForSends() {
  // m_nTicks counts finished ticks, so it is 11 at the twelfth, about 3.6 seconds after the start.
  // Running out of ticks closes with true as well, so IDOK does not prove that the queue was
  // empty.
  if (!m_pSession || !m_pSession->CheckSendIng() || m_nTicks > kMaxSendingTicks) {
    Close(true);
    return false;
  }
  m_pSession->fetchSendPacketList();
  return true;
}

bool CSendOverDlg::TickWaitingForAnswer() {
  // No command is awaited between an answer and the next send, for instance while a question is on
  // screen, so ticks in that time can't end the dialog for lateness.
  if (m_nAwaitedCommand == 0 || win::CurrentClock().MonotonicMs() < m_answerDueMs) return true;
  CZylDataChannelCtrl::ShowSystemMessageInfo(Prompt(kNoAnswerNotice));
  Close(false);
  return false;
}

void CSendOverDlg::ShowNextDots() {
  // Runs 1 to 6 and wraps: 6 % 6 + 1 is 1. Starting from 0, the first tick shows one dot.
  m_nDots = m_nDots % kMaxDots + 1;
  SetDlgItemText(kStatusId, m_strStatus + CString('.', m_nDots));
}

BOOL CSendOverDlg::OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct) {
  // The data of WM_COPYDATA is valid only while the message is handled, so a copy is posted. The
  // sender also need not wait while an answer leads to a question or a resend.
  PostRelayAnswerCopy(*this, pCopyDataStruct);
  return CZylDialog::OnCopyData(pWnd, pCopyDataStruct);
}

LRESULT CSendOverDlg::OnRelayAnswer(WPARAM wParam, LPARAM lParam) {
  // Taken before any test, so the copy is released even when the answer is then ignored.
  const std::optional<RelayAnswer> answer = TakeRelayAnswerCopy(wParam, lParam);
  if (!answer || answer->nCommand != m_nAwaitedCommand) return 0;
  // Cleared before the handlers run, because OnPostAnswer may send again and set it anew; clearing
  // it afterwards would make the dialog ignore the next answer.
  m_nAwaitedCommand = 0;
  const CString text(answer->strText.c_str());
  if (answer->nCommand == kCmdSendMsgToSvr) OnPostAnswer(*answer, text);
  if (answer->nCommand == kCmdInsertMsgDt) OnAttachmentAnswer(answer->bFailed, text);
  return 1;
}

void CSendOverDlg::OnPostAnswer(const RelayAnswer& answer, const CString& text) {
  if (!answer.bFailed) {
    m_strResult = text;
    m_nFailures = 0;
    // Only a success clears the flag, so a later plain failure still leaves the post's fate marked
    // unknown.
    m_bFateUnknown = false;
    Close(true);
    return;
  }
  // The service may have written it: only the user may send it again.  Whatever becomes of the sends after it,
  // the dialog can no longer end "not written".
  if (answer.bFateUnknown) {
    // Failures before an unknown fate no longer count, so a resend the user allows starts a new
    // round.
    m_nFailures = 0;
    m_bFateUnknown = true;
    const int choice = CZylResource::ZylMessageBox(this, Word(kFateUnknownQuestion), Word(kNoticeCaption),
                                                   kQuestionBoxType);
    // Only OK sends it again: a box the host's end closed (0) answered nothing.
    if (choice != IDOK || !SendPost()) Close(false);
    return;
  }
  // Counts this failure first: the first seven lead to a silent resend, the eighth to the
  // question.
  if (++m_nFailures >= kPostAttempts) {
    CZylDataChannelCtrl::ShowSystemMessageInfo(text);
    const int choice = CZylResource::ZylMessageBox(this, Word(kPostAgainQuestion),
                                                   Word(kNoticeCaption), kQuestionBoxType);
    if (choice == IDCANCEL) {
      Close(false);
      return;
    }
    m_nFailures = 0;
  }
  if (!SendPost()) Close(false);
}

void CSendOverDlg::OnAttachmentAnswer(bool failed, const CString& text) {
  if (failed) CZylDataChannelCtrl::ShowSystemMessageInfo(text);
  // An empty id ends with IDCANCEL too, but without a notice, since only a failure answer shows
  // one.
  const bool ok = !failed && !text.IsEmpty();
  if (ok) m_strResult = text;
  Close(ok);
}

void CSendOverDlg::Close(bool ok) {
  // The dialog lives on until the posted message arrives. Stopping the timer and clearing the
  // awaited command keep a tick or a late answer from acting in between. Posting also lets Close
  // be called while OnInitDialog is still running.
  KillTimer(kTickTimerId);
  m_nAwaitedCommand = 0;
  PostMessage(kMsgClose, ok ? 1 : 0);
}

LRESULT CSendOverDlg::OnCloseMessage(WPARAM wParam, LPARAM) {
  EndDialog(wParam == 1 ? IDOK : IDCANCEL);
  return 0;
}

void CSendOverDlg::OnDestroy() {
  // Queued answers own heap copies that only their handler would free, so they are dropped while
  // the window still exists.
  DropQueuedRelayAnswers(*this);
  CZylDialog::OnDestroy();
}
