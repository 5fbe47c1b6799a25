/*
 * Turns the text of an edit box into one of two pages: one user's history, or a directory of users
 * with stored messages. OnSearch splits the text into entries and has the session resolve them to
 * user ids; a single entry leads straight to the history, otherwise m_listedUsers is filled and
 * the directory built from it. Contact rows are read under CQQDisplayLock, which is released
 * before each user query. The dock view owns the search window, creates it in its own WM_CREATE
 * and asks for the introduction on activation; ClearForNextUser returns the window to that
 * starting state.
 */
#include "history/LocMsgManager.h"

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <string>

#include "core/ModuleAttachment.h"
#include "core/TextGroups.h"
#include "core/Texts.h"
#include "core/ZylQorQQResource.h"
#include "dialogs/UserFindDlg.h"
#include "panel/KivCtrlView.h"
#include "panel/PanelSupport.h"
#include "records/FriendInfo.h"
#include "session/DisplayLock.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "win/bitmap.h"
#include "win/textfield.h"
#include "zylfc/ZylToolBar.h"
#include "zylfclng/ZylFCLng.h"

using murmelo::Html;
using murmelo::kLngToolBars;
using murmelo::kLngWords;
using murmelo::PageText;

namespace {

// ---- The search bar --------------------------------------------------------------------------------------------

constexpr int kSearchBarImageSize = 16;
constexpr COLORREF kSearchBarTransparent = 0xFF00FF;
constexpr UINT kSearchBarLanguageKey = 3131;
constexpr std::array<UINT, 4> kSearchBarIds = {CZylLocMsgManagerWnd::kCmdFindUsers, CZylLocMsgManagerWnd::kUserEditId,
                                               CZylLocMsgManagerWnd::kDatePickerId, CZylLocMsgManagerWnd::kCmdSearch};
constexpr DWORD kUserEditStyle = 0x50810080;  // child, visible, border, tab stop, horizontal scrolling
constexpr RECT kUserEditRect{0, 0, 250, 16};
constexpr DWORD kDatePickerStyle = 0x50010000;  // child, visible, tab stop
constexpr RECT kDatePickerRect{0, 0, 100, 20};
constexpr int kLabelsControl = 1;  // SetButtonText's option for an inserted control

struct SearchBarText {
  UINT id;
  const char* label;
  const char* tip;
  int option;
};
constexpr SearchBarText kSearchBarTexts[] = {
    {CZylLocMsgManagerWnd::kCmdFindUsers, "查找用户", "查找输入用户的历史聊天记录\n手动输入用户时，请用;分隔", 0},
    {CZylLocMsgManagerWnd::kUserEditId, "", "手动输入用户时，请用;分隔", kLabelsControl},
    {CZylLocMsgManagerWnd::kDatePickerId, "选择日期：", "根据时间查找符合条件的历史聊天记录", kLabelsControl},
    {CZylLocMsgManagerWnd::kCmdSearch, " 搜索 ", "根据条件查找历史聊天记录", 0},
};

// ---- Pages -----------------------------------------------------------------------------------------------------

constexpr char kIntroduction[] =
    "<center><font color=red>请输入相关的查询条件，点击搜索。<br>"
    "查找对应的历史聊天记录，默认搜索本地所有用户。</font></center>";
constexpr char kDirectoryTitle[] = "<font color = red><p>用户列表：</p></font>";
constexpr char kDirectoryTable[] = "<table border=0 width=\"100%\">";
// Takes six texts: user id, lead-in words, name, closing words, the id again and the delete label.
// Both links carry the id, so ShowUserDirectory must pass its arguments in exactly this order.
constexpr char kDirectoryRow[] =
    "<tr><td></td></tr><tr><td>&nbsp;&nbsp;<a href=\"app:histy[%s]\">%s%s%s<a>&nbsp;&nbsp;&nbsp;"
    "<a href=\"app:delhy[%s]\">%s</a></td></tr>";
constexpr char kNoUsers[] = "<font color = red><p>历史记录列表：没有符合您查找要求的历史记录</p></font>";

// ---- Search entries --------------------------------------------------------------------------------------------

constexpr char kEntrySeparator = ';';
constexpr int kUserIdLength = 12;
constexpr char kUserIdPrefix[] = "001";


// Length, prefix and the missing @ must all hold: "001234567890" is an id, while "00123" and
// "001234567@ab", though the latter has 12 characters, are queried as accounts.
bool IsUserIdEntry(const CString& entry) {
  return entry.GetLength() == kUserIdLength && entry.Left(3) == kUserIdPrefix && entry.Find('@') < 0;
}

// The user id an entry names (a user id, or an account), asked of the session; nothing when none.
std::optional<CString> ResolveUser(CKivNetSession& session, const CString& entry) {
  // The query leaves its result in the session's m_foundUser, so the row is read only after
  // success and under the lock. The id is copied out because the row mustn't be used once the lock
  // is gone.
  if (!session.QueryUser(entry, IsUserIdEntry(entry) ? 0 : 1, 0)) return std::nullopt;
  CQQDisplayLock lock;
  const FRIEND_INFO* found = session.m_foundUser.GetAt(0);
  if (!found) return std::nullopt;
  return CString(win::FieldText(found->szUserID).c_str());
}

}  // namespace

// ---- Search window ---------------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CZylLocMsgManagerWnd, CZylHistoryPageWnd)

BEGIN_MESSAGE_MAP(CZylLocMsgManagerWnd, CZylHistoryPageWnd)
ON_WM_CREATE()
ON_COMMAND(CZylLocMsgManagerWnd::kCmdFindUsers, &CZylLocMsgManagerWnd::OnFindUsers)
ON_COMMAND(CZylLocMsgManagerWnd::kCmdSearch, &CZylLocMsgManagerWnd::OnSearch)
END_MESSAGE_MAP()

CZylLocMsgManagerWnd::CZylLocMsgManagerWnd() = default;
CZylLocMsgManagerWnd::~CZylLocMsgManagerWnd() = default;

int CZylLocMsgManagerWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  // Calls CZylWnd directly, skipping the base window's own OnCreate, which would make the page bar
  // at once. This way the search bar comes first and the page bar is made just once.
  if (CZylWnd::OnCreate(lpCreateStruct) == -1) return -1;
  CreateSearchBar();
  CreatePageBar();
  ShowPageBar(FALSE);
  return 0;
}

void CZylLocMsgManagerWnd::CreateSearchBar() {
  const murmelo::panel::ModuleResourceScope resources;
  win::RegisterBitmapResource(
      murmelo::ModuleInstance(), kSearchBarBitmap,
      win::PlaceholderPicture(kSearchBarBitmap, kSearchBarImageSize * static_cast<int>(kSearchBarIds.size()),
                              kSearchBarImageSize));
  m_pSearchBar =
      LoadToolBar(kSearchBarBitmap, kSearchBarTransparent, kSearchBarIds.data(), static_cast<int>(kSearchBarIds.size()),
                  kSearchBarImageSize, kSearchBarImageSize, kSearchBarName, this, this);
  if (!m_pSearchBar) return;
  m_pSearchBar->RegisterLanguageKeyID(kLngToolBars, kSearchBarLanguageKey);
  m_pSearchBar->EnableShowTextInfo(kZylToolTextRight);
  // Each control is a child of the bar under its button's id; UserEditText later reads the box
  // through the bar by that id. A control that can't be created is not inserted, and setup goes
  // on.
  if (m_userEdit.Create(kUserEditStyle, kUserEditRect, m_pSearchBar, kUserEditId))
    m_pSearchBar->InsertControl(kUserEditId, &m_userEdit, kUserEditRect, kUserEditStyle);
  if (m_datePicker.Create(kDatePickerStyle, kDatePickerRect, m_pSearchBar, kDatePickerId))
    m_pSearchBar->InsertControl(kDatePickerId, &m_datePicker, kDatePickerRect, kDatePickerStyle);
  for (const SearchBarText& text : kSearchBarTexts)
    m_pSearchBar->SetButtonText(text.id, GetLngText(kLngToolBars, 0, text.label), "",
                                GetLngText(kLngToolBars, 0, text.tip), text.option);
  m_pSearchBar->SetButtonStyle(kCmdSearch, kZylButtonTextOnly, 0);
}

void CZylLocMsgManagerWnd::ShowPageBar(BOOL show) {
  if (CZylToolBar* bar = GetPageBar()) bar->ShowToolBar(show);
}

void CZylLocMsgManagerWnd::ShowIntroduction() {
  CTSHtmlViewCtrl* view = GetHtmlView();
  if (m_bIntroductionShown || !view) return;
  // Set only once a view exists, so a call made too early leaves the introduction due for the next
  // one.
  m_bIntroductionShown = TRUE;
  view->SetHtmlStr(PageText(kIntroduction));
}

void CZylLocMsgManagerWnd::ClearForNextUser() {
  ForgetShownPage();
  ShowPageBar(FALSE);
  m_listedUsers.clear();
  if (m_userEdit.GetSafeHwnd()) m_userEdit.SetWindowText("");
  // Must be cleared before the call below, which returns at once while the flag is set.
  m_bIntroductionShown = FALSE;
  ShowIntroduction();
}

int CZylLocMsgManagerWnd::HistoryUserCount() const {
  // A history shown here always has its title line; the link back needs a directory of several users.
  return std::max(1, static_cast<int>(m_listedUsers.size()));
}

// ---- Finding users and searching -------------------------------------------------------------------------------

void CZylLocMsgManagerWnd::OnFindUsers() {
  CKivCtrlView* panel = MainPanel();
  if (!panel || !m_userEdit.GetSafeHwnd()) return;
  CUserFindDlg picker(*panel, this);
  CString preset = UserEditText();
  // The picker's preset separates names with commas, so "a;b" goes in as "a,b"; the chosen names
  // come back as a list and are written with a semicolon after each, as "a;b;".
  preset.Replace(";", ",");
  picker.m_strPreset = preset;
  INT_PTR answer = IDCANCEL;
  {
    const murmelo::panel::ModuleResourceScope resources;
    answer = picker.DoModal();
  }
  if (answer != IDOK) return;
  CString chosen;
  for (const CString& name : picker.m_lstNames) chosen += name + kEntrySeparator;
  m_userEdit.SetWindowText(chosen);
}

CString CZylLocMsgManagerWnd::UserEditText() const {
  CString text;
  if (m_pSearchBar) m_pSearchBar->GetDlgItemText(kUserEditId, text);
  return text;
}

std::vector<CString> CZylLocMsgManagerWnd::SearchEntries() const {
  const CString text = UserEditText();
  std::vector<CString> entries;
  // Cuts at each semicolon and drops empty pieces: "a;;b" gives "a" (0 to 1), nothing at 2, then
  // "b" (3 to 4). After the last piece start is length + 1, which ends the loop. Spaces stay part
  // of an entry.
  for (int start = 0; start <= text.GetLength();) {
    int end = text.Find(kEntrySeparator, start);
    if (end < 0) end = text.GetLength();
    if (end > start) entries.push_back(text.Mid(start, end - start));
    start = end + 1;
  }
  if (!entries.empty()) return entries;
  // A box holding just semicolons also gets here and so searches the contacts. The set keeps a
  // user with several rows from being entered twice; without a session the result is empty.
  CQQDisplayLock lock;
  CKivNetSession* session = lock.Session();
  std::set<std::string> seen;
  for (int row = 0; session && session->GetUser(row); ++row) {
    std::string userId = win::FieldText(session->GetUser(row)->szUserID);
    if (seen.insert(userId).second) entries.emplace_back(userId.c_str());
  }
  return entries;
}

void CZylLocMsgManagerWnd::OnSearch() {
  CKivCtrlView* panel = MainPanel();
  if (!panel) return;
  // The date picker's date takes no part in the search.
  const std::vector<CString> entries = SearchEntries();
  // Contacts filled in for an empty box count too, so a single contact also goes straight to the
  // history. An entry that can't be resolved leaves the current page as it is.
  if (entries.size() == 1) {
    if (const std::optional<CString> userId = ResolveUser(*panel, entries.front())) ShowUserHistory(*userId);
    return;
  }
  ListUsersWithHistory(entries);
  ShowUserDirectory();
}

void CZylLocMsgManagerWnd::ListUsersWithHistory(const std::vector<CString>& entries) {
  CKivCtrlView* panel = MainPanel();
  m_listedUsers.clear();
  if (!panel) return;
  // Collected in one locked step, so that the loop below can look ids up without the lock while
  // ResolveUser runs its queries.
  std::set<std::string> withHistory;
  {
    CQQDisplayLock lock;
    CStringArray stored;
    panel->m_dbManager.GetHistoryUserList(stored);
    for (int i = 0; i < stored.GetSize(); ++i) withHistory.insert(stored[i].GetString());
  }
  for (const CString& entry : entries) {
    const std::optional<CString> userId = ResolveUser(*panel, entry);
    // The comparison uses resolved ids, so a user entered once by id and once by account is listed
    // a single time.
    if (!userId || !withHistory.contains(userId->GetString()) ||
        std::ranges::find(m_listedUsers, *userId) != m_listedUsers.end())
      continue;
    // Inserting at the front reverses the order: entries a, b, c are listed as c, b, a.
    m_listedUsers.insert(m_listedUsers.begin(), *userId);
  }
}

// ---- Pages -----------------------------------------------------------------------------------------------------

void CZylLocMsgManagerWnd::ShowUserHistory(LPCSTR userId) {
  CTSHtmlViewCtrl* view = GetHtmlView();
  if (!view || !userId) return;
  {
    // Only a contact's history is read: reading makes the user a table in the message store.
    CQQDisplayLock lock;
    if (!lock.Session() || !lock.Session()->FindUser(userId, 0)) return;
    view->SetContact(userId);
  }
  // When no page is shown, the header and the no-history text stand in for it; the page bar
  // appears in either case.
  if (!view->ShowHistoryPage(CTSHtmlViewCtrl::kFirstPage)) view->SetHtmlStr(view->HistoryHeader() + NoHistoryText());
  ShowPageBar(TRUE);
}

void CZylLocMsgManagerWnd::ShowUserDirectory() {
  CTSHtmlViewCtrl* view = GetHtmlView();
  if (!view) return;
  ShowPageBar(FALSE);
  if (m_listedUsers.empty()) {
    view->SetHtmlStr(PageText(kNoUsers));
    return;
  }
  CString page = PageText(kDirectoryTitle) + kDirectoryTable;
  {
    CQQDisplayLock lock;
    for (const CString& userId : m_listedUsers) {
      // A listed user need not be a contact, as the ids come from the user query; without a row
      // the id itself stands in for the nickname.
      const FRIEND_INFO* row = lock.Session() ? lock.Session()->FindUser(userId, 0) : nullptr;
      CString line;
      line.Format(kDirectoryRow, userId.GetString(), PageText("您和").GetString(),
                  Html(row ? row->strNickname : userId).GetString(), PageText("的聊天记录：").GetString(),
                  userId.GetString(), PageText("删除").GetString());
      page += line;
    }
  }
  view->SetHtmlStr(page + "</table>");
}

// ---- The dock view ---------------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CZylLocMsgManagerBaseView, CZylView)

BEGIN_MESSAGE_MAP(CZylLocMsgManagerBaseView, CZylView)
ON_WM_CREATE()
END_MESSAGE_MAP()

CZylLocMsgManagerBaseView::CZylLocMsgManagerBaseView() = default;
CZylLocMsgManagerBaseView::~CZylLocMsgManagerBaseView() = default;

int CZylLocMsgManagerBaseView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CZylView::OnCreate(lpCreateStruct) == -1) return -1;
  if (!m_searchWnd.CreatePageWnd(GetLngText(kLngWords, 0, "历史聊天记录"), kSearchWndId, this)) return -1;
  m_searchWnd.LockDockStatus(1);
  m_searchWnd.Show(1);
  return 0;
}

void CZylLocMsgManagerBaseView::OnActivateZylView(int flag) {
  m_bActivated = flag != 0;
  // Called on every activation; the search window's own flag makes repeated calls do nothing until
  // the next log-off.
  if (m_bActivated) m_searchWnd.ShowIntroduction();
  Invalidate();
}

BOOL CZylLocMsgManagerBaseView::PreTranslateMessage(MSG* pMsg) {
  // Caught before dispatch, so Esc also works while a child window has the focus; TRUE stops the
  // key from going further.
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) {
    ShowWindow(SW_HIDE);
    return TRUE;
  }
  return CZylView::PreTranslateMessage(pMsg);
}
