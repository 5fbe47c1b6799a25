/*
 * Sends either a mail's body or one attachment through the relay while a modal dialog shows the
 * progress. At most one packet is out at a time: Send records its command in m_nAwaitedCommand,
 * the answer comes back through OnCopyData and OnRelayAnswer, and the handler for that command
 * sends the next packet, retries or closes. An attachment is first created on the server, which
 * names it, and then follows in chunks tracked by ChunkedUpload. Every way out passes through
 * Close, which fixes the result and posts the message that ends the dialog.
 */
#include "compose/SendDtDlg.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <utility>

#include "core/MailRelayRequests.h"
#include "core/MailSettings.h"
#include "core/PostwickResource.h"
#include "frame/MailCommandIds.h"
#include "ticklon/TransmitPacket.h"
#include "win/clock.h"
#include "win/dialog.h"
#include "win/modal.h"
#include "win/textfield.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfc/ZylResource.h"
#include "zylfclng/ZylFCLng.h"

namespace {

// Command 132: the mail's header fields, then the body with its NUL.
namespace body_record {
// The offsets are the layout the service reads, so a width can't grow without moving what follows.
// The stamp ends at 5640 + 48 = 5688, where the body begins; the body is the only part of variable
// length.
constexpr std::size_t kToOffset = 0, kToWidth = postwick::kToFieldWidth;
constexpr std::size_t kCcOffset = 3000, kCcWidth = postwick::kCcFieldWidth;
constexpr std::size_t kBccOffset = 4024, kBccWidth = postwick::kBccFieldWidth;
constexpr std::size_t kSubjectOffset = 5048, kSubjectWidth = 256;
constexpr std::size_t kFileIdsOffset = 5304, kFileIdsWidth = postwick::kFileIdsFieldWidth;
constexpr std::size_t kUserIdOffset = 5560, kUserIdWidth = 16;
constexpr std::size_t kAccountOffset = 5576, kAccountWidth = 64;
constexpr std::size_t kStampOffset = 5640, kStampWidth = 48;
constexpr std::size_t kBodyOffset = 5688;
}  // namespace body_record

// Command 133: create the file on the server.
namespace create_file_record {
// The title ends at 16 + 256 = 272, followed by the file size as a 4-byte integer, which makes
// 276.
constexpr std::size_t kUserIdOffset = 0, kUserIdWidth = 16;
constexpr std::size_t kTitleOffset = 16, kTitleWidth = 256;
constexpr std::size_t kSizeOffset = 272;
constexpr std::size_t kSize = 276;
}  // namespace create_file_record

// Command 134: one chunk of the file.
namespace chunk_record {
// The data ends at 272 + 102400 = 102672; two 4-byte integers, the chunk's length and its offset
// in the file, bring the record to 102680.
constexpr std::size_t kUserIdOffset = 0, kUserIdWidth = 16;
constexpr std::size_t kServerNameOffset = 16, kServerNameWidth = 256;
constexpr std::size_t kDataOffset = 272, kDataWidth = 102400;
constexpr std::size_t kLengthOffset = 102672;
constexpr std::size_t kFileOffsetOffset = 102676;
constexpr std::size_t kSize = 102680;
}  // namespace chunk_record

// SendChunk copies up to kChunkSize bytes into the data field, so a larger chunk size would
// overwrite the length and offset behind it.
static_assert(chunk_record::kDataWidth == static_cast<std::size_t>(postwick::ChunkedUpload::kChunkSize));

constexpr int kUrgent = 0;
using postwick::kLngPrompts;
using postwick::kLngWords;
constexpr int kLngDialogs = 3009;

constexpr char kTemplateCaption[] = "正在发送附件，请稍候";
constexpr char kAttachmentCaption[] = "正在发送附件中";
constexpr char kAttachmentStatus[] = "正在发送附件......";
constexpr char kBodyCaption[] = "正在发送邮件正文，请稍候";
constexpr char kBodyStatus[] = "正在发送邮件正文......";
constexpr char kBodyDotsStatus[] = "正在发送邮件正文";
constexpr char kUploadLabel[] = "上传";
constexpr char kUploadFailed[] = "附件异步传送失败";
constexpr char kQuestionCaption[] = "Kiv提示";
// The text names the number of failures, so it has to change together with
// kBodyFailuresBeforeQuestion.
constexpr char kSendBodyAgainQuestion[] = "正文已发送失败8次，是否继续发送正文？";
constexpr char kFateUnknownQuestion[] = "邮件服务没有及时应答，邮件可能已经发出。是否再发送一次？";
constexpr UINT kQuestionBoxType = 0x21;  // OK and Cancel, the question icon
constexpr char kNoAnswerNotice[] = "邮件服务长时间没有应答，发送已取消。";
constexpr char kServerNameTooLongNotice[] = "邮件服务给出的附件名过长，附件未发送。";

// Places in pixels.
constexpr DWORD kProgressStyle = 0x50800001;  // visible child with a border, smooth
constexpr RECT kProgressRect{8, 28, 226, 48};
constexpr RECT kStatusRect{8, 8, 226, 20};

constexpr int kKiloByte = 1024;
constexpr int kMegaByte = 1024 * 1024;

CString Text(int group, LPCSTR text) { return GetLngText(group, 0, text); }

// How long a packet waits for its answer; the packet carries it, so that the relay never serves it after the
// dialog has given up.
std::uint16_t AnswerWaitSeconds() {
  // The packet holds the wait in 16 bits. A setting of 70000 becomes 65535 here; a plain cast
  // would wrap it to 4464.
  return static_cast<std::uint16_t>(std::min<unsigned>(postwick::MailSendAnswerSeconds(), UINT16_MAX));
}

// The file's name and size as the progress bar shows them before the first chunk.
CString TitleWithSize(const CString& title, int size) {
  // The unit changes at exactly 1024 and 1048576 bytes: 1023 is shown in bytes, 1536 as 1.50KB and
  // 1048576 as 1.00MB.
  CString text;
  if (size < kKiloByte)
    text.Format("%s(%d字节)", title.GetString(), size);
  else if (size < kMegaByte)
    text.Format("%s(%.2fKB)", title.GetString(), size / static_cast<double>(kKiloByte));
  else
    text.Format("%s(%.2fMB)", title.GetString(), size / static_cast<double>(kMegaByte));
  return text;
}

CString FileNameOf(const CString& path) {
  // Either kind of slash may come last. With neither, both searches give -1 and Mid(0) returns the
  // whole path.
  const int separator = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
  return path.Mid(separator + 1);
}

// The caller must keep offset + width inside the record; the constants of the record namespaces
// do.
void PutText(std::span<BYTE> record, std::size_t offset, std::size_t width, const CString& text) {
  win::CopyToField(reinterpret_cast<char*>(record.data() + offset), width,
                   std::string_view(text.GetString(), static_cast<std::size_t>(text.GetLength())));
}

// The packet is a new[] array owned by the returned pointer until Send moves it on to the relay
// request. total counts the transmit header as well as the record.
std::unique_ptr<BYTE[]> NewPacket(int command, int total) {
  return std::unique_ptr<BYTE[]>(MakeTransmitPacket(command, total, kUrgent));
}

// The record begins right behind the transmit header. size must be the same record size that went
// into the packet's total.
std::span<BYTE> PayloadOf(const std::unique_ptr<BYTE[]>& packet, std::size_t size) {
  return {packet.get() + kTransmitHeaderSize, size};
}

}  // namespace

namespace postwick {

// With chunks of 102400, a file of 250000 bytes goes out as 102400 at 0, 102400 at 102400 and
// 45200 at 204800. Once everything is sent the length is 0, not negative.
ChunkedUpload::Chunk ChunkedUpload::NextChunk() const {
  return {m_nOffset, std::min(kChunkSize, std::max(0, m_nSize - m_nOffset))};
}

ChunkedUpload::Step ChunkedUpload::OnAnswer(bool failed) {
  // The offset stays where it is, so the next chunk is the same one again. A success clears the
  // count, so only failures in a row lead to GaveUp.
  if (failed) return ++m_nFailures >= kMaxFailures ? Step::GaveUp : Step::SendAgain;
  m_nFailures = 0;
  // NextChunk still describes the chunk just acknowledged, because the offset has not moved yet.
  m_nOffset += NextChunk().length;
  return Finished() ? Step::Done : Step::SendNext;
}

int ChunkedUpload::Percent() const {
  // An empty file counts as complete, which also keeps the division below from dividing by zero.
  if (m_nSize <= 0) return 100;
  // The product needs 64 bits: an offset of 30,000,000 times 100 no longer fits an int. The result
  // is rounded down, so 102400 of 250000 gives 40.
  return static_cast<int>(std::min<std::int64_t>(100, std::int64_t{m_nOffset} * 100 / m_nSize));
}

// Goes through the top-level windows and ends the modal loop of each one that owner owns, as if
// Cancel had been chosen. Windows without a modal loop are left alone.
void EndQuestionsOwnedBy(HWND owner) {
  ::EnumWindows(
      [](HWND window, LPARAM lParam) -> BOOL {
        if (::GetWindow(window, GW_OWNER) == reinterpret_cast<HWND>(lParam))
          if (win::ModalLoop* loop = win::ModalLoop::Of(window)) loop->End(IDCANCEL);
        // TRUE continues the enumeration, so that further owned windows are found too.
        return TRUE;
      },
      reinterpret_cast<LPARAM>(owner));
}

// The name must fit the chunk record's 256-byte field with its NUL: 255 bytes pass and 256 do not.
// A name that was cut would no longer be the one the server gave, so it is refused instead.
std::optional<CString> ServerFileNameOf(const CString& answerText) {
  if (answerText.IsEmpty() || static_cast<std::size_t>(answerText.GetLength()) >= chunk_record::kServerNameWidth)
    return std::nullopt;
  return answerText;
}

}  // namespace postwick

BEGIN_MESSAGE_MAP(CSendDtDlg, CZylDialog)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_WM_COPYDATA()
ON_MESSAGE(CSendDtDlg::kMsgClose, &CSendDtDlg::OnCloseMessage)
ON_MESSAGE(CSendDtDlg::kMsgRelayAnswer, &CSendDtDlg::OnRelayAnswer)
END_MESSAGE_MAP()

CSendDtDlg::CSendDtDlg(CWnd* pParent) : CZylDialog(kTemplateId, pParent) {
  RegisterLanguageKeyID(kLngDialogs, kTemplateId);
  // Without the resource object the service address is not filled in here, and Send refuses to
  // work with an empty one.
  if (g_pPostwickResource) {
    m_strUserID = g_pPostwickResource->m_strUserID;
    m_strServiceUrl = g_pPostwickResource->m_strMailServiceUrl;
  }
}

CSendDtDlg::~CSendDtDlg() = default;

void CSendDtDlg::RegisterTemplate(HINSTANCE module) {
  win::RegisterDialogTemplate(module, kTemplateId,
                              {.caption = kTemplateCaption,
                               .style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_CENTER,
                               .cx = 156,
                               .cy = 40,
                               .items = {win::dlg::LText(kAttachmentStatus, kStatusId, 5, 5, 145, 8)}});
}

BOOL CSendDtDlg::OnInitDialog() {
  const BOOL result = CZylDialog::OnInitDialog();
  m_nDots = 0;
  // Has to come before the start below, which may already call Close when nothing can be sent.
  m_bClosing = false;
  // Started before the first packet, so that a Close during the start also stops this timer.
  SetTimer(kDotsTimerId, kDotsMs);
  if (m_nMode == kModeBody)
    StartBody();
  else
    StartAttachment();
  return result;
}

BOOL CSendDtDlg::PreTranslateMessage(MSG* pMsg) {
  // No button to press: Enter and Esc must not end the dialog.
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) return TRUE;
  return CZylDialog::PreTranslateMessage(pMsg);
}

// What happens depends on where the run stands. An open question is cancelled; with a packet out,
// the run waits, because the service may already have taken the mail, and OnRelayAnswer or
// CheckAnswerTime ends it; in the pause between two chunks nothing is awaited and the dialog
// closes at once.
void CSendDtDlg::OnWriterGone() {
  m_bWriterGone = true;
  if (m_bAsking)
    postwick::EndQuestionsOwnedBy(GetSafeHwnd());  // the "no" then ends the run
  else if (m_nAwaitedCommand == 0)
    Close(false);
}

// Reads the whole file into memory and asks the server to create it. The chunks start only when
// OnCreateFileAnswer has the server's name for it.
void CSendDtDlg::StartAttachment() {
  SetWindowText(Text(kLngDialogs, kAttachmentCaption));
  m_strFileTitle = FileNameOf(m_strPath);
  // Two names are kept: m_strCreatedName is the working name used for the chunks, and
  // m_strServerFileName is set by Close only when the whole file has arrived. Clearing both keeps
  // a name from an earlier run from passing for this one's.
  m_strServerFileName.Empty();
  m_strCreatedName.Empty();
  m_Progress.Create(kProgressStyle, kProgressRect, this, kProgressId);
  m_Progress.SetRange(0, 100);
  m_Progress.SetPos(0);
  if (CWnd* status = GetDlgItem(kStatusId)) status->MoveWindow(&kStatusRect);
  SetDlgItemText(kStatusId, Text(kLngDialogs, kAttachmentStatus));

  int size = 0;
  // An empty path or an unreadable file leaves m_pFile null, and the run ends as not sent before
  // any packet goes out.
  if (!m_strPath.IsEmpty()) m_pFile.reset(CZylDataChannelCtrl::read_ZfcFile(m_strPath, 0, &size));
  if (!m_pFile) {
    Close(false);
    return;
  }
  // Set before the create request goes out, since the handling of its answer already asks whether
  // the upload is finished.
  m_Upload.emplace(size);
  m_Progress.OnSetText(reinterpret_cast<WPARAM>(kUploadLabel),
                       reinterpret_cast<LPARAM>(TitleWithSize(m_strFileTitle, size).GetString()));

  namespace record = create_file_record;
  const int total = kTransmitHeaderSize + static_cast<int>(record::kSize);
  std::unique_ptr<BYTE[]> packet = NewPacket(kCmdCreateFile, total);
  const std::span<BYTE> payload = PayloadOf(packet, record::kSize);
  PutText(payload, record::kUserIdOffset, record::kUserIdWidth, m_strUserID);
  PutText(payload, record::kTitleOffset, record::kTitleWidth, m_strFileTitle);
  WriteInt32(payload, record::kSizeOffset, size);
  if (!Send(std::move(packet), total, kCmdCreateFile)) Close(false);
}

void CSendDtDlg::StartBody() {
  SetWindowText(Text(kLngDialogs, kBodyCaption));
  SetDlgItemText(kStatusId, Text(kLngDialogs, kBodyStatus));
  m_strStatus = Text(kLngDialogs, kBodyDotsStatus);
  m_nBodyFailures = 0;
  if (!SendBody()) Close(false);
}

// Builds and sends the complete mail, and is also what a retry calls, so each attempt is made
// afresh from the members. False means that nothing went out, and the callers then close the
// dialog.
bool CSendDtDlg::SendBody() {
  if (m_strUserID.IsEmpty() || m_strSubject.IsEmpty() || m_strBody.IsEmpty()) return false;
  namespace record = body_record;
  // A list that is too long refuses the mail as a whole: cutting it would lose recipients or
  // attachments or leave half an id at the end.
  const bool listsFit = postwick::FitsField(m_strTo, postwick::kToFieldWidth) &&
                        postwick::FitsField(m_strCc, postwick::kCcFieldWidth) &&
                        postwick::FitsField(m_strBcc, postwick::kBccFieldWidth) &&
                        postwick::FitsField(m_strFileIds, postwick::kFileIdsFieldWidth);
  if (!listsFit) return false;
  // The length is in bytes and the 1 is for the NUL: a body of 10 bytes makes a record of 5688 +
  // 10 + 1 = 5699.
  const std::size_t size = record::kBodyOffset + static_cast<std::size_t>(m_strBody.GetLength()) + 1;
  const int total = kTransmitHeaderSize + static_cast<int>(size);
  std::unique_ptr<BYTE[]> packet = NewPacket(kCmdInsertAllEmailInfo, total);
  const std::span<BYTE> payload = PayloadOf(packet, size);
  PutText(payload, record::kToOffset, record::kToWidth, m_strTo);
  PutText(payload, record::kCcOffset, record::kCcWidth, m_strCc);
  PutText(payload, record::kBccOffset, record::kBccWidth, m_strBcc);
  PutText(payload, record::kSubjectOffset, record::kSubjectWidth, m_strSubject);
  PutText(payload, record::kFileIdsOffset, record::kFileIdsWidth, m_strFileIds);
  PutText(payload, record::kUserIdOffset, record::kUserIdWidth, m_strUserID);
  PutText(payload, record::kAccountOffset, record::kAccountWidth, m_strAccount);
  PutText(payload, record::kStampOffset, record::kStampWidth, m_strStamp);
  std::memcpy(payload.data() + record::kBodyOffset, m_strBody.GetString(),
              static_cast<std::size_t>(m_strBody.GetLength()) + 1);
  return Send(std::move(packet), total, kCmdInsertAllEmailInfo);
}

// Sends the chunk at the current offset without moving it; only a good answer does that, in
// OnAnswer. A repeat therefore carries the same bytes and the same offset.
bool CSendDtDlg::SendChunk() {
  if (m_strCreatedName.IsEmpty() || !m_Upload) return false;
  namespace record = chunk_record;
  const postwick::ChunkedUpload::Chunk chunk = m_Upload->NextChunk();
  // The record has its full size even for a short last chunk; the length field tells how many of
  // the data bytes count.
  const int total = kTransmitHeaderSize + static_cast<int>(record::kSize);
  std::unique_ptr<BYTE[]> packet = NewPacket(kCmdAppendFile, total);
  const std::span<BYTE> payload = PayloadOf(packet, record::kSize);
  PutText(payload, record::kUserIdOffset, record::kUserIdWidth, m_strUserID);
  PutText(payload, record::kServerNameOffset, record::kServerNameWidth, m_strCreatedName);
  // NextChunk keeps offset + length within the file's size, so the copy stays inside the buffer
  // that was read.
  std::memcpy(payload.data() + record::kDataOffset, m_pFile.get() + chunk.offset,
              static_cast<std::size_t>(chunk.length));
  WriteInt32(payload, record::kLengthOffset, chunk.length);
  WriteInt32(payload, record::kFileOffsetOffset, chunk.offset);
  return Send(std::move(packet), total, kCmdAppendFile);
}

// Hands one packet to the relay and starts the wait for its answer. The awaited command and the
// due time change only when the relay took the packet; after a false nothing is awaited.
bool CSendDtDlg::Send(std::unique_ptr<BYTE[]> packet, int total, int command) {
  if (m_strServiceUrl.IsEmpty()) return false;
  const std::uint16_t waitSeconds = AnswerWaitSeconds();
  // Has to be written before the packet is moved into the request.
  SetTransmitAnswerWait(packet.get(), waitSeconds);
  const RelaySendResult result =
      postwick::SendRelayRequest({std::move(packet), total}, GetSafeHwnd(), m_strServiceUrl);
  if (result != RelaySendResult::Sent) return false;
  m_nAwaitedCommand = command;
  // Counted from after the relay took the packet: the relay's own count, from its arrival, ends first.
  m_answerDueMs = win::CurrentClock().MonotonicMs() + 1000ull * waitSeconds;
  return true;
}

void CSendDtDlg::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kChunkTimerId) {
    // A window timer repeats until it is killed. Left running, it would send another chunk while
    // the answer to this one is still out.
    KillTimer(kChunkTimerId);
    if (!SendChunk()) Close(false);
    return;
  }
  if (nIDEvent != kDotsTimerId) {
    CZylDialog::OnTimer(nIDEvent);
    return;
  }
  if (m_nMode == kModeBody) ShowNextDots();
  // Runs in both modes, so the dots timer is needed for attachments too, although they show no
  // dots.
  CheckAnswerTime();
}

void CSendDtDlg::ShowNextDots() {
  // Counts 1, 2 and so on up to kMaxDots and then starts at 1 again, so the text has at least one
  // dot.
  m_nDots = m_nDots % kMaxDots + 1;
  SetDlgItemText(kStatusId, m_strStatus + CString('.', m_nDots));
}

// A relay that never answers must not hold the modal dialog for ever.  The packet out told the relay how long
// the dialog waits: unanswered by now, it was never served and never will be, so "not sent" is what the user
// is told.
void CSendDtDlg::CheckAnswerTime() {
  // With nothing awaited, m_answerDueMs belongs to an earlier packet and means nothing. That is
  // also the case while a question is open, so the user may take any time to answer it.
  if (m_nAwaitedCommand == 0 || win::CurrentClock().MonotonicMs() < m_answerDueMs) return;
  Tell(Text(kLngPrompts, kNoAnswerNotice));
  Close(false);
}

// After the log-off there is nobody to read a notice, so the run ends silently.
void CSendDtDlg::Tell(const CString& text) const {
  if (!m_bWriterGone) CZylDataChannelCtrl::ShowSystemMessageInfo(text);
}

BOOL CSendDtDlg::OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct) {
  // The data of WM_COPYDATA is valid only during this call, so the answer is copied and handled
  // later as kMsgRelayAnswer. The sender is not held up by a message box or by the next send.
  PostRelayAnswerCopy(*this, pCopyDataStruct);
  return CZylDialog::OnCopyData(pWnd, pCopyDataStruct);
}

LRESULT CSendDtDlg::OnRelayAnswer(WPARAM wParam, LPARAM lParam) {
  const std::optional<RelayAnswer> answer = TakeRelayAnswerCopy(wParam, lParam);
  // An answer to a command no longer awaited, such as one that arrives after Close, is dropped
  // here. TakeRelayAnswerCopy has to come first, so that the posted copy is taken even then.
  if (!answer || answer->nCommand != m_nAwaitedCommand) return 1;
  // Cleared before the handlers run, because they may send the next packet and set it again;
  // clearing it afterwards would make that packet's answer look unexpected.
  m_nAwaitedCommand = 0;
  // After the writer's log-off only what the service already took counts: nothing more goes out.
  if (m_bWriterGone) {
    // Only a stored body counts as success. An attachment whose chunks are cut short here is
    // reported as not sent.
    Close(answer->nCommand == kCmdInsertAllEmailInfo && !answer->bFailed);
    return 1;
  }
  const CString text(answer->strText.c_str());
  switch (answer->nCommand) {
    case kCmdInsertAllEmailInfo: OnBodyAnswer(*answer, text); break;
    case kCmdCreateFile: OnCreateFileAnswer(answer->bFailed, text); break;
    case kCmdAppendFile: OnChunkAnswer(answer->bFailed); break;
    default: break;
  }
  return 1;
}

// A success closes the dialog. A plain failure sends the body again at once, without asking, until
// kBodyFailuresBeforeQuestion failures in a row; then the service's text is shown and the user
// decides. An unknown fate asks straight away, since an automatic repeat could deliver the mail
// twice.
void CSendDtDlg::OnBodyAnswer(const RelayAnswer& answer, const CString& text) {
  if (!answer.bFailed) {
    m_nBodyFailures = 0;
    m_bFateUnknown = false;
    Close(true);
    return;
  }
  // The service may have stored it: only the writer may send it again.  Whatever becomes of the sends after it,
  // the run can no longer end "not sent".
  if (answer.bFateUnknown) {
    m_nBodyFailures = 0;
    m_bFateUnknown = true;
    // The order matters: SendBody runs only after a yes. A refusal and a failed send both end the
    // run.
    if (!MaySendBodyAgain(kFateUnknownQuestion) || !SendBody()) Close(false);
    return;
  }
  if (++m_nBodyFailures >= kBodyFailuresBeforeQuestion) {
    Tell(text);
    if (!MaySendBodyAgain(kSendBodyAgainQuestion)) {
      Close(false);
      return;
    }
    // A yes allows a full new round of silent retries before the next question.
    m_nBodyFailures = 0;
  }
  if (!SendBody()) Close(false);
}

// The box runs its own message loop, so timers and OnWriterGone still reach this dialog while it
// is open. m_bAsking tells OnWriterGone that there is a box to end.
bool CSendDtDlg::MaySendBodyAgain(LPCSTR question) {
  m_bAsking = true;
  const int choice = CZylResource::ZylMessageBox(this, Text(kLngWords, question),
                                                 Text(kLngWords, kQuestionCaption), kQuestionBoxType);
  m_bAsking = false;
  // Only OK sends again: a box the host's end closed (0) or a writer who logged off meanwhile answered nothing.
  return choice == IDOK && !m_bWriterGone;
}

// The answer's text has two meanings: the reason after a failure, and the name the server chose
// for the file after a success.
void CSendDtDlg::OnCreateFileAnswer(bool failed, const CString& text) {
  if (failed) {
    Tell(text);
    Close(false);
    return;
  }
  const std::optional<CString> serverName = postwick::ServerFileNameOf(text);
  if (!serverName) {
    // ServerFileNameOf refuses both an empty and an overlong name; only the overlong one has a
    // notice to show.
    if (!text.IsEmpty()) Tell(Text(kLngPrompts, kServerNameTooLongNotice));
    Close(false);
    return;
  }
  // Set before the timer is started, because SendChunk refuses to run without it.
  m_strCreatedName = *serverName;
  // An empty file is stored by creating it: there is no chunk to send.
  if (m_Upload->Finished()) {
    m_Progress.SetPos(m_Upload->Percent());
    Close(true);
    return;
  }
  // The chunk goes out from the timer and not from here, so the message loop gets a turn between
  // chunks to paint the progress and notice a log-off.
  SetTimer(kChunkTimerId, kChunkDelayMs);
}

// ChunkedUpload decides what follows. The bar moves only after an accepted chunk; a repeat leaves
// it where it is, and giving up replaces its text with the failure.
void CSendDtDlg::OnChunkAnswer(bool failed) {
  switch (m_Upload->OnAnswer(failed)) {
    case postwick::ChunkedUpload::Step::SendAgain: SetTimer(kChunkTimerId, kChunkDelayMs); return;
    case postwick::ChunkedUpload::Step::SendNext:
      m_Progress.SetPos(m_Upload->Percent());
      SetTimer(kChunkTimerId, kChunkDelayMs);
      return;
    case postwick::ChunkedUpload::Step::Done:
      m_Progress.SetPos(m_Upload->Percent());
      Close(true);
      return;
    case postwick::ChunkedUpload::Step::GaveUp:
      m_Progress.OnSetText(reinterpret_cast<WPARAM>(kUploadLabel), reinterpret_cast<LPARAM>(kUploadFailed));
      Close(false);
      return;
  }
}

// Ends the run with its result; later calls do nothing. Stopping the timers and clearing the
// awaited command means that no further packet starts and a late answer is dropped.
void CSendDtDlg::Close(bool ok) {
  if (std::exchange(m_bClosing, true)) return;  // the first result stands: a sent mail never becomes unsent
  KillTimer(kDotsTimerId);
  KillTimer(kChunkTimerId);
  m_nAwaitedCommand = 0;
  // The caller gets the server's name only for a file that arrived whole.
  if (ok && m_nMode == kModeAttachment) m_strServerFileName = m_strCreatedName;
  // Posted, not done directly, because Close may run inside OnInitDialog or deep in an answer's
  // handler; the dialog ends once those have returned.
  PostMessage(kMsgClose, ok ? 1 : 0);
}

LRESULT CSendDtDlg::OnCloseMessage(WPARAM wParam, LPARAM) {
  EndDialog(wParam == 1 ? IDOK : IDCANCEL);
  return 0;
}

void CSendDtDlg::OnDestroy() {
  KillTimer(kChunkTimerId);
  // Answers already posted but not yet handled hold copies that OnRelayAnswer will no longer take
  // once the window is gone.
  DropQueuedRelayAnswers(*this);
  CZylDialog::OnDestroy();
}
