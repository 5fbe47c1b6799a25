// The field sets of the query lists and their column tables.
#include <cstddef>
#include <vector>

#include "ordwin/ZylQueryList.h"
#include "win/textfield.h"

namespace ordwin {

// Describes one list column by where its value lies in the row's bytes. The head starts zeroed, so
// bColumn stays 0 until Numbered sets it.
ZylLISTCTRL_HEAD ListColumn(int kind, std::size_t offset, std::size_t size, int decimals, const char* title,
                            int width) {
  ZylLISTCTRL_HEAD head{};
  head.nKind = kind;
  head.nOffset = static_cast<std::int32_t>(offset);
  head.nSize = static_cast<std::int32_t>(size);
  head.nDecimals = decimals;
  win::CopyToField(head.szTitle, title);
  head.nWidth = width;
  return head;
}

namespace {

// Gives each column its position in the table as its number. Several columns may read the same
// field, so the offset cannot tell them apart and the number must. It is stored in a BYTE, so a
// table may hold at most 256 columns.
std::vector<ZylLISTCTRL_HEAD> Numbered(std::vector<ZylLISTCTRL_HEAD> heads) {
  for (std::size_t i = 0; i < heads.size(); ++i) heads[i].bColumn = static_cast<BYTE>(i);
  return heads;
}

// Supplies the offset and size arguments of ListColumn from one field name, so the two cannot
// drift apart.
#define ORDWIN_FIELD(record, field) offsetof(record, field), sizeof(record::field)

const std::vector<ZylLISTCTRL_HEAD>& OrderColumns() {
  using Row = tagOrdwinOrderRow;
  // Built once and kept for the life of the program, since the field sets store a pointer to these
  // heads. The row number column reads no field of its own, so it names offset 0 and size 4
  // instead of a member.
  static const std::vector<ZylLISTCTRL_HEAD> heads = Numbered({
      ListColumn(kZylColRowNumber, 0, 4, 0, "序号", 40),
      ListColumn(kZylColNumber, ORDWIN_FIELD(Row, nTime), 0, "委托时间", 70),
      ListColumn(kZylColText, ORDWIN_FIELD(Row, szStock), 0, "证券代码", 70),
      ListColumn(kZylColText, ORDWIN_FIELD(Row, szStockName), 0, "证券名称", 80),
      ListColumn(kZylColProvided, ORDWIN_FIELD(Row, cSide), 0, "买卖", 40),
      ListColumn(kZylColDouble, ORDWIN_FIELD(Row, dPrice), 3, "委托价格", 70),
      ListColumn(kZylColNumber, ORDWIN_FIELD(Row, nQuantity), 0, "委托数量", 70),
      ListColumn(kZylColNumber, ORDWIN_FIELD(Row, nFilled), 0, "成交数量", 70),
      ListColumn(kZylColDouble, ORDWIN_FIELD(Row, dFillPrice), 3, "成交均价", 70),
      ListColumn(kZylColOwnerDrawn, ORDWIN_FIELD(Row, cState), 0, "状态", 60),
      ListColumn(kZylColText, ORDWIN_FIELD(Row, szContract), 0, "合同号", 80),
      ListColumn(kZylColText, ORDWIN_FIELD(Row, szHolder), 0, "股东代码", 90),
      ListColumn(kZylColText, ORDWIN_FIELD(Row, szFundAccount), 0, "资金账号", 90),
      ListColumn(kZylColProvided, ORDWIN_FIELD(Row, cBoard), 0, "市场", 40),
      ListColumn(kZylColDouble, ORDWIN_FIELD(Row, dPrice), 2, "委托金额", 80),
  });
  return heads;
}

const std::vector<ZylLISTCTRL_HEAD>& FillColumns() {
  using Row = tagOrdwinFillRow;
  // The last four columns read the time, amount, price and quantity a second time, partly with
  // another kind or number of decimals. Inserting a column shifts the numbers of all that follow
  // it.
  static const std::vector<ZylLISTCTRL_HEAD> heads = Numbered({
      ListColumn(kZylColRowNumber, 0, 4, 0, "序号", 40),
      ListColumn(kZylColNumber, ORDWIN_FIELD(Row, nTime), 0, "成交时间", 70),
      ListColumn(kZylColText, ORDWIN_FIELD(Row, szStock), 0, "证券代码", 70),
      ListColumn(kZylColText, ORDWIN_FIELD(Row, szStockName), 0, "证券名称", 80),
      ListColumn(kZylColProvided, ORDWIN_FIELD(Row, cSide), 0, "买卖", 40),
      ListColumn(kZylColDouble, ORDWIN_FIELD(Row, dPrice), 3, "成交价格", 70),
      ListColumn(kZylColNumber, ORDWIN_FIELD(Row, nQuantity), 0, "成交数量", 70),
      ListColumn(kZylColDouble, ORDWIN_FIELD(Row, dAmount), 2, "成交金额", 90),
      ListColumn(kZylColText, ORDWIN_FIELD(Row, szContract), 0, "合同号", 80),
      ListColumn(kZylColText, ORDWIN_FIELD(Row, szHolder), 0, "股东代码", 90),
      ListColumn(kZylColText, ORDWIN_FIELD(Row, szFundAccount), 0, "资金账号", 90),
      ListColumn(kZylColProvided, ORDWIN_FIELD(Row, cBoard), 0, "市场", 40),
      ListColumn(kZylColLong, ORDWIN_FIELD(Row, nTime), 0, "时间", 60),
      ListColumn(kZylColDouble, ORDWIN_FIELD(Row, dAmount), 0, "金额", 60),
      ListColumn(kZylColDouble, ORDWIN_FIELD(Row, dPrice), 2, "价格", 60),
      ListColumn(kZylColNumber, ORDWIN_FIELD(Row, nQuantity), 0, "数量", 60),
  });
  return heads;
}

// One query list: the id it is looked up by, the request it sends and the row layout it shows. In
// the table below id and request code are equal in every entry, but FindFieldSet compares only the
// id.
struct Entry {
  int id;
  int requestCode;
  // Selects both the column table and the row size, so the two always match.
  bool orders;  // order rows, else fill rows
};
constexpr Entry kEntries[] = {
    {tradectrl::kOrdersQuery, tradectrl::kOrdersQuery, true},
    {tradectrl::kCancellableQuery, tradectrl::kCancellableQuery, true},
    {tradectrl::kFillsQuery, tradectrl::kFillsQuery, false},
    {1030, 1030, true},
    {1031, 1031, false},
    {1032, 1032, false},
    {1035, 1035, false},
    {1036, 1036, false},
    {1044, 1044, false},
    {1075, 1075, true},
    {1076, 1076, true},
    {1077, 1077, true},
    {1078, 1078, false},
    {1808, 1808, false},
};

}  // namespace

// Returns null for an id without a field set, so callers have to test the result. A pointer that
// is found stays valid, because the sets are built once and never changed afterwards.
const FieldSet* FindFieldSet(int id) {
  static const std::vector<FieldSet> sets = [] {
    std::vector<FieldSet> all;
    // Holdings are added apart from the table because their rows are tagAns_Fun1023 records. They
    // use the stock columns, table 0; the fund columns are reached only through HoldColumns(1).
    const auto& holds = HoldColumns(0);
    all.push_back({tradectrl::kHoldingsQuery, tradectrl::kHoldingsQuery, 1, sizeof(tagAns_Fun1023), holds.data(),
                   static_cast<int>(holds.size())});
    for (const Entry& entry : kEntries) {
      // Must remain a reference: the field set keeps heads.data(), and a local copy would leave
      // that pointer dangling after the loop step.
      const auto& heads = entry.orders ? OrderColumns() : FillColumns();
      const int rowSize = entry.orders ? sizeof(tagOrdwinOrderRow) : sizeof(tagOrdwinFillRow);
      all.push_back({entry.id, entry.requestCode, 1, rowSize, heads.data(), static_cast<int>(heads.size())});
    }
    return all;
  }();
  for (const FieldSet& set : sets)
    if (set.id == id) return &set;
  return nullptr;
}

// Table 1 gives the fund columns, and any other number gives the stock columns.
const std::vector<ZylLISTCTRL_HEAD>& HoldColumns(int table) {
  using Row = tagAns_Fun1023;
  // Some columns name a member and take its size; the others use a named offset with the width
  // written out, 4 for whole numbers, 8 for doubles and 16 for the note. For those, the width must
  // be kept in step with the record by hand.
  static const std::vector<ZylLISTCTRL_HEAD> stocks = Numbered({
      ListColumn(kZylColRowNumber, 0, 4, 0, "序号", 40),
      ListColumn(kZylColText, ORDWIN_FIELD(Row, szStock), 0, "证券代码", 70),
      ListColumn(kZylColText, ORDWIN_FIELD(Row, szStockName), 0, "证券名称", 80),
      ListColumn(kZylColNumber, ORDWIN_FIELD(Row, nShares), 0, "股份余额", 80),
      ListColumn(kZylColNumber, kHoldAvailableOffset, 4, 0, "可用股份", 80),
      ListColumn(kZylColNumber, kHoldFrozenOffset, 4, 0, "冻结数量", 70),
      ListColumn(kZylColDouble, kHoldCostPriceOffset, 8, 3, "成本价", 70),
      ListColumn(kZylColDouble, kHoldLastPriceOffset, 8, 3, "当前价", 70),
      ListColumn(kZylColDouble, kHoldValueOffset, 8, 2, "最新市值", 90),
      ListColumn(kZylColDouble, kHoldProfitOffset, 8, 2, "浮动盈亏", 90),
      ListColumn(kZylColDouble, kHoldProfitRatioOffset, 8, 2, "盈亏比例(%)", 80),
      ListColumn(kZylColDouble, kHoldCostAmountOffset, 8, 2, "成本金额", 90),
      ListColumn(kZylColNumber, kHoldBoughtOffset, 4, 0, "今买数量", 70),
      ListColumn(kZylColNumber, kHoldSoldOffset, 4, 0, "今卖数量", 70),
      ListColumn(kZylColDouble, kHoldBreakEvenOffset, 8, 3, "保本价", 70),
      ListColumn(kZylColText, ORDWIN_FIELD(Row, szHolder), 0, "股东代码", 90),
      ListColumn(kZylColText, ORDWIN_FIELD(Row, szFundAccount), 0, "资金账号", 90),
      ListColumn(kZylColProvided, ORDWIN_FIELD(Row, cBoard), 0, "市场", 40),
      ListColumn(kZylColText, kHoldNoteOffset, 16, 0, "备注", 80),
  });
  static const std::vector<ZylLISTCTRL_HEAD> funds = [] {
    // Starts from a copy of the stock columns, so a column added there appears for funds too. This
    // static must stay below stocks, which has to be built first.
    std::vector<ZylLISTCTRL_HEAD> heads = stocks;
    heads.push_back(ListColumn(kZylColDouble, kHoldNetValueOffset, 8, 4, "单位净值", 70));
    heads.push_back(ListColumn(kZylColDouble, kHoldTotalNetValueOffset, 8, 4, "累计净值", 70));
    // The two added heads still carry number 0, so the whole table is numbered again: the 19 stock
    // columns keep 0 to 18 and the new ones become 19 and 20.
    return Numbered(std::move(heads));
  }();
  return table == 1 ? funds : stocks;
}

#undef ORDWIN_FIELD

}  // namespace ordwin
