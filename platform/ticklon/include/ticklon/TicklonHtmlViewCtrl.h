// The messaging library's HTML page control: a child pane that holds one page (ticklon::HtmlDocument), draws
// it, and turns the user's clicks into the hooks the plug-ins override.
//
// No script on a page ever runs: a page's script functions are native handlers (RegisterScriptFunction) or are
// recorded (GetScriptCalls), and the page's external object is a table of native methods (CallExternal).
// Pages load only through Navigate (see there): an HTTP(S) GET, a local file or one of the module's own pages;
// nothing a page refers to (pictures aside, which the drawing reads from local files in the user's folders:
// SetPictureFolders) is fetched.  Links act as follows (ClickLink, ClickElement and a left click on the drawn
// link all take this road):
//  - "app:<command>"  -> OnAppCmd("<command>");
//  - "mailto:<addr>"  -> the address is kept (GetMailAddress) and OnMailCmd("<addr>");
//  - any other href   -> Navigate(href): OnBeforeNavigate2 decides, then the page loads.  A page that came over
//                        the network never opens a local file this way (nor as a frame): LocalFromRemote.
// A check box toggles.  A form submit (SubmitForm) calls OnBeforeNavigate2(action, postData) with the form's
// post data ("HisDel_12=on&HisDel_13=on").  A right click offers the element under the point, or the one
// named, to OnDoElementProcessor.  CallJScript calls a function registered natively with
// RegisterScriptFunction; the view registers "doCheckBox" (1 check, 2 uncheck, 3 invert all check boxes).
//
// The UI driver (win/uidriver.h) names a page element by its id as the step's item (UiItem::Named(id)):
// Click and RightClick click the element where it is drawn, Check and Uncheck click a check box whose state
// differs.  The page scrolls to bring the element into view first.
//
// Browser mode (SetBrowserMode, off by default) makes the view behave as a browser for a view that follows
// documents: each load by address runs on a worker thread and the page shows when it arrives, so a slow
// server never holds the owner thread; each load is announced by the browser's events (NavigateComplete2,
// DocumentComplete), the page's frames and inline frames are loaded (on a worker too) as documents of their
// own, and a failed load shows the not-found page.
//
// Texts in and out are GBK.  Font size: commands 53000 (largest) to 53004 (smallest) through OnChangeFontSize;
// the drawing reads GetFontSizeLevel.  Timer 26 (500 ms, kScrollToEndTimer) scrolls the page to its end once.
//
// Owner thread only; the workers of browser mode touch nothing of the view and hand their pages over by
// posting kLoadArrivedMessage.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "ticklon/HtmlDocument.h"
#include "ticklon/HttpPage.h"
#include "ticklon/WindowJobs.h"
#include "win/cstring.h"
#include "win/geometry.h"
#include "win/uidriver.h"
#include "win/wnd.h"
#include "zylfc/ZylDataChannelCtrl.h"

namespace ticklon {
class HtmlLayout;
class HtmlPictureCache;
struct HtmlHit;
}  // namespace ticklon

using ticklon::HtmlElementInfo;

class CTicklonHtmlViewCtrl : public CWnd, public CZylDataChannelCtrl, public win::UserActionTarget {
  DECLARE_DYNCREATE(CTicklonHtmlViewCtrl)

 public:
  using ScriptFunction = std::function<CString(const std::vector<CString>& args)>;

  // The timer that scrolls the page to its end, and its period.
  static constexpr UINT_PTR kScrollToEndTimer = 26;
  static constexpr UINT kScrollToEndPeriodMs = 500;
  // Font size commands, largest first; the default is the middle one.
  static constexpr UINT kFontSizeLargest = 53000;
  static constexpr UINT kFontSizeSmallest = 53004;
  static constexpr UINT kFontSizeDefault = 53002;
  // LoadResourcePage's answer for a page the module does not have.
  static constexpr int kUnknownPage = 2;
  // OnCommandStateChange's commands.
  static constexpr long kForwardCommand = 1;
  static constexpr long kBackCommand = 2;
  // The copy command: the selection's markup goes to the clipboard as text (CF_TEXT, GBK).
  static constexpr UINT kCopyCommand = 3022;

  CTicklonHtmlViewCtrl();
  ~CTicklonHtmlViewCtrl() override;

  // The pane as a child of parent over rect (parent's client coordinates).
  BOOL Create(const RECT& rect, CWnd* parent, UINT id, DWORD style = WS_CHILD | WS_VISIBLE);

  // Loads one of the module's own pages: "view.htm", "edit.htm" or "script.htm" (ASCII case ignored).
  // 0 on success, then OnDocumentComplete(name); kUnknownPage (page unchanged) for any other name.  The page
  // is shown outside the history: the address shown and the history stay as Navigate left them.
  int LoadResourcePage(LPCSTR name);

  // Shows the HTML resource name (UTF-8, ticklon/HtmlResources.h) of the module whose resources are current,
  // outside the history, as LoadResourcePage does: OnDocumentComplete(name), and in browser mode the browser's
  // events with "res://<name>"; a page still loading is then not shown.  FALSE (page unchanged) when the module
  // has no such page.
  BOOL LoadFromResource(LPCSTR name);

  // The body's content: replaced, appended to, read.  The page's head (styles) stays.
  void SetHtmlStr(LPCSTR html);
  void InsertHtmlStr(LPCSTR html);
  CString GetHtmlStr() const;
  // Replaces the element with id by html (an empty html removes it).  FALSE when there is no such element.
  BOOL ReplaceHtmlByID(LPCSTR id, LPCSTR html);
  // What the page tells of the element with id.  FALSE (info untouched) when there is none.
  BOOL GetElement(LPCSTR id, HtmlElementInfo& info) const;
  // Sets property dispid of the <object> with id (ticklon::kFileCopyProgress for the file-copy control).
  BOOL SetObjectProperty(LPCSTR id, int dispid, int value);

  // The page's contact (a 12-character user id, empty for pages without a peer) and file folder.
  void SetContact(LPCSTR userId);
  CString GetContact() const;
  void SetFileFolder(LPCSTR folder);
  CString GetFileFolder() const;
  // Pictures show only from files inside the file folder and these folders (Windows paths): the user's
  // pictures, faces and received files.  Until set, the folders are the host's settings folder (item 3) and
  // users' data folder (item 4, zylfc/SystemInformation.h).  A picture anywhere else shows as missing.
  void SetPictureFolders(const std::vector<CString>& folders);
  // The address of the last "mailto:" link clicked.
  CString GetMailAddress() const;

  // The selection, as markup: an element's outer markup, any markup set directly (the UI driver and tests
  // select this way), or nothing.
  BOOL SelectElement(LPCSTR id);
  void SetSelectionHtml(LPCSTR html);
  void ClearSelection();
  CString GetSelectionHtml() const;
  // Puts the selection's markup on the clipboard (command kCopyCommand).  FALSE with nothing selected or the
  // clipboard taken.
  BOOL CopySelection();

  // Calls the function registered under name with args; empty when none is registered (the call is then
  // kept in GetScriptCalls).
  CString CallJScript(LPCSTR name, const std::vector<CString>& args);
  void RegisterScriptFunction(LPCSTR name, ScriptFunction function);
  struct ScriptCall {
    CString name;
    std::vector<CString> args;
  };
  // The calls of page functions that had no native handler, oldest first.
  const std::vector<ScriptCall>& GetScriptCalls() const;
  void ClearScriptCalls();

  // ---- Navigation --------------------------------------------------------------------------------------
  // Loads the page at url, which is first resolved (ticklon::ResolveAddress) against the base address, or
  // against the page shown when there is no base address:
  //  - "http://" and "https://" addresses by an HTTP GET (ticklon/HttpPage.h) within the view's limits
  //    (SetHttpLimits: time-outs, an overall deadline, a size bound);
  //  - Windows paths ("C:\...", GBK) from the file system (win/path.h);
  //  - "res://<module>/<name>" and a bare name of the module's own pages ("view.htm") as LoadResourcePage
  //    finds them.
  // A fetched page or file becomes GBK as ticklon/PageText.h tells.  OnBeforeNavigate2(address, nullptr) is
  // asked first with the resolved address (TRUE cancels).  A loaded page replaces the one shown, drops the
  // history after the current entry and is appended to it; then OnDocumentComplete(address) (the address after
  // redirects) and OnCommandStateChange(1, forward possible), OnCommandStateChange(2, back possible).  FALSE
  // when cancelled or the page could not be loaded: the page shown, its address and the history stay, and
  // GetLastNavigateError tells why.  Nothing on the page runs, and nothing it refers to is fetched.  The load
  // blocks the owner thread, at most until the deadline of the limits.  In browser mode the load runs on a
  // worker instead (see SetBrowserMode): TRUE when it started, and the rest follows when the page arrives.
  BOOL Navigate(LPCSTR url);
  void SetBaseAddress(LPCSTR baseAddress);
  CString GetBaseAddress() const;
  // The address of the page shown (empty before the first Navigate).
  CString GetLocationURL() const;
  // The view's own history, taken as Navigate takes an address (the hook asked, the events after the load),
  // without changing the entries.  FALSE at its start or end, or when the page could not be loaded.
  BOOL GoBack();
  BOOL GoForward();
  // Loads the page shown again, the same way.  FALSE before the first page.
  BOOL Refresh();
  // Forgets every page: a load under way is dropped, the page is emptied, its address and the history are
  // gone (GoBack, GoForward and Refresh then answer FALSE) and OnCommandStateChange turns forward and back off.
  // For a view that follows a user's pages, when that user leaves.
  void ForgetPages();
  // The time-outs, deadline, redirect count, size bound and trusted authorities of HTTP loads, and the size
  // bound of local pages (ticklon::HttpLimits' defaults until set).
  void SetHttpLimits(const ticklon::HttpLimits& limits);
  // Why the last Navigate, GoBack, GoForward or Refresh failed (None after one that loaded), with the HTTP
  // status for PageLoadError::HttpStatus.
  struct NavigateFailure {
    ticklon::PageLoadError error = ticklon::PageLoadError::None;
    int httpStatus = 0;
  };
  NavigateFailure GetLastNavigateError() const;

  // ---- Browser mode ------------------------------------------------------------------------------------
  // The title of the page a failed load shows in browser mode.
  static constexpr char kNotFoundTitle[] = "无法找到该页";
  // Frames and inline frames loaded per page, at most.
  static constexpr int kMaxFrames = 16;
  // A document's identity in the browser's events: the page and each of its frames get one of their own at
  // each load, never 0.
  using DocumentId = std::uint64_t;
  // The view's own message that carries one posted browser event.
  static constexpr UINT kBrowserEventMessage = WM_APP + 0x3D0;
  // The view's own message by which a worker says its loads arrived (wParam: the load's number).
  static constexpr UINT kLoadArrivedMessage = WM_APP + 0x3D1;

  // In browser mode Navigate, GoBack, GoForward and Refresh ask OnBeforeNavigate2 and answer at once; the
  // page loads on a worker and, when it arrives, is shown and entered in the history as a blocking load would
  // have been, a newer load dropping an older one that has not arrived.  Every load by address (and
  // LoadFromResource) is announced with NavigateComplete2 of the page's document, then, for each frame and
  // inline frame of the page (their "src" resolved against the page and loaded on a worker as Navigate loads,
  // without showing them), NavigateComplete2 and DocumentComplete of the frame's document, then
  // DocumentComplete of the page.  The events are posted: they reach the view from its message loop, in that
  // order.  A load that fails shows the not-found page (kNotFoundTitle, with the address) at that address,
  // announced the same way, with the reason in GetLastNavigateError; the history stays.  Loads still under
  // way when the view is destroyed are stopped and waited for.
  void SetBrowserMode(BOOL on) { m_bBrowserMode = on != FALSE; }
  BOOL IsBrowserMode() const { return m_bBrowserMode ? TRUE : FALSE; }
  // Whether a worker's load (a page or its frames) has not arrived yet.
  BOOL IsLoading() const { return m_jobs.empty() ? FALSE : TRUE; }
  // The source of the page shown as the last load gave it (GBK); after the body was changed, the page's
  // markup.  A plain-text document (Content-Type text/plain, or a local ".txt" file) is shown as its text
  // HTML-escaped inside "<PRE>" and "</PRE>", and that is its source.
  CString GetDocumentSource() const;
  // Whether the page shown came as a plain-text document.
  BOOL IsPlainTextDocument() const { return m_plainText ? TRUE : FALSE; }
  // The window that takes the keyboard focus for the page: the view's own.
  HWND GetBrowserWindow() const { return GetSafeHwnd(); }

  // The page's external object: methods callable by name, arguments and answers as text (numbers in
  // decimal).  CallExternal answers empty, with *found FALSE, for a name nobody registered.
  using ExternalMethod = std::function<CString(const std::vector<CString>& args)>;
  void RegisterExternalMethod(LPCSTR name, ExternalMethod method);
  CString CallExternal(LPCSTR name, const std::vector<CString>& args, BOOL* found = nullptr);

  // Clicks (see the header comment).  ClickElement: the anchor or check box with id; FALSE when there is
  // none or it is neither.  SubmitForm: FALSE when the page has no form of that name.
  BOOL ClickLink(LPCSTR href);
  BOOL ClickElement(LPCSTR id);
  BOOL SubmitForm(LPCSTR name);
  // Right clicks: on the element with id (FALSE when none), or on the element under a client point (empty
  // info over empty page space).  The answer of OnDoElementProcessor otherwise.
  int RightClickElement(LPCSTR id, CPoint point);
  int RightClickAt(CPoint point);

  // 0 largest .. 4 smallest (53000 .. 53004); 2 by default.
  int GetFontSizeLevel() const { return m_nFontSizeLevel; }
  // Scrolling: the top of the page shown, in page pixels (0 after the page is set); ScrollToEnd shows the
  // page's end (the drawn page's height less the client height).
  int GetScrollTop() const { return m_nScrollTop; }
  void ScrollToEnd();
  BOOL IsScrolledToEnd() const;

  // The page itself.  Changes made through it show from the next call of the non-const form on, which also
  // drops the drawn page (the layout points into the tree): call it for every change, keep no reference.
  ticklon::HtmlDocument& Document();
  const ticklon::HtmlDocument& Document() const { return m_document; }

  // ---- Hooks -------------------------------------------------------------------------------------------
  // A navigation to url, with the form's post data or null.  TRUE cancels it.  A navigation without post
  // data that goes on loads the page (Navigate); a form's post data is never sent.
  virtual BOOL OnBeforeNavigate2(LPCSTR url, LPCSTR postData);
  // A clicked "mailto:" link's address.
  virtual void OnMailCmd(LPCSTR address);
  // A clicked "app:" link's text without "app:".
  virtual void OnAppCmd(LPCSTR command);
  // A right click on element (empty kind over empty page space) at point (screen coordinates).  1 handled.
  virtual int OnDoElementProcessor(const HtmlElementInfo& element, CPoint point);
  // A page was loaded (Navigate, GoBack, GoForward, Refresh, LoadResourcePage).
  virtual void OnDocumentComplete(LPCSTR url);
  // Browser mode's events (see SetBrowserMode); the defaults do nothing.
  virtual void NavigateComplete2(DocumentId document, LPCSTR url);
  virtual void DocumentComplete(DocumentId document, LPCSTR url);
  // Font size command 53000..53004 (others are ignored).
  virtual void OnChangeFontSize(UINT commandId);
  // After each load by address: command 1 (forward) and 2 (back) with whether the history allows them.
  virtual void OnCommandStateChange(long command, BOOL enable);
  virtual void OnGoBack();
  virtual void OnGoForWord();
  // A command the host routes to the pane through the data channel; 1 by default.
  virtual int OnZylProcessor(int code, LPARAM lParam);

  bool PerformUserAction(const win::UiStep& step, std::string* error) override;

 protected:
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* pDC);
  void OnTimer(UINT_PTR nIDEvent);
  void OnLButtonDown(UINT nFlags, CPoint point);
  void OnRButtonDown(UINT nFlags, CPoint point);
  void OnFontSizeCommand(UINT commandId);
  void OnCopyCommand();
  LRESULT OnBrowserEvent(WPARAM wParam, LPARAM lParam);
  LRESULT OnLoadArrived(WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()

 private:
  void RegisterPageFunctions();
  void FollowHref(const std::string& href);
  struct LoadedPage {
    std::string address;  // after redirects
    std::string text;     // GBK; a plain-text document's as the view shows it
    bool plainText = false;
  };
  // A load's outcome: the page, or why there is none.
  struct PageLoad {
    std::optional<LoadedPage> page;
    NavigateFailure failure;
  };
  // Loads a worker runs: a page to show, or the frames of the page shown.
  struct LoadJob {
    bool frames = false;
    std::string address;  // the page's
    std::vector<std::string> addresses;  // the page's, or its frames'
    std::optional<std::size_t> historyEntry;  // a page of the history again; none: a new navigation
    DocumentId document = 0;  // frames: the page's document
  };
  struct BrowserEvent {
    bool complete;  // DocumentComplete, else NavigateComplete2
    DocumentId document;
    std::string url;
  };
  // The page at a resolved address within limits; a page named by a document that came over the network
  // (fromRemote) is never a local file.  Any thread.
  static PageLoad LoadPageAt(const std::string& address, const ticklon::HttpLimits& limits, bool fromRemote,
                             std::stop_token stop);
  // The address url names, resolved against the base address or the page shown.
  std::string ResolveUrl(LPCSTR url) const;
  // The page at a resolved address; nothing (m_lastFailure set) when it can't be loaded.
  std::optional<LoadedPage> LoadAddress(const std::string& address);
  // Asks OnBeforeNavigate2, then loads the address and shows its page.  The address shown; nothing when
  // cancelled or failed.  The history is the caller's.
  std::optional<std::string> LoadAndShow(const std::string& address);
  void ShowPage(LoadedPage page);
  // A new history entry for the page shown, after the current one.
  void EnterHistory();
  // Announces the page just shown: OnDocumentComplete, then the forward and back states.
  void CompleteNavigation();
  // Shows the not-found page for address (browser mode).
  void ShowNotFound(const std::string& address);
  // Browser mode: posts the events of the page just shown at address and of its frames.
  void AnnounceDocuments(const std::string& address);
  void PostBrowserEvent(bool complete, DocumentId document, const std::string& url);
  // Shows the history's entry again, and makes it the current one when it loads.
  BOOL GoToHistoryEntry(std::size_t entry);
  // Browser mode: asks OnBeforeNavigate2 and starts loading the page at address on a worker.
  BOOL StartPageLoad(const std::string& address, std::optional<std::size_t> historyEntry);
  // Stops the page load under way, whose page will not be shown.
  void DropPendingPage();
  // Runs the job's loads on a worker (at once, without a window to post to) and hands them to JobArrived.
  void StartJob(LoadJob job, bool fromRemote);
  void JobArrived(std::uint64_t number, const LoadJob& job, std::vector<PageLoad> loads);
  void PageArrived(const LoadJob& job, PageLoad load);
  void FramesArrived(const LoadJob& job, const std::vector<PageLoad>& loads);
  // A click on node: a check box toggles, an anchor follows its href.  FALSE for anything else.
  BOOL ActivateNode(xmlNode* node);
  // The drawn page at the client width, built again after a change of the page, its width or its font; what
  // InsertHtmlStr added is laid out alone.
  const ticklon::HtmlLayout& Layout() const;
  ticklon::HtmlHit HitAt(CPoint clientPoint) const;
  // The client point at the middle of the first drawn box of element or of something inside it, the page
  // scrolled to show it; nothing when the element is not drawn.
  std::optional<CPoint> ShowElement(const xmlNode* element);
  int MaxScrollTop() const;
  void PageChanged();
  ticklon::HtmlPictureCache& Pictures() const;
  void PictureFoldersChanged();

  ticklon::HtmlDocument m_document;
  // The last load's source; nothing once the page was changed otherwise.
  std::optional<std::string> m_source;
  bool m_plainText = false;
  bool m_bBrowserMode = false;
  std::map<std::uint64_t, LoadJob> m_jobs;  // whose loads have not arrived, by number
  ticklon::WindowJobs<std::vector<PageLoad>> m_workers;
  std::uint64_t m_pageJob = 0;  // the page load whose page is to be shown; 0: none
  DocumentId m_lastDocumentId = 0;
  std::deque<BrowserEvent> m_browserEvents;
  std::map<std::string, ScriptFunction> m_scriptFunctions;
  std::vector<ScriptCall> m_scriptCalls;
  std::map<std::string, ExternalMethod> m_externalMethods;
  CString m_strBaseAddress;
  std::string m_location;
  // The addresses loaded by Navigate, oldest first; m_historyEntry is the one shown.
  std::vector<std::string> m_history;
  std::size_t m_historyEntry = 0;
  ticklon::HttpLimits m_httpLimits;
  NavigateFailure m_lastFailure;
  CString m_strContact;
  CString m_strFileFolder;
  CString m_strMailAddress;
  CString m_strSelection;
  std::optional<std::vector<std::string>> m_pictureFolders;
  // Made at the first drawing after the folders change.
  mutable std::unique_ptr<ticklon::HtmlPictureCache> m_pictures;
  mutable std::unique_ptr<ticklon::HtmlLayout> m_layout;
  // Content was added at the body's end since m_layout was made: the next drawing lays out only that.
  mutable bool m_bodyAppended = false;
  int m_nFontSizeLevel = 2;
  int m_nScrollTop = 0;
};
