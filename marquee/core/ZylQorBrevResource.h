// The marquee module's resource object: the host creates it from the class the module registers as
// "Tickerra" (module/TickerraModule.cpp) and drives it (zylfc/ZylResource.h).  One instance per module; every
// window of the module reaches it through g_pBrevResource.
//
// It holds the publisher's identity and the offline-information service's address from the login answer,
// the ticker in the host's task-status bar, what the last publish sent (for the online notice), and answers
// the codes other modules send to "Tickerra".  The messaging module's group table is asked again at each use
// and copied, never kept.
//
// Owner thread: the host's user-interface thread, ResourceData included.
#pragma once

#include <vector>

#include "GroupInfo.h"
#include "win/cstring.h"
#include "zylfc/ZylResource.h"

class CSendRollMsgView;
class CZylQorRollWnd;

class CZylQorBrevResource : public CZylResource {
  DECLARE_DYNCREATE(CZylQorBrevResource)

 public:
  // Module codes other modules send (ResourceData); every code answers 0 but kCodeNewTicker.
  static constexpr int kCodeShowGroups = 0x30003044;     // wParam CString* of a group id (or 0); lParam 1
  static constexpr int kCodePublishResult = 0x30003045;  // wParam -2 failure, else success; lParam the number
  static constexpr int kCodeNewTicker = 0x30003046;      // wParam the parent CWnd*; 1 and the new ticker in *out
  static constexpr int kCodeAddMessage = 0x30003047;     // wParam CString* text; lParam CString* time
  static constexpr int kCodeShowTicker = 0x30003049;     // wParam the show command
  static constexpr int kCodeTickerItems = 0x30003050;    // wParam the rotation limit
  static constexpr int kCodeOfflineFetch = 0x30003051;   // arms the offline fetch

  static constexpr int kPublishingViewId = 3022;

  CZylQorBrevResource();
  ~CZylQorBrevResource() override;

  int OnCreate() override { return 1; }
  // Registers the publishing dock view 3022 and the window templates 3006 (movie) and 3007 (ticker).
  int OnInitResource() override;
  int OnReleaseResource() override { return 1; }
  LONG ResourceData(int code, WPARAM wParam, LPARAM lParam, char* buffer, int length, char** out) override;
  // The login answer: user id and account, and the offline-information service's address ("OutlineSvr",
  // else the configured default).  A null answer changes nothing.
  void OnZylQorServerSet(CQorNode* answer, int reserved) override;
  // Puts the ticker into the host's task-status bar and hands the editor kind to the publishing view (which
  // reads the user's quick replies with it).
  int OnAfterOpenUserDocument() override;
  // Log-off (and the host's end): the publishing view forgets the user (ClearForNextUser), the ticker of his
  // marquees leaves the status bar, and his identity, service address and pending publish go.
  int OnCloseUserDocument() override;

  // The publishing view as the host has it; null when there is none.
  CSendRollMsgView* PublishingView() const;
  // The ticker in the task-status bar (or the one code 0x30003046 made); null when there is none.
  CZylQorRollWnd* Ticker() const { return m_pTicker; }

  // A copy of the messaging module's group table, asked for at each call; empty without the messaging module.
  std::vector<GROUP_INFO> LoadGroups() const;
  // The group rows the publishing view lists: those with kGroupRightMarquee, each with its row index.
  struct ListedGroup {
    int row;  // index in LoadGroups()
    CString name;
    CString groupId;
  };
  std::vector<ListedGroup> ListedGroups() const;

  // What the pending publish sent, for the online notice; emptied when the publish ends and at log-off.
  CString m_strLastText;
  CString m_strLastGroups;
  CString m_strLastBeginTime;

  CString m_strServiceUrl;  // the offline-information service; empty until a login
  CString m_strUserID;      // "User/UserID" of the login answer
  CString m_strUserName;    // "User/UserAccount" without its server part
  int m_nHideTicker = 0;    // ZMD_Hide
  int m_nEditType = 0;      // ZMD_EDITTYPE: 0 plain text, 1 HTML

 private:
  // Gives the ticker back: the host removes the task-status-bar one, the module destroys its own.
  void DropTicker();
  // Code 0x30003046: a new ticker, child of parent, in place of the old one; null when it can't be made.
  CZylQorRollWnd* ReplaceTicker(CWnd* parent);
  void ShowTicker(int show);
  // Code 0x30003044: refills the publishing view's group list and activates the view.
  void ShowGroups(const CString* checkedGroupId);

  CZylQorRollWnd* m_pTicker = nullptr;
  bool m_bTickerInStatusBar = false;  // the ticker is the host's (AddTaskStatusWnd), not one of code 0x30003046
};

extern CZylQorBrevResource* g_pBrevResource;
// The module's own instance handle, under which its templates and pictures are registered; set when the
// module is attached (core/ModuleAttachment.cpp).
extern HINSTANCE g_hTickerraInstance;
