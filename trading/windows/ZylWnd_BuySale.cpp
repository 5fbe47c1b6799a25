/*
 * Wires an order form to three query lists, a quote board and a chart, and keeps the form's
 * contents and the chosen tab per function. A set-up runs through ResetFromSession, which reads
 * the session's function code, swaps the form's contents, hands the accounts to the form and one
 * of them to the lists, and then picks a tab. Later work arrives as processor codes in
 * OnZylProcessor, which passes much of it to virtual hooks. BuySaleLists owns nothing: it works by
 * reference on the base window's members. Saved items must be registered in OnCreate before the
 * first set-up reads them, and OnDestroy must store the forms while their controls still exist.
 */
#include "windows/ZylWnd_BuySale.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "ordwin/OrderEntry.h"
#include "road/KestroFunView.h"
#include "road/OrderSteps.h"
#include "session/ZylWnd_TreeGroup.h"
#include "settings/KestroSettings.h"
#include "views/FrameLink.h"
#include "win/textfield.h"
#include "windows/WindowKeys.h"
#include "windows/WindowLayout.h"

using namespace kestro;

namespace {


constexpr int kWndTypeBuySale = 20;
constexpr int kFunctionBuy = 4;
constexpr int kFunctionMarketBuy = 7;
constexpr int kFunctionMarketSell = 8;
constexpr int kFunctionNewShares = 1404;
// Slots from here on (functions 7 and 8) keep a market kind where the lower slots keep a price
// source, and their price is stored as 0.
constexpr int kFirstMarketSlot = 2;
// A session stock code shorter than this does not count as a pre-fill: five characters are
// ignored, six are taken.
constexpr int kPreFillMinLength = 6;

// Layout of WM_WINDOWPOSCHANGED.
constexpr int kBuySaleSideMinFormWidth = 460;
constexpr int kBuySaleStackedTop = 269;
constexpr int kStackedTabTop = 265;
constexpr int kStackedListsTop = 291;
constexpr int kSideLeft = 463;
// One pixel left of kSideLeft, so the line borders the lists without being covered by them.
constexpr int kBuySaleSideLineX = 462;
constexpr int kStackedGradientHeight = 270;
// Lies inside the form's width of 260, so board and form overlap and LayOut has to raise the
// board.
constexpr int kBuySaleBoardLeft = 250;
constexpr int kBuySaleBoardTop = 15;

// Saved-data ids besides the column tables (1 to 3) and their flag (4): the tabs of slots 0 to 3.
constexpr int kFirstTabId = 5;

// Tests the window's own style bit, not IsWindowVisible, so a list counts as shown even while its
// parent is hidden. A window not yet created counts as not shown.
bool Shown(const CWnd& window) { return window.GetSafeHwnd() && (window.GetStyle() & WS_VISIBLE); }

// Quote picks: the price source each item gives.
int PriceSourceOf(int item) {
  if (item == 17) return 1;
  // Two runs of five items map to adjoining ranges: 45 to 49 give 2 to 6 and 40 to 44 give 7 to
  // 11. Item 47 gives 4, item 42 gives 9.
  if (item >= 45 && item <= 49) return item - 45 + 2;
  if (item >= 40 && item <= 44) return item - 40 + 7;
  if (item == 91) return 12;
  if (item == 92) return 13;
  return 0;
}

}  // namespace

IMPLEMENT_DYNCREATE(CZylWnd_BuySale, CKestro_BuySaleListsWnd)

BEGIN_MESSAGE_MAP(CZylWnd_BuySale, CKestro_BuySaleListsWnd)
ON_WM_CREATE()
ON_WM_SETFOCUS()
ON_MESSAGE(ordwin::kQuotePickMessage, &CZylWnd_BuySale::OnQuotePick)
END_MESSAGE_MAP()

CZylWnd_BuySale::CZylWnd_BuySale() : CZylWnd_BuySale(std::make_unique<CZylWnd_CreateBS>()) {}

// The base gets the raw pointer before the move empties the parameter, because bases are
// initialised first. m_form binds to *m_pForm, so m_pForm must stay declared ahead of it in the
// class. The base never owns the form.
CZylWnd_BuySale::CZylWnd_BuySale(std::unique_ptr<CZylWnd_CreateBS> form)
    : CKestro_BuySaleListsWnd({form.get()}), m_pForm(std::move(form)), m_form(*m_pForm) {
  m_form.m_cSide = 'B';
  m_lists.ApplySettings();
  m_form.m_nSplitMode = CurrentSettings().m_nSplitMode;
  m_form.m_nSplitQuantity = CurrentSettings().m_nSplitQuantity;
}

CZylWnd_BuySale::~CZylWnd_BuySale() = default;

// The position in kSlotFunctions is the slot, so 7 gives 2, while 1404 gives -1 and therefore has
// neither a form state nor a remembered tab. Reordering that array would attach stored states and
// tabs to other functions.
int CZylWnd_BuySale::SlotOf(int function) {
  const auto* found = std::find(std::begin(kSlotFunctions), std::end(kSlotFunctions), function);
  return found == std::end(kSlotFunctions) ? -1 : static_cast<int>(found - std::begin(kSlotFunctions));
}

// Compares half the width left beside the form with the height left under it. At 1000 by 600 that
// is 270 against 331, so the lists are stacked; at 1200 by 600 it is 370 against 331, so they
// stand beside the form. LayOut and OnDraw both ask here, which keeps the painted background in
// step with the placing.
bool CZylWnd_BuySale::Stacks(int width, int height) {
  return (width - kBuySaleSideMinFormWidth) / 2 < height - kBuySaleStackedTop;
}

namespace kestro {

// The array order is the tab order. Index 3, the chart's tab, gives null, so callers may
// dereference the result unchecked only for an index from 0 to kCount - 1.
CZylList_Query* BuySaleLists::At(int index) const {
  CZylList_Query* lists[] = {&holdings, &made, &orders};
  return index >= 0 && index < kCount ? lists[index] : nullptr;
}

// The saved ids follow their own order, not the tab order: id 1 is the orders list, which is tab
// 2. Changing an id would make stored columns land in another list.
void BuySaleLists::SetUp(SavedColumnTables& saved) const {
  made.m_nQueryCode = tradectrl::kFillsQuery;
  saved.Add(1, &orders, 15);
  saved.Add(2, &holdings, 18);
  saved.Add(3, &made, 16);
}

void BuySaleLists::ApplySettings() const {
  const KestroSettings& settings = CurrentSettings();
  for (int index = 0; index < kCount; ++index) {
    ApplyAppearance(*At(index));
    ApplyTimeOut(*At(index));
  }
  holdings.SetRecordColor(ordwin::kHoldOther, settings.m_clrHoldOther);
  holdings.SetRecordColor(ordwin::kHoldHolding, settings.m_clrHoldHolding);
  holdings.SetRecordColor(ordwin::kHoldProfit, settings.m_clrHoldProfit);
  holdings.SetRecordColor(ordwin::kHoldLoss, settings.m_clrHoldLoss);
  ApplyQueryColors(made);
  ApplyQueryColors(orders);
}

void BuySaleLists::Create(CWnd& parent, UINT holdingsId, UINT madeId, UINT ordersId, UINT boardId,
                          UINT chartId) const {
  holdings.Create("持仓信息", &parent, holdingsId, kChildRect);
  // Trades, orders and chart are created without WS_VISIBLE and stay hidden until ShowTab picks
  // them.
  made.Create("成交信息", &parent, madeId, kChildRect, WS_CHILD);
  orders.Create("委托信息", &parent, ordersId, kChildRect, WS_CHILD);
  orders.SetFieldAndDataBuff(tradectrl::kOrdersQuery);
  board.CreateEx(0, nullptr, "报价板", WS_CHILD | WS_VISIBLE, kChildRect, &parent, boardId);
  chart.CreateEx(0, nullptr, "走势图", WS_CHILD, kChildRect, &parent, chartId);
}

void BuySaleLists::SetOwner(HWND owner) const {
  for (int index = 0; index < kCount; ++index) At(index)->SetOwnerWnd(owner);
}

// A null account is passed on with a count of 0, so the lists are told about the missing account
// instead of being skipped.
void BuySaleLists::GiveAccount(const tagAns_Fun1020_Ext* account, int hold) const {
  const int count = account ? 1 : 0;
  holdings.OnSetHoldInfo(account, count, 0, 0, hold);
  made.OnSetHoldInfo(account, count, 0, hold);
  orders.OnSetHoldInfo(account, count, 0, hold);
  made.SetFieldAndDataBuff();
  orders.SetFieldAndDataBuff(tradectrl::kOrdersQuery);
}

// Index 3 matches no list, so it hides all three and shows the chart. The refresh is posted to the
// list's own window, not to the parent, and runs only after the switch has finished. Lists without
// a window are passed over, which allows a call before they are created.
void BuySaleLists::ShowTab(int index) const {
  for (int list = 0; list < kCount; ++list) {
    CZylList_Query& shown = *At(list);
    if (!shown.GetSafeHwnd()) continue;
    shown.ShowWindow(list == index ? SW_SHOW : SW_HIDE);
    if (list != index) continue;
    shown.SetFocus();
    shown.PostMessage(ordwin::kProcessorMessage, static_cast<WPARAM>(ordwin::kProcessorRefresh), 0);
  }
  if (chart.GetSafeHwnd()) chart.ShowWindow(index == 3 ? SW_SHOW : SW_HIDE);
}

void BuySaleLists::ShowStock(const VandQuote& quote, CWnd* notify) const {
  const std::string code = win::FieldText(quote.szCode);
  const std::string market = win::FieldText(quote.szMarket);
  board.SetStockCode(code.c_str(), market.c_str(), notify, ordwin::kQuotePickMessage);
  chart.SetStockCode(code.c_str(), market.c_str(), notify, ordwin::kQuotePickMessage);
}

LRESULT BuySaleLists::PassAnswer(UINT code, LPARAM param) const {
  LRESULT handled = 0;
  // The answer goes to each created list even after one has taken it; the results are merged with
  // a bitwise or.
  for (int index = 0; index < kCount; ++index)
    if (At(index)->GetSafeHwnd()) handled |= At(index)->SendMessage(ordwin::kProcessorMessage, code, param);
  return handled;
}

// The lists are told apart by address because OnSetHoldInfo is called on the concrete types, and
// the holdings list takes one argument more. With no account given, or a list that has none yet,
// the list just gets a posted refresh.
void BuySaleLists::Requery(CZylList_Query& list, const tagAns_Fun1020_Ext* account) const {
  if (account && list.HasAccount()) {
    if (&list == &holdings) holdings.OnSetHoldInfo(account, 1, 0, 0, 0);
    if (&list == &made) made.OnSetHoldInfo(account, 1, 0, 0);
    if (&list == &orders) orders.OnSetHoldInfo(account, 1, 0, 0);
  } else {
    list.PostMessage(ordwin::kProcessorMessage, static_cast<WPARAM>(ordwin::kProcessorRefresh), 0);
  }
}

bool BuySaleLists::HasFocus() const {
  const HWND focus = ::GetFocus();
  for (int index = 0; index < kCount; ++index) {
    const HWND list = At(index)->GetSafeHwnd();
    // The focus may sit on a child window of the list, so comparing handles alone would miss it.
    if (list && (focus == list || ::IsChild(list, focus))) return true;
  }
  return false;
}

// Goes in tab order and leaves the chart out: on the chart's tab no list is visible and the focus
// stays where it is.
void BuySaleLists::FocusFirstVisible() const {
  for (int index = 0; index < kCount; ++index)
    if (Shown(*At(index))) {
      At(index)->SetFocus();
      return;
    }
}

// The lists and the chart share one rectangle, since ShowTab leaves only one of them visible.
void BuySaleLists::Place(const CRect& area) const {
  for (int index = 0; index < kCount; ++index) At(index)->MoveWindow(&area);
  chart.MoveWindow(&area);
}

}  // namespace kestro

// ---- What both windows do alike ---------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CKestro_BuySaleListsWnd, CKestro_TradeWnd)

BEGIN_MESSAGE_MAP(CKestro_BuySaleListsWnd, CKestro_TradeWnd)
ON_WM_DESTROY()
ON_WM_WINDOWPOSCHANGED()
ON_MESSAGE(ordwin::kProcessorMessage, &CKestro_BuySaleListsWnd::OnProcessorMessage)
END_MESSAGE_MAP()

CKestro_BuySaleListsWnd::CKestro_BuySaleListsWnd(std::initializer_list<CZylWnd_CreateBS*> forms) : m_forms(forms) {
  // Binds the lists' column tables to m_saved before a derived class can register or read them.
  // The forms are only stored as pointers here.
  m_lists.SetUp(m_saved);
}

// Both the view and the session are checked before anything changes, so a null result leaves
// lists, forms and saved data untouched and the caller can simply return.
CZylWnd_TreeGroup* CKestro_BuySaleListsWnd::PrepareSetUp() {
  CKestro_FunView* view = GetFunView();
  CZylWnd_TreeGroup* session = GetCurSession();
  if (!view || !session) return nullptr;
  ReadSavedData();
  const HWND owner = view->GetSafeHwnd();
  for (CZylWnd_CreateBS* form : m_forms) form->SetOwnerWnd(owner);
  m_lists.SetOwner(owner);
  return session;
}

void CKestro_BuySaleListsWnd::ReadSavedData() {
  if (m_bSavedDataRead) return;
  // Set before reading, so later set-ups do not overwrite columns the user has changed since.
  // OnBeforeSaveRegistSaveData also uses the flag to decide whether it may write.
  m_bSavedDataRead = true;
  ReadRegistSaveDataFromFrame(*this, SaveKind());
  m_saved.ApplyToLists();
}

// WM_DESTROY reaches a parent before its children are destroyed, so the form's controls can still
// be read here. Orders and cancels still under way are passed on with the view first, then the
// forms and columns are stored, and the base class comes last.
void CKestro_BuySaleListsWnd::OnDestroy() {
  for (CZylWnd_CreateBS* form : m_forms) KeepOrdersInFlight(GetFunView(), form->HandOverOrders());
  KeepCancelsInFlight(GetFunView(), m_orders);
  OnBeforeSaveRegistSaveData();
  CKestro_TradeWnd::OnDestroy();
}

void CKestro_BuySaleListsWnd::OnBeforeSaveRegistSaveData() {
  StoreForms();
  // The forms are stored in any case, but a window that never read its saved data must not write
  // it: its default columns would replace the stored ones.
  if (!m_bSavedDataRead) return;
  m_saved.CollectFromLists();
  SaveRegistSaveDataToFrame(*this, SaveKind());
}

LRESULT CKestro_BuySaleListsWnd::OnProcessorMessage(WPARAM wParam, LPARAM lParam) {
  return OnZylProcessor(static_cast<UINT>(wParam), lParam);
}

LRESULT CKestro_BuySaleListsWnd::OnZylProcessor(UINT code, LPARAM param) {
  const int processor = static_cast<int>(code);
  // Tab codes form a half-open range starting at kProcessorFirstTab, so they are tested before the
  // switch and the offset is the tab index.
  if (processor >= ordwin::kProcessorFirstTab && processor < ordwin::kProcessorFirstTab + CZylDockViewTab::kTabCount) {
    ShowTab(processor - ordwin::kProcessorFirstTab);
    return 1;
  }
  switch (processor) {
    case kProcessorViewSettings: ApplySettings(); return 0;
    case kProcessorEscBack: Back(); return 1;
    case kProcessorRefreshKey:
    case ordwin::kProcessorRefresh: Refresh(); return 1;
    case ordwin::kProcessorStockChanged: OnStockChanged(); return 1;
    case ordwin::kProcessorHoldingsDoubleClick: OnHoldingsDoubleClick(); return 1;
    case ordwin::kProcessorAnswer: return OnAnswer(code, param);
    default: return CKestro_TradeWnd::OnZylProcessor(code, param);
  }
}

// An accepted order makes the session's cached queries stale.
LRESULT CKestro_BuySaleListsWnd::OnAnswer(UINT code, LPARAM param) {
  // Acceptance is detected by comparing the sum of the forms' counters before and after the
  // answer, since the forms' return value only feeds the handled result. A sum going from 3 to 4
  // marks the queries stale; an answer that changes no counter leaves them alone. The lists get
  // the answer after that, whether or not a form took it.
  const auto acceptedOrders = [this] {
    int accepted = 0;
    for (const CZylWnd_CreateBS* form : m_forms) accepted += form->m_nAccepted;
    return accepted;
  };
  const int accepted = acceptedOrders();
  LRESULT handled = 0;
  for (CZylWnd_CreateBS* form : m_forms) handled |= form->OnZylProcessor(code, param);
  CZylWnd_TreeGroup* session = GetCurSession();
  if (session && acceptedOrders() != accepted) MarkQueriesStale(*session);
  return handled | m_lists.PassAnswer(code, param);
}

void CKestro_BuySaleListsWnd::ShowTab(int index) { m_lists.ShowTab(index); }

void CKestro_BuySaleListsWnd::ShowStock() { m_lists.ShowStock(ActiveForm().m_Quote, this); }

void CKestro_BuySaleListsWnd::OnStockChanged() { ShowStock(); }

// Forms are refreshed by a posted message, the lists directly through RefreshList. Hidden lists
// are left out because ShowTab makes them query again once they are shown.
void CKestro_BuySaleListsWnd::Refresh() {
  for (CZylWnd_CreateBS* form : m_forms)
    if (form->GetSafeHwnd())
      form->PostMessage(ordwin::kProcessorMessage, static_cast<WPARAM>(ordwin::kProcessorRefresh), 0);
  CZylWnd_CreateBS& active = ActiveForm();
  // The current account is asked for only when the form has holders; otherwise null makes Requery
  // fall back to the list's own refresh.
  const tagAns_Fun1020_Ext* account = active.Holders().Empty() ? nullptr : active.CurrentAccount();
  for (int index = 0; index < kestro::BuySaleLists::kCount; ++index) {
    CZylList_Query& list = *m_lists.At(index);
    if (Shown(list)) RefreshList(list, account);
  }
}

void CKestro_BuySaleListsWnd::Back() {
  CKestro_FunView* view = GetFunView();
  CZylWnd_TreeGroup* session = GetCurSession();
  if (view && session) ShowNextWnd(*view, *session, kWndTypeMainPanel);
}

void CKestro_BuySaleListsWnd::FocusForm() {
  CZylWnd_CreateBS& active = ActiveForm();
  active.SetFocusItem(active.GetFocusItem());
}

// Tab moves the focus between the lists and the form. Esc is posted instead of calling Back
// directly, so the change of window starts only after the key handling has returned.
bool CKestro_BuySaleListsWnd::TakeKey(WPARAM key) {
  switch (key) {
    case VK_TAB:
      if (m_lists.HasFocus())
        FocusForm();
      else
        m_lists.FocusFirstVisible();
      return true;
    case VK_ESCAPE: PostMessage(ordwin::kProcessorMessage, kProcessorEscBack, 0); return true;
    case VK_INSERT: FocusForm(); return true;
    case VK_F6:
    case VK_F7:
    case VK_F8: m_tabs.OnRepondKey(static_cast<UINT>(key), 1); return true;
    default: return false;
  }
}

void CKestro_BuySaleListsWnd::RegisterEscAccelerator() {
  RegisterAccelerator(kKeyEscape, kAcceleratorFlags, kProcessorEscBack, 0, 0, "", kExitText, 0);
}

void CKestro_BuySaleListsWnd::OnWindowPosChanged(WINDOWPOS* pos) {
  CKestro_TradeWnd::OnWindowPosChanged(pos);
  LayOut();
}

// ---- The buy/sell window ----------------------------------------------------------------------------------

int CZylWnd_BuySale::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  // The base class must succeed first. The column tables and tabs are registered here but read
  // only by the first PrepareSetUp, so a saved item added later has to be registered in this
  // method too.
  if (CKestro_BuySaleListsWnd::OnCreate(lpCreateStruct) == -1) return -1;
  RegisterEscAccelerator();
  m_saved.Register(*this, 4);
  RegisterTabs();
  m_form.Create("", this, kFormId, kChildRect);
  m_tabs.Create(this, kTabId, kChildRect);
  m_lists.Create(*this, kHoldingsId, kMadeId, kOrdersId, kBoardId, kChartId);
  return 0;
}

// Slots 0 to 3 become ids 5 to 8, directly after the flag's id 4. The address of each m_arrTab
// entry is registered, so the array must live as long as the window.
void CZylWnd_BuySale::RegisterTabs() {
  for (int slot = 0; slot < 4; ++slot) RegisterSaveData(kFirstTabId + slot, &m_arrTab[slot], 1, kSaveDataKind);
}

int* CZylWnd_BuySale::TabOf(int function) {
  const int slot = SlotOf(function);
  return slot >= 0 ? &m_arrTab[slot] : nullptr;
}

// Whatever is not listed as a buying function counts as selling, so a new buying function must be
// added here or its form opens on the sell side.
char CZylWnd_BuySale::SideOf(int function) const {
  return function == kFunctionBuy || function == kFunctionMarketBuy || function == kFunctionNewShares ? 'B' : 'S';
}

int CZylWnd_BuySale::FillingFunction() const { return kFunctionMarketSell; }

// The session's function code decides side, colour and slot, so it must be set before this runs.
// The form's old contents are swapped out first, then a pre-filled stock may replace the restored
// code, and only then do the form and the lists get their accounts.
void CZylWnd_BuySale::ResetFromSession() {
  CZylWnd_TreeGroup* session = PrepareSetUp();
  if (!session) return;
  const KestroSettings& settings = CurrentSettings();
  const int function = session->m_nFunctionCode;
  const bool buy = SideOf(function) == 'B';
  m_form.m_clrValue = buy ? settings.m_clrTitleBuy : settings.m_clrTitleSell;
  m_form.m_bNewShare = function == kFunctionNewShares ? 1 : 0;
  // Lets the next ShowTab give the focus to the form once, instead of leaving it on the list.
  m_bFormFocused = 0;
  m_form.CreateControl(buy ? 'B' : 'S', settings.m_nEntryOrder);
  m_nEntryOrderCopy = settings.m_nEntryOrder;
  m_form.m_nSplitMode = settings.m_nSplitMode;
  m_form.m_nSplitQuantity = settings.m_nSplitQuantity;
  m_form.ResetCtrlPos();
  Invalidate();
  m_form.Invalidate();
  if (m_nLastFunction != function) {
    // m_nLastFunction must still hold the old function here, since SwapFormState stores the form
    // into that slot. On the first set-up it is -1, so nothing is stored and the form is only
    // filled.
    SwapFormState(true);
    m_nLastFunction = function;
  }

  const HolderHandOver kept(*session, HolderFilter::kNonCredit, false);
  const tagAns_Fun1020_Ext* listAccount = nullptr;
  // strnlen stops at the end of the array, so a code that fills the field without a terminator is
  // not read past it.
  if (function == kFunctionSell && strnlen(session->m_szStockCode, sizeof session->m_szStockCode) >= kPreFillMinLength) {
    m_form.SetCode(win::FieldText(session->m_szStockCode).c_str());
    // The pre-fill is used up: without clearing the code, the next set-up for function 5 would
    // apply it again.
    std::fill(std::begin(session->m_szStockCode), std::end(session->m_szStockCode), '\0');
    const int match = kept.FindFundAccount(session->m_szFundAccount, sizeof session->m_szFundAccount);
    listAccount = kept.At(std::max(match, 0));
    if (match >= 0) m_form.m_nAccountIndex = match;
    m_form.m_bPreFilled = 1;
  } else {
    // The inner max keeps the upper bound at 0 when there are no holders, because std::clamp needs
    // a bound not below the lower one. A restored index of 5 with three holders becomes 2.
    listAccount = kept.At(std::clamp(m_form.m_nAccountIndex, 0, std::max(kept.Count() - 1, 0)));
    m_form.m_bPreFilled = 0;
  }
  m_lists.GiveAccount(listAccount, 1);

  m_form.OnSetStockHoldInfo(kept.Data(), kept.Count());
  m_form.OnSetDefHoldInfo(session->m_pDefHolders, session->m_nDefHolderCount);
  m_form.UpdateData(FALSE);
  if (m_form.m_szCode[0]) {
    m_form.RequestStockKiv();
    ShowStock();
  }
  const int* tab = TabOf(function);
  // The remembered tab comes from saved data and is used as an array index, hence the clamp. A
  // function without a slot opens on tab 0.
  m_tabs.OnRepondKey(CZylDockViewTab::kTabKeys[tab ? std::clamp(*tab, 0, CZylDockViewTab::kTabCount - 1) : 0], 0);
  SetFocus();
}

// The two halves use different functions: storing goes by m_nLastFunction, filling by the
// session's current code. Going from function 4 to 7 writes slot 0 and then reads slot 2.
// StoreForms passes false, so a window being destroyed only writes. A function without a slot
// skips its half.
void CZylWnd_BuySale::SwapFormState(bool restore) {
  CZylWnd_TreeGroup* session = GetCurSession();
  if (!session) return;
  const int lastSlot = SlotOf(m_nLastFunction);
  if (lastSlot >= 0) {
    // Brings what the user has typed into the members before they are copied.
    m_form.UpdateData(TRUE);
    const bool market = lastSlot >= kFirstMarketSlot;
    tagFormState state{};
    std::memcpy(state.szCode, m_form.m_szCode, sizeof state.szCode);
    // The length comes from the state's array here and from the form's array on the way back, so
    // the two must keep the same size.
    std::memcpy(state.szText2, m_form.m_szText2, sizeof state.szText2);
    state.szText2[sizeof state.szText2 - 1] = '\0';
    state.nAccountIndex = m_form.m_nAccountIndex;
    // One state field serves both meanings, so a slot has to be read back with the same market
    // test it was written with.
    state.nPriceSource = market ? m_form.m_nMarketKind : m_form.m_nPriceSource;
    state.nQuantity = m_form.m_nQuantity;
    state.dPrice = market ? 0.0 : m_form.m_dPrice;
    WriteFormState(*session, lastSlot, state);
  }
  const int slot = SlotOf(session->m_nFunctionCode);
  if (!restore || slot < 0) return;
  const tagFormState state = ReadFormState(*session, slot);
  const bool market = slot >= kFirstMarketSlot;
  m_form.SetCode(win::FieldText(state.szCode).c_str());
  m_form.m_nAccountIndex = state.nAccountIndex;
  std::memcpy(m_form.m_szText2, state.szText2, sizeof m_form.m_szText2);
  (market ? m_form.m_nMarketKind : m_form.m_nPriceSource) = state.nPriceSource;
  m_form.m_nQuantity = state.nQuantity;
  m_form.m_dPrice = market ? 0.0 : state.dPrice;
  m_form.UpdateData(FALSE);
}

// The base puts the focus on the list. The first time after a set-up the form takes it back; later
// tab changes leave it on the list. The tab is remembered for the session's current function, if
// that has a slot.
void CZylWnd_BuySale::ShowTab(int index) {
  CKestro_BuySaleListsWnd::ShowTab(index);
  if (!m_bFormFocused) {
    m_bFormFocused = 1;
    if (m_form.GetSafeHwnd()) m_form.SetFocus();
  }
  CZylWnd_TreeGroup* session = GetCurSession();
  if (int* tab = session ? TabOf(session->m_nFunctionCode) : nullptr) *tab = index;
}

void CZylWnd_BuySale::RefreshList(CZylList_Query& list, const tagAns_Fun1020_Ext* account) {
  m_lists.Requery(list, account);
  list.SetListData(nullptr, 0);
}

// The cursor line is turned into a buffer record and then into the row's bytes, which may be null.
// In the filling function the form takes the stock and the full holding: a row of 300 shares gives
// quantity 300. Otherwise a sell window is opened, even without a row.
void CZylWnd_BuySale::OnHoldingsDoubleClick() {
  CKestro_FunView* view = GetFunView();
  CZylWnd_TreeGroup* session = GetCurSession();
  if (!view || !session) return;
  const BYTE* row = m_holdings.GetItemData(m_holdings.GetDataBufferRecord(m_holdings.GetCursorLine()));
  const auto* holding = reinterpret_cast<const tagAns_Fun1023*>(row);
  if (session->m_nFunctionCode == FillingFunction()) {
    if (!holding) return;
    m_form.SetCode(win::FieldText(holding->szStock).c_str());
    m_form.m_nQuantity = holding->nShares;
    m_form.UpdateData(FALSE);
    m_form.RequestStockKiv();
    m_form.OnRequeBSData();
    return;
  }
  // Must precede ShowNextWnd, because a set-up takes side, slot and title colour from this code.
  session->m_nFunctionCode = kFunctionSell;
  ShowNextWnd(*view, *session, kWndTypeBuySale);
  if (holding) PreFillSellOrder(*session, *holding);
}

void CZylWnd_BuySale::ApplySettings() {
  const KestroSettings& settings = CurrentSettings();
  m_lists.ApplySettings();
  m_form.m_nSplitMode = settings.m_nSplitMode;
  m_form.m_nSplitQuantity = settings.m_nSplitQuantity;
  m_form.m_clrValue = m_form.m_cSide == 'S' ? settings.m_clrTitleSell : settings.m_clrTitleBuy;
  // Rebuilding the controls is needed only for a changed entry order, so other settings leave them
  // in place. ResetFromSession keeps the copy current.
  if (settings.m_nEntryOrder == m_nEntryOrderCopy) return;
  m_nEntryOrderCopy = settings.m_nEntryOrder;
  m_form.CreateControl(m_form.m_cSide, m_nEntryOrderCopy);
  m_form.ResetCtrlPos();
  Invalidate();
}

LRESULT CZylWnd_BuySale::OnQuotePick(WPARAM wParam, LPARAM lParam) {
  const auto* quote = reinterpret_cast<const VandQuote*>(wParam);
  const int item = static_cast<int>(lParam);
  CZylWnd_TreeGroup* session = GetCurSession();
  if (quote && IsPricedQuoteItem(item)) {
    // The closing UpdateData(FALSE) writes the members back to the controls, so typed values must
    // be fetched first or they would be lost.
    m_form.UpdateData(TRUE);
    m_form.m_Quote = *quote;
    const int function = session ? session->m_nFunctionCode : 0;
    // Only functions 4 and 5 take the picked price; the others still take over the quote itself.
    if (function == kFunctionBuy || function == kFunctionSell) {
      m_form.m_dPrice = QuoteItemPrice(*quote, item);
      m_form.m_nPriceDecimals = std::clamp<int>(quote->cDecimals, 0, ordwin::kMaxPriceDecimals);
      m_form.OnGetHoldInfo();
      m_form.SetFocusItem(CZylWnd_CreateBS::kItemPrice);
    }
    m_form.m_bListPick = 0;
  }
  m_form.m_nPriceSource = PriceSourceOf(item);
  m_form.UpdateData(FALSE);
  return 1;
}

// Handles only key presses aimed at this window or its children. F5 is posted as a refresh, and
// keys that TakeKey declines go on to the base class.
BOOL CZylWnd_BuySale::PreTranslateMessage(MSG* pMsg) {
  const HWND self = GetSafeHwnd();
  if (pMsg->message != WM_KEYDOWN || (pMsg->hwnd != self && !::IsChild(self, pMsg->hwnd)))
    return CKestro_BuySaleListsWnd::PreTranslateMessage(pMsg);
  if (pMsg->wParam == VK_F5) {
    PostMessage(ordwin::kProcessorMessage, ordwin::kProcessorRefresh, 0);
    return TRUE;
  }
  return TakeKey(pMsg->wParam) ? TRUE : CKestro_BuySaleListsWnd::PreTranslateMessage(pMsg);
}

// At 1000 by 600 the lists lie under the form from y 291 with a height of 309; at 1200 by 600 they
// start at x 463 with a width of 737. Nothing is placed until the form's window exists.
void CZylWnd_BuySale::LayOut() {
  if (!m_form.GetSafeHwnd()) return;
  m_form.ResetCtrlPos();
  CRect client;
  GetClientRect(&client);
  const int left = client.left;
  const int top = client.top;
  const int width = client.Width();
  const int height = client.Height();
  const bool stacked = Stacks(width, height);
  CRect tab;
  CRect lists;
  CRect form;
  if (stacked) {
    tab = CRect(CPoint(left, top + kStackedTabTop), CSize(width, kStackedTabHeight));
    lists = CRect(CPoint(left, top + kStackedListsTop), CSize(width, height - kStackedListsTop));
    form = CRect(CPoint(left, top), CSize(kFormWidth, kStackedFormHeight));
  } else {
    tab = CRect(CPoint(left + kSideLeft, top + kSideTabTop), CSize(width - kSideLeft, kSideTabHeight));
    lists = CRect(CPoint(left + kSideLeft, top + kSideListsTop), CSize(width - kSideLeft, height - kSideListsTop));
    form = CRect(CPoint(left, top), CSize(kFormWidth, height));
  }
  m_lists.Place(lists);
  m_form.MoveWindow(&form);
  m_board.MoveWindow(CRect(CPoint(left + kBuySaleBoardLeft, top + kBuySaleBoardTop), CSize(kBoardWidth, kBoardHeight)));
  m_board.BringWindowToTop();
  m_tabs.SetArrangement(stacked ? CZylDockViewTab::kStacked : CZylDockViewTab::kSideBySide, tab);
}

// The window passes its own focus on to the form; the SetFocus that ends ResetFromSession relies
// on this.
void CZylWnd_BuySale::OnSetFocus(CWnd*) {
  if (m_form.GetSafeHwnd()) m_form.SetFocus();
}

void CZylWnd_BuySale::OnDraw(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  const bool stacked = Stacks(client.Width(), client.Height());
  CRect gradient = client;
  // When stacked, the gradient stops at 270, or at the client's bottom if that comes first, and
  // the lists lie below it.
  if (stacked) gradient.bottom = std::min<int>(gradient.bottom, gradient.top + kStackedGradientHeight);
  FillFrameGradient(pDC, gradient);
  if (!stacked) DrawSideLine(pDC, client, client.left + kBuySaleSideLineX);
}
