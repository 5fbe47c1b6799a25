// The quick-phrase library (template 3153 "引用对话框"): the user browses the phrase categories on a button
// bar, sees a category's phrases in the list with the selected one previewed below, adds, edits and deletes
// phrases and categories, moves back and forward through what he looked at, and chooses a phrase with OK.
//
// The categories belong to the panel (at most kMaxCategories; category 0 collects the phrases in use and can't
// be deleted); they and the phrases are stored in quick.mdb through the session's database manager.  When
// the store reports a failed save the dialog keeps its lists as they were and shows a notice.  Deleting a
// category closes the dialog with IDCANCEL.
//
// Navigation entries are texts: "C:" and a category button id, "F:" and a search text, "U:" the overview;
// at most kMaxHistory are kept, newest first.
//
// Built without a parent and run with DoModal under the module's resources; the template and the bars'
// bitmaps are registered under the module's instance when the first dialog is made.  User-interface thread
// only.
#pragma once

#include <memory>
#include <vector>

#include "db/KivDBRecords.h"
#include "win/combobox.h"
#include "win/cstring.h"
#include "win/listview.h"
#include "zylfc/ZylDialog.h"

class CDisplayHtml;
class CKivDBManager;
class CZylToolBar;

class CQuickReplyDlg : public CZylDialog {
 public:
  static constexpr UINT kTemplateId = 3153;
  static constexpr int kListId = 3050;
  static constexpr int kPreviewId = 3051;
  static constexpr int kSearchBoxId = 3052;

  // Category buttons: kFirstCategoryButton + the category's index.
  static constexpr UINT kFirstCategoryButton = 61000;
  static constexpr int kMaxCategories = 10;
  // The main bar.
  static constexpr UINT kCmdSearchBox = 61010;  // the place of the search box
  static constexpr UINT kCmdSearch = 61011;
  static constexpr UINT kCmdForward = 61012;
  static constexpr UINT kCmdBack = 61013;
  static constexpr UINT kCmdOverview = 61014;
  static constexpr UINT kCmdAddCategory = 61015;
  static constexpr UINT kCmdDeleteCategory = 61016;
  static constexpr UINT kCmdAddPhrase = 61017;
  static constexpr UINT kCmdDeletePhrase = 61018;
  static constexpr UINT kCmdEditPhrase = 61019;
  static constexpr UINT kCmdImport = 61020;  // no action: there is no phrase file format
  static constexpr UINT kCmdExport = 61021;  // no action
  // The list's context menu.
  static constexpr UINT kMenuAddCategory = 42833;
  static constexpr UINT kMenuDeleteCategory = 42834;
  static constexpr UINT kMenuRenameCategory = 42835;  // no action
  static constexpr UINT kMenuAddPhrase = 3320;
  static constexpr UINT kMenuDeletePhrase = 3326;
  static constexpr UINT kMenuEditPhrase = 3550;

  static constexpr int kMaxHistory = 20;
  // The divider stays this far from the top of the window and from the preview's bottom.
  static constexpr int kMinPaneHeight = 120;

  // What the dialog works on: the panel's categories and saved layout values, and the phrase store.
  struct Library {
    std::vector<QUICK_TYPE>& categories;
    CKivDBManager& store;
    int& nSplit;       // the list's bottom minus 6 after a divider drag
    RECT& rcSaved;     // the client area in screen coordinates after each layout
  };

  explicit CQuickReplyDlg(const Library& library);
  ~CQuickReplyDlg() override;

  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // The smallest category id from 0 upward that none of categories uses.
  static int FreeCategoryId(const std::vector<QUICK_TYPE>& categories);

  // In: the index of the category shown first.
  int m_nInitialCategory = 0;
  // Out (IDOK): the chosen phrase (HTML); "" when no phrase was selected.
  CString m_strResult;

  const std::vector<CString>& HistoryEntries() const { return m_history; }
  int HistoryPosition() const { return m_nHistoryPos; }
  CZylToolBar* MainBar() const { return m_pMainBar.get(); }
  CZylToolBar* CategoryBar() const { return m_pCategoryBar.get(); }
  CDisplayHtml* Preview() const { return m_pPreview.get(); }

 protected:
  void OnCategoryButton(UINT id);
  void OnSearch();
  void OnForward();
  void OnBack();
  void OnOverview();
  void OnAddCategory();
  void OnDeleteCategory();
  void OnAddPhrase();
  void OnDeletePhrase();
  void OnEditPhrase();
  void OnListClick(NMHDR* pNMHDR, LRESULT* pResult);
  void OnListItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
  void OnListDoubleClick(NMHDR* pNMHDR, LRESULT* pResult);
  void OnListRightClick(NMHDR* pNMHDR, LRESULT* pResult);
  void OnSize(UINT nType, int cx, int cy);
  void OnGetMinMaxInfo(MINMAXINFO* info);
  void OnLButtonDown(UINT nFlags, CPoint point);
  void OnMouseMove(UINT nFlags, CPoint point);
  void OnLButtonUp(UINT nFlags, CPoint point);

  DECLARE_MESSAGE_MAP()

 private:
  void CreateMainBar();
  void CreateCategoryBar();
  void CreateList();
  void CreatePreview();
  void ShowCategoryButtons();

  void ShowCategory(UINT buttonId);
  void ShowOverview();
  void ShowHistoryEntry(const CString& entry);
  void RecordHistory(const CString& entry);
  void EnableHistoryButtons(BOOL back, BOOL forward);

  // The phrase of a list row; null in the overview or for no row.
  QUICK_INFO* PhraseOfRow(int row) const;
  int SelectedRow() const;
  // A row for the phrase; a phrase added in this dialog shows no time until the category is shown again.
  enum class TimeColumn { Shown, Empty };
  void InsertPhraseRow(int position, const QUICK_INFO& phrase, TimeColumn time);
  void PreviewRow(int row);
  void NoticeSaveFailed() const;

  void Layout(int width, int height);
  void MoveDivider(int y);

  Library m_library;
  std::unique_ptr<CZylToolBar> m_pCategoryBar;
  std::unique_ptr<CZylToolBar> m_pMainBar;
  std::unique_ptr<CDisplayHtml> m_pPreview;
  CComboBox m_searchBox;
  CListCtrl m_list;

  CString m_strCategoryName;
  int m_nCategory = -1;  // the category shown; -1 none
  std::vector<CString> m_history;
  int m_nHistoryPos = 0;
  bool m_bOverview = false;
  bool m_bDragging = false;
  CRect m_rcDivider;
  std::vector<std::unique_ptr<QUICK_INFO>> m_phrases;
  CSize m_minSize;
};
