// The messaging main panel, the host's dock view 3001: a tab host (the user list, and the receive and send
// lists of file transfers) under a 45-pixel header strip with the own face, name, status and personal
// information, with a tool bar above.  The panel is also the messaging session: CKivNetSession is its second
// base, so the one object carries the contact and group tables, the network slots and the request queue.
//
// Threads: the window and its handlers belong to the user-interface thread.  The session slots run on the
// network's threads; they hold the display lock and post their user-interface work to the panel, and the
// receiver of a posted message frees what it carries.  Handlers that read or change the session's tables take
// the display lock (session/DisplayLock.h) themselves.
//
// Messages of the panel (besides the commands of its menus and tool bar):
//   WM_COPYDATA                 a relay answer: copied and posted to itself as kMsgRelayAnswer
//   WM_QOR_RESPONSE 0x1401      the answer of a queued request it asked for (the queue moves on)
//   kMsgStatusClick 0x3402      from the status window; wParam kClickRestore: open the oldest waiting
//                               conversation, or show the panel
//   kMsgUserRequest 0x3419      lParam a user id made with new[], freed here; wParam kUserRequestDetails: ask
//                               the server for the user's details, kUserRequestAddFriend: add the user as friend
//   kMsgSetContactFace 0x3499   the face number (lParam) of contact row wParam
//   kMsgRequestNotify 0x3502    a queued request was sent (wParam 1) or failed (0)
//   kMsgNextRequest 0x3503      send the next queued request
//   kMsgAppLogin 0x3511         queue the outer-system login; lParam the request's context
//   kMsgRelayAnswer 0x3519      wParam the copy of a relay packet (new BYTE[]), lParam its length; freed here
#pragma once

#include <array>
#include <initializer_list>
#include <vector>

#include "records/RecentContact.h"
#include "session/KivNetSession.h"
#include "win/cstring.h"
#include "win/edit.h"
#include "win/gdi_classes.h"
#include "zylfc/ZylArchivesView.h"

class CLinkManView;
class CMenu;
class CZylToolBar;

class CKivCtrlView : public CZylArchivesView, public CKivNetSession {
  DECLARE_DYNCREATE(CKivCtrlView)

 public:
  // The host's view id of the panel.
  static constexpr int kViewId = 3001;
  // Item data at and above this value name entries that are no contact rows.
  static constexpr int kFirstOtherEntry = 20000;

  // Tabs (archive ids).
  static constexpr int kUserListTab = 10;
  static constexpr int kReceiveTab = 4;
  static constexpr int kSendTab = 5;
  // The archive window while which the tool bar offers "添加".
  static constexpr int kGroupArchive = 6;

  // Messages.
  static constexpr UINT kMsgStatusClick = 0x3402;
  static constexpr WPARAM kClickStatusMenu = 2;
  static constexpr WPARAM kClickRestore = 3;
  static constexpr UINT kMsgUserRequest = 0x3419;
  static constexpr WPARAM kUserRequestDetails = 2;
  static constexpr WPARAM kUserRequestAddFriend = 3;
  static constexpr UINT kMsgIncomingMessage = 0x3401;
  static constexpr UINT kMsgHeadCmdEvent = 0x3404;
  static constexpr UINT kMsgLoginDone = 0x3407;
  static constexpr UINT kMsgModuleJob = 0x3417;
  static constexpr UINT kMsgRestoreContactCopy = 0x3424;
  static constexpr UINT kMsgRequestGroupTree = 0x3445;
  static constexpr UINT kMsgQueryGroupUsers = 0x3446;
  static constexpr UINT kMsgGroupUsersArrived = 0x3447;
  static constexpr UINT kMsgOpenCurrentUser = 0x3448;
  static constexpr UINT kMsgOfflineMessageNotice = 0x3449;
  static constexpr UINT kMsgSendMarqueeBySvr = 0x3512;
  static constexpr UINT kMsgSetContactFace = 0x3499;
  static constexpr UINT kMsgAppLogin = 0x3511;
  static constexpr UINT kMsgRelayAnswer = 0x3519;

  // Commands.
  static constexpr UINT kCmdSmallIcons = 3059;
  static constexpr UINT kCmdLargeIcons = 3061;
  static constexpr UINT kCmdRenameGroup = 3050;
  static constexpr UINT kCmdAddGroup = 3063;
  static constexpr UINT kCmdAutoReplyEditor = 3469;
  static constexpr UINT kCmdPersonalSettings = 3477;
  static constexpr UINT kCmdQuickReplyEditor = 3487;
  static constexpr UINT kCmdGoOnline = 3471;
  static constexpr UINT kCmdOpenConversation = 3489;
  static constexpr UINT kCmdUserInfo = 3493;
  static constexpr UINT kCmdWriteMail = 3508;
  static constexpr UINT kCmdAddToGroup = 3538;
  static constexpr UINT kCmdMarquee = 3566;
  static constexpr UINT kCmdCleanFiles = 42868;
  static constexpr UINT kCmdMail = 42916;
  static constexpr UINT kCmdToggleBlocked = 42941;
  static constexpr UINT kCmdHistoryView = 42981;
  static constexpr UINT kCmdRefuseScreenView = 43004;
  static constexpr UINT kCmdOnlineOnly = 42987;

  // Timers.
  static constexpr UINT_PTR kTimerStatusBlink = 1003;
  static constexpr UINT_PTR kTimerSendPackets = 1011;
  static constexpr UINT kSendPacketsMs = 60000;
  static constexpr UINT_PTR kTimerStatusNotices = 1012;
  static constexpr UINT kStatusNoticesMs = 500;

  // The in-place editor of the personal information.
  static constexpr UINT kInfoEditorId = 3169;
  static constexpr int kInfoEditorLimit = 64;

  CKivCtrlView();
  ~CKivCtrlView() override;

  // Opens a conversation with the contact of the row (0 .. kFirstOtherEntry - 1); a higher index only
  // becomes the current user; a negative one does nothing.
  virtual void ActivateUser(int index);
  // The context menu of a user-list item at the cursor: a server group (index kServerGroupItem), a contact
  // row, or another entry (kFirstOtherEntry and above, or past the contacts).  The second argument is the
  // caller's and is not used.
  virtual void PopupUserMenu(int index, int fromList);

  // Shows the own status (status window icon) and, with tellServer and a known own net address, queues the
  // ModLoginStatus request.
  void ApplyStatus(int tellServer);
  // Refreshes every tree item of the user (mode 0).
  void RefreshUser(const CString& userId, int mode);
  // Redraws the tree item of the contact row (text, image) and has its group re-sorted.  The caller holds
  // the display lock.
  void RefreshContactItem(FRIEND_INFO& row, int index);

  // ---- Session slots ----------------------------------------------------------------------------------

  int OnReceiveFile(CString peer, CString peerPath, CString localPath) override;
  void OnUserOnline(LPCSTR netAddress, LPCSTR userId, LPCSTR account, LPCSTR statusText, int status, int face,
                    int greetByMessage) override;
  void OnFriendRequest(LPCSTR netAddress, LPCSTR userId, LPCSTR account) override;
  void OnMessage(QQMsg* message, int flag) override;
  void AddUserToTree(LPCSTR userId, LPCSTR netAddress, LPCSTR groupName, LPCSTR nickname, LPCSTR account, int face,
                     int reserved) override;
  // Makes the row the current user and opens its conversation: a waiting conversation message of the user
  // first, else the conversation (posted), after asking the server for the user's address when it is unknown.
  void OpenContact(int row) override;

  // The user-list tab, or null before it is made.
  CLinkManView* GetUserList() const { return m_pUserList; }

  // Makes the grey (mode 1) or marked (mode 2) variant of the picture file and puts it at index of both face
  // lists (replace) or appends it; other modes take the picture unchanged.  Non-zero when it was stored.
  int MakeFaceVariant(const CString& path, int mode, int index, int replace);
  // After a user chose a new custom picture: the user's picture file "<users' data>\<route>\<user
  // id>\face1.bmp" and its two variants replace images index, index + 1 and index + 2 of both face lists.
  // Nothing changes when the file can't be read or the route or user id is no plain name.
  void ReloadFaceImages(int index, const CString& userId);

  CString m_strMyInfo;                           // the own personal-information text
  std::vector<RECENT_CONTACT> m_recentContacts;  // most recent first
  int m_nCurUser = -1;                           // contact row the user menu and its commands act on
  int m_nStatusCursor = 0;                       // next contact row of the status-notice cycle
  int m_bLargeIcons = 0;                         // the user list shows large icons
  int m_bOnlineOnly = 0;                         // the user list shows only online users

 protected:
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnDraw(CDC* pDC) override;
  void CalcArchivesViewsRect(RECT& rect) override;
  void OnActiveArchivesWnd(CWnd* wnd) override;
  void OnArchivesFrameRButtonUp(int code, CPoint point, LPCSTR title, int index) override;

  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnDestroy();
  BOOL OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct);
  void OnMouseMove(UINT nFlags, CPoint point);

  LRESULT OnAsyncAnswer(WPARAM wParam, LPARAM lParam);
  LRESULT OnStatusClick(WPARAM wParam, LPARAM lParam);
  LRESULT OnUserRequest(WPARAM wParam, LPARAM lParam);
  LRESULT OnSetContactFace(WPARAM wParam, LPARAM lParam);
  LRESULT OnRequestFailed(WPARAM wParam, LPARAM lParam);
  LRESULT OnNextRequestMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnAppLogin(WPARAM wParam, LPARAM lParam);
  LRESULT OnRelayAnswer(WPARAM wParam, LPARAM lParam);

  // ---- Answers, relay, timers, user document (PanelAnswers.cpp) ----
  void OnTimer(UINT_PTR nIDEvent);
  LRESULT OnOpenCurrentUser(WPARAM wParam, LPARAM lParam);

  // ---- Peers, incoming messages and module jobs (PanelPeers.cpp) ----
  LRESULT OnIncomingMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnHeadCmdEvent(WPARAM wParam, LPARAM lParam);
  LRESULT OnModuleJob(WPARAM wParam, LPARAM lParam);
  LRESULT OnOfflineMessageNotice(WPARAM wParam, LPARAM lParam);

  // ---- Group tree and presence (PanelGroupTree.cpp) ----
  LRESULT OnLoginDone(WPARAM wParam, LPARAM lParam);
  LRESULT OnRestoreContactCopy(WPARAM wParam, LPARAM lParam);
  LRESULT OnRequestGroupTree(WPARAM wParam, LPARAM lParam);
  LRESULT OnGroupUsersArrived(WPARAM wParam, LPARAM lParam);
  void OnToggleBlocked();

  // ---- Contacts, documents and links (PanelDocuments.cpp) ----
  LRESULT OnQueryGroupUsers(WPARAM wParam, LPARAM lParam);
  LRESULT OnSendMarqueeBySvr(WPARAM wParam, LPARAM lParam);
  void OnRenameGroup();
  void OnReplyEditor();
  void OnPersonalSettings();
  void OnOpenConversation();
  void OnUserInfo();
  void OnSendMail();
  void OnSendMarquee();
  void OnCleanUserFiles();
  void OnHistoryView();
  void OnRefuseScreenView();

  void OnSmallIcons();
  void OnLargeIcons();
  void OnGoOnline();
  void OnMailButton();
  void OnToggleOnlineOnly();
  void OnNoEffect();

  DECLARE_MESSAGE_MAP()

 private:
  // ---- Creation (KivCtrlView.cpp) ----
  void LoadPictures();
  bool AddTabs();
  void CreateInfoEditor();
  void CreateToolBar();
  void ResetOwnRecord();
  void TellRelayToClose();

  // ---- Status (PanelStatus.cpp) ----
  // The conversation of the first waiting message, or the panel itself when none waits.
  void OpenPendingContact();
  // Queues a request of the panel (answered to the panel) whose failure is not shown.
  struct RequestEntry {
    LPCSTR path;
    LPCSTR value;
  };
  void QueueQuietRequest(LPCSTR operation, std::initializer_list<RequestEntry> entries, DWORD_PTR context,
                         LPCSTR errorPrefix, LPCSTR boxTitle);

  // ---- Header (PanelHeader.cpp) ----
  int HeaderBand() const;
  void DrawHeaderBackground(CDC& dc, CDC& bands, int band);
  void DrawOwnFace(CDC& dc);
  void DrawStatusButton(CDC& dc, CDC& bands, int band, int nameWidth);
  void DrawInfoLine(CDC& dc);
  // Whether the message was an editor key the panel took.
  bool HandleEditorKey(const MSG& msg);
  void HideInfoEditor();
  void CommitInfoEditor();

  // ---- Menus (PanelMenus.cpp) ----
  void PopupGroupMenu();
  void PopupContactMenu();
  void PopupChatUsersMenu();
  void TrackAtCursor(CMenu& menu);

  RECT m_rcStatusButton{};  // header area of the status drop-down button; empty while there is none
  RECT m_rcInfoText{};      // header area of the personal-information line
  int m_bHotStatusButton = 0;
  int m_bHotInfoText = 0;
  CBitmap m_bmpHead;
  CEdit m_editInfo;
  CFont m_fontInfo;
  RECT m_rcHead{};                        // the header strip
  CZylToolBar* m_pToolBar = nullptr;
  std::array<HICON, 4> m_hStatusIcons{};  // online, offline, away, hidden
  CWnd* m_pWndRecv = nullptr;             // receive tab: a file-transfer list; null when it could not be made
  CWnd* m_pWndSend = nullptr;             // send tab, made only with the receive tab
  CLinkManView* m_pUserList = nullptr;
};
