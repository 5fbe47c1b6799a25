// An ETF basket of 500 components handed to the component list and the calculator, as the ETF calculator
// window does on a pick (the list filled at a price type and painted, the arbitrage worked out and painted),
// beside SetListData of the same rows on a bare select list with the same columns, painted, in the same run.
// The aim is within 2 times the bare list.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "ordwin/BasketForms.h"

namespace {

constexpr int kComponents = 500;

std::vector<tag_ETFMuster> Basket() {
  std::vector<tag_ETFMuster> rows(kComponents);
  for (int i = 0; i < kComponents; ++i) {
    tag_ETFMuster& row = rows[static_cast<std::size_t>(i)];
    std::snprintf(row.szCode, sizeof row.szCode, "%06d", 600000 + i);
    std::snprintf(row.szName, sizeof row.szName, "成分%d", i);
    row.nQuantity = 100 * (1 + i % 50);
    row.cCashFlag = i % 10 == 0 ? '2' : '1';
    row.dCashAmount = 1000 + i;
    for (int type = 0; type < tradectrl::kMusterPriceCount; ++type) row.dPrices[type] = 5 + 0.01 * (i + type);
  }
  return rows;
}

// The parent window of the lists.
class Host {
 public:
  Host() { m_window.CreateEx(0, nullptr, "host", WS_POPUP, RECT{0, 0, 800, 600}, nullptr, 0); }
  ~Host() { m_window.DestroyWindow(); }
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;
  CWnd* Window() { return &m_window; }

 private:
  CWnd m_window;
};

void BM_BasketThroughListAndCalculator(benchmark::State& state) {
  const std::vector<tag_ETFMuster> rows = Basket();
  Host host;
  CZylList_ElemStock list;
  list.Create("成分股列表", host.Window(), 1001, RECT{0, 265, 800, 600});
  list.SetFieldAndDataBuff();
  CZylWnd_ShowCalInfo calculator;
  calculator.Create("计算提示信息", host.Window(), 1002, RECT{265, 0, 800, 265});
  for (int slot = 1; slot <= CZylWnd_ShowCalInfo::kSlotCount; ++slot) calculator.SetFeeSlot(slot, 10);
  calculator.SetFundPrice(2.5);
  ZylETFCreationRedemptionList creation{};
  creation.nUnit = 900000;
  for (auto _ : state) {
    list.OnSetListDataAndPrcType(rows.data(), kComponents, tradectrl::kMusterAsk1);
    list.RedrawWindow();
    calculator.OnSetData(rows.data(), kComponents, creation, "溢价套利过程");
    calculator.OnSetCalETFInfo();
    calculator.RedrawWindow();
    benchmark::DoNotOptimize(calculator.Profit());
  }
  state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_BasketThroughListAndCalculator);

void BM_BareSelectList(benchmark::State& state) {
  const std::vector<tag_ETFMuster> rows = Basket();
  Host host;
  CZylSelectList list;
  list.Create("list", host.Window(), 1001, RECT{0, 265, 800, 600});
  list.SetHeadDef(CZylList_ElemStock::DefaultColumns(), ordwin::kElemColumns, sizeof(tag_ETFMuster));
  for (auto _ : state) {
    list.SetListData(rows.data(), kComponents);
    list.RedrawWindow();
    benchmark::DoNotOptimize(list.GetItemCount());
  }
  state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_BareSelectList);

}  // namespace
