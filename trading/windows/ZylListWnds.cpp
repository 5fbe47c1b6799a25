/*
 * Connects the query lists to the function view that holds them. The view creates windows from the
 * templates registered at the end; ResetFromSession then finds the view's current session and
 * hands its accounts to the list. Later events arrive as processor codes in OnZylProcessor: new
 * settings, going back and refreshing are dealt with here, other codes go on to the base class or
 * the child list. Some lists sit in a host window, while others are members of a window that sizes
 * them and forwards codes. Holdings and combinations also load saved columns on first reset and
 * store them on destruction.
 */
#include "windows/ZylListWnds.h"

#include <algorithm>

#include "road/KestroFunView.h"
#include "session/ZylWnd_TreeGroup.h"
#include "settings/KestroSettings.h"
#include "views/FrameLink.h"
#include "windows/WindowKeys.h"
#include "windows/ZylWnd_BuySale.h"
#include "zylfc/ZylDraw.h"
#include "zylfc/ZylResource.h"

using namespace kestro;

namespace {

constexpr UINT kKeySpace = 32;
constexpr char kSelectText[] = "选中";


constexpr int kWndTypeFundPanel = 61;
constexpr int kWndTypeBankPanel = 51;
constexpr int kWndTypeHistoryPanel = 52;
constexpr int kFunctionHoldings = 10;
constexpr int kFunctionFundShares = 1707;
constexpr int kFunctionCostAdjust = 1019;
constexpr int kHistoryGroup = 12;
constexpr int kHistoryPanelFunction = 12;
constexpr int kFundPanelFunction = 17;
constexpr int kMinButtonRowWidth = 800;
constexpr int kButtonRowPadding = 5;

// The session of the function view holding window, with the view; both null without either.
struct SessionOf {
  CKestro_FunView* view = nullptr;
  CZylWnd_TreeGroup* session = nullptr;
  explicit SessionOf(const CWnd* window) : view(FunViewOf(window)) {
    session = view ? view->m_pCurSession : nullptr;
    // Clears the view too, so a caller that has tested the object can use both pointers.
    if (!session) view = nullptr;
  }
  explicit operator bool() const { return session != nullptr; }
};

// Makes the view of the session the list's owner and hands the list the session's accounts of filter; extra
// are the list's further set-up arguments.
template <class List, class... Extra>
void HandSessionAccounts(List& list, const SessionOf& at, HolderFilter filter, Extra... extra) {
  list.SetOwnerWnd(at.view->GetSafeHwnd());
  // The hand-over is a local, so its Data() pointer should be counted on only for the length of
  // the call below.
  const HolderHandOver holders(*at.session, filter, false);
  list.OnSetHoldInfo(holders.Data(), holders.Count(), extra...);
}

// Shows the panel of window type wndTypeOf(function of the session) in the view of window's session.
template <class WndTypeOf>
void ShowBackPanel(const CWnd* window, WndTypeOf wndTypeOf) {
  const SessionOf at(window);
  // Without a session the request is dropped. The target type is worked out from the function code
  // the session has now, so a caller supplies only the mapping.
  if (at) ShowNextWnd(*at.view, *at.session, wndTypeOf(at.session->m_nFunctionCode));
}

// Ignores the function; it exists to fit the mapping parameter of ShowBackPanel.
int MainPanelType(int) { return kWndTypeMainPanel; }

void RegisterKey(CZylDataChannelCtrl& owner, UINT key, int code, const char* text) {
  owner.RegisterAccelerator(key, kAcceleratorFlags, static_cast<UINT>(code), 0, 0, "", text, 0);
}

bool IsEscapeDown(const MSG* msg) { return msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE; }

void PostProcessorTo(CWnd& window, int code) {
  // Posting lets the caller return before the code is handled; with no window the code is dropped.
  if (window.GetSafeHwnd()) window.PostMessage(ordwin::kProcessorMessage, static_cast<WPARAM>(code), 0);
}

void ApplyHoldColors(CZylList_HoldStock& list) {
  const KestroSettings& settings = CurrentSettings();
  list.SetRecordColor(ordwin::kHoldHolding, settings.m_clrHoldHolding);
  list.SetRecordColor(ordwin::kHoldProfit, settings.m_clrHoldProfit);
  list.SetRecordColor(ordwin::kHoldLoss, settings.m_clrHoldLoss);
}

void ApplyBankColors(CZylList_BankZZ& list) {
  const KestroSettings& settings = CurrentSettings();
  list.SetRecordColor(0, settings.m_clrBankIn);
  list.SetRecordColor(1, settings.m_clrBankOut);
  list.SetRecordColor(2, settings.m_clrBankOther);
}

void FillClient(CWnd& parent, CWnd& child) {
  // A position change can reach the parent before its OnCreate has made the child.
  if (!child.GetSafeHwnd()) return;
  CRect client;
  parent.GetClientRect(&client);
  // A client rectangle starts at 0, 0 and a child is placed in its parent's client coordinates, so
  // no conversion is needed.
  child.MoveWindow(&client);
}

// Field sets of the order and history lists by function; 0 keeps the list's.
struct FieldSetOf {
  int function;
  int fieldSet;
};
constexpr FieldSetOf kOrderFieldSets[] = {{11, 1024}, {6, 1025}, {1708, 1075}, {1706, 1076}};
constexpr FieldSetOf kHistoryFieldSets[] = {{1200, 1031}, {1201, 1030}, {1202, 1032}, {1203, 1035},
                                            {1204, 1036}, {1709, 1077}, {1710, 1078}};

template <std::size_t N>
int FieldSetFor(const FieldSetOf (&table)[N], int function) {
  // A linear search: 1706 in kOrderFieldSets gives 1076, while a function missing from the table
  // gives 0. No entry may therefore use 0 as a real set.
  for (const FieldSetOf& entry : table)
    if (entry.function == function) return entry.fieldSet;
  return 0;
}

// The combination window's modes.
enum class CombList { kOrders, kMade };
struct CombMode {
  int function;
  CombList shown;
  int kind;
  int fieldSet;  // of the order list; 0 for the trades
};
// The kind follows the hundreds of the function: 23xx is 0, 24xx is 1, 25xx is 2. The field sets
// do not follow the last digits (2402 has 2, 2502 has 3), so take them from this table and do not
// compute them.
constexpr CombMode kCombModes[] = {
    {2301, CombList::kOrders, 0, 2}, {2302, CombList::kMade, 0, 0}, {2303, CombList::kOrders, 0, 3},
    {2402, CombList::kOrders, 1, 2}, {2403, CombList::kMade, 1, 0}, {2404, CombList::kOrders, 1, 3},
    {2502, CombList::kOrders, 2, 3}, {2503, CombList::kMade, 2, 0}, {2504, CombList::kOrders, 2, 2},
};

int CombBackType(int function) {
  // Integer division drops the last two digits, so 2303 gives 23 and type 57, and 2502 gives 25
  // and type 59.
  switch (function / 100) {
    case 23: return 57;
    case 24: return 58;
    case 25: return 59;
    default: return kWndTypeMainPanel;
  }
}

}  // namespace

// ---- The host of a list window -----------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CKestro_ListHostWnd, CKestro_TradeWnd)
BEGIN_MESSAGE_MAP(CKestro_ListHostWnd, CKestro_TradeWnd)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CZylList_Query* CKestro_ListHostWnd::GetList() const { return dynamic_cast<CZylList_Query*>(GetZylWndView()); }

void CKestro_ListHostWnd::ResetFromSession() {
  // The cast goes sideways from the view to the set-up interface, so the host needs no knowledge
  // of the list's class. A missing view, or one without the interface, is skipped.
  if (auto* setUp = dynamic_cast<CKestro_ListSetUp*>(GetZylWndView())) setUp->ResetFromSession();
}

LRESULT CKestro_ListHostWnd::OnZylProcessor(UINT code, LPARAM param) {
  CZylList_Query* list = GetList();
  // Sent, not posted, because the list's answer is the return value; without a list window the
  // answer is 0.
  return list && list->GetSafeHwnd() ? list->SendMessage(ordwin::kProcessorMessage, code, param) : 0;
}

void CKestro_ListHostWnd::OnDestroy() {
  // Must come before the base class handles the message. Windows sends WM_DESTROY to a parent
  // before its children, so the list can still be read here.
  if (auto* orders = dynamic_cast<CZylList_Order*>(GetList())) KeepCancelsInFlight(GetFunView(), *orders);
  CKestro_TradeWnd::OnDestroy();
}

// ---- Orders ------------------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CZylList_OrderQue, CZylList_Order)
BEGIN_MESSAGE_MAP(CZylList_OrderQue, CZylList_Order)
ON_WM_CREATE()
END_MESSAGE_MAP()

CZylList_OrderQue::CZylList_OrderQue() {
  ApplyQueryListSettings(*this);
}

int CZylList_OrderQue::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CZylList_Order::OnCreate(lpCreateStruct) == -1) return -1;
  RegisterKey(*this, kKeySpace, ordwin::kProcessorSelect, kSelectText);
  return 0;
}

void CZylList_OrderQue::ResetFromSession() {
  const SessionOf at(this);
  if (!at) return;
  HandSessionAccounts(*this, at, HolderFilter::kNonCredit, 1, 0);
  // What follows lays out the button row, which needs both the row switched on and a window to
  // measure.
  if (m_bButtonRow != 1 || !GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  const int height = GetListFonts().font[ZylLISTSET_FONT::kTitle].nHeight;
  // With a title font height of 18 and a client area 600 wide at 0, 0, the row becomes 800 wide
  // and 23 high. The explicit int in std::max is needed because client.right is a LONG.
  FormatButton(m_nButtonSet, CRect(client.left, client.top, std::max<int>(client.right, kMinButtonRowWidth),
                                   client.top + height + kButtonRowPadding));
}

int CZylList_OrderQue::OnZylProcessor(int code, LPARAM value) {
  switch (code) {
    case kProcessorViewSettings:
      ApplyQueryListSettings(*this);
      return 0;
    case kProcessorEscBack:
      ShowBackPanel(this, [](int function) {
        // The functions 11 and 6 go back to the main panel; others, such as 1706, go back to the
        // fund panel.
        return function == 11 || function == 6 ? kWndTypeMainPanel : kWndTypeFundPanel;
      });
      return 1;
    // Turns the key's code into the list's own refresh code, which has no case here and so takes
    // the default branch to the base class.
    case kProcessorRefreshKey: PostProcessorTo(*this, ordwin::kProcessorRefresh); return 1;
    default: return CZylList_Order::OnZylProcessor(code, value);
  }
}

// ---- Fills -------------------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CZylListVip_Made, CZylList_Made)
BEGIN_MESSAGE_MAP(CZylListVip_Made, CZylList_Made)
ON_WM_CREATE()
END_MESSAGE_MAP()

CZylListVip_Made::CZylListVip_Made() {
  ApplyQueryListSettings(*this);
}

int CZylListVip_Made::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CZylList_Made::OnCreate(lpCreateStruct) == -1) return -1;
  RegisterKey(*this, kKeySpace, ordwin::kProcessorSelect, kSelectText);
  return 0;
}

void CZylListVip_Made::ResetFromSession() {
  const SessionOf at(this);
  if (!at) return;
  HandSessionAccounts(*this, at, HolderFilter::kNonCredit, 1, 0);
  // Passes no field set, as PrepareOrderWnd picks sets by function only for the order and history
  // lists.
  SetFieldAndDataBuff();
}

int CZylListVip_Made::OnZylProcessor(int code, LPARAM value) {
  switch (code) {
    case kProcessorViewSettings:
      ApplyQueryColors(*this);
      ApplyAppearance(*this);
      return 0;
    case kProcessorEscBack: ShowBackPanel(this, MainPanelType); return 1;
    case kProcessorRefreshKey: PostProcessorTo(*this, ordwin::kProcessorRefresh); return 1;
    default: return CZylList_Made::OnZylProcessor(code, value);
  }
}

// ---- Holdings ----------------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CZylListVip_HoldStock, CZylList_HoldStock)
BEGIN_MESSAGE_MAP(CZylListVip_HoldStock, CZylList_HoldStock)
ON_WM_CREATE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CZylListVip_HoldStock::CZylListVip_HoldStock() {
  ApplyHoldColors(*this);
  ApplyAppearance(*this);
}

int CZylListVip_HoldStock::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CZylList_HoldStock::OnCreate(lpCreateStruct) == -1) return -1;
  RegisterKey(*this, kKeyEscape, kProcessorEscBack, kExitText);
  // Registers the two head tables by address under ids 1 and 2. Each count must match its table,
  // stocks for table 0 and funds for table 1, since the saved data is read and written through
  // these registrations.
  RegisterSaveData(1, HeadTable(0), sizeof(ZylLISTCTRL_HEAD), ordwin::kHoldColumnsStocks, kSaveDataKind);
  RegisterSaveData(2, HeadTable(1), sizeof(ZylLISTCTRL_HEAD), ordwin::kHoldColumnsFunds, kSaveDataKind);
  return 0;
}

void CZylListVip_HoldStock::ReadSavedData(CZylWnd_TreeGroup& session) {
  // ResetFromSession can run many times, but the saved columns are read only on the first; reading
  // again would discard changes the user has made since. The flag also tells
  // OnBeforeSaveRegistSaveData that there is something worth saving.
  if (m_bSavedDataRead) return;
  m_bSavedDataRead = true;
  ReadRegistSaveDataFromFrame(*this, kSaveKind);
  // Only switches cost adjustment off, when the session does not have the function open; it never
  // switches it on.
  if (session.IsFunctionOpen(kFunctionCostAdjust) == 0) m_bCostAdjust = 0;
  // Comes last, so the table is applied with the loaded heads and the cost setting in place.
  ApplyTable(GetCurTable());
}

void CZylListVip_HoldStock::OnDestroy() {
  // Saves while the list still has its window and columns, before the base class takes part in the
  // destruction.
  OnBeforeSaveRegistSaveData();
  CZylList_HoldStock::OnDestroy();
}

void CZylListVip_HoldStock::OnBeforeSaveRegistSaveData() {
  // A list destroyed before it ever met a session still has its default columns, and saving those
  // would overwrite the user's stored ones.
  if (!m_bSavedDataRead) return;
  const int table = GetCurTable();
  // Collects the columns of the current table only; the other head table is saved with what it
  // already holds.
  GetSavedColumns(HeadTable(table), TableColumns(table));
  SaveRegistSaveDataToFrame(*this, kSaveKind);
}

void CZylListVip_HoldStock::ResetFromSession() {
  const SessionOf at(this);
  if (!at) return;
  // Needs the session, so it happens here and not in OnCreate, and before the accounts are handed
  // over.
  ReadSavedData(*at.session);
  SetOwnerWnd(at.view->GetSafeHwnd());
  const HolderHandOver holders(*at.session, HolderFilter::kNonCredit, true);
  if (holders.Count() == 0) return;
  const int function = at.session->m_nFunctionCode;
  // Functions 10 and 1707 share this window and differ in the fourth argument, 0 or 1. With
  // another function the owner is set but no accounts are handed over.
  if (function == kFunctionHoldings) OnSetHoldInfo(holders.Data(), holders.Count(), 1, 0, 0);
  if (function == kFunctionFundShares) OnSetHoldInfo(holders.Data(), holders.Count(), 1, 1, 0);
}

int CZylListVip_HoldStock::OnZylProcessor(int code, LPARAM value) {
  switch (code) {
    case kProcessorViewSettings:
      ApplyHoldColors(*this);
      ApplyAppearance(*this);
      return 0;
    case kProcessorEscBack:
      ShowBackPanel(this, [](int function) {
        return function == kFunctionHoldings ? kWndTypeMainPanel : kWndTypeFundPanel;
      });
      return 1;
    case kProcessorRefreshKey:
      // Unlike the order and fill lists, which post a refresh code, this asks for the data
      // directly and then empties the list.
      ReqHoldData();
      SetListData(nullptr, 0);
      return 1;
    case ordwin::kProcessorHoldingsDoubleClick: OpenSellOrder(); return 1;
    default: return CZylList_HoldStock::OnZylProcessor(code, value);
  }
}

void CZylListVip_HoldStock::OpenSellOrder() {
  const SessionOf at(this);
  if (!at) return;
  SelectFunction(*at.session, kFunctionSell);
  const BYTE* row = GetItemData(GetDataBufferRecord(GetCursorLine()));
  // The sell function has been selected by now, so without a row under the cursor it opens with
  // nothing filled in.
  if (!row) return;
  // The cast relies on the list's rows being tagAns_Fun1023 records; a change of the row type must
  // be made here too.
  PreFillSellOrder(*at.session, *reinterpret_cast<const tagAns_Fun1023*>(row));
}

BOOL CZylListVip_HoldStock::PreTranslateMessage(MSG* pMsg) {
  if (!IsEscapeDown(pMsg)) return CZylList_HoldStock::PreTranslateMessage(pMsg);
  // Posted so that the panel switch runs after this call has returned, not while the list is still
  // inside its own message handling. TRUE then stops the key from being dispatched.
  PostProcessorTo(*this, kProcessorEscBack);
  return TRUE;
}

// ---- History -----------------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CZylListVip_Normal, CZylList_Normal)
BEGIN_MESSAGE_MAP(CZylListVip_Normal, CZylList_Normal)
ON_WM_CREATE()
END_MESSAGE_MAP()

CZylListVip_Normal::CZylListVip_Normal() {
  ApplyQueryColors(*this);
  ApplyAppearance(*this);
}

int CZylListVip_Normal::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CZylList_Normal::OnCreate(lpCreateStruct) == -1) return -1;
  RegisterKey(*this, kKeySpace, ordwin::kProcessorSelect, kSelectText);
  return 0;
}

void CZylListVip_Normal::ResetFromSession() {
  const SessionOf at(this);
  if (at) HandSessionAccounts(*this, at, HolderFilter::kNonCredit);
}

int CZylListVip_Normal::OnZylProcessor(int code, LPARAM value) {
  switch (code) {
    case kProcessorViewSettings:
      ApplyQueryColors(*this);
      ApplyAppearance(*this);
      return 0;
    case kProcessorEscBack: {
      const SessionOf at(this);
      if (!at) return 1;
      // 1202 / 100 is 12, so it goes back to the history panel; 1709 / 100 is 17, so it goes back
      // to the fund panel.
      const bool history = at.session->m_nFunctionCode / 100 == kHistoryGroup;
      // Written before SelectFunction so that the next window type is in place when the function
      // changes. This list changes the session's function as well as the panel, where the others
      // here call ShowBackPanel.
      at.session->m_nNextWndType = history ? kWndTypeHistoryPanel : kWndTypeFundPanel;
      SelectFunction(*at.session, history ? kHistoryPanelFunction : kFundPanelFunction);
      return 1;
    }
    case kProcessorRefreshKey: PostProcessorTo(*this, ordwin::kProcessorRefresh); return 1;
    default: return CZylList_Normal::OnZylProcessor(code, value);
  }
}

BOOL CZylListVip_Normal::PreTranslateMessage(MSG* pMsg) {
  if (!IsEscapeDown(pMsg)) return CZylList_Normal::PreTranslateMessage(pMsg);
  PostProcessorTo(*this, kProcessorEscBack);
  return TRUE;
}

// ---- Bank transfers ----------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CZylListVip_BankZZ, CKestro_TradeWnd)
BEGIN_MESSAGE_MAP(CZylListVip_BankZZ, CKestro_TradeWnd)
ON_WM_CREATE()
ON_WM_WINDOWPOSCHANGED()
END_MESSAGE_MAP()

int CZylListVip_BankZZ::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CKestro_TradeWnd::OnCreate(lpCreateStruct) == -1) return -1;
  m_list.Create("银证转账", this, kListId, kChildRect);
  return 0;
}

void CZylListVip_BankZZ::ApplySettings() {
  ApplyBankColors(m_list);
  ApplyAppearance(m_list);
}

void CZylListVip_BankZZ::ResetFromSession() {
  const SessionOf at(this);
  if (!at) return;
  HandSessionAccounts(m_list, at, HolderFilter::kNonCredit);
  // Moves the keyboard to the child list, as the window around it has no rows of its own to move
  // through.
  if (m_list.GetSafeHwnd()) m_list.SetFocus();
  ApplySettings();
}

void CZylListVip_BankZZ::Back() {
  ShowBackPanel(this, [](int) { return kWndTypeBankPanel; });
}

LRESULT CZylListVip_BankZZ::OnZylProcessor(UINT code, LPARAM param) {
  switch (code) {
    case kProcessorViewSettings: ApplySettings(); return 0;
    case kProcessorEscBack: Back(); return 1;
    // Codes without a case belong to the child list, whose answer is passed back.
    default: return m_list.GetSafeHwnd() ? m_list.SendMessage(ordwin::kProcessorMessage, code, param) : 0;
  }
}

BOOL CZylListVip_BankZZ::PreTranslateMessage(MSG* pMsg) {
  // MFC offers a message to the target window and then to its parents, so Escape is seen here even
  // when the child list has the focus.
  if (!IsEscapeDown(pMsg)) return CKestro_TradeWnd::PreTranslateMessage(pMsg);
  Back();
  return TRUE;
}

void CZylListVip_BankZZ::OnDraw(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  const COLORREF color = CZylResource::GetFrameColor(50, 0);
  // The same colour at both ends of the gradient gives a plain fill.
  CZylDraw::draw_GradientFillNS(pDC, client, -1, color, color);
  CKestro_TradeWnd::OnDraw(pDC);
}

void CZylListVip_BankZZ::OnWindowPosChanged(WINDOWPOS* pos) {
  CKestro_TradeWnd::OnWindowPosChanged(pos);
  FillClient(*this, m_list);
}

// ---- Combinations ------------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CZylListVip_Comb, CKestro_TradeWnd)
BEGIN_MESSAGE_MAP(CZylListVip_Comb, CKestro_TradeWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_WINDOWPOSCHANGED()
END_MESSAGE_MAP()

CZylListVip_Comb::CZylListVip_Comb() {
  // Runs before any window exists, so ApplySettings must not depend on the lists having one.
  ApplySettings();
  // The ids 1 and 5 keep the two lists apart in the saved data. The column counts come from the
  // field sets the lists have at construction, before a mode selects another one.
  m_saved.Add(1, &m_orders, m_orders.CurrentFieldSet()->columnCount);
  m_saved.Add(5, &m_made, m_made.CurrentFieldSet()->columnCount);
}

void CZylListVip_Comb::ApplySettings() {
  ApplyQueryListSettings(m_made);
  ApplyQueryListSettings(m_orders);
}

int CZylListVip_Comb::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CKestro_TradeWnd::OnCreate(lpCreateStruct) == -1) return -1;
  RegisterKey(*this, kKeyEscape, kProcessorEscBack, kExitText);
  constexpr int kValidFlagId = 7;
  m_saved.Register(*this, kValidFlagId);
  // WS_CHILD without WS_VISIBLE keeps both lists hidden until ResetFromSession shows the one its
  // mode needs.
  m_made.Create("组合成交信息", this, kMadeListId, kChildRect, WS_CHILD);
  m_orders.Create("组合委托信息", this, kOrderListId, kChildRect, WS_CHILD);
  return 0;
}

void CZylListVip_Comb::ReadSavedData() {
  if (m_bSavedDataRead) return;
  m_bSavedDataRead = true;
  ReadRegistSaveDataFromFrame(*this, kSaveKind);
  // The read fills the saved store, and only this step carries the columns over to the lists.
  m_saved.ApplyToLists();
}

void CZylListVip_Comb::OnDestroy() {
  OnBeforeSaveRegistSaveData();
  CKestro_TradeWnd::OnDestroy();
}

void CZylListVip_Comb::OnBeforeSaveRegistSaveData() {
  // As with the holdings, nothing is saved unless the stored columns were read first.
  if (!m_bSavedDataRead) return;
  m_saved.CollectFromLists();
  SaveRegistSaveDataToFrame(*this, kSaveKind);
}

void CZylListVip_Comb::ResetFromSession() {
  const SessionOf at(this);
  if (!at) return;
  ReadSavedData();
  const int function = at.session->m_nFunctionCode;
  const auto* mode = std::find_if(std::begin(kCombModes), std::end(kCombModes),
                                  [function](const CombMode& entry) { return entry.function == function; });
  // A function outside the table leaves the lists, their owner and their visibility as they were.
  if (mode == std::end(kCombModes)) return;
  const HolderHandOver holders(*at.session, HolderFilter::kNonCredit, true);
  const bool orders = mode->shown == CombList::kOrders;
  m_orders.SetOwnerWnd(at.view->GetSafeHwnd());
  m_made.SetOwnerWnd(at.view->GetSafeHwnd());
  // Both lists cover the same area, so exactly one of them is shown in a mode.
  if (m_orders.GetSafeHwnd()) m_orders.ShowWindow(orders ? SW_SHOW : SW_HIDE);
  if (m_made.GetSafeHwnd()) m_made.ShowWindow(orders ? SW_HIDE : SW_SHOW);
  if (orders) {
    m_orders.m_nCombKind = mode->kind;
    // The kind and the field set are put in place before the accounts are handed over below. The
    // trades list has no set to choose, which is why its rows in the table hold 0.
    m_orders.SetFieldAndDataBuff(mode->fieldSet);
  } else {
    m_made.m_nCombKind = mode->kind;
  }
  if (holders.Count() == 0) return;
  // Both lists get the accounts, but the last argument is 0 for the shown list and 1 for the
  // hidden one: 2301 gives the orders 0 and the trades 1, and 2302 the reverse.
  m_orders.OnSetHoldInfo(holders.Data(), holders.Count(), orders ? 0 : 1);
  m_made.OnSetHoldInfo(holders.Data(), holders.Count(), orders ? 1 : 0);
}

void CZylListVip_Comb::Back() { ShowBackPanel(this, CombBackType); }

LRESULT CZylListVip_Comb::OnZylProcessor(UINT code, LPARAM param) {
  switch (code) {
    case kProcessorViewSettings: ApplySettings(); return 0;
    case kProcessorEscBack: Back(); return 1;
    default: {
      LRESULT handled = 0;
      // The casts give both pointers one type, without which the braced list would not compile.
      // The hidden list gets the code as well, and the answers are combined, so the result is
      // non-zero if either list returned non-zero.
      for (CZylList_Query* list : {static_cast<CZylList_Query*>(&m_orders), static_cast<CZylList_Query*>(&m_made)})
        if (list->GetSafeHwnd()) handled |= list->SendMessage(ordwin::kProcessorMessage, code, param);
      return handled;
    }
  }
}

BOOL CZylListVip_Comb::PreTranslateMessage(MSG* pMsg) {
  if (!IsEscapeDown(pMsg)) return CKestro_TradeWnd::PreTranslateMessage(pMsg);
  Back();
  return TRUE;
}

void CZylListVip_Comb::OnWindowPosChanged(WINDOWPOS* pos) {
  CKestro_TradeWnd::OnWindowPosChanged(pos);
  // The hidden list is sized too, so it already fits when a change of mode shows it.
  FillClient(*this, m_made);
  FillClient(*this, m_orders);
}

// ---- Credit contracts --------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CZylListVIP_CreditOrdBarg, CKestro_TradeWnd)
BEGIN_MESSAGE_MAP(CZylListVIP_CreditOrdBarg, CKestro_TradeWnd)
ON_WM_CREATE()
ON_WM_WINDOWPOSCHANGED()
END_MESSAGE_MAP()

CZylListVIP_CreditOrdBarg::CZylListVIP_CreditOrdBarg() { ApplyAppearance(m_list); }

int CZylListVIP_CreditOrdBarg::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CKestro_TradeWnd::OnCreate(lpCreateStruct) == -1) return -1;
  RegisterKey(*this, kKeySpace, ordwin::kProcessorSelect, kSelectText);
  m_list.Create("信用合约", this, kListId, kChildRect);
  return 0;
}

void CZylListVIP_CreditOrdBarg::ResetFromSession() {
  const SessionOf at(this);
  // The only window here that takes the credit accounts; the others ask for the non-credit ones.
  if (at) HandSessionAccounts(m_list, at, HolderFilter::kCreditOnly, 1);
}

LRESULT CZylListVIP_CreditOrdBarg::OnZylProcessor(UINT code, LPARAM param) {
  // Has no cases of its own, so settings and back codes also go straight to the child list.
  return m_list.GetSafeHwnd() ? m_list.SendMessage(ordwin::kProcessorMessage, code, param) : 0;
}

void CZylListVIP_CreditOrdBarg::OnWindowPosChanged(WINDOWPOS* pos) {
  CKestro_TradeWnd::OnWindowPosChanged(pos);
  FillClient(*this, m_list);
}

// ---- The function view's side ------------------------------------------------------------------------------

namespace kestro {

void PrepareOrderWnd(CWnd& window, const CZylWnd_TreeGroup& session) {
  const int function = session.m_nFunctionCode;
  if (auto* buySale = dynamic_cast<CZylWnd_BuySale*>(&window)) {
    // Set on every call, so a form used with 7 or 8 before goes back to 0 for another function.
    buySale->Form().m_bMarketPrice = function == 7 || function == 8 ? 1 : 0;
    return;
  }
  auto* host = dynamic_cast<CKestro_ListHostWnd*>(&window);
  // The window may be a host, in which case the list to prepare is the view inside it. If the
  // casts fail, list is null and both branches below are skipped.
  CWnd* list = host ? host->GetZylWndView() : nullptr;
  if (auto* orders = dynamic_cast<CZylList_OrderQue*>(list)) {
    // A result of 0 means the function has no entry, and the list keeps its present field set;
    // function 11 selects 1024.
    if (const int set = FieldSetFor(kOrderFieldSets, function)) orders->SetFieldAndDataBuff(set);
  } else if (auto* history = dynamic_cast<CZylListVip_Normal*>(list)) {
    if (const int set = FieldSetFor(kHistoryFieldSets, function)) history->SetFieldAndDataBuff(set);
  }
}

void RegisterOrderWndTemplates(CKestro_FunView& view) {
  struct Row {
    int number;
    const char* name;
    CRuntimeClass* windowClass;
    int wndType;
    CRuntimeClass* listClass;
  };
  // Rows with a list class use the common host, which holds that list as its view; rows with
  // nullptr name windows that bring their own content. The classes are passed as runtime classes,
  // so a new one needs DECLARE_DYNCREATE and IMPLEMENT_DYNCREATE to be created from its entry.
  const Row rows[] = {
      {23, "BuySale", RUNTIME_CLASS(CZylWnd_BuySale), 20, nullptr},
      {24, "List_Order", RUNTIME_CLASS(CKestro_ListHostWnd), 6, RUNTIME_CLASS(CZylList_OrderQue)},
      {25, "List_Made", RUNTIME_CLASS(CKestro_ListHostWnd), 7, RUNTIME_CLASS(CZylListVip_Made)},
      {26, "List_HoldStock", RUNTIME_CLASS(CKestro_ListHostWnd), 5, RUNTIME_CLASS(CZylListVip_HoldStock)},
      {28, "List_Normal", RUNTIME_CLASS(CKestro_ListHostWnd), 8, RUNTIME_CLASS(CZylListVip_Normal)},
      {32, "ListCombo", RUNTIME_CLASS(CZylListVip_Comb), 71, nullptr},
      {36, "ZZCX", RUNTIME_CLASS(CZylListVip_BankZZ), 41, nullptr},
      {46, "ETFCAL", RUNTIME_CLASS(CZylListVIP_CreditOrdBarg), 83, nullptr},
  };
  for (const Row& row : rows)
    view.AddZylWndTemplate(row.number, row.name, row.windowClass, row.wndType, 0, "", nullptr, row.listClass);
}

}  // namespace kestro
