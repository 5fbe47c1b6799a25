// The A+H list: the companies listed both as A and as H shares, both quotes side by side and the premium of
// the A price in HKD over the H price.  The rows come from the market-data module "ZylVandData" (its pair
// records and the HKD/RMB rate); every 500 ms while the list is shown it fetches both quotes of every row
// again, sorts by the chosen column and repaints.  The list draws no cell itself: the list base asks
// OnGetListItemInfo for each visible cell, which flashes a cell whose text changed and then shows it rising,
// falling or unchanged (a cache of the texts last shown, by display row).
//
// Mode 1: the H quotes come from the market "HK"; mode 0: they are asked in the A market under "H" and the H
// code.  The mode is decided anew at every rebuild from the module's answers.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/PairCells.h"
#include "core/PairSettings.h"
#include "core/PairboardRecords.h"
#include "win/rpc.h"
#include "zylfc/ZylSelectList.h"

class CZylResource;

class CPairboardList : public CZylSelectList {
  DECLARE_DYNCREATE(CPairboardList)

 public:
  static constexpr UINT_PTR kRefreshTimer = 1000;
  static constexpr UINT kRefreshMs = 500;
  static constexpr UINT_PTR kReloadTimer = 1001;
  static constexpr UINT kReloadMs = 600000;
  // Display rows with a cache row; rows below them show the unchanged state.
  static constexpr int kCacheRows = 500;
  // Ages a changed cell passes through before it shows its value's colour.
  static constexpr int kSettledAge = 3;

  // Processor codes.
  static constexpr int kCodeProperties = 18978;
  static constexpr int kCodeEnter = 32180;
  static constexpr int kCodeActivated = static_cast<int>(0xF666FFFBu);
  static constexpr int kCodeReloadIfShown = static_cast<int>(0xF666FFFEu);
  static constexpr int kCodeDropSubscription = static_cast<int>(0xF666FFFDu);
  static constexpr int kCodeDeactivated = static_cast<int>(0xF666F000u);
  static constexpr int kOwnStockFirst = 0x100000;
  static constexpr int kOwnStockLast = 0x1FFFFF;
  static constexpr int kSaveFirst = 998;
  static constexpr int kSaveLast = 1011;

  // Window commands.
  static constexpr UINT kCmdCopy = 18980;
  static constexpr UINT kCmdChartA = 18981;
  static constexpr UINT kCmdChartH = 18982;

  CPairboardList();
  ~CPairboardList() override;

  // Asks the module for the pairs and the rate; rebuilds the rows when the count changed (Data).
  void LoadPairs();
  // Subscribes the quotes of every row's two sides under the list's identifier, made fresh when the list has
  // no subscription; the module ends the list's earlier ones.
  void Subscribe();
  // Ends the list's subscriptions, naming its identifier, when one was made.
  void Unsubscribe();
  // Fetches both quotes of every row and orders the sort entries by the sort column.
  void SortRows();
  // The timer step of the cells: every cached age below kSettledAge grows by one.
  void AgeCells();

  int GetRowCount() const { return m_rowCount; }
  int GetMode() const { return m_mode; }
  float GetRate() const { return m_rate; }
  int GetSubscriptionCounter() const { return m_subscriptions; }
  const pairboard::PairRow* GetRow(int row) const;
  // The row shown at display line, -1 outside.
  int RowAtLine(int line) const;
  pairboard::PairSettings& Settings() { return m_settings; }
  // The column id of display column col, -1 outside.
  int ColumnIdAt(int col) const;

  // Opens the chart of the row's A side, or of its H side.
  void ChartA(int row);
  void ChartH(int row);
  // Applies the settings to the list base, repaints and saves them at once (a property change).  Without a
  // user's document open nothing is saved: there is nobody's folder to save into.
  void ApplySettings();
  // The user's document opened: his settings, read from "<his document>\Pairboard.Set" (the defaults without
  // the file), shown from now on and saved there.
  void TakeUserSettings();
  // Log-off: the list shows the defaults and saves nowhere until the next user's document opens.
  void ForgetUserSettings();
  // The row the context menu was opened on (-1: none), and whether it was opened on an H column.
  int GetCurrentRow() const { return m_currentRow; }
  bool IsHSide() const { return m_hSide; }
  // Adds the current row's stock to the own-stock group command of the analysis module; its answer.
  LONG ForwardOwnStock(int command);

  int OnGetListItemInfo(int col, int line, int flags, char* text, COLORREF* textColor, COLORREF* background1,
                        COLORREF* background2, int* icon, COLORREF* iconColor) override;
  int OnZylProcessor(int code, LPARAM value) override;
  int OnSetListHeadSort(int col) override;
  int OnGetListHeadColumeInfo(int col, char* text, int* width, int* kind, int* sortMark) override;
  int OnSetListHeadColumeWidth(int col, int width) override;
  int OnSetListColWidthToMaxItemWidth(int col) override;
  int OnAdjustHeadOrder(int from, int to) override;
  // The property page "A+H行情": the list's look, the special-note colour, the cells' colours by column and
  // state in display order, and the scroll bar.  Every edit applies and saves at once.
  int OnSetPropertyInfo() override;
  int OnChangePropertyItemInfo(int page, LPCSTR caption) override;

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnDestroy();
  void OnTimer(UINT_PTR id);
  void OnLButtonDblClk(UINT nFlags, CPoint point);
  void OnRButtonDown(UINT nFlags, CPoint point);
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  DECLARE_MESSAGE_MAP()

 private:
  // The text cache of one display row (324 bytes): what each column showed last, the ages and colours.
  struct PairCellCache {
    std::int32_t number;
    char a[12];
    char h[12];
    char name[40];
    char values[8][20];  // columns 4 to 11
    std::int32_t age[pairboard::kPairColumnCount];
    COLORREF color[pairboard::kPairColumnCount];
  };
  static_assert(sizeof(PairCellCache) == 324);

  void RegisterKeys();
  void SetupSettings();
  // Names the settings file of the open user document (none without one) and reads it over the defaults.
  void ReadUserSettings();
  // Hands the settings to the list base and repaints.
  void ShowSettings();
  void Rebuild(const pairboard::PairRecord* records, int count);
  bool DecideMode();
  void UpdateTitle();
  LONG AskData(int code, WPARAM wParam, LPARAM lParam, char* buffer = nullptr, int length = 0);
  // Fetches the row's A and H quotes.
  void FetchQuotes(const pairboard::PairRow& row, pairboard::PairQuote& a, pairboard::PairQuote& h);
  // Whether the cell's text differs from the cache (which then takes it).
  bool TakeChange(PairCellCache& cache, int column, int line, const pairboard::PairRow& row, const char* text);
  COLORREF TextColor(PairCellCache& cache, int column, int state, const pairboard::PairCell& cell);
  // The rows of column id on the property page's colour section, from row on; the next free row.
  int AddColourRows(int column, int row);
  // The column definitions as the list base has them now, in display order.
  void TakeHeadsFromBase();
  void SaveNow();
  void FreeRecords();
  bool Shown() const;
  void OpenChart(const std::string& code, const char* market);
  void ShowContextMenu(int column, CPoint point);
  // The title of column id.
  const char* TitleOf(int column) const;

  std::vector<pairboard::PairRow> m_rows;
  std::vector<pairboard::PairSortEntry> m_entries;
  pairboard::PairRecord* m_records = nullptr;  // the module's, freed with free()
  int m_capacity = 100;
  int m_rowCount = 0;
  int m_pairCount = 0;
  int m_mode = 0;
  float m_rate = 1.0f;
  int m_subscriptions = -1;
  UUID m_subscriptionId{};
  CZylResource* m_data = nullptr;
  std::vector<PairCellCache> m_cache;
  int m_currentRow = 0;
  bool m_hSide = false;
  pairboard::PairSettings m_settings;
};
