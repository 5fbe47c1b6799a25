/*
 * Runs an order form for one stock: a complete code is looked up as a quote, the quote selects the
 * account of its board and supplies a price, and a request for that account brings back what can
 * be bought or sold. The button or Enter checks the entries, plans the orders, asks for
 * confirmation and sends the parts through m_run one at a time, each further part following an
 * accepted answer. Answers posted to the window and commands from outside both end in
 * OnZylProcessor. One timer watches the time-outs of m_road and m_run together. While m_bFilling
 * is set, the change handlers ignore what the form writes into its own controls.
 */
#include "ordwin/ZylWnd_CreateBS.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "FormTexts.h"
#include "ordwin/OrderEntry.h"
#include "ordwin/ServerFigures.h"
#include "win/clock.h"
#include "win/textfield.h"
#include "zylfc/ZylResource.h"

using namespace ordwin;

namespace {

// Both the typing limit of the code entry and the exact length that starts a lookup or lets an
// order through.
constexpr int kCodeLength = 6;
constexpr int kLot = 100;
constexpr int kRowHeight = 24;
constexpr int kLabelWidth = 72;
constexpr int kEntryWidth = 120;
constexpr int kEntryHeight = 20;
constexpr int kMargin = 8;
// The height given to a combo box at creation includes its drop-down list, so this is far more
// than kEntryHeight.
constexpr int kAccountListHeight = 120;
constexpr COLORREF kFormBackground = RGB(240, 240, 232);
constexpr COLORREF kTextColor = RGB(0, 0, 0);

constexpr char kOrderText[] = "下单";
constexpr char kCodeLabel[] = "证券代码:";
constexpr char kBuyPriceLabel[] = "买入价格:";
constexpr char kBuyQuantityLabel[] = "买入数量:";
constexpr char kSellPriceLabel[] = "卖出价格:";
constexpr char kSellQuantityLabel[] = "卖出数量:";
constexpr char kCaption[] = "委托确认";
constexpr char kConfirmFormat[] = "%s %s %s\n账号: %s\n价格: %s  数量: %d\n确认下单吗?";
constexpr char kPlacedFormat[] = "委托请求已发，合同号:%s";
constexpr char kBadCodeText[] = "请输入正确的证券代码";
constexpr char kUnknownStockText[] = "证券代码不存在";
constexpr char kBadPriceText[] = "委托价格无效";
constexpr char kBadQuantityText[] = "委托数量无效";
constexpr char kAvailableBuyFormat[] = "可用资金:%s  最大可买:%s";
constexpr char kAvailableSellFormat[] = "可卖数量:%s";
constexpr char kQuoteFormat[] = "%s  最新:%.3f";

// The buffer has one byte more than the text because GetWindowText also writes a terminating null;
// resizing to the returned count drops it again. An empty entry gives an empty string.
std::string EntryText(const CWnd& entry) {
  std::string text(static_cast<std::size_t>(entry.GetWindowTextLength()) + 1, '\0');
  text.resize(static_cast<std::size_t>(entry.GetWindowText(text.data(), static_cast<int>(text.size()))));
  return text;
}

// Any side other than 'S' counts as a buy, here and in everything that asks.
bool IsSell(char side) { return side == 'S'; }

// Packs the local time into decimal digits as HHMMSS: 14:05:09 becomes 140509.
int OrderTimeNow() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return now.wHour * 10000 + now.wMinute * 100 + now.wSecond;
}

}  // namespace

IMPLEMENT_DYNCREATE(CZylWnd_CreateBS, CWnd)

BEGIN_MESSAGE_MAP(CZylWnd_CreateBS, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_TIMER()
ON_EN_CHANGE(CZylWnd_CreateBS::kCodeId, &CZylWnd_CreateBS::OnCodeChanged)
ON_CBN_SELCHANGE(CZylWnd_CreateBS::kAccountId, &CZylWnd_CreateBS::OnAccountChanged)
ON_BN_CLICKED(CZylWnd_CreateBS::kOrderButtonId, &CZylWnd_CreateBS::OnOrderButton)
ON_EN_SETFOCUS(CZylWnd_CreateBS::kCodeId, &CZylWnd_CreateBS::OnCodeFocused)
ON_EN_SETFOCUS(CZylWnd_CreateBS::kPriceId, &CZylWnd_CreateBS::OnPriceFocused)
ON_EN_SETFOCUS(CZylWnd_CreateBS::kQuantityId, &CZylWnd_CreateBS::OnQuantityFocused)
ON_CBN_SETFOCUS(CZylWnd_CreateBS::kAccountId, &CZylWnd_CreateBS::OnAccountFocused)
ON_MESSAGE(kProcessorMessage, &CZylWnd_CreateBS::OnProcessorMessage)
ON_MESSAGE(tradectrl::kAnswerMessage, &CZylWnd_CreateBS::OnMsgUserDataRespone)
END_MESSAGE_MAP()

CZylWnd_CreateBS::CZylWnd_CreateBS() {
  // Buy labels with the price first stand until CreateControl or SetEntryLabels replaces them.
  m_strLabels[0] = kBuyPriceLabel;
  m_strLabels[1] = kBuyQuantityLabel;
}

CZylWnd_CreateBS::~CZylWnd_CreateBS() = default;

// With no class name, MFC registers a default window class. WS_CLIPCHILDREN keeps the full
// background fill in OnPaint from painting over the child controls.
BOOL CZylWnd_CreateBS::Create(LPCSTR title, CWnd* parent, UINT id, const RECT& rect, DWORD style) {
  return CWnd::Create(nullptr, title ? title : "", style | WS_CLIPCHILDREN, rect, parent, id);
}

// The children get just a size here; ResetCtrlPos places them, and has to run after they exist
// because it returns early without the code entry's window. Returning 0 lets the window creation
// go on.
int CZylWnd_CreateBS::OnCreate(LPCREATESTRUCT) {
  const CRect entry(0, 0, kEntryWidth, kEntryHeight);
  m_editCode.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, entry, this, kCodeId);
  m_editCode.LimitText(kCodeLength);
  m_comboAccount.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(0, 0, kEntryWidth, kAccountListHeight), this,
                        kAccountId);
  m_editPrice.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, entry, this, kPriceId);
  m_editQuantity.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, entry, this, kQuantityId);
  m_btnOrder.Create(kOrderText, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, entry, this, kOrderButtonId);
  ResetCtrlPos();
  return 0;
}

// The C++ object can outlive its window, so the timer and the account records are given up here
// and not left to the destructor.
void CZylWnd_CreateBS::OnDestroy() {
  KillTimer(kTimeOutTimer);
  m_holders.Clear();
  m_defHolders.Clear();
  CWnd::OnDestroy();
}

// A nonzero entryOrder puts the price above the quantity, zero the reverse. The labels change at
// once, while the entries themselves take their order from m_nEntryOrder when ResetCtrlPos next
// runs, as it does in OnCreate.
void CZylWnd_CreateBS::CreateControl(char side, int entryOrder) {
  m_cSide = side;
  m_nEntryOrder = entryOrder;
  const bool sell = IsSell(side);
  const char* price = sell ? kSellPriceLabel : kBuyPriceLabel;
  const char* quantity = sell ? kSellQuantityLabel : kBuyQuantityLabel;
  if (entryOrder) {
    SetEntryLabels(price, quantity);
  } else {
    SetEntryLabels(quantity, price);
  }
}

// May be called before the window exists. The labels are painted, not controls, so a repaint is
// enough to show new ones.
void CZylWnd_CreateBS::SetEntryLabels(LPCSTR first, LPCSTR second) {
  m_strLabels[0] = first;
  m_strLabels[1] = second;
  if (GetSafeHwnd()) Invalidate();
}

// Places the controls on a grid of rows. Rows 2 and 5 get no control because OnPaint writes the
// quote and the available figures there.
void CZylWnd_CreateBS::ResetCtrlPos() {
  if (!GetSafeHwnd() || !m_editCode.GetSafeHwnd()) return;
  const int x = kMargin + kLabelWidth;
  // Row 3, for example, starts at 8 + 3 * 24 = 80 and ends at 100, and runs from x 80 to 200.
  auto row = [&](int index) { return CRect(x, kMargin + index * kRowHeight, x + kEntryWidth, kMargin + index * kRowHeight + kEntryHeight); };
  m_editCode.MoveWindow(row(0));
  // The account list keeps the field height it gave itself: moved with its list's height, it would cover the
  // rows below.
  CRect account;
  m_comboAccount.GetWindowRect(&account);
  m_comboAccount.MoveWindow(CRect(row(1).TopLeft(), CSize(kEntryWidth, account.Height())));
  // This choice has to agree with the label order set in CreateControl, since OnPaint draws
  // m_strLabels[0] beside row 3 and m_strLabels[1] beside row 4.
  CEdit& first = m_nEntryOrder ? m_editPrice : m_editQuantity;
  CEdit& second = m_nEntryOrder ? m_editQuantity : m_editPrice;
  first.MoveWindow(row(3));
  second.MoveWindow(row(4));
  m_btnOrder.MoveWindow(row(6));
}

// Keeps the selected position if the new list still has it. Position 4 with three new records
// becomes 2, an empty list gives -1, and the next list that has records brings -1 back to 0.
void CZylWnd_CreateBS::OnSetStockHoldInfo(const tagAns_Fun1020_Ext* records, int count) {
  m_holders.Assign(records, count);
  m_nAccountIndex = m_holders.Empty() ? -1 : std::clamp(m_nAccountIndex, 0, m_holders.Count() - 1);
  FillAccountList();
}

void CZylWnd_CreateBS::OnSetDefHoldInfo(const tagAns_Fun1020_Ext* records, int count) {
  m_defHolders.Assign(records, count);
}

// Entries are added in the order of m_holders and the list is unsorted, so a list position is also
// an index into m_holders; OnAccountChanged depends on that. Selecting -1 leaves the box without a
// choice.
void CZylWnd_CreateBS::FillAccountList() {
  if (!m_comboAccount.GetSafeHwnd()) return;
  m_bFilling = true;
  m_comboAccount.ResetContent();
  for (int index = 0; index < m_holders.Count(); ++index) {
    const tagAns_Fun1020_Ext& holder = *m_holders.At(index);
    const std::string text = win::FieldText(holder.szHolder) + " " + win::FieldText(holder.szFundAccount);
    m_comboAccount.AddString(text.c_str());
  }
  m_comboAccount.SetCurSel(m_nAccountIndex);
  m_bFilling = false;
}

// Sets the code without a lookup; the caller decides what follows. A null code empties the entry.
void CZylWnd_CreateBS::SetCode(LPCSTR code) {
  std::memset(m_szCode, 0, sizeof m_szCode);
  win::CopyToField(m_szCode, code ? code : "");
  if (m_editCode.GetSafeHwnd()) {
    // SetWindowText makes the entry send its change notice before it returns, and without the flag
    // OnCodeChanged would start a lookup and notify the parent.
    m_bFilling = true;
    m_editCode.SetWindowText(win::FieldText(m_szCode).c_str());
    m_bFilling = false;
  }
}

void CZylWnd_CreateBS::OnCodeChanged() {
  if (m_bFilling) return;
  std::string text;
  text = EntryText(m_editCode);
  // Clearing the whole field first ensures that nothing of a longer earlier code remains, as the
  // requests copy the field as raw bytes.
  std::memset(m_szCode, 0, sizeof m_szCode);
  win::CopyToField(m_szCode, text.c_str());
  // The field follows every keystroke, but the lookup waits for the sixth character. Until then
  // the earlier quote stays in place, and EntriesRefusal turns down an order whose code differs
  // from it.
  if (static_cast<int>(text.size()) != kCodeLength) return;
  RequestStockKiv();
  if (CWnd* parent = GetParent())
    parent->SendMessage(kProcessorMessage, static_cast<WPARAM>(kProcessorStockChanged), 0);
}

// The position is taken over if m_holders has a record for it, otherwise the former account stays.
// The available figures are asked for again either way.
void CZylWnd_CreateBS::OnAccountChanged() {
  if (m_bFilling) return;
  const int selected = m_comboAccount.GetCurSel();
  if (m_holders.At(selected)) m_nAccountIndex = selected;
  OnRequeBSData();
}

// Fetches the quote for m_szCode and brings the account, the price and the available figures into
// line with it. Returns FALSE for an incomplete code or one without a quote.
BOOL CZylWnd_CreateBS::RequestStockKiv() {
  // Dropped before anything can fail, so an early return leaves no older quote marked as valid.
  m_bQuoteValid = 0;
  const std::string code = win::FieldText(m_szCode);
  if (code.size() != kCodeLength) return FALSE;
  VandQuote quote{};
  const LONG found = CZylDataChannelCtrl::GetResourceData("ZylVandData", kVandDataQuote,
                                                          reinterpret_cast<WPARAM>(code.c_str()), 0,
                                                          reinterpret_cast<char*>(&quote), sizeof quote, nullptr);
  // The old quote is emptied too, and the repaint removes its name and price from the form.
  if (found < 0) {
    m_Quote = VandQuote{};
    m_road.Status(kStatusFailed, kUnknownStockText);
    if (GetSafeHwnd()) Invalidate();
    return FALSE;
  }
  m_Quote = quote;
  // Has to be set before the calls below: GetBSPrice and OnRequeBSData both give up without a
  // valid quote.
  m_bQuoteValid = 1;
  // Limited because the value becomes the precision used for printing and parsing prices.
  m_nPriceDecimals = std::clamp<int>(m_Quote.cDecimals, 0, kMaxPriceDecimals);
  // The account is settled before OnRequeBSData, which asks on behalf of the current one.
  ChooseAccountOfBoard(tradectrl::QuoteBoard(m_Quote));
  // A price already held in m_dPrice survives a refresh. Init sets it back to zero, so the next
  // lookup fills in the quote's price again.
  if (m_dPrice == 0 && !m_bMarketPrice) GetBSPrice();
  OnRequeBSData();
  if (GetSafeHwnd()) Invalidate();
  return TRUE;
}

// Switches to a holder record on the quote's board under the same fund account. If the current
// record already fits or none is found, the selection stays as it is.
void CZylWnd_CreateBS::ChooseAccountOfBoard(int board) {
  const tagAns_Fun1020_Ext* current = CurrentAccount();
  if (!current || current->cBoard == board) return;
  for (int index = 0; index < m_holders.Count(); ++index) {
    const tagAns_Fun1020_Ext& holder = *m_holders.At(index);
    if (holder.cBoard != board ||
        std::strncmp(holder.szFundAccount, current->szFundAccount, sizeof holder.szFundAccount) != 0)
      continue;
    m_nAccountIndex = index;
    if (m_comboAccount.GetSafeHwnd()) m_comboAccount.SetCurSel(m_nAccountIndex);
    return;
  }
}

// A sell starts from the first bid and a buy from the first ask, the price the other side is
// offering.
double CZylWnd_CreateBS::QuotePrice() const {
  return m_Quote.dPrices[IsSell(m_cSide) ? tradectrl::kQuoteBid1 : tradectrl::kQuoteAsk1];
}

// UpdateData(FALSE) rewrites every entry, so the quantity and the code are also reset to the
// values held in the members.
BOOL CZylWnd_CreateBS::GetBSPrice() {
  if (!m_bQuoteValid) return FALSE;
  m_dPrice = QuotePrice();
  UpdateData(FALSE);
  return TRUE;
}

// Takes over a quote the caller already has, so nothing is looked up and the parent gets no
// notice. Unlike RequestStockKiv it always replaces the price and does not match the account to
// the board. A negative or unknown accountIndex keeps the current account.
void CZylWnd_CreateBS::OnSetCode(const VandQuote* quote, int accountIndex) {
  if (!quote) return;
  if (accountIndex >= 0 && m_holders.At(accountIndex)) m_nAccountIndex = accountIndex;
  m_Quote = *quote;
  m_bQuoteValid = 1;
  m_nPriceDecimals = std::clamp<int>(m_Quote.cDecimals, 0, kMaxPriceDecimals);
  SetCode(win::FieldText(m_Quote.szCode).c_str());
  GetBSPrice();
  OnRequeBSData();
  if (GetSafeHwnd()) Invalidate();
}

// Empties price and quantity and stops the run, but keeps the code and the account.
void CZylWnd_CreateBS::Init() {
  m_dPrice = 0;
  m_nQuantity = 0;
  m_run.Stop();
  UpdateData(FALSE);
  SetFocusItem(kItemCode);
}

// A zero wParam is ignored. Otherwise the answer takes the same path as one forwarded by the
// parent, with the request code in the high word of lParam.
LRESULT CZylWnd_CreateBS::OnMsgUserDataRespone(WPARAM wParam, LPARAM lParam) {
  if (wParam == 0) return 0;
  return OnZylProcessor(static_cast<UINT>(kProcessorAnswer), lParam);
}

// Asks what the current account can buy or sell of the quoted stock. The result arrives later,
// through OnZylProcessor and ReadAvailableAnswer.
BOOL CZylWnd_CreateBS::OnRequeBSData() {
  const tagAns_Fun1020_Ext* account = CurrentAccount();
  if (!account || !m_bQuoteValid) return FALSE;
  tagReq_Fun1015 request{};
  request.account = AccountBlock(*account);
  request.cBoard = static_cast<char>(tradectrl::QuoteBoard(m_Quote));
  std::memcpy(request.szHolder, account->szHolder, sizeof request.szHolder);
  std::memcpy(request.szStock, m_szCode, sizeof request.szStock);
  const bool sent = m_road.Send(*account, 0, tradectrl::kAvailable, &request, sizeof request);
  // The request holds the account's block, so the stack copy is wiped whether or not it was sent.
  WipeBytes(&request, sizeof request);
  // Setting a timer that is already running restarts it, so repeated requests still share one.
  if (sent) SetTimer(kTimeOutTimer, kTimeOutCheckMs);
  return sent;
}

// A sell uses the share count from the server, with a negative one shown as 0. A buy is worked out
// from the funds and m_dPrice, not from text still being typed. No value means the quantity is
// unknown, which OnPaint shows as kUnknownFigure.
std::optional<int> CZylWnd_CreateBS::AvailableQuantity() const {
  const int shares = m_Available.nShares;  // a packed record's field, read by value
  if (IsSell(m_cSide)) return std::max(0, shares);
  // Written as a negation so that a price that is not a number also gives 0.
  if (!(m_dPrice > 0)) return 0;
  const auto bought = UnitsBought(KnownFigure(m_Available.dAvailable), m_dPrice, kLot, INT32_MAX);
  if (!bought) return std::nullopt;
  return static_cast<int>(*bought);
}

void CZylWnd_CreateBS::OnGetHoldInfo() {
  if (GetSafeHwnd()) Invalidate();
}

// Hides the CWnd function of the same name. TRUE reads the entries into the members: a price or
// quantity that cannot be parsed leaves its member unchanged, while the code is copied as it
// stands. FALSE writes the members into the entries.
void CZylWnd_CreateBS::UpdateData(BOOL save) {
  if (!m_editPrice.GetSafeHwnd()) return;
  if (save) {
    std::string text;
    text = EntryText(m_editPrice);
    if (const auto price = ParsePrice(text, kMaxPriceDecimals))
      m_dPrice = static_cast<double>(*price) / kPriceScale;
    text = EntryText(m_editQuantity);
    if (const auto quantity = ParseQuantity(text)) m_nQuantity = *quantity;
    text = EntryText(m_editCode);
    std::memset(m_szCode, 0, sizeof m_szCode);
    win::CopyToField(m_szCode, text.c_str());
    return;
  }
  m_bFilling = true;
  char price[32] = "";
  // A price of zero shows as an empty entry. With two decimals, 12.5 shows as 12.50.
  if (m_dPrice > 0) std::snprintf(price, sizeof price, "%.*f", m_nPriceDecimals, m_dPrice);
  m_editPrice.SetWindowText(price);
  m_editQuantity.SetWindowText(m_nQuantity > 0 ? std::to_string(m_nQuantity).c_str() : "");
  m_editCode.SetWindowText(win::FieldText(m_szCode).c_str());
  if (m_comboAccount.GetSafeHwnd()) m_comboAccount.SetCurSel(m_nAccountIndex);
  m_bFilling = false;
}

// The array is indexed by the kItem constants, so its order must match theirs. Before the windows
// exist the item is just remembered.
void CZylWnd_CreateBS::SetFocusItem(int item) {
  CWnd* entries[] = {&m_editCode, &m_editPrice, &m_editQuantity, &m_comboAccount};
  if (item < 0 || item >= static_cast<int>(std::size(entries))) return;
  m_nFocusItem = item;
  if (entries[item]->GetSafeHwnd()) entries[item]->SetFocus();
}

void CZylWnd_CreateBS::OnCodeFocused() { m_nFocusItem = kItemCode; }
void CZylWnd_CreateBS::OnPriceFocused() { m_nFocusItem = kItemPrice; }
void CZylWnd_CreateBS::OnQuantityFocused() { m_nFocusItem = kItemQuantity; }
void CZylWnd_CreateBS::OnAccountFocused() { m_nFocusItem = kItemAccount; }

void CZylWnd_CreateBS::Refuse(LPCSTR text) {
  m_road.Status(kStatusFailed, text);
  CZylResource::ZylMessageBox(this, text, kCaption, MB_OK);
}

bool CZylWnd_CreateBS::CheckEntries(std::int32_t* price, std::int32_t* quantity) {
  const char* refusal = EntriesRefusal(price, quantity);
  if (refusal) Refuse(refusal);
  return refusal == nullptr;
}

// Returns the text of the first check that fails, or null when all pass. The two results are
// written in the passing case alone, so callers must not use them after a refusal.
const char* CZylWnd_CreateBS::EntriesRefusal(std::int32_t* price, std::int32_t* quantity) const {
  if (!CurrentAccount()) return kNoAccountText;
  const std::string code = EntryText(m_editCode);
  if (code.size() != kCodeLength) return kBadCodeText;
  // Ties the order to the quote on display: a code edited since the lookup is refused even if a
  // valid quote is still held.
  if (!m_bQuoteValid || win::FieldText(m_Quote.szCode) != code) return kUnknownStockText;
  const auto typedPrice = ParsePrice(EntryText(m_editPrice), m_nPriceDecimals);
  if (!typedPrice) return kBadPriceText;
  const auto typedQuantity = ParseQuantity(EntryText(m_editQuantity));
  if (!typedQuantity) return kBadQuantityText;
  *price = *typedPrice;
  *quantity = *typedQuantity;
  return nullptr;
}

// Needs a current account, which OnOrderCommand has checked. The price and quantity shown are the
// integers that went into the planned orders, not a fresh reading of the entries.
bool CZylWnd_CreateBS::Confirm(std::int32_t price, std::int32_t quantity) {
  const tagAns_Fun1020_Ext& account = *CurrentAccount();
  char question[320];
  std::snprintf(question, sizeof question, kConfirmFormat, IsSell(m_cSide) ? "卖出" : "买入",
                win::FieldText(m_Quote.szCode).c_str(), win::FieldText(m_Quote.szName).c_str(),
                win::FieldText(account.szHolder).c_str(), FormatPrice(price, m_nPriceDecimals).c_str(), quantity);
  return CZylResource::ZylMessageBox(this, question, kCaption, MB_YESNO) == IDYES;
}

// Returns the number of planned parts, or 0 if no run was begun. The parent is offered the order
// first, and a nonzero reply from it ends the matter here.
int CZylWnd_CreateBS::OnOrderCommand() {
  if (CWnd* parent = GetParent())
    if (parent->SendMessage(kProcessorMessage, static_cast<WPARAM>(kProcessorOrderCommand), 0)) return 0;
  // The order confirmed again while its question is up (Enter pressed twice) asks nothing.
  const std::optional<OrderRun::Question> asked = m_run.Ask();
  if (!asked) return 0;
  // A run with orders still on their way has to finish before another may start.
  if (m_run.IsBusy()) {
    Refuse(kOrderPendingText);
    return 0;
  }
  std::int32_t price = 0;
  std::int32_t quantity = 0;
  if (!CheckEntries(&price, &quantity)) return 0;
  const tagAns_Fun1020_Ext* account = CurrentAccount();
  if (!account) return 0;
  // Planned before the question: what goes out is what it asked, whatever changes while it is up.
  std::vector<RunOrder> planned = OrderParts(*account, price, quantity);
  if (!Confirm(price, quantity)) {
    // The planned orders carry account blocks, so they are overwritten before the vector frees
    // them.
    WipeBytes(planned.data(), planned.size() * sizeof(RunOrder));
    return 0;
  }
  // A run begun while the question was up, gone already or not, keeps this Yes from sending.
  if (!m_run.Begin(*asked, std::move(planned))) {
    Refuse(kOrderPendingText);
    return 0;
  }
  // Taken over once the run has begun, so a later UpdateData(FALSE) shows what was ordered.
  m_dPrice = static_cast<double>(price) / kPriceScale;
  m_nQuantity = quantity;
  // Counted before sending, so the result is the number planned even if the first hand-over stops
  // the run.
  const int parts = static_cast<int>(m_run.Orders().size());
  SendNextPart();
  return parts;
}

// Fills one order as a template and copies it for each part, changing just the quantity. The
// caller has to wipe the copies it does not use.
std::vector<RunOrder> CZylWnd_CreateBS::OrderParts(const tagAns_Fun1020_Ext& account, std::int32_t price,
                                                   std::int32_t quantity) const {
  RunOrder order;
  order.record.account = AccountBlock(account);
  order.record.cSide = order.record.cSideCopy = m_cSide;
  char time[16];
  std::snprintf(time, sizeof time, "%06d", OrderTimeNow());
  // The zero padding keeps early times at six digits: 09:05:07 is written as 090507.
  std::memcpy(order.record.szOrderTime, time, sizeof order.record.szOrderTime);
  order.record.cBoard = static_cast<char>(tradectrl::QuoteBoard(m_Quote));
  std::memcpy(order.record.szHolder, account.szHolder, sizeof order.record.szHolder);
  std::memcpy(order.record.szStock, m_szCode, sizeof order.record.szStock);
  order.record.nPrice = price;
  CompleteOrder(order.record);
  order.block = m_road.SendBlock(account, 0, OrderRequestCode(), sizeof order.record);
  // Without splitting, a part is the whole quantity and the loop runs once.
  const std::int32_t part = m_nSplitMode && m_nSplitQuantity > 0 ? m_nSplitQuantity : quantity;
  std::vector<RunOrder> parts;
  // A quantity of 2500 split by 1000 gives 1000, 1000 and 500; a split size above the quantity
  // gives a single order.
  for (std::int32_t rest = quantity; rest > 0; rest -= part) {
    order.record.nQuantity = std::min(part, rest);
    parts.push_back(order);
  }
  WipeBytes(&order, sizeof order);
  return parts;
}

// Does nothing if the run hands out no order. An order handed out without a request to wait for
// stops the run, so the remaining parts do not follow it.
void CZylWnd_CreateBS::SendNextPart() {
  const std::optional<OrderRun::Handed> handed = m_road.SendNext(m_run);
  if (!handed) return;
  if (!handed->request) {
    m_run.Stop();
    return;
  }
  SetTimer(kTimeOutTimer, kTimeOutCheckMs);
}

// An accepted part is reported with its contract number and releases the next one. A refusal shows
// the server's message and stops the run: if the second of 1000, 1000 and 500 is refused, the 500
// stays unsent.
void CZylWnd_CreateBS::ReadOrderAnswer(const AwaitedRequest& request) {
  tagTradeAnsHead head{};
  tagAns_Fun1010 answer{};
  ReadAnswerOf(TradeCtrlChannel(), request, 0, &head, sizeof answer, &answer, 1);
  const bool accepted = AnswerSucceeded(head);
  m_run.CountAnswer(accepted);
  if (!accepted) {
    m_road.Status(kStatusAnswered, win::FieldText(head.szMessage).c_str());
    m_run.Stop();
    return;
  }
  ++m_nAccepted;
  char text[96];
  std::snprintf(text, sizeof text, kPlacedFormat, win::FieldText(answer.szContract).c_str());
  m_road.Status(kStatusAnswered, text);
  SendNextPart();
}

// If no record can be read, the earlier figures stay. The status text is cleared in both cases.
void CZylWnd_CreateBS::ReadAvailableAnswer(const AwaitedRequest& request) {
  tagAns_Fun1015 answer{};
  if (ReadAnswerOf(TradeCtrlChannel(), request, 0, nullptr, sizeof answer, &answer, 1) >= 1)
    m_Available = answer;
  m_road.Status(kStatusAnswered, "");
  OnGetHoldInfo();
}

// Returns 1 for what it handled and 0 for the rest, so the sender can tell. Order answers are
// matched against m_run and available figures against m_road; one that neither is waiting for is
// dropped.
LRESULT CZylWnd_CreateBS::OnZylProcessor(UINT code, LPARAM param) {
  if (code == static_cast<UINT>(kProcessorRefresh)) {
    RequestStockKiv();
    return 1;
  }
  if (code != static_cast<UINT>(kProcessorAnswer)) return 0;
  const int requestCode = HIWORD(param);
  if (requestCode == OrderRequestCode()) {
    // Taken off the run before it is read, because reading it may already send the next part.
    const AwaitedRequest order = m_run.TakeAnswer(param);
    if (!order) return 0;
    ReadOrderAnswer(order);
    return 1;
  }
  if (requestCode != tradectrl::kAvailable) return 0;
  const AwaitedRequest available = m_road.Answered(param);
  if (!available) return 0;
  ReadAvailableAnswer(available);
  return 1;
}

LRESULT CZylWnd_CreateBS::OnProcessorMessage(WPARAM wParam, LPARAM lParam) {
  return OnZylProcessor(static_cast<UINT>(wParam), lParam);
}

// The timer runs on while either m_road or m_run still waits for an answer.
void CZylWnd_CreateBS::OnTimer(UINT_PTR id) {
  if (id != kTimeOutTimer) return;
  m_road.CheckTimeOuts(NowSeconds());
  m_road.CheckTimeOuts(m_run, NowSeconds());
  if (!m_road.IsWaitingForAny() && !m_run.IsAwaiting()) KillTimer(kTimeOutTimer);
}

void CZylWnd_CreateBS::OnOrderButton() { OnOrderCommand(); }

// Enter places the order from anywhere in the form, whichever child has the focus. Returning TRUE
// keeps the key from reaching that child.
BOOL CZylWnd_CreateBS::PreTranslateMessage(MSG* pMsg) {
  const bool mine = pMsg->hwnd == GetSafeHwnd() || ::IsChild(GetSafeHwnd(), pMsg->hwnd);
  if (mine && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
    OnOrderCommand();
    return TRUE;
  }
  return CWnd::PreTranslateMessage(pMsg);
}

// OnPaint fills the whole client area, so erasing it first would just add flicker.
BOOL CZylWnd_CreateBS::OnEraseBkgnd(CDC*) { return TRUE; }

void CZylWnd_CreateBS::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, kFormBackground);
  dc.SetBkMode(TRANSPARENT);
  // The positions are the rows of ResetCtrlPos. The null keeps row 2 free for the quote line drawn
  // below.
  const char* labels[] = {kCodeLabel, kAccountLabel, nullptr, m_strLabels[0].GetString(), m_strLabels[1].GetString()};
  for (int row = 0; row < 5; ++row) {
    if (!labels[row]) continue;
    dc.SetTextColor(row >= 3 ? m_clrValue : kTextColor);
    dc.TextOut(kMargin, kMargin + row * kRowHeight + 3, labels[row]);
  }
  // Stays empty without a valid quote, which leaves row 2 blank.
  char line[128] = "";
  if (m_bQuoteValid)
    std::snprintf(line, sizeof line, kQuoteFormat, win::FieldText(m_Quote.szName).c_str(),
                  m_Quote.dPrices[tradectrl::kQuoteLast]);
  dc.SetTextColor(kTextColor);
  dc.TextOut(kMargin, kMargin + 2 * kRowHeight + 3, line);
  const std::optional<int> available = AvailableQuantity();
  const std::string quantity = available ? std::to_string(*available) : kUnknownFigure;
  if (IsSell(m_cSide)) {
    std::snprintf(line, sizeof line, kAvailableSellFormat, quantity.c_str());
  } else {
    std::snprintf(line, sizeof line, kAvailableBuyFormat, FigureText("%.2f", m_Available.dAvailable).c_str(),
                  quantity.c_str());
  }
  dc.TextOut(kMargin, kMargin + 5 * kRowHeight + 3, line);
}
