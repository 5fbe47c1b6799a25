// The single-account batch window (window type 15, functions 1500 to 1504): one stock, one shareholder account,
// a price and a batch rule (BatchRules.h), confirmed once; then one order goes out, and the next on each
// answer, until the rule is met, a send is refused, or the count limit is reached, and the summary shows.
//
// The form is a control group: the mode (43011) and account (1020) choices, the stock code entry (43010), the
// values A (43013) and B (41206), the price (41205) and the order (40010) and reset (40011) buttons.  An
// answer that arrives after the time-out still continues the batch; nothing is sent again by itself.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "road/OrderSteps.h"
#include "windows/BatchRules.h"
#include "windows/BatchRun.h"
#include "windows/KestroTradeWnd.h"
#include "windows/OrderWndSupport.h"
#include "windows/RegisterForm.h"
#include "zylfc/ZylCtrlGroup.h"

class CZylWnd_SuperBathBS : public CKestro_TradeWnd {
  DECLARE_DYNCREATE(CZylWnd_SuperBathBS)

 public:
  static constexpr UINT kCodeId = 43010;
  static constexpr UINT kModeId = 43011;
  static constexpr UINT kValueAId = 43013;
  static constexpr UINT kValueBId = 41206;
  static constexpr UINT kPriceId = 41205;
  static constexpr UINT kAccountId = 1020;
  static constexpr UINT kOrderId = 40010;
  static constexpr UINT kResetId = 40011;
  static constexpr UINT kTimerTimeOut = 1001;

  CZylWnd_SuperBathBS();
  ~CZylWnd_SuperBathBS() override;

  void ResetFromSession() override;
  LRESULT OnZylProcessor(UINT code, LPARAM param) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // The stock in the code entry: quote, account choice by market and board, and the available amount (1015).
  void EnterStock();
  // The order button: the checks, the confirmation and the first order.
  void Confirm();
  // The time-out check of timer 1001.
  void CheckTimeOuts();

  CZylCtrlGroup& Form() { return m_form; }
  CEdit& CodeEntry() { return m_code; }
  int Mode() const { return m_nMode; }
  const kestro::BatchRun& Run() const { return m_run; }
  // The kept account the orders go to, or null.
  const tagAns_Fun1020_Ext* ChosenAccount() const;

  int m_nMode = 0;
  int m_nAccount = 0;
  double m_dValueA = 0;
  double m_dValueB = 0;
  double m_dPrice = 0;

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnTimer(UINT_PTR id);
  void OnLButtonDown(UINT flags, CPoint point);
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT OnGroupCommand(WPARAM wParam, LPARAM lParam);
  LRESULT OnProcessorMessage(WPARAM wParam, LPARAM lParam);
  void OnDraw(CDC* pDC) override;
  DECLARE_MESSAGE_MAP()

 private:
  int Function() const { return kestro::batch::kTotalBuy + m_nMode; }
  char Side() const { return Function() <= kestro::batch::kAmountBuy ? 'B' : 'S'; }
  std::string TypedCode() const;
  void BuildForm();
  void ShowModeLabels();
  void FillAccounts();
  void ChooseAccount(const kestro::batch::MarketBoard& wanted);
  bool SendNext();
  void OnAnswer(LPARAM param);
  void FinishRun();
  void Refuse(const std::string& text, UINT focusId);
  void Reset();
  void Back();
  void Status(int state, int requestCode, const char* text);

  CZylCtrlGroup m_form{this};
  CEdit m_code;
  std::unique_ptr<kestro::HolderHandOver> m_accounts;
  std::string m_strStock;
  VandQuote m_Quote{};
  kestro::BatchRun m_run;
  std::optional<kestro::batch::SingleBatchRun> m_steps;
  kestro::OrderTerms m_terms{};
  kestro::login::PendingRequests m_pending{tradectrl::kAvailable, tradectrl::kOrder};
  kestro::WipedRecord<tagReq_Fun1010> m_order;
  kestro::WipedRecord<tagReq_Fun1015> m_available;
};
