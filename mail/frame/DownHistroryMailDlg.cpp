/*
 * Drives the dialog through a chain of messages in which one relay command at a time is awaited.
 * SendToRelay notes the command and its due time and starts a timer; the answer comes back through
 * OnCopyData to OnRelayReply, where TakeAwaited admits it and the list or the mail handler takes
 * over. The mail handler asks for the next row itself, so a download advances from answer to
 * answer without a loop that blocks the window. An answer or the timer ends the wait. OnInitDialog
 * opens the store that both handlers rely on.
 */
#include "frame/DownHistroryMailDlg.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <span>
#include <tuple>
#include <vector>

#include "core/MailRelayRequests.h"
#include "core/MailSettings.h"
#include "core/PostwickResource.h"
#include "frame/HistoryMailRelay.h"
#include "ticklon/RelayPacket.h"
#include "ticklon/TransmitPacket.h"
#include "win/button.h"
#include "win/clock.h"
#include "win/copydata.h"
#include "win/ddx.h"
#include "win/dialog.h"
#include "win/msgbox.h"
#include "zylfc/ZylDataChannelCtrl.h"

namespace {

using namespace postwick;
using Dlg = CDownHistroryMailDlg;

constexpr const char* kReversedRangeText = "日期设置非法，截至日期要大于起始日期！";
constexpr const char* kDownloadingText = "正在下载邮件《%s》";
constexpr const char* kDownloadedText = "《%s》下载完毕";
constexpr const char* kNotStoredText = "《%s》保存失败";
constexpr const char* kParseFailedText = "解析失败：%s";
constexpr const char* kNoAnswerText = "邮件服务长时间没有应答，请稍后再试。";
// With a four-digit year each text has 19 characters, so it fills the request's 20-byte range
// field exactly once its NUL is added.
constexpr const char* kRangeStartFormat = "%04d-%02d-%02d 00:00:00";
constexpr const char* kRangeEndFormat = "%04d-%02d-%02d 23:59:59";

constexpr DWORD kListExtendedStyles = LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT;
constexpr int kTimeColumnWidth = 152;
// The title column takes the list's width less this.
constexpr int kTitleColumnSpare = 160;

win::DialogTemplate HistoryMailTemplate() {
  constexpr DWORD kPickerStyle = WS_TABSTOP | WS_BORDER;
  constexpr DWORD kListStyle = LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP;
  return {.caption = "服务器历史邮件下载",
          .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER,
          .cx = 300,
          .cy = 196,
          .items = {win::dlg::GroupBox("时间范围", -1, 7, 4, 286, 32),
                    win::dlg::LText("从", -1, 15, 19, 10, 8),
                    win::dlg::Control(DATETIMEPICK_CLASS, Dlg::kStartDatePicker, "", kPickerStyle, 28, 17, 80, 12),
                    win::dlg::LText("到", -1, 116, 19, 10, 8),
                    win::dlg::Control(DATETIMEPICK_CLASS, Dlg::kEndDatePicker, "", kPickerStyle, 129, 17, 80, 12),
                    win::dlg::PushButton("点击获取", Dlg::kQueryButton, 224, 16, 60, 14),
                    win::dlg::Control(WC_LISTVIEW, Dlg::kHistoryListId, "", kListStyle, 7, 42, 286, 128),
                    win::dlg::AutoCheckBox("全选", Dlg::kSelectAllCheck, 7, 178, 36, 10),
                    win::dlg::LText("注：只显示时间段内本地没有的邮件", Dlg::kStatusTextId, 48, 179, 180, 8),
                    win::dlg::DefPushButton("下载", Dlg::kDownloadButton, 236, 175, 57, 14)}};
}

// The time of day is literal text in the format; the hour a picker also returns never reaches the
// request.
CString DayText(const char* format, const SYSTEMTIME& date) {
  CString text;
  text.Format(format, date.wYear, date.wMonth, date.wDay);
  return text;
}

// Compares year, then month, then day, and leaves the time of day out: a start on 5 March 18:00
// with an end on 5 March 09:00 is a valid range of one day.
bool DayAfter(const SYSTEMTIME& day, const SYSTEMTIME& other) {
  return std::tie(day.wYear, day.wMonth, day.wDay) > std::tie(other.wYear, other.wMonth, other.wDay);
}

// The value is passed as an argument, never as the format, so a "%" in a mail's title stays plain
// text.
CString Formatted(const char* format, const CString& value) {
  CString text;
  text.Format(format, static_cast<LPCSTR>(value));
  return text;
}

CString MailToken() { return g_pPostwickResource ? g_pPostwickResource->MailToken() : CString(); }

}  // namespace

// The download button has the id IDOK and is the default button, so Enter starts a download too.
// Its entry here takes the command that would otherwise close the dialog, as is usual for IDOK.
BEGIN_MESSAGE_MAP(CDownHistroryMailDlg, CZylDialog)
  ON_BN_CLICKED(CDownHistroryMailDlg::kQueryButton, &CDownHistroryMailDlg::OnQuery)
  ON_BN_CLICKED(CDownHistroryMailDlg::kDownloadButton, &CDownHistroryMailDlg::OnDownload)
  ON_BN_CLICKED(CDownHistroryMailDlg::kSelectAllCheck, &CDownHistroryMailDlg::OnSelectAll)
  ON_WM_COPYDATA()
  ON_WM_TIMER()
  ON_WM_DESTROY()
  ON_MESSAGE(kMsgRelayAnswer, &CDownHistroryMailDlg::OnRelayReply)
END_MESSAGE_MAP()

void CDownHistroryMailDlg::RegisterTemplate(HINSTANCE module) {
  win::RegisterDialogTemplate(module, kTemplateId, HistoryMailTemplate());
}

CDownHistroryMailDlg::CDownHistroryMailDlg(CWnd* pParent) : CZylDialog(kTemplateId, pParent) {}

void CDownHistroryMailDlg::OnDestroy() {
  KillTimer(kAnswerTimerId);
  // Answers posted but not yet read are addressed to this window, so they are taken out while it
  // still exists.
  DropQueuedRelayAnswers(*this);
  CZylDialog::OnDestroy();
}

BOOL CDownHistroryMailDlg::OnInitDialog() {
  // Goes first because the data exchange ties m_HistoryList to its control, which the lines below
  // already use.
  CZylDialog::OnInitDialog();
  m_HistoryList.SetExtendedStyle(m_HistoryList.GetExtendedStyle() | kListExtendedStyles);
  SetupListColumns();
  // The store of the user who opened the dialog, whoever is logged in when an answer comes.
  m_MailDb = MailDatabase::OfUserFolder(MailDatabase::LoggedInUserFolder(), OwnUserId());
  m_MailDb.Open();
  return TRUE;
}

void CDownHistroryMailDlg::SetupListColumns() {
  RECT client{};
  m_HistoryList.GetClientRect(&client);
  // A client width of 600 gives a title column of 440; with the 152 of the time column that makes
  // 592, leaving 8 pixels free.
  m_HistoryList.InsertColumn(kTitleColumn, "邮件标题", LVCFMT_LEFT, client.right - client.left - kTitleColumnSpare);
  m_HistoryList.InsertColumn(kTimeColumn, "时间", LVCFMT_LEFT, kTimeColumnWidth);
}

void CDownHistroryMailDlg::DoDataExchange(CDataExchange* pDX) {
  CZylDialog::DoDataExchange(pDX);
  DDX_Control(pDX, kStartDatePicker, m_StartDate);
  DDX_Control(pDX, kEndDatePicker, m_EndDate);
  DDX_Control(pDX, kHistoryListId, m_HistoryList);
  // m_bSelectAll starts as 1, so the box opens checked, in step with the rows, which FillMailList
  // inserts checked.
  DDX_Check(pDX, kSelectAllCheck, m_bSelectAll);
  DDX_Control(pDX, kStatusTextId, m_StatusText);
}

// ---- Query ------------------------------------------------------------------------------------------------

void CDownHistroryMailDlg::OnQuery() {
  EnableButtons(false, true);
  SYSTEMTIME start{};
  SYSTEMTIME end{};
  m_StartDate.GetTime(&start);
  m_EndDate.GetTime(&end);
  if (DayAfter(start, end)) {
    ::MessageBoxA(GetSafeHwnd(), kReversedRangeText, AfxGetAppName(), MB_OK);
    EnableButtons(true, true);
    return;
  }
  // The old rows go before the request is sent, so the list is empty while the answer is out and
  // stays so if the send fails.
  m_HistoryList.DeleteAllItems();
  if (!SendToRelay(HistoryListRequest(OwnUserId(), MailToken(), DayText(kRangeStartFormat, start),
                                      DayText(kRangeEndFormat, end)),
                   kCmdGetHistoryMailByTime))
    EnableButtons(true, true);
}

// A failure text is shown as a system message and any other text fills the list. An empty text,
// failed or not, only gives the buttons back.
void CDownHistroryMailDlg::OnListReply(LPCSTR text, bool failed) {
  if (*text && failed)
    CZylDataChannelCtrl::ShowSystemMessageInfo(text);
  else if (*text)
    FillMailList(text);
  EnableButtons(true, true);
}

void CDownHistroryMailDlg::FillMailList(LPCSTR text) {
  const HistoryListAnswer answer = ReadHistoryListAnswer(text);
  if (!answer.strError.IsEmpty()) {
    ShowStatus(Formatted(kParseFailedText, answer.strError));
    return;
  }
  // The ids are collected first so that the store is asked once for the whole answer rather than
  // once for each mail.
  std::vector<int> serverIds;
  for (const HistoryListEntry& entry : answer.entries) serverIds.push_back(entry.nInfoId);
  const std::set<int> stored = m_MailDb.StoredServerIds(serverIds);
  for (const HistoryListEntry& entry : answer.entries) {
    if (stored.contains(entry.nInfoId)) continue;
    // Inserting at 0 pushes the earlier rows down: entries 17, 18, 19 end up as 19, 18, 17.
    const int row = m_HistoryList.InsertItem(0, entry.strTitle);
    m_HistoryList.SetItemText(row, kTimeColumn, entry.strTime);
    // Widening through the signed LONG_PTR keeps the sign, so RowInfoId gets back the same number,
    // and a negative id still fails the "<= 0" test in RequestNextMail.
    m_HistoryList.SetItemData(row, static_cast<DWORD_PTR>(static_cast<LONG_PTR>(entry.nInfoId)));
    m_HistoryList.SetCheck(row, TRUE);
  }
}

void CDownHistroryMailDlg::OnSelectAll() {
  // An auto check box has already flipped when its click arrives, so this reads the new state.
  m_bSelectAll = IsDlgButtonChecked(kSelectAllCheck) == BST_CHECKED ? 1 : 0;
  for (int row = 0; row < m_HistoryList.GetItemCount(); ++row) m_HistoryList.SetCheck(row, m_bSelectAll);
}

// ---- Download ---------------------------------------------------------------------------------------------

void CDownHistroryMailDlg::OnDownload() {
  EnableButtons(false, false);
  // Starting from the top again gives rows that failed in an earlier run, and so are still
  // checked, another try.
  m_nNextRow = 0;
  RequestNextMail();
}

// One step of the download: it sends at most one request and returns, leaving the buttons disabled
// until the answer or the time-out. Rows without a positive id are passed over even when checked.
void CDownHistroryMailDlg::RequestNextMail() {
  for (int row = m_nNextRow; row < m_HistoryList.GetItemCount(); ++row) {
    if (RowInfoId(row) <= 0 || !m_HistoryList.GetCheck(row)) continue;
    ShowStatus(Formatted(kDownloadingText, m_HistoryList.GetItemText(row, kTitleColumn)));
    // Points past the row asked for, which OnMailReply finds again as m_nNextRow - 1. With rows 1
    // and 2 checked, row 1 is requested and this becomes 2; the answer is stored for row 1 and the
    // search goes on at row 2.
    m_nNextRow = row + 1;
    if (SendToRelay(HistoryMailRequest(OwnUserId(), MailToken(), RowInfoId(row)), kCmdGetHistoryMailInfo)) return;
    // A failed send ends the run instead of trying each remaining row against the same relay;
    // those rows stay checked.
    break;
  }
  EnableButtons(true, true);
}

void CDownHistroryMailDlg::OnMailReply(LPCSTR text, bool failed) {
  if (*text && failed)
    ShowStatus(text);
  else if (*text)
    StoreMail(m_nNextRow - 1, text);
  // Runs after a failed or empty answer too. The search is already past that row, so one bad mail
  // neither stops the run nor is asked for twice in it.
  RequestNextMail();
}

void CDownHistroryMailDlg::StoreMail(int row, LPCSTR text) {
  HistoryMailAnswer answer = ReadHistoryMailAnswer(text);
  if (!answer.mail) {
    ReportMailFailure(Formatted(kParseFailedText, answer.strError));
    return;
  }
  MailRecord& mail = *answer.mail;
  if (!m_MailDb.SaveMail(mail)) {
    ReportMailFailure(Formatted(kNotStoredText, mail.strSubject));
    return;
  }
  ShowStatus(Formatted(kDownloadedText, mail.strSubject));
  // The range check keeps out a row the list doesn't have, such as the -1 that m_nNextRow - 1
  // gives before any request.
  if (row >= 0 && row < m_HistoryList.GetItemCount()) m_HistoryList.SetCheck(row, FALSE);
}

// ---- Relay ------------------------------------------------------------------------------------------------

bool CDownHistroryMailDlg::SendToRelay(RelayRequest request, int command) {
  const CString url = g_pPostwickResource ? g_pPostwickResource->m_strMailServiceUrl : CString();
  // The relay serves the request only while its answer can still come within the dialog's wait, so the
  // answer to a request given up on never comes to be taken for the next one of the same command.
  const auto waitSeconds = static_cast<std::uint16_t>(std::min<unsigned>(MailSendAnswerSeconds(), UINT16_MAX));
  // The wait has to be in the packet before the next statement moves the request away.
  if (request) SetTransmitAnswerWait(request.packet.get(), waitSeconds);
  if (SendRelayRequest(std::move(request), GetSafeHwnd(), url) != RelaySendResult::Sent) {
    ShowStatus(kRelayUnreachableText);
    return false;
  }
  m_nAwaitedCommand = command;
  // With the clock at 5,000 ms and a wait of 60 s the answer is due at 65,000 ms. OnTimer looks
  // once a second, so giving up can come about a second later.
  m_answerDueMs = win::CurrentClock().MonotonicMs() + 1000ull * waitSeconds;
  SetTimer(kAnswerTimerId, kAnswerCheckMs, nullptr);
  return true;
}

// Clearing the command makes a second answer to the same request fail the comparison.
bool CDownHistroryMailDlg::TakeAwaited(int command) {
  if (command != m_nAwaitedCommand) return false;
  m_nAwaitedCommand = 0;
  KillTimer(kAnswerTimerId);
  return true;
}

// A relay that never answers must not hold the dialog's buttons for ever.
void CDownHistroryMailDlg::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kAnswerTimerId) {
    CZylDialog::OnTimer(nIDEvent);
    return;
  }
  // A WM_TIMER already queued survives KillTimer, so the command is tested as well as the time.
  if (m_nAwaitedCommand != 0 && win::CurrentClock().MonotonicMs() >= m_answerDueMs) GiveUpUnanswered();
}

void CDownHistroryMailDlg::GiveUpUnanswered() {
  // Passing the awaited command itself always matches, which clears it and stops the timer. A
  // download ends here; the rows after this one are not tried.
  TakeAwaited(m_nAwaitedCommand);
  ShowStatus(kNoAnswerText);
  EnableButtons(true, true);
}

BOOL CDownHistroryMailDlg::OnCopyData(CWnd*, COPYDATASTRUCT* pCopyDataStruct) {
  // The sender's data is valid only during this message, hence the copy. Posting it also lets the
  // sender go on before the answer is parsed or a message box opens.
  PostRelayAnswerCopy(*this, pCopyDataStruct);
  return TRUE;
}

LRESULT CDownHistroryMailDlg::OnRelayReply(WPARAM wParam, LPARAM lParam) {
  const auto answer = TakeRelayAnswerCopy(wParam, lParam);
  // The copy is taken out of the message before the command is checked, so an unwanted answer is
  // consumed as well.
  if (!answer || !TakeAwaited(answer->nCommand)) return 1;
  // Points into answer, which lives until this handler returns.
  const LPCSTR text = answer->strText.c_str();
  switch (answer->nCommand) {
    case kCmdGetHistoryMailByTime: OnListReply(text, answer->bFailed); break;
    case kCmdGetHistoryMailInfo: OnMailReply(text, answer->bFailed); break;
    default: break;
  }
  return 1;
}

// ---- Controls ---------------------------------------------------------------------------------------------

void CDownHistroryMailDlg::EnableButtons(bool query, bool download) {
  GetDlgItem(kQueryButton)->EnableWindow(query);
  GetDlgItem(kDownloadButton)->EnableWindow(download);
}

void CDownHistroryMailDlg::ShowStatus(const CString& text) { m_StatusText.SetWindowText(text); }

// The box blocks until the user closes it, so the request for the next row goes out only after
// that.
void CDownHistroryMailDlg::ReportMailFailure(const CString& text) {
  ShowStatus(text);
  ::MessageBoxA(GetSafeHwnd(), text, AfxGetAppName(), MB_OK);
}

int CDownHistroryMailDlg::RowInfoId(int row) const {
  return static_cast<int>(static_cast<LONG_PTR>(m_HistoryList.GetItemData(row)));
}
