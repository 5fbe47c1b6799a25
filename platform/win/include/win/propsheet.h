// Pages of a dialog: a host that shows child dialogs one at a time in an area of a window, and the class
// library's property sheet and pages standing on it.
//
// A page is a CDialog made from its numbered template as a child dialog (the template's caption, frame and
// pop-up styles are dropped, WS_CHILD and DS_CONTROL added, so the dialog keys and Tab order of the window
// holding it cover the page's controls) the first time it is shown, never before; it is then shown and hidden,
// not made again, until the host's window goes.
#pragma once

#include <vector>

#include "win/dialog.h"
#include "win/tabctrl.h"

namespace win {

// Child dialogs in an area of a window, one shown at a time.  A window that holds pages (a stacked dialog, a
// property sheet) places the host in its OnInitDialog.  Pages are not owned: their objects must outlive the
// host's window.
class DialogPageHost {
 public:
  // Pages fill `area` (the parent's client coordinates), just above `anchor` in z-order and so in Tab order
  // (null: above every sibling).  Their templates come from the module AfxGetResourceHandle names now.
  void Place(CWnd* parent, HWND anchor, const RECT& area);
  // Pages cover the placeholder control and take its place in Tab order.  FALSE (an error of the UI driver)
  // when the parent has no such control.
  BOOL Place(CWnd* parent, UINT placeholderId);

  int AddPage(CDialog* page);
  // Destroys the page's window if it was made.
  void RemovePage(int index);
  int GetPageCount() const { return static_cast<int>(m_pages.size()); }
  CDialog* GetPage(int index) const;
  int GetPageIndex(const CDialog* page) const;
  // The page shown, -1 for none.
  int GetActiveIndex() const { return m_active; }

  // Shows the page, making it first if it has never been shown, and hides the one shown before.  FALSE (and
  // nothing changes) for an index out of range or a page that cannot be made (an error of the UI driver).
  BOOL ShowPage(int index);

 private:
  BOOL MakePage(CDialog& page);

  CWnd* m_parent = nullptr;
  HWND m_anchor = nullptr;
  RECT m_area{};
  HINSTANCE m_module = nullptr;
  std::vector<CDialog*> m_pages;
  int m_active = -1;
};

}  // namespace win

// The sheet's controls.
constexpr int ID_APPLY_NOW = 0x3021;
constexpr int AFX_IDC_TAB_CONTROL = 0x3020;

class CPropertySheet;

// A page of a property sheet.  Its caption (the tab's text) is its template's.
class CPropertyPage : public CDialog {
  DECLARE_DYNAMIC(CPropertyPage)

 public:
  explicit CPropertyPage(UINT nIDTemplate);

  // The page is about to show: the first time it was just made (OnInitDialog exchanged the data), later the
  // data is exchanged to the controls again.  FALSE keeps the page from showing.
  virtual BOOL OnSetActive();
  // The page is about to be left (another tab, OK): its data is saved and validated.  FALSE keeps it shown.
  virtual BOOL OnKillActive();
  // OK or Apply, for every page made: calls OnOK.  FALSE keeps the sheet open on this page.
  virtual BOOL OnApply();
  // Cancel, for every page made: calls OnCancel.
  virtual void OnReset();
  // Cancel asks the page shown first; FALSE keeps the sheet open.
  virtual BOOL OnQueryCancel();
  // The page's own OK and Cancel: nothing (the sheet ends, not the page).
  void OnOK() override;
  void OnCancel() override;

  // Enables (or, when no page is left modified, disables) the sheet's Apply button.
  void SetModified(BOOL bChanged = TRUE);
  BOOL IsModified() const { return m_bModified; }

  // The sheet's keys are the sheet's: the page hands no message to the dialog manager itself.
  BOOL PreTranslateMessage(MSG* pMsg) override;

 private:
  friend class CPropertySheet;

  CPropertySheet* m_pSheet = nullptr;
  BOOL m_bFirstSetActive = TRUE;
  BOOL m_bModified = FALSE;
};

// A modal dialog with a tab strip over the pages and OK, Cancel and Apply buttons below them; as large as the
// largest page needs.  The UI driver records it under number 0 with its caption; a script switches pages with
// the tab strip (AFX_IDC_TAB_CONTROL) and presses IDOK, IDCANCEL or ID_APPLY_NOW.
class CPropertySheet : public CDialog {
  DECLARE_DYNAMIC(CPropertySheet)

 public:
  explicit CPropertySheet(LPCSTR pszCaption = "", CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);

  void AddPage(CPropertyPage* pPage);
  void RemovePage(CPropertyPage* pPage);
  void RemovePage(int nPage);
  int GetPageCount() const { return m_host.GetPageCount(); }
  CPropertyPage* GetPage(int nPage) const;
  int GetPageIndex(CPropertyPage* pPage) const;
  CPropertyPage* GetActivePage() const;
  int GetActiveIndex() const;
  // Leaves the page shown (OnKillActive) and shows another (OnSetActive); FALSE when either refuses.
  BOOL SetActivePage(int nPage);
  BOOL SetActivePage(CPropertyPage* pPage);
  void SetTitle(LPCSTR lpszText);
  CTabCtrl* GetTabControl() { return &m_tabs; }

  // IDOK or IDCANCEL; -1 when the sheet has no pages or a page's template is not registered.
  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;
  // OK: the page shown is left (its data saved), then every page made applies; the sheet ends with IDOK.
  void OnOK() override;
  // Cancel: when the page shown agrees, every page made is reset and the sheet ends with IDCANCEL.
  void OnCancel() override;

 protected:
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  void OnApplyNow();

  DECLARE_MESSAGE_MAP()

 private:
  friend class CPropertyPage;

  // Shows the page (made the first time) and tells it; FALSE, with the page shown before shown again, when it
  // cannot be made or refuses.
  BOOL ShowPage(int nPage);
  // Every page made applies; the index of one that refused, or -1.
  int ApplyPages();
  void UpdateApplyButton();
  void LayOut();

  CString m_caption;
  UINT m_initialPage;
  SIZE m_pageSize{};
  win::DialogPageHost m_host;
  CTabCtrl m_tabs;
};
