// The record list of the multi-stock window (child id 1000).  By the session's function code it shows the
// multi-stock rows (1600 buy, 1601 sell: 325-byte rows, only those with a shareholder code, a check box per
// row bound to the row's selected byte, the live price of the chosen level, the money panel above the rows)
// or the session's pre-set orders (1606).  Its context menu selects all, copies to the clipboard and adds the
// stocks to one of the user's stock lists of "ZylVandIndex".
//
// Lines and rows: the list shows a copy of the rows that have a shareholder code and keeps, per record, the
// index of its session row, so that a check mark set on a line (by the user, by select all or by a reload) is
// the selected byte of that line's session row.
//
// Money panel: 21 pixels per money record (at least 21) above the rows; the window hands the records of each
// holdings answer (1 to 5 of them; 6 or more leave the panel as it was).
//
// Owner thread: the host's user-interface thread.
#pragma once

#include <array>
#include <vector>

#include "session/TradeRecords.h"
#include "tradectrl/TradeRecords.h"
#include "windows/MultiStockRules.h"
#include "zylfc/ZylSelectList.h"

class CZylWnd_TreeGroup;

namespace kestro::multistock {
// A stock handed to a stock list of "ZylVandIndex" (120 bytes, zero-filled).
#pragma pack(push, 1)
struct AddedStock {
  char szMarket[8];  // "SH", "PT", "SP", "CF" or "SZ"
  char szCode[64];   // six characters
  char szName[48];   // sixteen characters
};
#pragma pack(pop)
static_assert(sizeof(AddedStock) == 120 && offsetof(AddedStock, szCode) == 8 && offsetof(AddedStock, szName) == 72);

// The market text of a board byte for the quotes: "SH" 1, "PT" 2, "SZ" any other.
const char* QuoteMarket(int board);
}  // namespace kestro::multistock

class CZylList_SuperResourceS : public CZylSelectList {
  DECLARE_DYNCREATE(CZylList_SuperResourceS)

 public:
  static constexpr UINT kId = 1000;
  static constexpr int kRowColumns = 15;
  static constexpr int kPreOrderColumns = 12;
  static constexpr int kMoneyShown = 5;
  static constexpr int kMoneyLineHeight = 21;
  // Processor codes the list takes.
  static constexpr int kFocusCode = 21003;
  static constexpr int kReloadCode = 21005;
  static constexpr int kSettingsCode = 21029;
  static constexpr int kConfirmKeyCode = 32180;
  static constexpr int kSelectAllCode = 47016;
  static constexpr int kCopyCode = 47067;
  // Processor codes it sends to its owner.
  static constexpr int kRowChangedCode = 21002;
  static constexpr int kConfirmCode = 21004;

  CZylList_SuperResourceS();

  // The mode from the session's function code; the rows or the pre-set orders shown (code 21005).
  void Reload();
  // The money records of a holdings answer: 1 to kMoneyShown replace the panel's, any other count does not.
  void SetMoney(const tagAns_Fun1023_Money* records, int count);
  void SetPriceLevel(int level) { m_nPriceLevel = level; }
  int Mode() const { return m_nMode; }
  int MoneyCount() const { return m_nMoneyCount; }
  // The session row a line shows, -1 for none.
  int LineRow(int line) const;
  // The records "加入自选" hands on: one per selected line (code and market) when more than one is selected,
  // else one of the cursor line (code, name and market).
  std::vector<kestro::multistock::AddedStock> AddedStocks() const;
  const ZylLISTCTRL_HEAD* Table(int table) const { return m_tables[static_cast<std::size_t>(table)].data(); }

  int OnGetListItemInfo(int col, int line, int flags, char* text, COLORREF* textColor, COLORREF* background1,
                        COLORREF* background2, int* icon, COLORREF* iconColor) override;
  int OnLButtonDblClkOnListRecord(int line) override;
  void OnCheckSelectItem(int line, int checked) override;
  void OnChangedSelectItem(int oldLine, int newLine) override;
  int OnSetListHeadColumeWidth(int col, int width) override;
  int OnAdjustHeadOrder(int from, int to) override;
  void OnGetListRectPos(CDC* pDC, RECT& rect) override;
  void OnUpdateNoListRect(CDC* pDC) override;
  int OnZylProcessor(int code, LPARAM value) override;

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnTimer(UINT_PTR id);
  void OnRButtonDown(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  bool ShowsRows() const;
  CZylWnd_TreeGroup* Session() const;
  tagMultiStockRow* SessionRow(int line) const;
  void ApplySettings();
  void ShowRows(CZylWnd_TreeGroup& session);
  void ShowPreOrders(CZylWnd_TreeGroup& session);
  void SelectAll();
  void ShowMenu(CPoint point);
  void RowCellColour(int line, COLORREF* textColor) const;
  void PriceCell(int line, int flags, char* text, COLORREF* textColor) const;
  void PreOrderCell(int head, int line, int flags, char* text, COLORREF* textColor) const;
  void DrawMoneyLine(CDC& dc, const tagAns_Fun1023_Money& money, CRect line) const;
  int Table() const { return m_nMode == kestro::multistock::kPresetOrdersFunction ? 1 : 0; }

  std::array<std::array<ZylLISTCTRL_HEAD, 24>, 2> m_tables{};
  std::array<std::array<int, 24>, 2> m_orders{};
  int m_nMode = 0;
  std::array<tagAns_Fun1023_Money, kMoneyShown> m_money{};
  int m_nMoneyCount = 0;
  std::vector<int> m_lineRows;  // per record of the copy: its session row
  bool m_bCheckFollow = true;
  int m_nPriceLevel = 5;
  bool m_bSelectAll = true;
};
