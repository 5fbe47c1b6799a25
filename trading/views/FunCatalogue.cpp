/*
 * Holds the default names, display order and sub-function groups, and hands them out through two
 * shared read-only catalogues. The constructor cuts each name to its field size, and SetItemName
 * applies the same cut, so a held name has passed through HeldName either way. Catalogue picks
 * between the plain copy and the one with the news item appended.
 */
#include "views/FunCatalogue.h"

#include "win/textfield.h"

namespace kestro {
namespace {

// Position gives the code: entry 0 is item 1, so "买入(F1)" at entry 3 is item 4. Inserting a name
// in the middle would shift the later codes.
const char* const kDefaultNames[kCatalogueItemCount] = {
    "重新登录",   "退出",         "断开连接",     "买入(F1)", "卖出(F2)", "撤单(F3)", "市价买入",
    "市价卖出",   "成交查询(F4)", "余额余股",     "委托查询", "历史查询", "银证转账", "其它委托",
    "单账号批量", "策略交易",     "开放基金",     "融资融券", "辅助功能", "Tyrn",     "条件交易",
    "多账号批量", "组合通买卖",   "自定义组合通", "ETF交易",  "对买对卖"};

// Main item codes in display order ("Tyrn" joins with the news viewer).
const int kDefaultOrder[] = {4, 5, 6, 26, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 22, 23, 24, 25};

std::vector<CatalogueGroup> DefaultGroups() {
  // A name's place in its list is its index, and the dispatch chooses windows by that index or by
  // firstCode + index. The leading "1." or "A." is only text: "A.历史委托" is index 9, code 1709.
  // Append rather than reorder.
  return {
      {12, 1200, kCatalogueNameSize, {"1.历史成交", "2.历史委托", "3.对账单查询", "4.配号查询", "5.中签查询"}},
      {13,
       1300,
       kCatalogueNameSize,
       {"1.银转证(转入)", "2.证转银(转出)", "3.转账查询", "4.银行资金", "5.资金账台转账", "6.台账资金归集"}},
      {14, 1400, kCatalogueNameSize, {"1.权证行权", "2.债转股", "3.LOF申购", "4.LOF赎回", "5.新股申购"}},
      {15, 1500, kCatalogueNameSize, {"1.总量买入", "2.总笔买入", "3.总额买入", "4.总量卖出", "5.总笔卖出"}},
      {16,
       1600,
       kCatalogueNameSize,
       {"1.多股买入", "2.多股卖出", "3.挂单买入", "4.挂单卖出", "5.扫盘买入", "6.扫盘卖出", "7.预设委托"}},
      {17,
       1700,
       kCatalogueNameSize,
       {"1.开户", "2.认购", "3.申购", "4.赎回", "5.分红方式", "6.基金转换", "7.撤销委托", "8.基金份额", "9.当日委托",
        "A.历史委托", "B.历史确认", "C.预约委托", "D.基金净值"}},
      {kFundReservationGroup, 171100, kCatalogueNameSize, {"1.预约认购", "2.预约申购", "3.预约赎回"}},
      {18,
       1800,
       kCatalogueNameSize,
       {"1.融资买入", "2.融券卖出", "3.买券还券", "4.现券还券", "5.卖券还款", "6.现金还款", "7.担保品划入",
        "8.担保品划出", "9.当日合约信息", "A.未了结合约信息", "B.已了结合约信息", "C.利率信息"}},
      {19, 1900, kCatalogueNameSize, {"1.修改密码", "2.股东列表", "3.客户资料"}},
      {22,
       2200,
       kCatalogueNameSize,
       {"1.总量平均买入", "2.总量按顺序买入", "3.总量按可用比买入", "4.总额平均买入", "5.总额按顺序买入",
        "6.总额按可用比买入", "7.等量买入", "8.总量平均卖出", "9.总量按顺序卖出", "A.总量按可用比卖出", "B.等量卖出"}},
      {23,
       2300,
       kCatalogueWideNameSize,
       {"1.组合通买卖", "2.组合通可撤单查询", "3.组合通成交查询", "4.组合通委托查询"}},
      {24,
       2400,
       kCatalogueWideNameSize,
       {"1.自定义组合通", "2.自定义组合通买卖", "3.自定义组合通可撤单查询", "4.自定义组合通成交查询",
        "5.自定义组合通委托查询"}},
      {25,
       2500,
       kCatalogueNameSize,
       {"1.篮子买入", "2.篮子卖出", "3.篮子委托查询", "4.篮子成交查询", "5.篮子撤单查询", "6.ETF申购", "7.ETF赎回",
        "8.ETF计算器"}},
  };
}

std::string HeldName(std::string_view name, int size) {
  // One byte is kept for the terminator, so a size of 20 leaves at most 19 bytes of text.
  return std::string(win::CutAtCharBoundary(name, static_cast<std::size_t>(size - 1)));
}

}  // namespace

FunCatalogue::FunCatalogue() : m_order(std::begin(kDefaultOrder), std::end(kDefaultOrder)), m_groups(DefaultGroups()) {
  for (const char* name : kDefaultNames) m_names.push_back(HeldName(name, kCatalogueNameSize));
  // Groups carry their own limit: "3.自定义组合通可撤单查询" takes 24 bytes in GBK, too long for 20 but not
  // for 40.
  for (CatalogueGroup& group : m_groups)
    for (std::string& name : group.names) name = HeldName(name, group.nameSize);
}

const std::string& FunCatalogue::ItemName(int code) const {
  // Static because the function returns a reference, which must outlive the call.
  static const std::string kNone;
  return code >= 1 && code <= kCatalogueItemCount ? m_names[code - 1] : kNone;
}

void FunCatalogue::SetItemName(int code, std::string_view name) {
  if (code >= 1 && code <= kCatalogueItemCount) m_names[code - 1] = HeldName(name, kCatalogueNameSize);
}

void FunCatalogue::OfferNewsItem() {
  // The scan keeps a second call from listing the item twice.
  for (int code : m_order)
    if (code == kNewsItemCode) return;
  m_order.push_back(kNewsItemCode);
}

const CatalogueGroup* FunCatalogue::Group(int main) const {
  // The returned pointer refers into this catalogue and is valid only as long as it lives.
  for (const CatalogueGroup& group : m_groups)
    if (group.main == main) return &group;
  return nullptr;
}

const FunCatalogue& Catalogue(bool withNews) {
  static const FunCatalogue plain;
  // Filled inside a lambda because the finished object is const and OfferNewsItem is not. Both
  // copies are built on the first call, whichever is asked for.
  static const FunCatalogue news = [] {
    FunCatalogue catalogue;
    catalogue.OfferNewsItem();
    return catalogue;
  }();
  return withNews ? news : plain;
}

}  // namespace kestro
