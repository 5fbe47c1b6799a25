// The read-only conversation page of the messaging plug-in: the received pane of a chat window, the received
// message window and the history pages.  Over the library's page control it adds the "app:" link commands of
// a conversation page (screen-sharing answers, file links and transfer items, history paging and deleting,
// mail), the context menu with the stock-code commands of the analysis-index module "ZylVandIndex", the
// mail-address menu, and the renderer of stored messages with its history paging.
//
// Link texts are read by their markers (murmelo::ParseAppLink); a malformed link does nothing.  Every name and
// time the page writes is HTML-escaped and every stored text is cleaned before it goes into the page.  File
// names that come from a peer's link become local names only as plain names (murmelo::LinkedFileName).
//
// The page finds the windows it works for by walking up its parents: the chat window (CZylChatView: the
// screen-accepted flag, its screen and history panes), the received-message window (CZylWndViewMsg: the
// transfer items) and the history window or pane (CTSHistoryHost: the paging buttons and the user list).
//
// User-interface thread only.  Every read of the contact table and every use of the messaging session holds
// the display lock (session/DisplayLock.h).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "conversation/AppLinks.h"
#include "db/KivDBRecords.h"
#include "ticklon/TicklonHtmlViewCtrl.h"
#include "win/cstring.h"

class CKivNetSession;
class CMenu;
class CZylChatView;
struct FILE_COPY_ITEM;
struct FRIEND_INFO;

// One security handed to "ZylVandIndex": code and name, NUL-terminated and cut to their fields.
struct STOCK_CODE_ENTRY {
  char szCode[8];
  char szName[112];
};
static_assert(sizeof(STOCK_CODE_ENTRY) == 120, "the index module reads entries of this size");

// The window a history page is shown in (the history window or a chat window's history pane), found among
// the page's parents.  Without one the page still pages; only the buttons and the user list are missing.
class CTSHistoryHost {
 public:
  // Enables or disables the paging buttons of the host's tool bar: 42996 previous, 42997 next, 43002 last.
  virtual void EnableHistoryButtons(bool previous, bool next, bool last) = 0;
  // How many users' histories the host lists: 0 for a pane bound to one conversation; 1 or more for the
  // history window, whose pages open with a title line (and with more than one, a link back to the list).
  virtual int HistoryUserCount() const = 0;
  // Shows the history of that user (an id the page checked to be a possible history).
  virtual void ShowUserHistory(LPCSTR userId) = 0;
  // Shows the host's list of users with a history.
  virtual void ShowUserDirectory() = 0;

 protected:
  ~CTSHistoryHost() = default;
};

class CTSHtmlViewCtrl : public CTicklonHtmlViewCtrl {
  DECLARE_DYNCREATE(CTSHtmlViewCtrl)

 public:
  // History pages.
  static constexpr int kHistoryPageSize = 200;
  static constexpr int kPreviousPage = -1;
  static constexpr int kFirstPage = 0;
  static constexpr int kNextPage = 1;
  static constexpr int kLastPage = 2;
  static constexpr UINT kCmdHistoryPrevious = 42996;
  static constexpr UINT kCmdHistoryNext = 42997;
  static constexpr UINT kCmdHistoryLast = 43002;

  // Commands of the menus (copy is the base's kCopyCommand).
  static constexpr UINT kCmdTrend = 3553;
  static constexpr UINT kCmdKLine = 3554;
  static constexpr UINT kCmdMailByZylmar = 3558;
  static constexpr UINT kCmdMailBySystem = 3559;
  static constexpr UINT kCmdSaveQuickReply = 42839;
  static constexpr UINT kCmdChatWithUser = 42909;
  static constexpr UINT kCmdMailToUser = 42911;
  static constexpr UINT kCmdAddUserToTree = 42919;
  // wParam and lParam: two texts made with new[] (path, title), freed here; the host opens the document.
  static constexpr UINT kMsgOpenDocument = 0x3436;

  // The analysis-index module: code 0x60000008 fills a stock sub-menu; the commands it put there lie in
  // kFirstIndexCommand..kLastIndexCommand and come back through OnZylProcessor.
  static constexpr char kIndexModule[] = "ZylVandIndex";
  static constexpr int kIndexFillMenu = 0x60000008;
  static constexpr int kFirstIndexCommand = 0x100000;
  static constexpr int kLastIndexCommand = 0x1FFFFF;

  // The buttons of the current history page (also told to the CTSHistoryHost, when there is one).
  struct HistoryButtons {
    bool previous = false;
    bool next = false;
    bool last = false;
    bool operator==(const HistoryButtons&) const = default;
  };

  CTSHtmlViewCtrl();
  ~CTSHtmlViewCtrl() override;

  // The own user's folder ("<messaging configuration>Orvik\<user id>\"), set by the hosting window; received
  // files go to its "接收的文件\" when the session's option 0x20000 is on.
  void SetUserFolder(LPCSTR folder) { m_strUserFolder = folder ? folder : ""; }
  const CString& GetUserFolder() const { return m_strUserFolder; }

  // ---- Hooks of the page control ---------------------------------------------------------------------
  // A form post goes to DeleteCheckedHistory; TRUE cancels the navigation.
  BOOL OnBeforeNavigate2(LPCSTR url, LPCSTR postData) override;
  // Keeps the address and offers the two mail commands at the cursor.
  void OnMailCmd(LPCSTR address) override;
  // The link command table: qqscr, hfile, hpage, histy, delhy, tophy, htype, hcopy; then a "userinfo"
  // argument of an id-form link opens the user menu.  The base's OnAppCmd runs last in every case.
  void OnAppCmd(LPCSTR command) override;
  // The context menu.  0 leaves a click on a picture to the base; 1 otherwise (menu shown or not).
  int OnDoElementProcessor(const HtmlElementInfo& element, CPoint point) override;
  // Codes kFirstIndexCommand..kLastIndexCommand go to "ZylVandIndex" with the stock-code entries; its answer.
  // Any other code answers 1.
  int OnZylProcessor(int code, LPARAM lParam) override;
  // Nothing is dragged from a conversation page.
  int OnDrag(CPoint point) override;

  // ---- Link commands ---------------------------------------------------------------------------------
  // The answer to a peer's screen-sharing invitation: argument "scracept:1" or "scrclose:1".
  void OnScreenLink(LPCSTR argument);
  // Asks the page's peer for the file of a link sent to linkUserId (only the own id asks anything).
  void AskLinkedFile(LPCSTR peerPath, LPCSTR linkUserId);
  // An operation on transfer item n of the enclosing received-message window: "f_accept", "f_savoth",
  // "f_cancel" or "f_myopen".
  void OnFileLinkCommand(LPCSTR operation, int item);
  // Progress of transfer item n; at 100 the item's links become the finished form.
  void OnFileTransferDone(int progress, int item);
  // The user menu ("Kiv聊天", "发送邮件") at the cursor for that user.
  void ShowUserMenu(LPCSTR userId);

  // ---- Stored messages and history pages --------------------------------------------------------------
  // The records as page markup (empty without a contact).  plain: one line per record; otherwise the
  // conversation form with name and time.  append keeps the records' order, otherwise it is reversed.
  // withCheckboxes wraps them in the delete form "HisDelete" with a check box "HisDel_<MSG_ID>" each.
  CString RenderMessageRecords(std::span<const MSG_RECORD> records, BOOL append, BOOL withCheckboxes, BOOL plain);
  // kPreviousPage, kFirstPage, kNextPage or kLastPage of the contact's history.  1 when a page was shown.
  int ShowHistoryPage(int direction);
  // The buttons after a page of count records was read in direction.
  void UpdateHistoryButtons(int count, int direction);
  // The contact's messages that contain the keyword (passed to the store only as a bound value).  0 for an
  // empty keyword.
  int SearchHistory(LPCSTR keyword);
  // The delete form's post data ("HisDel_<id>=on&..."): deletes the checked records of the page or the search
  // results shown, after asking, and shows that page or search again.  1 when the navigation is to be
  // cancelled.
  int DeleteCheckedHistory(LPCSTR postText);
  // The selection text as a new quick phrase, edited in the insert-record dialog first.
  void SaveSelectionAsQuickReply();
  // Stock-code entries from the "app:hcode" links of the text; 1 when at least one was made.
  int CollectStockCodes(LPCSTR selection);
  // Forgets the history on the page (its contact, records, page number and search) and empties the page, so a
  // delete, paging or search that comes after acts on nothing: the log-off's, for the next user.
  void ForgetShownHistory();
  // The title line of a history page in a window that lists users' histories (HistoryUserCount() of 1 or
  // more): "您和<nickname>的聊天记录：" and, with more than one user, the link back to the list.  Empty otherwise.
  CString HistoryHeader() const;

  // ---- State, as the page keeps it ---------------------------------------------------------------------
  const std::vector<STOCK_CODE_ENTRY>& GetStockCodes() const { return m_stockCodes; }
  const CString& GetSelectionText() const { return m_strSelectionText; }
  const CString& GetMenuTargetUser() const { return m_strMenuUser; }
  int GetPageNumber() const { return m_nPageNumber; }
  int GetShownCount() const { return m_nShownCount; }
  const MSG_RECORD& GetPageTop() const { return m_pageTop; }
  const MSG_RECORD& GetPageBottom() const { return m_pageBottom; }
  const HistoryButtons& GetHistoryButtons() const { return m_historyButtons; }

 protected:
  void OnSaveQuickReply();
  void OnChatWithUser();
  void OnAddUserToTree();
  void OnMailToUser();
  void OnMailByZylmar();
  void OnMailBySystem();
  LRESULT OnOpenDocument(WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()

 private:
  using LinkHandler = void (CTSHtmlViewCtrl::*)(const murmelo::AppLink& link);
  struct LinkCommand {
    std::string_view name;
    LinkHandler handler;
  };
  // The link commands in the order they are tried.
  static const std::vector<LinkCommand>& LinkCommands();
  void OnScreenLinkCommand(const murmelo::AppLink& link);
  void OnFileLink(const murmelo::AppLink& link);
  void OnPageLink(const murmelo::AppLink& link);
  void OnHistoryLink(const murmelo::AppLink& link);
  void OnDeleteHistoryLink(const murmelo::AppLink& link);
  void OnDirectoryLink(const murmelo::AppLink& link);
  void OnMailTypeLink(const murmelo::AppLink& link);
  void OnTransferItemLink(const murmelo::AppLink& link);
  void OpenUserMenuOfLink(const murmelo::AppLink& link);
  static bool IsOwnUser(LPCSTR userId);
  static void ShowScreenPane(CZylChatView& chat, BOOL show);

  // Where a peer's file of that path is received: a free name in the received-files folder, or empty (the
  // network's own folder) when the session's option is off.  Nothing when the path names no plain file.
  std::optional<CString> LocalTargetOf(const CString& peerPath, const CKivNetSession& session) const;
  // Transfer item n of the enclosing received-message window; null without one.
  FILE_COPY_ITEM* TransferItem(int item);
  void CancelTransfer(FILE_COPY_ITEM& transfer, const CString& fileName, int item);
  // Asks the peer for the item's file, received at chosenPath or at LocalTargetOf; false when refused.
  bool AcceptTransfer(FILE_COPY_ITEM& transfer, const std::optional<CString>& chosenPath);
  std::optional<CString> AskSavePath(const CString& fileName);
  void OpenReceivedFile(const FILE_COPY_ITEM& transfer);
  void ResetTransferLinks(int item);

  // Tracks the menu and runs the command chosen (an index module's command through OnZylProcessor).
  void TrackMenu(CMenu& menu, CPoint point);
  static CPoint CursorPoint();
  // The stock code or the user of an "app:" anchor under the mouse; true when it named another user.
  bool TakeAnchorLink(const std::string& href);
  void AppendSelectionItems(CMenu& menu);
  void AppendStockItems(CMenu& menu);
  void SendMailRequest(const CString& recipient);

  CString ConversationLine(const MSG_RECORD& record, const CString& checkBox, const CKivNetSession* session,
                           const FRIEND_INFO* peer) const;
  CTSHistoryHost* HistoryHost() const;
  void SetHistoryButtons(const HistoryButtons& buttons);
  // The records now on the page, newest first: its bounds, count and ids.
  void SetShownRecords(const std::vector<MSG_RECORD>& records);
  void DeleteShownRecords(const std::vector<int>& ids);

  CString m_strUserFolder;
  CString m_strSelectionText;
  CString m_strMenuUser;
  CString m_strMailTarget;
  MSG_RECORD m_pageTop;
  MSG_RECORD m_pageBottom;
  int m_nShownCount = 0;
  std::vector<int> m_shownIds;
  // The keyword of the search results shown; empty while a history page is shown.
  CString m_strShownSearch;
  int m_nPageNumber = 1;
  HistoryButtons m_historyButtons;
  std::vector<STOCK_CODE_ENTRY> m_stockCodes;
};
