// Pages: the page host, and the class library's property sheet and pages.
#include "win/propsheet.h"

#include <algorithm>

#include "dialogs/dialog_internal.h"
#include "win/button.h"
#include "win/gbk.h"
#include "win/uidriver.h"

namespace win {
namespace {

// What a page's template loses: it is a child dialog, placed and shown by its host.
constexpr DWORD kTopLevelStyles =
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE | WS_DISABLED | DS_MODALFRAME | DS_CENTER;

}  // namespace

// The area is in the parent's client coordinates. The resource module is taken now, so pages
// created later still come from the module that was current at this call.
void DialogPageHost::Place(CWnd* parent, HWND anchor, const RECT& area) {
  m_parent = parent;
  m_anchor = anchor;
  m_area = area;
  m_module = AfxGetResourceHandle();
}

BOOL DialogPageHost::Place(CWnd* parent, UINT placeholderId) {
  // A null parent takes the same error path as a missing placeholder.
  HWND placeholder = parent ? ::GetDlgItem(parent->m_hWnd, static_cast<int>(placeholderId)) : nullptr;
  if (!placeholder) {
    UiDriver::Instance().ReportError("pages cannot be placed: the window has no placeholder control " +
                                     std::to_string(placeholderId));
    return FALSE;
  }
  // GetWindowRect answers in screen coordinates; mapping the rectangle as two points turns it into
  // the parent's client coordinates, which a child window is placed in.
  RECT area{};
  ::GetWindowRect(placeholder, &area);
  ::MapWindowPoints(nullptr, parent->m_hWnd, reinterpret_cast<POINT*>(&area), 2);
  Place(parent, placeholder, area);
  return TRUE;
}

// Only the pointer is kept and the host never deletes a page, so the page must outlive its place
// in the list. Its window is made when ShowPage first needs it.
int DialogPageHost::AddPage(CDialog* page) {
  if (!page) return -1;
  m_pages.push_back(page);
  return GetPageCount() - 1;
}

void DialogPageHost::RemovePage(int index) {
  CDialog* page = GetPage(index);
  if (!page) return;
  if (page->m_hWnd) page->DestroyWindow();
  m_pages.erase(m_pages.begin() + index);
  // Removing the active page leaves none active, and the next test is then false because no index
  // is below -1. Removing an earlier page moves the active index down with its page: with 3
  // active, removing 1 leaves 2.
  if (index == m_active) m_active = -1;
  if (index < m_active) --m_active;
}

// Null for an index out of range, so callers can pass the -1 of GetPageIndex, or of m_active when
// no page is shown, without a test.
CDialog* DialogPageHost::GetPage(int index) const {
  return index >= 0 && index < GetPageCount() ? m_pages[static_cast<std::size_t>(index)] : nullptr;
}

int DialogPageHost::GetPageIndex(const CDialog* page) const {
  const auto found = std::find(m_pages.begin(), m_pages.end(), page);
  return found == m_pages.end() ? -1 : static_cast<int>(found - m_pages.begin());
}

BOOL DialogPageHost::ShowPage(int index) {
  CDialog* page = GetPage(index);
  // Everything that can fail comes before the shown page is hidden, so a failure leaves the old
  // page on the screen.
  if (!page || !m_parent || (!page->m_hWnd && !MakePage(*page))) return FALSE;
  CDialog* shown = GetPage(m_active);
  if (shown && shown != page && shown->m_hWnd) shown->ShowWindow(SW_HIDE);
  page->ShowWindow(SW_SHOW);
  m_active = index;
  return TRUE;
}

// Builds the page's window from its registered template, changed to suit a child, and puts it over
// the placed area.
BOOL DialogPageHost::MakePage(CDialog& page) {
  auto source = detail::LoadDialogTemplate(m_module, page.GetTemplateID());
  if (!source) return FALSE;
  // The edits go to this call's own copy of the template. DS_CONTROL lets the keyboard move
  // between the page's controls and those of the parent.
  source->style = (source->style & ~kTopLevelStyles) | WS_CHILD | DS_CONTROL;
  source->x = source->y = 0;
  if (!page.CreateIndirect(*source, m_parent)) return FALSE;
  // A window is inserted behind the one named, so naming the anchor's upper neighbour puts the
  // page directly above the anchor, in front of it and just before it in tab order. Without such a
  // neighbour the page goes to the top.
  HWND above = m_anchor ? ::GetWindow(m_anchor, GW_HWNDPREV) : nullptr;
  ::SetWindowPos(page.m_hWnd, above ? above : HWND_TOP, m_area.left, m_area.top, m_area.right - m_area.left,
                 m_area.bottom - m_area.top, SWP_NOACTIVATE);
  return TRUE;
}

}  // namespace win

// CPropertyPage

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)

CPropertyPage::CPropertyPage(UINT nIDTemplate) : CDialog(nIDTemplate) {}

// The sheet's DoModal sets the flag for each page, so the first activation in a run leaves the
// controls as creation filled them. Later activations load them again from the members.
BOOL CPropertyPage::OnSetActive() {
  if (m_bFirstSetActive)
    m_bFirstSetActive = FALSE;
  else
    UpdateData(FALSE);
  return TRUE;
}

// Moves the controls' contents into the members. FALSE, from a failed transfer or an override,
// makes the sheet keep this page in front.
BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }

// Goes through the virtual OnOK, so a page may override either one. An override that returns FALSE
// stops the sheet's ApplyPages at this page.
BOOL CPropertyPage::OnApply() {
  OnOK();
  return TRUE;
}

void CPropertyPage::OnReset() { OnCancel(); }

BOOL CPropertyPage::OnQueryCancel() { return TRUE; }

// Empty on purpose, like OnCancel below: CDialog's versions end the dialog, and closing is the
// sheet's task, not a page's.
void CPropertyPage::OnOK() {}

void CPropertyPage::OnCancel() {}

void CPropertyPage::SetModified(BOOL bChanged) {
  m_bModified = bChanged;
  // The flag is stored first because the sheet reads the flags of all its pages to set the button.
  // A page not yet added has no sheet to tell.
  if (m_pSheet) m_pSheet->UpdateApplyButton();
}

BOOL CPropertyPage::PreTranslateMessage(MSG*) { return FALSE; }

// CPropertySheet

namespace {

constexpr int kSheetMargin = 7;
constexpr int kSheetButtonWidth = 75;
constexpr int kSheetButtonHeight = 23;
constexpr int kSheetButtonGap = 6;

struct SheetButton {
  int id;
  LPCSTR text;
  DWORD style;
};
// LayOut creates the buttons in this order from left to right and takes the row's width from the
// number of entries. Apply starts disabled until UpdateApplyButton finds a modified page.
constexpr SheetButton kSheetButtons[] = {
    {IDOK, "确定", BS_DEFPUSHBUTTON},
    {IDCANCEL, "取消", BS_PUSHBUTTON},
    {ID_APPLY_NOW, "应用(&A)", BS_PUSHBUTTON | WS_DISABLED},
};

// The caption of a page: its template's.
std::string PageCaption(const CPropertyPage& page) {
  // Looks the template up without reporting, so an unregistered one gives an empty caption and no
  // error.
  const auto source = win::FindDialogTemplate(AfxGetResourceHandle(), page.GetTemplateID());
  return source ? source->caption : std::string();
}

// The pixel size of the largest page; nothing when a page's template is not registered (an error of the UI
// driver names it).
std::optional<SIZE> LargestPage(const CPropertySheet& sheet) {
  // Width and height are maximised separately and in pixels, since pages may use different fonts.
  // Pages of 300 x 100 and 200 x 150 pixels give 300 x 150.
  SIZE largest{0, 0};
  for (int i = 0; i < sheet.GetPageCount(); ++i) {
    const auto source = win::detail::LoadDialogTemplate(AfxGetResourceHandle(), sheet.GetPage(i)->GetTemplateID());
    if (!source) return std::nullopt;
    const SIZE units = win::DialogBaseUnits(*source);
    largest.cx = std::max(largest.cx, win::detail::Scale(source->cx, units.cx, 4));
    largest.cy = std::max(largest.cy, win::detail::Scale(source->cy, units.cy, 8));
  }
  return largest;
}

}  // namespace

IMPLEMENT_DYNAMIC(CPropertySheet, CDialog)

BEGIN_MESSAGE_MAP(CPropertySheet, CDialog)
  ON_COMMAND(ID_APPLY_NOW, &CPropertySheet::OnApplyNow)
END_MESSAGE_MAP()

CPropertySheet::CPropertySheet(LPCSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : m_caption(pszCaption), m_initialPage(iSelectPage) {
  // A member of the base class cannot be named in the initialiser list, so it is assigned here.
  m_pParentWnd = pParentWnd;
}

void CPropertySheet::AddPage(CPropertyPage* pPage) {
  if (!pPage) return;
  pPage->m_pSheet = this;
  m_host.AddPage(pPage);
  // Before the sheet has a window there is no tab strip; OnInitDialog then inserts the tabs of all
  // pages added so far.
  if (m_tabs.m_hWnd) m_tabs.InsertItem(GetPageCount() - 1, PageCaption(*pPage).c_str());
}

void CPropertySheet::RemovePage(CPropertyPage* pPage) { RemovePage(GetPageIndex(pPage)); }

void CPropertySheet::RemovePage(int nPage) {
  if (!GetPage(nPage)) return;
  // Must be asked before the removal, which clears the host's active index if this page was the
  // active one.
  const bool wasShown = m_hWnd && nPage == GetActiveIndex();
  m_host.RemovePage(nPage);
  if (m_tabs.m_hWnd) m_tabs.DeleteItem(nPage);
  // The page that moved into the freed place is shown, or the new last page: after removing index
  // 2 of three pages, min(2, 1) shows index 1.
  if (wasShown && GetPageCount() > 0) ShowPage(std::min(nPage, GetPageCount() - 1));
}

// The downcast holds because the sheet fills its host only through AddPage, which takes a
// CPropertyPage.
CPropertyPage* CPropertySheet::GetPage(int nPage) const { return static_cast<CPropertyPage*>(m_host.GetPage(nPage)); }

int CPropertySheet::GetPageIndex(CPropertyPage* pPage) const { return m_host.GetPageIndex(pPage); }

CPropertyPage* CPropertySheet::GetActivePage() const { return GetPage(GetActiveIndex()); }

// Until the sheet has a window, the page chosen to open first counts as the active one.
int CPropertySheet::GetActiveIndex() const {
  return m_hWnd ? m_host.GetActiveIndex() : static_cast<int>(m_initialPage);
}

// Before the window exists this only records the choice. Afterwards the shown page must agree
// through OnKillActive before the other is shown, and asking for the page already active does not
// trouble it.
BOOL CPropertySheet::SetActivePage(int nPage) {
  if (!GetPage(nPage)) return FALSE;
  if (!m_hWnd) {
    m_initialPage = static_cast<UINT>(nPage);
    return TRUE;
  }
  if (nPage == GetActiveIndex()) return TRUE;
  if (CPropertyPage* shown = GetActivePage(); shown && !shown->OnKillActive()) return FALSE;
  return ShowPage(nPage);
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* pPage) { return SetActivePage(GetPageIndex(pPage)); }

// Shows a page without asking the old one, so callers that leave a page by the user's choice have
// its OnKillActive result first.
BOOL CPropertySheet::ShowPage(int nPage) {
  const int previous = m_host.GetActiveIndex();
  if (!m_host.ShowPage(nPage)) return FALSE;
  // OnSetActive runs when the page is already visible. If it refuses, the previous page comes back
  // without a fresh OnSetActive, and the tab, which a click may already have moved, is set back
  // too.
  if (!GetPage(nPage)->OnSetActive()) {
    if (previous >= 0) m_host.ShowPage(previous);
    m_tabs.SetCurSel(previous);
    return FALSE;
  }
  m_tabs.SetCurSel(nPage);
  return TRUE;
}

void CPropertySheet::SetTitle(LPCSTR lpszText) {
  m_caption = lpszText;
  if (m_hWnd) SetWindowText(m_caption);
}

// Returns -1 without opening anything if the sheet has no pages or a page's template is missing.
INT_PTR CPropertySheet::DoModal() {
  if (GetPageCount() == 0) {
    win::UiDriver::Instance().ReportError("property sheet \"" + win::GbkToUtf8(m_caption.GetString()) +
                                          "\" has no pages");
    return -1;
  }
  const auto largest = LargestPage(*this);
  if (!largest) return -1;
  m_pageSize = *largest;
  // Page objects keep their flags between runs while their windows are made anew, so each run has
  // to reset them.
  for (int i = 0; i < GetPageCount(); ++i) {
    GetPage(i)->m_bFirstSetActive = TRUE;
    GetPage(i)->m_bModified = FALSE;
  }
  // The template carries only the caption; LayOut sets the size and creates the controls.
  InitModalIndirect(win::DialogTemplate{.caption = m_caption.GetString()}, m_pParentWnd);
  return CDialog::DoModal();
}

BOOL CPropertySheet::OnInitDialog() {
  // LayOut creates the tab strip and places the host, so it has to precede both the tabs and the
  // first page.
  LayOut();
  for (int i = 0; i < GetPageCount(); ++i) m_tabs.InsertItem(i, PageCaption(*GetPage(i)).c_str());
  // A start page past the end becomes the last: 5 with three pages gives 2. DoModal has refused an
  // empty sheet, so the upper bound is never below 0.
  const int first = std::clamp(static_cast<int>(m_initialPage), 0, GetPageCount() - 1);
  ShowPage(first);
  return CDialog::OnInitDialog();
}

// The tab strip around an area as large as the largest page, the buttons in a row below it at the right, and
// the sheet as large as both with a margin round them.
void CPropertySheet::LayOut() {
  const HFONT font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
  m_tabs.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, RECT{0, 0, 0, 0}, this, AFX_IDC_TAB_CONTROL);
  // The font is set before AdjustRect because the height of the tabs depends on it.
  m_tabs.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font));
  RECT tabs{0, 0, m_pageSize.cx, m_pageSize.cy};
  // With TRUE, the display area is enlarged to the window that surrounds it, so left and top
  // become negative. If they came out as -4 and -24, dx would be 11 and dy 31: the strip starts at
  // 7, 7 and the page area at 11, 31.
  m_tabs.AdjustRect(TRUE, &tabs);
  const int dx = kSheetMargin - tabs.left;
  const int dy = kSheetMargin - tabs.top;
  OffsetRect(&tabs, dx, dy);
  m_tabs.MoveWindow(&tabs);
  const RECT area{dx, dy, dx + m_pageSize.cx, dy + m_pageSize.cy};
  m_host.Place(this, m_tabs.m_hWnd, area);

  // Three buttons of 75 with gaps of 6 between them: 3 * 81 - 6 = 237.
  constexpr int kButtonsWidth =
      static_cast<int>(std::size(kSheetButtons)) * (kSheetButtonWidth + kSheetButtonGap) - kSheetButtonGap;
  // With narrow pages the buttons set the width: right is at least 7 + 237 = 244, which keeps the
  // first button at the left margin or beyond.
  const int right = std::max<int>(tabs.right, kSheetMargin + kButtonsWidth);
  const int top = tabs.bottom + kSheetMargin;
  int left = right - kButtonsWidth;
  for (const SheetButton& button : kSheetButtons) {
    HWND made = CreateWindowExA(0, WC_BUTTON, button.text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | button.style, left,
                                top, kSheetButtonWidth, kSheetButtonHeight, m_hWnd, static_cast<UINT>(button.id),
                                nullptr);
    ::SendMessageA(made, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    left += kSheetButtonWidth + kSheetButtonGap;
  }
  SetWindowPos(nullptr, 0, 0, right + kSheetMargin, top + kSheetButtonHeight + kSheetMargin,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CPropertySheet::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  // Notifications from other controls belong to the base class.
  if (!header || header->hwndFrom != m_tabs.m_hWnd) return CDialog::OnNotify(wParam, lParam, pResult);
  // A nonzero result forbids the change of tab.
  if (header->code == TCN_SELCHANGING) {
    // Another tab is being chosen: the page shown must let go first.
    CPropertyPage* shown = GetActivePage();
    *pResult = shown && !shown->OnKillActive();
    return TRUE;
  }
  if (header->code == TCN_SELCHANGE) {
    // The old page already agreed at TCN_SELCHANGING; SetActivePage would ask it a second time.
    ShowPage(m_tabs.GetCurSel());
    return TRUE;
  }
  return CDialog::OnNotify(wParam, lParam, pResult);
}

// Returns -1 when every created page has applied, else the index of the first that refused. Pages
// before that one have been applied by then and are not rolled back.
int CPropertySheet::ApplyPages() {
  for (int i = 0; i < GetPageCount(); ++i) {
    CPropertyPage* page = GetPage(i);
    if (!page->m_hWnd) continue;  // never shown: nothing to apply
    if (!page->OnApply()) return i;
    page->m_bModified = FALSE;
  }
  UpdateApplyButton();
  return -1;
}

void CPropertySheet::UpdateApplyButton() {
  bool modified = false;
  for (int i = 0; i < GetPageCount(); ++i) modified = modified || GetPage(i)->IsModified();
  // The button is found by its id, and the lookup gives null while it does not exist.
  if (HWND apply = ::GetDlgItem(m_hWnd, ID_APPLY_NOW)) ::EnableWindow(apply, modified ? TRUE : FALSE);
}

void CPropertySheet::OnOK() {
  // The shown page's controls are read into its members before any OnApply runs. A page that
  // refuses to apply is brought to the front and the sheet stays open.
  if (CPropertyPage* shown = GetActivePage(); shown && !shown->OnKillActive()) return;
  if (const int refused = ApplyPages(); refused >= 0) {
    ShowPage(refused);
    return;
  }
  EndDialog(IDOK);
}

void CPropertySheet::OnApplyNow() {
  if (CPropertyPage* shown = GetActivePage(); shown && !shown->OnKillActive()) return;
  if (const int refused = ApplyPages(); refused >= 0) ShowPage(refused);
}

void CPropertySheet::OnCancel() {
  // Only the shown page can veto the cancel; after that, each page that has a window is told to
  // reset.
  if (CPropertyPage* shown = GetActivePage(); shown && !shown->OnQueryCancel()) return;
  for (int i = 0; i < GetPageCount(); ++i)
    if (GetPage(i)->m_hWnd) GetPage(i)->OnReset();
  EndDialog(IDCANCEL);
}
