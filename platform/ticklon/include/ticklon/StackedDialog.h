// A dialog that shows one of several pages at a time in a placeholder area, chosen by the dialog itself
// (a list of categories beside the pages, say), and the pages it shows.
//
// The dialog knows its pages by their template ids.  AddPage only announces a page; the page object is asked
// of the CreatePage factory and its window made the first time SetPage shows it, and both then live until
// the dialog object goes.  Pages fill the placeholder control, which the dialog's template holds (hidden).
//
// Threads: user-interface thread only, as every dialog (win/dialog.h).
#pragma once

#include <memory>
#include <vector>

#include "win/propsheet.h"
#include "zylfc/ZylDialog.h"

// A page: a child dialog of its own template, made inside the stacked dialog's placeholder.  OK and Cancel
// belong to the stacked dialog, so a page never ends itself.
class TStackedPage : public CZylDialog {
 public:
  explicit TStackedPage(UINT templateId) : CZylDialog(templateId) {}

  void OnOK() override {}
  void OnCancel() override {}
};

// What the stacked dialog keeps of one announced page.
class TStackedPageHelper {
 public:
  explicit TStackedPageHelper(UINT pageId) : m_pageId(pageId) {}

  UINT GetPageId() const { return m_pageId; }
  // The page object; null until the page has first been shown.
  TStackedPage* GetPage() const { return m_page.get(); }

 private:
  friend class TStackedDialog;

  UINT m_pageId;
  std::unique_ptr<TStackedPage> m_page;
};

class TStackedDialog : public CZylDialog {
 public:
  TStackedDialog(UINT placeholderId, UINT templateId, CWnd* parent = nullptr);
  ~TStackedDialog() override;

  // Places the pages over the placeholder control; FALSE (an error of the UI driver) without one.
  BOOL OnInitDialog() override;

  // Announces a page; a page announced twice keeps its first entry.
  TStackedPageHelper& AddPage(UINT pageId);
  // Shows the page, creating it the first time, and hides the one shown before; OnPageChanged then hears of
  // the hidden page and of the shown one.  FALSE, with the shown page unchanged, for a page not announced or
  // one that cannot be made.
  BOOL SetPage(UINT pageId);
  // The entry of an announced page, null for any other id.
  TStackedPageHelper* GetPage(UINT pageId);
  // The id of the page shown; 0 before the first SetPage.
  UINT GetActivePageId() const { return m_activePageId; }

 protected:
  // The page object of an announced page id, or null for an id it does not know.
  virtual TStackedPage* CreatePage(UINT pageId) = 0;
  // A page was hidden (activated FALSE) or shown (TRUE).
  virtual void OnPageChanged(UINT /*pageId*/, BOOL /*activated*/) {}

 private:
  bool MakePageObject(TStackedPageHelper& entry);

  UINT m_placeholderId;
  UINT m_activePageId = 0;
  // Pages are objects of the entries, which outlive the host's windows (destroyed with the dialog's).
  std::vector<std::unique_ptr<TStackedPageHelper>> m_entries;
  win::DialogPageHost m_host;
};
