// The messaging session of the module: the outside network session (peer messages, head commands, files,
// presence) with the module's tables: contacts, groups, the found user and the saved new-user rows, the
// own user record, the notice queue, the server-request queue, the messages waiting to be opened and the
// local database manager.
//
// It is abstract: the main panel derives from it and implements its slots, so there is one session,
// living and dying with the panel; g_pNetSession names it meanwhile.
//
// Threads: the network calls OnHeadCmd and OnReceiveFile on its own threads.  Every read or change of the
// tables, the user index and its hit list happens under the display lock (session/DisplayLock.h), which
// the readers here take themselves; the request queue and the notice queue belong to the user-interface
// thread.
#pragma once

#include <deque>
#include <map>
#include <mutex>
#include <span>
#include <string>

#include "db/KivDBManager.h"
#include "queue/RequestQueue.h"
#include "records/FriendInfo.h"
#include "records/GroupInfo.h"
#include "session/HeadCommand.h"
#include "session/RowTable.h"
#include "session/UserSortIndex.h"
#include "ticklon/MTCPtrList.h"
#include "ticklon/QQOption.h"
#include "ticklonnet/KivNet_Send.h"
#include "win/cstring.h"

class CResponse;
class CRuntimeClass;
class CWnd;
class CZuZavuNode;

class CKivNetSession : public CKivNet_Send {
 public:
  // Option set: bits 0 to kOptionBitCount - 1 over five words (bit n is bit n % 32 of word n / 32).
  static constexpr int kOptionBitCount = 130;
  static constexpr DWORD kOptionOfflineRecords = 0x2;    // m_nOptionBits
  static constexpr DWORD kOptionGroupWording = 0x4;      // m_nOptionBits
  static constexpr DWORD kRefGroupMember = 0x2;          // m_nRefGroupFlags
  // Order values of GetContactLabel.
  static constexpr DWORD kOrderShown = 0xFFFF0001;
  static constexpr DWORD kOrderOffline = 0xFFFF0002;
  // The largest file AddInfoDt uploads.
  static constexpr int kMaxAttachmentBytes = 10 * 1024 * 1024;

  CKivNetSession();
  ~CKivNetSession() override;

  // A head command from a peer or the server (the network's threads).
  void OnHeadCmd(int reserved, LPCSTR netAddress, BYTE* packet, UINT length) override;

  // ---- Slots the main panel implements -----------------------------------------------------------------

  virtual void OnUserOnline(LPCSTR netAddress, LPCSTR userId, LPCSTR account, LPCSTR statusText, int status,
                            int face, int greetByMessage) = 0;
  virtual void OnFriendRequest(LPCSTR netAddress, LPCSTR userId, LPCSTR account) = 0;
  virtual void OnMessage(QQMsg* message, int flag) = 0;
  // Adds a contact row for the user and its tree entry.
  virtual void AddUserToTree(LPCSTR userId, LPCSTR netAddress, LPCSTR groupName, LPCSTR nickname, LPCSTR account,
                             int face, int reserved) = 0;
  // Opens the conversation with the contact of that row.
  virtual void OpenContact(int row) = 0;

  // ---- Table helpers (callers hold the display lock) -------------------------------------------------

  // The contact row; null outside the table.
  FRIEND_INFO* GetUser(int index) { return m_contacts.GetAt(index); }
  // Row of the user id, -1 when absent.  The hit list (m_userIndex.Hits()) is emptied first and then holds
  // the row found, or with collect every row of the id.
  int FindUserIndex(LPCSTR userId, int collect);
  FRIEND_INFO* FindUser(LPCSTR userId, int collect);
  // First row, in table order, whose net address is exactly the text; null when none.
  FRIEND_INFO* FindUserByAddress(LPCSTR netAddress);
  // Rebuilds the index over the contact table; every change of the row set calls it.
  void RebuildUserIndex();
  // Appends contact rows, as many as the table has room for (kMaxRows); answers how many, and rebuilds the
  // index when any were added.
  int AppendContacts(std::span<const FRIEND_INFO> rows);

  // Tree text, image and order of a contact; a row without a net address, or offline, is marked offline.
  CString GetContactLabel(FRIEND_INFO& row, int& image, DWORD& order);
  // The same with the user's note given (read beforehand, as for the labels of a whole tree).
  CString GetContactLabel(FRIEND_INFO& row, int& image, DWORD& order, const CString& note);
  // Image index of the user's custom picture; -1 when there is none or no resource object.
  static int CustomFaceIndex(LPCSTR userId);
  // Gives an account without a server part the own account's server part ("@...").
  void CompleteAccount(CString& account) const;
  // First waiting message from the net address; null for none or an empty address.
  QQMsg* FindWaitingMessage(LPCSTR netAddress);
  // Queues a notice; a disconnect notice first empties the queue; an empty text is ignored.
  void AddNotice(LPCSTR text);
  // m_strNewUserList := "NewUserList.txt" of the user data folder when it was written today; an older file
  // is deleted.
  void LoadNewUserLists();
  // Gives packets still being sent time to leave: after 300 ms, while the network still reports a send in
  // progress, the send-progress dialog runs modally (at most about three seconds), so the thread's messages
  // go on being handled meanwhile.
  void WaitForSends();
  int SendQQMsg(QQMsg message, int flag) { return sendMessage(message, flag); }
  // A message package to a contact's net address: kSendFailed when no contact has it (nothing is sent),
  // otherwise the send's result.  Takes the display lock for the look-up.
  int SendImages(LPCSTR netAddress, LPCSTR images);
  // Opens the conversation with a user, first asking the server for a stranger and adding it as "陌生人".
  // It asks without the display lock, which the caller should not hold, so the network's threads deliver
  // meanwhile.
  void EnsureContact(LPCSTR userId);

  // Readers of answers, under the display lock; the answer's context is the group's row.  1, or 0 after a
  // failure notice.
  // A contact row of a group's user node ("UserID", "UserAccount", "Face", "Sex", "Job"), offline and listed.
  static FRIEND_INFO GroupUserRow(const CQorNode& user, int group);
  int ReadGroupUsers(CResponse* answer);
  int ReadOnlineUsers(CResponse* answer);

  // ---- Friend search and profile requests ----------------------------------------------------------------
  //
  // The synchronous ones wait for the server ("ZylQorClient" in wait mode); every request carries m_strRoute.
  // m_foundUser is changed under the display lock, never held across a request.

  // Asks the server for one user by account (byAccount) or by user id ("FindFriend") into m_foundUser,
  // emptied first.  1 when the answer filled it, else 0; reports nothing.
  int FindFriend(LPCSTR key, int byAccount);
  // Reads a "FindFriend" answer into m_foundUser; false (m_foundUser empty) when it names no user.
  bool ReadFindFriend(CResponse* answer);
  // One user into m_foundUser (by user id, or by account): the own row, a table row, or, for a user not in
  // the table or with refresh, the server's answer.  Non-zero when m_foundUser holds the user.
  virtual int QueryUser(LPCSTR key, int byAccount, int refresh);
  // Saves the contact row of the user at the server ("AddFriend") when it is in a custom contact group
  // (group above 0); a failure is shown as a host notice.
  void AddFriend(LPCSTR userId);
  // Saves the profile in m_myEdit ("ModSelfUserInfo"); with a current password in m_myInfo and a new one in
  // m_myEdit both go as MD5 digests, and the current one is cleared once the server took them.  1 saved (also
  // when no body could be built, and nothing was sent), 0 failed and shown as a host notice.
  int ModSelfUserInfo();
  // Uploads the file at path as an attachment of the information item ("AddInfoDt"): mode 1 for a mail,
  // 2 for an offline chat record.  Files above kMaxAttachmentBytes are refused before they are read.  1
  // uploaded, 0 failed and shown as a host notice.
  int AddInfoDt(LPCSTR path, LPCSTR infoId, LPCSTR infoSortId, int mode, int isPicture);
  // Deletes an information item of the own user ("DelInfo"); failures are dropped.
  void DelInfo(LPCSTR infoId);
  // Queues the query of a group's users ("QryGroupUser"), or of its online users with onlineOnly
  // ("OnlineUser!GetList"), answered to replyWnd with context (the group's row); m_foundUser is emptied.
  // An empty group id asks for users at random.
  void QueryGroupUsers(LPCSTR groupId, LPCSTR roleId, HWND replyWnd, int onlineOnly, int context);
  // Queues a query of one user under the operation ("QryUser" also says whether the custom face is wanted:
  // only for context 2), answered to replyWnd.
  void QueueUserQuery(int noticeFlag, HWND replyWnd, int context, LPCSTR operation, LPCSTR userId,
                      LPCSTR errorPrefix, LPCSTR boxTitle);

  // ---- Named system messages of a user (UserMessageNumbers.cpp) -------------------------------------------

  // The number under which the host keeps the named system messages raised for a user (a waiting
  // conversation, a presence notice, a friend request): the id's decimal value when the id is a plain
  // number (digits only, no leading zero) that fits an int; otherwise a negative number handed out when the
  // id is first met and kept for the session's life.  So no two ids share a number.  Any thread.
  int UserMessageNumber(LPCSTR userId);

  // ---- Option set --------------------------------------------------------------------------------------

  // Sets or clears bit (0 .. kOptionBitCount - 1); false for any other bit.
  bool SetOptionBit(int bit, bool on);
  bool IsOptionBitSet(int bit) const;

  // ---- Server requests ---------------------------------------------------------------------------------

  void QueueRequest(CZuZavuNode* record) { m_requests.QueueRequest(record); }
  void SendNextRequest() { m_requests.SendNextRequest(); }
  // The panel's handler of kMsgNextRequest.
  void OnNextRequest() { m_requests.OnNextRequest(); }

  // ---- State -------------------------------------------------------------------------------------------

  CRowTable<FRIEND_INFO> m_newUsers;  // saved contact copy that the panel may restore
  CRowTable<GROUP_INFO> m_groups;
  CString m_strScreenPeer;
  CRowTable<FRIEND_INFO> m_contacts;  // one row per membership of a user in a group
  CRowTable<FRIEND_INFO> m_foundUser; // at most one row: the answer of QueryUser or FindFriend
  int m_nExpectedGroups = 0;
  CString m_strBelongGroupID;
  CString m_strRootSortID;
  BYTE m_bNoServer = 0;
  CUserSortIndex m_userIndex;
  DIRode m_myInfo;
  DIRode m_myEdit;
  QQOption m_option;
  DWORD m_nOptionBits = 0;
  DWORD m_nOptionWords[3] = {};
  DWORD m_nRefGroupFlags = 0;
  CString m_strRootGroupName;
  CString m_strRootGroupID;
  CString m_strPendingHtml;
  // While set, conversations hide their compose pane and ask for no offline messages.  Nothing sets it yet.
  int m_bReceiveOnly = 0;
  // 1: the messaging link runs through ZylQorClient.  Nothing sets it yet.
  int m_nConnectMode = 0;
  // 1 when the own user id was in the user list the server gave at login (the own record's group-member flag).
  int IsOwnUserListed() const { return m_myInfo.bGroupMember; }
  CString m_strTsWorkroomID;
  CString m_strRoute;
  CString m_strTzglBase;
  CString m_strConfigFile;   // kivconfig.ini: section "UserConfigInfo" holds a note per user id
  CString m_strNewUserList;
  CString m_strGroupLoadTime;
  std::deque<CString> m_lstNotices;
  CRequestQueue m_requests;
  CMTCPtrList m_lstWaiting;  // QQMsg*, owned by the session while listed
  // At login the main panel sets its password from the own user id and has it create the databases.
  CKivDBManager m_dbManager;

  // ---- Head commands and friend requests (HeadCommands.cpp, HeadCommand.cpp, FriendRequestsSent.cpp) ----
  //
  // OnHeadCmd checks the packet, drops what a blocked contact sends (or any contact while the own status
  // is Offline) and dispatches under the display lock.  Commands whose work is in windows run on the
  // user-interface thread: a network thread hands them over (PostHeadCmdToUserInterface) and they come back
  // to OnHeadCmd there.

  // Hands the packet to the user-interface thread, which gives it to OnHeadCmd again; false when the caller
  // is on that thread (or there is none), and the command runs where it is.
  virtual bool PostHeadCmdToUserInterface(LPCSTR netAddress, const BYTE* packet, UINT length);
  // The commands of the panel (screen viewing, presence, typing, faces, notes, charts), on the
  // user-interface thread under the display lock.  A session without a panel has none of that work.
  virtual void OnPanelHeadCmd(const murmelo::HeadCommand& command);
  // Head command 13 (a friend request) to the user at the address.  The user's acceptance, a type-2 "ok",
  // is taken only from a user asked this way (TakeFriendRequest).  The network's result.
  int SendFriendRequest(LPCSTR netAddress, LPCSTR userId);
  // Whether a friend request sent to the user waits for its answer; the request is answered by this.
  bool TakeFriendRequest(LPCSTR userId);

  // ---- Conversation documents and the quick-reply picker (the panel's PanelDocuments.cpp) ----
  //
  // Slots the conversation windows call; a session without a panel has neither documents nor the picker.

  // Runs the quick-reply picker for the caller's window, named by the two values of
  // CZylDataChannelCtrl::SendMessageTo.
  virtual void OpenQuoteDialog(WPARAM /*window*/, LPARAM /*childId*/) {}
  // Closes the conversation document "<name><ext>" of the file type without saving it.
  virtual void CloseUserDocument(CString /*name*/, CString /*fileType*/, CString /*ext*/) {}

  // ---- File transfers and custom faces (the panel's files/FileLists.cpp and panel/UserDetails.cpp) ----
  //
  // Slots the conversation windows and the readers call; a session without a panel lists no files and keeps
  // no faces.

  // Lists the file in the send list as offered to the user of that account (once per path and user).
  virtual void AddSendFile(CString /*path*/, CString /*peer*/) {}
  // Sends the text (mode 0) or the picture list of that path (mode 1) to every user of the active user list.
  virtual void SendToListUsers(int /*mode*/, CString /*text*/) {}
  // Offers the file to every user of the active user list.
  virtual void SendFileToListUsers(CString /*path*/) {}
  // Puts the user's picture file into the face lists and the custom-face table: its index in the large
  // list, or 0 when nothing was loaded.
  virtual int RefreshUserFace(CString /*userId*/) { return 0; }

 private:
  // The users asked to be friends whose answer has not come, oldest first; at most kMaxFriendRequestsSent.
  static constexpr std::size_t kMaxFriendRequestsSent = 64;
  std::deque<CString> m_friendRequestsSent;
  std::mutex m_friendRequestsLock;
  // The numbers handed out by UserMessageNumber, by user id.
  std::map<std::string, int, std::less<>> m_userMessageNumbers;
  std::mutex m_userMessageNumbersLock;

  CString GroupFailureNotice(LPCSTR failureText, LPCSTR reason);
  // Word index of the option set (0 m_nOptionBits, 1-3 m_nOptionWords, 4 m_nRefGroupFlags).
  template <class Session>
  static auto& OptionWord(Session& session, int index) {
    if (index == 0) return session.m_nOptionBits;
    if (index == 4) return session.m_nRefGroupFlags;
    return session.m_nOptionWords[index - 1];
  }
};

// The one session, or null.
extern CKivNetSession* g_pNetSession;

namespace murmelo {
// Opens the user's waiting conversation message through the host (its "接收对话"); non-zero when one waited.
// Nothing without a session.
int OpenWaitingConversation(LPCSTR userId);
}  // namespace murmelo

// The first parent of window (walking up) of the run-time class; null when none.
CWnd* FindParentOfClass(CWnd* window, CRuntimeClass* runtimeClass);
