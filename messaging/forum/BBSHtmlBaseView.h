// The HTML view the forum's pages run in.  The pages come from the forum server and work through the view's
// external object (CTicklonHtmlViewCtrl::RegisterExternalMethod: arguments and answers as text, numbers in
// decimal): they send server requests through it, read the answers, keep small key/value pairs in it and
// move through the list of the forum's local pages they visited.  The view also answers the forum's "app:"
// links ("hfile" attachment download, "lfile" opening a local copy, "zylbbs" forum navigation) and leaves
// every other link to the conversation page it derives from.
//
// Answers of queued requests come back to this window (0x1401).  The view posts kMsgNextRequest to the main
// panel, finds the operation in the request table, keeps the nodes of the table's answer path as an answer
// and calls the table's page function with (1, 1, "", answer, first record, record count, page total, "");
// a failed answer calls it with (0, 0, the error text, 0, 0, 0, 0, "").  Operations outside the table (the
// attachment requests) are answered to nobody.
//
// What the page can reach is bounded: SendRequest sends only the operations of the request table and only
// while the page shown is one of the forum's site (the base address); answers and records travel as
// handles (ForumAnswers.h), never as addresses; ids become file names only as plain names inside their
// folders (the page cache, the faces, the forum's local copies).
//
// CBbsHtmlView derives from this class and fills the editor hooks (OnOpenEdit, OnCloseEdit).
//
// User-interface thread only.  The contact table is read under the display lock (session/DisplayLock.h).
#pragma once

#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "conversation/TSHtmlViewCtrl.h"
#include "forum/ForumAnswers.h"
#include "win/cstring.h"

class CQorNode;
class CZuZavuNode;

class CBBSHtmlBaseView : public CTSHtmlViewCtrl {
  DECLARE_DYNCREATE(CBBSHtmlBaseView)

 public:
  // lParam: the handle of an attachment the "hfile" link asked for; queues its download.
  static constexpr UINT kMsgDownloadAttachment = 0x3434;
  // Codes of the navigation-state hook.
  static constexpr int kBackOff = 1;
  static constexpr int kForwardOff = 2;
  static constexpr int kBackOn = 3;
  static constexpr int kForwardOn = 4;
  // SetHtmlType: back and forward use the browser's own history.
  static constexpr short kBrowserHistoryType = 1;
  // The forum's local copies of posted files, under the messaging configuration folder.
  static constexpr char kLocalCopyFolder[] = "ZDep\\";
  // The emotion pictures of post texts, under the messaging configuration folder.
  static constexpr char kEmotionFolder[] = "emotion\\";

  // One operation a page may send, where its answer's records are and the page function that reads them.
  struct ForumRequest {
    const char* name;
    const char* answerPath;
    const char* pageFunction;
    int valueA;
    int valueB;
  };
  static std::span<const ForumRequest> RequestTable();

  // An attachment being downloaded ("hfile"), kept under its handle until its answer comes.
  struct AttachmentRequest {
    CString sortId;  // the key/value map's "InfoSortID"
    CString middle;
    CString attachmentId;
    CString last;
  };
  // The attachment list of an information item (QryInfoDtList), kept the same way.
  struct AttachmentListRequest {
    CString infoId;
    CString second;
    CString sortId;
    CString third;
    short number = 0;
  };

  CBBSHtmlBaseView();
  ~CBBSHtmlBaseView() override;

  // ---- The page's external object (also callable from C++) -------------------------------------------
  // The user's rights mask of an information sort ("InfoRight!CheckRight", waited for); 0 for a null or
  // empty sort id (nothing sent) and on any failure.
  DWORD GetRight(LPCSTR sortId);
  void SetStyle() { OnSetStyle(); }
  void SetHtmlType(short type);
  // Shows the cached page of an information item when its stored time is `modified`: TRUE when the page
  // function "OnQryInfo" was called.
  BOOL GetHistory(LPCSTR id, LPCSTR sortId, LPCSTR modified);
  // The user's face picture as markup.
  CString GetFaceByID(LPCSTR userId, short state);
  // Moves in the page list (1 next, otherwise previous) and answers that page's address; empty, with the
  // current page kept, when there is none.
  CString GetLocation(short direction);
  CString GetDepartMentID() { return OnGetDepartmentID(); }
  // The text of the named child of a record; empty for an unknown answer or record.
  CString GetValue(DWORD answer, DWORD record, LPCSTR childName);
  DWORD GetNextRecordPos(DWORD answer, DWORD record) const;
  void ClearResponse(DWORD answer);
  // Queues the operation with the raw body, answered (mode 4) to this view.  Always 1; an operation outside
  // the request table, or a page from elsewhere than the forum's site, sends nothing.
  long SendRequest(LPCSTR operation, LPCSTR body, long context, long unused);
  BOOL SetCookValue(LPCSTR key, LPCSTR value);
  // The value; an unknown key is stored with an empty value.
  CString GetCookValue(LPCSTR key);
  BOOL DelCookValue(LPCSTR key);
  // The hooks get the texts, a null one as the empty text.
  void OpenEdit(LPCSTR infoId, LPCSTR answerId, LPCSTR bigClassId, LPCSTR smallClassId, DWORD flags);
  void CloseEdit() { OnCloseEdit(0); }
  CString GetMyUserID() const;
  CString GetMyUserDN() const;
  CString GetMyQorAccount() const;
  void ActiveWnd(short number, LPCSTR first, LPCSTR second);
  void QryInfoDtList(LPCSTR infoId, LPCSTR second, LPCSTR third, LPCSTR sortId, short number);

  // ---- Hooks, in slot order (all but the first three do nothing here) --------------------------------
  // The user's department id: empty.
  virtual CString OnGetDepartmentID();
  // A text for the view: closes the editor (OnCloseEdit(0)).
  virtual void OnPageText(LPCSTR text);
  // The forum links "hfile", "lfile" and "zylbbs"; any other command goes to the conversation page's links.
  virtual void OnForumLink(LPCSTR command, int flag);
  virtual void OnCloseEdit(int show);
  virtual void OnActiveWnd(short number, LPCSTR first, LPCSTR second);
  virtual void OnForumEvent();
  virtual void OnOpenEdit(LPCSTR infoId, LPCSTR answerId, LPCSTR bigClassId, LPCSTR smallClassId, DWORD flags);
  virtual void OnSetStyle();
  // kBackOff, kForwardOff, kBackOn or kForwardOn.
  virtual void OnNavigationState(int code);

  // ---- Hooks of the page control -----------------------------------------------------------------------
  void OnAppCmd(LPCSTR command) override;
  // Enters a local page in the page list (unless the skip flag is set), then the base's handling.
  void OnDocumentComplete(LPCSTR url) override;
  void OnCommandStateChange(long command, BOOL enable) override;
  // The browser's history in browser-history mode, otherwise the page's "ChangeUrl" with "-1" or "1".
  void OnGoBack() override;
  void OnGoForWord() override;

  // The user who leaves: his pages (shown, the page list and the view's history), the key/value map, the
  // answers held by handle and the attachments asked for are forgotten.  An answer still on its way finds no
  // request and no page function of his.
  void ForgetUser();

  // ---- State -------------------------------------------------------------------------------------------
  // The next completed page is not entered in the page list (set by the frame's refresh).
  void SkipNextCompletion() { m_bSkipNextCompletion = true; }
  bool IsBrowserHistoryMode() const { return m_bBrowserHistory; }
  const std::vector<CString>& GetPages() const { return m_pages; }
  int GetCurrentPage() const { return m_nCurrentPage; }
  const std::map<CString, CString>& GetCookValues() const { return m_cookValues; }
  const CForumAnswers& GetAnswers() const { return m_answers; }
  // Attachments being downloaded; an id listed here is not asked for again.
  std::vector<CString>& DownloadList() { return m_downloads; }
  const std::map<DWORD, AttachmentRequest>& GetAttachmentRequests() const { return m_attachmentRequests; }
  // Put in front of the forum addresses the view builds, and into the page cache's path; both start empty.
  CString m_strPagePrefix;
  CString m_strCacheFolder;

 protected:
  void OnPaint();
  LRESULT OnDownloadAttachment(WPARAM wParam, LPARAM lParam);
  LRESULT OnServerAnswer(WPARAM wParam, LPARAM lParam);
  LRESULT OnRequestNotify(WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()

 private:
  void RegisterExternalMethods();
  static const ForumRequest* FindRequest(const CString& operation);
  bool IsForumPage() const;
  // A request record answered to this view: name, route, mode, context, failure prefix and box title.
  std::unique_ptr<CZuZavuNode> MakeRecord(LPCSTR operation, int mode, DWORD_PTR context, LPCSTR errorPrefix,
                                          LPCSTR boxTitle) const;
  void Queue(std::unique_ptr<CZuZavuNode> record);
  // Calls the page function with the answer in the shape of "OnQryInfo".
  void CallPageFunction(LPCSTR function, DWORD answer, int total);
  void ForgetAttachmentRequest(const CString& operation, DWORD_PTR context);

  void OnAttachmentLink(const std::string& argument);
  void OnLocalFileLink(const std::string& argument);
  void OnNavigationLink(const std::string& argument);

  // The page of the cache file, or null when it is missing, stale or unreadable.
  std::unique_ptr<CQorNode> ReadCachedPage(LPCSTR id, LPCSTR sortId, LPCSTR modified) const;
  CString FacePicturePath(LPCSTR userId, short state) const;
  CString ShortContentOf(const CQorNode& record) const;
  CString CheckedAttachmentCount(const CQorNode& record) const;
  void RecordPage(const CString& address);

  CForumAnswers m_answers;
  std::map<CString, CString> m_cookValues;
  std::vector<CString> m_pages;
  int m_nCurrentPage = -1;
  std::vector<CString> m_downloads;
  std::map<DWORD, AttachmentRequest> m_attachmentRequests;
  std::map<DWORD, AttachmentListRequest> m_attachmentListRequests;
  DWORD m_nLastRequestHandle = 0;
  bool m_bSkipNextCompletion = false;
  bool m_bBrowserHistory = false;
};
