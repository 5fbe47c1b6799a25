// What the single-account batch and the ladder windows show beside their form: the holdings, fills and orders
// lists of the chosen account under a tab strip (the price chart is the fourth tab) and the quote board of the
// stock entered.  The lists query with the function view as reply window; the window passes them the answers
// it does not await itself.
//
// Saved data: the three column tables (orders 15, holdings 18, fills 16 definitions saved), their valid flag
// and the tab remembered, under the ids and in the form the window gives (the tab as its index or as its
// strip key 117, 118, 119, 47065), read at the first set-up and written when the window goes.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include "glancel/Glancel.h"
#include "ordwin/ServerFigures.h"
#include "ordwin/ZylDockViewTab.h"
#include "ordwin/ZylQueryList.h"
#include "windows/OrderWndSupport.h"

namespace kestro {

class BatchLists {
 public:
  // How the remembered tab is saved.
  enum class TabSaving { kIndex, kKey };
  struct SaveIds {
    const char* kind;  // the saved data file's ("Kestro.<kind>.Set")
    int orders;
    int holdings;
    int fills;
    int valid;
    int tab;
    TabSaving tabSaving;
  };
  static constexpr UINT kTabId = 1003;
  static constexpr UINT kHoldingsId = 10001;
  static constexpr UINT kFillsId = 10005;
  static constexpr UINT kOrdersId = 10006;
  static constexpr UINT kBoardId = 10007;
  static constexpr UINT kChartId = 10008;
  static constexpr int kListCount = 3;
  static constexpr int kChartTab = 3;

  explicit BatchLists(const SaveIds& ids);

  // Makes the children under parent and registers the saved data (the parent's WM_CREATE).
  void Create(CZylWnd& parent);
  // Reads the saved data once; the saved columns go to the lists.
  void ReadSaved(CZylWnd& parent);
  // The lists' columns and the tab into the saved data, written (when it was read).
  void Save(CZylWnd& parent);

  void SetOwner(HWND view);
  // The lists show account (null: none); at a set-up the fills and orders lists also take their field sets
  // and wait to be shown before they query.
  void ShowAccount(const tagAns_Fun1020_Ext* account, bool setUp);
  // The quote board and the chart show the stock; picks go to notify as 0x4F01.
  void ShowStock(const VandQuote& quote, CWnd* notify);
  // Tab index (0 holdings, 1 fills, 2 orders, 3 the chart) shown and remembered; the list shown queries again
  // (the focus stays where it is: Tab takes it to the list).
  void ShowTab(int index);
  void ReopenTab();
  // F6, F7, F8: the strip's keys.
  void PressTabKey(UINT key) { m_tabs.OnRepondKey(key, 1); }
  // Each visible list queries again.
  void Refresh();
  // An answer the window did not await: to the lists.  Non-zero when one took it.
  LRESULT PassAnswer(UINT code, LPARAM param);
  // The settings' list appearance, time-out and record colours.
  void ApplySettings();
  // Tab strip and lists (the chart with them) at these rectangles; the board at its own.
  void Place(const CRect& tab, const CRect& lists, int arrangement, const CRect& board);

  // Whether the focus is on a list (or inside one).
  bool HasFocus() const;
  // The focus to the first visible list; false when none is.
  bool FocusFirstVisible();
  // The holding under the holdings list's cursor, or null.
  const tagAns_Fun1023* CursorHolding() const;
  // The first holding of code, or null.
  const tagAns_Fun1023* FindHolding(const std::string& code) const;
  // The available money of the holdings list's money record; 0 when the server's figure is not one
  // (ordwin::KnownFigure), so nothing is preset from it.
  double AvailableMoney() const { return ordwin::KnownFigure(m_holdings.Money().dAvailable).value_or(0); }

  CZylDockViewTab& Tabs() { return m_tabs; }
  CZylList_HoldStock& Holdings() { return m_holdings; }
  CZylList_Made& Fills() { return m_fills; }
  CZylList_Order& Orders() { return m_orders; }
  CZylWnd_MiniBSKiv& Board() { return m_board; }
  CZylWnd_MiniMap& Chart() { return m_chart; }
  int Tab() const { return m_nTab; }
  const SavedColumnTables& SavedTables() const { return m_saved; }

 private:
  CZylList_Query* List(int index);
  const CZylList_Query* List(int index) const;

  SaveIds m_ids;
  CZylDockViewTab m_tabs;
  CZylList_HoldStock m_holdings;
  CZylList_Made m_fills;
  CZylList_Order m_orders;
  CZylWnd_MiniBSKiv m_board;
  CZylWnd_MiniMap m_chart;
  SavedColumnTables m_saved;
  int m_nTab = 0;
  int m_nSavedTab = 0;
  bool m_bSavedRead = false;
};

}  // namespace kestro
