/*
 * Hosts the margin order form and the direct repayment form, each with a tab strip that switches
 * between holdings, assets, orders and, where there is one, a chart. The shared base class creates
 * the lists, hands over the credit accounts, lays out the parts and routes codes. A derived window
 * creates its form first, then calls CreateParts; its ResetFromSession prepares the form before
 * HandOverAccounts. The order window also links a quote board and a chart to the form: a stock
 * change goes out to them, and a picked price comes back as a message.
 */
#include "windows/ZylWndVip_MarginWnds.h"

#include <algorithm>

#include "ordwin/OrderEntry.h"
#include "road/KestroFunView.h"
#include "session/ZylWnd_TreeGroup.h"
#include "settings/KestroSettings.h"
#include "views/FrameLink.h"
#include "win/textfield.h"
#include "windows/QuietFocus.h"
#include "windows/WindowKeys.h"
#include "windows/WindowLayout.h"

using namespace kestro;

namespace {

// An empty rectangle, since the real size is given later by the layout.
const CRect kBoardChildRect(3, 3, 3, 3);
// Read and written under the same name, and shared by both windows here because the base class
// does the saving.
constexpr char kMarginSaveKind[] = "RZRQBS";
constexpr int kMarginPanelWndType = 63;
constexpr int kMarginTreeGroup = 18;

// Layout, from the stacking test's k and h: the tab strip 4 pixels above h (stacked) or 3 right of k (side by
// side), the lists under it, the separator 2 right of k.
constexpr int kMarginFormWidth = 260;
// Space left between the bottom of the form and the stacked top; the strip itself starts 4 above
// that top, so 5 pixels stay free.
constexpr int kFormGap = 9;
constexpr int kStackedTabAbove = 4;
constexpr int kSideGap = 3;
constexpr int kSideLineGap = 2;
constexpr int kStackedFillAbove = 19;
constexpr int kMarginBoardLeft = 270;
constexpr int kMarginBoardTop = 25;

}  // namespace

IMPLEMENT_DYNAMIC(CKestro_MarginHostWnd, CKestro_HostedWnd)

BEGIN_MESSAGE_MAP(CKestro_MarginHostWnd, CKestro_HostedWnd)
ON_WM_WINDOWPOSCHANGED()
ON_WM_SETFOCUS()
ON_WM_DESTROY()
END_MESSAGE_MAP()

BackPath CKestro_MarginHostWnd::GetBackPath(int, bool) const { return {kMarginPanelWndType, kMarginTreeGroup}; }

void CKestro_MarginHostWnd::CreateParts() {
  RegisterEscAccelerator();
  // Both lists are entered before Register ties the collection to this window.
  m_saved.Add(1, &m_orders, 15);
  m_saved.Add(2, &m_holdings, 18);
  m_saved.Register(*this, 3);
  m_tabs.Create(this, kTabId, kChildRect);
  // Created without WS_VISIBLE, like the orders below, so it stays hidden until ShowTab shows it.
  m_holdings.Create("持仓信息", this, kHoldingsId, kChildRect, WS_CHILD);
  m_assets.Create("资产信息", this, kAssetsId, kChildRect);
  m_orders.Create("委托信息", this, kOrdersId, kChildRect, WS_CHILD);
  m_orders.SetFieldAndDataBuff(tradectrl::kOrdersQuery);
}

bool CKestro_MarginHostWnd::HandOverAccounts() {
  CKestro_FunView* view = GetFunView();
  CZylWnd_TreeGroup* session = GetCurSession();
  if (!view || !session || !m_rForm.GetSafeHwnd()) return false;
  // The saved data is read once per window. The flag is set before the read, and OnDestroy checks
  // it too, so a window that never read the data doesn't write over it.
  if (!m_bSavedDataRead) {
    m_bSavedDataRead = true;
    ReadRegistSaveDataFromFrame(*this, kMarginSaveKind);
    m_saved.ApplyToLists();
  }
  // The form and the lists share the function view as their owner, so it must be set before the
  // accounts are handed over.
  const HWND owner = view->GetSafeHwnd();
  SetFormOwner(owner);
  m_holdings.SetOwnerWnd(owner);
  m_orders.SetOwnerWnd(owner);
  m_assets.SetOwnerWnd(owner);
  const HolderHandOver kept(*session, HolderFilter::kCreditOnly, false);
  GiveFormAccounts(kept.Data(), kept.Count());
  // The form gets all the credit accounts, the lists just the first. Without one, first is null
  // and count is 0, and the lists are still called with that. The pointer leads into kept and ends
  // with this function.
  const tagAns_Fun1020_Ext* first = kept.At(0);
  const int count = first ? 1 : 0;
  m_holdings.OnSetHoldInfo(first, count, 0, 0, 0);
  m_assets.OnSetStockHoldInfo(first);
  m_orders.OnSetHoldInfo(first, count, 0, 0);
  m_orders.SetFieldAndDataBuff(tradectrl::kOrdersQuery);
  ApplyQueryListSettings(m_holdings);
  ApplyQueryListSettings(m_orders);
  CRect client;
  GetClientRect(&client);
  // Laid out here as well, because a reset that doesn't move or resize the window brings no
  // position change to trigger it.
  LayOutParts(client, Stacks(client.Width(), client.Height()));
  return true;
}

LRESULT CKestro_MarginHostWnd::OnZylProcessor(UINT code, LPARAM param) {
  switch (static_cast<int>(code)) {
    case kOrdersTab:
    case kChartTab:
    case kAssetsTab:
    case kHoldingsTab: ShowTab(static_cast<int>(code)); return 1;
    case kProcessorViewSettings:
      ApplyQueryListSettings(m_holdings);
      ApplyQueryListSettings(m_orders);
      return 1;
    // Stopped here, so a double-click in the holdings doesn't reach the form through the default
    // branch.
    case ordwin::kProcessorHoldingsDoubleClick: return 0;
    case kProcessorEscBack: return CKestro_HostedWnd::OnZylProcessor(code, param);
    default: {
      // SendMessage waits for the form, so param stays valid while the parts are served in turn.
      // An answer goes to the three lists as well, and the results are joined with OR, so one part
      // that handled it is enough.
      LRESULT handled = m_rForm.SendMessage(ordwin::kProcessorMessage, code, param);
      for (CWnd* part : {static_cast<CWnd*>(&m_holdings), static_cast<CWnd*>(&m_orders), static_cast<CWnd*>(&m_assets)})
        if (code == static_cast<UINT>(ordwin::kProcessorAnswer) && part->GetSafeHwnd())
          handled |= part->SendMessage(ordwin::kProcessorMessage, code, param);
      return handled;
    }
  }
}

void CKestro_MarginHostWnd::ShowTab(int code) {
  struct Part {
    CWnd* window;
    int tab;
  };
  const Part parts[] = {{&m_orders, kOrdersTab}, {Chart(), kChartTab}, {&m_assets, kAssetsTab}, {&m_holdings, kHoldingsTab}};
  for (const Part& part : parts) {
    // Chart() may be null, in a window without a chart, and a part without a window is skipped
    // too.
    if (!part.window || !part.window->GetSafeHwnd()) continue;
    part.window->ShowWindow(part.tab == code ? SW_SHOW : SW_HIDE);
    // The chart is shown without taking the focus; the other parts take it when opened.
    if (part.tab == code && code != kChartTab) part.window->SetFocus();
  }
  // The holdings opened: asked again.
  if (code == kHoldingsTab && m_holdings.GetSafeHwnd())
    m_holdings.PostMessage(ordwin::kProcessorMessage, static_cast<WPARAM>(ordwin::kProcessorRefresh), 0);
}

void CKestro_MarginHostWnd::OnWindowPosChanged(WINDOWPOS* pos) {
  CKestro_HostedWnd::OnWindowPosChanged(pos);
  CRect client;
  GetClientRect(&client);
  if (m_rForm.GetSafeHwnd()) LayOutParts(client, Stacks(client.Width(), client.Height()));
}

void CKestro_MarginHostWnd::LayOutParts(const CRect& client, bool stacked) {
  const CPoint origin = client.TopLeft();
  const int width = client.Width();
  const int height = client.Height();
  CRect form;
  CRect tab;
  CRect lists;
  if (stacked) {
    // With m_nStackedTop at 269 the strip starts at 265 and the form is 260 high. The lists start
    // right under the strip and take the height that remains.
    const int tabTop = m_nStackedTop - kStackedTabAbove;
    form = CRect(origin, CSize(kMarginFormWidth, m_nStackedTop - kFormGap));
    tab = CRect(origin + CPoint(0, tabTop), CSize(width, kStackedTabHeight));
    lists = CRect(origin + CPoint(0, tabTop + kStackedTabHeight), CSize(width, height - tabTop - kStackedTabHeight));
  } else {
    // With m_nSideMin at 460 the strip and the lists start at 463 and take the rest of the width.
    const int left = m_nSideMin + kSideGap;
    form = CRect(origin, CSize(kMarginFormWidth, height));
    tab = CRect(origin + CPoint(left, kSideTabTop), CSize(width - left, kSideTabHeight));
    lists = CRect(origin + CPoint(left, kSideListsTop), CSize(width - left, height - kSideListsTop));
  }
  m_rForm.MoveWindow(&form);
  // The lists and the chart share one rectangle, as ShowTab shows one of them and hides the
  // others.
  for (CWnd* list : {static_cast<CWnd*>(&m_holdings), static_cast<CWnd*>(&m_assets), static_cast<CWnd*>(&m_orders), Chart()})
    if (list && list->GetSafeHwnd()) list->MoveWindow(&lists);
  m_tabs.SetArrangement(stacked ? CZylDockViewTab::kStacked : CZylDockViewTab::kSideBySide, tab);
}

void CKestro_MarginHostWnd::OnSetFocus(CWnd*) {
  if (m_rForm.GetSafeHwnd()) m_rForm.SetFocus();
}

void CKestro_MarginHostWnd::OnDestroy() {
  // The form is held by its base type, so the casts find out which kind it is and how its requests
  // are handed over; a cast that fails skips its step.
  if (auto* orders = dynamic_cast<CZylWnd_CreateBS*>(&m_rForm)) KeepOrdersInFlight(GetFunView(), orders->HandOverOrders());
  if (auto* repayment = dynamic_cast<CZylWnd_TradeForm*>(&m_rForm))
    KeepOrdersInFlight(GetFunView(), repayment->GetRoad().HandOver(), kKeptAccountFormRequest);
  KeepCancelsInFlight(GetFunView(), m_orders);
  if (m_bSavedDataRead) {
    // WM_DESTROY reaches a parent before its children are destroyed, so the lists still have their
    // windows when their state is collected.
    m_saved.CollectFromLists();
    SaveRegistSaveDataToFrame(*this, kMarginSaveKind);
  }
  CKestro_HostedWnd::OnDestroy();
}

void CKestro_MarginHostWnd::OnDraw(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  const bool stacked = Stacks(client.Width(), client.Height());
  CRect area = client;
  // With m_nStackedTop at 269 the fill ends at 250, or at the client's bottom if that is higher
  // up.
  if (stacked) area.bottom = std::min<LONG>(area.bottom, area.top + m_nStackedTop - kStackedFillAbove);
  FillFrameColour(pDC, area);
  if (!stacked) DrawSideLine(pDC, client, client.left + m_nSideMin + kSideLineGap);
}

// ---- Margin orders ------------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CZylWndVip_RZRQ_BS, CKestro_MarginHostWnd)

BEGIN_MESSAGE_MAP(CZylWndVip_RZRQ_BS, CKestro_MarginHostWnd)
ON_WM_CREATE()
ON_MESSAGE(ordwin::kQuotePickMessage, &CZylWndVip_RZRQ_BS::OnQuotePick)
END_MESSAGE_MAP()

CZylWndVip_RZRQ_BS::CZylWndVip_RZRQ_BS() : CKestro_MarginHostWnd(m_form, 460, 269) {}

// The last two cases cross over: 1803 gives '4' and 1804 gives '3', so the type can't be computed
// from the function. 0 means no order type, and the caller then skips CreateControl.
char CZylWndVip_RZRQ_BS::TypeOf(int function) {
  switch (function) {
    case 1800: return '0';
    case 1801: return '1';
    case 1802: return '2';
    case 1803: return '4';
    case 1804: return '3';
    default: return 0;
  }
}

int CZylWndVip_RZRQ_BS::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CKestro_MarginHostWnd::OnCreate(lpCreateStruct) == -1) return -1;
  m_form.Create("", this, kFormId, kChildRect);
  CreateParts();
  // The board is visible from the start, the chart below is not.
  m_board.CreateEx(0, nullptr, "报价板", WS_CHILD | WS_VISIBLE, kBoardChildRect, this, kBoardId);
  m_chart.CreateEx(0, nullptr, "走势图", WS_CHILD, kBoardChildRect, this, kChartId);
  return 0;
}

void CZylWndVip_RZRQ_BS::ResetFromSession() {
  CZylWnd_TreeGroup* session = GetCurSession();
  if (!session || !m_form.GetSafeHwnd()) return;
  if (const char type = TypeOf(session->m_nFunctionCode)) m_form.CreateControl(type, CurrentSettings().m_nEntryOrder);
  m_form.ResetCtrlPos();
  m_form.Init();
  // The focus is set only if the accounts were handed over and the window is active; it goes back
  // to the item the form already names.
  if (HandOverAccounts() && kestro::ItsWindowIsActive(*this)) m_form.SetFocusItem(m_form.GetFocusItem());
}

LRESULT CZylWndVip_RZRQ_BS::OnZylProcessor(UINT code, LPARAM param) {
  if (static_cast<int>(code) != ordwin::kProcessorStockChanged) return CKestro_MarginHostWnd::OnZylProcessor(code, param);
  // The form's quote already holds the new stock when this code comes. Board and chart get this
  // window and the message number, which is how a pick finds OnQuotePick.
  const std::string stock = win::FieldText(m_form.m_Quote.szCode);
  const std::string market = win::FieldText(m_form.m_Quote.szMarket);
  m_board.SetStockCode(stock.c_str(), market.c_str(), this, ordwin::kQuotePickMessage);
  m_chart.SetStockCode(stock.c_str(), market.c_str(), this, ordwin::kQuotePickMessage);
  return 1;
}

LRESULT CZylWndVip_RZRQ_BS::OnQuotePick(WPARAM wParam, LPARAM lParam) {
  const auto* quote = reinterpret_cast<const VandQuote*>(wParam);
  const int item = static_cast<int>(lParam);
  // A null quote or an item without a price changes nothing, yet the message still counts as
  // handled.
  if (!quote || !IsPricedQuoteItem(item)) return 1;
  m_form.m_Quote = *quote;
  m_form.m_dPrice = QuoteItemPrice(*quote, item);
  // Keeps the number of decimals between 0 and kMaxPriceDecimals, whatever the quote carries.
  m_form.m_nPriceDecimals = std::clamp<int>(quote->cDecimals, 0, ordwin::kMaxPriceDecimals);
  // FALSE copies the members to the controls, so quote, price and decimals have to be set before
  // it. The request below comes last and finds them in place.
  m_form.UpdateData(FALSE);
  m_form.SetFocusItem(CZylWnd_CreateBS::kItemPrice);
  m_form.OnRequeBSData(1);
  return 1;
}

void CZylWndVip_RZRQ_BS::LayOutParts(const CRect& client, bool stacked) {
  // The base gives the form its size first; the controls are placed after that.
  CKestro_MarginHostWnd::LayOutParts(client, stacked);
  m_form.ResetCtrlPos();
  m_board.MoveWindow(
      CRect(client.TopLeft() + CPoint(kMarginBoardLeft, kMarginBoardTop), CSize(kBoardWidth, kBoardHeight)));
  // The board keeps one place in both arrangements, 10 pixels right of the form, and is raised so
  // that no overlapping sibling covers it.
  m_board.BringWindowToTop();
}

// ---- Direct repayment ---------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CZylWndVip_RZRQ_BackFun, CKestro_MarginHostWnd)

BEGIN_MESSAGE_MAP(CZylWndVip_RZRQ_BackFun, CKestro_MarginHostWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

CZylWndVip_RZRQ_BackFun::CZylWndVip_RZRQ_BackFun() : CKestro_MarginHostWnd(m_form, 270, 239) {}

int CZylWndVip_RZRQ_BackFun::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CKestro_MarginHostWnd::OnCreate(lpCreateStruct) == -1) return -1;
  m_form.Create("", this, kFormId, kChildRect);
  CreateParts();
  return 0;
}

// No function is looked up here, as this form has a single mode. The handover again decides
// whether the focus is set.
void CZylWndVip_RZRQ_BackFun::ResetFromSession() {
  if (!m_form.GetSafeHwnd()) return;
  m_form.ResetCtrlPos();
  m_form.Init();
  if (HandOverAccounts() && kestro::ItsWindowIsActive(*this)) m_form.FocusCurrentItem();
}
