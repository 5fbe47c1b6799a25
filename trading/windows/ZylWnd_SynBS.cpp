#include "windows/ZylWnd_SynBS.h"

#include <algorithm>
#include <cstring>

#include "ordwin/OrderEntry.h"
#include "road/KestroFunView.h"
#include "road/OrderSteps.h"
#include "session/ZylWnd_TreeGroup.h"
#include "settings/KestroSettings.h"
#include "views/FrameLink.h"
#include "win/textfield.h"
#include "zylfc/ZylDraw.h"
#include "zylfc/ZylResource.h"

using namespace kestro;

namespace {

constexpr int kProcessorViewSettings = 21029;
constexpr int kProcessorEscBack = 32212;
constexpr int kProcessorSwitchForm = 32336;
constexpr int kProcessorRefreshKey = 32773;
constexpr UINT kKeyEscape = 27;
constexpr UINT kAcceleratorFlags = 0x8000;
constexpr LPARAM kKeyRepeatBit = 0x40000000;
constexpr char kExitText[] = "退出";
constexpr char kLinkageText[] = "买卖代码联动";
constexpr int kWndTypeMainPanel = 3;
const CRect kChildRect(10, 10, 10, 10);

// Layout (client rectangle L, T, W, H).
constexpr int kFormWidth = 250;
constexpr int kFormHeight = 260;
constexpr int kSellFormLeft = 440;
const CRect kLinkageRect(275, 2, 410, 24);
constexpr int kStripTop = 265;
constexpr int kStripHeight = 26;
constexpr int kListsTop = 291;
constexpr int kBoardLeft = 245;
constexpr int kBoardTop = 25;
constexpr int kBoardWidth = 186;
constexpr int kBoardHeight = 236;
constexpr int kGradientHeight = 269;

bool Shown(const CWnd& window) { return window.GetSafeHwnd() && (window.GetStyle() & WS_VISIBLE); }

bool Within(const CWnd& window, HWND hwnd) {
  const HWND self = window.GetSafeHwnd();
  return self && (hwnd == self || ::IsChild(self, hwnd));
}

bool SameFundAccount(const tagAns_Fun1020_Ext* a, const tagAns_Fun1020_Ext* b) {
  return a && b && win::FieldText(a->szFundAccount) == win::FieldText(b->szFundAccount);
}

}  // namespace

IMPLEMENT_DYNCREATE(CZylWnd_SynBS, CKestro_TradeWnd)

BEGIN_MESSAGE_MAP(CZylWnd_SynBS, CKestro_TradeWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_WINDOWPOSCHANGED()
ON_WM_SETFOCUS()
ON_BN_CLICKED(CZylWnd_SynBS::kLinkageId, &CZylWnd_SynBS::OnLinkageClicked)
ON_MESSAGE(ordwin::kQuotePickMessage, &CZylWnd_SynBS::OnQuotePick)
ON_MESSAGE(ordwin::kProcessorMessage, &CZylWnd_SynBS::OnProcessorMessage)
END_MESSAGE_MAP()

CZylWnd_SynBS::CZylWnd_SynBS() {
  m_buy.m_cSide = 'B';
  m_sell.m_cSide = 'S';
  m_lists.SetUp(m_saved);
  ApplySettings();
}

CZylWnd_SynBS::~CZylWnd_SynBS() = default;

void CZylWnd_SynBS::ApplySettings() {
  const KestroSettings& settings = CurrentSettings();
  m_lists.ApplySettings();
  m_buy.m_clrValue = settings.m_clrTitleBuy;
  m_sell.m_clrValue = settings.m_clrTitleSell;
  for (CZylWnd_CreateBS* form : {&m_buy, &m_sell}) {
    form->m_nSplitMode = settings.m_nSplitMode;
    form->m_nSplitQuantity = settings.m_nSplitQuantity;
  }
}

int CZylWnd_SynBS::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CKestro_TradeWnd::OnCreate(lpCreateStruct) == -1) return -1;
  m_saved.Register(*this, 4);
  m_buy.Create("买入委托", this, kBuyFormId, kChildRect);
  m_sell.Create("卖出委托", this, kSellFormId, kChildRect);
  RegisterAccelerator(kKeyEscape, kAcceleratorFlags, kProcessorEscBack, 0, 0, "", kExitText, 0);
  m_tabs.Create(this, kTabId, kChildRect);
  m_lists.Create(*this, kHoldingsId, kMadeId, kOrdersId, kBoardId, kChartId);
  m_linkage.Create(kLinkageText, WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, kLinkageRect, this, kLinkageId);
  m_linkage.SetCheck(m_bCodeLinkage ? BST_CHECKED : BST_UNCHECKED);
  return 0;
}

void CZylWnd_SynBS::ReadSavedData() {
  if (m_bSavedDataRead) return;
  m_bSavedDataRead = true;
  ReadRegistSaveDataFromFrame(*this, kSaveKind);
  m_saved.ApplyToLists();
}

void CZylWnd_SynBS::OnDestroy() {
  OnBeforeSaveRegistSaveData();
  CKestro_TradeWnd::OnDestroy();
}

void CZylWnd_SynBS::OnBeforeSaveRegistSaveData() {
  StoreForm(m_buy, kBuySlot);
  StoreForm(m_sell, kSellSlot);
  if (!m_bSavedDataRead) return;
  m_saved.CollectFromLists();
  SaveRegistSaveDataToFrame(*this, kSaveKind);
}

void CZylWnd_SynBS::StoreForm(CZylWnd_CreateBS& form, int slot) {
  CZylWnd_TreeGroup* session = GetCurSession();
  if (!session || !form.GetSafeHwnd()) return;
  form.UpdateData(TRUE);
  tagFormState state{};
  std::memcpy(state.szCode, form.m_szCode, sizeof state.szCode);
  std::memcpy(state.szText2, form.m_szText2, sizeof state.szText2);
  state.szText2[sizeof state.szText2 - 1] = '\0';
  state.nAccountIndex = form.m_nAccountIndex;
  state.nPriceSource = form.m_nPriceSource;
  state.nQuantity = form.m_nQuantity;
  state.dPrice = form.m_dPrice;
  WriteFormState(*session, slot, state);
}

void CZylWnd_SynBS::RestoreForm(CZylWnd_CreateBS& form, int slot) {
  const tagFormState state = ReadFormState(*GetCurSession(), slot);
  form.SetCode(win::FieldText(state.szCode).c_str());
  std::memcpy(form.m_szText2, state.szText2, sizeof form.m_szText2);
  form.m_szText2[sizeof form.m_szText2 - 1] = '\0';
  if (form.Holders().At(state.nAccountIndex)) form.m_nAccountIndex = state.nAccountIndex;
  form.m_nPriceSource = state.nPriceSource;
  const int quantity = state.nQuantity;  // packed fields, read by value
  const double price = state.dPrice;
  form.m_nQuantity = std::max(0, quantity);
  form.m_dPrice = std::max(0.0, price);
  form.UpdateData(FALSE);
}

void CZylWnd_SynBS::ResetFromSession() {
  CKestro_FunView* view = GetFunView();
  CZylWnd_TreeGroup* session = GetCurSession();
  if (!view || !session) return;
  ReadSavedData();
  const HWND owner = view->GetSafeHwnd();
  m_buy.SetOwnerWnd(owner);
  m_sell.SetOwnerWnd(owner);
  m_lists.SetOwner(owner);

  const HolderHandOver kept(*session, HolderFilter::kNonCredit, false);
  for (CZylWnd_CreateBS* form : {&m_buy, &m_sell}) {
    form->CreateControl(form == &m_buy ? 'B' : 'S', 1);
    form->ResetCtrlPos();
    if (kept.Count() > 0) form->OnSetStockHoldInfo(kept.Data(), kept.Count());
  }
  RestoreForm(m_buy, kBuySlot);
  RestoreForm(m_sell, kSellSlot);
  GiveListsAccount(kept.Count() > 0 ? m_buy.CurrentAccount() : nullptr);
  m_made.SetFieldAndDataBuff();
  m_orders.SetFieldAndDataBuff(tradectrl::kOrdersQuery);
  m_nActive = kBuy;
  m_buy.SetFocus();
}

void CZylWnd_SynBS::GiveListsAccount(const tagAns_Fun1020_Ext* account) {
  const int count = account ? 1 : 0;
  m_holdings.OnSetHoldInfo(account, count, 0, 0, 0);
  m_made.OnSetHoldInfo(account, count, 0, 0);
  m_orders.OnSetHoldInfo(account, count, 0, 0);
}

LRESULT CZylWnd_SynBS::OnProcessorMessage(WPARAM wParam, LPARAM lParam) {
  return OnZylProcessor(static_cast<UINT>(wParam), lParam);
}

LRESULT CZylWnd_SynBS::OnZylProcessor(UINT code, LPARAM param) {
  const int processor = static_cast<int>(code);
  if (processor >= ordwin::kProcessorFirstTab && processor < ordwin::kProcessorFirstTab + CZylDockViewTab::kTabCount) {
    ShowTab(processor - ordwin::kProcessorFirstTab);
    return 1;
  }
  switch (processor) {
    case kProcessorViewSettings: ApplySettings(); return 0;
    case kProcessorEscBack: Back(); return 1;
    case kProcessorSwitchForm: Activate(m_nActive == kBuy ? kSell : kBuy); return 1;
    case kProcessorRefreshKey:
    case ordwin::kProcessorRefresh: Refresh(); return 1;
    case ordwin::kProcessorStockChanged: OnStockChanged(); return 1;
    case ordwin::kProcessorHoldingsDoubleClick: OnHoldingsDoubleClick(); return 1;
    case ordwin::kProcessorAnswer: {
      LRESULT handled = 0;
      OnAnswer(code, param, &handled);
      return handled;
    }
    default: return CKestro_TradeWnd::OnZylProcessor(code, param);
  }
}

void CZylWnd_SynBS::OnAnswer(UINT code, LPARAM param, LRESULT* handled) {
  const int accepted = m_buy.m_nAccepted + m_sell.m_nAccepted;
  *handled = m_buy.OnZylProcessor(code, param) | m_sell.OnZylProcessor(code, param);
  CZylWnd_TreeGroup* session = GetCurSession();
  if (session && m_buy.m_nAccepted + m_sell.m_nAccepted != accepted) MarkQueriesStale(*session);
  *handled |= m_lists.PassAnswer(code, param);
}

void CZylWnd_SynBS::Activate(int side) {
  m_nActive = side == kSell ? kSell : kBuy;
  CZylWnd_CreateBS& active = ActiveForm();
  active.SetFocusItem(active.GetFocusItem());
}

void CZylWnd_SynBS::OnLinkageClicked() { m_bCodeLinkage = m_linkage.GetCheck() == BST_CHECKED ? 1 : 0; }

void CZylWnd_SynBS::OnStockChanged() {
  CZylWnd_CreateBS& active = ActiveForm();
  m_lists.ShowStock(active.m_Quote, this);
  if (m_bCodeLinkage && active.m_bQuoteValid) OtherForm().OnSetCode(&active.m_Quote, active.m_nAccountIndex);
  active.SetFocusItem(active.GetFocusItem());
}

LRESULT CZylWnd_SynBS::OnQuotePick(WPARAM wParam, LPARAM lParam) {
  const auto* quote = reinterpret_cast<const VandQuote*>(wParam);
  const int item = static_cast<int>(lParam);
  if (!quote || !IsPricedQuoteItem(item)) return 1;
  CZylWnd_CreateBS& active = ActiveForm();
  CZylWnd_CreateBS& other = OtherForm();
  active.UpdateData(TRUE);
  other.UpdateData(TRUE);
  active.m_Quote = *quote;
  // The other form keeps a quote of its own stock: a record of another one would stand for it.
  if (win::FieldText(other.m_szCode) == win::FieldText(quote->szCode)) other.m_Quote = *quote;
  active.m_nPriceSource = 0;
  active.m_dPrice = QuoteItemPrice(*quote, item);
  active.m_nPriceDecimals = std::clamp<int>(quote->cDecimals, 0, ordwin::kMaxPriceDecimals);
  active.UpdateData(FALSE);
  active.OnGetHoldInfo();
  active.SetFocusItem(CZylWnd_CreateBS::kItemPrice);
  active.m_bListPick = 0;
  other.m_bListPick = 0;
  return 1;
}

void CZylWnd_SynBS::Refresh() {
  for (CZylWnd_CreateBS* form : {&m_buy, &m_sell})
    if (form->GetSafeHwnd())
      form->PostMessage(ordwin::kProcessorMessage, static_cast<WPARAM>(ordwin::kProcessorRefresh), 0);
  CZylWnd_CreateBS& active = ActiveForm();
  const tagAns_Fun1020_Ext* account = active.Holders().Empty() ? nullptr : active.CurrentAccount();
  for (int index = 0; index < kestro::BuySaleLists::kCount; ++index) {
    CZylList_Query& list = *m_lists.At(index);
    if (!Shown(list)) continue;
    if (m_nActive == kSell && SameFundAccount(list.Accounts().At(0), account)) continue;
    m_lists.Requery(list, account);
  }
}

void CZylWnd_SynBS::ShowTab(int index) { m_lists.ShowTab(index); }

void CZylWnd_SynBS::OnHoldingsDoubleClick() {
  const BYTE* row = m_holdings.GetItemData(m_holdings.GetDataBufferRecord(m_holdings.GetCursorLine()));
  const auto* holding = reinterpret_cast<const tagAns_Fun1023*>(row);
  if (!holding) return;
  // The sell form orders for its own account of the holding's fund account and shareholder code.
  for (int index = 0; index < m_sell.Holders().Count(); ++index) {
    const tagAns_Fun1020_Ext& account = *m_sell.Holders().At(index);
    if (win::FieldText(account.szFundAccount) == win::FieldText(holding->szFundAccount) &&
        win::FieldText(account.szHolder) == win::FieldText(holding->szHolder))
      m_sell.m_nAccountIndex = index;
  }
  m_sell.SetCode(win::FieldText(holding->szStock).c_str());
  m_sell.m_bPreFilled = 1;
  Activate(kSell);
  m_sell.m_bListPick = 1;
  m_sell.UpdateData(FALSE);
  m_sell.RequestStockKiv();
  m_sell.OnRequeBSData();
  m_sell.SetFocusItem(m_sell.m_nEntryOrder ? CZylWnd_CreateBS::kItemPrice : CZylWnd_CreateBS::kItemQuantity);
  m_sell.m_bPreFilled = 0;
}

void CZylWnd_SynBS::Back() {
  CKestro_FunView* view = GetFunView();
  CZylWnd_TreeGroup* session = GetCurSession();
  if (view && session) ShowNextWnd(*view, *session, kWndTypeMainPanel);
}

BOOL CZylWnd_SynBS::PreTranslateMessage(MSG* pMsg) {
  const HWND self = GetSafeHwnd();
  if (pMsg->hwnd != self && !::IsChild(self, pMsg->hwnd)) return CKestro_TradeWnd::PreTranslateMessage(pMsg);
  if (pMsg->message == WM_LBUTTONDOWN) {
    if (Within(m_buy, pMsg->hwnd)) m_nActive = kBuy;
    if (Within(m_sell, pMsg->hwnd)) m_nActive = kSell;
    return CKestro_TradeWnd::PreTranslateMessage(pMsg);
  }
  if (pMsg->message != WM_KEYDOWN) return CKestro_TradeWnd::PreTranslateMessage(pMsg);
  switch (pMsg->wParam) {
    case VK_F10:
      if (!(pMsg->lParam & kKeyRepeatBit)) PostMessage(ordwin::kProcessorMessage, kProcessorSwitchForm, 0);
      return TRUE;
    case VK_F6:
    case VK_F7:
    case VK_F8: m_tabs.OnRepondKey(static_cast<UINT>(pMsg->wParam), 1); return TRUE;
    case VK_ESCAPE: PostMessage(ordwin::kProcessorMessage, kProcessorEscBack, 0); return TRUE;
    case VK_INSERT: Activate(m_nActive); return TRUE;
    case VK_TAB:
      if (m_lists.HasFocus())
        Activate(m_nActive);
      else
        m_lists.FocusFirstVisible();
      return TRUE;
    default: return CKestro_TradeWnd::PreTranslateMessage(pMsg);
  }
}

void CZylWnd_SynBS::OnWindowPosChanged(WINDOWPOS* pos) {
  CKestro_TradeWnd::OnWindowPosChanged(pos);
  LayOut();
}

void CZylWnd_SynBS::LayOut() {
  if (!m_buy.GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  const CPoint origin = client.TopLeft();
  m_buy.MoveWindow(CRect(origin, CSize(kFormWidth, kFormHeight)));
  m_sell.MoveWindow(CRect(origin + CPoint(kSellFormLeft, 0), CSize(kFormWidth, kFormHeight)));
  m_buy.ResetCtrlPos();
  m_sell.ResetCtrlPos();
  CRect linkage = kLinkageRect;
  linkage.OffsetRect(origin);
  m_linkage.MoveWindow(&linkage);
  const CRect lists(origin + CPoint(0, kListsTop), CSize(client.Width(), client.Height() - kListsTop));
  m_lists.Place(lists);
  m_board.MoveWindow(CRect(origin + CPoint(kBoardLeft, kBoardTop), CSize(kBoardWidth, kBoardHeight)));
  m_tabs.SetArrangement(CZylDockViewTab::kStacked,
                        CRect(origin + CPoint(0, kStripTop), CSize(client.Width(), kStripHeight)));
}

void CZylWnd_SynBS::OnSetFocus(CWnd*) { Activate(m_nActive); }

void CZylWnd_SynBS::OnDraw(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  client.bottom = std::min<int>(client.bottom, client.top + kGradientHeight);
  CZylDraw::draw_GradientFillNS(pDC, client, -1, CZylResource::GetFrameColor(kZylFrameGradient, 0),
                                CZylResource::GetFrameColor(kZylFrameGradient, 0));
}
