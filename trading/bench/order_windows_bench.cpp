// The order windows, each beside the platform part it stands on, in one run:
//
// - Order entry: 1,000 orders typed into the buy/sell window's form and sent by Enter (the form's checks, the
//   confirmation answered by the UI driver, the 1010 record to the trading server through the host's trading
//   control, the answer read back by the form through the function view), beside the same records sent with
//   CKestro_FunView::SendRequest and read back with ReadAnswer.  Each order buys one share at 0.01, far below
//   the ask, so it stays open and every order is accepted however many runs.  Aim: within 1.5 times.
// - Holdings: a holdings list of 5,000 rows refreshed from a 1023 answer (the query sent, the answer read
//   through the trading control's stand-in, the rows shown) and painted, beside SetListData of the same rows on
//   a bare CZylSelectList with the same columns, painted.  Aim: within 2 times.
// - Fund list: a 1079 answer of 5,000 funds of 200 companies read by the fund list, joined into its rows and
//   painted, beside SetListData of the same rows on a bare CZylSelectList with its columns, painted.  Aim:
//   within 2 times.
// - Batches: a single-account batch of 500 orders (mode 1501 with a count limit of 500, one order per answer)
//   and a multi-account round of 1,000 orders (2200, a total of 100,000 in orders of 100, all sent at once, the
//   summary after the last answer), beside 500 and 1,000 orders of SendRequest.  The fixtures' customer has
//   one account on the board, so the round's orders are that account's.  Aim: within 1.5 times.
// - Combinations file: a user's combinations file of 1,000 records loaded (opened without following a link,
//   its header checked against its length, the records read), beside reading the same file's bytes whole.
//   Aim: within 2 times.
// - Multi-stock: the multi-stock window with 1,000 rows (its category's stocks over and over) taking a quote push
//   for every row, then its list repainted with the live prices, beside SetListData of the same rows on a bare
//   CZylSelectList with the same columns, painted.  Aim: within 2 times.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "host/VandDataResource.h"
#include "RoadOrders.h"
#include "tests/support/TradingRoad.h"
#include "win/path.h"
#include "win/textfield.h"
#include "win/uidriver.h"
#include "core/KestroResource.h"
#include "windows/SelfCombFile.h"
#include "windows/ZylList_OpenFundInfo.h"
#include "windows/ZylWnd_BuySale.h"
#include "windows/ZylWnd_SuperBathBS.h"
#include "windows/ZylWnd_SuperBathExBS.h"
#include "windows/ZylWnd_SuperResource0BS.h"
#include "zylfc/ResourceRegistry.h"
#include "zylfc/SystemInformation.h"
#include "zyltest/BuildFolder.h"
#include "zyltest/TempFolder.h"

namespace {

using namespace kestrobench;
using namespace tradectrl;

constexpr int kHoldingRows = 5000;
constexpr int kConnectId = 3;
constexpr char kTradeCtrlName[] = "ZylTradCtrl";

enum class Timing { kCpu, kReal };

// Runs a pair, ours beside the baseline, in milliseconds, and forgets it: the pairs need the trading control's
// name each.
template <class Ours, class Baseline>
void RunPair(const char* ours, Ours measureOurs, const char* baseline, Baseline measureBaseline,
             Timing timing = Timing::kCpu) {
  for (auto* registered :
       {benchmark::RegisterBenchmark(ours, measureOurs), benchmark::RegisterBenchmark(baseline, measureBaseline)}) {
    registered->Unit(benchmark::kMillisecond);
    if (timing == Timing::kReal) registered->UseRealTime();
  }
  benchmark::ConsoleReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::ClearRegisteredBenchmarks();
}

void Paint(CWnd& list) {
  list.Invalidate();
  list.UpdateWindow();
}

// The baseline of a list window: the rows set on a bare CZylSelectList with the columns, and painted.
template <class Row>
void RowsOnBareList(benchmark::State& state, const char* title, CWnd* parent, UINT id,
                    const ZylLISTCTRL_HEAD* heads, int headCount, const std::vector<Row>& rows) {
  CZylSelectList list;
  list.Create(title, parent, id, RECT{0, 0, 800, 600});
  list.SetHeadDef(heads, headCount, sizeof(Row));
  for (auto _ : state) {
    list.SetListData(rows.data(), static_cast<int>(rows.size()));
    Paint(list);
  }
  state.counters["rows"] = list.GetItemCount();
  list.DestroyWindow();
}

// ---- Order entry ----

void ThroughTheForm(benchmark::State& state, kestrotest::TradingRoad& road, CZylWnd_BuySale& wnd) {
  CWnd* price = wnd.Form().GetDlgItem(CZylWnd_CreateBS::kPriceId);
  const int acceptedBefore = wnd.Form().m_nAccepted;
  for (auto _ : state) {
    road.ForgetHeard();
    for (int i = 0; i < kOrdersInARow; ++i) {
      win::UiDriver::Instance().ExpectMessageBox(IDYES);
      MSG enter{price->GetSafeHwnd(), WM_KEYDOWN, VK_RETURN, 0, 0, {}};
      win::HandleMessage(enter);
      road.BlockForAnswer(kOrder);
    }
    state.PauseTiming();
    win::UiDriver::Instance().Reset();
    state.ResumeTiming();
  }
  state.counters["accepted"] = wnd.Form().m_nAccepted - acceptedBefore;
  state.SetItemsProcessed(state.iterations() * kOrdersInARow);
}

// Each answer's record read in one call.
void WithSendRequest(benchmark::State& state, kestrotest::TradingRoad& road, int connectId,
                     int orders = kOrdersInARow) {
  SendOrdersInARow(state, road, connectId, orders, [&] {
    tagTradeAnsHead head{};
    head.nSize = sizeof head;
    tagAns_Fun1010 answer{};
    return road.View().ReadAnswer(connectId, kHolderIndex, kOrder, 0, &head, sizeof answer, &answer, 1);
  });
}

// ---- Batches ----

constexpr int kSingleBatchOrders = 500;
constexpr int kRoundOrders = 1000;

// The window of the type for the function on the road, its stock entered; null when it did not show.
template <class Wnd>
Wnd* ShowBatchWnd(kestrotest::TradingRoad& road, int wndType, int function) {
  road.Session().m_nFunctionCode = function;
  road.Session().m_strStockCode = kStock;
  road.Dock(wndType);
  auto* wnd = road.DockedWnd<Wnd>();
  return wnd && road.AwaitAnswer(kAvailable) ? wnd : nullptr;
}

// Confirms the window's batch (Yes, then OK to its summary) and waits for the answers of all its orders.
template <class Wnd>
void RunBatch(benchmark::State& state, kestrotest::TradingRoad& road, Wnd& wnd, int orders) {
  for (auto _ : state) {
    road.ForgetHeard();
    win::UiDriver::Instance().ExpectMessageBox(IDYES);
    win::UiDriver::Instance().ExpectMessageBox(IDOK);
    wnd.Confirm();
    for (int i = 0; i < orders; ++i) road.BlockForAnswer(kOrder);
    if (wnd.Run().IsActive()) state.SkipWithError("the batch did not end");
  }
  state.counters["accepted"] = wnd.Run().Accepted();
  state.SetItemsProcessed(state.iterations() * orders);
}

// Runs the batch pairs on the trading road; false when a window did not show.
bool RunBatches(kestrotest::TradingRoad& road, int connectId) {
  auto* single = ShowBatchWnd<CZylWnd_SuperBathBS>(road, 15, 1501);
  if (!single) return false;
  single->m_dValueA = 100;
  single->m_dValueB = kSingleBatchOrders;
  single->m_dPrice = 0.01;
  single->Form().UpdateData(FALSE);
  RunPair(
      "Batch500/SingleAccountWindow",
      [&](benchmark::State& state) { RunBatch(state, road, *single, kSingleBatchOrders); }, "Batch500/SendRequest",
      [&](benchmark::State& state) { WithSendRequest(state, road, connectId, kSingleBatchOrders); }, Timing::kReal);

  auto* multi = ShowBatchWnd<CZylWnd_SuperBathExBS>(road, 27, 2200);
  if (!multi) return false;
  multi->m_dValueA = kRoundOrders * 100;
  multi->m_dValueB = 100;
  multi->m_dPrice = 0.01;
  multi->Form().UpdateData(FALSE);
  RunPair(
      "Round1000/MultiAccountWindow", [&](benchmark::State& state) { RunBatch(state, road, *multi, kRoundOrders); },
      "Round1000/SendRequest", [&](benchmark::State& state) { WithSendRequest(state, road, connectId); },
      Timing::kReal);
  return true;
}

// ---- Multi-stock ----

constexpr int kMultiStockRows = 1000;
constexpr int kMultiStockWndType = 25;
constexpr UINT kQuotePush = 0xF666FFFA;

void PushedAndRepainted(benchmark::State& state, CZylWnd_SuperResource0BS& wnd) {
  for (auto _ : state) {
    for (int row = 0; row < kMultiStockRows; ++row) wnd.OnZylProcessor(kQuotePush, row);
    Paint(wnd.List());
  }
  state.counters["rows"] = wnd.List().GetItemCount();
}

void BareMultiStockList(benchmark::State& state, const CZylList_SuperResourceS& shown,
                        const std::vector<tagMultiStockRow>& rows) {
  RowsOnBareList(state, "股票信息", shown.GetParent(), 102, shown.Table(0), CZylList_SuperResourceS::kRowColumns, rows);
}

// Runs the multi-stock pair on the trading road; false when the window did not show.
bool RunMultiStock(kestrotest::TradingRoad& road) {
  CZylWnd_TreeGroup& session = road.Session();
  session.m_nFunctionCode = kestro::multistock::kBuyFunction;
  road.Dock(kMultiStockWndType);
  auto* wnd = road.DockedWnd<CZylWnd_SuperResource0BS>();
  if (!wnd || !road.AwaitAnswer(kHoldingsQuery) || session.m_nMultiStockRowCount < 1) return false;
  road.HandleReady();
  const auto* category = reinterpret_cast<const tagMultiStockRow*>(session.m_pMultiStockRows);
  std::vector<tagMultiStockRow> rows(kMultiStockRows);
  for (int i = 0; i < kMultiStockRows; ++i) rows[static_cast<std::size_t>(i)] = category[i % session.m_nMultiStockRowCount];
  auto* kept = new tagMultiStockRow[kMultiStockRows];
  std::copy(rows.begin(), rows.end(), kept);
  delete[] session.m_pMultiStockRows;
  session.m_pMultiStockRows = reinterpret_cast<char*>(kept);
  session.m_nMultiStockRowCount = kMultiStockRows;
  wnd->List().Reload();
  RunPair(
      "MultiStock1000/PushedAndRepainted", [&](benchmark::State& state) { PushedAndRepainted(state, *wnd); },
      "MultiStock1000/BareSelectList", [&](benchmark::State& state) { BareMultiStockList(state, wnd->List(), rows); });
  return true;
}

// ---- Holdings ----

// The trading control as the lists meet it here: it takes every request (numbered as the control numbers them)
// and answers the reads of the sets it was given (request code and set number) with their records, and nothing
// else.
class RecordsControl : public CZylResource {
 public:
  static constexpr int kId = 90101;

  template <class Record>
  void Answer(int requestCode, int set, const std::vector<Record>& records) {
    m_sets[{requestCode, set}] = {std::string(reinterpret_cast<const char*>(records.data()),
                                              records.size() * sizeof(Record)),
                                  static_cast<int>(sizeof(Record))};
  }

  // The announcement of the answer to the last request of the code, for account index 0.
  LPARAM Announcement(int requestCode) const {
    return AnswerAnnouncement(0, requestCode, m_lastNumber, false, m_lastConnection);
  }

  LONG ResourceData(int code, WPARAM wParam, LPARAM, char* buffer, int length, char**) override {
    if (code == kSend) {
      m_lastNumber = static_cast<short>(m_lastNumber % kMostRequestNumber + 1);
      m_lastConnection = reinterpret_cast<tagTradeSendReq*>(wParam)->nConnectID;
      reinterpret_cast<tagTradeSendReq*>(wParam)->nOut = m_lastNumber;
      return 1;
    }
    if (code != kRead) return 0;
    const auto& read = *reinterpret_cast<const tagTradeReadReq*>(wParam);
    const auto found = m_sets.find({read.nRequestCode, read.nSet});
    if (found == m_sets.end() || found->second.recordSize != read.nRecordSize) return 0;
    const int held = static_cast<int>(found->second.bytes.size()) / found->second.recordSize;
    if (!buffer) return held;
    const int copied = std::min(held, length);
    std::memcpy(buffer, found->second.bytes.data(), static_cast<std::size_t>(copied * found->second.recordSize));
    return copied;
  }

 private:
  struct Set {
    std::string bytes;
    int recordSize = 0;
  };
  std::map<std::pair<int, int>, Set> m_sets;
  short m_lastNumber = 0;
  int m_lastConnection = 0;
};

// Registers control as the trading control for the lifetime of the object.
class ControlRegistration {
 public:
  explicit ControlRegistration(RecordsControl& control) {
    CZylDataChannelCtrl::RegistZylExtResource(RecordsControl::kId, kTradeCtrlName, "", RUNTIME_CLASS(CZylResource));
    zylfc::AttachResourceObject(kTradeCtrlName, &control);
  }
  ~ControlRegistration() { zylfc::UnregisterResource(kTradeCtrlName); }
  ControlRegistration(const ControlRegistration&) = delete;
  ControlRegistration& operator=(const ControlRegistration&) = delete;
};

std::vector<tagAns_Fun1023> HoldingRows() {
  std::vector<tagAns_Fun1023> rows(kHoldingRows);
  for (int i = 0; i < kHoldingRows; ++i) {
    char code[8];
    std::snprintf(code, sizeof code, "6%05d", i);
    win::CopyToField(rows[static_cast<std::size_t>(i)].szStock, code);
    win::CopyToField(rows[static_cast<std::size_t>(i)].szStockName, "浦江银行");
    win::CopyToField(rows[static_cast<std::size_t>(i)].szFundAccount, "F10086");
    rows[static_cast<std::size_t>(i)].nShares = 100 * (i + 1);
  }
  return rows;
}

void HoldingsRefreshed(benchmark::State& state, const RecordsControl& control, CWnd& parent) {
  CZylList_HoldStock list;
  list.Create("持仓信息", &parent, 100, RECT{0, 0, 800, 600});
  list.SetOwnerWnd(parent.GetSafeHwnd());
  tagAns_Fun1020_Ext account{};
  account.nConnectID = kConnectId;
  list.OnSetHoldInfo(&account, 1, 1, 0, 1);
  for (auto _ : state) {
    list.ReqHoldData();
    list.OnZylProcessor(ordwin::kProcessorAnswer, control.Announcement(kHoldingsQuery));
    Paint(list);
  }
  state.counters["rows"] = list.GetItemCount();
  list.DestroyWindow();
}

void BareSelectList(benchmark::State& state, const std::vector<tagAns_Fun1023>& rows, CWnd& parent) {
  const std::vector<ZylLISTCTRL_HEAD>& heads = ordwin::HoldColumns(0);
  RowsOnBareList(state, "持仓信息", &parent, 101, heads.data(), static_cast<int>(heads.size()), rows);
}

// Runs the holdings pair with the trading control's stand-in answering the query.
void RunHoldings() {
  const std::vector<tagAns_Fun1023> rows = HoldingRows();
  RecordsControl control;
  control.Answer(kHoldingsQuery, 1, rows);
  const ControlRegistration registration(control);
  CWnd parent;
  parent.CreateEx(0, nullptr, "owner", WS_POPUP, RECT{0, 0, 800, 600}, nullptr, 0);
  RunPair(
      "Holdings5000/RefreshedFromTheAnswer", [&](benchmark::State& state) { HoldingsRefreshed(state, control, parent); },
      "Holdings5000/BareSelectList", [&](benchmark::State& state) { BareSelectList(state, rows, parent); });
  parent.DestroyWindow();
}

// ---- Fund list ----

constexpr int kFundCompanies = 200;
constexpr int kFunds = 5000;

kestro::fund::FundInfo FundAnswer() {
  kestro::fund::FundInfo info;
  info.companies.resize(kFundCompanies);
  info.funds.resize(kFunds);
  char code[16];
  for (int i = 0; i < kFundCompanies; ++i) {
    tagAns_Fun1079_Company& company = info.companies[static_cast<std::size_t>(i)];
    std::snprintf(code, sizeof code, "C%04d", i);
    win::CopyToField(company.szCompany, code);
    win::CopyToField(company.szCompanyName, "浦江基金管理");
    win::CopyToField(company.szTaAccount, "TA10086");
  }
  for (int i = 0; i < kFunds; ++i) {
    tagAns_Fun1079_Fund& fund = info.funds[static_cast<std::size_t>(i)];
    std::snprintf(code, sizeof code, "C%04d", i % kFundCompanies);
    win::CopyToField(fund.szCompany, code);
    std::snprintf(code, sizeof code, "%06d", i);
    win::CopyToField(fund.szFund, code);
    win::CopyToField(fund.szFundName, "浦江成长混合");
    fund.cCurrency = '0';
    fund.cCharge = static_cast<char>('0' + i % 3);
    fund.cDividend = static_cast<char>('0' + i % 2);
    fund.nNetValue = 10000 + i;
  }
  return info;
}

void FundListFilled(benchmark::State& state, CZylList_OpenFundInfo& list) {
  for (auto _ : state) {
    list.OnZylProcessor(static_cast<int>(kestro::kProcessorAnswer), MAKELPARAM(0, kFundInfoQuery));
    Paint(list);
  }
  state.counters["rows"] = list.GetItemCount();
}

void FundRowsOnBareList(benchmark::State& state, const CZylList_OpenFundInfo& fundList, CWnd& parent) {
  std::vector<ZylLISTCTRL_HEAD> heads;
  for (int i = 0; i < fundList.GetHeadCount(); ++i) heads.push_back(*fundList.GetHeadDef(i));
  const std::vector<tagOpenFundRow> rows = kestro::fund::JoinFundRows(FundAnswer());
  RowsOnBareList(state, "基金", &parent, 102, heads.data(), static_cast<int>(heads.size()), rows);
}

// Runs the fund list pair: the list in a function view whose session has one account, the trading control's
// stand-in answering 1079 with the companies and funds.
void RunFundList() {
  const kestro::fund::FundInfo info = FundAnswer();
  RecordsControl control;
  control.Answer(kFundInfoQuery, 0, info.companies);
  control.Answer(kFundInfoQuery, 1, info.funds);
  const ControlRegistration registration(control);
  CKestro_FunView view;
  view.CreateEx(0, nullptr, "view", WS_POPUP, RECT{0, 0, 800, 600}, nullptr, 0);
  CZylWnd_TreeGroup session;
  session.SetFunView(&view);
  session.m_pHolders[0].nConnectID = kConnectId;
  win::CopyToField(session.m_pHolders[0].szFundAccount, "F10086");
  session.m_nHolderCount = 1;
  view.m_pCurSession = &session;
  CZylList_OpenFundInfo list;
  list.Create("基金", &view, 103, RECT{0, 0, 800, 600});
  list.InitListHead(0);
  list.ResetFromSession();
  RunPair(
      "FundList5000/JoinedFromTheAnswer", [&](benchmark::State& state) { FundListFilled(state, list); },
      "FundList5000/BareSelectList", [&](benchmark::State& state) { FundRowsOnBareList(state, list, view); });
  list.DestroyWindow();
  view.m_pCurSession = nullptr;
  view.DestroyWindow();
}

// Runs the order-entry pair on the trading road; false when the road could not be set up.
bool RunOrderEntry() {
  kestrotest::TradingRoad road(zyltest::InBuildFolder(KESTRO_HOST_FIXTURES));
  zylhost::AddVandDataStandIn(road.Host(), zyltest::InBuildFolder(KESTRO_HOST_FIXTURES));
  const int connectId = road.IsReady() ? road.LogIn() : -1;
  if (connectId < 0) return false;
  road.Session().m_nFunctionCode = 4;
  road.Dock(20);
  auto* wnd = road.DockedWnd<CZylWnd_BuySale>();
  if (!wnd) return false;
  CZylWnd_CreateBS& form = wnd->Form();
  form.GetDlgItem(CZylWnd_CreateBS::kCodeId)->SetWindowText(kStock);
  if (!road.AwaitAnswer(kAvailable)) return false;
  form.GetDlgItem(CZylWnd_CreateBS::kPriceId)->SetWindowText("0.01");
  form.GetDlgItem(CZylWnd_CreateBS::kQuantityId)->SetWindowText("1");
  RunPair(
      "Orders1000/EnterInTheForm", [&](benchmark::State& state) { ThroughTheForm(state, road, *wnd); },
      "Orders1000/SendRequest", [&](benchmark::State& state) { WithSendRequest(state, road, connectId); },
      Timing::kReal);
  return RunBatches(road, connectId) && RunMultiStock(road);
}

// ---- Combinations file ----

constexpr int kCombinations = 1000;
constexpr char kCombFile[] = "C:\\userbomb_K1";

void RunSelfCombFile() {
  std::vector<tagSelfCombRecord> records(kCombinations);
  for (int i = 0; i < kCombinations; ++i) {
    std::snprintf(records[static_cast<std::size_t>(i)].own, sizeof records[0].own, "组合%d", i);
    records[static_cast<std::size_t>(i)].nMemberCount = 300;
  }
  if (!kestro::selfcomb::Save(kCombFile, records.data(), kCombinations)) {
    std::fprintf(stderr, "the combinations file could not be written\n");
    return;
  }
  const std::string linuxPath = win::MapPath(kCombFile);
  RunPair(
      "SelfCombFile/Load1000",
      [](benchmark::State& state) {
        for (auto _ : state) {
          const auto loaded = kestro::selfcomb::Load(kCombFile);
          if (!loaded || loaded->size() != kCombinations) state.SkipWithError("not loaded");
          benchmark::DoNotOptimize(loaded);
        }
      },
      "SelfCombFile/ReadBytes",
      [linuxPath](benchmark::State& state) {
        for (auto _ : state) {
          const auto bytes = win::ReadWholeFile(linuxPath);
          if (!bytes) state.SkipWithError("not read");
          benchmark::DoNotOptimize(bytes);
        }
      });
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const zyltest::TempFolder root("kestro-order-windows-bench");
  win::SetFileSystemRoot(root.Path().string());
  zylfc::SetClientHome("C:\\ZylQor");
  CKestro_Resource resource;
  resource.m_nBatchMin = 100;
  resource.m_nBatchMaxCount = kSingleBatchOrders;
  g_pKestroResource = &resource;
  RunHoldings();
  RunFundList();
  RunSelfCombFile();
  const bool ran = RunOrderEntry();
  g_pKestroResource = nullptr;
  if (!ran) {
    std::fprintf(stderr, "the trading road could not show the order windows\n");
    return 1;
  }
  benchmark::Shutdown();
  return 0;
}
