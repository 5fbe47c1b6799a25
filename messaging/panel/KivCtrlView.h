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
//   kMsgStatusClick 0x3402      from the status window; wParam kClickStatusMenu: the status menu at the
//                               cursor; kClickRestore: open the oldest waiting conversation, or show the panel
//   kMsgUserRequest 0x3419      lParam a user id made with new[], freed here; wParam kUserRequestDetails: ask
//                               the server for the user's details, kUserRequestAddFriend: add the user as friend
//   kMsgSetContactFace 0x3499   the face number (lParam) of contact row wParam
//   kMsgRequestNotify 0x3502    a queued request was sent (wParam 1) or failed (0)
//   kMsgNextRequest 0x3503      send the next queued request
//   kMsgAppLogin 0x3511         queue the outer-system login; lParam the request's context
//   kMsgRelayAnswer 0x3519      wParam the copy of a relay packet (new BYTE[]), lParam its length; freed here
//   kMsgIncomingMessage 0x3401, kMsgHeadCmdEvent 0x3404, kMsgModuleJob 0x3417, kMsgOfflineMessageNotice 0x3449:
//                               peers' messages, head-command events and module jobs (PanelPeers.cpp)
//   kMsgLoginDone 0x3407, kMsgRestoreContactCopy 0x3424, kMsgRequestGroupTree 0x3445, kMsgGroupUsersArrived
//                               0x3447, kMsgPlaceContact 0x3430, kMsgPresenceShown 0x3431: the group tree and
//                               presence (PanelGroupTree.cpp, Presence.cpp)
//   kMsgQueryGroupUsers 0x3446, kMsgSendMarqueeBySvr 0x3512, kMsgShowContact 0x3436: contacts and documents
//                               (PanelDocuments.cpp, Contacts.cpp)
//   kMsgOpenCurrentUser 0x3448  open the conversation of the current user (PanelAnswers.cpp)
//   kMsgReceiveOffer 0x3405     a peer starts sending a file: its receive row (files/FileLists.cpp)
// Each message's own comment below says what it carries.
#pragma once

#include <array>
#include <initializer_list>
#include <vector>

#include "ticklon/RelayPacket.h"
#include "records/RecentContact.h"
#include "session/KivNetSession.h"
#include "win/cstring.h"
#include "win/edit.h"
#include "win/gdi_classes.h"
#include "zylfc/ZylArchivesView.h"

struct FILE_EVENT;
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
  // Module jobs (kMsgModuleJob's wParam).
  static constexpr WPARAM kJobClearOpRight = 0;
  static constexpr WPARAM kJobFindViews = 1;
  static constexpr WPARAM kJobUserTree = 2;
  static constexpr WPARAM kJobSendMyInfo = 5;
  static constexpr WPARAM kJobOfflineFetches = 6;
  static constexpr UINT kMsgRestoreContactCopy = 0x3424;
  static constexpr UINT kMsgRequestGroupTree = 0x3445;
  static constexpr UINT kMsgQueryGroupUsers = 0x3446;
  static constexpr UINT kMsgGroupUsersArrived = 0x3447;
  static constexpr UINT kMsgOpenCurrentUser = 0x3448;
  static constexpr UINT kMsgOfflineMessageNotice = 0x3449;
  static constexpr UINT kMsgSendMarqueeBySvr = 0x3512;
  static constexpr UINT kMsgSetContactFace = 0x3499;
  static constexpr UINT kMsgAppLogin = 0x3511;
  static constexpr UINT kMsgRelayAnswer = ::kMsgRelayAnswer;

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
  static constexpr UINT kCmdAcceptScreenView = 43003;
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
  // Refreshes every tree item of the user; mode 1 also tells its open conversation that it came online, mode 2
  // that it went offline.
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
  // The transfer list window of the file tab kSendTab or kReceiveTab; null for another tab or before it is made.
  CWnd* GetTransferTab(int tab) const {
    return tab == kSendTab ? m_pWndSend : tab == kReceiveTab ? m_pWndRecv : nullptr;
  }

  // Makes the grey (mode 1) or marked (mode 2) variant of the picture file and puts it at index of both face
  // lists (replace) or appends it; other modes take the picture unchanged.  Non-zero when it was stored.
  int MakeFaceVariant(const CString& path, int mode, int index, int replace);
  // After a user chose a new custom picture: the user's picture file "<users' data>\<route>\<user
  // id>\face1.bmp" and its two variants replace images index, index + 1 and index + 2 of both face lists.
  // Nothing changes when the file can't be read or the route or user id is no plain name.
  void ReloadFaceImages(int index, const CString& userId);

  // ---- Peers, incoming messages and module jobs (PanelPeers.cpp, Peer*.cpp) ----
  // Off the user-interface thread the packet goes to the panel as kMsgHeadCmdEvent (kind 7, a copy).
  bool PostHeadCmdToUserInterface(LPCSTR netAddress, const BYTE* packet, UINT length) override;
  void OnPanelHeadCmd(const murmelo::HeadCommand& command) override;
  // Screen viewing (24 invitation, 25 accepted, 26 cancelled, 30 refused), typing and chart commands of a
  // contact reach its open conversation; a blocked or deleted contact's, or without an open one, are dropped.
  void OnScreenCommand(const CString& userId, int command);
  void OnTypingNotice(const CString& userId, int count);
  void OnChartCommand(const BYTE* payload, int length, const CString& userId);
  // A screen frame (the packet from its start, length bytes) for the contact's open conversation.
  void DeliverScreenFrame(const BYTE* data, int length, const CString& userId);

  // ---- Group tree and presence (PanelGroupTree.cpp, GroupTree*.cpp, Presence*.cpp) ----
  // The readers of answers run on the user-interface thread under the display lock; a failure is queued as a
  // notice (AddNotice).  AddUserToTree, OnUserOnline and OnUserOffline may run on a network thread: they
  // change the tables under the display lock there and post their tree and window work to the panel
  // (kMsgPlaceContact, kMsgPresenceShown).
  static constexpr UINT kMsgPlaceContact = 0x3430;   // wParam the row, lParam a ContactPlacement (new)
  static constexpr UINT kMsgPresenceShown = 0x3431;  // lParam a PresenceChange (new)

  // "AppSystem!Login": the root group and option bits 0x2 and 0x4.  1 when read, 0 after a failure notice.
  int ReadAppSystem(CResponse* answer);
  // Queues "Group!GetRightsGroupUser" for the root group, answered to the panel with the context.
  void RequestGroupTree(LPARAM context);
  // "Group!GetRightsGroupUser": replaces the group table and appends every group's users (up to the table's
  // cap, with a notice past it).  True when read, also without the user tree (then nothing changes).
  bool ReadGroupTree(CResponse* answer);
  // "Group!GetChildren": adds the groups below the answer's context group (-1: the root) with their tree
  // items.  True when read.
  bool ReadGroupChildren(CResponse* answer);
  // Rebuilds the user tree from the group and contact tables (the settings file is read once for all the
  // labels) and tells the mail module to refresh.
  void RebuildUserTree();
  // The custom-face table: the own user and every contact with face 85, with their pictures added to the
  // face lists; a user without a picture file is asked for it.
  void LoadCustomFaces();
  // Command 42941: blocks or unblocks the current user (m_nCurUser) on its rows.
  void ToggleBlocked();
  // The saved contact copy (m_newUsers): mode 1 copies its options and greetings to the table's rows of the
  // same users; mode 2 makes it the contact table.
  void RestoreContactCopy(int mode);
  // Empties the tree and the contact table and connects the network session to the messaging server of
  // the chosen branch; with loadUserData the user's databases and phrase categories first.  The network's
  // result; 0 without a chosen branch.  Timer 1003 runs while the connection is being made; after a failure
  // timer 1008 retries.
  int ConnectMessaging(int loadUserData);
  // Empties the user tree, the contact table and the group table.
  void ClearContacts();
  // The contact went offline (the second argument is not used); a non-empty text is shown as its message.
  void OnUserOffline(const CString& userId, int unused, const CString& text);
  // "OnlineUser!Get": the user's address and status on all of its rows.
  void OnOnlineUserAnswer(CResponse* answer);

  // ---- Answers, settings and timers (PanelAnswers.cpp, Settings*.cpp, Timers*.cpp) ----
  static constexpr UINT_PTR kTimerNotices = 1004;        // one queued notice per tick
  static constexpr UINT kNoticesMs = 5000;
  static constexpr UINT_PTR kTimerReconnect = 1008;      // while offline: reconnect once the link is back
  static constexpr UINT kReconnectMs = 10000;
  static constexpr UINT_PTR kTimerAfterLogin = 1010;     // once, after the outer-system login
  static constexpr UINT kAfterLoginMs = 30000;
  static constexpr UINT_PTR kTimerPresenceProbe = 1013;  // one contact asked for its presence per tick
  static constexpr UINT kPresenceProbeMs = 120000;
  static constexpr UINT kStatusBlinkMs = 500;

  // The host opened the user document: the tool bar's state, and without a server login the own record
  // from the host, the settings and the saved contact copy.  Both texts are the host's and not used.
  void OnOpenUserDocument(CString, CString);
  // The host closes the user document: the quick replies and the recent contacts (at most
  // kMaxRecentContacts) are saved, then SignOff.  Each file that can't be saved is told in a notice.
  void OnCloseUserDocument(CString, CString);
  // Goes offline: writes the new-user list, tells every contact address once, keeps the waiting messages in
  // the user's history, saves the panel's data (when the user's settings were loaded: before that there is
  // nothing of his to save) and waits for the packets still being sent.
  void SignOff();
  // The messages no conversation has shown yet go into the user's history, each in its sender's table as a
  // conversation keeps it, so the user who leaves finds them there and nobody after him gets them.  When one
  // can't be kept (a full disk), a notice tells so.
  void KeepWaitingMessages();
  // After the sign-off of a user who logs off: his conversation documents close, the session leaves the network
  // (nothing for him arrives here any more) and shows itself offline, the panel's timers stop (no
  // reconnection, notice or presence cycle runs on for him), his server requests still queued or in flight are
  // dropped (no answer of his fills the next user's panel), the contact tree and table are emptied and his
  // settings forgotten (ForgetPanelSettings).  The messages that came for him since the sign-off, those the
  // network posted before it was left included, are kept in his history (KeepWaitingMessages), so none is
  // shown to the next user.  The panel's own record is reset (nobody signs in its name until the next login),
  // and the module's windows that show the user's data are cleared (ClearDockViewsForNextUser).  The next login
  // connects again.
  void LeaveForNextUser();
  // The recent-contacts list is rebuilt from the emptied list, the history manager forgets the history it shows.
  void ClearDockViewsForNextUser();
  // The messages the network posted to the panel and the panel has not handled yet join the waiting ones.
  void TakeQueuedMessages();
  // Closes every open conversation document (its view with it).
  void CloseConversations();
  // Leaves the network and shows the own user offline, without an address.
  void LeaveNetwork();
  // Replaces the day's new-user list file (NewUserList.txt) with m_strNewUserList in one step, when there is a
  // list; a list that can't be written leaves the file as it was and is told in a notice (false).
  bool SaveNewUserList() const;
  // One step of the status-notice cycle (timer 1012): tells the next contact address that the own user is
  // online; the timer stops at the end of the table.
  void StepOnlineNotices();
  // One step of the presence probe (timer 1013): head command 265 to the next contact address.
  void StepPresenceProbe();
  // Loads the per-user settings: folders, quick replies, recent contacts, the panel's saved data, the
  // settings file and the option store's defaults.  Loaded once per own user id.
  void LoadPanelSettings();
  // Forgets what LoadPanelSettings loaded, the names of the settings files and folders with it (the user settings
  // folder, the option store's folder), and the day's new-user list: until the next user's login is answered
  // nothing of the user before is shown, changed or saved, into his files or the next user's.
  void ForgetPanelSettings();
  // Reloads the quick-phrase categories from the user's database; a user without any gets the defaults,
  // stored.
  void ReloadQuickTypes();

  static constexpr std::size_t kMaxRecentContacts = 20;
  std::vector<QQ_REPLY_RECORD> m_quickReplies;
  std::vector<QUICK_TYPE> m_quickTypes;
  int m_nQuickSplit = 0;         // saved data 1: divider of the quick-reply dialog
  RECT m_rcQuickSaved{};         // saved data 2
  int m_bSettingsLoaded = 0;
  CString m_strSettingsUserID;   // the own user id the settings were loaded for
  int m_nProbeCursor = 0;        // next contact row of the presence probe
  int m_nBlinkFrame = 0;         // status icon shown next by timer 1003: 0, 1, 2, 0, ...

  // ---- Contacts, documents and links (PanelDocuments.cpp, Contacts*.cpp, Documents*.cpp) ----
  // The contact operations change the tables under the display lock on any thread; their tree and
  // conversation-window work runs at once on the user-interface thread and is posted from any other
  // (kMsgShowContact).
  static constexpr UINT kMsgShowContact = 0x3436;  // wParam a RefreshUser mode, lParam a user id (new[])

  // Custom contact groups.  The slots start with the fixed groups "我的好友", "陌生人" and "服务人员", whose
  // numbers lie past every group-table row, so a contact's nGroup names one group only.  A custom group's
  // tree item (item data -number, at the top level of the user tree) is made when first needed.
  struct FRIEND_GROUP {
    int nOrder = 0;
    HANDLE hItem = nullptr;  // its item in the user tree, as last found
    CString strID;           // the group number, in decimal
    CString strName;
    CString strCode;         // the slot, "%02d"
  };
  static constexpr int kMaxMyGroups = 20;
  static constexpr int kGroupMyFriends = 20001;
  static constexpr int kGroupStrangers = 20002;
  static constexpr int kGroupServiceStaff = 20003;
  static constexpr int kFixedMyGroups = 3;
  static std::array<FRIEND_GROUP, kMaxMyGroups> FixedMyGroups();
  std::array<FRIEND_GROUP, kMaxMyGroups> m_aMyGroups = FixedMyGroups();
  int m_nMyGroups = kFixedMyGroups;
  // The used slot of the name, or of the group number; null when none.
  FRIEND_GROUP* FindMyGroup(LPCSTR name);
  FRIEND_GROUP* FindMyGroupOfNumber(int group);
  // The user tree's item of a group number: a group-table row's item (rows 1 ..), or a custom group's item,
  // made when missing.  Null without the tree or for an unknown or hidden group.  User-interface thread,
  // under the display lock.
  HANDLE GroupItemOf(int group);

  // Puts the user into the custom group of that name: a contact row is moved there (0; also when it is
  // there already), an unknown user is asked of the server and added (1).  A full table gets a notice (0);
  // an unknown group or a missing user-list tab answers 1 and changes nothing.
  int AddContact(const CString& userId, const CString& groupName);
  // The face of every row of the user of that row; with face 85 and a user id, the user's details are asked
  // for (kMsgUserRequest), which brings the picture.
  void SetContactFace(int row, int face, const CString& userId);
  void SetFaceById(const CString& userId, int face);
  // Takes the first waiting message of the user id (messages wait under their sender's user id) off the
  // waiting list; null when none.  The caller owns the message.
  QQMsg* TakeWaitingMessage(const CString& userId);
  // Shows a received message in the conversation of its sender: opened when open is set, and activated when
  // it is the user's own request (kOpenActivated); a peer's message opens it behind the user's work
  // (kOpenBehind: shown without the keyboard, as notices are).  The message stays the caller's; the second
  // argument is not used.
  static constexpr int kOpenActivated = 1;
  static constexpr int kOpenBehind = 2;
  void ShowInConversation(QQMsg* message, LPARAM unused, int open);

  // Conversation documents: "<user document folder>\<name><ext>" of the registered file type.
  static constexpr char kConversationFileType[] = "ZylmarPyxtalk";
  static constexpr char kConversationExtension[] = ".kivq";
  // The view of the document, or null.  An open document's view; with create, a new or closed one is made
  // or opened (*created = 1), shown unless create is kOpenBehind.  A name that is no plain file name has no
  // document.
  CWnd* OpenUserDocument(const CString& name, const CString& fileType, const CString& ext, int* created,
                         int create);
  // 0 not open or without a view, 1 open, 2 its view is the active window and the host is active.
  int GetDocumentState(const CString& name, const CString& fileType, const CString& ext);
  // Closes the document without saving it.
  void CloseUserDocument(CString name, CString fileType, CString ext) override;
  // The open conversation window of the user; null when none.
  class CZylChatView* ConversationOf(const CString& userId);

  // A service person asks to see this user's screen (a head command, any thread): the request is kept and
  // shown as a notice with the buttons "同意" (43003) and "拒绝" (kCmdRefuseScreenView).
  void OnScreenViewRequest(const CString& peerId, const CString& peerAccount, const CString& peerAddress);
  // Sends the page and the picture to the service person as one bundle.
  void SendScreenToPeer(const CString& picturePath, const CString& html);
  // Asks the relay for the own offline records (command 514; the answer comes as command 513).
  void QueryOfflineRecords();
  // The entry becomes the first recent contact (time now) and the user list is told.
  void AddRecentContact(const RECENT_CONTACT& entry);
  void AddRecentContact(int face, const CString& userId, const CString& name);
  // The quick-reply picker for the window named by the two values (CZylDataChannelCtrl::SendMessageTo).
  void OpenQuoteDialog(WPARAM window, LPARAM childId) override;
  // The group-user query's role text for a group with the customer-manager right (setting
  // "CustomerManagerRole" of section "ConfigInfo" in config.ini).
  static CString CustomerManagerRole();

  CString m_strMyInfo;                           // the own personal-information text
  std::vector<RECENT_CONTACT> m_recentContacts;  // most recent first
  int m_nCurUser = -1;                           // contact row the user menu and its commands act on
  int m_nStatusCursor = 0;                       // next contact row of the status-notice cycle
  int m_bLargeIcons = 0;                         // the user list shows large icons
  int m_bOnlineOnly = 0;                         // the user list shows only online users

  // ---- File transfer lists (files/FileLists.cpp) ----
  // The rows of m_pWndSend and m_pWndRecv are FILE_LIST_ITEMs.  OnReceiveFile (declared with the slots above)
  // and CheckFileRequest keep to the list windows; the list walks hold the display lock.
  void AddSendFile(CString path, CString peer) override;
  void SendToListUsers(int mode, CString text) override;
  void SendFileToListUsers(CString path) override;
  // A peer asks for a file of the send list (head command 20): the transfer starts, or the peer is told why
  // not.  User-interface thread.
  void CheckFileRequest(const CString& requesterAddress, const CString& peer, const CString& path);
  // Passes a received package on to the net addresses of a department list ("addr;addr;...;NN").
  void SendImagesToList(const CString& images, const CString& list);
  // SendToListUsers and SendFileToListUsers over the given user list (null: nothing happens).
  void SendToUsersOf(class CZylQorQQListView* list, int mode, const CString& text);
  void SendFileToUsersOf(CZylQorQQListView* list, const CString& path);
  // OnReceiveFile, called on a network thread, hands the new receive row to the user-interface thread and
  // waits for the answer: lParam a std::shared_ptr<ReceiveOffer> (files/ReceiveOffer.h) made with new, deleted here.
  static constexpr UINT kMsgReceiveOffer = 0x3405;
  LRESULT OnReceiveOffer(WPARAM wParam, LPARAM lParam);

  // ---- File transfer events and message packages (files/FileEvents.cpp, files/MessagePackages.cpp) ----
  // Every operation takes an event of kMsgHeadCmdEvent (null does nothing); the handler frees it afterwards.
  // User-interface thread.
  void DispatchFileEvent(int kind, FILE_EVENT* event);
  void OnSendProgress(FILE_EVENT* event);
  void OnReceiveProgress(FILE_EVENT* event);
  void OnSenderAborted(FILE_EVENT* event);
  void OnReceiverAborted(FILE_EVENT* event);
  // The receiver of a file this user sends went away before it had all of it.
  void OnReceiverGone(FILE_EVENT* event);
  // A send the network took but its receiver's session never did; a chat line waits as an offline line.
  void OnSendRefused(FILE_EVENT* event);
  // A send whose taking was never confirmed, the link having ended or the session logged off first.
  void OnSendUnconfirmed(FILE_EVENT* event);
  // A chat line this session sent came back: refused (it waits as an offline line) or not confirmed (noted).
  void OnChatLineBack(const FILE_EVENT& event, bool refused);
  void OnReceiveComplete(FILE_EVENT* event);
  void OnMessagePackage(FILE_EVENT* event);
  void OnChatRoomPackage(FILE_EVENT* event);
  void OnRoomPackage(FILE_EVENT* event);
  void OnDepartmentFile(FILE_EVENT* event);
  // Unpacks one package file next to itself and delivers its page as a message of the peer.
  void UnpackMessagePackage(const CString& peerAddress, const CString& packagePath);

  // ---- User details and screen snapshot (panel/UserDetails.cpp) ----
  // "User!Get": the user's custom picture.  False when the answer could not be read (a notice is queued).
  bool OnUserAnswer(CResponse* answer);
  int RefreshUserFace(CString userId) override;
  // Command 43003: a picture of the screen for the service person whose screen-view request is open.
  void OnScreenSnapshot();

  // ---- Status menu and automatic reply (panel/StatusMenu.cpp) ----
  static constexpr UINT kCmdGoHidden = 3480;
  static constexpr UINT kCmdGoOffline = 3472;
  static constexpr UINT kCmdAutoReplyOff = 3485;
  static constexpr UINT kCmdFirstAutoReply = 40000;
  static constexpr UINT kCmdLastAutoReply = 40009;
  // Bit of m_option's option word: incoming messages get the automatic reply while the own user is away.
  static constexpr DWORD kOptionAutoReply = 0x4000;
  // The status menu at the screen point, tracked with the flags.
  void ShowStatusMenu(UINT trackFlags, CPoint point);
  void OnGoHidden();
  void OnGoOffline();
  void OnAutoReplyText(UINT id);
  void OnAutoReplyOff();
  // The own status becomes away, when connected and neither offline nor away.
  void EnterAway();

  // ---- Offline-message list (offline/OfflineList.cpp) ----
  // The relay's answer of command 513: contacts with offline messages are announced, strangers asked for.
  void ReadOfflineList(const CString& text, int failed);
  // Raises "接收对话" for the contact of row index: offline messages of the contact wait.  The host keeps a
  // copy of notice until the system message is released; nothing without the resource object.
  void AnnounceOfflineMessages(const FRIEND_INFO& row, int index, const QQMsg& notice, const CString& sound);

  // ---- Custom groups, adding a friend, finding a user (panel/CustomGroups.cpp) ----
  // The slots and the tree change on the user-interface thread only.  The server keeps each custom group as a
  // pseudo-friend (AddFriend, DelFriend, ModFriend), asked for in wait mode on that thread.
  static constexpr UINT kMsgSaveGroup = 0x3444;  // wParam the slot, lParam one of the changes below
  static constexpr LPARAM kGroupAdded = 0;
  static constexpr LPARAM kGroupDeleted = 1;
  static constexpr LPARAM kGroupModified = 2;
  static constexpr UINT kMsgFindUser = 0x3457;  // its parameters are not used
  static constexpr UINT kCmdRemoveFromGroup = 3049;
  static constexpr UINT kCmdAddFriend = 42794;
  // Tells the server of the slot's change: 1 when it took it, or when the slot is none the server keeps (out of
  // range, no id or the placeholder id "000000000000"); 0 without an answer or after a failure, which is shown.
  LRESULT OnSaveGroup(WPARAM slot, LPARAM change);
  // Renames the custom group oldName (its last slot) and tells the server; a name another group has is refused
  // with a message box.  1 when renamed.
  int RenameGroup(const CString& oldName, const CString& newName);
  // Mode 1 orders the used slots by nOrder, keeping equal ones in place; other modes answer 0.
  int SortGroups(int mode);
  // Moves a custom group's item with its subtree under target's group (target null: to the end of the top
  // level) after `after`, then renumbers the custom groups by their place in the tree.  A drop inside the
  // group's own subtree changes nothing.
  void MoveGroupItem(HANDLE dragged, HANDLE target, HANDLE after);
  // Command 3049: the current user's item leaves its custom group and the row is marked deleted.
  void OnRemoveFromGroup();
  // Command 42794: the find/add wizard; the chosen user is put into "我的好友", or asked by a friend request.
  void OnAddFriend();
  // Asks for a user number or name and selects the first matching contact of the user tree.
  LRESULT OnFindUser(WPARAM, LPARAM);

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
  void OnLButtonDown(UINT nFlags, CPoint point);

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
  // The rows of the answer dispatch (PanelAnswers.cpp) reach the panel's tabs and tool bar.
  friend class CPanelAnswerRows;
  void ShowNextBlinkFrame();
  void ShowNextNotice();
  void ProbeReconnect();
  void SaveRecordFiles();
  void LoadRecordFiles();
  void LoadSaveData();
  void LoadConfigFile();
  void StoreDefaultOptions();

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
  LRESULT OnPlaceContact(WPARAM wParam, LPARAM lParam);
  LRESULT OnPresenceShown(WPARAM wParam, LPARAM lParam);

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
  LRESULT OnShowContact(WPARAM wParam, LPARAM lParam);
  // Shows a change of the user (kMsgShowContact's wParam) at once on the user-interface thread, else posted.
  void RequestShowContact(const CString& userId, WPARAM change);
  // The user's tree items and conversation (RefreshUser's modes); with placeRows, the user's rows of custom
  // groups are first put under their group's item.  User-interface thread.
  void ShowContact(const CString& userId, int mode, bool placeRows);
  void PlaceContactItem(FRIEND_INFO& row, int index);
  // Posts message with wParam and a copy of the user id (new[]) to the panel, which frees it.
  void PostUserId(UINT message, WPARAM wParam, const CString& userId);
  // The user list's contact tree when its window exists; null otherwise.
  class CBaseTreeView* ContactTree() const;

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
  // Nobody's: the own record, its edit copy, the user's group and workroom, the reference-group membership.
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

  // ---- Custom groups (panel/CustomGroups.cpp) ----
  // Each custom group's order becomes its place among the tree's group items past the server's groups; the
  // server is told of the moved group and of every group whose order changed.
  void RenumberGroups(const FRIEND_GROUP& moved);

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
