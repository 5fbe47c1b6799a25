// A report list whose columns are given as one text, "name,width;name,width;…", whose rows are selected
// whole, and which sorts its rows by a column: a click on a column header sorts by it, ascending, and a
// second click on the same header reverses the order.  Texts that are whole decimal numbers (on both sides)
// compare as numbers, all others byte by byte.
//
// Used on the thread of its window.
#pragma once

#include <initializer_list>
#include <string>

#include "win/listview.h"

class CSortListCtrl : public CListCtrl {
 public:
  // A column without a usable width gets this one.
  static constexpr int kDefaultColumnWidth = 80;

  // Replaces the columns by those of the text and turns on full-row selection; the number of columns made.
  // Empty entries are skipped; an entry without a comma is all name.
  int SetHeadings(LPCSTR headings);
  // Appends a row: texts for the columns from the first on (extra texts are dropped), its image and data.
  // The row's index, -1 when it could not be added.
  int AddItem(std::initializer_list<LPCSTR> texts, int image = -1, DWORD_PTR data = 0);
  // Sorts the rows by the column's texts.
  void SortByColumn(int column, bool ascending);

  int GetSortColumn() const { return m_nSortColumn; }
  bool IsSortAscending() const { return m_bSortAscending; }

 protected:
  void OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult);

  DECLARE_MESSAGE_MAP()

 private:
  void DeleteAllColumns();
  static int CompareRows(LPARAM first, LPARAM second, LPARAM list);

  int m_nSortColumn = -1;
  bool m_bSortAscending = true;
};
