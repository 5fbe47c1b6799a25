// The workroom management frame, dock view 2402: a tab host with the user management tab ("用户管理", tab
// 0), the services tab ("服务管理", tab 4, not in edition 0x1000001) and the tabs a log-in adds from the
// workroom's flags: "信息管理" (1, the category tree CInfoManView), "申请管理" (2, the list CJoinWorkroomListWnd in a
// window of the tab's dock), "申请结果" (3, the results list CJoinWorkroomResultWnd, likewise).
//
// Login sends "Workroom!Login" and accepts only the user logged in on the server connection, and only when
// the server names that user the workroom's administrator; it then fills g_WorkroomRecord and rebuilds tabs 1
// to 3.  The workroom id of the last log-in is kept in the user's document as "%s\ZylQorWM.cfg" (saved-data
// item 1, 16 bytes): read when the document opens (logging in again), written when the view closes after a
// log-in changed it.  At log-off (OnCloseZylView) the frame forgets the workroom: the record, the saved id,
// the title, the group tree, the user and service lists and tabs 1 to 3 go, so nothing of it shows to the
// next user.
//
// User-interface thread only.
#pragma once

#include <memory>

#include "core/WorkroomRecord.h"
#include "win/cstring.h"
#include "zylfc/ZylArchivesView.h"
#include "zylfc/ZylWnd.h"

class CInfoManView;
class CJoinWorkroomListWnd;
class CJoinWorkroomResultWnd;
class CUserListView;

class CQorWMFrame : public CZylArchivesView {
  DECLARE_DYNCREATE(CQorWMFrame)

 public:
  enum Tab : int { kTabUsers = 0, kTabInfo = 1, kTabJoin = 2, kTabApplyResult = 3, kTabServices = 4 };
  static constexpr int kSpecialEdition = 0x1000001;
  static constexpr int kSavedWorkroomItem = 1;
  static constexpr int kSavedWorkroomSize = 16;

  // The host's edition is 0x1000001, where the module shows less and asks for more.
  static bool IsSpecialEdition();
  // The frame the host made for the dock view, or null.
  static CQorWMFrame* Of(CWnd* view);

  // Logs the workroom in for the user; FALSE after a failure it has shown (record, saved id and tabs as
  // they were).
  BOOL Login(LPCSTR workroomId, LPCSTR userId);

  // The user's document opened (its folder): reads the saved workroom id and logs it in again for the user of
  // the server connection.
  int OnOpenUserDocument(LPCSTR documentFolder, LPCSTR documentName) override;
  // The view closes (the user logs off): the saved workroom id is written when a log-in changed it, then the
  // workroom is forgotten.
  int OnCloseZylView() override;
  LRESULT OnZylProcessor(UINT, LPARAM) override { return 0; }

  CString SavedWorkroomId() const;
  bool IsSavedWorkroomChanged() const { return m_bSavedChanged; }
  CUserListView* UserListView() const;
  // The "信息管理" tab's view; null when the workroom has no information categories.
  CInfoManView* InfoManView() const;
  // The "申请管理" tab's list; null when the workroom takes no applications.
  CJoinWorkroomListWnd* JoinListWnd() const;
  // The "申请结果" tab's list; null when the workroom's members may not apply elsewhere.
  CJoinWorkroomResultWnd* ResultListWnd() const;

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);

  DECLARE_MESSAGE_MAP()

 private:
  // The user logged in on the current server connection (code 9's entry); empty without a connection.
  static CString ConnectionUserId();
  // Shows the log-in failure with its reason; FALSE.
  static BOOL Fail(const CString& reason);
  void RebuildFlagTabs();
  void ForgetWorkroom();
  // Makes a list of listClass (CJoinWorkroomListWnd or a class derived from it) in the plain view of the tab,
  // inside a window of the view's dock titled title that holder keeps, and resets it.
  CJoinWorkroomListWnd* AddJoinListTab(int tab, LPCSTR title, CRuntimeClass* listClass, std::unique_ptr<CZylWnd>& holder);

  char m_szSavedWorkroomID[kSavedWorkroomSize] = {};
  bool m_bSavedChanged = false;
  CString m_strFirstTitle;  // the view's title before any log-in
  std::unique_ptr<CZylWnd> m_pJoinWnd;
  std::unique_ptr<CZylWnd> m_pResultWnd;
};
