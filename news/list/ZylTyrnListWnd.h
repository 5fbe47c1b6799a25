// The article list, the middle window of the news view: the news index of the chosen category, one row per
// article, the newest first (list/NewsIndex.h).  Selecting a row opens the article, the category's base
// address followed by the row's path, in the view's HTML view (OpenUrl with the opener "urls").  Processor code
// 0x3524 gives the list the focus.  A double click does nothing beyond the selection.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include <vector>

#include "list/NewsIndex.h"
#include "win/cstring.h"
#include "zylfc/ZylSelectList.h"

class CZylTyrnListWnd : public CZylSelectList {
  DECLARE_DYNCREATE(CZylTyrnListWnd)

 public:
  // The language library's group of the column titles.
  static constexpr int kTitleTextGroup = 3007;
  static constexpr char kOpener[] = "urls";

  CZylTyrnListWnd();
  ~CZylTyrnListWnd() override;

  // Empties the list, then shows the index in localFile (a Windows path) of the category at baseAddress; a
  // missing or bad file, or an empty argument, leaves the list empty.
  void LoadNewsIndex(LPCSTR localFile, LPCSTR baseAddress);
  const CString& BaseAddress() const { return m_strBaseAddress; }
  int IndexItemCount() const { return static_cast<int>(m_items.size()); }

  void OnChangedSelectItem(int oldLine, int newLine) override;
  int OnZylProcessor(int code, LPARAM value) override;

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnLButtonDblClk(UINT nFlags, CPoint point);

  DECLARE_MESSAGE_MAP()

 private:
  std::vector<newsmere::TyrnIndexItem> m_items;
  // The rows the list shows in place; kept between loads, so a reload reuses their memory and writes little more
  // than the new texts over the old (MakeListRows).  Nothing else writes them.
  std::vector<newsmere::TyrnListRow> m_rows;
  CString m_strBaseAddress;
};
