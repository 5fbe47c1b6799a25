/*
 * Runs the window of one conversation: it creates and docks the message, compose, history,
 * commentary, screen and user panes, and keeps title, tool bar and page lines in step with the
 * peer's state. SetChatUser binds the window to a peer id; later calls look that peer's row up
 * again under the display lock instead of keeping a pointer to it. Screen sending goes from an
 * offer through the peer's answer to a timer that sends changed tiles, with m_bScreenSending and
 * m_pCaptureFrame as its state. Closing passes through OnCloseZylView, which tells the peer and
 * flushes the compose pane once before the window goes.
 */
#include "conversation/ChatView.h"

#include <array>
#include <optional>
#include <utility>

#include "conversation/TSHtmlEditCtrl.h"
#include "conversation/TSHtmlViewCtrl.h"
#include "core/ModuleAttachment.h"
#include "core/NeighbourModules.h"
#include "core/SystemMessages.h"
#include "core/TextGroups.h"
#include "core/Texts.h"
#include "core/ZylQorQQResource.h"
#include "faces/FaceNumbering.h"
#include "panel/KivCtrlView.h"
#include "panel/PanelSupport.h"
#include "records/FriendInfo.h"
#include "session/DisplayLock.h"
#include "session/HeadCommand.h"
#include "ticklon/ScreenSnap.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "win/bitmap.h"
#include "win/clock.h"
#include "win/menu.h"
#include "win/window.h"
#include "zylfc/ZylDocument.h"
#include "zylfc/ZylRegistZylFileType.h"
#include "zylfc/ZylResource.h"
#include "zylfc/ZylToolBar.h"
#include "zylfclng/ZylFCLng.h"

using murmelo::kComposeCaption;
using murmelo::kCustomFaceNumber;
using murmelo::kLngToolBars;
using murmelo::kMailJobActivate;
using murmelo::kMailModule;
using murmelo::kMailShowNewMail;
using murmelo::kNoticeCaption;
using murmelo::kQuestionBoxType;
using murmelo::PageText;
using murmelo::Prompt;
using murmelo::ToolBarText;
using murmelo::Word;

namespace {

// ---- Panes and the tool bar ----------------------------------------------------------------------------------

constexpr char kReceivedCaption[] = "接收消息";
constexpr char kHistoryCaption[] = "聊天记录";
constexpr char kCommentaryCaption[] = "同步解盘";
constexpr char kScreenCaption[] = "接收屏幕";
constexpr char kUserCaption[] = "用户信息";
constexpr char kHistoryPage[] = "script.htm";

// The panes' first creation flag: the received and user panes 0, the others 1.
constexpr int kFixedPane = 0;
constexpr int kMovablePane = 1;

// Where a pane docks: the share and the side handed to DockZylWnd. The pane it docks against is
// not part of this and is chosen in DockPanes.
struct PaneDocking {
  double ratio;
  int side;
};
constexpr PaneDocking kComposeDock{0.4, kZylSideBottom};
constexpr PaneDocking kUserDock{0.2, kZylSideTop};
constexpr PaneDocking kHistoryDock{0.3, kZylSideRight};
constexpr PaneDocking kCommentaryDock{0.3, kZylSideRight};
constexpr PaneDocking kScreenDock{0.4, kZylSideRight};

constexpr UINT kBitmapChatToolBar = 3159;
constexpr char kChatToolBarName[] = "主工具条";
constexpr int kToolBarImageSize = 24;
constexpr COLORREF kToolBarTransparent = 0xFF00FF;
// These ids keep a place in the button array, and so a picture in the strip, but have no entry in
// kButtonTexts; CreateToolBar hides them.
constexpr UINT kHiddenButton42939 = 42939;
constexpr UINT kHiddenButton42958 = 42958;
constexpr UINT kHiddenButton42957 = 42957;
// The position here is also the picture's position in the strip: ToolBarStrip draws entry i at x =
// i * 24, so kCmdCommentary, entry 4, covers x 96 to 119. Both are built from this array, so
// reordering it moves button and picture together.
constexpr std::array<UINT, 9> kToolBarButtons = {
    CZylChatView::kCmdGoMainPanel, CZylChatView::kCmdHall,       CZylChatView::kCmdGoMail,
    kHiddenButton42939,            CZylChatView::kCmdCommentary, CZylChatView::kCmdHistory,
    CZylChatView::kCmdScreenSend,  kHiddenButton42958,           kHiddenButton42957};

// Label and tip are stored untranslated and go through ToolBarText at each use.
struct ButtonTexts {
  UINT id;
  const char* label;
  const char* tip;
};
constexpr ButtonTexts kButtonTexts[] = {
    {CZylChatView::kCmdGoMainPanel, "Pyxtalk", "转到Pyxtalk"},
    {CZylChatView::kCmdHall, "大厅", "转到大厅"},
    {CZylChatView::kCmdGoMail, "邮箱", "转到电子邮箱"},
    {CZylChatView::kCmdCommentary, "解盘", "同步解盘模式"},
    {CZylChatView::kCmdHistory, "聊天记录", "显示聊天记录"},
    {CZylChatView::kCmdScreenSend, "发送屏幕", "把当前的屏幕操作显示给对方"},
};
// The tip names what the next press does, not the current state: the On texts offer to close the
// pane, the Off texts to open it. The Off texts repeat the entry of kButtonTexts, so a button
// switched off again reads as it did at creation.
constexpr ButtonTexts kCommentaryOn{CZylChatView::kCmdCommentary, "解盘", "关闭同步解盘"};
constexpr ButtonTexts kCommentaryOff{CZylChatView::kCmdCommentary, "解盘", "同步解盘模式"};
constexpr ButtonTexts kHistoryOn{CZylChatView::kCmdHistory, "聊天记录", "关闭聊天记录"};
constexpr ButtonTexts kHistoryOff{CZylChatView::kCmdHistory, "聊天记录", "显示聊天记录"};
constexpr ButtonTexts kScreenIdle{CZylChatView::kCmdScreenSend, "发送屏幕", "把当前的屏幕操作显示给对方"};
constexpr ButtonTexts kScreenStop{CZylChatView::kCmdScreenSend, "停止发送", "停止发送当前屏幕"};

// One choice of the screen button's drop-down menu.
struct ColourDepthItem {
  UINT command;
  const char* text;
  WORD depth;
};
// Serves both ways: OnZylProcessor builds the menu from it and SelectColourDepth looks the chosen
// command up in it. Each command has to lie within the ON_COMMAND_RANGE of the message map, or
// picking the item would not reach SelectColourDepth.
constexpr ColourDepthItem kColourDepths[] = {
    {CZylChatView::kCmdDepthMonochrome, "以黑白色传送", murmelo::screen::kDepthMonochrome},
    {CZylChatView::kCmdDepthMonochrome + 1, "以16色传送", murmelo::screen::kDepth16Colours},
    {CZylChatView::kCmdDepthMonochrome + 2, "以256色传送", murmelo::screen::kDepth256Colours},
    {CZylChatView::kCmdDepthHighColour, "以16位真彩传送", murmelo::screen::kDepthHighColour},
};

// ---- Texts ---------------------------------------------------------------------------------------------------

constexpr char kUserPaneWarning[] = "  交谈中请勿轻信汇款、中奖消息，勿轻易拨打陌生电话。";
constexpr char kTitleOnline[] = "交谈中（在线）";
constexpr char kTitleOffline[] = "交谈中（离线）";
constexpr char kTitleWith[] = "与";
constexpr char kTitleAllGroupUsers[] = "你正在向该组所有用户发信息";
constexpr char kPageLoadFailed[] = "装载超文本资源失败";
constexpr char kSystemNotice[] = "系统提示";
// Takes three strings in this order: the notice caption, the nickname, the change. The texts go
// into page markup, so callers convert the nickname with ChangeToXML first.
constexpr char kPresenceLine[] = "<b>%s：<p><font color=red>%s</font>%s。</p></b>";
constexpr char kCameOnline[] = "已经上线了，转为即时交流状态";
constexpr char kWentOffline[] = "已经下线了，转为离线记录状态";
constexpr char kChartPeerOffline[] = "对方不在线，无法进行同步解盘操作";
constexpr char kAskScreenBefore[] = "是否要对";
constexpr char kAskScreenAfter[] = "开始发送屏幕";
// The font element opened here is closed inside kWaitingBefore, so the first argument has to be
// that text; with another one the red would run on over the rest of the line. kPeerAwayLine and
// kCancelledLine close the element themselves.
constexpr char kWaitingLine[] = "<p><font color=#FF0000>%s%s%s</p>";
constexpr char kWaitingBefore[] = "系统提示：</font>正在等待";
constexpr char kWaitingAfter[] = "的响应";
constexpr char kPeerAwayLine[] = "<p><font color=#FF0000>%s：</font>%s%s</p>";
constexpr char kPeerCantAnswer[] = "不在线无法响应你的请求";
constexpr char kScreenClosedLine[] = "<p><font color=#FF0000>系统提示：</font>您已经关闭了屏幕发送</p>";
constexpr char kScreenStartedLine[] =
    "<p><font color=#FF0000>系统提示：</font>已经开始屏幕发送，请调整红色方框的位置大小确定发送范围。<br>"
    "发送面积最大不超过800*600</p>";
constexpr char kCaptureFrameFailedLine[] = "<p><font color=#FF0000>系统提示：</font>创建屏幕发送框失败。</p>";
constexpr char kNoAnswer[] = "没有响应你的发送屏幕消息，自动关闭";
constexpr char kCancelledLine[] = "<p><font color=#FF0000>%s：</font>%s%s%s。</p>";
constexpr char kCancelledWord[] = "已经";
constexpr char kAcceptCancelled[] = "取消了";
constexpr char kSendCancelled[] = "取消了你的屏幕发送";
constexpr char kSendStopped[] = "中止了屏幕发送";
// Element ids looked up in the conversation page by ReplaceHtmlByID; they must match the ids the
// page's accept and refuse links were written with.
constexpr char kAcceptLinkId[] = "scracept";
constexpr char kRefuseLinkId[] = "scrclose";
constexpr char kCloseCaption[] = "选择";
constexpr UINT kCloseBoxType = 0x44;
constexpr char kCloseButtons[] = "发送(&Y);不发送(&S);取消(&N)";
constexpr char kCloseQuestion[] =
    "是否要发送?(Y/N)\n\n　如果选择“发送”，将发送编辑内容并关闭当前对话窗口。\n\n　如果选择“不发送”，"
    "就会直接关闭当前的对话窗口";
// Answers count from kZylFirstCustomButton in the order of kCloseButtons: send is +0, don't send
// +1, cancel +2. Reordering that string means changing these constants too.
constexpr int kCloseSend = kZylFirstCustomButton;
constexpr int kCloseCancel = kZylFirstCustomButton + 2;

// ---- Elsewhere in the system ---------------------------------------------------------------------------------

constexpr int kDefaultCustomFaceImage = 2;
// Face number n is picture n + 2 of the small face list, so face 5 is picture 7. The default for a
// custom face, 2, is therefore the same picture as face 0.
constexpr int kFaceImageOffset = 2;
constexpr UINT kScanWatchMs = 30000;
// Counts a terminating zero, so SetChatUser keeps at most 31 characters of an id.
constexpr std::size_t kPeerIdSize = 32;

// What the window needs of the peer's row, read under the display lock.
struct PeerInfo {
  // Copies, not references into the row, so the values stay usable after the lock is released, as
  // OnToggleScreenSend needs.
  CString nickname;
  CString netAddress;
  int face = 0;
  bool online = false;
};

// Online takes both a network address and a status other than offline; a row with an address but
// status kFriendOffline counts as offline. Call it with the display lock held, since it reads the
// row.
PeerInfo InfoOf(const FRIEND_INFO& row) {
  return {row.strNickname, row.strNetAddress, row.nFace, !row.strNetAddress.IsEmpty() && row.nStatus != kFriendOffline};
}

// The session may be an object that is no panel; the cast then gives null, as it does for a null
// session, so callers test the result.
CKivCtrlView* PanelOf(CKivNetSession* session) { return dynamic_cast<CKivCtrlView*>(session); }

// The conversation document whose view the window is, or null (a window made without a document).
CZylDocument* DocumentOfView(const CWnd* view) {
  // A type that is not registered gives null here; the loop condition tests that, and the search
  // then ends with no document.
  const CZylRegistZylFileType* type = CZylDataChannelCtrl::GetHft(CKivCtrlView::kConversationFileType);
  for (int i = 0; type && i < type->GetDocumentCount(); ++i)
    if (type->GetDocument(i)->GetFirstView() == view) return type->GetDocument(i);
  return nullptr;
}

// The page's line that the peer came online or went offline.
CString PresenceLine(const CString& nickname, LPCSTR change) {
  CString line;
  line.Format(kPresenceLine, PageText(kSystemNotice).GetString(),
              CZylQorQQBaseFunction::ChangeToXML(nickname).GetString(), PageText(change).GetString());
  return line;
}

// The tool bar's strip: one stand-in picture a button.
win::Picture ToolBarStrip() {
  win::Picture strip(kToolBarImageSize * static_cast<int>(kToolBarButtons.size()), kToolBarImageSize);
  for (std::size_t i = 0; i < kToolBarButtons.size(); ++i) {
    const win::Picture image = win::PlaceholderPicture(kToolBarButtons[i], kToolBarImageSize, kToolBarImageSize);
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x)
        strip.SetPixel(static_cast<int>(i) * kToolBarImageSize + x, y, image.Pixel(x, y));
  }
  return strip;
}

}  // namespace

// ---- Conversation window -------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CZylChatView, CZylView)

BEGIN_MESSAGE_MAP(CZylChatView, CZylView)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_TIMER()
ON_WM_CLOSE()
ON_COMMAND(CZylChatView::kCmdGoMainPanel, &CZylChatView::OnGoMainPanel)
ON_COMMAND(CZylChatView::kCmdGoMail, &CZylChatView::OnGoMail)
ON_COMMAND(CZylChatView::kCmdCommentary, &CZylChatView::OnToggleCommentary)
ON_COMMAND(CZylChatView::kCmdHistory, &CZylChatView::OnToggleHistory)
ON_COMMAND(CZylChatView::kCmdScreenSend, &CZylChatView::OnToggleScreenSend)
ON_COMMAND(CZylChatView::kCmdScreenDepthMenu, &CZylChatView::OnScreenDepthMenu)
ON_COMMAND_RANGE(CZylChatView::kCmdDepthMonochrome, CZylChatView::kCmdDepthHighColour,
                 &CZylChatView::SelectColourDepth)
ON_MESSAGE(WM_ZYL_SYNCH_CHART_COMMAND, &CZylChatView::OnChartCommand)
ON_MESSAGE(CZylChatView::kMsgUserPaneClick, &CZylChatView::OnUserPaneClick)
ON_MESSAGE(CZylChatView::kMsgCloseRequest, &CZylChatView::OnCloseRequest)
END_MESSAGE_MAP()

CZylChatView::CZylChatView() = default;
// Defined here, where ScreenSnap.h is included, because destroying the capture frame's owner needs
// the complete CScreenSnap type.
CZylChatView::~CZylChatView() = default;

// Only a failure of the base class or of the panes it cannot do without stops the creation; a
// missing tool bar or commentary pane is tolerated. Panes have to exist before they are docked,
// and the saved docking state is restored on top of the default docking before the first
// visibility is set.
int CZylChatView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CZylView::OnCreate(lpCreateStruct) == -1) return -1;
  if (!CreatePanes()) return -1;
  CreateToolBar();
  DockPanes();
  RestoreModelessMiniDockStatus();
  m_viewPane.Show(1);
  m_userPane.Show(1);
  m_historyPane.Show(0);
  if (GetCommentaryPane()) m_commentaryPane.Show(0);
  m_screenPane.Show(0);
  // Copied out under the lock and used after it is released. A receive-only session hides the
  // compose pane and disables the commentary button.
  int receiveOnly = 0;
  {
    CQQDisplayLock lock;
    if (lock.Session()) receiveOnly = lock.Session()->m_bReceiveOnly;
  }
  m_sendPane.Show(receiveOnly ? 0 : 1);
  if (receiveOnly && m_pToolBar) m_pToolBar->EnableButton(kCmdCommentary, FALSE);
  return 0;
}

// Creates the panes with empty rectangles; DockPanes gives them their places afterwards. Returns
// false as soon as a required pane fails, which makes OnCreate fail.
bool CZylChatView::CreatePanes() {
  const RECT none{};
  if (!m_viewPane.Create(Word(kReceivedCaption), kFixedPane, none, 0, kReceivedPane, this, 1)) return false;
  // A page that did not load is only reported as debug information; the window is still created.
  // That is why later code tests GetHtmlView() before relying on the page.
  if (m_viewPane.GetPageLoadResult() != 0) {
    CString report;
    report.Format("%s：%d", Word(kPageLoadFailed).GetString(), m_viewPane.GetPageLoadResult());
    CZylDataChannelCtrl::SetDebugInfo(report);
  }
  if (!m_sendPane.Create(Word(kComposeCaption), kMovablePane, none, 0, kComposePane, this, 1) ||
      !m_historyPane.Create(Word(kHistoryCaption), kMovablePane, none, 0, kHistoryPane, this, 1,
                            RUNTIME_CLASS(CTSHtmlViewCtrl)))
    return false;
  m_historyPane.GetHtmlView()->LoadResourcePage(kHistoryPage);
  // The commentary pane depends on a chart view class being available, and its creation result is
  // not an error. Code that uses the pane therefore asks GetCommentaryPane() first.
  if (CRuntimeClass* chartView = CZylWndTelnet::GetChartViewClass())
    m_commentaryPane.Create(Word(kCommentaryCaption), kMovablePane, none, 0, kCommentaryPane, this, 1,
                            chartView);
  if (!m_screenPane.Create(Word(kScreenCaption), kMovablePane, none, 0, kScreenPane, this, 1) ||
      !m_userPane.Create(Word(kUserCaption), kFixedPane, none, 0, kUserPane, this, 1))
    return false;
  // The handle test skips a commentary pane that was not created.
  for (CZylWnd* pane : std::initializer_list<CZylWnd*>{&m_viewPane, &m_sendPane, &m_historyPane, &m_commentaryPane,
                                                       &m_screenPane, &m_userPane})
    if (pane->GetSafeHwnd()) pane->LockDockStatus(1);
  return true;
}

// The order matters: each call splits the space of the pane it docks against as the earlier calls
// left it. Compose must be docked before commentary, which takes its 0.3 from the right of the
// compose pane and not of the received pane.
void CZylChatView::DockPanes() {
  auto dock = [this](CZylWnd& pane, CZylWnd& against, const PaneDocking& place) {
    DockZylWnd(&pane, &against, place.side, place.ratio, 1, 1);
  };
  dock(m_sendPane, m_viewPane, kComposeDock);
  dock(m_userPane, m_viewPane, kUserDock);
  dock(m_historyPane, m_viewPane, kHistoryDock);
  if (GetCommentaryPane()) dock(m_commentaryPane, m_sendPane, kCommentaryDock);
  dock(m_screenPane, m_viewPane, kScreenDock);
}

void CZylChatView::CreateToolBar() {
  const murmelo::panel::ModuleResourceScope resources;
  // The strip has to be registered under this id before LoadToolBar, which is given only the id.
  win::RegisterBitmapResource(murmelo::ModuleInstance(), kBitmapChatToolBar, ToolBarStrip());
  m_pToolBar = LoadToolBar(kBitmapChatToolBar, kToolBarTransparent, kToolBarButtons.data(),
                           static_cast<int>(kToolBarButtons.size()), kToolBarImageSize, kToolBarImageSize,
                           kChatToolBarName, this, this);
  if (!m_pToolBar) return;
  m_pToolBar->RegisterLanguageKeyID(kLngToolBars, kBitmapChatToolBar);
  for (const ButtonTexts& button : kButtonTexts)
    m_pToolBar->SetButtonText(button.id, ToolBarText(button.label), "", ToolBarText(button.tip), 0);
  // The hall button shows the shared icon when the resources are loaded and hold one; otherwise it
  // keeps its picture from the strip.
  if (const CZylQorQQResource* resource = CZylQorQQResource::GetResource(); resource && resource->m_hHallIcon)
    m_pToolBar->SetButtonIcon(kCmdHall, resource->m_hHallIcon);
  m_pToolBar->SetButtonStyle(kCmdScreenSend, kZylButtonDrop, kCmdScreenDepthMenu);
  // Commentary and screen sending need a peer who is online, so they start hidden and
  // ShowOnlineButtons brings them up.
  for (UINT hidden : {kHiddenButton42939, kCmdCommentary, kCmdScreenSend, kHiddenButton42958, kHiddenButton42957})
    m_pToolBar->ShowToolBarButton(hidden, FALSE);
  m_pToolBar->EnableShowTextInfo(kZylToolTextRight);
  m_pToolBar->ShowToolBar(TRUE);
}

// Timers and capture frame go first, while the window they belong to still exists. The face icon
// is owned by this window and is released here or when SetPeerFace replaces it.
void CZylChatView::OnDestroy() {
  KillTimer(kScreenAnswerTimer);
  KillTimer(kScreenFrameTimer);
  CloseCaptureFrame();
  if (m_hFaceIcon) ::DestroyIcon(m_hFaceIcon);
  m_hFaceIcon = nullptr;
  CZylView::OnDestroy();
}

// ---- The peer --------------------------------------------------------------------------------------------------

FRIEND_INFO* CZylChatView::PeerRow(CKivNetSession* session) const {
  return session ? session->GetUser(session->FindUserIndex(m_strChatUser, 0)) : nullptr;
}

// Null is taken as an empty id, and a longer id is cut: 40 characters become 31. The id is stored
// even when no row is found, but panes, icon and title are then left as they were.
void CZylChatView::SetChatUser(LPCSTR userId) {
  m_strChatUser = userId ? userId : "";
  if (m_strChatUser.GetLength() >= static_cast<int>(kPeerIdSize)) m_strChatUser = m_strChatUser.Left(kPeerIdSize - 1);
  CQQDisplayLock lock;
  const FRIEND_INFO* row = PeerRow(lock.Session());
  if (!row) return;
  const PeerInfo peer = InfoOf(*row);
  m_viewPane.SetPeer(m_strChatUser);
  m_sendPane.SetPeer(m_strChatUser);
  m_historyPane.SetPeer(m_strChatUser);
  // Must come before SetWndText, which is given the m_hFaceIcon this call makes.
  SetPeerFace(*row);
  m_userPane.SetWndText(m_hWnd, m_hFaceIcon, peer.nickname + Word(kUserPaneWarning), kMsgUserPaneClick);
  // The id for a whole group has no single peer whose presence could be shown, so it gets a fixed
  // title and the online buttons are not brought up.
  if (m_strChatUser == kAllGroupUsers) {
    SetZylViewTitle(Word(kTitleAllGroupUsers));
  } else {
    SetTitleOf(peer.nickname, peer.online, false);
    if (peer.online) ShowOnlineButtons(TRUE);
  }
  if (CKivCtrlView* panel = PanelOf(lock.Session())) panel->AddRecentContact(peer.face, m_strChatUser, peer.nickname);
}

// Picks the picture and replaces both the window's icon and its document's. For example, face 5
// takes picture 7; a custom face takes the picture found for the user id, or picture 2 when that
// lookup gives 0. Without the shared resources the old icon stays.
void CZylChatView::SetPeerFace(const FRIEND_INFO& peer) {
  CZylQorQQResource* resource = CZylQorQQResource::GetResource();
  if (!resource) return;
  int image = peer.nFace + kFaceImageOffset;
  if (peer.nFace == kCustomFaceNumber) {
    image = resource->GetFaceByUserID(m_strChatUser);
    if (image == 0) image = kDefaultCustomFaceImage;
  }
  if (m_hFaceIcon) ::DestroyIcon(m_hFaceIcon);
  m_hFaceIcon = resource->GetSmallFaceList().ExtractIcon(image);
  if (CZylDocument* document = DocumentOfView(this)) document->SetDocumentIcon(m_hFaceIcon);
}

// Joins prefix, nickname and state word. The nickname goes in unconverted because a window title
// is plain text, unlike the page lines.
void CZylChatView::SetTitleOf(const CString& nickname, bool online, bool withPrefix) {
  CString title;
  title.Format("%s%s%s", withPrefix ? Word(kTitleWith).GetString() : "", nickname.GetString(),
               Word(online ? kTitleOnline : kTitleOffline).GetString());
  SetZylViewTitle(title);
}

void CZylChatView::ShowOnlineButtons(BOOL show) {
  if (!m_pToolBar) return;
  m_pToolBar->ShowToolBarButton(kCmdScreenSend, show);
  // Hiding always applies; showing the commentary button also needs the pane, since without a
  // chart view class there would be nothing to open.
  if (GetCommentaryPane() || !show) m_pToolBar->ShowToolBarButton(kCmdCommentary, show);
}

void CZylChatView::EnableComposeButtons(BOOL enable) {
  CZylToolBar* bar = m_sendPane.GetSafeHwnd() ? m_sendPane.GetMainToolBar() : nullptr;
  if (!bar) return;
  for (UINT button : CZylWndSendMsg::kDirectLinkButtons) bar->EnableButton(button, enable);
}

// A zero show leaves the page alone but the rest still runs. The sender is told by network
// address: a message whose address differs from this user's own starts the editor's scan watch, an
// own message or notice does not.
void CZylChatView::AddMessage(const QQMsg& message, int show) {
  if (show) m_viewPane.AddMessage(message);
  CTSHtmlEditCtrl* editor = m_sendPane.GetSafeHwnd() ? m_sendPane.GetEditor() : nullptr;
  if (!editor) return;
  CString ownAddress;
  {
    CQQDisplayLock lock;
    if (lock.Session()) ownAddress = lock.Session()->m_myInfo.strNetAddress;
  }
  if (message.strNetAddress != ownAddress) editor->BeginScanMsg(kScanWatchMs);
}

// Shows the online state, then hands over what was queued while the peer was away, and only then
// adds the notice to the page. The queue is sent only when the row has an address to send it to.
// Does nothing if the peer's row or the page is missing.
void CZylChatView::OnPeerOnline() {
  CQQDisplayLock lock;
  const FRIEND_INFO* row = PeerRow(lock.Session());
  if (!row || !m_viewPane.GetHtmlView()) return;
  const PeerInfo peer = InfoOf(*row);
  ShowOnlineButtons(TRUE);
  EnableComposeButtons(TRUE);
  SetTitleOf(peer.nickname, true, true);
  if (!peer.netAddress.IsEmpty()) m_sendPane.SendOfflineQueue(*lock.Session(), peer.netAddress);
  AppendToPage(PresenceLine(peer.nickname, kCameOnline));
}

// The counterpart of OnPeerOnline, without the title prefix. Queued or running screen sending is
// not touched here.
void CZylChatView::OnPeerOffline() {
  CQQDisplayLock lock;
  const FRIEND_INFO* row = PeerRow(lock.Session());
  if (!row) return;
  const PeerInfo peer = InfoOf(*row);
  ShowOnlineButtons(FALSE);
  EnableComposeButtons(FALSE);
  SetTitleOf(peer.nickname, false, false);
  AppendToPage(PresenceLine(peer.nickname, kWentOffline));
}

void CZylChatView::AppendToPage(const CString& html) {
  if (m_viewPane.GetSafeHwnd()) m_viewPane.AppendToPage(html);
}

// ---- Tool bar commands -----------------------------------------------------------------------------------------

void CZylChatView::OnGoMainPanel() { CZylDataChannelCtrl::ActiveZylView(kMainPanelViewId, -1, 0, 1); }

void CZylChatView::OnGoMail() {
  CZylDataChannelCtrl::GetResourceData(kMailModule, kMailShowNewMail, kMailJobActivate, 0, nullptr, 0, nullptr);
}

// The flag is flipped first, and button check, texts and pane visibility are then all derived from
// it, so they agree even when there is no tool bar or no pane.
void CZylChatView::OnToggleCommentary() {
  m_bCommentary = !m_bCommentary;
  if (m_pToolBar) {
    const ButtonTexts& texts = m_bCommentary ? kCommentaryOn : kCommentaryOff;
    m_pToolBar->CheckButton(kCmdCommentary, m_bCommentary);
    m_pToolBar->SetButtonText(kCmdCommentary, ToolBarText(texts.label), "", ToolBarText(texts.tip), 0);
  }
  if (GetCommentaryPane()) m_commentaryPane.Show(m_bCommentary);
}

void CZylChatView::OnToggleHistory() {
  m_bHistoryShown = !m_bHistoryShown;
  if (m_pToolBar) {
    const ButtonTexts& texts = m_bHistoryShown ? kHistoryOn : kHistoryOff;
    m_pToolBar->CheckButton(kCmdHistory, m_bHistoryShown);
    m_pToolBar->SetButtonText(kCmdHistory, ToolBarText(texts.label), "", ToolBarText(texts.tip), 0);
  }
  // Loaded before the pane is shown, so the pane does not appear first with its earlier content.
  m_historyPane.LoadFirstPage();
  m_historyPane.Show(m_bHistoryShown);
}

// ---- Chart commentary ------------------------------------------------------------------------------------------

LRESULT CZylChatView::OnChartCommand(WPARAM wParam, LPARAM lParam) {
  // wParam holds a pointer to the command text and lParam its value, so the text must stay valid
  // until this handler returns; a sender has to use SendMessage or keep the text alive. Without a
  // reachable peer the user gets a notice instead.
  CQQDisplayLock lock;
  const FRIEND_INFO* row = PeerRow(lock.Session());
  if (row && !row->strNetAddress.IsEmpty())
    lock.Session()->sendSynchChartViewCommand(reinterpret_cast<LPCSTR>(wParam), static_cast<int>(lParam),
                                               row->strNetAddress);
  else
    CZylDataChannelCtrl::ShowSystemMessageInfo(Prompt(kChartPeerOffline));
  return 1;
}

// The opposite direction to OnChartCommand: hands a command to the local commentary pane. Without
// that pane it is dropped.
void CZylChatView::ForwardSynchChartCommand(WPARAM commandText, LPARAM value) {
  if (CZylWndTelnet* pane = GetCommentaryPane()) pane->SendChartCommand(reinterpret_cast<LPCSTR>(commandText), value);
}

// ---- Screen sending, this user's side ----------------------------------------------------------------------------

void CZylChatView::OnToggleScreenSend() {
  // Flipped before anything is done, so the flag already tells which branch to take. OfferScreen
  // sets it back to FALSE when the offer does not go out, and the lines at the end then return the
  // button to its idle text and unchecked state.
  m_bScreenSending = !m_bScreenSending;
  std::optional<PeerInfo> peer;
  {
    // The lock covers only the copying. OfferScreen may open a message box that waits for the
    // user, and the lock must not be held that long.
    CQQDisplayLock lock;
    if (const FRIEND_INFO* row = PeerRow(lock.Session()); row && m_viewPane.GetHtmlView()) peer = InfoOf(*row);
  }
  if (peer && m_bScreenSending) {
    OfferScreen(peer->nickname, peer->netAddress);
  } else if (peer) {
    KillTimer(kScreenFrameTimer);
    AppendToPage(PageText(kScreenClosedLine));
    CloseCaptureFrame();
    SendScreenCommand(murmelo::kCmdScreenCancelled);
    m_screenPane.Show(0);
  }
  if (!m_bScreenSending) SetScreenButton(false);
  if (m_pToolBar) m_pToolBar->CheckButton(kCmdScreenSend, m_bScreenSending);
}

// Makes the offer to the peer and waits for the answer; nothing is captured yet. An empty address
// or a declined question resets m_bScreenSending, which the caller reads afterwards. Only after
// the invitation is sent does the answer timer start, and it ends in StartScreenSend or
// OnScreenAnswerTimeout.
void CZylChatView::OfferScreen(const CString& nickname, const CString& netAddress) {
  // Each offer starts at 256 colours, so a depth chosen for an earlier offer does not carry over.
  m_screen.SetDepth(murmelo::screen::kDepth256Colours);
  SetScreenButton(true);
  if (netAddress.IsEmpty()) {
    CString line;
    line.Format(kPeerAwayLine, PageText(kSystemNotice).GetString(),
                CZylQorQQBaseFunction::ChangeToXML(nickname).GetString(),
                PageText(kPeerCantAnswer).GetString());
    AppendToPage(line);
    m_bScreenSending = FALSE;
    return;
  }
  CString question;
  question.Format("%s%s%s", Word(kAskScreenBefore).GetString(), nickname.GetString(),
                  Word(kAskScreenAfter).GetString());
  if (CZylResource::ZylMessageBox(question, Word(kNoticeCaption), kQuestionBoxType) != IDOK) {
    m_bScreenSending = FALSE;
    return;
  }
  CString line;
  line.Format(kWaitingLine, PageText(kWaitingBefore).GetString(),
              CZylQorQQBaseFunction::ChangeToXML(nickname).GetString(),
              PageText(kWaitingAfter).GetString());
  AppendToPage(line);
  SendScreenCommand(murmelo::kCmdScreenInvitation);
  SetTimer(kScreenAnswerTimer, kScreenAnswerMs, nullptr);
}

void CZylChatView::SelectColourDepth(UINT command) {
  // Has to come before the depth is set, because OfferScreen resets it to 256 colours. Picking 16
  // colours thus first gives 256 and then 16 before the peer has answered.
  OnToggleScreenSend();
  for (const ColourDepthItem& item : kColourDepths)
    if (item.command == command) m_screen.SetDepth(item.depth);
}

void CZylChatView::OnScreenDepthMenu() { OnZylProcessor(static_cast<int>(kCmdScreenDepthMenu)); }

// Returns 1 for the code it handles, even when there is no tool bar to open the menu on, and 0 for
// others.
int CZylChatView::OnZylProcessor(int code) {
  if (code != static_cast<int>(kCmdScreenDepthMenu)) return 0;
  if (!m_pToolBar) return 1;
  CMenu menu;
  menu.CreatePopupMenu();
  for (const ColourDepthItem& item : kColourDepths)
    menu.AppendMenu(MF_STRING, item.command, Word(item.text));
  m_pToolBar->PopupZylToolBarMenu(&menu, kCmdScreenSend);
  return 1;
}

void CZylChatView::StartScreenSend() {
  // Only an offer of this user is accepted: a peer can't start the capture unasked.
  if (!m_bScreenSending || m_pCaptureFrame) return;
  // The peer has answered, so the timeout must not fire later and withdraw the offer.
  KillTimer(kScreenAnswerTimer);
  m_screen.Start(::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
  // From here on a non-null frame means that capturing has begun: SendChangedTiles, the answer
  // timeout and the closing code all test it. Border and size limit are set before the frame
  // window is created.
  m_pCaptureFrame = std::make_unique<CScreenSnap>();
  m_pCaptureFrame->SetBorder(CScreenSnap::kDefaultBorder);
  m_pCaptureFrame->SetMaxMJ(murmelo::screen::kMaxCaptureArea);
  if (m_pCaptureFrame->Create(this, RECT{300, 300, 600, 600})) {
    SetTimer(kScreenFrameTimer, kScreenFrameMs, nullptr);
    m_pCaptureFrame->Show();
    AppendToPage(PageText(kScreenStartedLine));
  } else {
    m_pCaptureFrame.reset();
    AppendToPage(PageText(kCaptureFrameFailedLine));
  }
  // The offer has been answered, so its accept link is taken off the page.
  if (CTSHtmlViewCtrl* page = m_viewPane.GetHtmlView()) page->ReplaceHtmlByID(kAcceptLinkId, "");
}

void CZylChatView::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kScreenFrameTimer) {
    SendChangedTiles();
  } else if (nIDEvent == kScreenAnswerTimer) {
    OnScreenAnswerTimeout();
  }
}

// Runs on each frame tick. The early return comes before ChangedTilePackets, so while the peer
// can't be reached or CheckIsPacket() reports true, no tiles are collected and a later tick tries
// again.
void CZylChatView::SendChangedTiles() {
  if (!m_pCaptureFrame) return;
  CQQDisplayLock lock;
  const FRIEND_INFO* row = PeerRow(lock.Session());
  if (!row || row->strNetAddress.IsEmpty() || lock.Session()->CheckIsPacket()) return;
  for (std::vector<BYTE>& packet : m_screen.ChangedTilePackets(m_pCaptureFrame->GetCapRect()))
    lock.Session()->sendScreen(row->strNetAddress, packet.data(), static_cast<long>(packet.size()));
}

void CZylChatView::OnScreenAnswerTimeout() {
  // A window timer repeats until killed, and this one is meant to fire once per offer.
  KillTimer(kScreenAnswerTimer);
  CQQDisplayLock lock;
  const FRIEND_INFO* row = PeerRow(lock.Session());
  // A frame means the peer accepted in the meantime, so the running transfer is left alone.
  if (!row || m_pCaptureFrame) return;
  m_bScreenSending = FALSE;
  SetScreenButton(false);
  if (m_pToolBar) m_pToolBar->CheckButton(kCmdScreenSend, FALSE);
  // A reference into the session, valid because the lock is held to the end of the function.
  // AddMessage and SendScreenCommand take the display lock again on this thread, so it has to
  // allow nesting.
  const DIRode& own = lock.Session()->m_myInfo;
  QQMsg line;
  line.nType = murmelo::kMessageNotice;
  line.nTime = static_cast<int>(win::CurrentClock().TimeOfDay());
  // Filed under this user's own address, so AddMessage does not treat the notice as a message from
  // the peer.
  line.strNetAddress = own.strNetAddress;
  line.strAccount = own.strAccount;
  line.strUserID = own.strUserID;
  line.strMessage.Format("%s%s", CZylQorQQBaseFunction::ChangeToXML(row->strNickname).GetString(),
                         PageText(kNoAnswer).GetString());
  AddMessage(line, 1);
  SendScreenCommand(murmelo::kCmdScreenCancelled);
}

// Ends the transfer for either role, sender or viewer, hence both flags are cleared. It sends no
// command back; answering a cancel with a cancel would set the two sides replying to each other.
void CZylChatView::OnScreenSendCancelled() {
  CQQDisplayLock lock;
  const FRIEND_INFO* row = PeerRow(lock.Session());
  if (!row) return;
  KillTimer(kScreenAnswerTimer);
  m_bScreenSending = FALSE;
  m_bScreenAccepted = FALSE;
  SetScreenButton(false);
  if (m_pToolBar) m_pToolBar->CheckButton(kCmdScreenSend, FALSE);
  CTSHtmlViewCtrl* page = m_viewPane.GetHtmlView();
  if (page) page->ReplaceHtmlByID(kAcceptLinkId, PageText(kAcceptCancelled));
  const char* what = kSendStopped;
  // Only the capturing side has a frame, so its presence selects the wording and whether there is
  // a capture to shut down.
  if (m_pCaptureFrame) {
    KillTimer(kScreenFrameTimer);
    CloseCaptureFrame();
    what = kSendCancelled;
  }
  CString line;
  line.Format(kCancelledLine, PageText(kSystemNotice).GetString(),
              CZylQorQQBaseFunction::ChangeToXML(row->strNickname).GetString(),
              Word(kCancelledWord).GetString(), Word(what).GetString());
  AppendToPage(line);
  if (page) page->ReplaceHtmlByID(kRefuseLinkId, "");
  m_screenPane.Show(0);
}

// Looks the peer up afresh and silently drops the command when there is no row or no address.
void CZylChatView::SendScreenCommand(int command) {
  CQQDisplayLock lock;
  const FRIEND_INFO* row = PeerRow(lock.Session());
  if (row && !row->strNetAddress.IsEmpty()) lock.Session()->sendqqcmd(row->strNetAddress, command, 0);
}

void CZylChatView::SetScreenButton(bool sending) {
  const ButtonTexts& texts = sending ? kScreenStop : kScreenIdle;
  if (m_pToolBar)
    m_pToolBar->SetButtonText(texts.id, ToolBarText(texts.label), "", ToolBarText(texts.tip), 0);
}

// May be called without a frame; the capture state is stopped either way. The frame timer is left
// to the caller, and a tick that still arrives finds no frame and does nothing.
void CZylChatView::CloseCaptureFrame() {
  if (m_pCaptureFrame) m_pCaptureFrame->Close();
  m_pCaptureFrame.reset();
  m_screen.Stop();
}

// ---- Screen, the peer's side -------------------------------------------------------------------------------------

void CZylChatView::OnScreenFrame(const BYTE* packet, int length) {
  // Tiles count only after this user accepted the peer's screen; a packet arriving before that, or
  // an empty one, is dropped.
  if (!m_bScreenAccepted || !packet || length <= 0) return;
  const auto tile = murmelo::screen::ReadTilePacket({packet, static_cast<std::size_t>(length)});
  // A packet that can't be read as a tile is skipped and the picture stays as it is. The pane is
  // redrawn only if it took the tile.
  if (!tile) return;
  if (m_screenPane.SetScreenTile(tile->bitmap.data(), static_cast<int>(tile->bitmap.size()), tile->rcTile,
                                 tile->rcCapture))
    m_screenPane.OnUpdateScreen();
}

// ---- Keys, closing, activation -------------------------------------------------------------------------------

BOOL CZylChatView::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message != WM_KEYDOWN || pMsg->wParam != VK_ESCAPE) return CZylView::PreTranslateMessage(pMsg);
  const CTSHtmlViewCtrl* history = m_historyPane.GetHtmlView();
  if (m_bHistoryShown && history && (pMsg->hwnd == history->m_hWnd || ::IsChild(history->m_hWnd, pMsg->hwnd))) {
    OnToggleHistory();
    return FALSE;
  }
  // Posted, not called, because the handler may open a message box and close this window, which
  // should not happen in the middle of handling the key.
  PostMessage(kMsgCloseRequest);
  return TRUE;
}

// Asks only when the compose pane holds text. Cancel leaves the window open, send delivers the
// text first, and any other answer closes without sending.
LRESULT CZylChatView::OnCloseRequest(WPARAM, LPARAM) {
  CString html;
  if (m_sendPane.GetSafeHwnd()) m_sendPane.GetSendMsg(html);
  if (!html.IsEmpty()) {
    const int answer = CZylResource::ZylMessageBox(GetTopLevelParent(), Word(kCloseQuestion),
                                                   Word(kCloseCaption), kCloseBoxType, nullptr,
                                                   Word(kCloseButtons));
    if (answer == kCloseCancel) return 0;
    if (answer == kCloseSend) m_sendPane.OnSendMsg();
  }
  m_sendPane.OnCloseQQView();
  return 0;
}

LRESULT CZylChatView::OnUserPaneClick(WPARAM, LPARAM) {
  CKivCtrlView* panel = nullptr;
  {
    CQQDisplayLock lock;
    panel = PanelOf(lock.Session());
    if (!panel) return 0;
    const int row = panel->FindUserIndex(m_strChatUser, 0);
    // The panel's user information command works on its current row, so this peer's row is
    // selected before the command is sent.
    if (row >= 0 && !panel->m_myInfo.strUserID.IsEmpty()) panel->m_nCurUser = row;
  }
  // Sent after the lock is released: SendMessage returns only when the command is done, and the
  // lock would otherwise be held all that time.
  panel->SendMessage(WM_COMMAND, CKivCtrlView::kCmdUserInfo);
  return 0;
}

CWnd* CZylChatView::OnActivateZylView(int flag) {
  if (flag && !m_strChatUser.IsEmpty())
    murmelo::OpenWaitingConversation(m_strChatUser);
  return m_sendPane.GetSafeHwnd() ? m_sendPane.GetEditor() : nullptr;
}

void CZylChatView::OnClose() {
  // Must run first, while the panes and the peer's row can still be used to send what closing has
  // to send.
  OnCloseZylView();
  CKivCtrlView* panel = nullptr;
  {
    CQQDisplayLock lock;
    panel = PanelOf(lock.Session());
  }
  // Without a panel, or when the panel lists another window for this user, there is no document of
  // this window to close through it, so the window destroys itself.
  if (!panel || panel->ConversationOf(m_strChatUser) != this) {
    DestroyWindow();
    return;
  }
  // Closing the document destroys this window and deletes this object: nothing may follow.
  panel->CloseUserDocument(m_strChatUser, CKivCtrlView::kConversationFileType, CKivCtrlView::kConversationExtension);
}

// Can be reached more than once while a window closes; the exchange lets only the first call do
// the work, so commands and the offline text don't go out twice.
int CZylChatView::OnCloseZylView() {
  if (std::exchange(m_bClosed, true)) return 1;
  // Tells the peer whose screen is being viewed here. The next line covers the other role: with
  // sending on, the toggle takes its stop branch, which closes the frame and sends the same
  // command.
  if (m_bScreenAccepted) SendScreenCommand(murmelo::kCmdScreenCancelled);
  if (m_pCaptureFrame) OnToggleScreenSend();
  m_sendPane.FlushOfflineOnClose();
  SetDocumentModify(FALSE);
  return 1;
}
