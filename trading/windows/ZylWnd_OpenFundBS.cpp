/*
 * Lets the user fill in and send fund orders, with one table of functions deciding the rows,
 * labels, request code and wording for each kind of order. Choices narrow step by step: the
 * account leads to a fund information query, its answer fills the company and fund rows, and the
 * chosen fund is then quoted. PlaceOrder gathers those choices into an OrderChoice, has the
 * matching record filled and sends it. Answers return through OnZylProcessor, and stored request
 * keys let the handlers tell a current answer from a superseded one. BuildForm must run before the
 * rows can show anything.
 */
#include "windows/ZylWnd_OpenFundBS.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "ordwin/ServerFigures.h"
#include "road/KestroFunView.h"
#include "road/OrderSteps.h"
#include "session/ZylWnd_TreeGroup.h"
#include "settings/KestroSettings.h"
#include "views/FrameLink.h"
#include "win/textfield.h"
#include "windows/CustomerData.h"
#include "windows/OrderWndSupport.h"
#include "windows/QuietFocus.h"
#include "windows/WindowKeys.h"
#include "zylfc/ZylResource.h"

using namespace kestro;
using namespace kestro::fund;

namespace kestro::fund {

namespace {

// Packs row numbers into a bit mask in which a set bit hides that row. For example, rows 1 and 3
// give 2 + 8 = 10, and BuildForm tests the mask by shifting it right by the row number. Row
// numbers must stay below the bit width of unsigned.
constexpr unsigned Rows(std::initializer_list<int> rows) {
  unsigned bits = 0;
  for (const int row : rows) bits |= 1u << row;
  return bits;
}

// The order of the entries is part of the request: the chosen index passes through ChoiceChar, so
// the first entry sends '0' and the second '1'. ConfirmationText names the choices by the same
// indexes, so a reordering has to be made there too.
constexpr char kRedemptionEntries[] = "取消;顺延;";
constexpr char kDividendEntries[] = "红利转投;现金分红;";
constexpr char kAmountWord[] = "金额";
constexpr char kSharesWord[] = "份额";

// A null label keeps the row's text from kFundOrderRowLabels, and null mode entries keep the
// default ones from BuildForm. Several functions share a request code, as 1701 and 1702 do with
// kFundBuy, and differ in the kind they send. A lookup by request code finds the first of them, so
// entries with the same code must also have the same answer text.
const FundFunction kFunctions[] = {
    {1701, tradectrl::kFundBuy, 1, 1, Rows({kRowTarget, kRowBookDate, kRowRedeemable, kRowMode}), nullptr,
     nullptr, nullptr, nullptr, nullptr, "认购", kAmountWord, "委托请求已发，合同号"},
    {1702, tradectrl::kFundBuy, 2, 2, Rows({kRowTarget, kRowBookDate, kRowRedeemable, kRowMode}), nullptr,
     nullptr, "申购金额:", nullptr, nullptr, "申购", kAmountWord, "委托请求已发，合同号"},
    // The large-redemption choice is hidden for redemptions: their records have no field for it.
    {1703, tradectrl::kFundRedeem, 3, 3, Rows({kRowTarget, kRowBookDate, kRowAvailable, kRowMode}), nullptr,
     "可赎份额:", "赎回份额:", nullptr, nullptr, "赎回", kSharesWord, "赎回请求已发，合同号"},
    {1704, tradectrl::kFundDividendMode, 5, 0,
     Rows({kRowTarget, kRowBookDate, kRowAvailable, kRowRedeemable, kRowAmount}), nullptr, nullptr, nullptr,
     "分红方式:", kDividendEntries, "基金代码", kAmountWord, "分红设置请求已发，合同号"},
    {1705, tradectrl::kFundConvert, 4, 0, Rows({kRowNetValue, kRowBookDate, kRowAvailable}), "转出代码",
     "最大可转", "转换份额:", nullptr, kRedemptionEntries, "转出", kSharesWord, "转换请求已发，合同号"},
    {171100, tradectrl::kFundBookBuy, 11, 11, Rows({kRowTarget, kRowRedeemable, kRowMode}), nullptr, nullptr,
     nullptr, nullptr, nullptr, "认购", kAmountWord, "预约委托已发，合同号"},
    {171101, tradectrl::kFundBookBuy, 12, 12, Rows({kRowTarget, kRowRedeemable, kRowMode}), nullptr, nullptr,
     "申购金额:", nullptr, nullptr, "申购", kAmountWord, "预约委托已发，合同号"},
    {171102, tradectrl::kFundBookRedeem, 13, 13, Rows({kRowTarget, kRowAvailable, kRowMode}), nullptr,
     "可赎份额:", "赎回份额:", nullptr, nullptr, "赎回", kSharesWord, "预约赎回已发，合同号"},
};

// The order answers' record sizes (set 0); the form reads the leading contract number.
struct AnswerSize {
  int request;
  int size;
};
// A new order request needs an entry here as well as in kFunctions, or ReadOrderAnswer gives back
// an empty result for it without reading the answer.
constexpr AnswerSize kAnswerSizes[] = {{tradectrl::kFundBuy, 133}, {tradectrl::kFundRedeem, 134},
                                       {tradectrl::kFundConvert, 159},   {tradectrl::kFundDividendMode, 122},
                                       {tradectrl::kFundBookBuy, 137}, {tradectrl::kFundBookRedeem, 138}};
// Sizes the buffer that ReadOrderAnswer reads into, so it must be no smaller than the largest size
// in the table above, at present the 159 of the conversion.
constexpr int kLargestAnswer = 159;
// PlaceOrder's buffer has this size. If another order record grew beyond tagReq_Fun1073, Cleared
// would refuse it, FillFundOrder would return 0 and the order would not be sent.
constexpr int kLargestOrder = sizeof(tagReq_Fun1073);

// The fund order and share queries whose cached answers an accepted order makes stale, in this order.
constexpr int kStaleAfterFundOrders[] = {tradectrl::kFundCancellableQuery, tradectrl::kFundOrdersQuery,
                                         tradectrl::kFundSharesQuery, tradectrl::kFundFillHistory};

// Maps index 0 to '0' and any other index, negative ones included, to '1'.
char ChoiceChar(int index) { return index == 0 ? '0' : '1'; }

// Fills the part that all the order records share. The holder, company and fund must not be null;
// the conversion target is left to the one branch that uses it.
void FillOrderHead(const OrderChoice& choice, tagFundOrderHead& head) {
  CopyAccountBlock(*choice.holder, head.account);
  win::CopyToField(head.szCompany, win::FieldText(choice.company->szCompany));
  win::CopyToField(head.szTaAccount, win::FieldText(choice.company->szTaAccount));
  win::CopyToField(head.szTradeAccount, win::FieldText(choice.company->szTradeAccount));
  win::CopyToField(head.szFund, win::FieldText(choice.fund->szFund));
  win::CopyToField(head.szFundInner, win::FieldText(choice.fund->szFundInner));
}

// Checks that the record fits into the room, then zeroes it, so a field the caller does not set
// goes out as zero bytes rather than as leftovers. Returns null, with the memory untouched, when
// the room is too small.
template <class Record>
Record* Cleared(void* record, int room) {
  if (room < static_cast<int>(sizeof(Record))) return nullptr;
  explicit_bzero(record, sizeof(Record));
  return static_cast<Record*>(record);
}

}  // namespace

// Returns the question to put before an order, or null when there is nothing to ask. That covers
// every code other than '1' and '3', including the '2' that ForgetQuote sets.
const char* RiskQuestion(char riskMatch) {
  switch (riskMatch) {
    case '1': return "您的风险承受能力与基金品种风险等级不匹配，是否继续委托？";
    case '3': return "您的风险承受能力未做评估，是否继续委托？";
    default: return nullptr;
  }
}

// The result points into the static table, so callers may keep it; it is null for a code the table
// does not hold, such as the 0 of a form without a session.
const FundFunction* FindFundFunction(int function) {
  const auto found = std::find_if(std::begin(kFunctions), std::end(kFunctions),
                                  [function](const FundFunction& entry) { return entry.function == function; });
  return found == std::end(kFunctions) ? nullptr : found;
}

// Returns the first entry with this request code, which need not be the function the order was
// placed under: an answer to a 1702 order finds the entry of 1701. Callers should use just the
// fields that such entries have in common.
const FundFunction* FindFundOrder(int request) {
  const auto found = std::find_if(std::begin(kFunctions), std::end(kFunctions),
                                  [request](const FundFunction& entry) { return entry.request == request; });
  return found == std::end(kFunctions) ? nullptr : found;
}

// Writes the record that belongs to the function's request code and returns its size in bytes, or
// 0 when nothing may be sent: an unknown request, too little room, or a conversion without a
// target. The same choice.amount goes out as money for purchases and as a number of shares for
// redemptions and conversions. The fund is read before the switch, so it must not be null for any
// request.
int FillFundOrder(const FundFunction& function, const OrderChoice& choice, void* record, int room) {
  const char charge = choice.fund->cCharge;
  switch (function.request) {
    case tradectrl::kFundBuy: {
      auto* order = Cleared<tagReq_Fun1070>(record, room);
      if (!order) return 0;
      FillOrderHead(choice, order->head);
      order->cCharge = charge;
      order->nKind = function.kind;
      order->dAmount = choice.amount;
      return sizeof *order;
    }
    case tradectrl::kFundRedeem: {
      auto* order = Cleared<tagReq_Fun1071>(record, room);
      if (!order) return 0;
      FillOrderHead(choice, order->head);
      order->cCharge = charge;
      order->nKind = function.kind;
      order->dShares = choice.amount;
      return sizeof *order;
    }
    case tradectrl::kFundConvert: {
      auto* order = Cleared<tagReq_Fun1073>(record, room);
      if (!order || !choice.target) return 0;
      FillOrderHead(choice, order->head);
      win::CopyToField(order->szTargetFund, win::FieldText(choice.target->szFund));
      win::CopyToField(order->szTargetInner, win::FieldText(choice.target->szFundInner));
      order->cCharge = charge;
      // This is the dividend setting the fund's own data carries, not a choice made on the form.
      // In a conversion the mode row holds the large-redemption choice, which is sent further
      // down.
      order->cDividend = choice.fund->cDividend;
      order->nKind = function.kind;
      order->dShares = choice.amount;
      order->cLargeRedemption = ChoiceChar(choice.modeIndex);
      return sizeof *order;
    }
    case tradectrl::kFundDividendMode: {
      auto* order = Cleared<tagReq_Fun1074>(record, room);
      if (!order) return 0;
      FillOrderHead(choice, order->head);
      order->cCharge = charge;
      // Here the mode row holds the dividend entries, so index 0 (红利转投) sends '0' and index 1
      // (现金分红) sends '1'. No amount is filled in, as this function hides the amount row.
      order->cDividendChoice = ChoiceChar(choice.modeIndex);
      order->nKind = function.kind;
      return sizeof *order;
    }
    case tradectrl::kFundBookBuy: {
      auto* order = Cleared<tagReq_Fun1080>(record, room);
      if (!order) return 0;
      FillOrderHead(choice, order->head);
      order->cCharge = charge;
      order->nBookDate = choice.bookDate;
      order->nKind = function.kind;
      order->dAmount = choice.amount;
      return sizeof *order;
    }
    case tradectrl::kFundBookRedeem: {
      auto* order = Cleared<tagReq_Fun1081>(record, room);
      if (!order) return 0;
      FillOrderHead(choice, order->head);
      order->cCharge = charge;
      order->nBookDate = choice.bookDate;
      order->nKind = function.kind;
      order->dShares = choice.amount;
      return sizeof *order;
    }
    default: return 0;
  }
}

// Prepares the request for the available and redeemable figures and the risk match of one fund.
// The quote kind comes from the function, so the same fund may be asked about differently for a
// purchase and a redemption.
void FillFundQuote(const FundFunction& function, const tagAns_Fun1020_Ext& holder,
                   const tagAns_Fun1079_Company& company, const tagAns_Fun1079_Fund& fund, tagReq_Fun1082& request) {
  explicit_bzero(&request, sizeof request);
  CopyAccountBlock(holder, request.account);
  request.cQuoteKind = function.quoteKind;
  win::CopyToField(request.szCompany, win::FieldText(company.szCompany));
  win::CopyToField(request.szTaAccount, win::FieldText(company.szTaAccount));
  win::CopyToField(request.szTradeAccount, win::FieldText(company.szTradeAccount));
  win::CopyToField(request.szFund, win::FieldText(fund.szFund));
  win::CopyToField(request.szFundInner, win::FieldText(fund.szFundInner));
}

// Builds the text the user confirms, from the same OrderChoice that filled the record. The holder
// is not used; company and fund must not be null, and a conversion also needs its target.
std::string ConfirmationText(const FundFunction& function, const OrderChoice& choice) {
  const std::string sure = Lng("请确信您的委托");
  const std::string companyWord = Lng("基金公司");
  const std::string companyCode = win::FieldText(choice.company->szCompany);
  const std::string companyName = win::FieldText(choice.company->szCompanyName);
  const std::string fundCode = win::FieldText(choice.fund->szFund);
  const std::string fundName = win::FieldText(choice.fund->szFundName);
  const std::string operation = Lng(function.operation);
  const std::string quantity = Lng(function.quantityWord);
  // snprintf cuts longer text to 1023 bytes and a terminating zero, so long names shorten the
  // message instead of overrunning the buffer.
  char text[1024];
  switch (function.request) {
    case tradectrl::kFundDividendMode:
      std::snprintf(text, sizeof text, "%s。\n━━━━━━━━━━━━━━━━━\n%s: %s %s\n　　%s: %s %s\n　　%s: %s\n━━━━━━━━━━━━━━━━━",
                    sure.c_str(), companyWord.c_str(), companyCode.c_str(), companyName.c_str(), operation.c_str(),
                    fundCode.c_str(), fundName.c_str(), Lng("分红方式:").c_str(),
                    Lng(choice.modeIndex == 0 ? "红利转投" : "现金分红").c_str());
      break;
    case tradectrl::kFundConvert:
      std::snprintf(text, sizeof text,
                    "%s。\n━━━━━━━━━━━━━━━━━\n%s: %s %s\n　　%s: %s %s\n　　%s: %s %s\n　　%s: %.2f\n\n%s  "
                    "%s\n━━━━━━━━━━━━━━━━━",
                    sure.c_str(), companyWord.c_str(), companyCode.c_str(), companyName.c_str(), operation.c_str(),
                    fundCode.c_str(), fundName.c_str(), Lng("转入").c_str(),
                    win::FieldText(choice.target->szFund).c_str(), win::FieldText(choice.target->szFundName).c_str(),
                    quantity.c_str(), choice.amount, Lng("巨额赎回:").c_str(),
                    Lng(choice.modeIndex == 0 ? "取消" : "顺延").c_str());
      break;
    case tradectrl::kFundBookBuy:
    case tradectrl::kFundBookRedeem:
      // The cast to long makes the date match %ld whatever integer type the field has. Bookings
      // are the only orders whose text shows a date, as they are the only ones that send it.
      std::snprintf(text, sizeof text,
                    "%s。\n━━━━━━━━━━━━━━━━━\n%s: %s %s\n　　%s: %s %s\n%s: %ld\n　　%s: %.2f\n━━━━━━━━━━━━━━━━━",
                    sure.c_str(), companyWord.c_str(), companyCode.c_str(), companyName.c_str(), operation.c_str(),
                    fundCode.c_str(), fundName.c_str(), Lng("预约日期").c_str(), static_cast<long>(choice.bookDate),
                    quantity.c_str(), choice.amount);
      break;
    // Plain purchases and redemptions come here; the quantity word tells an amount of money (金额)
    // from a number of shares (份额).
    default:
      std::snprintf(text, sizeof text, "%s。\n━━━━━━━━━━━━━━━━━\n%s: %s %s\n　　%s: %s %s\n　　%s: %.2f\n━━━━━━━━━━━━━━━━━",
                    sure.c_str(), companyWord.c_str(), companyCode.c_str(), companyName.c_str(), operation.c_str(),
                    fundCode.c_str(), fundName.c_str(), quantity.c_str(), choice.amount);
      break;
  }
  return text;
}

// Turns an order's answer into a flag for acceptance and a text for the user. A refusal gives the
// message from the answer head; an acceptance gives the function's answer text, a colon and the
// contract number. The record size has to be looked up by request code because each order type
// answers with its own layout.
KeptAnswer ReadOrderAnswer(ordwin::RequestChannel& channel, const ordwin::AwaitedRequest& request) {
  const FundFunction* function = FindFundOrder(request.requestCode);
  const auto size = std::find_if(std::begin(kAnswerSizes), std::end(kAnswerSizes),
                                 [&](const AnswerSize& entry) { return entry.request == request.requestCode; });
  if (!function || size == std::end(kAnswerSizes)) return {};
  tagTradeAnsHead head{};
  char answer[kLargestAnswer]{};
  ordwin::ReadAnswerOf(channel, request, 0, &head, size->size, answer, 1);
  if (!IsAnswerSucceeded(head)) return {false, win::FieldText(head.szMessage)};
  return {true, Lng(function->answerText) + ":" + win::FieldText(answer, size->size)};
}

// Bundles which requests count as fund orders, how their answers are read and what an acceptance
// does. OnDestroy passes it on with the unanswered requests, and OnOrderAnswer calls its last
// part, so an accepted order makes the same queries stale whether or not the form is still open.
const KeptKind kKeptFundOrder{[](int requestCode) { return FindFundOrder(requestCode) != nullptr; },
                              ReadOrderAnswer, [](CZylWnd_TreeGroup& session, const ordwin::AwaitedRequest&) {
                                MarkQueriesStale(session, kStaleAfterFundOrders, 0);
                              }};

}  // namespace kestro::fund

namespace {

// Counted in whole units of the amount: AmountKey adds it to m_dAmount as it is, while BuildForm
// multiplies it by 100 for the control. A change here therefore alters both ways of stepping.
constexpr double kFundOrderAmountStep = 100.0;
constexpr double kAmountMost = 9999999999900.0;
constexpr char kOrderButtonText[] = "下单";

// Indexed by the row constants, in the same order as the values table in BuildForm; the two must
// be changed together, or labels end up beside the wrong fields.
constexpr const char* kFundOrderRowLabels[kRowCount] = {"资金账号:", "基金公司:", "基金代码:", "转入代码:", "前日净值:",
                                                        "预约日期:", "可用资金:", "可赎份额:", "认购金额:", "巨额赎回:"};

// The form's geometry: the rows and the order button (h: PromptHeight).
constexpr int kFundOrderRowsTop = 35;
constexpr int kRowsLeft = 16;
constexpr int kFundOrderRowGap = 20;
constexpr int kFundOrderButtonHeight = 24;

// Subscription, purchase and redemption have colours of their own; the bookings, conversion,
// dividend setting and an unknown code share the remaining one.
COLORREF TitleColour(int function) {
  const KestroSettings& settings = CurrentSettings();
  switch (function) {
    case 1701: return settings.m_clrFundSubscribe;
    case 1702: return settings.m_clrFundPurchase;
    case 1703: return settings.m_clrFundRedeem;
    default: return settings.m_clrFundOther;
  }
}

}  // namespace

IMPLEMENT_DYNCREATE(CZylWnd_OpenFundBS, CKestro_FormWnd)

BEGIN_MESSAGE_MAP(CZylWnd_OpenFundBS, CKestro_FormWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SETFOCUS()
END_MESSAGE_MAP()

CZylWnd_OpenFundBS::CZylWnd_OpenFundBS()
    : CKestro_FormWnd(kFundPanelWndType, {kOrderId, kResetId}), m_nBookDate(TodayDate()) {}

CZylWnd_OpenFundBS::~CZylWnd_OpenFundBS() = default;

// The fonts are made here because BuildForm hands their addresses to the title and the controls.
// The rows themselves do not exist until ResetFromSession runs.
int CZylWnd_OpenFundBS::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CKestro_FormWnd::OnCreate(lpCreateStruct) == -1) return -1;
  const KestroSettings& settings = CurrentSettings();
  MakeSettingsFont(m_fontTitle, settings.m_fontTitle);
  MakeSettingsFont(m_fontPrompt, settings.m_fontPrompt);
  return 0;
}

// Looked up anew on each call, so it follows the session's current function code, whereas the
// visible rows change only when BuildForm runs. Null without a session or for a code the table
// does not know.
const FundFunction* CZylWnd_OpenFundBS::Function() const {
  const CZylWnd_TreeGroup* session = GetCurSession();
  return session ? FindFundFunction(session->m_nFunctionCode) : nullptr;
}

// Null until KeepAccounts has fetched the accounts, and again after it has run without a session
// or form.
const tagAns_Fun1020_Ext* CZylWnd_OpenFundBS::ChosenAccount() const {
  return m_accounts ? m_accounts->At(m_nAccountIndex) : nullptr;
}

// Starts the form afresh, in an order that matters: the amount is zeroed before BuildForm shows
// it, the rows must exist before they are laid out or filled, and the account must be known before
// its funds are asked for. With the fund information cached, the rows fill and the quote goes out
// at once. Otherwise the lists stay empty, AskQuote sends nothing, and OnFundInfoAnswer completes
// the work.
void CZylWnd_OpenFundBS::ResetFromSession() {
  ShowBannerStatus();
  m_dAmount = 0;
  BuildForm();
  LayoutForm();
  KeepAccounts();
  QueryFundInfo();
  ReadFundInfo();
  FillCompanyRow();
  FillFundRow();
  AskQuote();
  kestro::FocusIfActive(*this);
}

// Creates a new control group and with it renews every pointer in m_labels, m_values and m_order.
// The controls are added without positions, so LayoutForm has to follow.
void CZylWnd_OpenFundBS::BuildForm() {
  m_form = std::make_unique<CZylCtrlGroup>(this);
  const CZylWnd_TreeGroup* session = GetCurSession();
  const int code = session ? session->m_nFunctionCode : 0;
  AddShadowedTitle(Lng(customer::CatalogueName(code).c_str()), &m_fontTitle, TitleColour(code), RGB(0, 0, 0));
  struct ValueItem {
    UINT id;
    DWORD style;
    void* data;
  };
  // One entry per row, in the order of the row constants. The addresses tie the controls to the
  // form's members: UpdateData(TRUE) reads the controls into them and UpdateData(FALSE) shows
  // them. Read-only rows have no member and get their text through SetRowText.
  const ValueItem values[kRowCount] = {
      {kAccountId, kZylCtrlGroupChoice, &m_nAccountIndex}, {kCompanyId, kZylCtrlGroupChoice, &m_nCompanyIndex},
      {kFundId, kZylCtrlGroupChoice, &m_nFundIndex},       {kTargetId, kZylCtrlGroupChoice, &m_nTargetIndex},
      {0, kZylCtrlGroupReadOnly, nullptr},                 {kBookDateId, kZylCtrlGroupDate, &m_nBookDate},
      {0, kZylCtrlGroupReadOnly, nullptr},                 {0, kZylCtrlGroupReadOnly, nullptr},
      {kAmountId, kZylCtrlGroupNumber, &m_dAmount},        {kModeId, kZylCtrlGroupChoice, &m_nModeIndex}};
  const FundFunction* function = Function();
  const char* labels[kRowCount];
  std::copy(std::begin(kFundOrderRowLabels), std::end(kFundOrderRowLabels), labels);
  if (function) {
    if (function->fundLabel) labels[kRowFund] = function->fundLabel;
    if (function->limitLabel) labels[kRowRedeemable] = function->limitLabel;
    if (function->amountLabel) labels[kRowAmount] = function->amountLabel;
    if (function->modeLabel) labels[kRowMode] = function->modeLabel;
  }
  for (int row = 0; row < kRowCount; ++row) {
    m_labels[row] = m_form->AddCtrl(labels[row], this, 0, 0, 0, kZylCtrlGroupLabel, 0, nullptr, 0, &m_fontPrompt);
    const ValueItem& value = values[row];
    m_values[row] = m_form->AddCtrl("", this, value.id, 0, 0, value.style, row == kRowAmount ? kAmountDecimals : 0,
                                    value.data, 0, &m_fontPrompt);
    // Shifting binds tighter than the bitwise and, so this picks out the row's own bit. For 1701,
    // four of the ten rows are hidden, leaving account, company, fund, net value, available funds
    // and amount. Without a function every row stays visible.
    const bool hidden = function && (function->hiddenRows >> row & 1u);
    m_labels[row]->visible = m_values[row]->visible = !hidden;
  }
  ZylCtrlGroup_Item& amount = *m_values[kRowAmount];
  amount.minValue = 0;
  amount.maxValue = kAmountMost;
  amount.step = kFundOrderAmountStep * 100;  // in units of the last decimal
  m_values[kRowMode]->text = function && function->modeEntries ? function->modeEntries : "取消;顺延;";
  // The same index can mean a dividend choice in one function and a large-redemption choice in
  // another, so it must not carry over when the form is rebuilt.
  m_nModeIndex = 0;
  m_order = m_form->AddCtrl(kOrderButtonText, this, kOrderId, 0, 0, kZylCtrlGroupButton, 0, nullptr, 0,
                            &m_fontPrompt);
  m_form->UpdateData(FALSE);
  // The dividend setting hides the amount row, so there the focus starts on the company row
  // instead.
  m_form->SetFocusItem(m_values[kRowAmount]->visible ? m_values[kRowAmount] : m_values[kRowCompany], 0);
}

// Places the rows from top to bottom and the button beneath them. With a prompt height of 20 and a
// client area starting at 0, labels span 16 to 96, values start at 16 + 90 + 10 = 116, and each
// visible row moves the next one down by 40.
void CZylWnd_OpenFundBS::LayoutForm() {
  if (!m_form || !GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  const int h = PromptHeight();
  LayoutTitle(client);
  const int x0 = client.left + kRowsLeft;
  const int x1 = x0 + 9 * (h / 2) + 10;
  int y = client.top + kFundOrderRowsTop;
  for (int row = 0; row < kRowCount; ++row) {
    m_labels[row]->rect = CRect(x0, y, x0 + 4 * h, y + h);
    m_values[row]->rect = CRect(x1, y - 2, x1 + 20 * h, y + h + 4);
    // A hidden row gets a rectangle too but does not advance y, so the next visible row takes its
    // place and no gap is left.
    if (m_values[row]->visible) y += h + kFundOrderRowGap;
  }
  // The button lines up with the right edge of the value column; y already stands below the last
  // visible row.
  const int right = m_values[kRowFund]->rect.right;
  m_order->rect = CRect(right - 10 * h, y, right, y + kFundOrderButtonHeight);
  Invalidate();
}

// Fetches the accounts again and selects the first. The old list is dropped before the session is
// checked, so without a session ChosenAccount gives null instead of an account from before.
void CZylWnd_OpenFundBS::KeepAccounts() {
  m_accounts.reset();
  m_nAccountIndex = 0;
  CZylWnd_TreeGroup* session = GetCurSession();
  if (!session || !m_form) return;
  m_accounts = FundAccounts(*session);
  m_values[kRowAccount]->text = AccountEntries(*m_accounts);
  m_form->RefreshItem(m_values[kRowAccount]);
  m_form->UpdateData(FALSE);
}

// Asks for the companies and funds of the chosen account, unless such a query is already out or
// the view has them cached for this account and index.
void CZylWnd_OpenFundBS::QueryFundInfo() {
  const tagAns_Fun1020_Ext* account = ChosenAccount();
  CKestro_FunView* view = GetFunView();
  if (!account || !view || IsFundInfoPending()) return;
  const auto index = static_cast<short>(m_nAccountIndex);
  if (CachedCompanyCount(*view, *account, index) > 0) return;
  m_fundInfo = SendFundInfoQuery(*view, m_awaited, *account, index);
  // The old lists have to go as soon as the query is sent. Otherwise an order could pair the new
  // account with a company or fund of the previous one; with empty lists CheckOrder refuses it.
  m_info = {};
  m_companyFunds.clear();
  SetRowText(kRowCompany, "");
  SetRowText(kRowFund, "");
  Invalidate();
}

// While the query is out, nothing is read: its answer may have come already, and it is read (and the quote
// asked) once its announcement reaches the form, not twice.
void CZylWnd_OpenFundBS::ReadFundInfo() {
  const tagAns_Fun1020_Ext* account = ChosenAccount();
  CKestro_FunView* view = GetFunView();
  m_info = account && view && !IsFundInfoPending()
               ? CachedFundInfo(*view, *account, static_cast<short>(m_nAccountIndex))
               : FundInfo{};
}

// Does nothing before the form is built, so the callers that only set texts need no check of their
// own.
void CZylWnd_OpenFundBS::SetRowText(int row, const std::string& text) {
  if (!m_form) return;
  m_values[row]->text = text;
  m_form->RefreshItem(m_values[row]);
}

// Lists the companies in the order of m_info.companies, so the chosen index serves both. An index
// still in range is kept, otherwise it returns to 0. It is also 0 for an empty list, so whoever
// uses it must check for emptiness first.
void CZylWnd_OpenFundBS::FillCompanyRow() {
  std::string entries;
  for (const tagAns_Fun1079_Company& company : m_info.companies)
    entries += win::FieldText(company.szCompany) + " " + win::FieldText(company.szCompanyName) + ";";
  if (m_nCompanyIndex < 0 || m_nCompanyIndex >= static_cast<int>(m_info.companies.size())) m_nCompanyIndex = 0;
  SetRowText(kRowCompany, entries);
}

// Keeps the funds of the chosen company in m_companyFunds, which the fund and target indexes refer
// to, not to m_info.funds. If the answer holds funds A1, B1 and A2 and company A is chosen, index
// 1 means A2, although it stands third in the full list. FillCompanyRow must have run before
// whenever m_info has changed, since it brings the company index into range.
void CZylWnd_OpenFundBS::FillFundRow() {
  m_companyFunds.clear();
  if (!m_info.companies.empty() && m_nCompanyIndex < static_cast<int>(m_info.companies.size())) {
    const std::string company = win::FieldText(m_info.companies[static_cast<std::size_t>(m_nCompanyIndex)].szCompany);
    std::copy_if(m_info.funds.begin(), m_info.funds.end(), std::back_inserter(m_companyFunds),
                 [&](const tagAns_Fun1079_Fund& fund) { return win::FieldText(fund.szCompany) == company; });
  }
  std::string entries;
  for (const tagAns_Fun1079_Fund& fund : m_companyFunds)
    entries += win::FieldText(fund.szFund) + " " + win::FieldText(fund.szFundName) + " " +
               win::FieldText(fund.szStatusText) + ";";
  const int count = static_cast<int>(m_companyFunds.size());
  if (m_nFundIndex < 0 || m_nFundIndex >= count) m_nFundIndex = 0;
  if (m_nTargetIndex < 0 || m_nTargetIndex >= count) m_nTargetIndex = 0;
  SetRowText(kRowFund, entries);
  SetRowText(kRowTarget, entries);  // a conversion stays within one fund company
  SetRowText(kRowNetValue, "");
  ShowNetValue();
  // Shows the indexes that may just have been set back to 0, so that the controls and the members
  // agree.
  if (m_form) m_form->UpdateData(FALSE);
}

// Leaves the row as it is when there is no fund at the index, which is why FillFundRow empties the
// text beforehand.
void CZylWnd_OpenFundBS::ShowNetValue() {
  if (m_nFundIndex < 0 || m_nFundIndex >= static_cast<int>(m_companyFunds.size())) return;
  SetRowText(kRowNetValue, NetValueText(m_companyFunds[static_cast<std::size_t>(m_nFundIndex)].nNetValue));
}

// Clears the key along with the figures, so an answer still on its way no longer matches in
// OnQuoteAnswer. The '2' is a placeholder that asks no question; m_bQuoteRead is what tells
// AskRiskFirst whether the risk match came from an answer.
void CZylWnd_OpenFundBS::ForgetQuote() {
  m_quote = {};
  m_bQuoteRead = false;
  m_cRiskMatch = '2';
  SetRowText(kRowAvailable, "");
  SetRowText(kRowRedeemable, "");
}

// Asks for the figures of the chosen fund, having first emptied those of the previous one. The new
// key replaces the old, so if the user switches funds quickly only the last quote is shown.
void CZylWnd_OpenFundBS::AskQuote() {
  const tagAns_Fun1020_Ext* account = ChosenAccount();
  CKestro_FunView* view = GetFunView();
  const FundFunction* function = Function();
  ForgetQuote();
  if (!account || !view || m_info.companies.empty() || m_companyFunds.empty()) {
    SetRowText(kRowNetValue, "");
    if (m_form) m_form->UpdateData(FALSE);
    return;
  }
  WipedRecord<tagReq_Fun1082> request;
  const tagAns_Fun1079_Company& company = m_info.companies[static_cast<std::size_t>(m_nCompanyIndex)];
  const tagAns_Fun1079_Fund& fund = m_companyFunds[static_cast<std::size_t>(m_nFundIndex)];
  // Value-initialised, so for an unknown function code the quote is asked with a zero kind.
  static const FundFunction kNoFunction{};
  FillFundQuote(function ? *function : kNoFunction, *account, company, fund, request.value);
  m_quote =
      SendTradeRequest(*view, m_awaited, *account, 0, tradectrl::kFundQuote, &request.value, sizeof request.value);
}

// Figures from before are dropped first, so a missing or refused answer leaves the rows blank and
// m_bQuoteRead false. The flag is set last, once the risk match has been taken from a successful
// answer.
void CZylWnd_OpenFundBS::ReadQuote(const ordwin::AwaitedRequest& request) {
  ForgetQuote();
  CKestro_FunView* view = GetFunView();
  if (!view) return;
  tagTradeAnsHead head{};
  tagAns_Fun1082 quote{};
  if (ordwin::ReadAnswerOf(*view, request, 0, &head, sizeof quote, &quote, 1) <= 0) return;
  if (!IsAnswerSucceeded(head)) return;
  SetRowText(kRowAvailable, ordwin::FigureText("%.2f", quote.dAvailable));
  SetRowText(kRowRedeemable, ordwin::FigureText("%.2f", quote.dRedeemable));
  m_cRiskMatch = quote.cRiskMatch;
  m_bQuoteRead = true;
  Invalidate();
}

bool CZylWnd_OpenFundBS::FocusIs(UINT id) const {
  const ZylCtrlGroup_Item* focus = m_form ? m_form->GetFocusItem() : nullptr;
  return focus && focus->id == id;
}

void CZylWnd_OpenFundBS::OnAccountChanged() {
  m_fundInfo = {};  // the answer for the account before is read no more
  ForgetQuote();  // another account's funds: no quote of them yet
  QueryFundInfo();
  ReadFundInfo();
  FillCompanyRow();
  FillFundRow();
}

// Refreshes what depends on the changed choice and nothing above it. A new conversion target or
// mode needs no refresh, since neither is part of the quote request.
void CZylWnd_OpenFundBS::OnChoiceChanged() {
  switch (TakeChoice()) {
    case kAccountId: OnAccountChanged(); break;
    case kCompanyId:
      // The funds must be filtered before the quote is asked, because AskQuote takes the fund from
      // m_companyFunds.
      FillFundRow();
      AskQuote();
      break;
    case kFundId:
      if (m_values[kRowNetValue]->visible) ShowNetValue();
      m_form->UpdateData(FALSE);
      AskQuote();
      break;
    default: break;
  }
}

// The edit notification carries an id of the control group, not of the row, so the focus decides
// whether the amount is meant. A negative amount is set to 0 and shown so.
void CZylWnd_OpenFundBS::OnAmountEdited() {
  if (!FocusIs(kAmountId)) return;
  m_form->UpdateData(TRUE);
  if (m_dAmount < 0) {
    m_dAmount = 0;
    m_form->UpdateData(FALSE);
  }
}

// Handles a key pressed in the amount field; true means the key is used up. Plus or '=' adds a
// step and minus or '_' takes one off, never going below zero: 250 becomes 350 or 150, while 50
// less a step becomes 0. Other characters above '9', letters among them, are swallowed without
// effect, while digits and the decimal point pass on.
bool CZylWnd_OpenFundBS::AmountKey(const MSG& msg) {
  char typed = 0;
  if (msg.message == WM_CHAR) {
    typed = static_cast<char>(msg.wParam);
  } else {
    BOOL valid = FALSE;
    typed = GetCharFromKeyDownMessage(msg.wParam, msg.lParam, &valid);
    if (!valid) return false;
  }
  if (typed == '+' || typed == '=' || typed == '-' || typed == '_') {
    m_dAmount =
        std::max(0.0, m_dAmount + (typed == '+' || typed == '=' ? kFundOrderAmountStep : -kFundOrderAmountStep));
    m_form->UpdateData(FALSE);
    return true;
  }
  return typed > '9';
}

bool CZylWnd_OpenFundBS::TakeKey(const MSG& msg) {
  const bool key = msg.message == WM_KEYDOWN;
  if (!key && msg.message != WM_CHAR) return false;
  // The typed text is read into the members first, so that AmountKey steps from what the user sees
  // and not from an older amount.
  m_form->UpdateData(TRUE);
  if (FocusIs(kAmountId) && AmountKey(msg)) return true;
  if (!key) return false;
  // Enter orders only from the last input row: the amount when the mode row is hidden, otherwise
  // the mode. In a conversion, Enter on the amount therefore goes to the base class, and the
  // large-redemption choice is not skipped.
  if (msg.wParam == VK_RETURN && ((FocusIs(kAmountId) && !m_values[kRowMode]->visible) || FocusIs(kModeId))) {
    PostMessage(WM_COMMAND, kOrderId, 0);
    return true;
  }
  return CKestro_FormWnd::TakeKey(msg);
}

// True means the order may go on. Without a quote that has been read, the risk counts as not
// evaluated rather than as matching, so a slow or failed quote does not pass for a match.
bool CZylWnd_OpenFundBS::AskRiskFirst() {
  if (m_companyFunds.empty()) return true;  // no fund to order: the checks refuse it
  const char* question = RiskQuestion(m_bQuoteRead ? m_cRiskMatch : kRiskNotEvaluated);
  return !question || CZylResource::ZylMessageBox(this, question, kNoticeCaption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// Reports the first thing lacking, in the order in which the choices depend on each other.
// PlaceOrder relies on a pass here before it indexes the company and fund lists. A hidden amount
// is not checked, as the dividend setting has none.
bool CZylWnd_OpenFundBS::CheckOrder() {
  const char* refusal = nullptr;
  if (!m_accounts || m_accounts->Count() == 0) {
    refusal = "没有可选择的资金账号";
  } else if (m_info.companies.empty()) {
    refusal = "没有可选择的基金公司";
  } else if (m_companyFunds.empty()) {
    refusal = "没有可选择的基金代码";
  } else if (m_values[kRowAmount]->visible && m_dAmount <= kLeastAmount) {
    refusal = "金额/份额不可为0";
  }
  if (refusal) CZylResource::ZylMessageBox(this, refusal, kNoticeCaption, MB_OK);
  return !refusal;
}

// Takes an order from the form to the sending: read the controls, ask about the risk, check the
// choices, fill the record, have it confirmed, send it. Each step that fails or is declined ends
// the attempt with nothing sent. Message boxes let other messages through while they are up, so
// the pending order is checked both before the questions and after them.
void CZylWnd_OpenFundBS::PlaceOrder() {
  // An order confirmed again while its questions are up (Enter pressed twice, the second posted as a command
  // before the first question came up) asks nothing and sends nothing.
  const std::optional<ordwin::ConfirmedSends::Question> asked = m_confirmed.Ask();
  if (!m_form || !asked) return;
  if (IsOrderPending()) {
    // One order at a time: a second press goes out only once the first is answered or timed out.
    if (const FundFunction* function = Function()) Status(kStatusFailed, function->request, kOrderPendingText);
    return;
  }
  if (!m_form->UpdateData(TRUE)) {
    // A typed amount that does not read as one is never replaced by the value before it.
    CZylResource::ZylMessageBox(this, "金额/份额或预约日期输入有误", kNoticeCaption, MB_OK);
    m_form->SetFocusItem(m_values[kRowAmount], 1);
    return;
  }
  if (!asked || !AskRiskFirst() || !CheckOrder()) return;
  const FundFunction* function = Function();
  CKestro_FunView* view = GetFunView();
  if (!function) {
    CZylResource::ZylMessageBox(this, "未知交易类型...", kNoticeCaption, MB_OK);
    return;
  }
  if (!view) return;
  // The indexes are in range because CheckOrder found both lists filled and the fill methods keep
  // them so. A target is given for every function, though only a conversion reads it.
  const OrderChoice choice{ChosenAccount(),
                           &m_info.companies[static_cast<std::size_t>(m_nCompanyIndex)],
                           &m_companyFunds[static_cast<std::size_t>(m_nFundIndex)],
                           &m_companyFunds[static_cast<std::size_t>(m_nTargetIndex)],
                           m_dAmount,
                           m_nModeIndex,
                           m_nBookDate};
  WipedRecord<char[kLargestOrder]> record;
  // Filled before the confirmation box, so the record holds the values the text shows even if the
  // form changes while the box is up.
  const int size = FillFundOrder(*function, choice, record.value, sizeof record.value);
  if (!size) return;
  // One setting governs both this question and the message box for the answer in OnOrderAnswer;
  // with it off, the order goes out without this confirmation, though the risk question is still
  // asked.
  if (CurrentSettings().m_bShowAnswerBox &&
      CZylResource::ZylMessageBox(this, ConfirmationText(*function, choice).c_str(), Lng("确信吗?").c_str(),
                                  MB_YESNO | MB_ICONINFORMATION) != IDYES)
    return;
  // The order confirmed again while its questions were up may have gone out meanwhile, answered or not.
  if (IsOrderPending()) return Status(kStatusFailed, function->request, kOrderPendingText);
  if (!m_confirmed.Take(*asked)) return;
  m_orderRequest = SendTradeRequest(*view, m_awaited, *choice.holder, 0, function->request, record.value, size);
}

// Fills the form from the answer and asks for the first quote. Company and fund go back to the
// first entry because the list is new; the target index is merely brought into range by
// FillFundRow.
void CZylWnd_OpenFundBS::OnFundInfoAnswer(const ordwin::AwaitedRequest& request) {
  CKestro_FunView* view = GetFunView();
  if (request.Key() != m_fundInfo || !view) return;  // an account chosen before
  Status(kStatusDone, tradectrl::kFundInfoQuery, nullptr);
  m_fundInfo = {};
  m_nCompanyIndex = m_nFundIndex = 0;
  m_info = fund::ReadFundInfo(*view, request);
  FillCompanyRow();
  FillFundRow();
  AskQuote();
  if (m_form) m_form->SetFocusItem(m_values[kRowCompany], kestro::ItsWindowIsActive(*this));
}

void CZylWnd_OpenFundBS::OnQuoteAnswer(const ordwin::AwaitedRequest& request) {
  if (request.Key() != m_quote) return;  // the quote of a fund no longer chosen
  Status(kStatusDone, tradectrl::kFundQuote, nullptr);
  ReadQuote(request);
}

// Shows the outcome and, if the order was accepted, prepares the form for the next one. After a
// refusal the amount stays, so the user can correct the order and send it again.
void CZylWnd_OpenFundBS::OnOrderAnswer(const FundFunction& function, const ordwin::AwaitedRequest& request) {
  Status(kStatusDone, function.request, nullptr);
  // The answer to some other order must not clear the key of the one still out, so the keys are
  // compared first.
  if (request.Key() == m_orderRequest) m_orderRequest = {};
  CKestro_FunView* view = GetFunView();
  if (!view) return;
  const KeptAnswer answer = ReadOrderAnswer(*view, request);
  Status(kStatusDone, function.request, answer.text.c_str());
  if (CurrentSettings().m_bShowAnswerBox)
    CZylResource::ZylMessageBox(this, answer.text.c_str(), Lng("委托信息").c_str(), MB_OK | MB_ICONINFORMATION);
  CZylWnd_TreeGroup* session = GetCurSession();
  if (!answer.accepted || !session || !m_form) return;
  // The next order needs an amount of its own, so a further press does not simply repeat the
  // accepted one.
  m_dAmount = 0;
  m_form->UpdateData(FALSE);
  m_form->SetFocusItem(m_values[kRowCompany], kestro::ItsWindowIsActive(*this));
  kKeptFundOrder.accepted(*session, request);
}

// Hands over the requests still unanswered before the window goes. kKeptFundOrder recognises the
// orders among them, so queries for fund information or quotes do not count as orders.
void CZylWnd_OpenFundBS::OnDestroy() {
  KeepOrdersInFlight(GetFunView(), m_awaited.TakeAll(), kKeptFundOrder);
  m_orderRequest = {};
  CKestro_FormWnd::OnDestroy();
}

void CZylWnd_OpenFundBS::CheckTimeOuts() {
  // A request given up is awaited no more: the form asks again, or takes another order.
  if (CKestro_FunView* view = GetFunView()) GiveUpOverdue(*view, m_awaited);
}

// Receives answers as well as the order and reset commands. An answer this form does not await
// gives 0; an awaited one goes to its handler by request code and gives 1, even if the handler
// then drops it because its key is out of date.
LRESULT CZylWnd_OpenFundBS::OnZylProcessor(UINT code, LPARAM param) {
  switch (static_cast<int>(code)) {
    case static_cast<int>(kProcessorAnswer): {
      const ordwin::AwaitedRequest request = m_awaited.Answered(param);
      if (!request) return 0;
      if (request.requestCode == tradectrl::kFundInfoQuery) {
        OnFundInfoAnswer(request);
      } else if (request.requestCode == tradectrl::kFundQuote) {
        OnQuoteAnswer(request);
      } else if (const FundFunction* function = FindFundOrder(request.requestCode)) {
        OnOrderAnswer(*function, request);
      }
      return 1;
    }
    case static_cast<int>(kOrderId): PlaceOrder(); return 1;
    case static_cast<int>(kResetId): ResetFromSession(); return 1;
    default: return CKestro_FormWnd::OnZylProcessor(code, param);
  }
}

// The control group reports changes under its own shared ids, which are handled here once the form
// exists. Everything else goes to the base class.
BOOL CZylWnd_OpenFundBS::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT notification = HIWORD(wParam);
  if (m_form && id == kZylCtrlGroupChoiceId && notification == CBN_SELCHANGE) {
    OnChoiceChanged();
    return TRUE;
  }
  if (m_form && id == kZylCtrlGroupEditId && notification == EN_CHANGE) {
    OnAmountEdited();
    return TRUE;
  }
  return CKestro_FormWnd::OnCommand(wParam, lParam);
}

void CZylWnd_OpenFundBS::FillBackground(CDC* dc, const CRect& client) { FillFrameGradient(dc, client); }
