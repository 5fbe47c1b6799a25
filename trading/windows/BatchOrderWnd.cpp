/*
 * Runs the common life of a trading form that sends several orders for one stock. A code typed or
 * picked goes through EnterStock, which fetches the quote into m_Quote, subscribes to it, picks
 * the matching account and asks its available amount. A derived window then plans its orders, has
 * them confirmed, and sends them one at a time through m_run. Answers, quote pushes, tab choices
 * and button codes meet in OnZylProcessor, and OnAnswer gives an order's answer back to the
 * derived window, which sends the next or calls FinishRun. m_pending keeps the time-out clocks
 * beside m_run, so a request has to be marked as sent and as answered there too.
 */
#include "windows/BatchOrderWnd.h"

#include <cstring>

#include "ordwin/OrdwinRoad.h"
#include "road/KestroFunView.h"
#include "session/ZylWnd_TreeGroup.h"
#include "settings/KestroSettings.h"
#include "views/FrameLink.h"
#include "win/msgbox.h"
#include "win/textfield.h"
#include "windows/QuietFocus.h"
#include "windows/WindowKeys.h"
#include "windows/WindowLayout.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfc/ZylResource.h"

using namespace kestro;

namespace {

constexpr int kCodeLength = 6;
constexpr int kVandDataSubscribe = static_cast<int>(0xF666F115u);
constexpr int kVandDataUnsubscribe = static_cast<int>(0xF666F000u);

// The subscription record of "ZylVandData" (136 bytes): the quote's market int, the code and the market text;
// the int at 108 is -1, the rest zero.
#pragma pack(push, 1)
struct tagQuoteSubscription {
  // Taken from the first four bytes of the quote, see Subscribe.
  int nMarket;
  // Six characters and the terminator; with the int before it this ends at offset 11, and 11 + 65
  // reserved bytes bring szMarket to 76.
  char szCode[7];
  char reserved11[65];
  char szMarket[4];  // +76
  // 76 + 4 = 80, and 28 more bytes reach the int at 108; after it 112 + 24 gives the full 136.
  char reserved80[28];
  int nReserved108;
  char reserved112[24];
};
#pragma pack(pop)
static_assert(sizeof(tagQuoteSubscription) == 136);
static_assert(offsetof(tagQuoteSubscription, szMarket) == 76 && offsetof(tagQuoteSubscription, nReserved108) == 108);
const CRect kCodeRect(95, 125, 155, 145);
constexpr char kStockCodeTemplate[] = "CZylEditStockCode";
constexpr UINT kPrepareForCode = 32661;
constexpr UINT kCodeListOn = 3;
constexpr UINT kPickedStock = 1;
// The pick comes back as the address of a record; its code text is read from this many bytes in.
constexpr std::size_t kPickedCodeOffset = 8;

// The host's stock code entry when its template is registered, else a plain edit.
std::unique_ptr<CEdit> MakeCodeEntry() {
  if (CRuntimeClass* entryClass = CZylResource::GetZylWndRuntimeClassFromTemplate(kStockCodeTemplate)) {
    // Held as a CObject until the cast shows that it really is an edit. If the cast fails, or
    // nothing was created, this pointer cleans up and the plain edit below is used.
    std::unique_ptr<CObject> made(entryClass->CreateObject());
    if (auto* edit = dynamic_cast<CEdit*>(made.get())) {
      // Ownership passes to the CEdit pointer on the next line; without the release both would
      // delete the same object.
      made.release();
      return std::unique_ptr<CEdit>(edit);
    }
  }
  return std::make_unique<CEdit>();
}
constexpr int kBatchOrderRowGap = 10;
constexpr int kBatchOrderLabelLeft = 15;
constexpr int kEntryGap = 30;
constexpr int kBatchOrderCharWidth = 12;
constexpr int kLabelChars = 5;
constexpr int kEntryChars = 9;

}  // namespace

IMPLEMENT_DYNAMIC(CKestro_BatchOrderWnd, CKestro_TradeWnd)

BEGIN_MESSAGE_MAP(CKestro_BatchOrderWnd, CKestro_TradeWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_WINDOWPOSCHANGED()
ON_WM_TIMER()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_SETFOCUS()
ON_MESSAGE(kZylCtrlGroupCommand, &CKestro_BatchOrderWnd::OnGroupCommand)
ON_MESSAGE(ordwin::kProcessorMessage, &CKestro_BatchOrderWnd::OnProcessorMessage)
ON_MESSAGE(glancel::kQuotePickMessage, &CKestro_BatchOrderWnd::OnQuotePick)
END_MESSAGE_MAP()

CKestro_BatchOrderWnd::CKestro_BatchOrderWnd(UINT accountId, UINT firstValueId, int backWndType)
    : m_pCode(MakeCodeEntry()),
      m_code(*m_pCode),
      m_nAccountId(accountId),
      m_nFirstValueId(firstValueId),
      m_nBackWndType(backWndType) {}

CKestro_BatchOrderWnd::~CKestro_BatchOrderWnd() = default;

// The order matters: BuildForm relies on the code entry being there, and the lists are created as
// children of a window whose form already exists. A failed base creation returns before anything
// else is made.
int CKestro_BatchOrderWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CKestro_TradeWnd::OnCreate(lpCreateStruct) == -1) return -1;
  // m_code is a reference to the object m_pCode owns. It can be bound in the constructor because
  // m_pCode is declared, and so initialised, before it.
  m_code.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, kCodeRect, this, kCodeId);
  m_code.LimitText(kCodeLength);
  // Just the host's entry answers to this channel; a plain edit fails the cast and has no code
  // list to turn on.
  if (auto* channel = dynamic_cast<CZylDataChannelCtrl*>(&m_code)) channel->OnZylProcessor(kCodeListOn, 1);
  BuildForm();
  if (BatchLists* lists = Lists()) lists->Create(*this);
  SetTimer(kTimerTimeOut, kTimeOutCheckMs, nullptr);
  return 0;
}

// This runs before the base handler, while the window, its lists and the function view can still
// be reached. The subscription ends first, so a push that arrives later no longer matches
// m_nSubscription. Orders and cancels still in flight go to the function view, because this window
// will not be there to take their answers.
void CKestro_BatchOrderWnd::OnDestroy() {
  EndSubscription();
  KeepOrdersInFlight(GetFunView(), m_run.HandOver());
  if (BatchLists* lists = Lists()) {
    KeepCancelsInFlight(GetFunView(), lists->Orders());
    lists->Save(*this);
  }
  CKestro_TradeWnd::OnDestroy();
}

void CKestro_BatchOrderWnd::OnWindowPosChanged(WINDOWPOS* pos) {
  CKestro_TradeWnd::OnWindowPosChanged(pos);
  CRect client;
  GetClientRect(&client);
  LayOut(client);
}

// Horizontally a label spans 15 to 15 + 5 * 12 = 75. An entry starts 30 further on, at 105, and is
// 9 * 12 = 108 wide, so it ends at 213. Each row lies one row height plus a gap of 10 below the
// one before.
CRect CKestro_BatchOrderWnd::FormRow(int row, bool entry) {
  const int top = kFirstRowTop + row * (kRowHeight + kBatchOrderRowGap);
  const int left = entry ? kBatchOrderLabelLeft + kLabelChars * kBatchOrderCharWidth + kEntryGap : kBatchOrderLabelLeft;
  return CRect(left, top, left + (entry ? kEntryChars : kLabelChars) * kBatchOrderCharWidth, top + kRowHeight);
}

// Also false when no item has the focus, when it is not numeric or has no member bound, or when
// the edit control does not exist. The bound member is written as a double, so a derived form must
// bind its numeric items to doubles.
bool CKestro_BatchOrderWnd::TakeEditedEntry() {
  const ZylCtrlGroup_Item* item = m_form.GetFocusItem();
  if (!item || !item->IsNumber() || !item->data || !GetDlgItem(kZylCtrlGroupEditId)) return false;
  CString text;
  GetDlgItemText(kZylCtrlGroupEditId, text);
  return ZylParseCtrlNumber(text.GetString(), item->decimals, item->minValue, item->maxValue,
                            *static_cast<double*>(item->data));
}

// m_strStock is overwritten even when the entry is empty, so after a false return the former stock
// is gone as well.
bool CKestro_BatchOrderWnd::TakeTypedCode() {
  m_strStock = TypedCode();
  if (!m_strStock.empty()) return true;
  ShowStatus(kStatusFailed, BatchText("证券代码不能为空"));
  m_code.SetFocus();
  return false;
}

// Differs from FinishRun in the last argument to FinishBatch, 0 here and 1 there, and in showing
// no summary.
void CKestro_BatchOrderWnd::CannotSend() {
  ::MessageBox(GetSafeHwnd(), BatchText("不能发送委托请求\n所设批量条件不合").c_str(),
               BatchText(kNoticeCaption).c_str(), MB_ICONQUESTION);
  m_run.Stop();
  if (CZylWnd_TreeGroup* session = GetCurSession()) FinishBatch(*session, m_run, 0);
}

// The command is sent, not posted, so the entry has dealt with it before the text changes.
void CKestro_BatchOrderWnd::ShowCode(const char* code) {
  m_code.SendMessage(WM_COMMAND, kPrepareForCode, 0);
  m_code.SetWindowText(code);
}

// What hangs on the old account list is dropped first: the run is stopped, the clocks are cleared
// and the outstanding amount requests forgotten, since those carry an index into the list about to
// be replaced. The choice text is built in the order of m_accounts, so an entry's position is the
// index ChosenAccount uses. A record with holder H1 and fund account 100 gives "H1", spaces,
// "100;", and one without a holder just "100;".
void CKestro_BatchOrderWnd::KeepAccounts(CZylWnd_TreeGroup& session) {
  m_run.Stop();
  m_pending.Clear();
  ForgetAvailableAsked();
  m_accounts = std::make_unique<HolderHandOver>(session, HolderFilter::kNonCredit, false);
  std::string entries;
  for (int i = 0; i < m_accounts->Count(); ++i) {
    const tagAns_Fun1020_Ext& record = *m_accounts->At(i);
    if (record.szHolder[0]) entries += win::FieldText(record.szHolder) + "       ";
    entries += win::FieldText(record.szFundAccount) + ";";
  }
  m_nAccount = 0;
  if (ZylCtrlGroup_Item* accounts = m_form.FindItem(m_nAccountId)) {
    accounts->text = entries;
    m_form.RefreshItem(accounts);
  }
}

// Null until KeepAccounts has run; callers have to check.
const tagAns_Fun1020_Ext* CKestro_BatchOrderWnd::ChosenAccount() const {
  return m_accounts ? m_accounts->At(m_nAccount) : nullptr;
}

// A picked record wins over the visible text and is cut to six characters. A plain edit, no record
// or an empty code in it falls through to the text.
std::string CKestro_BatchOrderWnd::TypedCode() const {
  if (auto* channel = dynamic_cast<CZylDataChannelCtrl*>(&m_code)) {
    const auto* picked = reinterpret_cast<const char*>(channel->OnZylProcessor(kPickedStock, 0));
    if (picked && picked[kPickedCodeOffset]) return std::string(picked + kPickedCodeOffset).substr(0, kCodeLength);
  }
  char text[kCodeLength + 1]{};
  // The buffer holds seven bytes, so at most six characters and the terminator are copied; longer
  // text is cut.
  m_code.GetWindowText(text, sizeof text);
  return text;
}

// Does the whole lookup for the entry's code and may be called again for the same one. Without a
// session it changes nothing; with an empty code it stores the empty code here and in the session,
// and stops before touching the quote or the subscription.
void CKestro_BatchOrderWnd::EnterStock() {
  CZylWnd_TreeGroup* session = GetCurSession();
  if (!session) return;
  m_strStock = TypedCode();
  session->m_strStockCode = m_strStock.c_str();
  if (m_strStock.empty()) return;
  // Cleared first so that no field of the previous stock can be taken for this one.
  m_Quote = VandQuote{};
  const LONG found =
      CZylDataChannelCtrl::GetResourceData(kVandDataName, kVandDataQuote, reinterpret_cast<WPARAM>(m_strStock.c_str()),
                                           0, reinterpret_cast<char*>(&m_Quote), sizeof m_Quote, nullptr);
  m_bStockFound = found >= 0;
  // A failed call may have filled part of the record, so it is blanked again.
  if (!m_bStockFound) m_Quote = VandQuote{};
  // Asked even when the quote is unknown: the rule also gets the code itself, so an account and
  // its available amount can still be found from a blank quote. With no market the boards and the
  // account stay as they were.
  const std::optional<batch::MarketBoard> market = batch::AccountMarket(m_Quote.nKind, m_Quote.nBoardWord, m_strStock);
  if (!market) return;
  if (m_bStockFound) {
    // Compared with the subscribed code, not the one last typed. Entering the same code again
    // keeps the subscription and tells OnStockFound that the stock is not new.
    const bool newCode = m_strStock != m_strSubscribed;
    if (newCode) {
      m_strSubscribed = m_strStock;
      Subscribe();
    }
    session->m_strStockName = win::FieldText(m_Quote.szName).c_str();
    // Called before OnStockMarket, so the derived window has its starting price before the account
    // is chosen and the available amount is asked.
    OnStockFound(batch::EnteredPrice(m_Quote), newCode);
  }
  ShowQuoteBoards();
  OnStockMarket(*market);
}

void CKestro_BatchOrderWnd::ShowQuoteBoards() {
  if (BatchLists* lists = Lists()) lists->ShowStock(m_Quote, this);
}

void CKestro_BatchOrderWnd::Subscribe() {
  tagQuoteSubscription record{};
  // The market int is the leading field of the quote, copied as raw bytes; a change to the start
  // of VandQuote would break this line without a compile error.
  std::memcpy(&record.nMarket, &m_Quote, sizeof record.nMarket);
  win::CopyToField(record.szCode, m_strStock);
  std::memcpy(record.szMarket, m_Quote.szMarket, sizeof record.szMarket);
  record.nReserved108 = -1;
  // The old number goes in and the new one comes out, so one subscription is held at a time. The
  // first call passes -1.
  m_nSubscription =
      CZylDataChannelCtrl::GetResourceData(kVandDataName, kVandDataSubscribe, reinterpret_cast<WPARAM>(GetSafeHwnd()),
                                           m_nSubscription, reinterpret_cast<char*>(&record), 1, nullptr);
}

// May be called again without harm, as -1 returns at once. Clearing m_strSubscribed makes the next
// entry of the same code count as new and subscribe again.
void CKestro_BatchOrderWnd::EndSubscription() {
  if (m_nSubscription < 0) return;
  CZylDataChannelCtrl::GetResourceData(kVandDataName, kVandDataUnsubscribe, 0, m_nSubscription, nullptr, 0, nullptr);
  m_nSubscription = -1;
  m_strSubscribed.clear();
}

// Asks by the code and market inside m_Quote, not by m_strStock, so it refreshes what is shown
// even if another code has since been typed. The answer lands in a separate record first, and a
// failed call leaves m_Quote untouched.
bool CKestro_BatchOrderWnd::RefreshQuote() {
  const std::string code = win::FieldText(m_Quote.szCode);
  const std::string market = win::FieldText(m_Quote.szMarket);
  if (code.empty()) return false;
  auto quote = std::make_unique<VandQuote>();
  if (CZylDataChannelCtrl::GetResourceData(kVandDataName, kVandDataQuote, reinterpret_cast<WPARAM>(code.c_str()),
                                           reinterpret_cast<LPARAM>(market.c_str()),
                                           reinterpret_cast<char*>(quote.get()), sizeof *quote, nullptr) < 0)
    return false;
  m_Quote = *quote;
  return true;
}

// The account is chosen first because the request is made for it. Forgetting the earlier requests
// keeps a late answer about the previous stock or account from being taken as this one's.
void CKestro_BatchOrderWnd::OnStockMarket(const batch::MarketBoard& market) {
  ChooseAccount(market);
  ForgetAvailableAsked();
  if (const tagAns_Fun1020_Ext* account = ChosenAccount()) AskAvailable(*account, static_cast<short>(m_nAccount));
}

void CKestro_BatchOrderWnd::AskAvailable(const tagAns_Fun1020_Ext& holder, short accountIndex) {
  if (!GetFunView()) return;
  FillAvailableRequest(holder, m_strStock.c_str(), m_available.value);
  // The clock starts only when the request was really handed over, so a refused one cannot later
  // be reported as timed out.
  if (SendTradeRequest(*GetFunView(), m_availableAsked, holder, accountIndex, tradectrl::kAvailable,
                       &m_available.value, sizeof m_available.value))
    m_pending.Sent(tradectrl::kAvailable);
}

// Looks for the market and board within the current fund account, or in any when none is known.
// The fund is copied before the loop because m_nAccount changes inside it. The loop runs to the
// end, so with matches at 1 and 2 the result is 2; with no match the present account stays.
void CKestro_BatchOrderWnd::ChooseAccount(const batch::MarketBoard& wanted) {
  if (!m_accounts) return;
  const tagAns_Fun1020_Ext* current = ChosenAccount();
  const std::string fund = current ? win::FieldText(current->szFundAccount) : std::string();
  for (int i = 0; i < m_accounts->Count(); ++i) {
    const tagAns_Fun1020_Ext& record = *m_accounts->At(i);
    if (record.cMarket == wanted.market && record.cBoard == wanted.board &&
        (fund.empty() || win::FieldText(record.szFundAccount) == fund))
      m_nAccount = i;
  }
  m_form.UpdateData(FALSE);
}

bool CKestro_BatchOrderWnd::SaysBusy() {
  if (!m_run.IsAwaiting()) return false;
  ShowStatus(kStatusFailed, BatchText(kOrderPendingText));
  return true;
}

// Empty without a function view too, whose window the answers are addressed to. Three terms give
// three orders with the same connection, account index and route; they are copied now, so a later
// change of account does not reach them.
std::vector<ordwin::RunOrder> CKestro_BatchOrderWnd::PlanOrders(std::span<const OrderTerms> orders) {
  const tagAns_Fun1020_Ext* account = ChosenAccount();
  CKestro_FunView* view = GetFunView();
  if (!account || !view) return {};
  const auto accountIndex = static_cast<short>(m_nAccount);
  const std::string route = win::FieldText(account->szRoute);
  std::vector<ordwin::RunOrder> planned(orders.size());
  for (std::size_t i = 0; i < orders.size(); ++i) {
    // A copy, so the caller's terms stay as given; its stock points into m_strStock, which does
    // not change during the loop.
    OrderTerms terms = orders[i];
    terms.stock = m_strStock.c_str();
    FillOrderRequest(*account, terms, planned[i].record);
    planned[i].block = MakeSendBlock(account->nConnectID, accountIndex, tradectrl::kOrder, route.c_str(), 1,
                                     sizeof planned[i].record, tradectrl::kAnswerMessage, view->GetSafeHwnd());
  }
  return planned;
}

bool CKestro_BatchOrderWnd::BeginRun(const ordwin::OrderRun::Question& asked, std::vector<ordwin::RunOrder> orders) {
  // A run begun since the question is tested first, so in that case the busy status is not shown.
  if (m_run.BegunSince(asked) || SaysBusy()) {
    // The records carry account data, so their bytes are overwritten before the vector is given
    // back; the refusal in AskThenBegin does the same.
    ordwin::WipeBytes(orders.data(), orders.size() * sizeof(ordwin::RunOrder));
    return false;
  }
  return m_run.Begin(asked, std::move(orders));
}

// The message box runs its own message loop, so answers, timers and even another confirmation can
// arrive while it is up. That is why the state is taken by Ask before it and tested again by
// BeginRun after Yes.
bool CKestro_BatchOrderWnd::AskThenBegin(const std::string& question, std::vector<ordwin::RunOrder> orders) {
  const std::optional<ordwin::OrderRun::Question> asked = m_run.Ask();
  if (asked && CZylResource::ZylMessageBox(this, question.c_str(), BatchText("确信吗?").c_str(),
                                           MB_YESNO | MB_ICONINFORMATION) == IDYES)
    return BeginRun(*asked, std::move(orders));
  ordwin::WipeBytes(orders.data(), orders.size() * sizeof(ordwin::RunOrder));
  return false;
}

// A failure replaces the sending status set just before. The order's clock starts after the
// hand-over succeeded, and OnAnswer stops it.
bool CKestro_BatchOrderWnd::SendNext() {
  CKestro_FunView* view = GetFunView();
  if (!view || !m_run.HasNext()) return false;
  view->SetRequestStatus(kStatusSending, tradectrl::kOrder, nullptr);
  const std::optional<ordwin::OrderRun::Handed> handed = m_run.SendNext(*view);
  if (!handed || !handed->request) {
    view->SetRequestStatus(kStatusFailed, tradectrl::kOrder, BatchText(kSendFailedText).c_str());
    return false;
  }
  m_pending.Sent(tradectrl::kOrder);
  return true;
}

// The text is looked up as a language text here, so callers pass the untranslated key. The focus
// is set after the box has closed, as the box takes it while open.
void CKestro_BatchOrderWnd::Refuse(const std::string& text, UINT focusId) {
  ::MessageBox(GetSafeHwnd(), BatchText(text.c_str()).c_str(), BatchText(kNoticeCaption).c_str(), MB_ICONEXCLAMATION);
  m_form.SetFocusItem(m_form.FindItem(focusId), 1);
}

// The run is stopped before the box, whose message loop lets timer ticks through while it is open.
// The counts are read from m_run after the stop.
void CKestro_BatchOrderWnd::FinishRun(const char* headline) {
  m_run.Stop();
  const bool wasActive = kestro::ItsWindowIsActive(*this);  // asked before the summary box takes the activation
  ::MessageBox(GetSafeHwnd(), RunSummary(m_run, BatchText(headline).c_str()).c_str(), BatchText("委托信息").c_str(),
               MB_ICONINFORMATION);
  // Posted, so the lists refresh after this handler has returned.
  PostMessage(ordwin::kProcessorMessage, static_cast<WPARAM>(ordwin::kProcessorRefresh), 0);
  if (CZylWnd_TreeGroup* session = GetCurSession()) FinishBatch(*session, m_run, 1);
  // A run that ends while the user works in another window does not pull the focus over; the code
  // is selected either way, ready to be typed over.
  if (wasActive) m_code.SetFocus();
  m_code.SetSel(0, kCodeLength);
}


bool CKestro_BatchOrderWnd::FocusIs(UINT id) {
  const ZylCtrlGroup_Item* focus = m_form.GetFocusItem();
  return focus && focus->id == id;
}

// The lists take the settings even before the window exists; layout and painting need its handle.
void CKestro_BatchOrderWnd::ApplySettings() {
  if (BatchLists* lists = Lists()) lists->ApplySettings();
  if (!GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  LayOut(client);
  Invalidate();
}

// Without lists or a view nothing is done, not even reading the saved data, so the set-up can be
// called again once a view is there.
void CKestro_BatchOrderWnd::SetUpLists() {
  BatchLists* lists = Lists();
  CKestro_FunView* view = GetFunView();
  if (!lists || !view) return;
  lists->ReadSaved(*this);
  lists->SetOwner(view->GetSafeHwnd());
  ShowAccountInLists(true);
  lists->ReopenTab();
}

void CKestro_BatchOrderWnd::ShowAccountInLists(bool setUp) {
  if (BatchLists* lists = Lists()) lists->ShowAccount(ChosenAccount(), setUp);
}

// A null holding still opens the sell window, just without pre-filling it.
void CKestro_BatchOrderWnd::SellHolding(const tagAns_Fun1023* holding) {
  CZylWnd_TreeGroup* session = GetCurSession();
  if (!session) return;
  if (holding) PreFillSellOrder(*session, *holding);
  SelectFunction(*session, kFunctionSell);  // last: the sell window takes this one's place
}

// Two records are checked. m_pending merely reports what is overdue in the status, while m_run
// decides whether an unanswered order still blocks the next run.
void CKestro_BatchOrderWnd::CheckTimeOuts() {
  const int timeOut = CurrentSettings().m_nTimeOut;
  for (const int code : m_pending.Expire(timeOut)) Status(kStatusFailed, code, kTimeOutText);
  // A running batch waits for its answer; a stopped one's order is given up, so the next run may begin.
  if (!m_run.IsActive() && GetFunView()) m_run.GiveUpOverdue(*GetFunView(), ordwin::NowSeconds(), timeOut);
}

void CKestro_BatchOrderWnd::Back() { ShowNext(m_nBackWndType); }

void CKestro_BatchOrderWnd::OnTimer(UINT_PTR id) {
  if (id == kTimerTimeOut) CheckTimeOuts();
}

void CKestro_BatchOrderWnd::OnLButtonDown(UINT flags, CPoint point) { m_form.OnLButtonDown(flags, point); }

void CKestro_BatchOrderWnd::OnMouseMove(UINT flags, CPoint point) {
  const CWnd* capture = GetCapture();
  if (!capture || capture == this) m_form.OnMouseMove(flags, point);
}

void CKestro_BatchOrderWnd::OnSetFocus(CWnd* pOldWnd) {
  CKestro_TradeWnd::OnSetFocus(pOldWnd);
  if (ZylCtrlGroup_Item* current = m_form.GetFocusItem()) m_form.SetFocusItem(current, 1);
}

BOOL CKestro_BatchOrderWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT notification = HIWORD(wParam);
  if (id == kCodeId && notification == EN_KILLFOCUS) {
    // Only a changed code: the focus also leaves for the window's own message boxes.
    if (TypedCode() != m_strStock) EnterStock();
    return TRUE;
  }
  if (id == kZylCtrlGroupEditId && notification == EN_CHANGE) {
    OnEntryEdited();
    return TRUE;
  }
  if (id == kZylCtrlGroupChoiceId && notification == CBN_SELCHANGE) {
    // Brings the new choice into the members first; OnAccountChosen reads m_nAccount and would
    // otherwise show the previous account.
    m_form.UpdateData(TRUE);
    const ZylCtrlGroup_Item* focus = m_form.GetFocusItem();
    if (!focus) return TRUE;
    if (focus->id == m_nAccountId) {
      OnAccountChosen();
    } else {
      OnChoiceChanged(*focus);
    }
    return TRUE;
  }
  return CKestro_TradeWnd::OnCommand(wParam, lParam);
}

// The form's buttons arrive here; the same two ids can also come as processor codes in
// OnZylProcessor, with the same effect.
LRESULT CKestro_BatchOrderWnd::OnGroupCommand(WPARAM wParam, LPARAM /*lParam*/) {
  if (wParam == kOrderId) Confirm();
  if (wParam == kResetId) Reset();
  return 0;
}

LRESULT CKestro_BatchOrderWnd::OnProcessorMessage(WPARAM wParam, LPARAM lParam) {
  return OnZylProcessor(static_cast<UINT>(wParam), lParam);
}

// Offers the answer to its possible owners in turn: the run's awaited order, this window's
// available-amount requests, then the lists. The high word of param is the request code; 0 tells
// the caller that nobody here took it.
LRESULT CKestro_BatchOrderWnd::OnAnswer(UINT code, LPARAM param) {
  const int request = HIWORD(param);
  if (const ordwin::AwaitedRequest order = m_run.TakeAnswer(param)) {
    m_pending.Answered(request);
    CKestro_FunView* view = GetFunView();
    const OrderAnswer answer =
        view ? ReadOrderAnswer(*view, order.connectId, order.accountIndex, order.number) : OrderAnswer{};
    if (answer.accepted && ShowsContract())
      Status(kStatusDone, request, (BatchText(kOrderPlacedText) + ":" + answer.contract).c_str());
    // Counted before OnOrderAnswer, which may end the run and show a summary built from these
    // counts.
    m_run.CountAnswer(answer.accepted);
    OnOrderAnswer();
    return 1;
  }
  const ordwin::AwaitedRequest available = m_availableAsked.Answered(param);
  if (!available) return Lists() ? Lists()->PassAnswer(code, param) : 0;  // the lists' or another window's
  // Several amount requests can be open under one code. With two open, the first answer leaves the
  // clock running and the second stops it.
  if (m_availableAsked.IsEmpty()) m_pending.Answered(request);
  Status(kStatusDone, request, nullptr);
  OnAvailableAnswer(available);
  return 1;
}

// Pushes are sorted out first by subscription number, then the range of tab codes, then the single
// codes; what is left goes to the base class. A tab's index is its code less kProcessorFirstTab,
// so the codes must stay in one unbroken run.
LRESULT CKestro_BatchOrderWnd::OnZylProcessor(UINT code, LPARAM param) {
  if (code == kPushQuote || code == kPushTrade || code == kPushLevels) {
    if (m_nSubscription < 0 || param != m_nSubscription) return 0;  // an ended subscription's
    OnQuotePush(code);
    return 1;
  }
  const int processor = static_cast<int>(code);
  BatchLists* lists = Lists();
  if (lists && processor >= ordwin::kProcessorFirstTab &&
      processor < ordwin::kProcessorFirstTab + CZylDockViewTab::kTabCount) {
    lists->ShowTab(processor - ordwin::kProcessorFirstTab);
    return 1;
  }
  switch (processor) {
    case static_cast<int>(kProcessorAnswer): return OnAnswer(code, param);
    case kProcessorRefreshKey:
    case ordwin::kProcessorRefresh:
      if (lists) lists->Refresh();
      return 1;
    case ordwin::kProcessorHoldingsDoubleClick: OnHoldingsDoubleClick(); return 1;
    case static_cast<int>(::kProcessorSettingsChanged): ApplySettings(); return 0;
    case kProcessorEscBack: Back(); return 1;
    case static_cast<int>(kOrderId): Confirm(); return 1;
    case static_cast<int>(kResetId): Reset(); return 1;
    default: return CKestro_TradeWnd::OnZylProcessor(code, param);
  }
}

// wParam carries the address of the sender's quote, which is copied into m_Quote. A pick without a
// price changes nothing. The form's typed values are read into the members before OnPickedPrice,
// so that a window writing its form back does not lose them.
LRESULT CKestro_BatchOrderWnd::OnQuotePick(WPARAM wParam, LPARAM lParam) {
  const auto* quote = reinterpret_cast<const VandQuote*>(wParam);
  const std::optional<double> price = quote ? batch::PickedPrice(*quote, static_cast<int>(lParam)) : std::nullopt;
  if (!price) return 1;
  m_form.UpdateData(TRUE);
  m_Quote = *quote;
  OnPickedPrice(*price);
  return 1;
}

// False lets the key travel on to the form or the base class. Insert works without lists, while
// Tab and F5 to F8 need them.
bool CKestro_BatchOrderWnd::ListKey(UINT key) {
  BatchLists* lists = Lists();
  switch (key) {
    case VK_INSERT: m_code.SetFocus(); return true;
    case VK_TAB:
      if (!lists) return false;
      if (lists->HasFocus()) {
        m_form.SetFocusItem(m_form.GetFocusItem(), 1);
      } else {
        lists->FocusFirstVisible();
      }
      return true;
    case VK_F5:
      if (!lists) return false;
      PostMessage(ordwin::kProcessorMessage, static_cast<WPARAM>(ordwin::kProcessorRefresh), 0);
      return true;
    case VK_F6:
    case VK_F7:
    case VK_F8:
      if (!lists) return false;
      lists->PressTabKey(key);
      return true;
    default: return false;
  }
}

// The order of the tests decides who gets a key: Esc and the list keys come first, even while a
// list has the focus, then the focused list, then Enter in the code entry, and last the form.
BOOL CKestro_BatchOrderWnd::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) {
    Back();
    return TRUE;
  }
  if (pMsg->message == WM_KEYDOWN && ListKey(static_cast<UINT>(pMsg->wParam))) return TRUE;
  if (Lists() && Lists()->HasFocus()) return CKestro_TradeWnd::PreTranslateMessage(pMsg);  // the list's keys
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && pMsg->hwnd == m_code.GetSafeHwnd()) {
    // The stock is entered before the focus moves. The move makes the entry report a lost focus,
    // but by then the code equals m_strStock, so OnCommand does not look it up a second time.
    EnterStock();
    m_form.SetFocusItem(m_form.FindItem(m_nFirstValueId), 1);
    return TRUE;
  }
  return m_form.PreTranslateMessage(pMsg) || CKestro_TradeWnd::PreTranslateMessage(pMsg);
}

void CKestro_BatchOrderWnd::DrawTitle(CDC* dc, const std::string& text, COLORREF colour, CPoint at) {
  constexpr int kTitleHeight = 20;
  constexpr COLORREF kShadow = 0xB4B4B4;
  CFont font;
  font.CreateFont(kTitleHeight, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "宋体");
  CFont* old = dc->SelectObject(&font);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(kShadow);
  // The shadow goes first so that the coloured text covers it where they overlap; the transparent
  // background keeps the second text from wiping out the shadow.
  dc->TextOut(at.x + 1, at.y + 1, text);
  dc->SetTextColor(colour);
  dc->TextOut(at.x, at.y, text);
  // The old font must be back in the context before the local font is destroyed, as a font still
  // selected cannot be properly deleted.
  dc->SelectObject(old);
}

// The gradient fills the whole client area, so it has to come before the form's items, which are
// drawn over it.
void CKestro_BatchOrderWnd::OnDraw(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  FillFrameGradient(pDC, client);
  m_form.OnDraw(pDC);
}
