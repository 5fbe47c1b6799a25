/*
 * Joins two order forms in one window and directs stock display, quote picks and keys to the one
 * named by m_nActive. When the active form's stock changes, its quote and account index are passed
 * to the other form while linkage is checked. Set-up has a fixed order: create the controls, hand
 * over the accounts, then restore the stored entries, because a stored account index is checked
 * against those accounts. StoreForms writes the same entries back to the session's two slots.
 */
#include "windows/ZylWnd_SynBS.h"

#include <algorithm>
#include <cstring>

#include "ordwin/OrderEntry.h"
#include "session/ZylWnd_TreeGroup.h"
#include "settings/KestroSettings.h"
#include "views/FrameLink.h"
#include "win/textfield.h"
#include "windows/WindowKeys.h"
#include "windows/WindowLayout.h"
#include "zylfc/ZylDraw.h"
#include "zylfc/ZylResource.h"

using namespace kestro;

namespace {

constexpr int kProcessorSwitchForm = 32336;
// Bit 30 of a WM_KEYDOWN lParam is set when the key was already down, which marks an auto-repeat.
constexpr LPARAM kKeyRepeatBit = 0x40000000;
constexpr char kLinkageText[] = "买卖代码联动";

// Layout (client rectangle L, T, W, H).
constexpr int kSynFormWidth = 250;
constexpr int kFormHeight = 260;
constexpr int kSellFormLeft = 440;
const CRect kLinkageRect(275, 2, 410, 24);
constexpr int kStripTop = 265;
constexpr int kStripHeight = 26;
// The strip starts at 265 and is 26 high, so the lists begin right below it at 291.
constexpr int kSynListsTop = 291;
constexpr int kSynBoardLeft = 245;
constexpr int kSynBoardTop = 25;
constexpr int kGradientHeight = 269;

// True for the window itself and for descendants at any depth; a window not yet created contains
// nothing.
bool Within(const CWnd& window, HWND hwnd) {
  const HWND self = window.GetSafeHwnd();
  return self && (hwnd == self || ::IsChild(self, hwnd));
}

// Two missing accounts do not count as the same one.
bool BothSameFundAccount(const tagAns_Fun1020_Ext* a, const tagAns_Fun1020_Ext* b) {
  return a && b && win::FieldText(a->szFundAccount) == win::FieldText(b->szFundAccount);
}

}  // namespace

IMPLEMENT_DYNCREATE(CZylWnd_SynBS, CKestro_BuySaleListsWnd)

BEGIN_MESSAGE_MAP(CZylWnd_SynBS, CKestro_BuySaleListsWnd)
ON_WM_CREATE()
ON_WM_SETFOCUS()
ON_BN_CLICKED(CZylWnd_SynBS::kLinkageId, &CZylWnd_SynBS::OnLinkageClicked)
ON_MESSAGE(ordwin::kQuotePickMessage, &CZylWnd_SynBS::OnQuotePick)
END_MESSAGE_MAP()

CZylWnd_SynBS::CZylWnd_SynBS() : CKestro_BuySaleListsWnd({&m_buy, &m_sell}) {
  // The base class received the forms' addresses before the forms were constructed, so their sides
  // can be set only here, in the body.
  m_buy.m_cSide = 'B';
  m_sell.m_cSide = 'S';
  ApplySettings();
}

CZylWnd_SynBS::~CZylWnd_SynBS() = default;

// On the forms this sets plain fields only, which lets the constructor call it before any window
// exists.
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
  if (CKestro_BuySaleListsWnd::OnCreate(lpCreateStruct) == -1) return -1;
  m_saved.Register(*this, 4);
  // The children start in a common rectangle; LayOut gives them their real places.
  m_buy.Create("买入委托", this, kBuyFormId, kChildRect);
  m_sell.Create("卖出委托", this, kSellFormId, kChildRect);
  RegisterEscAccelerator();
  m_tabs.Create(this, kTabId, kChildRect);
  m_lists.Create(*this, kHoldingsId, kMadeId, kOrdersId, kBoardId, kChartId);
  m_linkage.Create(kLinkageText, WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, kLinkageRect, this, kLinkageId);
  m_linkage.SetCheck(m_bCodeLinkage ? BST_CHECKED : BST_UNCHECKED);
  return 0;
}

void CZylWnd_SynBS::StoreForms() {
  StoreForm(m_buy, kBuySlot);
  StoreForm(m_sell, kSellSlot);
}

void CZylWnd_SynBS::StoreForm(CZylWnd_CreateBS& form, int slot) {
  CZylWnd_TreeGroup* session = GetCurSession();
  if (!session || !form.GetSafeHwnd()) return;
  // Takes what is typed but not yet in the fields; without it the slot would get older values.
  form.UpdateData(TRUE);
  tagFormState state{};
  std::memcpy(state.szCode, form.m_szCode, sizeof state.szCode);
  std::memcpy(state.szText2, form.m_szText2, sizeof state.szText2);
  // The stored text always ends within its field, so it holds at most one character less than the
  // field's size.
  state.szText2[sizeof state.szText2 - 1] = '\0';
  state.nAccountIndex = form.m_nAccountIndex;
  state.nPriceSource = form.m_nPriceSource;
  state.nQuantity = form.m_nQuantity;
  state.dPrice = form.m_dPrice;
  WriteFormState(*session, slot, state);
}

// Needs a current session, which ResetFromSession has checked before calling.
void CZylWnd_SynBS::RestoreForm(CZylWnd_CreateBS& form, int slot) {
  const tagFormState state = ReadFormState(*GetCurSession(), slot);
  form.SetCode(win::FieldText(state.szCode).c_str());
  std::memcpy(form.m_szText2, state.szText2, sizeof form.m_szText2);
  form.m_szText2[sizeof form.m_szText2 - 1] = '\0';
  // An index stored under a longer account list, say 3 when only two accounts are left, is ignored
  // and the form keeps its present account.
  if (form.Holders().At(state.nAccountIndex)) form.m_nAccountIndex = state.nAccountIndex;
  form.m_nPriceSource = state.nPriceSource;
  const int quantity = state.nQuantity;  // packed fields, read by value
  const double price = state.dPrice;
  // Negative stored values become 0, so -100 shares restore as 0. The local copies are needed
  // because std::max takes references, which should not bind to packed fields.
  form.m_nQuantity = std::max(0, quantity);
  form.m_dPrice = std::max(0.0, price);
  form.UpdateData(FALSE);
}

void CZylWnd_SynBS::ResetFromSession() {
  CZylWnd_TreeGroup* session = PrepareSetUp();
  if (!session) return;
  const HolderHandOver kept(*session, HolderFilter::kNonCredit, false);
  for (CZylWnd_CreateBS* form : {&m_buy, &m_sell}) {
    form->CreateControl(form == &m_buy ? 'B' : 'S', 1);
    form->ResetCtrlPos();
    if (kept.Count() > 0) form->OnSetStockHoldInfo(kept.Data(), kept.Count());
  }
  RestoreForm(m_buy, kBuySlot);
  RestoreForm(m_sell, kSellSlot);
  // The lists follow the buy form, since it becomes the active one below; with no accounts they
  // get none.
  m_lists.GiveAccount(kept.Count() > 0 ? m_buy.CurrentAccount() : nullptr, 0);
  m_nActive = kBuy;
  m_buy.SetFocus();
}

LRESULT CZylWnd_SynBS::OnZylProcessor(UINT code, LPARAM param) {
  if (static_cast<int>(code) != kProcessorSwitchForm) return CKestro_BuySaleListsWnd::OnZylProcessor(code, param);
  // Reached through the message that PreTranslateMessage posts for F10; the return value 1 marks
  // the code as handled.
  Activate(m_nActive == kBuy ? kSell : kBuy);
  return 1;
}

void CZylWnd_SynBS::Activate(int side) {
  // Every value other than kSell selects the buy form, so m_nActive holds only the two sides.
  m_nActive = side == kSell ? kSell : kBuy;
  CZylWnd_CreateBS& active = ActiveForm();
  active.SetFocusItem(active.GetFocusItem());
}

void CZylWnd_SynBS::OnLinkageClicked() { m_bCodeLinkage = m_linkage.GetCheck() == BST_CHECKED ? 1 : 0; }

void CZylWnd_SynBS::OnStockChanged() {
  ShowStock();
  CZylWnd_CreateBS& active = ActiveForm();
  // Nothing is handed over without a valid quote, as the other form is set from the quote record
  // and not from the typed code.
  if (m_bCodeLinkage && active.m_bQuoteValid) OtherForm().OnSetCode(&active.m_Quote, active.m_nAccountIndex);
  active.SetFocusItem(active.GetFocusItem());
}

LRESULT CZylWnd_SynBS::OnQuotePick(WPARAM wParam, LPARAM lParam) {
  const auto* quote = reinterpret_cast<const VandQuote*>(wParam);
  const int item = static_cast<int>(lParam);
  // A pick of an item that carries no price ends here, before either form is touched.
  if (!quote || !IsPricedQuoteItem(item)) return 1;
  CZylWnd_CreateBS& active = ActiveForm();
  CZylWnd_CreateBS& other = OtherForm();
  // Typed entries are taken first, because the UpdateData(FALSE) below would otherwise write the
  // older field values over them.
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

// With the sell form active a list already on its fund account is left alone.
void CZylWnd_SynBS::RefreshList(CZylList_Query& list, const tagAns_Fun1020_Ext* account) {
  if (m_nActive == kSell && BothSameFundAccount(list.Accounts().At(0), account)) return;
  m_lists.Requery(list, account);
}

void CZylWnd_SynBS::OnHoldingsDoubleClick() {
  const BYTE* row = m_holdings.GetItemData(m_holdings.GetDataBufferRecord(m_holdings.GetCursorLine()));
  const auto* holding = reinterpret_cast<const tagAns_Fun1023*>(row);
  // The cursor may stand on a line without a record, and then nothing is sold.
  if (!holding) return;
  // The sell form orders for its own account of the holding's fund account and shareholder code.
  for (int index = 0; index < m_sell.Holders().Count(); ++index) {
    const tagAns_Fun1020_Ext& account = *m_sell.Holders().At(index);
    // Both fields must agree. The last match wins, and with no match the form keeps the account it
    // had.
    if (win::FieldText(account.szFundAccount) == win::FieldText(holding->szFundAccount) &&
        win::FieldText(account.szHolder) == win::FieldText(holding->szHolder))
      m_sell.m_nAccountIndex = index;
  }
  m_sell.SetCode(win::FieldText(holding->szStock).c_str());
  // Set for the duration of the fill and cleared on the last line, so an early return added in
  // between would leave it on.
  m_sell.m_bPreFilled = 1;
  Activate(kSell);
  m_sell.m_bListPick = 1;
  m_sell.UpdateData(FALSE);
  m_sell.RequestStockKiv();
  m_sell.OnRequeBSData();
  // The focus goes to the first entry still to be made, price or quantity, as m_nEntryOrder says.
  m_sell.SetFocusItem(m_sell.m_nEntryOrder ? CZylWnd_CreateBS::kItemPrice : CZylWnd_CreateBS::kItemQuantity);
  m_sell.m_bPreFilled = 0;
}

BOOL CZylWnd_SynBS::PreTranslateMessage(MSG* pMsg) {
  const HWND self = GetSafeHwnd();
  if (pMsg->hwnd != self && !::IsChild(self, pMsg->hwnd)) return CKestro_BuySaleListsWnd::PreTranslateMessage(pMsg);
  if (pMsg->message == WM_LBUTTONDOWN) {
    // Only the side is changed, not the focus as Activate would, so the click itself still decides
    // which entry gets it. A click outside both forms keeps the side.
    if (Within(m_buy, pMsg->hwnd)) m_nActive = kBuy;
    if (Within(m_sell, pMsg->hwnd)) m_nActive = kSell;
    return CKestro_BuySaleListsWnd::PreTranslateMessage(pMsg);
  }
  if (pMsg->message != WM_KEYDOWN) return CKestro_BuySaleListsWnd::PreTranslateMessage(pMsg);
  if (pMsg->wParam == VK_F10) {
    // Holding F10 down switches once: repeats are swallowed without a post. Posting puts the
    // switch after this key message.
    if (!(pMsg->lParam & kKeyRepeatBit)) PostMessage(ordwin::kProcessorMessage, kProcessorSwitchForm, 0);
    return TRUE;
  }
  return TakeKey(pMsg->wParam) ? TRUE : CKestro_BuySaleListsWnd::PreTranslateMessage(pMsg);
}

void CZylWnd_SynBS::LayOut() {
  // A layout can be asked for before OnCreate has made the forms.
  if (!m_buy.GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  const CPoint origin = client.TopLeft();
  m_buy.MoveWindow(CRect(origin, CSize(kSynFormWidth, kFormHeight)));
  m_sell.MoveWindow(CRect(origin + CPoint(kSellFormLeft, 0), CSize(kSynFormWidth, kFormHeight)));
  m_buy.ResetCtrlPos();
  m_sell.ResetCtrlPos();
  CRect linkage = kLinkageRect;
  linkage.OffsetRect(origin);
  m_linkage.MoveWindow(&linkage);
  // The lists take the rest of the height: 409 of a client 700 high.
  const CRect lists(origin + CPoint(0, kSynListsTop), CSize(client.Width(), client.Height() - kSynListsTop));
  m_lists.Place(lists);
  m_board.MoveWindow(CRect(origin + CPoint(kSynBoardLeft, kSynBoardTop), CSize(kBoardWidth, kBoardHeight)));
  m_tabs.SetArrangement(CZylDockViewTab::kStacked,
                        CRect(origin + CPoint(0, kStripTop), CSize(client.Width(), kStripHeight)));
}

// The window keeps no focus for itself but passes it to the active form's current entry.
void CZylWnd_SynBS::OnSetFocus(CWnd*) { Activate(m_nActive); }

void CZylWnd_SynBS::OnDraw(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  // In a window lower than the band, the fill stops at the client's bottom edge.
  client.bottom = std::min<int>(client.bottom, client.top + kGradientHeight);
  CZylDraw::draw_GradientFillNS(pDC, client, -1, CZylResource::GetFrameColor(kZylFrameGradient, 0),
                                CZylResource::GetFrameColor(kZylFrameGradient, 0));
}
