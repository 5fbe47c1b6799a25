// The ETF calculator window: the fee slots from the settings, the hand-over of the form's components to the
// list and the calculator, and the hover text of the ETF's data.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/KestroResource.h"
#include "settings/KestroSettings.h"
#include "support/OrderWndTest.h"
#include "windows/ZylWndVip_ETFCal.h"
#include "zylfc/HostRegistrations.h"

namespace {

using kestrotest::OrderWndTest;
using namespace kestro;

// In fun_panels_test the ETF panel's key '8' selects the same function code, 2507.
constexpr int kCalculatorWndType = 75;
constexpr int kCalculatorFunction = 2507;

class EtfCalculatorTest : public OrderWndTest {
 protected:
  // A test may point the global at a resource on its own stack, and that resource is gone once the
  // body returns. The pointer is cleared before the base class closes the windows, so nothing they
  // run can reach it.
  void TearDown() override {
    g_pKestroResource = nullptr;
    OrderWndTest::TearDown();
  }
  CZylWndVip_ETFCal& ShowCalculator() {
    auto* wnd = dynamic_cast<CZylWndVip_ETFCal*>(Show(kCalculatorWndType, kCalculatorFunction));
    EXPECT_NE(wnd, nullptr);
    return *wnd;
  }
  // Fee slots are numbered from 1, so slot n is at index n - 1 of the result.
  static std::vector<int> Slots(CZylWndVip_ETFCal& wnd) {
    std::vector<int> slots;
    for (int slot = 1; slot <= CZylWnd_ShowCalInfo::kSlotCount; ++slot) slots.push_back(wnd.Calculator().GetFeeSlot(slot));
    return slots;
  }
  // The trading server's answers to the form's fund and component queries: 50ETF with count components.
  void AnswerFund(CZylWndVip_ETFCal& wnd, int count) {
    // Both answers are stored as raw record bytes before they are announced, because an
    // announcement carries no data, only the connection and the function to read.
    tagAns_Fun2510 fund{};
    win::CopyToField(fund.szEtf, "510050");
    win::CopyToField(fund.szEtfName, "50ETF");
    fund.nUnit = 900000;
    zyltest::ScriptedAnswerSet funds;
    funds.recordSize = sizeof fund;
    funds.records.assign(reinterpret_cast<const char*>(&fund), sizeof fund);
    control_.SetAnswer(kConnectId, tradectrl::kEtfQuery, 0, funds);
    tagAns_Fun2511 row{};
    win::CopyToField(row.szStock, "600000");
    row.nShares = 100;
    row.cCashFlag = '1';
    row.dPrice = 10;
    zyltest::ScriptedAnswerSet components;
    components.recordSize = sizeof row;
    // The same row is appended count times; a count of 0 leaves an answer without records.
    for (int index = 0; index < count; ++index) components.records.append(reinterpret_cast<const char*>(&row), sizeof row);
    control_.SetAnswer(kConnectId, tradectrl::kEtfComponents, 0, components);
    wnd.Form().SetCode("510050");
    // The fund is announced before its components, in the order in which the form asks for them.
    wnd.OnZylProcessor(20993, control_.Announcement(0, tradectrl::kEtfQuery));
    wnd.OnZylProcessor(20993, control_.Announcement(0, tradectrl::kEtfComponents));
  }
};

TEST_F(EtfCalculatorTest, TheFeeSlotsAreTheRatesInTenthsOfAPerMilleTruncated) {
  struct RateCase {
    const char* name;
    double perMille;
    int slot;
  };
  // A rate is multiplied by ten and cut, not rounded: 0.19 gives 1.9 and so slot 1. The double
  // nearest 2.3 lies just below it, so a plain cut of the exact product would give 22; the slot
  // must still be 23.
  const RateCase cases[] = {
      {"one per mille", 1.0, 10}, {"0.15 per mille", 0.15, 1}, {"0.19 per mille", 0.19, 1},
      {"2.3 per mille, below 23 in binary", 2.3, 23}, {"none", 0, 0},
  };
  for (const RateCase& c : cases) EXPECT_EQ(FeeSlotOfRate(c.perMille), c.slot) << c.name;

  CKestro_Resource resource;
  g_pKestroResource = &resource;
  SetAccounts({Account("A1", "F1")});
  CZylWndVip_ETFCal& wnd = ShowCalculator();
  EXPECT_EQ(Slots(wnd), (std::vector<int>{10, 10, 5, 10, 10, 1, 10, 10})) << "the defaults";
  // The stamp duty goes to slot 5 (2.0 becomes 20) and the purchase rate to slot 7 (0.15 becomes
  // 1). The minimum fee goes to slot 3 as it stands, 7, without the factor of ten.
  resource.m_dSellStampDuty = 2.0;
  resource.m_dPurchaseFeeRate = 0.15;
  resource.m_nMinFee = 7;
  // The fields are plain members, so the open window learns of the new values only through this
  // notification.
  wnd.OnZylProcessor(21029, 0);
  EXPECT_EQ(Slots(wnd), (std::vector<int>{10, 10, 7, 10, 20, 1, 1, 10})) << "a settings change reaches it at once";
}

TEST_F(EtfCalculatorTest, TheFormsComponentsReachTheListAndTheCalculatorAndTheHoverText) {
  // The credit account comes first, so a holder list that merely took the first account would be
  // noticed by the later checks only through its count.
  SetAccounts({Account("C1", "F2", true), Account("A1", "F1")});
  CZylWndVip_ETFCal& wnd = ShowCalculator();
  EXPECT_EQ(wnd.Form().Holders().Count(), 1) << "no credit account";
  EXPECT_EQ(wnd.Form().GetTitle(), "ETF 计算器");
  // Starts from an empty tip, so that text left by an earlier test can't be taken for this
  // window's.
  zylfc::SetCurrentToolTip({});
  wnd.OnZylProcessor(47009, 0);
  wnd.OnZylProcessor(47023, 0);
  EXPECT_TRUE(zylfc::CurrentToolTip()->body.empty()) << "no components: no hover text";
  EXPECT_TRUE(wnd.Calculator().Lines().empty()) << "no components: nothing worked out";

  AnswerFund(wnd, 3);
  ASSERT_EQ(wnd.Form().ComponentCount(), 3);
  EXPECT_EQ(wnd.List().GetItemCount(), 3);
  EXPECT_FALSE(wnd.Calculator().Lines().empty()) << "worked out when the components came";
  // No further processor call is made after the components arrive: their arrival alone must have
  // set the hover text.
  const auto tip = zylfc::CurrentToolTip();
  ASSERT_TRUE(tip.has_value());
  EXPECT_EQ(tip->window, wnd.GetSafeHwnd());
  EXPECT_EQ(tip->number, 300);
  EXPECT_NE(tip->body.find("50ETF"), std::string::npos);

  // AnswerFund gives every row the stock 600000, so that code is expected whichever line the
  // cursor is on.
  wnd.List().SetCursorLine(1);
  wnd.OnZylProcessor(47023, 0);
  ASSERT_NE(wnd.Form().PickedComponent(), nullptr) << "the record under the cursor goes to the form";
  EXPECT_EQ(win::FieldText(wnd.Form().PickedComponent()->szCode), "600000");
}

TEST_F(EtfCalculatorTest, TheHoverTextHasSixLinesWithTheLeftPartsPaddedTo38) {
  // Fields not set below stay zero; the control flag line then reads 不可申购赎回.
  ZylETFCreationRedemptionList list{};
  list.nUnit = 900000;
  list.nTDate = 20261216;
  list.nT1Date = 20261215;
  list.dEstimatedCash = 1234.5;
  list.dCashRatioLimit = 0.5;
  list.dT1CashPerUnit = 99.25;
  list.dT1NavPerUnit = 2500000.25;
  list.dT1Nav = 2.75;
  list.cPublishIopv = 1;
  std::istringstream text(EtfInfoText(list, "50ETF", 50));
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  // The width counts bytes, not characters, so the number of blanks depends on the encoding of the
  // Chinese text. A left part of 38 bytes or more is neither padded nor cut.
  const auto pad = [](std::string left) { return left + std::string(left.size() < 38 ? 38 - left.size() : 0, ' '); };
  // Amounts have two decimals, but the net value of a single share has three: 2.75 becomes 2.750.
  // That last line also ends without a trailing blank.
  const std::vector<std::string> expected = {
      pad("         基金名称: 50ETF") + "                 成份股数量: 50 ",
      pad("     最小申赎单位: 900000") + "                    T日日期: 20261216        ",
      pad("  T日预估现金余额: 1234.50") + "                  T-1日日期: 20261215        ",
      pad(" 现金替代比例上限: 0.50") + "T-1日申赎基准单位的现金余额: 99.25 ",
      pad("     是否发布IOPV: 是") + "      T-1日申赎基准单位净值: 2500000.25 ",
      pad("         控制标志: 不可申购赎回") + "        T-1日基金的单位净值: 2.750",
  };
  // Stops here when the number of lines differs, since the loop indexes both vectors by the same
  // position.
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t index = 0; index < lines.size(); ++index) EXPECT_EQ(lines[index], expected[index]) << index;
}

}  // namespace
