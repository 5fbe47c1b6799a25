/*
 * Joins a toolbar to an HTML page view: toolbar commands become calls on the view, either its own
 * paging, search and form functions or a script function in the page. Creating the window sends
 * WM_CREATE, which builds the bar, and only then is the page loaded into the view. The window
 * keeps just the bar pointer and the select-all flag; label, check mark and flag are changed
 * together. Bar and view are each tested before use, as either may be null.
 */
#include "history/HistoryPageWnd.h"

#include <array>

#include "core/ModuleAttachment.h"
#include "core/TextGroups.h"
#include "core/Texts.h"
#include "history/FindHistoryTxtDlg.h"
#include "panel/PanelSupport.h"
#include "win/bitmap.h"
#include "zylfc/ZylToolBar.h"
#include "zylfclng/ZylFCLng.h"

using murmelo::kLngHypertext;
using murmelo::kLngToolBars;
using murmelo::ToolBarText;

namespace {

constexpr int kPageBarImageSize = 16;
constexpr COLORREF kPageBarTransparent = 0xFF00FF;

struct PageButton {
  UINT id;
  const char* label;
};
// CreatePageBar passes the ids to LoadToolBar in this order and sizes the picture from the row
// count, so 8 rows give a strip of 8 x 16 = 128 by 16 pixels. A new command needs a row here and
// an entry in the message map.
constexpr std::array<PageButton, 8> kPageButtons = {{
    {CZylHistoryPageWnd::kCmdFirstPage, "首页"},
    {CZylHistoryPageWnd::kCmdPreviousPage, "上页"},
    {CZylHistoryPageWnd::kCmdNextPage, "下页"},
    {CZylHistoryPageWnd::kCmdLastPage, "尾页"},
    {CZylHistoryPageWnd::kCmdFindText, "查找"},
    {CZylHistoryPageWnd::kCmdSelectAll, "全选"},
    {CZylHistoryPageWnd::kCmdInvertChecks, "反选"},
    {CZylHistoryPageWnd::kCmdDeleteChecked, "删除"},
}};
constexpr char kSelectAllLabel[] = "全选";
constexpr char kSelectNoneLabel[] = "全不选";
constexpr char kNoHistory[] = "<p><font color=red>目前没有历史聊天记录！</font></p>";


}  // namespace

IMPLEMENT_DYNAMIC(CZylHistoryPageWnd, CZylWnd)

BEGIN_MESSAGE_MAP(CZylHistoryPageWnd, CZylWnd)
ON_WM_CREATE()
ON_COMMAND(CZylHistoryPageWnd::kCmdFirstPage, &CZylHistoryPageWnd::OnFirstPage)
ON_COMMAND(CZylHistoryPageWnd::kCmdPreviousPage, &CZylHistoryPageWnd::OnPreviousPage)
ON_COMMAND(CZylHistoryPageWnd::kCmdNextPage, &CZylHistoryPageWnd::OnNextPage)
ON_COMMAND(CZylHistoryPageWnd::kCmdLastPage, &CZylHistoryPageWnd::OnLastPage)
ON_COMMAND(CZylHistoryPageWnd::kCmdFindText, &CZylHistoryPageWnd::OnFindText)
ON_COMMAND(CZylHistoryPageWnd::kCmdSelectAll, &CZylHistoryPageWnd::OnSelectAll)
ON_COMMAND(CZylHistoryPageWnd::kCmdInvertChecks, &CZylHistoryPageWnd::OnInvertChecks)
ON_COMMAND(CZylHistoryPageWnd::kCmdDeleteChecked, &CZylHistoryPageWnd::OnDeleteChecked)
END_MESSAGE_MAP()

CZylHistoryPageWnd::CZylHistoryPageWnd() = default;
CZylHistoryPageWnd::~CZylHistoryPageWnd() = default;

BOOL CZylHistoryPageWnd::CreatePageWnd(LPCSTR title, UINT id, CZylMiniDockCtrl* miniDock) {
  constexpr int kMovable = 1;
  // When Create fails the method ends here, before a view is asked for. The runtime class tells
  // Create which view to make, and the cast in GetHtmlView depends on it.
  if (!Create(title, kMovable, RECT{}, 0, id, miniDock, 1, RUNTIME_CLASS(CTSHtmlViewCtrl))) return FALSE;
  if (CTSHtmlViewCtrl* view = GetHtmlView()) view->LoadResourcePage(kPageName);
  return TRUE;
}

CTSHtmlViewCtrl* CZylHistoryPageWnd::GetHtmlView() const { return dynamic_cast<CTSHtmlViewCtrl*>(GetZylWndView()); }

CString CZylHistoryPageWnd::NoHistoryText() { return GetLngText(kLngHypertext, 0, kNoHistory); }

int CZylHistoryPageWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CZylWnd::OnCreate(lpCreateStruct) == -1) return -1;
  CreatePageBar();
  return 0;
}

void CZylHistoryPageWnd::CreatePageBar() {
  std::array<UINT, kPageButtons.size()> ids{};
  for (std::size_t i = 0; i < kPageButtons.size(); ++i) ids[i] = kPageButtons[i].id;
  const murmelo::panel::ModuleResourceScope resources;
  // The picture is registered before LoadToolBar, which is given the same bitmap id.
  win::RegisterBitmapResource(
      murmelo::ModuleInstance(), kPageBarBitmap,
      win::PlaceholderPicture(kPageBarBitmap, kPageBarImageSize * static_cast<int>(ids.size()), kPageBarImageSize));
  m_pPageBar = LoadToolBar(kPageBarBitmap, kPageBarTransparent, ids.data(), static_cast<int>(ids.size()),
                           kPageBarImageSize, kPageBarImageSize, kPageBarName, this, this);
  if (!m_pPageBar) return;
  m_pPageBar->RegisterLanguageKeyID(kLngToolBars, kPageBarBitmap);
  m_pPageBar->EnableShowTextInfo(kZylToolTextRight);
  for (const PageButton& button : kPageButtons)
    m_pPageBar->SetButtonText(button.id, ToolBarText(button.label), "", "", 0);
  EnableHistoryButtons(false, false, false);
  m_pPageBar->CheckButton(kCmdSelectAll, m_bAllSelected);
}

void CZylHistoryPageWnd::EnableHistoryButtons(bool previous, bool next, bool last) {
  if (!m_pPageBar) return;
  m_pPageBar->EnableButton(kCmdPreviousPage, previous);
  m_pPageBar->EnableButton(kCmdNextPage, next);
  m_pPageBar->EnableButton(kCmdLastPage, last);
}

void CZylHistoryPageWnd::ShowPage(int direction) {
  if (CTSHtmlViewCtrl* view = GetHtmlView()) view->ShowHistoryPage(direction);
}

void CZylHistoryPageWnd::OnFirstPage() { ShowPage(CTSHtmlViewCtrl::kFirstPage); }
void CZylHistoryPageWnd::OnPreviousPage() { ShowPage(CTSHtmlViewCtrl::kPreviousPage); }
void CZylHistoryPageWnd::OnNextPage() { ShowPage(CTSHtmlViewCtrl::kNextPage); }
void CZylHistoryPageWnd::OnLastPage() { ShowPage(CTSHtmlViewCtrl::kLastPage); }

void CZylHistoryPageWnd::OnFindText() {
  CTSHtmlViewCtrl* view = GetHtmlView();
  if (!view) return;
  CFindHistoryTxtDlg dialog(this);
  INT_PTR answer = IDCANCEL;
  {
    // The inner block ends the resource scope as soon as the form closes, before the search runs
    // in the page; answer is declared outside to outlive it.
    const murmelo::panel::ModuleResourceScope resources;
    answer = dialog.DoModal();
  }
  if (answer == IDOK) view->SearchHistory(dialog.m_strKeyword);
}

void CZylHistoryPageWnd::OnSelectAll() {
  if (!GetHtmlView()) return;
  // The flag flips first and the rest follows it: from FALSE, a press sets TRUE, labels the button
  // 全不选, checks it and calls doCheckBox with 1; the next press undoes this with 2. The label thus
  // names what the next press will do.
  m_bAllSelected = !m_bAllSelected;
  if (m_pPageBar) {
    m_pPageBar->SetButtonText(kCmdSelectAll, ToolBarText(m_bAllSelected ? kSelectNoneLabel : kSelectAllLabel), "", "",
                              0);
    m_pPageBar->CheckButton(kCmdSelectAll, m_bAllSelected);
  }
  CallCheckBoxFunction(m_bAllSelected ? kCheckAll : kUncheckAll);
}

// Resets the bar directly instead of through OnSelectAll, which would flip the flag and call the
// page's script; here the result is the same whatever the flag was.
void CZylHistoryPageWnd::ForgetShownPage() {
  if (CTSHtmlViewCtrl* view = GetHtmlView()) view->ForgetShownHistory();
  m_bAllSelected = FALSE;
  if (!m_pPageBar) return;
  m_pPageBar->SetButtonText(kCmdSelectAll, ToolBarText(kSelectAllLabel), "", "", 0);
  m_pPageBar->CheckButton(kCmdSelectAll, FALSE);
}

void CZylHistoryPageWnd::OnInvertChecks() { CallCheckBoxFunction(kInvertAll); }

// The script argument is passed as text, so kInvertAll goes out as "3".
void CZylHistoryPageWnd::CallCheckBoxFunction(int action) {
  CString argument;
  argument.Format("%d", action);
  if (CTSHtmlViewCtrl* view = GetHtmlView()) view->CallJScript(kCheckBoxFunction, {argument});
}

void CZylHistoryPageWnd::OnDeleteChecked() {
  // The page turns the submitted form into the deletion of the checked records of the page shown.
  if (CTSHtmlViewCtrl* view = GetHtmlView()) view->SubmitForm("HisDelete");
}
