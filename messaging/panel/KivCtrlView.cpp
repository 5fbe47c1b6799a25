// The main panel's construction, creation, tool bar, layout, message map and destruction.
#include "panel/KivCtrlView.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "conversation/ConversationClasses.h"
#include "core/NeighbourModules.h"
#include "ticklon/RelayPacket.h"
#include "core/ResourceIds.h"
#include "faces/FaceVariant.h"
#include "history/LocMsgManager.h"
#include "files/TransferRows.h"
#include "panel/PanelSupport.h"
#include "queue/RequestQueue.h"
#include "session/HeadCommand.h"
#include "ticklon/TransmitPacket.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "views/LinkManView.h"
#include "win/imagelist.h"
#include "win/path.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfc/ZylQorClient.h"
#include "zylfc/ZylToolBar.h"
#include "zylfclng/ZylFCLng.h"

using murmelo::kMailJobActivate;
using murmelo::kMailModule;
using murmelo::kMailShowNewMail;
using murmelo::panel::kLngToolBars;
using murmelo::panel::ModuleResourceScope;

namespace {

// Pixels of this grey in the status bitmaps become transparent when LoadPictures adds them to the
// masked image list.
constexpr COLORREF kStatusIconMask = RGB(0xC0, 0xC0, 0xC0);
constexpr UINT kStatusIconListFlags = ILC_MASK | ILC_COLOR8;
constexpr DWORD kInfoEditorStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;

// The texts of the editor's font.
constexpr int kInfoFontHeight = 12;
constexpr int kInfoFontWeight = 400;
constexpr BYTE kInfoFontCharSet = 1;
constexpr BYTE kInfoFontQuality = 2;
constexpr BYTE kInfoFontPitchAndFamily = 2;

constexpr char kPanelToolBarName[] = "Kiv工具条";

// The archive ids whose tabs the host shows after the labels are set (the host's meaning).
constexpr int kHostArchiveIds[] = {11, 13, 12};

// Every timer the panel's handlers may run.
constexpr UINT_PTR kPanelTimers[] = {1002, 1004, 1007, 1003, 1006, 1008, 1010, 1011, 1012, 1013};

// The relay closes itself on this command.
constexpr char kRelayCloseText[] = "关闭";

}  // namespace

IMPLEMENT_DYNCREATE(CKivCtrlView, CZylArchivesView)

BEGIN_MESSAGE_MAP(CKivCtrlView, CZylArchivesView)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_COPYDATA()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_MESSAGE(WM_QOR_RESPONSE, &CKivCtrlView::OnAsyncAnswer)
ON_MESSAGE(CKivCtrlView::kMsgStatusClick, &CKivCtrlView::OnStatusClick)
ON_MESSAGE(CKivCtrlView::kMsgUserRequest, &CKivCtrlView::OnUserRequest)
ON_MESSAGE(CKivCtrlView::kMsgSetContactFace, &CKivCtrlView::OnSetContactFace)
ON_MESSAGE(kMsgRequestNotify, &CKivCtrlView::OnRequestFailed)
ON_MESSAGE(kMsgNextRequest, &CKivCtrlView::OnNextRequestMessage)
ON_MESSAGE(CKivCtrlView::kMsgAppLogin, &CKivCtrlView::OnAppLogin)
ON_MESSAGE(CKivCtrlView::kMsgRelayAnswer, &CKivCtrlView::OnRelayAnswer)
ON_WM_TIMER()
ON_MESSAGE(CKivCtrlView::kMsgOpenCurrentUser, &CKivCtrlView::OnOpenCurrentUser)
ON_MESSAGE(CKivCtrlView::kMsgIncomingMessage, &CKivCtrlView::OnIncomingMessage)
ON_MESSAGE(CKivCtrlView::kMsgHeadCmdEvent, &CKivCtrlView::OnHeadCmdEvent)
ON_MESSAGE(CKivCtrlView::kMsgModuleJob, &CKivCtrlView::OnModuleJob)
ON_MESSAGE(CKivCtrlView::kMsgOfflineMessageNotice, &CKivCtrlView::OnOfflineMessageNotice)
ON_MESSAGE(CKivCtrlView::kMsgLoginDone, &CKivCtrlView::OnLoginDone)
ON_MESSAGE(CKivCtrlView::kMsgRestoreContactCopy, &CKivCtrlView::OnRestoreContactCopy)
ON_MESSAGE(CKivCtrlView::kMsgRequestGroupTree, &CKivCtrlView::OnRequestGroupTree)
ON_MESSAGE(CKivCtrlView::kMsgGroupUsersArrived, &CKivCtrlView::OnGroupUsersArrived)
ON_MESSAGE(CKivCtrlView::kMsgPlaceContact, &CKivCtrlView::OnPlaceContact)
ON_MESSAGE(CKivCtrlView::kMsgPresenceShown, &CKivCtrlView::OnPresenceShown)
ON_MESSAGE(CKivCtrlView::kMsgQueryGroupUsers, &CKivCtrlView::OnQueryGroupUsers)
ON_MESSAGE(CKivCtrlView::kMsgSendMarqueeBySvr, &CKivCtrlView::OnSendMarqueeBySvr)
ON_MESSAGE(CKivCtrlView::kMsgShowContact, &CKivCtrlView::OnShowContact)
ON_MESSAGE(CKivCtrlView::kMsgReceiveOffer, &CKivCtrlView::OnReceiveOffer)
ON_COMMAND(CKivCtrlView::kCmdToggleBlocked, &CKivCtrlView::OnToggleBlocked)
ON_COMMAND(CKivCtrlView::kCmdRenameGroup, &CKivCtrlView::OnRenameGroup)
ON_COMMAND(CKivCtrlView::kCmdAutoReplyEditor, &CKivCtrlView::OnReplyEditor)
ON_COMMAND(CKivCtrlView::kCmdQuickReplyEditor, &CKivCtrlView::OnReplyEditor)
ON_COMMAND(CKivCtrlView::kCmdPersonalSettings, &CKivCtrlView::OnPersonalSettings)
ON_COMMAND(CKivCtrlView::kCmdOpenConversation, &CKivCtrlView::OnOpenConversation)
ON_COMMAND(CKivCtrlView::kCmdUserInfo, &CKivCtrlView::OnUserInfo)
ON_COMMAND(CKivCtrlView::kCmdWriteMail, &CKivCtrlView::OnSendMail)
ON_COMMAND(CKivCtrlView::kCmdMarquee, &CKivCtrlView::OnSendMarquee)
ON_COMMAND(CKivCtrlView::kCmdCleanFiles, &CKivCtrlView::OnCleanUserFiles)
ON_COMMAND(CKivCtrlView::kCmdHistoryView, &CKivCtrlView::OnHistoryView)
ON_COMMAND(CKivCtrlView::kCmdRefuseScreenView, &CKivCtrlView::OnRefuseScreenView)
ON_COMMAND(CKivCtrlView::kCmdSmallIcons, &CKivCtrlView::OnSmallIcons)
ON_COMMAND(CKivCtrlView::kCmdLargeIcons, &CKivCtrlView::OnLargeIcons)
ON_COMMAND(CKivCtrlView::kCmdGoOnline, &CKivCtrlView::OnGoOnline)
ON_COMMAND(CKivCtrlView::kCmdMail, &CKivCtrlView::OnMailButton)
ON_COMMAND(CKivCtrlView::kCmdOnlineOnly, &CKivCtrlView::OnToggleOnlineOnly)
ON_COMMAND(CKivCtrlView::kCmdAcceptScreenView, &CKivCtrlView::OnScreenSnapshot)
ON_COMMAND(CKivCtrlView::kCmdGoHidden, &CKivCtrlView::OnGoHidden)
ON_COMMAND(CKivCtrlView::kCmdGoOffline, &CKivCtrlView::OnGoOffline)
ON_COMMAND(CKivCtrlView::kCmdAutoReplyOff, &CKivCtrlView::OnAutoReplyOff)
ON_COMMAND_RANGE(CKivCtrlView::kCmdFirstAutoReply, CKivCtrlView::kCmdLastAutoReply, &CKivCtrlView::OnAutoReplyText)
ON_MESSAGE(CKivCtrlView::kMsgSaveGroup, &CKivCtrlView::OnSaveGroup)
ON_MESSAGE(CKivCtrlView::kMsgFindUser, &CKivCtrlView::OnFindUser)
ON_COMMAND(CKivCtrlView::kCmdRemoveFromGroup, &CKivCtrlView::OnRemoveFromGroup)
ON_COMMAND(CKivCtrlView::kCmdAddFriend, &CKivCtrlView::OnAddFriend)
// Commands of the panel's menus and buttons that do nothing (yet); taken here so they go no further.
ON_COMMAND(CKivCtrlView::kCmdAddGroup, &CKivCtrlView::OnNoEffect)
ON_COMMAND(3521, &CKivCtrlView::OnNoEffect)
ON_COMMAND(3537, &CKivCtrlView::OnNoEffect)
ON_COMMAND(3539, &CKivCtrlView::OnNoEffect)
ON_COMMAND(42820, &CKivCtrlView::OnNoEffect)
ON_COMMAND(42949, &CKivCtrlView::OnNoEffect)
ON_COMMAND(42950, &CKivCtrlView::OnNoEffect)
END_MESSAGE_MAP()

CKivCtrlView::CKivCtrlView() {
  // A positive height asks for the height of the whole character cell, not of the letters alone.
  m_fontInfo.CreateFont(kInfoFontHeight, 0, 0, 0, kInfoFontWeight, FALSE, FALSE, FALSE, kInfoFontCharSet, 0, 0,
                        kInfoFontQuality, kInfoFontPitchAndFamily, "MS Sans Serif");
}

// The order is window, network slots, icons. OnDestroy clears the slots as well, but it does not
// run for a panel whose window was never made, so the destructor does it again.
CKivCtrlView::~CKivCtrlView() {
  // Destroyed here, while this class still hears WM_DESTROY: the relay is always told to close.
  DestroyWindow();
  // No slot may run once the panel's parts are gone.
  SetNetFrameQQToNull();
  // A slot is null when its bitmap could not be loaded, so each is tested before it is destroyed.
  for (HICON icon : m_hStatusIcons)
    if (icon) ::DestroyIcon(icon);
}

// ---- Creation ------------------------------------------------------------------------------------------------

int CKivCtrlView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CZylArchivesView::OnCreate(lpCreateStruct) == -1) return -1;
  LoadPictures();
  ModifyStyle(WS_BORDER, 0);
  // Returning -1 makes the window's creation fail. Only a missing user list leads to that here;
  // missing pictures, transfer tabs or tool bar leave a panel that still works.
  if (!AddTabs()) return -1;
  CreateInfoEditor();
  CreateToolBar();
  ResetOwnRecord();
  // Fires once a minute. The timer's id is in kPanelTimers, which OnDestroy and LeaveForNextUser
  // use to stop it.
  SetTimer(kTimerSendPackets, kSendPacketsMs);
  return 0;
}

// Fills m_hStatusIcons through a temporary masked image list. Extracted icons do not depend on
// that list, so they outlive it and belong to the panel until its destructor destroys them. A
// bitmap that fails to load costs only its own icon.
void CKivCtrlView::LoadPictures() {
  const ModuleResourceScope resources;
  m_bmpHead.LoadBitmap(murmelo::kBitmapHeaderBands);
  CImageList list;
  constexpr int kSize = murmelo::kStatusIconSize;
  if (!list.Create(kSize, kSize, kStatusIconListFlags, static_cast<int>(m_hStatusIcons.size()), 0)) return;
  for (std::size_t i = 0; i < m_hStatusIcons.size(); ++i) {
    CBitmap bitmap;
    if (!bitmap.LoadBitmap(murmelo::kBitmapStatusIcons[i])) continue;
    // The image number can fall behind i after a skipped bitmap: if bitmap 1 is missing, bitmap 2
    // becomes image 1, yet its icon must go to slot 2. Hence the icon is extracted by image and
    // stored by i.
    const int image = list.Add(&bitmap, kStatusIconMask);
    if (image >= 0) m_hStatusIcons[i] = list.ExtractIcon(image);
  }
}

// Makes the tabs first and then labels their groups. False comes back only without the user list.
// The send tab is tried only after the receive tab was made, so either file pointer may stay null
// and later code tests both.
bool CKivCtrlView::AddTabs() {
  // The cast relies on the runtime class passed here: the window made from it is a CLinkManView.
  m_pUserList = static_cast<CLinkManView*>(
      AddArchivesWnd("联系人名单", "用户列表", murmelo::kIconUserList, kUserListTab, RUNTIME_CLASS(CLinkManView), 0));
  if (!m_pUserList) return false;
  m_pUserList->ModifyStyle(WS_BORDER, 0);
  m_pWndRecv = AddArchivesWnd("接收", "文件收发", murmelo::kIconFileTransfer, kReceiveTab,
                              RUNTIME_CLASS(CZylWndFileDataList), 0);
  if (m_pWndRecv)
    m_pWndSend = AddArchivesWnd("发送", "文件收发", murmelo::kIconFileTransfer, kSendTab,
                                RUNTIME_CLASS(CZylWndFileDataList), 0);
  SetArchivesLabel("用户列表", murmelo::kIconUserList, "联系人", "我的好友");
  SetArchivesLabel("营业部列表", murmelo::kIconBranchList, "营业部", "营业部成员");
  SetArchivesLabel("文件收发", murmelo::kIconFileTransfer, "文件", "通过即时交流收发的文件");
  for (int id : kHostArchiveIds) ShowArchivesWnd(id, 0, 0);
  for (CWnd* fileList : {m_pWndRecv, m_pWndSend})
    if (fileList) ShowArchivesWnd(fileList, 0, 0);
  return true;
}

void CKivCtrlView::CreateInfoEditor() {
  // Created with no size. CalcArchivesViewsRect gives the editor its place over the information
  // line, and only while it is visible.
  m_editInfo.Create(kInfoEditorStyle, CRect(0, 0, 0, 0), this, kInfoEditorId);
  // The limit binds what the user types or pastes; text set by code is not cut by it.
  m_editInfo.LimitText(kInfoEditorLimit);
  m_editInfo.SetFont(&m_fontInfo);
  m_editInfo.ShowWindow(SW_HIDE);
}

// Loads the bar, then sets texts, docking and visibility. When loading fails m_pToolBar stays
// null, which OnActiveArchivesWnd checks before it touches a button.
void CKivCtrlView::CreateToolBar() {
  const ModuleResourceScope resources;
  m_pToolBar = LoadToolBar(murmelo::kBitmapToolBar, murmelo::kToolBarTransparent, murmelo::kToolBarButtons.data(),
                           static_cast<int>(murmelo::kToolBarButtons.size()), murmelo::kToolBarImageSize,
                           murmelo::kToolBarImageSize, kPanelToolBarName, this, this);
  if (!m_pToolBar) return;
  // The Chinese texts serve as keys: GetLngText looks each one up in the tool-bar group for the
  // current label and tip.
  const struct {
    UINT id;
    const char* text;
    const char* tip;
  } kTexts[] = {{kCmdAddToGroup, "添加", "把一些成员组合成一个组用于发送消息、聊天"},
                {42917, "大厅", "转到大厅"},
                {kCmdMail, "邮箱", "转到电子邮箱"},
                {3539, "发送", "发送广播消息"},
                {3537, "查阅", "查看收到的消息"}};
  for (const auto& button : kTexts)
    m_pToolBar->SetButtonText(button.id, GetLngText(kLngToolBars, 0, button.text), "",
                              GetLngText(kLngToolBars, 0, button.tip), 0);
  m_pToolBar->EnableButton(3539, FALSE);
  m_pToolBar->EnableDocking(1);
  m_pToolBar->SetToolBarAlign(kZylSideTop);
  m_pToolBar->ShowToolBar(TRUE);
  // Of the five buttons given texts above, only the mail button stays visible. kCmdAddToGroup
  // returns through OnActiveArchivesWnd while its archive is active. The u suffixes give all the
  // elements one type, which the braced list needs.
  for (UINT hidden : {kCmdAddToGroup, 42795u, 3537u, 3539u, 42917u}) m_pToolBar->ShowToolBarButton(hidden, FALSE);
  m_pToolBar->EnableShowTextInfo(kZylToolTextRight);
}

// Runs at creation and again between two users. The status is set explicitly after the record is
// cleared, and only the membership bit of m_nRefGroupFlags is dropped; its other bits keep their
// values.
void CKivCtrlView::ResetOwnRecord() {
  m_myInfo = DIRode{};
  m_myInfo.nStatus = kFriendOffline;
  m_myEdit = DIRode{};
  m_strBelongGroupID.Empty();
  m_strTsWorkroomID.Empty();
  m_nRefGroupFlags &= ~kRefGroupMember;
}

// ---- Layout ----------------------------------------------------------------------------------------------------

void CKivCtrlView::CalcArchivesViewsRect(RECT& rect) {
  m_rcHead = rect;
  // Cuts the header strip off the top of rect and leaves the rest to the tabs. With a 45-pixel
  // strip, a rect from 0 to 400 gives a header of 0 to 45 and tabs from 45 to 400; a rect only 30
  // high gives a header of 30 and tabs of no height.
  m_rcHead.bottom = std::min<LONG>(rect.bottom, rect.top + murmelo::kHeaderBandHeight);
  rect.top = m_rcHead.bottom;
  if (!m_editInfo.GetSafeHwnd() || !m_editInfo.IsWindowVisible()) return;
  // Keeps the editor 4 pixels inside the strip's right edge: with the strip ending at 200 and the
  // text frame at 210, the editor ends at 196.
  const LONG right = std::min(m_rcInfoText.right, m_rcHead.right - 4);
  m_editInfo.SetWindowPos(&CWnd::wndTop, m_rcInfoText.left, m_rcInfoText.top, right - m_rcInfoText.left,
                          m_rcInfoText.bottom - m_rcInfoText.top, SWP_SHOWWINDOW);
}

void CKivCtrlView::OnActiveArchivesWnd(CWnd* wnd) {
  // The button shows only while archive kGroupArchive is active; a null window hides it too.
  if (m_pToolBar) m_pToolBar->ShowToolBarButton(kCmdAddToGroup, wnd && wnd->GetDlgCtrlID() == kGroupArchive);
}

// ---- Relay answers and commands ------------------------------------------------------------------------------

BOOL CKivCtrlView::OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct) {
  // The sender's data is valid only while WM_COPYDATA is being handled, so the answer has to be
  // copied before it can be dealt with later.
  PostRelayAnswerCopy(*this, pCopyDataStruct);
  return CZylArchivesView::OnCopyData(pWnd, pCopyDataStruct);
}

void CKivCtrlView::OnSmallIcons() { m_bLargeIcons = 0; }

void CKivCtrlView::OnLargeIcons() { m_bLargeIcons = 1; }

void CKivCtrlView::OnMailButton() {
  GetResourceData(kMailModule, kMailShowNewMail, kMailJobActivate, 0, nullptr, 0, nullptr);
}

void CKivCtrlView::OnNoEffect() {}

// ---- Destruction ---------------------------------------------------------------------------------------------

void CKivCtrlView::OnDestroy() {
  // Comes first because the command names this window as its sender, and the handle is still valid
  // here.
  TellRelayToClose();
  // The network must not call the slots of a panel without a window.
  SetNetFrameQQToNull();
  // Stopping a timer that is not running does no harm, so the whole list is walked without
  // tracking which ones run.
  for (UINT_PTR timer : kPanelTimers) KillTimer(timer);
  // Queued answers carry heap copies that their handler would free. Once the window is gone no
  // handler runs for them, so they are dropped here.
  DropQueuedRelayAnswers(*this);
  m_fontInfo.DeleteObject();
  CZylArchivesView::OnDestroy();
}

// The order matters. The network is left before the posted messages are collected, so that no new
// ones follow them. They are then written to the history while the user's settings still stand,
// and ForgetPanelSettings comes after everything that needs those settings. The dock views are
// cleared last, when the data they show is already gone.
void CKivCtrlView::LeaveForNextUser() {
  CloseConversations();
  for (UINT_PTR timer : kPanelTimers) KillTimer(timer);
  m_requests.Clear();
  LeaveNetwork();
  TakeQueuedMessages();
  KeepWaitingMessages();  // what came since the sign-off
  ClearContacts();
  for (CWnd* tab : {m_pWndRecv, m_pWndSend})
    if (CZylWndFileDataList* list = murmelo::TransferList(tab)) list->ClearForNextUser();
  ForgetPanelSettings();  // the lists above are kept in his folders
  ResetOwnRecord();
  ClearDockViewsForNextUser();
}

void CKivCtrlView::ClearDockViewsForNextUser() {
  // Sent, not posted, so the list has been rebuilt from the emptied contacts before this call
  // returns.
  if (m_pUserList) m_pUserList->SendMessage(kMsgRebuildRecent);
  CZylQorQQResource* resource = CZylQorQQResource::GetResource();
  if (!resource) return;
  if (CZylLocMsgManagerBaseView* history = resource->GetLocMsgManagerDisplay(0)) history->ClearForNextUser();
}

// Empties the window's queue of incoming messages without running their handler, so that no
// conversation opens for a user who is leaving.
void CKivCtrlView::TakeQueuedMessages() {
  MSG posted;
  // Messages come out oldest first and are added at the tail, so the waiting list keeps their
  // order of arrival.
  while (::PeekMessageA(&posted, GetSafeHwnd(), kMsgIncomingMessage, kMsgIncomingMessage, PM_REMOVE)) {
    auto* message = reinterpret_cast<QQMsg*>(posted.wParam);
    // Each posted pointer owns its message. It either passes to the waiting list or is deleted
    // here; a friend acceptance is not kept for the history, and deleting a null pointer does
    // nothing.
    if (message && message->nType != murmelo::kMessageFriendAccepted)
      m_lstWaiting.AddTail(message);
    else
      delete message;
  }
}

void CKivCtrlView::LeaveNetwork() {
  SetNetFrameQQToNull();
  // The address and status change before ApplyStatus, which then shows the offline state. Its
  // argument 0 means that no status request is queued for the server.
  m_myInfo.strNetAddress.Empty();
  m_myInfo.nStatus = DIRode::kOffline;
  ApplyStatus(0);
}

void CKivCtrlView::TellRelayToClose() {
  // The size of the text includes its terminating zero: a text of n bytes makes a packet of
  // kTransmitHeaderSize + n + 1 bytes, and the copy below writes exactly the part after the
  // header.
  constexpr int kTotal = static_cast<int>(sizeof kRelayCloseText) + kTransmitHeaderSize;
  BYTE* packet = MakeTransmitPacket(TransmitCommand::kCmdClose, kTotal, 1);
  std::memcpy(packet + kTransmitHeaderSize, kRelayCloseText, sizeof kRelayCloseText);
  CZylQorQQBaseFunction::SendCopyDataMsg(packet, kTotal, m_hWnd, static_cast<int>(ServiceType::Mail), "");
}

// ---- Custom faces --------------------------------------------------------------------------------------------

int CKivCtrlView::MakeFaceVariant(const CString& path, int mode, int index, int replace) {
  // Only 1 and 2 are cast to the enumeration. Any other mode, such as 0 or 7, becomes Unchanged,
  // so no undefined variant is passed on.
  const auto variant = mode == 1 || mode == 2 ? static_cast<murmelo::FaceVariant>(mode) : murmelo::FaceVariant::Unchanged;
  return murmelo::MakeFaceVariant(path, variant, index, replace != 0) ? 1 : 0;
}

void CKivCtrlView::ReloadFaceImages(int index, const CString& userId) {
  // The user id may come from a peer: it must not lead the path out of the users' folder.
  const CString route = CZylDataChannelCtrl::GetQorID();
  if (!win::IsPlainFileName(route.GetString()) || !win::IsPlainFileName(userId.GetString())) return;
  CString path;
  // Uses the same route and user id that were tested above. For route 12 and user 345 the path
  // ends in \12\345\face1.bmp.
  path.Format("%s\\%s\\%s\\face1.bmp", CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoUsersData),
              route.GetString(), userId.GetString());
  murmelo::ReloadFaceImages(index, path);
}
