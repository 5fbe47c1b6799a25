// The find/add user wizard "查找/添加用户" (template 3072): four child pages in one frame, chosen with Back
// (3056) and Next (3, "完成" on the last page):
//   way page (3083)     how to search: by the server's group list, by user name, or random online users
//   name page (3274)    the user name, completed with the own server part
//   group page (3076)   the server's group tree, each group's children asked for when it is first opened
//   result page (3170)  the users found; Finish takes the selected one
// After IDOK the five result members name the chosen user; the caller adds it as a friend.
//
// The wizard and its pages queue their server requests on the session's request queue with themselves as reply
// window: each answer (0x1401, deleted here when flagged so) makes them post kMsgNextRequest to the session's
// panel window, so the queue moves on; a failed send (kMsgRequestNotify) goes to the session's notice queue when
// the record asks for it.  Notices for the user go through the host (language group 3010).
//
// User-interface thread only.  The session must outlive the dialog.
#pragma once

#include <memory>
#include <vector>

#include "ticklon/SortListCtrl.h"
#include "win/cstring.h"
#include "win/treeview.h"
#include "zylfc/ClntRequest.h"
#include "zylfc/ZylDialog.h"

class CKivNetSession;
class CQorNode;

// One group of the server's group tree, as the group page learnt it.
struct SEARCH_GROUP {
  int bLoaded = 0;  // its children were asked for
  int nLayer = 0;
  int nChildNum = 0;
  CString strGroupID;
  CString strName;
  CString strSupGroupID;
};

// The user of a result row.
struct SEARCH_USER {
  int nFace = 0;
  CString strUserID;
  CString strNickname;
  CString strNetAddress;  // empty when the user is offline
  CString strAccount;
};

// The way page: three radio buttons, the random search preselected.
class CSearchWayPage : public CZylDialog {
 public:
  static constexpr UINT kTemplateId = 3083;
  static constexpr int kByGroupId = 3540;
  static constexpr int kByNameId = 3353;
  static constexpr int kRandomId = 3111;
  static constexpr int kOnlineCountId = 3368;
  enum Way { kWayByGroup = 0, kWayByName = 1, kWayRandom = 2 };

  CSearchWayPage();
  BOOL OnInitDialog() override;
  // The way the radio buttons show.
  int GetWay() const;

 protected:
  void OnOK() override;
  void OnCancel() override {}
};

// The name page: the user name edit.
class CSearchNamePage : public CZylDialog {
 public:
  static constexpr UINT kTemplateId = 3274;
  static constexpr int kNameId = 3276;

  CSearchNamePage();
  CString GetName() const;

 protected:
  void OnOK() override;
  void OnCancel() override {}
};

// The group page: the server's groups as a tree, loaded lazily.
class CSearchGroupPage : public CZylDialog {
 public:
  static constexpr UINT kTemplateId = 3076;
  static constexpr int kTreeId = 3059;
  static constexpr UINT kGroupBitmapId = 3077;

  explicit CSearchGroupPage(CKivNetSession& session);
  ~CSearchGroupPage() override;
  BOOL OnInitDialog() override;

  // The group chosen when the page was last hidden; empty when none.
  const CString& GetGroupID() const { return m_strGroupID; }
  const CString& GetGroupName() const { return m_strGroupName; }
  int GetGroupCount() const { return static_cast<int>(m_groups.size()); }
  CTreeCtrl& GetTree() { return m_tree; }

 protected:
  void OnOK() override;
  void OnCancel() override {}
  void OnShowWindow(BOOL bShow, UINT nStatus);
  LRESULT OnResponse(WPARAM wParam, LPARAM lParam);
  LRESULT OnRequestNotify(WPARAM wParam, LPARAM lParam);
  void OnItemExpanding(NMHDR* pNMHDR, LRESULT* pResult);
  void OnDblClk(NMHDR* pNMHDR, LRESULT* pResult);

  DECLARE_MESSAGE_MAP()

 private:
  // Queues "QryChildGroup" for the group (empty: the top groups); false when it could not be queued.
  bool RequestChildren(const CString& groupId);
  void ReadChildGroups(const CQorNode& answer);
  void RebuildTree();
  // Inserts the group under parent, and, when its children were asked for, them below it; path holds the
  // groups being inserted above it, so a group id met again below itself (the server's groups naming each
  // other as parents) is not entered again.
  void InsertGroup(SEARCH_GROUP* group, HTREEITEM parent, std::vector<const SEARCH_GROUP*>& path);
  SEARCH_GROUP* SelectedGroup() const;

  CKivNetSession& m_session;
  CTreeCtrl m_tree;
  CImageList m_images;
  std::vector<std::unique_ptr<SEARCH_GROUP>> m_groups;
  bool m_bTopGroupsAsked = false;
  const SEARCH_GROUP* m_pRequestedGroup = nullptr;
  CString m_strGroupID;
  CString m_strGroupName;
};

// The result page: the users found, in a sortable list.
class CSearchResultPage : public CZylDialog {
 public:
  static constexpr UINT kTemplateId = 3170;
  static constexpr int kListId = 3108;
  static constexpr UINT kAddFriendCommand = 42812;
  static constexpr UINT kSendMessageCommand = 42803;

  explicit CSearchResultPage(CKivNetSession& session);
  BOOL OnInitDialog() override;

  // Fills the list from the session's found user (after QueryUser), whatever its status.
  void FillFromFoundUser();
  // Fills the list from the "Users/User" nodes of a user-list answer, leaving out the own user and offline
  // users; false (a notice shown, the list as it was) when the answer has no such nodes.
  bool FillFromAnswer(const CResponse& answer);
  // Frees the rows' users and empties the list (also when the page's window goes).
  void ClearRows();
  // The row selected when the page was last hidden; null when none.
  const SEARCH_USER* GetSelectedUser() const;
  CSortListCtrl& GetList() { return m_list; }

 protected:
  void OnOK() override;
  void OnCancel() override {}
  void OnShowWindow(BOOL bShow, UINT nStatus);
  void OnDestroy();
  void OnDblClk(NMHDR* pNMHDR, LRESULT* pResult);
  void OnRClick(NMHDR* pNMHDR, LRESULT* pResult);
  void OnAddFriend();
  void OnSendMessage();

  DECLARE_MESSAGE_MAP()

 private:
  struct Row;
  void AddRow(const Row& row);
  int ImageOf(const SEARCH_USER& user, int status) const;
  const SEARCH_USER* CurrentUser() const;
  // "发送消息" with pictures: the page and its pictures as one picture message, through the user's folder.
  // Whether the picture message was sent.
  bool SendPictures(const SEARCH_USER& user, const CString& html, const std::vector<CString>& pictures);

  CKivNetSession& m_session;
  CSortListCtrl m_list;
  bool m_bLoaded = false;
  int m_nSelected = -1;
};

class CSearchMainDlg : public CZylDialog {
 public:
  static constexpr UINT kTemplateId = 3072;
  static constexpr int kBackId = 3056;
  static constexpr int kFrameId = 3057;
  static constexpr UINT_PTR kPlaceTimerId = 100;
  static constexpr UINT kPlaceTimerMs = 1000;
  static constexpr int kPageInset = 2;
  enum Page { kWayPage = 0, kNamePage = 1, kGroupPage = 2, kResultPage = 3, kPageCount = 4 };

  explicit CSearchMainDlg(CKivNetSession& session);
  ~CSearchMainDlg() override;
  // Runs the wizard under the module's resources.
  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;

  // Results after IDOK.
  CString m_strUserID;
  CString m_strNickname;
  CString m_strNetAddress;
  CString m_strAccount;
  int m_nFace = 0;

  int GetWay() const { return m_nWay; }
  int GetPage() const { return m_nPage; }
  CWnd* GetPageWnd(int page);

 protected:
  void OnOK() override { OnNext(); }
  void OnNext();
  void OnBack();
  void OnTimer(UINT_PTR nIDEvent);
  void OnDestroy();
  LRESULT OnResponse(WPARAM wParam, LPARAM lParam);
  LRESULT OnRequestNotify(WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()

 private:
  // Each leaves the wizard on the page to show next; false when the current page is to be shown again.
  bool LeaveWayPage();
  bool LeaveNamePage();
  bool LeaveGroupPage();
  void Finish();
  void ShowPage(int page);
  // The frame's rectangle in client coordinates, less the inset.
  RECT PageRect() const;

  CKivNetSession& m_session;
  CSearchWayPage m_wayPage;
  CSearchNamePage m_namePage;
  CSearchGroupPage m_groupPage;
  CSearchResultPage m_resultPage;
  HWND m_hPages[kPageCount] = {};
  int m_nWay = CSearchWayPage::kWayRandom;
  int m_nPage = kWayPage;
  bool m_bWidened = false;
};

// Shared by the wizard and its pages: a notice for the user through the host, its text from group 3010.
void ShowSearchNotice(LPCSTR text);
// Runs the dialog modally under the module's resources, whatever the caller's are.
INT_PTR DoModalUnderModule(CZylDialog& dialog);
// What a window that received a queued request's answer (0x1401) does first: has the session's panel send the
// next request, and takes the answer when its receiver is to delete it (null otherwise).
std::unique_ptr<CResponse> ReceiveAnswer(CKivNetSession& session, CResponse* answer);
// A queued request's notice (kMsgRequestNotify): a failed send goes to the session's notice queue when the
// record asks for that.
void NoticeFailedRequest(CKivNetSession& session, WPARAM sent, LPARAM record);
