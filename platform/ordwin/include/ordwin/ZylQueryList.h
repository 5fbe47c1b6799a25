// The trading library's query lists: one generic list on the foundation's select list (CZylSelectList) that
// asks one query of the trading control for each account it was handed and shows the answer rows under the
// column table of its field set, and the eight lists the trading windows use, which differ in their field
// sets, their extra arguments and a few own operations.
//
// Field sets (SetFieldAndDataBuff) are named after the query codes: 1023 holdings, 1024 the day's orders, 1025
// the cancellable orders, 1026 fills, 1030-1036 and 1075-1078 history and fund queries, 1044 bank transfers,
// 1808 credit contracts.  Each names the query, the answer set with the rows, the row record and its columns.
//
// Accounts (OnSetHoldInfo): the list keeps a copy of the shareholder records it may query (wiped when it
// changes or goes).  A list handed accounts with "hold" 0 queries at once, with 1 on the next refresh
// (processor code 47012, posted by its window) only.  Each account's query goes out with its index among the
// handed records as account index; its answer arrives as processor code 20993 (from the window the list lives
// in), and the list reads at most kMaxRows rows of it.  A query unanswered after the time-out gives "请求响应
// 超时..." in state 2.  Rows are coloured by record colour: buy, sell, cancelled, other for order and fill
// rows; other, holding, profit, loss for holdings.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "ordwin/ConfirmedSends.h"
#include "ordwin/OrdwinRoad.h"
#include "ordwin/QueryRows.h"
#include "win/button.h"
#include "zylfc/ZylSelectList.h"

namespace ordwin {

inline constexpr int kMaxRows = 10000;

// A list column showing the field at offset (size bytes) of a row record, with decimals places for numbers.
ZylLISTCTRL_HEAD ListColumn(int kind, std::size_t offset, std::size_t size, int decimals, const char* title,
                            int width);

// A field set of the query lists.
struct FieldSet {
  int id;
  int requestCode;
  int answerSet;
  int rowSize;
  const ZylLISTCTRL_HEAD* columns;
  int columnCount;
};
// Null for an id no list knows.
const FieldSet* FindFieldSet(int id);

// Columns of the holdings list: table 0 (stocks) and table 1 (fund shares).
inline constexpr int kHoldColumnRoom = 40;
inline constexpr int kHoldColumnsStocks = 19;
inline constexpr int kHoldColumnsFunds = 21;

// The default columns of the holdings tables 0 (kHoldColumnsStocks) and 1 (kHoldColumnsFunds).
const std::vector<ZylLISTCTRL_HEAD>& HoldColumns(int table);

// Record colours: order and fill rows, holdings.
enum QueryColor : int { kColorBuy = 0, kColorSell = 1, kColorCancel = 2, kColorOther = 3 };
enum HoldColor : int { kHoldOther = 0, kHoldHolding = 1, kHoldProfit = 2, kHoldLoss = 3 };

}  // namespace ordwin

class CZylList_Query : public CZylSelectList {
  DECLARE_DYNCREATE(CZylList_Query)

 public:
  CZylList_Query();
  ~CZylList_Query() override;

  // The field set: columns and the query; a set with the columns of the current one keeps the columns as they
  // are.  FALSE, keeping the set, for an unknown id.
  BOOL SetFieldAndDataBuff(int fieldSet);
  int GetFieldSet() const { return m_nFieldSet; }
  const ordwin::FieldSet* CurrentFieldSet() const { return ordwin::FindFieldSet(m_nFieldSet); }

  // The owner window the requests name as reply window (the plug-in's function view).
  void SetOwnerWnd(HWND owner) { m_road.SetOwner(owner); }
  HWND GetOwnerWnd() const { return m_road.Owner(); }
  void SetTimeOut(int seconds) { m_road.SetTimeOut(seconds); }
  int GetTimeOut() const { return m_road.TimeOut(); }
  ordwin::Road& GetRoad() { return m_road; }

  // The accounts the list may query.
  const ordwin::HolderCopy& Accounts() const { return m_accounts; }
  BOOL HasAccount() const { return !m_accounts.Empty(); }
  // Sends the field set's query for every account kept; the number sent.
  int QueryAll();

  // Saved column tables: the columns in display order with their widths and hidden marks (at most count of
  // them; the number written), and back: the first count columns of such a table, the others following in
  // their own order.  A table whose definitions are not the field set's columns (by column number, with the
  // same kinds, offsets and sizes) is refused, leaving the columns as they are.
  int GetSavedColumns(ZylLISTCTRL_HEAD* out, int count) const;
  BOOL ApplySavedColumns(const ZylLISTCTRL_HEAD* saved, int count);

  // The four record colours.
  void SetRecordColor(int index, COLORREF color);
  COLORREF GetRecordColor(int index) const;

  int OnGetListItemInfo(int col, int line, int flags, char* text, COLORREF* textColor, COLORREF* background1,
                        COLORREF* background2, int* icon, COLORREF* iconColor) override;
  // 20993 (an answer of the list's query), 47012 (query again), 32188 (the base's select); others go to the base.
  int OnZylProcessor(int code, LPARAM value) override;
  using CZylSelectList::OnZylProcessor;

 protected:
  // Takes the accounts; with hold 0 queries at once.
  void TakeAccounts(const tagAns_Fun1020_Ext* records, int count, int hold);
  // The record colour of a row (an index into the four colours).
  virtual int RecordColorOf(const BYTE* row) const;
  // Rows of one account arrived, the answer to the request numbered number; the base shows the rows of every
  // account in the order of the accounts.
  virtual void OnRowsRead(int accountIndex, short number, const tagTradeAnsHead& head);
  // Builds the request record of the field set for account (the account block, zeros after it).
  virtual std::vector<char> QueryRecord(const tagAns_Fun1020_Ext& account) const;

  void OnTimer(UINT_PTR id);
  void OnDestroy();
  DECLARE_MESSAGE_MAP()

  std::array<COLORREF, 4> m_colors{};
  ordwin::HolderCopy m_accounts;

 private:
  // The rows of the request an announcement (kProcessorAnswer's lParam) names, when it is one of the list's.
  bool ReadAnswer(LPARAM announcement);
  void ShowRows();

  int m_nFieldSet = 0;
  ordwin::Road m_road;
  std::vector<std::vector<BYTE>> m_rowsByAccount;
};

// Holdings: field set 1023 with its two column tables; rows are tagAns_Fun1023 (242 bytes).  A double click on
// a row reports processor code 47026 (lParam: the line) to the list's own processor hook.
class CZylList_HoldStock : public CZylList_Query {
  DECLARE_DYNCREATE(CZylList_HoldStock)

 public:
  CZylList_HoldStock();
  // fundShares 1 shows the fund-share table (1); hold as for every list; reserved is kept.
  void OnSetHoldInfo(const tagAns_Fun1020_Ext* records, int count, int reserved, int fundShares, int hold);
  // Queries the accounts again (the holdings and the money).
  void ReqHoldData() { QueryAll(); }
  // The list's own column tables (room kHoldColumnRoom each), the table shown and its column order.
  ZylLISTCTRL_HEAD* HeadTable(int table) { return m_tables[table == 1 ? 1 : 0]; }
  int GetCurTable() const { return m_nCurTable; }
  static int TableColumns(int table) {
    return table == 1 ? ordwin::kHoldColumnsFunds : ordwin::kHoldColumnsStocks;
  }
  // Shows table (0 or 1) from the list's own table.
  void ApplyTable(int table);
  // The flag of the cost column, which goes with function 1019 (cost price adjustments).
  int m_bCostAdjust = 1;
  // The money of the first account's answer (set 0), shown in the list title.
  const tagAns_Fun1023_Money& Money() const { return m_money; }

  int OnLButtonDblClkOnListRecord(int line) override;

 protected:
  int RecordColorOf(const BYTE* row) const override;
  void OnRowsRead(int accountIndex, short number, const tagTradeAnsHead& head) override;

 private:
  ZylLISTCTRL_HEAD m_tables[2][ordwin::kHoldColumnRoom];
  int m_nCurTable = 0;
  tagAns_Fun1023_Money m_money{};
};

// The orders of the day or the cancellable ones (1024, 1025; 1075, 1076 for funds), with a row of buttons
// above the rows: "撤单" cancels the selected orders (request 1011 each, after a confirmation), "刷新" queries
// again.  The state column is an owner-drawn cell (its text and colour by the order's state).
class CZylList_Order : public CZylList_Query {
  DECLARE_DYNCREATE(CZylList_Order)

 public:
  static constexpr UINT kCancelButtonId = 2101;
  static constexpr UINT kRefreshButtonId = 2102;

  CZylList_Order();
  void OnSetHoldInfo(const tagAns_Fun1020_Ext* records, int count, int reserved, int hold);
  // Lays out the button row in rect (list client coordinates); the rows start below it.
  void FormatButton(int buttonSet, const RECT& rect);
  int m_bButtonRow = 1;   // the list has a button row
  int m_nButtonSet = 0;   // which buttons the row holds (0: cancel and refresh)
  CRect GetButtonRowRect() const { return m_rcButtons; }
  // Cancels the selected orders (the cursor line's without a selection) after asking; the number sent.
  int CancelSelected();

  int OnGetListItemInfo(int col, int line, int flags, char* text, COLORREF* textColor, COLORREF* background1,
                        COLORREF* background2, int* icon, COLORREF* iconColor) override;
  int OnZylProcessor(int code, LPARAM value) override;
  using CZylList_Query::OnZylProcessor;

 protected:
  int RecordColorOf(const BYTE* row) const override;
  void OnCancelButton();
  void OnRefreshButton();
  DECLARE_MESSAGE_MAP()

 private:
  CButton m_btnCancel;
  CButton m_btnRefresh;
  CRect m_rcButtons;
  ordwin::ConfirmedSends m_confirmedCancels;
};

namespace ordwin {
// A cancel's answer (1011) as the order list shows it: "撤单请求已发", or the refusal's message.  The function
// view reads a cancel whose list went the same way.
ShownAnswer ReadCancelAnswer(RequestChannel& channel, const AwaitedRequest& request);
}  // namespace ordwin

// Fills of the day (1026).
class CZylList_Made : public CZylList_Query {
  DECLARE_DYNCREATE(CZylList_Made)

 public:
  CZylList_Made();
  void OnSetHoldInfo(const tagAns_Fun1020_Ext* records, int count, int reserved, int hold);
  // The preset query code (1026 unless set).
  BOOL SetFieldAndDataBuff() { return CZylList_Query::SetFieldAndDataBuff(m_nQueryCode); }
  using CZylList_Query::SetFieldAndDataBuff;
  int m_nQueryCode = tradectrl::kFillsQuery;

 protected:
  int RecordColorOf(const BYTE* row) const override;
};

// History queries (1030-1036, 1077, 1078).
class CZylList_Normal : public CZylList_Query {
  DECLARE_DYNCREATE(CZylList_Normal)

 public:
  CZylList_Normal();
  void OnSetHoldInfo(const tagAns_Fun1020_Ext* records, int count);
};

// Bank transfers (1044); colours in, out, other.
class CZylList_BankZZ : public CZylList_Query {
  DECLARE_DYNCREATE(CZylList_BankZZ)

 public:
  CZylList_BankZZ();
  void OnSetHoldInfo(const tagAns_Fun1020_Ext* records, int count);
};

// Combination orders and fills: the combination kind (0 system, 1 self-defined, 2 baskets) picks the group
// the rows belong to; field set 2 the cancellable orders, 3 all orders.
class CZylList_CombOrder : public CZylList_Query {
  DECLARE_DYNCREATE(CZylList_CombOrder)

 public:
  CZylList_CombOrder();
  void OnSetHoldInfo(const tagAns_Fun1020_Ext* records, int count, int hold);
  // 2 cancellable, 3 all orders; other values keep the set.
  BOOL SetFieldAndDataBuff(int set);
  int m_nCombKind = 0;
};

class CZylList_CombMade : public CZylList_Query {
  DECLARE_DYNCREATE(CZylList_CombMade)

 public:
  CZylList_CombMade();
  void OnSetHoldInfo(const tagAns_Fun1020_Ext* records, int count, int hold);
  int m_nCombKind = 0;
};

// Credit contracts (1808): the credit accounts.
class CZylList_CreditOrdBarg : public CZylList_Query {
  DECLARE_DYNCREATE(CZylList_CreditOrdBarg)

 public:
  CZylList_CreditOrdBarg();
  void OnSetHoldInfo(const tagAns_Fun1020_Ext* records, int count, int reserved);
};
