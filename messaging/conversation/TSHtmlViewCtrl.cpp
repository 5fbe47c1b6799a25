#include "conversation/TSHtmlViewCtrl.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <string>

#include "conversation/AppLinks.h"
#include "conversation/ChatView.h"
#include "conversation/InsertRecordDlg.h"
#include "conversation/ReceivedPage.h"
#include "conversation/WndViewMsg.h"
#include "core/LocalFiles.h"
#include "core/NeighbourModules.h"
#include "core/TextGroups.h"
#include "core/Texts.h"
#include "db/KivDBSchema.h"
#include "files/TransferRows.h"
#include "panel/KivCtrlView.h"
#include "session/DisplayLock.h"
#include "session/KivNetSession.h"
#include "ticklon/HtmlCleaner.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "win/clock.h"
#include "win/filedialog.h"
#include "win/gbk.h"
#include "win/menu.h"
#include "win/msgbox.h"
#include "win/path.h"
#include "win/shell.h"
#include "win/textfield.h"
#include "zylfc/ZylResource.h"
#include "zylfclng/ZylFCLng.h"

using murmelo::AppendMenuItem;
using murmelo::FileExists;
using murmelo::Html;
using murmelo::kReceivedFilesFolder;
using murmelo::LocalTimeText;
using murmelo::MenuText;
using murmelo::PageText;
using murmelo::Word;

namespace {

// Session option: received files go to the user folder's received-files folder.
constexpr DWORD kOptionReceiveToUserFolder = 0x20000;
// The most numbered names tried for a received file before the link is refused.
constexpr int kMaxNumberedNames = 9999;

constexpr char kDeleteFormOpening[] = "<form action=\"\" method=\"POST\" name=\"HisDelete\">";
constexpr char kDeleteFormClosing[] = "</form>";
constexpr char kCheckBox[] = "<input type=checkbox name=HisDel_%d>";
constexpr char kEmptySelection[] = "<FONT face=宋体></FONT>";
constexpr char kFinishedTransfer[] = "Over";

CString Formatted(LPCSTR format, auto... values) {
  CString text;
  text.Format(format, values...);
  return text;
}

// Seconds since 1970 as local "%Y-%m-%d %H:%M:%S"; empty when the time has no local date.

// A stored or received text as the page may show it: the library's cleaner keeps only the markup the
// system's own editor and renderer write.
CString CleanRecordText(const CString& text) {
  return ticklon::CleanPeerHtml(std::string_view(text.GetString(), text.GetLength())).c_str();
}

std::optional<int> WholeNumber(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The first name of the folder that is free: the name itself, then "stem(1).ext", "stem(2).ext" ...  Empty
// when every number tried is taken.
CString FreeFileName(const CString& folder, const std::string& name) {
  if (!FileExists(folder + name.c_str())) return folder + name.c_str();
  const std::size_t dot = name.rfind('.');
  const std::string stem = name.substr(0, dot == 0 ? std::string::npos : dot);
  const std::string extension = dot == 0 || dot == std::string::npos ? std::string() : name.substr(dot);
  for (int number = 1; number <= kMaxNumberedNames; ++number) {
    const CString candidate = folder + (stem + "(" + std::to_string(number) + ")" + extension).c_str();
    if (!FileExists(candidate)) return candidate;
  }
  return {};
}

// A menu item whose text comes from the language group of menus.

// The button states of a history page: after reading a full page (kHistoryPageSize records) or fewer.
struct ButtonRow {
  int direction;
  CTSHtmlViewCtrl::HistoryButtons full;
  CTSHtmlViewCtrl::HistoryButtons partial;
};
constexpr ButtonRow kHistoryButtonTable[] = {
    {CTSHtmlViewCtrl::kFirstPage, {false, true, true}, {false, false, false}},
    {CTSHtmlViewCtrl::kNextPage, {true, true, true}, {true, false, false}},
    {CTSHtmlViewCtrl::kLastPage, {true, false, false}, {false, false, false}},
    {CTSHtmlViewCtrl::kPreviousPage, {true, true, true}, {false, true, true}},
};

}  // namespace

IMPLEMENT_DYNCREATE(CTSHtmlViewCtrl, CTicklonHtmlViewCtrl)

BEGIN_MESSAGE_MAP(CTSHtmlViewCtrl, CTicklonHtmlViewCtrl)
ON_COMMAND(kCmdSaveQuickReply, &CTSHtmlViewCtrl::OnSaveQuickReply)
ON_COMMAND(kCmdChatWithUser, &CTSHtmlViewCtrl::OnChatWithUser)
ON_COMMAND(kCmdAddUserToTree, &CTSHtmlViewCtrl::OnAddUserToTree)
ON_COMMAND(kCmdMailToUser, &CTSHtmlViewCtrl::OnMailToUser)
ON_COMMAND(kCmdMailByZylmar, &CTSHtmlViewCtrl::OnMailByZylmar)
ON_COMMAND(kCmdMailBySystem, &CTSHtmlViewCtrl::OnMailBySystem)
ON_MESSAGE(kMsgOpenDocument, &CTSHtmlViewCtrl::OnOpenDocument)
END_MESSAGE_MAP()

CTSHtmlViewCtrl::CTSHtmlViewCtrl() = default;

CTSHtmlViewCtrl::~CTSHtmlViewCtrl() = default;

// ---- Link commands ---------------------------------------------------------------------------------------

const std::vector<CTSHtmlViewCtrl::LinkCommand>& CTSHtmlViewCtrl::LinkCommands() {
  static const std::vector<LinkCommand> commands = {
      {"qqscr", &CTSHtmlViewCtrl::OnScreenLinkCommand},  {"hfile", &CTSHtmlViewCtrl::OnFileLink},
      {"hpage", &CTSHtmlViewCtrl::OnPageLink},           {"histy", &CTSHtmlViewCtrl::OnHistoryLink},
      {"delhy", &CTSHtmlViewCtrl::OnDeleteHistoryLink},  {"tophy", &CTSHtmlViewCtrl::OnDirectoryLink},
      {"htype", &CTSHtmlViewCtrl::OnMailTypeLink},       {"hcopy", &CTSHtmlViewCtrl::OnTransferItemLink},
  };
  return commands;
}

void CTSHtmlViewCtrl::OnAppCmd(LPCSTR command) {
  if (const auto link = murmelo::ParseAppLink(command ? command : "")) {
    const auto& commands = LinkCommands();
    const auto entry = std::ranges::find(commands, link->name, &LinkCommand::name);
    if (entry != commands.end()) (this->*entry->handler)(*link);
    if (link->idForm) OpenUserMenuOfLink(*link);
  }
  CTicklonHtmlViewCtrl::OnAppCmd(command);
}

void CTSHtmlViewCtrl::OnScreenLinkCommand(const murmelo::AppLink& link) { OnScreenLink(link.argument.c_str()); }

void CTSHtmlViewCtrl::OnFileLink(const murmelo::AppLink& link) {
  if (link.idForm) AskLinkedFile(link.argument.c_str(), link.userId.c_str());
}

void CTSHtmlViewCtrl::OnPageLink(const murmelo::AppLink& link) {
  const auto direction = WholeNumber(link.argument);
  if (direction && *direction >= kPreviousPage && *direction <= kLastPage) ShowHistoryPage(*direction);
}

void CTSHtmlViewCtrl::OnHistoryLink(const murmelo::AppLink& link) {
  if (link.argument == "all") {
    if (auto* chat = static_cast<CZylChatView*>(FindParentOfClass(this, RUNTIME_CLASS(CZylChatView))))
      chat->OnToggleHistory();
    return;
  }
  CTSHistoryHost* host = HistoryHost();
  if (host && murmelo::IsValidPeerId(link.argument.c_str())) host->ShowUserHistory(link.argument.c_str());
}

void CTSHtmlViewCtrl::OnDeleteHistoryLink(const murmelo::AppLink& link) {
  const CString question = Word("是否删除") + link.argument.c_str() + Word("历史记录？");
  if (::MessageBoxA(GetSafeHwnd(), question, Word("提示"), MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return;
  SetHtmlStr(PageText("<p><font color = red>系统提示：</font>目前无删除历史记录操作！</p>"));
}

void CTSHtmlViewCtrl::OnDirectoryLink(const murmelo::AppLink&) {
  if (CTSHistoryHost* host = HistoryHost()) host->ShowUserDirectory();
}

void CTSHtmlViewCtrl::OnMailTypeLink(const murmelo::AppLink& link) {
  constexpr int kShowMailbox = 2;
  if (WholeNumber(link.argument) == kShowMailbox)
    CZylDataChannelCtrl::GetResourceData(murmelo::kMailModule, murmelo::kMailShowNewMail, 0, 0, nullptr, 0, nullptr);
}

void CTSHtmlViewCtrl::OnTransferItemLink(const murmelo::AppLink& link) {
  const std::string_view argument = link.argument;
  const std::size_t colon = argument.find(':');
  const std::optional<int> item = colon == std::string_view::npos ? 0 : WholeNumber(argument.substr(colon + 1));
  if (item) OnFileLinkCommand(std::string(argument.substr(0, colon)).c_str(), *item);
}

void CTSHtmlViewCtrl::OpenUserMenuOfLink(const murmelo::AppLink& link) {
  const std::string userId = murmelo::UserInfoLinkId(link.argument);
  if (!userId.empty() && !IsOwnUser(userId.c_str())) ShowUserMenu(userId.c_str());
}

bool CTSHtmlViewCtrl::IsOwnUser(LPCSTR userId) {
  CQQDisplayLock lock;
  return lock.Session() && lock.Session()->m_myInfo.strUserID == userId;
}

void CTSHtmlViewCtrl::OnScreenLink(LPCSTR argument) {
  const CString linkId = CString(argument ? argument : "").Left(8);
  const bool accept = linkId == "scracept";
  if (!accept && linkId != "scrclose") return;
  CQQDisplayLock lock;
  CKivNetSession* session = lock.Session();
  auto* chat = static_cast<CZylChatView*>(FindParentOfClass(this, RUNTIME_CLASS(CZylChatView)));
  const FRIEND_INFO* peer = session ? session->FindUser(GetContact(), 0) : nullptr;
  if (!chat || !peer) return;
  chat->SetScreenAccepted(FALSE);
  CString status;
  CString message;
  if (!accept) {
    status = PageText("取消了");
    message = Formatted("<p><font color=#FF0000>%s%s</p>",
                        PageText("系统提示：</font>您已经取消了屏幕发送的请求").GetString(),
                        Html(peer->strNickname).GetString());
    ReplaceHtmlByID("scracept", "");
    if (!peer->strNetAddress.IsEmpty()) session->sendqqcmd(peer->strNetAddress, 26, 0);
  } else if (!peer->strNetAddress.IsEmpty()) {
    status = PageText("接受了");
    ReplaceHtmlByID("scrclose", "");
    session->sendqqcmd(peer->strNetAddress, 25, 0);
    chat->SetScreenAccepted(TRUE);
  } else {
    message = PageText("<p><font color=#FF0000>系统提示：</font>对方不在线无法响应请求</p>");
  }
  ShowScreenPane(*chat, chat->IsScreenAccepted());
  ReplaceHtmlByID(linkId, status);
  if (!message.IsEmpty()) InsertHtmlStr(message);
}

void CTSHtmlViewCtrl::ShowScreenPane(CZylChatView& chat, BOOL show) {
  CWnd& pane = chat.GetScreenPane();
  if (!pane.GetSafeHwnd()) return;
  pane.ShowWindow(show ? SW_SHOW : SW_HIDE);
  chat.Reflash(0);
}

std::optional<CString> CTSHtmlViewCtrl::LocalTargetOf(const CString& peerPath, const CKivNetSession& session) const {
  const std::string name = murmelo::LinkedFileName(std::string_view(peerPath.GetString(), peerPath.GetLength()));
  if (name.empty()) return std::nullopt;
  if ((session.m_nOptionBits & kOptionReceiveToUserFolder) == 0 || m_strUserFolder.IsEmpty()) return CString();
  CString target = FreeFileName(m_strUserFolder + kReceivedFilesFolder, name);
  if (target.IsEmpty()) return std::nullopt;
  return target;
}

void CTSHtmlViewCtrl::AskLinkedFile(LPCSTR peerPath, LPCSTR linkUserId) {
  CQQDisplayLock lock;
  CKivNetSession* session = lock.Session();
  if (!session || !peerPath || !linkUserId || session->m_myInfo.strUserID != linkUserId) return;
  const FRIEND_INFO* peer = session->FindUser(GetContact(), 0);
  if (!peer || peer->strNetAddress.IsEmpty()) return;
  if (const auto target = LocalTargetOf(peerPath, *session))
    session->askFile(peer->strNetAddress, peer->strAccount, peerPath, *target);
}

// ---- Transfer items of the received-message window --------------------------------------------------------

FILE_COPY_ITEM* CTSHtmlViewCtrl::TransferItem(int item) {
  auto* window = static_cast<CZylWndViewMsg*>(FindParentOfClass(this, RUNTIME_CLASS(CZylWndViewMsg)));
  return window ? window->GetFileCopyItem(item) : nullptr;
}

void CTSHtmlViewCtrl::OnFileLinkCommand(LPCSTR operation, int item) {
  const CString op = operation ? operation : "";
  FILE_COPY_ITEM* transfer = TransferItem(item);
  if (!transfer) return;
  const std::string name = murmelo::LinkedFileName(
      std::string_view(transfer->strPeerPath.GetString(), transfer->strPeerPath.GetLength()));
  if (name.empty()) return;
  if (op == "f_cancel") {
    // Asked before the display lock is taken: the network's threads wait for it while the box is up.
    const bool confirmed = ::MessageBoxA(GetSafeHwnd(), Word("您是否要中止此处文件传输"), Word("Kiv提示"),
                                         MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
    if (confirmed) CancelTransfer(*transfer, name.c_str(), item);
  } else if (op == "f_accept") {
    if (!AcceptTransfer(*transfer, std::nullopt)) return;
  } else if (op == "f_savoth") {
    const std::optional<CString> chosen = AskSavePath(name.c_str());
    if (!chosen || !AcceptTransfer(*transfer, chosen)) return;
  } else if (op == "f_myopen") {
    OpenReceivedFile(*transfer);
  } else {
    return;
  }
  ResetTransferLinks(item);
}

void CTSHtmlViewCtrl::CancelTransfer(FILE_COPY_ITEM& transfer, const CString& fileName, int item) {
  CQQDisplayLock lock;
  auto* panel = dynamic_cast<CKivCtrlView*>(lock.Session());
  const FRIEND_INFO* peer = panel ? panel->FindUser(GetContact(), 0) : nullptr;
  if (!peer) return;
  const bool sending = transfer.bOwn != 0;
  CZylWndFileDataList* list =
      murmelo::TransferList(panel->GetTransferTab(sending ? CKivCtrlView::kSendTab : CKivCtrlView::kReceiveTab));
  // A send row names its receiver by account, a receive row its sender by net address.
  const CString& rowPeer = sending ? peer->strAccount : peer->strNetAddress;
  const FILE_LIST_ITEM* running = nullptr;
  for (int index = 0; list && index < list->GetItemCount() && !running; ++index) {
    const FILE_LIST_ITEM* row = list->GetItemData(index);
    if (row->fProgress < 100 && win::GbkEqualsIgnoreCase(win::FieldText(row->szFileName), fileName.GetString()) &&
        win::FieldText(row->szPeer) == rowPeer.GetString())
      running = row;
  }
  constexpr int kSendKind = 1;
  constexpr int kReceiveKind = 2;
  if (running) {
    panel->CancelSendFile(sending ? kSendKind : kReceiveKind, running->szLocalPath);
  } else if (!peer->strNetAddress.IsEmpty()) {
    panel->SendSystemMessage(peer->strNetAddress, fileName, sending ? 270 : 271);
  }
  const CString note = sending ? Formatted("<font color=red>%s“%s”%s</font>", PageText("已经取消了文件").GetString(),
                                           Html(fileName).GetString(), PageText("的发送").GetString())
                               : Formatted("<font color=red>%s%s%s</font>", PageText("已经取消了文件").GetString(),
                                           Html(fileName).GetString(), PageText("的接收").GetString());
  ReplaceHtmlByID(murmelo::FileCopyElementId(murmelo::kCancelLink, item), note);
}

bool CTSHtmlViewCtrl::AcceptTransfer(FILE_COPY_ITEM& transfer, const std::optional<CString>& chosenPath) {
  CQQDisplayLock lock;
  CKivNetSession* session = lock.Session();
  const FRIEND_INFO* peer = session ? session->FindUser(GetContact(), 0) : nullptr;
  if (!peer) return false;
  const std::optional<CString> target = chosenPath ? chosenPath : LocalTargetOf(transfer.strPeerPath, *session);
  if (!target) return false;
  transfer.strLocalPath = *target;
  if (!peer->strNetAddress.IsEmpty())
    session->askFile(peer->strNetAddress, peer->strAccount, transfer.strPeerPath, transfer.strLocalPath);
  return true;
}

std::optional<CString> CTSHtmlViewCtrl::AskSavePath(const CString& fileName) {
  CFileDialog dialog(FALSE, "*.*", fileName, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, "*.*|*.*||", this);
  if (dialog.DoModal() != IDOK) return std::nullopt;
  return dialog.GetPathName();
}

void CTSHtmlViewCtrl::OpenReceivedFile(const FILE_COPY_ITEM& transfer) {
  CString nickname;
  {
    CQQDisplayLock lock;
    const FRIEND_INFO* peer = lock.Session() ? lock.Session()->FindUser(GetContact(), 0) : nullptr;
    if (!peer) return;
    nickname = peer->strNickname;
  }
  if (!transfer.strLocalPath.IsEmpty()) CZylResource::OpenZylFile(transfer.strLocalPath, nickname, 0);
}

void CTSHtmlViewCtrl::ResetTransferLinks(int item) {
  ReplaceHtmlByID(murmelo::FileCopyElementId(murmelo::kCancelLink, item),
                  Formatted("<a id=\"%s\" href=\"app:hcopy[f_cancel:%d]\">%s</a>",
                            murmelo::FileCopyElementId(murmelo::kCancelLink, item).GetString(), item,
                            PageText("取消").GetString()));
  ReplaceHtmlByID(murmelo::FileCopyElementId(murmelo::kAcceptLink, item), "");
  ReplaceHtmlByID(murmelo::FileCopyElementId(murmelo::kSaveAsLink, item), "");
}

void CTSHtmlViewCtrl::OnFileTransferDone(int progress, int item) {
  SetObjectProperty(murmelo::FileCopyElementId("DOcxFileCopy", item), ticklon::kFileCopyProgress, progress);
  constexpr int kComplete = 100;
  if (progress != kComplete) return;
  FILE_COPY_ITEM* transfer = TransferItem(item);
  if (!transfer || transfer->strPeerPath == kFinishedTransfer) return;
  CQQDisplayLock lock;
  CKivNetSession* session = lock.Session();
  if (!session || !session->FindUser(GetContact(), 0)) return;
  CString text;
  if (transfer->bOwn) {
    text = Formatted("%s：%s%s", PageText("文件").GetString(), Html(transfer->strPeerPath).GetString(),
                     PageText("已经发送完毕").GetString());
  } else {
    const CString& ownId = session->m_myInfo.strUserID;
    session->m_dbManager.ReplaceFileLink(
        GetContact(), Formatted("app:hfile(UserID:%s)[%s]", ownId.GetString(), transfer->strPeerPath.GetString()),
        Formatted("app:lfile(UserID:%s)[%s]", ownId.GetString(), transfer->strLocalPath.GetString()));
    text = Formatted("<a href=\"app:hcopy[f_myopen:%d]\">%s</a>", item, PageText("打开").GetString());
  }
  transfer->strPeerPath = kFinishedTransfer;
  ReplaceHtmlByID(murmelo::FileCopyElementId(murmelo::kCancelLink, item), text);
}

// ---- Menus -----------------------------------------------------------------------------------------------

void CTSHtmlViewCtrl::TrackMenu(CMenu& menu, CPoint point) {
  const UINT command = menu.TrackPopupMenu(TPM_RIGHTBUTTON | TPM_RETURNCMD, point.x, point.y, this);
  if (command >= static_cast<UINT>(kFirstIndexCommand) && command <= static_cast<UINT>(kLastIndexCommand))
    OnZylProcessor(static_cast<int>(command), 0);
  else if (command != 0)
    SendMessage(WM_COMMAND, command, 0);
}

CPoint CTSHtmlViewCtrl::CursorPoint() {
  POINT cursor{};
  ::GetCursorPos(&cursor);
  return CPoint(cursor.x, cursor.y);
}

void CTSHtmlViewCtrl::ShowUserMenu(LPCSTR userId) {
  {
    CQQDisplayLock lock;
    m_strMenuUser = userId ? userId : "";
  }
  CMenu menu;
  menu.CreatePopupMenu();
  AppendMenuItem(menu, kCmdChatWithUser, "Kiv聊天");
  AppendMenuItem(menu, kCmdMailToUser, "发送邮件");
  TrackMenu(menu, CursorPoint());
}

void CTSHtmlViewCtrl::OnMailCmd(LPCSTR address) {
  m_strMailTarget = address ? address : "";
  CMenu menu;
  menu.CreatePopupMenu();
  AppendMenuItem(menu, kCmdMailByZylmar, "Zylmar邮件发送");
  AppendMenuItem(menu, kCmdMailBySystem, "系统邮件发送");
  TrackMenu(menu, CursorPoint());
}

int CTSHtmlViewCtrl::OnDoElementProcessor(const HtmlElementInfo& element, CPoint point) {
  m_stockCodes.clear();
  m_strSelectionText.Empty();
  bool userItems = false;
  const CString selection = GetSelectionHtml();
  if (!selection.IsEmpty() && selection.CompareNoCase(kEmptySelection) != 0) {
    m_strSelectionText = selection;
    CollectStockCodes(selection);
  } else if (element.kind == "IMG") {
    return 0;
  } else if (element.kind == "A") {
    m_strSelectionText = element.outer.c_str();
    if (element.protocol == "app:") userItems = TakeAnchorLink(element.href);
  } else {
    return 1;
  }
  CMenu menu;
  menu.CreatePopupMenu();
  AppendSelectionItems(menu);
  AppendStockItems(menu);
  if (userItems) {
    menu.AppendMenu(MF_SEPARATOR);
    AppendMenuItem(menu, kCmdChatWithUser, "Kiv聊天");
    AppendMenuItem(menu, kCmdMailToUser, "发送邮件");
  }
  // While the menu is up the anchor is the selection, which the base's copy command takes; afterwards the
  // page has no selection again, as before the click.
  const bool anchorSelected = selection != m_strSelectionText;
  if (anchorSelected) SetSelectionHtml(m_strSelectionText);
  TrackMenu(menu, point);
  if (anchorSelected) ClearSelection();
  return 1;
}

bool CTSHtmlViewCtrl::TakeAnchorLink(const std::string& href) {
  constexpr std::string_view kScheme = "app:";
  if (std::string_view(href).starts_with("app:hcode")) {
    if (m_stockCodes.empty()) CollectStockCodes(href.c_str());
    return false;
  }
  const auto link = murmelo::ParseAppLink(std::string_view(href).substr(kScheme.size()));
  const std::string userId = link ? murmelo::UserInfoLinkId(link->argument) : std::string();
  if (userId.empty() || IsOwnUser(userId.c_str())) return false;
  CQQDisplayLock lock;
  m_strMenuUser = userId.c_str();
  return true;
}

void CTSHtmlViewCtrl::AppendSelectionItems(CMenu& menu) {
  if (m_strSelectionText.IsEmpty()) return;
  AppendMenuItem(menu, kCopyCommand, "复制(&C)");
  AppendMenuItem(menu, kCmdSaveQuickReply, "保存到快捷回复(&K)");
  menu.AppendMenu(MF_SEPARATOR);
  // Each size goes in at the top, so the sub-menu reads from the smallest down to the largest.
  static constexpr std::pair<UINT, LPCSTR> kSizes[] = {
      {kFontSizeLargest, "最大"}, {53001, "较大"}, {53002, "中"}, {53003, "较小"}, {kFontSizeSmallest, "最小"}};
  CMenu sizes;
  sizes.CreatePopupMenu();
  for (const auto& [id, text] : kSizes) sizes.InsertMenu(0, MF_BYPOSITION | MF_STRING, id, MenuText(text));
  menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sizes.Detach()), MenuText("文字大小"));
}

void CTSHtmlViewCtrl::AppendStockItems(CMenu& menu) {
  if (m_stockCodes.empty()) return;
  CMenu stocks;
  stocks.CreatePopupMenu();
  CZylDataChannelCtrl::GetResourceData(kIndexModule, kIndexFillMenu, reinterpret_cast<WPARAM>(&stocks), 1, nullptr,
                                       0, nullptr);
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(stocks.Detach()),
                  MenuText(m_stockCodes.size() == 1 ? "加入到自选品种" : "全部加入到自选品种"));
  menu.AppendMenu(MF_SEPARATOR);
  AppendMenuItem(menu, kCmdTrend, "走势");
  AppendMenuItem(menu, kCmdKLine, "K线图");
}

int CTSHtmlViewCtrl::CollectStockCodes(LPCSTR selection) {
  for (const murmelo::StockCodeLink& link : murmelo::FindStockCodeLinks(selection ? selection : "")) {
    STOCK_CODE_ENTRY& entry = m_stockCodes.emplace_back();
    win::CopyToField(entry.szCode, link.code);
    win::CopyToField(entry.szName, link.name);
  }
  return m_stockCodes.empty() ? 0 : 1;
}

int CTSHtmlViewCtrl::OnZylProcessor(int code, LPARAM) {
  if (code < kFirstIndexCommand || code > kLastIndexCommand) return 1;
  return CZylDataChannelCtrl::GetResourceData(kIndexModule, code, reinterpret_cast<WPARAM>(m_stockCodes.data()),
                                              static_cast<LPARAM>(m_stockCodes.size()), nullptr, 0, nullptr);
}

int CTSHtmlViewCtrl::OnDrag(CPoint) { return 0; }

// ---- Commands --------------------------------------------------------------------------------------------

// EnsureContact may ask the server in wait mode, which must not hold the display lock: the network's threads
// deliver under it meanwhile.  The session lives on this thread, so it stays while the lock is let go.
void CTSHtmlViewCtrl::OnChatWithUser() {
  CKivNetSession* session = nullptr;
  CString userId;
  {
    CQQDisplayLock lock;
    session = lock.Session();
    userId = m_strMenuUser;
  }
  if (session && !userId.IsEmpty()) session->EnsureContact(userId);
}

void CTSHtmlViewCtrl::OnAddUserToTree() {
  CQQDisplayLock lock;
  CKivNetSession* session = lock.Session();
  const FRIEND_INFO* row = session ? session->FindUser(m_strMenuUser, 0) : nullptr;
  if (!row) return;
  // AddUserToTree may replace the table the row lives in.
  const FRIEND_INFO user = *row;
  session->AddUserToTree(user.szUserID, user.strNetAddress, "我的好友", user.strNickname, user.strAccount, user.nFace,
                         0);
}

void CTSHtmlViewCtrl::OnMailToUser() { SendMailRequest(m_strMenuUser); }

void CTSHtmlViewCtrl::OnMailByZylmar() { SendMailRequest(m_strMailTarget); }

void CTSHtmlViewCtrl::SendMailRequest(const CString& recipient) {
  CZylDataChannelCtrl::GetResourceData(murmelo::kMailModule, murmelo::kMailCompose,
                                       reinterpret_cast<WPARAM>(&recipient), 0, nullptr, 0, nullptr);
}

void CTSHtmlViewCtrl::OnMailBySystem() {
  // The shell is handed the address as the one thing to open; it never becomes part of a command line.
  ::ShellExecuteA(GetSafeHwnd(), "open", "mailto:" + m_strMailTarget, nullptr, nullptr, SW_SHOWNORMAL);
}

LRESULT CTSHtmlViewCtrl::OnOpenDocument(WPARAM wParam, LPARAM lParam) {
  const std::unique_ptr<char[]> path(reinterpret_cast<char*>(wParam));
  const std::unique_ptr<char[]> title(reinterpret_cast<char*>(lParam));
  if (path && title) CZylResource::OpenZylFile(path.get(), title.get(), 0);
  return 1;
}

void CTSHtmlViewCtrl::OnSaveQuickReply() { SaveSelectionAsQuickReply(); }

void CTSHtmlViewCtrl::SaveSelectionAsQuickReply() {
  std::vector<QUICK_TYPE> categories;
  {
    CQQDisplayLock lock;
    if (const auto* panel = dynamic_cast<const CKivCtrlView*>(lock.Session())) categories = panel->m_quickTypes;
  }
  // The panel's categories are offered from the second one on; with none chosen the phrase goes to the first.
  CInsertRecordDlg dialog(this);
  dialog.m_nMode = CInsertRecordDlg::kAddRecord;
  dialog.m_strRecord = m_strSelectionText;
  for (std::size_t i = 1; i < categories.size(); ++i) dialog.m_lstPhrases.push_back(categories[i].strName);
  if (dialog.DoModal() != IDOK) return;
  const auto position = static_cast<std::size_t>(dialog.m_nSelectedIndex + 1);
  QUICK_INFO phrase;
  phrase.nTypeId = position < categories.size() ? categories[position].nTypeId : static_cast<int>(position);
  phrase.nTime = static_cast<int>(win::CurrentClock().TimeOfDay());
  phrase.strText = dialog.m_strRecord;
  CQQDisplayLock lock;
  if (lock.Session()) lock.Session()->m_dbManager.SaveQuickInfos({&phrase, 1}, true);
}

// ---- Rendering -------------------------------------------------------------------------------------------

CString CTSHtmlViewCtrl::RenderMessageRecords(std::span<const MSG_RECORD> records, BOOL append, BOOL withCheckboxes,
                                              BOOL plain) {
  const CString contact = GetContact();
  if (contact.IsEmpty()) return {};
  CQQDisplayLock lock;
  CKivNetSession* session = lock.Session();
  const FRIEND_INFO* peer = session ? session->FindUser(contact, 0) : nullptr;
  CString body;
  for (const MSG_RECORD& record : records) {
    CString line = withCheckboxes ? Formatted(kCheckBox, record.nId) : CString();
    if (plain) {
      CString text = record.strText;
      text.Replace("<hbeg>", "<font color = blue>");
      line = (withCheckboxes ? "<p>" + line : line) + CleanRecordText(text);
      body = append ? body + line + "<br>" : "<br>" + line + body;
    } else {
      line = ConversationLine(record, line, session, peer);
      body = append ? body + line : line + body;
    }
  }
  if (withCheckboxes && !records.empty()) body = kDeleteFormOpening + body + kDeleteFormClosing;
  return body;
}

CString CTSHtmlViewCtrl::ConversationLine(const MSG_RECORD& record, const CString& checkBox,
                                          const CKivNetSession* session, const FRIEND_INFO* peer) const {
  constexpr char kSentLink[] = "app:hfile(";
  CString text = CleanRecordText(record.strText);
  const bool withFileLink = text.Find(kSentLink) >= 0;
  CString name;
  CString opening;
  CString note;
  if (record.nMine) {
    name = session ? session->m_myInfo.strName : CString();
    if (name.IsEmpty() && session) name = session->m_myInfo.strAccount;
    opening = "<div class=mine>";
    if (withFileLink) {
      note = PageText("<font color=#FF0000>（已经发出了文件链接）</font>");
      text.Replace(kSentLink, "app:lfile(");
    }
  } else {
    name = peer ? (peer->strNickname.IsEmpty() ? peer->strAccount : peer->strNickname) : GetContact();
    opening = "<div class=other>";
    if (withFileLink) note = PageText("<font color=#FF0000>（同时向你发送了文件链接,请点击接收）</font>");
  }
  return Formatted("%s%s%s (%s):%s<p>%s</p></div>", opening.GetString(), checkBox.GetString(), Html(name).GetString(),
                   Html(LocalTimeText(record.nTime)).GetString(), note.GetString(), text.GetString());
}

// ---- History pages ---------------------------------------------------------------------------------------

CTSHistoryHost* CTSHtmlViewCtrl::HistoryHost() const {
  for (CWnd* window = GetParent(); window; window = window->GetParent())
    if (auto* host = dynamic_cast<CTSHistoryHost*>(window)) return host;
  return nullptr;
}

void CTSHtmlViewCtrl::SetShownRecords(const std::vector<MSG_RECORD>& records) {
  m_pageTop = records.empty() ? MSG_RECORD{} : records.front();
  m_pageBottom = records.empty() ? MSG_RECORD{} : records.back();
  m_nShownCount = static_cast<int>(records.size());
  m_shownIds.clear();
  for (const MSG_RECORD& record : records) m_shownIds.push_back(record.nId);
}

void CTSHtmlViewCtrl::ForgetShownHistory() {
  SetContact("");
  SetShownRecords({});
  m_strShownSearch.Empty();
  m_nPageNumber = 1;
  SetHistoryButtons({});
  SetHtmlStr("");
}

CString CTSHtmlViewCtrl::HistoryHeader() const {
  const CTSHistoryHost* host = HistoryHost();
  if (!host || host->HistoryUserCount() < 1) return {};
  CString nickname = GetContact();
  {
    CQQDisplayLock lock;
    if (const FRIEND_INFO* peer = lock.Session() ? lock.Session()->FindUser(GetContact(), 0) : nullptr)
      nickname = peer->strNickname;
  }
  const CString directory =
      host->HistoryUserCount() > 1 ? Formatted("&nbsp;<a href=\"app:tophy[0]\">%s</a>", PageText("返回目录").GetString())
                                   : CString();
  return Formatted("<font color=blue>%s%s%s：</font>%s", PageText("您和").GetString(), Html(nickname).GetString(),
                   PageText("的聊天记录").GetString(), directory.GetString());
}

int CTSHtmlViewCtrl::ShowHistoryPage(int direction) {
  const CString contact = GetContact();
  if (!murmelo::IsValidPeerId(contact) || direction < kPreviousPage || direction > kLastPage) return 0;
  std::vector<MSG_RECORD> records;
  int pageCount = 0;
  {
    CQQDisplayLock lock;
    if (!lock.Session()) return 0;
    CKivDBManager& store = lock.Session()->m_dbManager;
    if (direction == kPreviousPage) {
      // Without a page top (after a search) nothing newer is known.
      if (m_pageTop.nId > 0) store.ReadHistoryPage(contact, records, m_pageTop.nId, false, kHistoryPageSize);
    } else if (direction == kFirstPage) {
      store.ReadHistoryPage(contact, records, 0, true, kHistoryPageSize);
    } else if (direction == kNextPage) {
      store.ReadHistoryPage(contact, records, m_pageBottom.nId, true, kHistoryPageSize);
    } else {
      pageCount = store.QueryHistory(contact, CKivDBManager::HistoryQuery::OldestPage, "", records, kHistoryPageSize);
    }
  }
  const int count = static_cast<int>(records.size());
  UpdateHistoryButtons(count, direction);
  if (records.empty()) return 0;
  // Pages show the newest record first; the previous and the last page are read oldest first.
  if (direction == kPreviousPage || direction == kLastPage) std::ranges::reverse(records);
  if (direction == kPreviousPage) m_nPageNumber = std::max(m_nPageNumber - 1, 1);
  if (direction == kFirstPage) m_nPageNumber = 1;
  if (direction == kNextPage) ++m_nPageNumber;
  if (direction == kLastPage) m_nPageNumber = pageCount;
  SetShownRecords(records);
  m_strShownSearch.Empty();
  SetHtmlStr(HistoryHeader() + RenderMessageRecords(records, TRUE, TRUE, FALSE));
  return 1;
}

void CTSHtmlViewCtrl::UpdateHistoryButtons(int count, int direction) {
  const auto row = std::ranges::find(kHistoryButtonTable, direction, &ButtonRow::direction);
  if (row == std::end(kHistoryButtonTable)) return;
  SetHistoryButtons(count >= kHistoryPageSize ? row->full : row->partial);
}

void CTSHtmlViewCtrl::SetHistoryButtons(const HistoryButtons& buttons) {
  m_historyButtons = buttons;
  if (CTSHistoryHost* host = HistoryHost()) host->EnableHistoryButtons(buttons.previous, buttons.next, buttons.last);
}

int CTSHtmlViewCtrl::SearchHistory(LPCSTR keyword) {
  const CString contact = GetContact();
  if (!keyword || !*keyword || !murmelo::IsValidPeerId(contact)) return 0;
  std::vector<MSG_RECORD> records;
  {
    CQQDisplayLock lock;
    if (!lock.Session()) return 0;
    m_nPageNumber = lock.Session()->m_dbManager.QueryHistory(contact, CKivDBManager::HistoryQuery::TextSearch, keyword,
                                                             records, kHistoryPageSize);
  }
  SetHistoryButtons({});
  const CTSHistoryHost* host = HistoryHost();
  const bool directory = host && host->HistoryUserCount() > 1;
  const CString header = Formatted(
      "%s<font color=red>%s</font>%s&nbsp;<a href=\"%s\">%s</a>", (PageText("关键字") + "\"").GetString(),
      Html(keyword).GetString(), ("\"" + PageText("的查找结果")).GetString(), directory ? "app:tophy[0]" : "app:hpage[0]",
      PageText(directory ? "返回目录" : "返回历史记录").GetString());
  const CString body = records.empty() ? PageText("<font color=red>没有匹配的记录</font>")
                                       : RenderMessageRecords(records, TRUE, TRUE, FALSE);
  SetShownRecords(records);
  m_strShownSearch = keyword;
  SetHtmlStr(header + body);
  return 1;
}

BOOL CTSHtmlViewCtrl::OnBeforeNavigate2(LPCSTR url, LPCSTR postData) {
  if (postData) return DeleteCheckedHistory(postData) == 1;
  return CTicklonHtmlViewCtrl::OnBeforeNavigate2(url, postData);
}

int CTSHtmlViewCtrl::DeleteCheckedHistory(LPCSTR postText) {
  const CString text = postText ? postText : "";
  if (text.IsEmpty()) {
    ::MessageBoxA(GetSafeHwnd(), Word("请在要删除的历史记录前面打上勾！"), Word("提示"), MB_OK);
    return 0;
  }
  if (text.Find("HisDel_") < 0 || text.Find("=on") < 0) return 0;
  if (::MessageBoxA(GetSafeHwnd(), Word("是否要删除所选的历史消息"), Word("Kiv提示"),
                    MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
    return 1;
  const std::vector<int> checked = murmelo::CheckedHistoryIds(std::string_view(text.GetString(), text.GetLength()));
  DeleteShownRecords(checked);
  const int parsed = static_cast<int>(checked.size());
  if (!m_strShownSearch.IsEmpty()) {
    const CString keyword = m_strShownSearch;
    SearchHistory(keyword);
  } else if (parsed < m_nShownCount) {
    // The page is read again from its top record down (the next page of a page just above it).
    m_pageBottom.nId = m_pageTop.nId + 1;
    if (m_nPageNumber > 1) {
      --m_nPageNumber;
      ShowHistoryPage(kNextPage);
    } else {
      ShowHistoryPage(kFirstPage);
    }
  } else if (m_nShownCount < kHistoryPageSize) {
    ShowHistoryPage(m_nPageNumber > 1 ? kPreviousPage : kFirstPage);
  }
  return 1;
}

void CTSHtmlViewCtrl::DeleteShownRecords(const std::vector<int>& ids) {
  // Only records shown can be deleted, whatever the post data names.
  AdoParams values;
  CString condition;
  for (const int id : ids) {
    if (std::ranges::find(m_shownIds, id) == m_shownIds.end()) continue;
    condition += condition.IsEmpty() ? " MSG_ID=?" : " OR MSG_ID=?";
    values.emplace_back(static_cast<long long>(id));
  }
  const CString contact = GetContact();
  if (values.empty() || !murmelo::IsValidPeerId(contact)) return;
  const CString statement =
      CString("SELECT * FROM ") + QuoteSqlIdentifier(murmelo::PeerTableName(contact)).c_str() + " WHERE" + condition;
  CQQDisplayLock lock;
  if (!lock.Session()) return;
  CKivDBManager& store = lock.Session()->m_dbManager;
  store.DeleteRecords(store.DatabasePath("msg.mdb"), statement, values);
}
