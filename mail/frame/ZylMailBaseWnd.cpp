/*
 * Runs the mail window from window messages: tool bar commands, one timer and the relay's answers.
 * An answer enters through the reply window, OnRelayAnswer passes it on by command number, and its
 * handler sends the next request, sets the timer or ends the cycle. m_bReceiving and m_InfoIdQueue
 * carry the cycle from one message to the next, and EndCycle resets both. Panes and tool bars are
 * made in OnCreate and may be null, so they are tested before use. Commands on selected mails are
 * passed to the list window of the reading view.
 */
#include "frame/ZylMailBaseWnd.h"

#include <array>
#include <iterator>
#include <memory>
#include <span>
#include <string_view>

#include "core/MailRelayRequests.h"
#include "core/ModuleResources.h"
#include "core/PostwickResource.h"
#include "frame/DownHistroryMailDlg.h"
#include "frame/FolderMenu.h"
#include "frame/MailAnswers.h"
#include "frame/MailCommandIds.h"
#include "frame/MailReplyWindow.h"
#include "frame/ZylMailOutlookView.h"
#include "ticklon/TransmitPacket.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "views/ZylMailInfoView.h"
#include "win/gbk.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfclng/ZylFCLng.h"

namespace {

using namespace postwick;

constexpr COLORREF kStripTransparent = RGB(255, 0, 255);
constexpr UINT kMsgZylProcessor = WM_USER + 1;

struct ToolButtonText {
  UINT id;
  const char* caption;
  const char* tip;
};
constexpr ToolButtonText kReceiveIdle = {kReceiveCommand, "接收", "接收新邮件"};
constexpr ToolButtonText kReceiveRunning = {kReceiveCommand, "停止", "停止接收邮件"};
// The main tool bar's buttons in their order on the bar (and in its bitmap strip).
constexpr ToolButtonText kMainToolBarTexts[] = {
    {kNewMailCommand, "新建", "新建邮件"},
    kReceiveIdle,
    {kMoveCommand, "转移", "转移到文件夹"},
    {kDeleteMailCommand, "删除", "删除邮件"},
    {kReplyMailCommand, "回复", "回复邮件"},
    {kForwardMailCommand, "转发", "转发邮件"},
    {kDownloadHistoryCommand, "补齐", "按时间从服务器补齐已读邮件"},
};
// Derived from the text table at compile time, so ids and captions can't get out of step. A new
// button needs one row in the table and one image at the same place in the strip.
constexpr auto kMainToolBarIds = [] {
  std::array<UINT, std::size(kMainToolBarTexts)> ids{};
  for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = kMainToolBarTexts[i].id;
  return ids;
}();

constexpr const char* kMainToolBarName = "主工具条";
constexpr const char* kStatusToolBarName = "邮箱状态";
constexpr const char* kStatusStartText = "点击接收，连接邮件服务器";
constexpr const char* kStatusStartTip = "点击接收";
constexpr const char* kStatusTip = "邮箱信息";
constexpr const char* kMailboxListedText = "邮件列表已成功获取";
constexpr const char* kReceiveDoneText = "邮件已接收完毕";
constexpr const char* kStoreFailedText = "邮件保存失败，未收取的邮件仍留在服务器上";
constexpr const char* kUnreadFolderName = "未读邮件";
// Status button options: 1 while the text reports news, 0 when the cycle has ended.
constexpr int kStatusOptionNews = 1;
constexpr int kStatusOptionDone = 0;

constexpr float kFolderPaneRatio = 0.25f;
constexpr float kContentPaneRatio = 0.75f;

constexpr const char* kQuickReplyFile = "\\QReply.Qik";
constexpr const char* kDefaultQuickReplies[] = {"哦", "好了，好了，我知道了", "是吗？", "不会是真的吧？", "确实不错，呵呵"};

CString ToolText(const char* text) { return GetLngText(kLngToolBars, 0, text); }

// The text after the path's last separator ("\" or "/"), stepping over double-byte characters, whose second
// byte may equal a separator.
CString FileNameOf(std::string_view path) {
  // Moves to just behind each separator found: in "C:\mail\a.txt" it is 3, then 8, which leaves
  // "a.txt". A path without a separator is returned whole, one that ends in a separator gives an
  // empty name.
  std::size_t start = 0;
  for (std::size_t at = 0; at < path.size(); at += win::GbkCharLength(path, at))
    if (path[at] == '\\' || path[at] == '/') start = at + 1;
  return CString(path.substr(start));
}

bool SentToRelay(RelayRequest request, HWND replyWindow) {
  const CString url = g_pPostwickResource ? g_pPostwickResource->m_strMailServiceUrl : CString();
  return SendRelayRequest(std::move(request), replyWindow, url) == RelaySendResult::Sent;
}

// What a failed answer shows: the relay's text, or the command's own failure text when the relay gave none, or
// gave the login's success text, which it also sends with a refused login.
CString FailureText(int command, LPCSTR text) {
  constexpr const char* kLoginSucceeded = "登录成功";
  // The text must not be null, as it is dereferenced at once; the answer handlers get theirs from
  // c_str().
  if (*text && std::string_view(text) != kLoginSucceeded) return text;
  switch (command) {
    case kCmdGetMailboxInfo: return "用户获取邮箱信息失败";
    case kCmdChenkUserPwd: return "用户登录邮箱失败";
    default: return "用户获取邮件信息失败";
  }
}

}  // namespace

IMPLEMENT_DYNCREATE(CZylMailBaseWnd, CZylSuperFrameWnd)

BEGIN_MESSAGE_MAP(CZylMailBaseWnd, CZylSuperFrameWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_TIMER()
  ON_MESSAGE(kMsgZylProcessor, &CZylMailBaseWnd::OnProcessorMessage)
  ON_COMMAND(kNewMailCommand, &CZylMailBaseWnd::OnNewMail)
  ON_COMMAND(kReceiveCommand, &CZylMailBaseWnd::ToggleReceive)
  ON_COMMAND(kMoveCommand, &CZylMailBaseWnd::OnMoveButton)
  ON_COMMAND(kFolderMenuCode, &CZylMailBaseWnd::OnMoveButton)
  ON_COMMAND(kDeleteMailCommand, &CZylMailBaseWnd::OnDeleteMail)
  ON_COMMAND(kReplyMailCommand, &CZylMailBaseWnd::OnReplyMail)
  ON_COMMAND(kForwardMailCommand, &CZylMailBaseWnd::OnForwardMail)
  ON_COMMAND(kDownloadHistoryCommand, &CZylMailBaseWnd::OnDownloadHistory)
  ON_COMMAND_RANGE(kMoveToFolderFirst, kMoveToFolderLast, &CZylMailBaseWnd::OnMoveToFolderCommand)
END_MESSAGE_MAP()

CZylMailBaseWnd::CZylMailBaseWnd() = default;

// Defined here and not in the header, where CMailReplyWindow is only declared: the unique_ptr
// needs the complete type to delete it.
CZylMailBaseWnd::~CZylMailBaseWnd() = default;

void CZylMailBaseWnd::OnDestroy() {
  // Goes before the frame itself is taken down, because its handler calls into this object; an
  // answer must not arrive halfway through.
  m_pReplyWindow.reset();
  CZylSuperFrameWnd::OnDestroy();
}

// ---- Creation ---------------------------------------------------------------------------------------------

int CZylMailBaseWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  const ModuleResourceScope resources;
  // Answering -1 to WM_CREATE makes the creation of the window fail. A tool bar or pane that can't
  // be made doesn't: its pointer stays null and the frame works without it.
  if (CZylSuperFrameWnd::OnCreate(lpCreateStruct) == -1) return -1;
  CreateMainToolBar();
  // The frame shares its width by the views' ratios: the folders a quarter, the list and reading pane the rest.
  m_pOutlookView = dynamic_cast<CZylMailOutlookView*>(AddView(
      GetLngText(kLngWords, 0, "功能"), 0, 2, 0, RUNTIME_CLASS(CZylMailOutlookView), nullptr, 0, kFolderPaneRatio, -1));
  // As with the folder pane, the cast gives null when AddView returns nothing or a view of another
  // class.
  m_pInfoView = dynamic_cast<CZylMailInfoView*>(AddView(GetLngText(kLngWords, 0, "内容"), 0, 3, 0,
                                                        RUNTIME_CLASS(CZylMailInfoView), nullptr, 3, kContentPaneRatio, -1));
  CreateStatusToolBar();
  MakeReplyWindow();
  LoadQuickReplies();
  if (g_pPostwickResource) g_pPostwickResource->InitMailFolders();
  return 0;
}

void CZylMailBaseWnd::MakeReplyWindow() {
  m_pReplyWindow.reset();  // first, so that the new window never gets the old one's handle
  // The handler holds a bare this pointer. That holds good because the frame owns the window and
  // destroys it in OnDestroy.
  auto window = std::make_unique<CMailReplyWindow>([this](const RelayAnswer& answer) { OnRelayAnswer(answer); });
  // When the window can't be made the pointer stays empty, and ReplyWindow answers null.
  if (window->Create(this)) m_pReplyWindow = std::move(window);
}

HWND CZylMailBaseWnd::ReplyWindow() const { return m_pReplyWindow ? m_pReplyWindow->GetSafeHwnd() : nullptr; }

void CZylMailBaseWnd::CreateMainToolBar() {
  m_pMainToolBar = LoadToolBar(kMainToolBarBitmap, kStripTransparent, kMainToolBarIds.data(),
                               static_cast<int>(kMainToolBarIds.size()), kToolButtonImageSize,
                               kToolButtonImageSize, kMainToolBarName, this, this);
  if (!m_pMainToolBar) return;
  m_pMainToolBar->RegisterLanguageKeyID(kLngToolBars, kMainToolBarBitmap);
  m_pMainToolBar->EnableShowTextInfo(kZylToolTextRight);
  for (const ToolButtonText& button : kMainToolBarTexts)
    m_pMainToolBar->SetButtonText(button.id, ToolText(button.caption), "", ToolText(button.tip), 0);
  // The arrow of this button reports kFolderMenuCode. The frame takes that number both as a
  // command and as a processor message, and either way opens the same menu.
  m_pMainToolBar->SetButtonStyle(kMoveCommand, kZylButtonDrop, kFolderMenuCode);
  m_pMainToolBar->ShowToolBar(TRUE);
}

void CZylMailBaseWnd::CreateStatusToolBar() {
  m_pStatusToolBar = LoadToolBar(kStatusToolBarBitmap, kStripTransparent, &kStatusButton, 1, kToolButtonImageSize,
                                 kToolButtonImageSize, kStatusToolBarName, this, this);
  if (!m_pStatusToolBar) return;
  m_pStatusToolBar->RegisterLanguageKeyID(kLngStatusBarKey, kStatusToolBarBitmap);
  m_pStatusToolBar->SetButtonStyle(kStatusButton, kZylButtonText, 0);
  ShowStartStatus();
  m_pStatusToolBar->EnableDocking(1);
  m_pStatusToolBar->SetDockBeside(TRUE);
  m_pStatusToolBar->ShowToolBar(TRUE);
}

// Used at creation and again at log-off, so that the bar shows the next user nothing of the last
// one's cycle.
void CZylMailBaseWnd::ShowStartStatus() {
  if (m_pStatusToolBar)
    m_pStatusToolBar->SetButtonText(kStatusButton, ToolText(kStatusStartText), "", ToolText(kStatusStartTip),
                                    kStatusOptionNews);
}

// ---- The user's session -------------------------------------------------------------------------------------

void CZylMailBaseWnd::OnUserLoggedOff() {
  // The cycle ends before the reply window is replaced. With timer, queue and window gone, no step
  // of the last user's cycle can go on under the next user.
  EndCycle();
  m_strFetchFailure.Empty();
  MakeReplyWindow();
  // This only ends the modal loop. DoModal then returns inside OnDownloadHistory, which clears the
  // pointer and finds that no user is left.
  if (m_pHistoryDialog) m_pHistoryDialog->EndDialog(IDCANCEL);
  m_QuickReplies.clear();
  ShowStartStatus();
  // Set back before the user's folders are removed, since an index of 0 or more would name a
  // folder that is gone.
  m_nCurrentFolder = kFolderInbox;
  if (m_pOutlookView) m_pOutlookView->RemoveUserFolders();
  if (m_pInfoView) m_pInfoView->ForgetMails();
}

// ---- Quick replies ----------------------------------------------------------------------------------------

int CZylMailBaseWnd::OnOpenUserDocument() {
  LoadQuickReplies();
  return 1;
}

void CZylMailBaseWnd::LoadQuickReplies() {
  const CString path = CString(GetZylQorSystemInformation(8)) + kQuickReplyFile;
  m_QuickReplies.clear();
  // A file that reads well but holds no reply counts as none, so the defaults follow.
  if (CZylQQReplyRecord::OpenHistoryRecord(path, m_QuickReplies) == QikFileResult::Ok && !m_QuickReplies.empty())
    return;
  // Emptied again in case a failed read left some records behind; the defaults would otherwise be
  // added to them.
  m_QuickReplies.clear();
  int id = 0;
  for (const char* text : kDefaultQuickReplies) m_QuickReplies.push_back({id++, GetLngText(kLngWords, 0, text)});
}

// ---- Texts ------------------------------------------------------------------------------------------------

CString CZylMailBaseWnd::FormatInputTime(LPCSTR serviceTime) { return FormatServiceTime(serviceTime); }

CString CZylMailBaseWnd::BuildAttachmentLinks(LPCSTR paths) {
  // Paths and names are escaped for the page, which reads them back unescaped.
  CString links;
  const std::string_view list = paths ? paths : "";
  std::size_t start = 0;
  // The bound is inclusive and the last item moves start past it. For "a;b" (size 3) the items end
  // at 1 and 3, start becomes 2 and then 4, and the loop ends. For "a;" the last round starts at
  // 2, finds an empty item and skips it.
  while (start <= list.size()) {
    std::size_t end = win::FindGbkChar(list, ';', start);
    if (end == std::string_view::npos) end = list.size();
    const std::string_view path = list.substr(start, end - start);
    if (!path.empty()) {
      links.AppendFormat("<p><a href=\"app:hfile[%s]\">%s</a></p>",
                         static_cast<LPCSTR>(CZylQorQQBaseFunction::ChangeToXML(CString(path))),
                         static_cast<LPCSTR>(CZylQorQQBaseFunction::ChangeToXML(FileNameOf(path))));
    }
    start = end + 1;
  }
  return links;
}

// ---- Requests ---------------------------------------------------------------------------------------------

void CZylMailBaseWnd::RequestLogin() {
  const CString token = g_pPostwickResource ? g_pPostwickResource->MailToken() : CString();
  SendCycleRequest(LoginRequest(OwnUserId(), token));
}

void CZylMailBaseWnd::RequestMailboxInfo() { SendCycleRequest(MailboxInfoRequest(OwnUserId())); }

void CZylMailBaseWnd::RequestMail(const CString& infoId) {
  SendCycleRequest(MailRequest(kCmdGetMailInfoList, OwnUserId(), infoId));
}

void CZylMailBaseWnd::SendCycleRequest(RelayRequest request) {
  if (OwnUserId().IsEmpty()) return;  // nobody logged in asks nothing
  // A request that wasn't sent brings no answer, so nothing would ever move the cycle on.
  // ShowMailboxStatus therefore ends it as well as showing the text.
  if (!SentToRelay(std::move(request), ReplyWindow())) ShowMailboxStatus(kRelayUnreachableText);
}

// Sent past SendCycleRequest, so a failed send neither shows a text nor ends the cycle; when
// StoreAndDelete calls this, the mail is already stored here.
void CZylMailBaseWnd::RequestDeleteMail(const CString& infoId) {
  // No answer comes back for a delete.
  SentToRelay(MailRequest(kCmdDeleteEmailInfo, OwnUserId(), infoId), nullptr);
}

// ---- The receive cycle ------------------------------------------------------------------------------------

void CZylMailBaseWnd::ToggleReceive() {
  if (m_bReceiving)
    StopReceive();
  else
    StartReceive();
}

void CZylMailBaseWnd::StartReceive() {
  if (m_pOutlookView) m_pOutlookView->SelectFolderByName(kUnreadFolderName);
  // Nobody logged in (after a log-off) receives nothing.
  if (!g_pPostwickResource || g_pPostwickResource->m_strMailServiceUrl.IsEmpty() || OwnUserId().IsEmpty()) return;
  // A failure kept from the last cycle would otherwise become the closing text of this one.
  m_strFetchFailure.Empty();
  // Must be set before RequestLogin. If the relay can't be reached, the cycle ends inside that
  // call; setting the flag afterwards would leave it at 1 with nothing running.
  m_bReceiving = 1;
  ShowReceiveButton(true);
  RequestLogin();
}

void CZylMailBaseWnd::StopReceive() {
  EndCycle();
  // EndCycle leaves m_strFetchFailure alone, so it can still be read here; the next start or a
  // log-off empties it.
  ShowStatusText(m_strFetchFailure.IsEmpty() ? CString(kReceiveDoneText) : m_strFetchFailure, kStatusOptionDone);
}

// May be called while idle, as at log-off: every step just sets the idle state again. The status
// text is left to the caller.
void CZylMailBaseWnd::EndCycle() {
  // The timer belongs to the window, so without a handle there is none to kill.
  if (GetSafeHwnd()) KillTimer(kFetchTimerId);
  m_InfoIdQueue.clear();
  m_bReceiving = 0;
  ShowReceiveButton(false);
}

void CZylMailBaseWnd::ShowMailboxStatus(LPCSTR text) {
  if (!text || !*text) return;
  ShowStatusText(text, kStatusOptionNews);
  // Ending the cycle changes the receive button but not the status button, so the text shown above
  // stays.
  if (m_bReceiving) EndCycle();
}

void CZylMailBaseWnd::ShowReceiveButton(bool receiving) {
  if (!m_pMainToolBar) return;
  // Both texts carry the same button id, so one button switches between the two captions.
  const ToolButtonText& text = receiving ? kReceiveRunning : kReceiveIdle;
  m_pMainToolBar->SetButtonText(text.id, ToolText(text.caption), "", ToolText(text.tip), 0);
}

void CZylMailBaseWnd::ShowStatusText(LPCSTR text, int option) {
  if (m_pStatusToolBar) m_pStatusToolBar->SetButtonText(kStatusButton, text, "", ToolText(kStatusTip), option);
}

void CZylMailBaseWnd::OnRelayAnswer(const RelayAnswer& answer) {
  // Points into the answer, which lives only as long as this call; a handler that wants to keep
  // some of the text must copy it.
  const LPCSTR text = answer.strText.c_str();
  switch (answer.nCommand) {
    case kCmdGetMailboxInfo: OnMailboxInfoReply(text, answer.bFailed); break;
    case kCmdChenkUserPwd: OnLoginReply(text, answer.bFailed); break;
    case kCmdGetMailInfoList: OnMailListReply(text, answer.bFailed); break;
    default: break;
  }
}

void CZylMailBaseWnd::OnLoginReply(LPCSTR text, bool failed) {
  // A cycle stopped while the login was out logs in no further.
  if (!m_bReceiving) return;
  if (failed)
    ShowMailboxStatus(FailureText(kCmdChenkUserPwd, text));
  else
    RequestMailboxInfo();
}

void CZylMailBaseWnd::OnMailboxInfoReply(LPCSTR text, bool failed) {
  if (failed) {
    ShowMailboxStatus(FailureText(kCmdGetMailboxInfo, text));
    return;
  }
  // A good answer without text ends the cycle quietly: the status button keeps what it shows.
  if (!*text) {
    if (m_bReceiving) EndCycle();
    return;
  }
  MailboxAnswer mailbox = ReadMailboxAnswer(text);
  if (mailbox.error != MailAnswerError::None) {
    ShowMailboxStatus(MailAnswerErrorText(mailbox.error));
    return;
  }
  // Comes before the test for a running cycle, so the count is shown even when the user has
  // stopped meanwhile.
  if (m_pInfoView) m_pInfoView->ShowMailboxCount(mailbox.nItems, mailbox.nSize);
  // Outside a cycle (asked for the count alone, or stopped meanwhile) nothing is fetched.
  if (m_bReceiving) {
    // Both are tested because the count and the ids come from different elements. With a count of
    // 3 and no usable id the queue would stay empty, OnTimer would return without a request, and
    // the cycle would never end.
    if (mailbox.nItems < 1 || mailbox.infoIds.empty()) {
      EndCycle();
    } else {
      m_InfoIdQueue.assign(mailbox.infoIds.begin(), mailbox.infoIds.end());
      // The first mail waits for the timer too, so OnTimer is the one place that takes ids from
      // the queue.
      SetTimer(kFetchTimerId, kFetchIntervalMs, nullptr);
    }
  }
  // Also shown when the cycle has just ended for want of mails; such a cycle doesn't go through
  // StopReceive and its closing text.
  ShowStatusText(kMailboxListedText, kStatusOptionNews);
}

void CZylMailBaseWnd::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kFetchTimerId) {
    CZylSuperFrameWnd::OnTimer(nIDEvent);
    return;
  }
  // A window timer repeats until it is killed. Left running, it would send the next request while
  // the answer to this one is still out; FetchNextLater sets it again once the answer is handled.
  KillTimer(kFetchTimerId);
  // Killing a timer doesn't remove a WM_TIMER already in the queue, so one may still come in after
  // the cycle has ended.
  if (!m_bReceiving || m_InfoIdQueue.empty()) return;
  // Copied, not referenced, since pop_front destroys the element. The id leaves the queue before
  // its answer is known, so a mail that fails isn't asked for again in this cycle.
  const CString infoId = m_InfoIdQueue.front();
  m_InfoIdQueue.pop_front();
  RequestMail(infoId);
}

// Doesn't ask whether a cycle is running: a mail that arrives after the user's stop is still
// stored and deleted on the server, and only FetchNextLater goes no further. With 17, 18 and 19
// queued and 18 failing, 19 is still fetched, and the cycle closes with the failure of 18.
void CZylMailBaseWnd::OnMailListReply(LPCSTR text, bool failed) {
  if (failed) {
    // This mail stays on the server; the others are still fetched, and the failure is what the cycle ends with.
    const CString failure = FailureText(kCmdGetMailInfoList, text);
    // ShowStatusText and not ShowMailboxStatus, which would end the cycle and empty the queue.
    ShowStatusText(failure, kStatusOptionNews);
    if (m_strFetchFailure.IsEmpty()) m_strFetchFailure = failure;
  } else if (*text && !StoreAndDelete(text)) {
    // StoreAndDelete has already shown the failure and ended the cycle.
    return;
  }
  FetchNextLater();
}

bool CZylMailBaseWnd::StoreAndDelete(const CString& answerText) {
  // After a reading error the mail is empty as well, so such a text is passed over like a document
  // without a mail.
  MailAnswer answer = ReadMailAnswer(answerText);
  // A document without a mail is passed over; the mail, if any, stays on the server.
  if (!answer.mail) return true;
  // Storing comes before deleting: a mail deleted first and then not stored would be lost. A
  // missing reading view counts as a failed store.
  if (!m_pInfoView || !m_pInfoView->StoreReceivedMail(*answer.mail, 0)) {
    ShowMailboxStatus(kStoreFailedText);
    return false;
  }
  RequestDeleteMail(answer.mail->strMsgId);
  return true;
}

void CZylMailBaseWnd::FetchNextLater() {
  // An answer that arrives after the cycle ended fetches nothing more.
  if (!m_bReceiving) return;
  // The last id left the queue in OnTimer, so an empty queue here means that its answer has been
  // dealt with too.
  if (m_InfoIdQueue.empty())
    StopReceive();
  else
    SetTimer(kFetchTimerId, kFetchIntervalMs, nullptr);
}

// ---- Commands ---------------------------------------------------------------------------------------------

void CZylMailBaseWnd::OnNewMail() {
  if (m_pInfoView) m_pInfoView->ComposeMail(CZylMailInfoView::kComposeNew, "", "", "", "");
}

CWnd* CZylMailBaseWnd::MailListWindow() const {
  if (!m_pInfoView || !m_pInfoView->m_MailList.GetSafeHwnd()) return nullptr;
  return &m_pInfoView->m_MailList;
}

// The list window is sent the frame's own command numbers, and SendMessage returns only after it
// has handled them. Without a list the command does nothing.
void CZylMailBaseWnd::SendToMailList(UINT command) {
  if (CWnd* list = MailListWindow()) list->SendMessage(WM_COMMAND, command, 0);
}

void CZylMailBaseWnd::OnDeleteMail() { SendToMailList(kDeleteMailCommand); }

void CZylMailBaseWnd::OnReplyMail() { SendToMailList(kReplyMailCommand); }

void CZylMailBaseWnd::OnForwardMail() { SendToMailList(kForwardMailCommand); }

void CZylMailBaseWnd::OnDownloadHistory() {
  {
    const ModuleResourceScope resources;
    CDownHistroryMailDlg dialog(this);
    // The dialog lives on the stack, so the pointer is set only while DoModal runs. That loop
    // still dispatches messages, and a log-off among them uses the pointer to close the dialog.
    m_pHistoryDialog = &dialog;
    dialog.DoModal();
    m_pHistoryDialog = nullptr;
  }
  if (!g_pPostwickResource || g_pPostwickResource->m_strUserID.IsEmpty()) return;  // the user logged off meanwhile
  // The downloaded mails are in the inbox: it is listed anew.
  constexpr const char* kInboxFolderName = "收件箱";
  if (m_pOutlookView) m_pOutlookView->SelectFolderByName(kInboxFolderName);
}

void CZylMailBaseWnd::OnMoveButton() { ShowFolderMenu(); }

LRESULT CZylMailBaseWnd::OnProcessorMessage(WPARAM wParam, LPARAM lParam) {
  return OnZylProcessor(static_cast<int>(wParam), lParam);
}

int CZylMailBaseWnd::OnZylProcessor(int code, LPARAM) {
  // Other codes are answered with 0, not handled.
  if (code != static_cast<int>(kFolderMenuCode)) return 0;
  ShowFolderMenu();
  return 1;
}

void CZylMailBaseWnd::ShowFolderMenu() {
  if (!m_pMainToolBar || !m_pOutlookView) return;
  const std::vector<FolderMenuItem> items = FolderMenuItems(m_pOutlookView->UserFolders());
  // Without an item no menu opens, rather than an empty one.
  if (items.empty()) return;
  CMenu menu;
  menu.CreatePopupMenu();
  AppendFolderMenuItems(menu, items);
  m_pMainToolBar->PopupZylToolBarMenu(&menu, kMoveCommand);
}

// Goes through the virtual OnMoveToFolder, so a derived frame's override gets the menu commands
// too.
void CZylMailBaseWnd::OnMoveToFolderCommand(UINT id) { OnMoveToFolder(id); }

void CZylMailBaseWnd::OnMoveToFolder(UINT id) {
  // Ids 52000 to 52018 stand for folders by their visit number, so 52003 is visit 3. The last id
  // of the mapped range, 52000 + 19 = 52019, names no folder and isn't passed to the list.
  if (id != kMoreFoldersCommand) SendToMailList(id);
}
