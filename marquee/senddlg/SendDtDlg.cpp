#include "senddlg/SendDtDlg.h"

#include <cstring>
#include <optional>

#include "core/ZylQorBrevResource.h"
#include "ticklon/TransmitPacket.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "win/clock.h"
#include "win/dialog.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfc/ZylResource.h"
#include "zylfclng/ZylFCLng.h"

namespace {

constexpr int kLngWords = 3007;
constexpr int kLngDialogs = 3009;

constexpr char kSendingCaption[] = "正在提交走马灯正文，请稍候";
constexpr char kFirstStatus[] = "正在提交走马灯正文......";
constexpr char kDotsStatus[] = "正在上传走马灯正文";
constexpr char kQuestionCaption[] = "Kiv提示";
constexpr char kGoOnQuestion[] = "正文已发送失败8次，是否继续发送正文？";
constexpr char kFateUnknownQuestion[] = "走马灯服务没有及时应答，走马灯可能已经发布。是否再发送一次？";
constexpr UINT kQuestionBoxType = 0x21;  // OK and Cancel, the question icon
constexpr char kNoAnswerNotice[] = "走马灯服务长时间没有应答，走马灯未发布。";

CString Text(int group, LPCSTR text) { return GetLngText(group, 0, text); }

CString ServiceAddress() { return g_pBrevResource ? g_pBrevResource->m_strServiceUrl : CString(); }

// The user logged in now; empty when nobody is.
CString Publisher() { return g_pBrevResource ? g_pBrevResource->m_strUserID : CString(); }

}  // namespace

BEGIN_MESSAGE_MAP(CSendDtDlg, CZylDialog)
  ON_WM_TIMER()
  ON_WM_DESTROY()
  ON_WM_COPYDATA()
  ON_MESSAGE(CSendDtDlg::kMsgClose, &CSendDtDlg::OnCloseMessage)
  ON_MESSAGE(CSendDtDlg::kMsgRelayAnswer, &CSendDtDlg::OnRelayAnswer)
END_MESSAGE_MAP()

CSendDtDlg::CSendDtDlg(CWnd* parent) : CZylDialog(kTemplateId, parent) {
  RegisterLanguageKeyID(kLngDialogs, kTemplateId);
}

CSendDtDlg::~CSendDtDlg() = default;

void CSendDtDlg::RegisterTemplate(HINSTANCE module) {
  win::RegisterDialogTemplate(module, kTemplateId,
                              {.caption = kSendingCaption,
                               .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER,
                               .cx = 156,
                               .cy = 24,
                               .items = {win::dlg::LText(kFirstStatus, kStatusId, 5, 8, 145, 8)}});
}

BOOL CSendDtDlg::OnInitDialog() {
  const BOOL result = CZylDialog::OnInitDialog();
  SetWindowText(Text(kLngDialogs, kSendingCaption));
  SetDlgItemText(kStatusId, Text(kLngDialogs, kFirstStatus));
  m_strStatus = Text(kLngDialogs, kDotsStatus);
  m_nFailures = 0;
  m_strPublisher = Publisher();
  SendMarquee();
  m_nDots = 0;
  SetTimer(kDotsTimerId, kDotsMs);
  return result;
}

// Enter must not end the dialog: IDOK means the service took the marquee.  Esc and the close box cancel.
void CSendDtDlg::OnOK() {}

// Not while a packet is out: the relay may still publish the marquee until its answer wait is over.
void CSendDtDlg::OnCancel() {
  if (m_bAwaiting) return;
  CZylDialog::OnCancel();
}

// Nothing goes out without a body or a service address; the dialog then waits until the user closes it.  Once
// the user who began the publish has logged off, nothing goes out and the dialog ends: an OK given since is
// nobody's, and the next user's session must not carry his marquee.
void CSendDtDlg::SendMarquee() {
  if (Publisher() != m_strPublisher) {
    PostMessage(kMsgClose, 0);
    return;
  }
  const CString address = ServiceAddress();
  if (m_strBody.IsEmpty() || address.IsEmpty()) return;
  const int bodyBytes = m_strBody.GetLength() + 1;
  const int total = kTransmitHeaderSize + bodyBytes;
  BYTE* packet = MakeTransmitPacket(kCommand, total, kUrgent);
  SetTransmitAnswerWait(packet, kAnswerWaitSeconds);
  std::memcpy(packet + kTransmitHeaderSize, m_strBody.GetString(), static_cast<std::size_t>(bodyBytes));
  if (CZylQorQQBaseFunction::SendCopyDataMsg(packet, total, GetSafeHwnd(), kServiceType, address) !=
      RelaySendResult::Sent)
    return;
  // Counted from after the relay took the packet: the relay's own count, from its arrival, ends first.
  m_bAwaiting = true;
  m_answerDueMs = win::CurrentClock().MonotonicMs() + 1000ull * kAnswerWaitSeconds;
}

void CSendDtDlg::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kDotsTimerId) {
    ShowNextDots();
    CheckAnswerTime();
  }
  CZylDialog::OnTimer(nIDEvent);
}

void CSendDtDlg::CheckAnswerTime() {
  if (!m_bAwaiting || win::CurrentClock().MonotonicMs() < m_answerDueMs) return;
  m_bAwaiting = false;
  CZylDataChannelCtrl::ShowSystemMessageInfo(Text(kLngWords, kNoAnswerNotice));
  PostMessage(kMsgClose, 0);
}

void CSendDtDlg::ShowNextDots() {
  m_nDots = m_nDots % kMaxDots + 1;
  SetDlgItemText(kStatusId, m_strStatus + CString('.', m_nDots));
}

BOOL CSendDtDlg::OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct) {
  PostRelayAnswerCopy(*this, pCopyDataStruct);
  return CZylDialog::OnCopyData(pWnd, pCopyDataStruct);
}

LRESULT CSendDtDlg::OnRelayAnswer(WPARAM wParam, LPARAM lParam) {
  const std::optional<RelayAnswer> answer = TakeRelayAnswerCopy(wParam, lParam);
  if (!answer || answer->nCommand != kCommand || !m_bAwaiting) return 1;
  m_bAwaiting = false;
  const CString text(answer->strText.c_str());
  if (answer->bFateUnknown) {
    OnFateUnknown();
    return 1;
  }
  if (answer->bFailed) {
    OnFailure(text);
    return 1;
  }
  m_strResult = text;
  m_nFailures = 0;
  m_bFateUnknown = false;
  PostMessage(kMsgClose, 1);
  return 1;
}

void CSendDtDlg::OnFailure(const CString& text) {
  if (m_nFailures < kAutomaticRetries) {
    ++m_nFailures;
    SendMarquee();
    return;
  }
  CZylDataChannelCtrl::ShowSystemMessageInfo(text);
  if (!Ask(kGoOnQuestion)) {
    PostMessage(kMsgClose, 0);
    return;
  }
  m_nFailures = 0;
  SendMarquee();
}

// The service may have published it: only the user may send it again.  Whatever becomes of the sends after it,
// the dialog can no longer end "not published".
void CSendDtDlg::OnFateUnknown() {
  m_nFailures = 0;
  m_bFateUnknown = true;
  if (Ask(kFateUnknownQuestion)) {
    SendMarquee();
    return;
  }
  PostMessage(kMsgClose, 0);
}

bool CSendDtDlg::Ask(LPCSTR question) {
  return CZylResource::ZylMessageBox(this, Text(kLngWords, question), Text(kLngWords, kQuestionCaption),
                                     kQuestionBoxType) == IDOK;
}

LRESULT CSendDtDlg::OnCloseMessage(WPARAM wParam, LPARAM) {
  KillTimer(kDotsTimerId);
  EndDialog(wParam == 1 ? IDOK : IDCANCEL);
  return 1;
}

void CSendDtDlg::OnDestroy() {
  KillTimer(kDotsTimerId);
  DropQueuedRelayAnswers(*this);
  CZylDialog::OnDestroy();
}
