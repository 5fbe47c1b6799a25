/*
 * Runs three query lists, a chart, a quote board and the tab strip over them for a parent window.
 * The constructor ties the lists to their saved columns, Create makes the windows and registers
 * the saved values, and ReadSaved must run before Save has any effect. The lists and the chart
 * share one rectangle, and m_nTab decides which of them is visible. Refreshes are posted to the
 * lists, while answers are sent to them directly so that their results can be returned.
 */
#include "windows/BatchLists.h"

#include <algorithm>
#include <iterator>

#include "ordwin/OrdwinRoad.h"
#include "settings/KestroSettings.h"
#include "views/FrameLink.h"
#include "win/textfield.h"
#include "windows/WindowKeys.h"

namespace kestro {

namespace {

constexpr int kSavedOrders = 15;
constexpr int kSavedHoldings = 18;
constexpr int kSavedFills = 16;

// The position of the key in the strip's table is the tab index. A key that is not there, such as
// one from a damaged file, gives tab 0.
int TabOfKey(int key) {
  const auto* found =
      std::find(std::begin(CZylDockViewTab::kTabKeys), std::end(CZylDockViewTab::kTabKeys), static_cast<UINT>(key));
  return found == std::end(CZylDockViewTab::kTabKeys) ? 0
                                                      : static_cast<int>(found - std::begin(CZylDockViewTab::kTabKeys));
}

bool IsShown(const CWnd& wnd) { return wnd.GetSafeHwnd() && (wnd.GetStyle() & WS_VISIBLE); }

}  // namespace

BatchLists::BatchLists(const SaveIds& ids) : m_ids(ids) {
  m_fills.m_nQueryCode = tradectrl::kFillsQuery;
  m_saved.Add(ids.orders, &m_orders, kSavedOrders);
  m_saved.Add(ids.holdings, &m_holdings, kSavedHoldings);
  m_saved.Add(ids.fills, &m_fills, kSavedFills);
  ApplySettings();
}

// The order here must match the tab order, since ShowTab compares these indexes with m_nTab. The
// chart's tab, 3, is outside the array, so asking for it gives null, as does a negative index.
CZylList_Query* BatchLists::List(int index) {
  CZylList_Query* lists[] = {&m_holdings, &m_fills, &m_orders};
  return index >= 0 && index < kListCount ? lists[index] : nullptr;
}

const CZylList_Query* BatchLists::List(int index) const { return const_cast<BatchLists*>(this)->List(index); }

void BatchLists::Create(CZylWnd& parent) {
  m_saved.Register(parent, m_ids.valid);
  // The tab is saved through m_nSavedTab rather than m_nTab, because the stored form may be a key
  // instead of an index.
  parent.RegisterSaveData(m_ids.tab, &m_nSavedTab, 1, kSaveDataKind);
  m_tabs.Create(&parent, kTabId, kChildRect);
  m_holdings.Create("持仓信息", &parent, kHoldingsId, kChildRect);
  // Fills, orders and the chart are created without WS_VISIBLE, so they stay hidden until ShowTab
  // picks them.
  m_fills.Create("成交信息", &parent, kFillsId, kChildRect, WS_CHILD);
  m_orders.Create("委托信息", &parent, kOrdersId, kChildRect, WS_CHILD);
  m_orders.SetFieldAndDataBuff(tradectrl::kOrdersQuery);
  m_board.CreateEx(0, nullptr, "报价板", WS_CHILD | WS_VISIBLE, kChildRect, &parent, kBoardId);
  m_chart.CreateEx(0, nullptr, "走势图", WS_CHILD, kChildRect, &parent, kChartId);
}

void BatchLists::ReadSaved(CZylWnd& parent) {
  if (m_bSavedRead) return;
  // A second read would replace columns and a tab changed since the first. The tab read here is
  // just remembered; ReopenTab or ShowTab brings it up.
  m_bSavedRead = true;
  ReadRegistSaveDataFromFrame(parent, m_ids.kind);
  m_nTab = m_ids.tabSaving == TabSaving::kKey ? TabOfKey(m_nSavedTab)
                                              : std::clamp(m_nSavedTab, 0, CZylDockViewTab::kTabCount - 1);
  m_saved.ApplyToLists();
}

void BatchLists::Save(CZylWnd& parent) {
  // Without a prior read the members hold defaults, and writing them would overwrite the user's
  // stored layout.
  if (!m_bSavedRead) return;
  m_saved.CollectFromLists();
  // The reverse of TabOfKey. The table access relies on m_nTab being in range, which ReadSaved and
  // ShowTab both ensure.
  m_nSavedTab = m_ids.tabSaving == TabSaving::kKey ? static_cast<int>(CZylDockViewTab::kTabKeys[m_nTab]) : m_nTab;
  SaveRegistSaveDataToFrame(parent, m_ids.kind);
}

void BatchLists::SetOwner(HWND view) {
  for (int index = 0; index < kListCount; ++index) List(index)->SetOwnerWnd(view);
}

// A null account is passed on with a count of 0. The hold flag goes to fills and orders alone; the
// holdings list gets 0 even at a set-up.
void BatchLists::ShowAccount(const tagAns_Fun1020_Ext* account, bool setUp) {
  const int count = account ? 1 : 0;
  const int hold = setUp ? 1 : 0;
  m_holdings.OnSetHoldInfo(account, count, 0, 0, 0);
  m_fills.OnSetHoldInfo(account, count, 0, hold);
  m_orders.OnSetHoldInfo(account, count, 0, hold);
  if (!setUp) return;
  m_fills.SetFieldAndDataBuff();
  m_orders.SetFieldAndDataBuff(tradectrl::kOrdersQuery);
}

void BatchLists::ShowStock(const VandQuote& quote, CWnd* notify) {
  const std::string code = win::FieldText(quote.szCode);
  const std::string market = win::FieldText(quote.szMarket);
  if (m_board.GetSafeHwnd()) m_board.SetStockCode(code.c_str(), market.c_str(), notify, glancel::kQuotePickMessage);
  if (m_chart.GetSafeHwnd()) m_chart.SetStockCode(code.c_str(), market.c_str(), notify, glancel::kQuotePickMessage);
}

// An index outside the strip is clamped, so -1 shows the holdings. With index 3 no list matches:
// all three are hidden, the chart appears and no query is posted.
void BatchLists::ShowTab(int index) {
  m_nTab = std::clamp(index, 0, CZylDockViewTab::kTabCount - 1);
  for (int list = 0; list < kListCount; ++list) {
    CZylList_Query& shown = *List(list);
    if (!shown.GetSafeHwnd()) continue;
    shown.ShowWindow(list == m_nTab ? SW_SHOW : SW_HIDE);
    if (list == m_nTab) shown.PostMessage(ordwin::kProcessorMessage, static_cast<WPARAM>(ordwin::kProcessorRefresh), 0);
  }
  if (m_chart.GetSafeHwnd()) m_chart.ShowWindow(m_nTab == kChartTab ? SW_SHOW : SW_HIDE);
}

void BatchLists::ReopenTab() {
  if (m_tabs.GetSafeHwnd()) m_tabs.OnRepondKey(CZylDockViewTab::kTabKeys[m_nTab], 0);
}

void BatchLists::Refresh() {
  for (int index = 0; index < kListCount; ++index)
    if (IsShown(*List(index)))
      List(index)->PostMessage(ordwin::kProcessorMessage, static_cast<WPARAM>(ordwin::kProcessorRefresh), 0);
}

LRESULT BatchLists::PassAnswer(UINT code, LPARAM param) {
  LRESULT taken = 0;
  // The loop does not stop at the first list that takes the answer. The results are combined with
  // OR, so one non-zero reply is enough for a non-zero return.
  for (int index = 0; index < kListCount; ++index)
    if (List(index)->GetSafeHwnd()) taken |= List(index)->SendMessage(ordwin::kProcessorMessage, code, param);
  return taken;
}

void BatchLists::ApplySettings() {
  const KestroSettings& settings = CurrentSettings();
  for (int index = 0; index < kListCount; ++index) ApplyQueryListSettings(*List(index));
  m_holdings.SetRecordColor(ordwin::kHoldOther, settings.m_clrHoldOther);
  m_holdings.SetRecordColor(ordwin::kHoldHolding, settings.m_clrHoldHolding);
  m_holdings.SetRecordColor(ordwin::kHoldProfit, settings.m_clrHoldProfit);
  m_holdings.SetRecordColor(ordwin::kHoldLoss, settings.m_clrHoldLoss);
}

void BatchLists::Place(const CRect& tab, const CRect& lists, int arrangement, const CRect& board) {
  // Create makes the strip and the other children together, so its handle stands for them all; a
  // layout before that does nothing.
  if (!m_tabs.GetSafeHwnd()) return;
  for (int index = 0; index < kListCount; ++index) List(index)->MoveWindow(&lists);
  m_chart.MoveWindow(&lists);
  m_tabs.SetArrangement(arrangement, tab);
  m_board.MoveWindow(&board);
  // Raised last, so that the board lies above any sibling it overlaps.
  m_board.BringWindowToTop();
}

bool BatchLists::HasFocus() const {
  const HWND focus = ::GetFocus();
  for (int index = 0; index < kListCount; ++index) {
    const HWND list = List(index)->GetSafeHwnd();
    // IsChild covers a control inside a list that holds the focus itself.
    if (list && focus && (focus == list || ::IsChild(list, focus))) return true;
  }
  return false;
}

// Tries holdings, fills, then orders. With the chart tab open no list is visible, so the focus
// stays put and the result is false.
bool BatchLists::FocusFirstVisible() {
  for (int index = 0; index < kListCount; ++index)
    if (IsShown(*List(index))) {
      List(index)->SetFocus();
      return true;
    }
  return false;
}

const tagAns_Fun1023* BatchLists::CursorHolding() const {
  // The cursor counts displayed lines, so it is translated to a record number before the data is
  // fetched.
  const int record = m_holdings.GetDataBufferRecord(m_holdings.GetCursorLine());
  return reinterpret_cast<const tagAns_Fun1023*>(m_holdings.GetItemData(record));
}

// Compares the code alone, not the market. The pointer refers to the list's own item data, so use
// it before the list changes.
const tagAns_Fun1023* BatchLists::FindHolding(const std::string& code) const {
  for (int index = 0; index < m_holdings.GetItemCount(); ++index) {
    const auto* holding = reinterpret_cast<const tagAns_Fun1023*>(m_holdings.GetItemData(index));
    if (holding && win::FieldText(holding->szStock) == code) return holding;
  }
  return nullptr;
}

}  // namespace kestro
