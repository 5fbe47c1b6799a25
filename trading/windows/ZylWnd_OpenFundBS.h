// The fund trading form (window type 64, template "OpenFundBS"): subscription (function 1701), purchase
// (1702), redemption (1703), the dividend mode (1704), conversion within one fund company (1705) and the
// appointments of a subscription, a purchase or a redemption for a later date (171100 to 171102).  The
// session's function decides at every set-up the title, the rows shown, two labels, the order request and
// the confirmation.
//
// Rows: the account (its fund account), the fund company, the fund, the target fund of a conversion, the
// fund's net value, the appointment date, the money available, the shares redeemable, the amount or shares,
// and the large-redemption or dividend choice; then the order button (40010).  The companies and funds come
// from the account's fund information (1079): a cached answer fills the rows at once, else one query is sent
// and the rows stay empty until its answer.  Each choice of a fund asks its quote (1082): the money, the
// shares and whether the customer's risk tolerance matches the fund, which the order asks about first.  Until
// the chosen fund's quote is read (or when it failed) the money and shares are empty and an order asks as for
// a tolerance never evaluated.
//
// An order shows its confirmation (with the answer-box setting on), goes out, and its answer shows in the
// status (and a box); an accepted one clears the amount and marks the cached fund order and share queries
// stale (1076, 1075, 1083, 1078).  While an order is unanswered another is refused in the status.  Each
// request is known by its number (ordwin/AwaitedRequests.h) and its answer read by it; a query or order
// unanswered for the settings' time-out is given up and reported once, and its answer, should it come later,
// is shown for no other request.
//
// Keys: '+' and '-' on the amount step it by 100 (not below 0), letters are ignored there; Enter on the last
// row places the order; Esc goes back to the fund functions panel.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ordwin/ConfirmedSends.h"
#include "tradectrl/TradeRecords.h"
#include "win/gdi_classes.h"
#include "road/KestroFunView.h"
#include "windows/FundInfo.h"
#include "windows/KestroFormWnd.h"
#include "zylfc/ZylCtrlGroup.h"

namespace kestro {
class HolderHandOver;
}

namespace kestro::fund {

// The rows of the form, in display order.
enum Row : int {
  kRowAccount,
  kRowCompany,
  kRowFund,
  kRowTarget,
  kRowNetValue,
  kRowBookDate,
  kRowAvailable,
  kRowRedeemable,
  kRowAmount,
  kRowMode,
  kRowCount,
};

// What a fund trading function is: its order request, the kind value its records and its quote carry, the
// rows it hides and the labels it changes (null: the row's own), its choice entries, and the words of its
// confirmation and answer.
struct FundFunction {
  int function;
  int request;
  int kind;
  char quoteKind;
  unsigned hiddenRows;  // bit r: row r hidden
  const char* fundLabel;
  const char* limitLabel;
  const char* amountLabel;
  const char* modeLabel;
  const char* modeEntries;
  const char* operation;     // the confirmation's operation word
  const char* quantityWord;  // "金额" or "份额"
  const char* answerText;    // before the contract number
};

// The function's entry, or null for a code that is not a fund trading function.
const FundFunction* FindFundFunction(int function);
// The fund function of an order request's answer, or null.
const FundFunction* FindFundOrder(int request);

// The risk match of a customer whose risk tolerance was never evaluated; an order asks the same while no quote
// of the chosen fund has been read.
inline constexpr char kRiskNotEvaluated = '3';
// The question an order asks first for the risk match of the fund's quote ('1' the customer's risk tolerance
// does not match the fund, '3' it was never evaluated), or null.
const char* RiskQuestion(char riskMatch);

// The records of an order, cleared and filled from the chosen account, company and fund (target: the target
// fund of a conversion, else null).
struct OrderChoice {
  const tagAns_Fun1020_Ext* holder;
  const tagAns_Fun1079_Company* company;
  const tagAns_Fun1079_Fund* fund;
  const tagAns_Fun1079_Fund* target;
  double amount;
  int modeIndex;
  int bookDate;
};
// Fills the order record of the function into record (room: its size); the record's size, 0 for a function
// without an order.
int FillFundOrder(const FundFunction& function, const OrderChoice& choice, void* record, int room);
// Clears request and fills it: the quote of the fund at the company for the account.
void FillFundQuote(const FundFunction& function, const tagAns_Fun1020_Ext& holder,
                   const tagAns_Fun1079_Company& company, const tagAns_Fun1079_Fund& fund, tagReq_Fun1082& request);
// The confirmation of an order.
std::string ConfirmationText(const FundFunction& function, const OrderChoice& choice);
// The answer of a fund order (each function's record has its own size; its leading text is the contract):
// the function's answer text and the contract, or the refusal's message.
KeptAnswer ReadOrderAnswer(ordwin::RequestChannel& channel, const ordwin::AwaitedRequest& request);
// Fund orders kept by the function view when their form goes: read by ReadOrderAnswer; an accepted one marks
// the fund order and share queries stale.
extern const KeptKind kKeptFundOrder;

}  // namespace kestro::fund

class CZylWnd_OpenFundBS : public CKestro_FormWnd {
  DECLARE_DYNCREATE(CZylWnd_OpenFundBS)

 public:
  static constexpr UINT kAccountId = 41200;
  static constexpr UINT kCompanyId = 41201;
  static constexpr UINT kFundId = 41202;
  static constexpr UINT kAmountId = 41205;
  static constexpr UINT kModeId = 41207;
  static constexpr UINT kTargetId = 41208;
  static constexpr UINT kBookDateId = 41209;
  static constexpr UINT kOrderId = 40010;
  static constexpr UINT kResetId = 40011;

  CZylWnd_OpenFundBS();
  ~CZylWnd_OpenFundBS() override;

  void ResetFromSession() override;
  LRESULT OnZylProcessor(UINT code, LPARAM param) override;
  // The order button: risk question, checks, confirmation and the order.
  void PlaceOrder();
  void CheckTimeOuts() override;

  // The value item and label of a row.
  ZylCtrlGroup_Item* Value(int row) const { return m_values[row]; }
  ZylCtrlGroup_Item* Label(int row) const { return m_labels[row]; }
  ZylCtrlGroup_Item* Title() const { return m_title; }
  const std::vector<tagAns_Fun1079_Company>& Companies() const { return m_info.companies; }
  const std::vector<tagAns_Fun1079_Fund>& CompanyFunds() const { return m_companyFunds; }
  bool IsFundInfoPending() const { return m_awaited.IsAwaited(m_fundInfo); }
  bool IsOrderPending() const { return m_awaited.IsAwaited(m_orderRequest); }
  char RiskMatch() const { return m_cRiskMatch; }
  bool HasQuote() const { return m_bQuoteRead; }

  double m_dAmount = 0;
  int m_nModeIndex = 0;
  int m_nBookDate = 0;
  int m_nAccountIndex = 0;
  int m_nCompanyIndex = 0;
  int m_nFundIndex = 0;
  int m_nTargetIndex = 0;

 protected:
  void LayoutForm() override;
  // Keys and characters: the amount's, Enter on the last row, Esc; the form takes what was typed first.
  bool TakeKey(const MSG& msg) override;
  // The frame's gradient.
  void FillBackground(CDC* dc, const CRect& client) override;
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  // An order in flight goes to the function view (kKeptFundOrder), which shows its answer.
  void OnDestroy();
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  DECLARE_MESSAGE_MAP()

 private:
  const kestro::fund::FundFunction* Function() const;
  const tagAns_Fun1020_Ext* ChosenAccount() const;
  void BuildForm();
  void KeepAccounts();
  // The 1079 cache check and, without a cached answer, the query.
  void QueryFundInfo();
  void ReadFundInfo();
  void FillCompanyRow();
  void FillFundRow();
  // The chosen fund's quote is not known (yet): no risk match, no money or shares shown.
  void ForgetQuote();
  void AskQuote();
  void ReadQuote(const ordwin::AwaitedRequest& request);
  void ShowNetValue();
  void SetRowText(int row, const std::string& text);
  void OnChoiceChanged();
  void OnAccountChanged();
  void OnAmountEdited();
  // A key (WM_KEYDOWN) or character (WM_CHAR) of the amount row: true when it was swallowed.
  bool AmountKey(const MSG& msg);
  bool AskRiskFirst();
  // The checks before an order; false (and the box shown) when one fails.
  bool CheckOrder();
  // The answers of the form's requests: each read when it is the request the form waits for (the chosen
  // account's fund information, the chosen fund's quote), else left.
  void OnFundInfoAnswer(const ordwin::AwaitedRequest& request);
  void OnQuoteAnswer(const ordwin::AwaitedRequest& request);
  void OnOrderAnswer(const kestro::fund::FundFunction& function, const ordwin::AwaitedRequest& request);
  bool FocusIs(UINT id) const;

  ZylCtrlGroup_Item* m_labels[kestro::fund::kRowCount]{};
  ZylCtrlGroup_Item* m_values[kestro::fund::kRowCount]{};
  ZylCtrlGroup_Item* m_order = nullptr;
  CFont m_fontTitle;
  CFont m_fontPrompt;
  std::unique_ptr<kestro::HolderHandOver> m_accounts;
  kestro::fund::FundInfo m_info;
  std::vector<tagAns_Fun1079_Fund> m_companyFunds;
  ordwin::AwaitedRequests m_awaited;
  ordwin::ConfirmedSends m_confirmed;
  // The numbers of the chosen account's fund information query and of the order, while they are awaited.
  ordwin::RequestKey m_fundInfo;
  ordwin::RequestKey m_orderRequest;
  char m_cRiskMatch = '2';
  // The risk match and the two figures are the chosen fund's quote's.
  bool m_bQuoteRead = false;
  // The request number of the chosen fund's quote while it is awaited, else 0.
  ordwin::RequestKey m_quote;
};
