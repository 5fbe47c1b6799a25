/*
 * Takes a marquee from the editor text and checked groups through the send dialog, and fetches the
 * marquees the user missed while offline. Publish keeps text, groups and begin time in
 * g_pBrevResource; while text and groups are both set a publish is pending, and OnPublishResult
 * and OnNotifyOnline work from them, not from the editors. Success continues through a posted
 * message that sends the online notice and then clears the editor. The fetch is a chain: timer,
 * senders query, one marquees query per sender row, with replies arriving through
 * COfflineReplyWnd.
 */
#include "publish/SendRollMsgView.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "core/ModuleResources.h"
#include "core/TickerraSettings.h"
#include "editors/PopupMsgDlg.h"
#include "editors/ZylQorBrevTxtEditView.h"
#include "publish/MarqueeRecords.h"
#include "senddlg/SendDtDlg.h"
#include "ticker/ZylQorRollWnd.h"
#include "ticklon/OfflineInfoQuery.h"
#include "ticklon/RelayPacket.h"
#include "win/clock.h"
#include "zylfc/ClntRequest.h"
#include "zylfc/QorNode.h"
#include "zylfc/ZylQorClient.h"
#include "zylfc/ZylToolBar.h"
#include "zylfclng/ZylFCLng.h"

namespace {

// Language groups of the view's texts.
constexpr int kCaptionTexts = 3007;
constexpr int kMessageTexts = 3010;

constexpr UINT kGroupPaneId = 1;
constexpr UINT kTextEditorPaneId = 2;
constexpr UINT kHtmlEditorPaneId = 3;
constexpr UINT kInfoPaneId = 4;
constexpr double kEditorShare = 0.7;
constexpr double kInfoShare = 0.2;

// Negative, so CreateFont matches the character height rather than the cell height.
constexpr int kFontHeight = -12;
constexpr int kFontWeight = 400;
constexpr char kFontFace[] = "MS Sans Serif";

constexpr char kInfoText[] = "加入链接：<URL>。例如：<http://www.example.com/notice.htm>";

constexpr char kMarqueeType[] = "走马灯";
constexpr char kUnread[] = "未读";
constexpr int kOfflineWindowSeconds = 172800;  // two days
constexpr UINT kMsPerSecond = 1000;

constexpr char kNotifyOperation[] = "SendZMDBySvr";
constexpr int kNotifyRouteChars = 3;
constexpr DWORD_PTR kNotifyContext = 1;
constexpr char kNotifyBoxTitle[] = "Kiv提示";

std::time_t Now() { return win::CurrentClock().TimeOfDay(); }

// Gives an empty string when the conversion fails or the result does not fit in 64 bytes with its
// terminator.
CString LocalTimeText(const char* format, std::time_t time) {
  std::tm local{};
  char text[64] = "";
  if (!::localtime_r(&time, &local) || std::strftime(text, sizeof text, format, &local) == 0) return {};
  return text;
}

void ShowSystemMessage(LPCSTR defaultText) {
  CZylDataChannelCtrl::ShowSystemMessageInfo(GetLngText(kMessageTexts, 0, defaultText));
}

// An answer to the online notice is the receiver's to free.
void FreeNotifyAnswer(WPARAM answer) {
  // Without kDeletedByReceiver the response still belongs to someone else and must not be deleted
  // here.
  auto* response = reinterpret_cast<CResponse*>(answer);
  if (response && (response->m_dwFlags & CResponse::kDeletedByReceiver)) delete response;
}

}  // namespace

IMPLEMENT_DYNCREATE(CSendRollMsgView, CZylView)

BEGIN_MESSAGE_MAP(CSendRollMsgView, CZylView)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_TIMER()
  ON_MESSAGE(kMsgNotifyOnline, &CSendRollMsgView::OnNotifyOnline)
  ON_MESSAGE(kMsgNotifyAnswer, &CSendRollMsgView::OnNotifyAnswer)
END_MESSAGE_MAP()

CSendRollMsgView::CSendRollMsgView() = default;
CSendRollMsgView::~CSendRollMsgView() = default;

void CSendRollMsgView::OnDestroy() {
  // Done while m_hWnd is still valid: the system discards messages queued for a destroyed window
  // without freeing the responses their wParam points to.
  DropQueuedNotifyAnswers();
  CZylView::OnDestroy();
}

// ---- Creation and panes -------------------------------------------------------------------------------------

int CSendRollMsgView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CZylView::OnCreate(lpCreateStruct) == -1) return -1;
  tickerra::ModuleResourceScope resources;
  // Read before CreatePanes, which ends by showing the editor that m_nEditType names.
  if (g_pBrevResource) m_nEditType = g_pBrevResource->m_nEditType;
  // Must exist before CreatePanes hands it to the group list and text view. It is a member because
  // a window goes on using the font set on it and does not copy it.
  m_font.CreateFont(kFontHeight, 0, 0, 0, kFontWeight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, kFontFace);
  // A pane that cannot be made does not fail the view itself, so later methods test GetSafeHwnd
  // before they touch a pane.
  if (CreatePanes()) DockPanes();
  m_infoPane.SetWndText(nullptr, nullptr, kInfoText, 0);
  RefillGroups(nullptr);
  return 0;
}

bool CSendRollMsgView::CreatePanes() {
  const CRect rect(0, 0, 0, 0);
  // The chain stops at the first failure, leaving the panes after it without a window.
  const bool made =
      m_groupWnd.Create(GetLngText(kCaptionTexts, 0, "组列表"), 0, rect, 0, kGroupPaneId, this) &&
      m_textEditor.CreatePane(this, kTextEditorPaneId, rect) && m_htmlEditor.CreatePane(this, kHtmlEditorPaneId, rect) &&
      m_infoPane.Create(GetLngText(kCaptionTexts, 0, "信息"), 0, rect, 0, kInfoPaneId, this);
  if (!made) return false;
  for (CZylWnd* pane : {static_cast<CZylWnd*>(&m_groupWnd), static_cast<CZylWnd*>(&m_textEditor),
                        static_cast<CZylWnd*>(&m_htmlEditor), static_cast<CZylWnd*>(&m_infoPane)})
    pane->LockDockStatus();
  m_groupWnd.SetFont(&m_font);
  if (CWnd* textView = m_textEditor.View()) textView->SetFont(&m_font);
  m_groupWnd.Show(1);
  SetEditType(m_nEditType);
  return true;
}

void CSendRollMsgView::DockPanes() {
  // Both editors take the same place beside the group list, as SetEditType shows at most one of
  // them. The information pane docks against the text editor, so it comes last.
  DockZylWnd(&m_textEditor, &m_groupWnd, kZylSideRight, kEditorShare, 0, 0);
  DockZylWnd(&m_htmlEditor, &m_groupWnd, kZylSideRight, kEditorShare, 0, 0);
  DockZylWnd(&m_infoPane, &m_textEditor, kZylSideTop, kInfoShare, 0, 0);
}

void CSendRollMsgView::SetEditType(int kind) {
  m_nEditType = kind;
  // A kind other than 0 or 1 shows neither editor.
  if (m_textEditor.GetSafeHwnd()) m_textEditor.Show(kind == 0 ? 1 : 0);
  if (m_infoPane.GetSafeHwnd()) m_infoPane.Show(kind == 0 ? 1 : 0);
  if (m_htmlEditor.GetSafeHwnd()) {
    m_htmlEditor.Show(kind == 1 ? 1 : 0);
    m_htmlEditor.LoadQuickReplies();
  }
}

void CSendRollMsgView::RefillGroups(const CString* checkedGroupId) {
  if (!m_groupWnd.GetSafeHwnd()) return;
  // With nobody logged in the list is filled from an empty vector, which clears it.
  m_groupWnd.Fill(g_pBrevResource ? g_pBrevResource->ListedGroups() : std::vector<CZylQorBrevResource::ListedGroup>{},
                  checkedGroupId);
}

// ---- Publishing ---------------------------------------------------------------------------------------------

CString CSendRollMsgView::CheckedGroupList() {
  if (!g_pBrevResource) return {};
  const std::vector<GROUP_INFO> groups = g_pBrevResource->LoadGroups();
  CString list;
  for (const CString& id : m_groupWnd.CheckedGroupIds()) {
    // The table may have changed since the list was filled: a group that is gone or lost the right is left out.
    const auto group = std::ranges::find_if(groups, [&id](const GROUP_INFO& row) { return row.strGroupID == id; });
    if (group == groups.end() || (group->nRights & kGroupRightMarquee) == 0) continue;
    // Groups "12" and "40" give "12,40,", the last comma included. If every checked group was
    // dropped the list stays empty, and Publish reports that no group is chosen.
    list += id + ",";
  }
  return list;
}

int CSendRollMsgView::Publish(const CString& text, const CString& begin, const CString& end, int displayKind) {
  if (!g_pBrevResource) return 0;
  if (text.IsEmpty()) {
    ShowSystemMessage("提示：\n请输入内容");
    return 0;
  }
  const CString groupList = CheckedGroupList();
  if (groupList.IsEmpty()) {
    ShowSystemMessage("没有选择要发送的组！");
    return 0;
  }
  // The editors may hand over their own text, which clearing them empties.
  const CString marquee = text;
  // Read once for the whole document, so the default begin and end cannot fall on different days
  // around midnight. At 14:20:05 with both left empty, the period is 00:00:00 to 23:59:59 of that
  // day.
  const std::time_t now = Now();
  tickerra::MarqueeDocument document{
      .userId = g_pBrevResource->m_strUserID,
      .userName = g_pBrevResource->m_strUserName,
      .groupList = groupList,
      .displayKind = displayKind,
      .beginTime = begin.IsEmpty() ? LocalTimeText("%Y-%m-%d 00:00:00", now) : begin,
      .endTime = end.IsEmpty() ? LocalTimeText("%Y-%m-%d 23:59:59", now) : end,
      .text = marquee,
      .time = LocalTimeText("%Y-%m-%d %H:%M:%S", now)};
  // Stored before the dialog runs: OnPublishResult does nothing unless both text and groups are
  // set.
  g_pBrevResource->m_strLastText = marquee;
  g_pBrevResource->m_strLastGroups = groupList;
  // OnPublishResult compares this as text with today's 23:59:59. That orders correctly because the
  // format is zero-padded from year down to second, so a caller's begin must use the same form. A
  // begin at 00:00:00 tomorrow sorts after it and sends no notice now.
  g_pBrevResource->m_strLastBeginTime = document.beginTime;

  CSendDtDlg dialog(this);
  dialog.m_strBody = tickerra::MakeMarqueeXml(document);
  INT_PTR ended = IDCANCEL;
  {
    tickerra::ModuleResourceScope resources;
    ended = dialog.DoModal();
  }
  // Its publisher logged off while the dialog was up: whatever came of it, the next user sees none of it.
  if (!g_pBrevResource || g_pBrevResource->m_strUserID != document.userId) return 0;
  // Zero and up means published; any end other than IDOK counts as -1.
  const int number = ended == IDOK ? static_cast<int>(std::strtol(dialog.m_strResult, nullptr, 10)) : -1;
  // Tested before the number: once a send went unanswered, a later cancel or refusal does not
  // prove that nothing was published.
  if (dialog.m_bFateUnknown) {
    // Neither published nor failed for sure: what the user wrote stays, and he is told so.
    ForgetPendingPublish();
    ShowSystemMessage("走马灯服务没有及时应答，走马灯可能已经发布。");
    return 0;
  }
  if (number < 0) {
    OnPublishResult(kPublishFailed, 0);
    return 0;
  }
  OnPublishResult(kPublishSucceeded, number);
  if (CZylQorRollWnd* ticker = g_pBrevResource->Ticker())
    ticker->AddMessage(marquee, LocalTimeText("%Y-%m-%d %H:%M:%S.000", Now()));
  return 1;
}

// Publish refuses empty text and an empty group list, so an empty string here can stand for
// "nothing pending".
bool CSendRollMsgView::IsPublishPending() const {
  return g_pBrevResource && !g_pBrevResource->m_strLastText.IsEmpty() && !g_pBrevResource->m_strLastGroups.IsEmpty();
}

// The publish stays pending until its notice is sent, so m_bNoticeQueued is what stops a second
// result from posting the notice again.
void CSendRollMsgView::OnPublishResult(int result, int /*number*/) {
  // Other modules report their own sends with this code too; only a publish of this view is answered, once.
  if (!IsPublishPending() || m_bNoticeQueued) return;
  if (result == kPublishFailed) {
    // What the user wrote stays for another try.
    ForgetPendingPublish();
    ShowSystemMessage("发送走马灯信息失败");
    return;
  }
  // A marquee that begins after today waits on the service: online users hear of it then.
  if (g_pBrevResource->m_strLastBeginTime > LocalTimeText("%Y-%m-%d 23:59:59", Now()))
    ClearEditors();
  else
    m_bNoticeQueued = PostMessage(kMsgNotifyOnline) != FALSE;
  ShowSystemMessage("走马灯信息发送完毕");
}

void CSendRollMsgView::ForgetPendingPublish() {
  // Reset outside the test, so the flag is cleared even when the resource is already gone.
  m_bNoticeQueued = false;
  if (g_pBrevResource) {
    g_pBrevResource->m_strLastText.Empty();
    g_pBrevResource->m_strLastGroups.Empty();
  }
}

void CSendRollMsgView::ClearEditors() {
  ForgetPendingPublish();
  if (m_nEditType == 1) {
    if (m_htmlEditor.GetSafeHwnd()) m_htmlEditor.ClearContent();
  } else if (m_textEditor.GetSafeHwnd()) {
    m_textEditor.ClearText();
  }
  HideView();
}

void CSendRollMsgView::HideView() { ShowZylView(this, 0); }

void CSendRollMsgView::ClearForNextUser() {
  ForgetPendingPublish();
  if (m_textEditor.GetSafeHwnd()) m_textEditor.ClearForNextUser();
  if (m_htmlEditor.GetSafeHwnd()) m_htmlEditor.ClearForNextUser();
  if (m_groupWnd.GetSafeHwnd()) m_groupWnd.Fill({}, nullptr);
  // Otherwise a timer armed for this user could start a fetch under the next one.
  if (GetSafeHwnd()) KillTimer(kOfflineTimerId);
  if (m_pOfflineReplies) {
    // Destroyed explicitly while the object is still whole, so that its WindowProc override gets
    // WM_DESTROY and drops the queued answers.
    m_pOfflineReplies->DestroyWindow();
    m_pOfflineReplies.reset();
  }
  // Any non-empty time sorts after an empty one, so the next user's first marquee is not held back
  // by this user's.
  m_strLastShownTime.Empty();
  HideView();
}

LRESULT CSendRollMsgView::OnNotifyOnline(WPARAM, LPARAM) {
  // The publish may have been forgotten between posting and now, for instance at log-off. The test
  // also guarantees that g_pBrevResource is not null below.
  if (!IsPublishPending()) return 0;
  const CZylQorBrevResource& resource = *g_pBrevResource;
  const std::vector<GROUP_INFO> groups = resource.LoadGroups();
  // Only the first row of the group table counts as the root; an empty table gives "FALSE".
  const bool toRoot = !groups.empty() && tickerra::GroupListContains(resource.m_strLastGroups, groups[0].strGroupID);
  CQorNode body("Business");
  body.AddNode("UserID", resource.m_strUserID);
  body.AddNode("UserName", resource.m_strUserName);
  body.AddNode("RecGroup", resource.m_strLastGroups);
  body.AddNode("Content", resource.m_strLastText);
  body.AddNode("RootGroup", toRoot ? "TRUE" : "FALSE");

  CClntRequest request;
  request.SetOperation(kNotifyOperation);
  // The route is the first three characters of the user id: "abcdef" gives "abc", and a shorter id
  // is used whole.
  request.SetRoute(resource.m_strUserID.Left(kNotifyRouteChars));
  request.m_pBody = &body;
  request.m_nMode = CClntRequest::kPostMode;
  request.m_hReplyWnd = m_hWnd;
  request.m_dwContext = kNotifyContext;
  char reason[kMessagingServerBufferSize] = "";
  const LONG result = CZylDataChannelCtrl::GetResourceData(kZylQorClientName, kQorClientSendRequest,
                                                           reinterpret_cast<WPARAM>(&request), 0, reason, sizeof reason, nullptr);
  if (result < 0) {
    CString text;
    text.Format(GetLngText(kMessageTexts, 0, "发送走马灯消息在线提示失败：\n%s！"), *reason ? reason : kNotifyBoxTitle);
    CZylDataChannelCtrl::ShowSystemMessageInfo(text);
  }
  // Runs even if the notice failed, since the marquee itself is already published. It must follow
  // the request, because it empties the resource strings the body is built from.
  ClearEditors();
  return 0;
}

LRESULT CSendRollMsgView::OnNotifyAnswer(WPARAM wParam, LPARAM) {
  // The notice needs no answer.
  FreeNotifyAnswer(wParam);
  return 0;
}

void CSendRollMsgView::DropQueuedNotifyAnswers() {
  MSG queued{};
  while (::PeekMessage(&queued, m_hWnd, kMsgNotifyAnswer, kMsgNotifyAnswer, PM_REMOVE)) FreeNotifyAnswer(queued.wParam);
}

// ---- Offline fetch ------------------------------------------------------------------------------------------

void CSendRollMsgView::SetOfflineTimer() {
  const std::optional<tickerra::PublishSettings> settings = tickerra::ReadPublishSettings();
  // 30 seconds become 30000 ms. Arming again while the timer runs replaces it and restarts the
  // wait.
  if (settings) SetTimer(kOfflineTimerId, static_cast<UINT>(settings->startSeconds) * kMsPerSecond, nullptr);
}

void CSendRollMsgView::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kOfflineTimerId) {
    CZylView::OnTimer(nIDEvent);
    return;
  }
  // Window timers repeat until killed; this keeps it to one fetch per arming.
  KillTimer(kOfflineTimerId);
  RequestOffline(kSendersReply, {});
}

void CSendRollMsgView::RequestOffline(int replyCommand, const CString& senderId) {
  if (!g_pBrevResource) return;
  const bool marquees = replyCommand == kMarqueesReply;
  OfflineInfoQuery query;
  query.bAll = marquees;
  query.nReplyCommand = replyCommand;
  query.strUserId = senderId;
  query.strInfoType = kMarqueeType;
  query.strReceiverId = g_pBrevResource->m_strUserID;
  if (marquees) {
    query.strStatus = kUnread;
    // Only the date is sent: at 15:00 on the 10th the start is the 8th, with the time of day
    // dropped.
    query.strInputStartTime = LocalTimeText("%Y-%m-%d", Now() - kOfflineWindowSeconds);
  }
  // Without a reply window no query goes out, as nothing could receive its answer.
  if (const HWND replies = OfflineReplyWindow()) SendOfflineInfoQuery(query, replies, g_pBrevResource->m_strServiceUrl);
}

HWND CSendRollMsgView::OfflineReplyWindow() {
  if (!m_pOfflineReplies && GetSafeHwnd()) {
    auto replies = std::make_unique<COfflineReplyWnd>(*this);
    // Kept in m_pOfflineReplies only once the window exists, so a failed creation is tried again
    // at the next query.
    if (!replies->CreateEx(0, nullptr, "", WS_CHILD, CRect(0, 0, 0, 0), this, 0)) return nullptr;
    m_pOfflineReplies = std::move(replies);
  }
  return m_pOfflineReplies ? m_pOfflineReplies->GetSafeHwnd() : nullptr;
}

void CSendRollMsgView::OnOfflineAnswer(const RelayAnswer& answer) {
  if (answer.bFailed) return;
  const CString text(answer.strText);
  if (answer.nCommand == kSendersReply) OnSendersReply(text);
  if (answer.nCommand == kMarqueesReply) OnMarqueesReply(text);
}

LRESULT COfflineReplyWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COPYDATA:
      // The data of WM_COPYDATA is valid only during this call. Posting a copy also lets the
      // sender go on before the view handles the answer, which may open a modal popup.
      PostRelayAnswerCopy(*this, reinterpret_cast<const COPYDATASTRUCT*>(lParam));
      return TRUE;
    case kMsgRelayAnswer:
      if (const std::optional<RelayAnswer> answer = TakeRelayAnswerCopy(wParam, lParam)) m_view.OnOfflineAnswer(*answer);
      return 0;
    case WM_DESTROY:
      DropQueuedRelayAnswers(*this);
      break;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

void CSendRollMsgView::OnSendersReply(const CString& text) {
  const auto rows = tickerra::ReadOutlineAnswer(text);
  if (!rows) return;
  // A sender listed twice is asked twice; an answer with the same last time is then stopped by the
  // time test in OnMarqueesReply.
  for (const tickerra::OutlineRow& row : *rows) RequestOffline(kMarqueesReply, row.userId);
}

void CSendRollMsgView::OnMarqueesReply(const CString& text) {
  const auto rows = tickerra::ReadOutlineAnswer(text);
  if (!rows || rows->empty()) return;
  const tickerra::OutlineRow& last = rows->back();
  const CString time = tickerra::NormaliseInputTime(last.inputTime);
  // The last shown time is shared by all senders, so the order of answers matters: after one of
  // 10:05 has been shown, another sender's of 09:50 is skipped.
  if (time.IsEmpty() || time <= m_strLastShownTime) return;
  // Set before showing, because the popup is modal and further answers can arrive while it is
  // open.
  m_strLastShownTime = time;
  // The row's title carries the display kind as a number; text that is no number gives 0, which
  // shows on the ticker only.
  ShowReceived(last.content, time, static_cast<int>(std::strtol(last.title, nullptr, 10)));
}

void CSendRollMsgView::ShowReceived(const CString& text, const CString& time, int displayKind) {
  tickerra::ModuleResourceScope resources;
  // The text comes from another user: the system-message window shows what the popup would.
  if (displayKind == kDisplaySystemMessage) CZylDataChannelCtrl::ShowSystemMessageInfo(CPopupMsgDlg::CleanedText(text));
  if (displayKind == kDisplayPopup) {
    CPopupMsgDlg popup(text, this);
    popup.DoModal();
  }
  // g_pBrevResource is read only now, since the user may have logged off while the popup was open.
  if (CZylQorRollWnd* ticker = g_pBrevResource ? g_pBrevResource->Ticker() : nullptr) ticker->AddMessage(text, time);
}
