// The base of the windows that send a run of orders for one stock from a form of their own (the single-account
// batch and the ladder): the control group and the stock code entry (43010), the session's non-credit
// accounts with the one chosen, the stock entered (its quote from "ZylVandData", the account of its market and
// board, the available amount 1015), one order sent at a time, the answers it waits for, time-outs on timer
// 1001, and the buttons 40010 (place) and 40011 (reset).  The windows give the form, the checks and what an
// answer leads to.
//
// A run owns its whole plan from the confirmation it accepted (PlanOrders, BeginRun): every order, for the stock
// and the account (with its connection and route) shown then.  A code typed, an account chosen or values typed
// while it goes on are for the next run, and a confirmation refused while an order is awaited (SaysBusy) writes
// nothing the run reads.  A run waits for an unanswered order past its time-out; a stopped run's order is given
// up then, and no new run begins while it is in flight.  When the window goes, its orders in flight are handed to
// the function view, which shows their answers (CKestro_FunView::KeepOrders).
//
// The stock's quotes: a stock the quotes know, entered with a new code of six characters, is subscribed
// (0xF666F115, the previous subscription replaced; ended with the window); pushes of the subscription in force
// reach OnQuotePush, others are ignored.  A pick of a priced item on the quote board or chart (0x4F01) takes the
// picked quote and gives its price to the window.  A window with lists (BatchLists) has them follow the chosen
// account and the stock, passes them the answers it does not await, and takes the list keys: F5 refreshes,
// F6-F8 pick a tab, Tab goes between the form and the lists, Insert back to the code entry; while a list has
// the focus only these and Esc are the window's.
//
// Texts the user reads in boxes and the words filled into them are language texts (group 4500, id 0).
//
// Owner thread: the host's user-interface thread.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "road/OrderSteps.h"
#include "windows/BatchLists.h"
#include "windows/BatchRules.h"
#include "windows/BatchRun.h"
#include "windows/KestroTradeWnd.h"
#include "windows/OrderWndSupport.h"
#include "windows/RegisterForm.h"
#include "windows/WindowKeys.h"
#include "zylfc/ZylCtrlGroup.h"

class CKestro_BatchOrderWnd : public CKestro_TradeWnd {
  DECLARE_DYNAMIC(CKestro_BatchOrderWnd)

 public:
  static constexpr UINT kCodeId = 43010;
  static constexpr UINT kOrderId = 40010;
  static constexpr UINT kResetId = 40011;
  static constexpr UINT kTimerTimeOut = 1001;

  ~CKestro_BatchOrderWnd() override;

  LRESULT OnZylProcessor(UINT code, LPARAM param) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // The stock in the code entry: quote, account choice by market and board, and the available amount (1015).
  void EnterStock();
  // The place button: the checks, the confirmation and the first order.
  virtual void Confirm() = 0;
  // The time-out check of timer 1001.
  void CheckTimeOuts();

  CZylCtrlGroup& Form() { return m_form; }
  // The lists beside the form, or null for a window without.
  virtual kestro::BatchLists* Lists() { return nullptr; }
  // The quote subscription in force, -1 for none.
  LONG Subscription() const { return m_nSubscription; }
  const VandQuote& Quote() const { return m_Quote; }
  CEdit& CodeEntry() { return *m_pCode; }
  const kestro::BatchRun& Run() const { return m_run; }
  // The kept account the orders go to, or null.
  const tagAns_Fun1020_Ext* ChosenAccount() const;

  int m_nAccount = 0;

 protected:
  // The form's account choice, the value Enter in the code entry moves to, and the panel Esc goes back to.
  CKestro_BatchOrderWnd(UINT accountId, UINT firstValueId, int backWndType);

  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnDestroy();
  void OnWindowPosChanged(WINDOWPOS* pos);
  void OnTimer(UINT_PTR id);
  void OnLButtonDown(UINT flags, CPoint point);
  // The form's hot item follows the mouse while no other window holds the capture.
  void OnMouseMove(UINT flags, CPoint point);
  // The focus goes on to the form's current item.
  void OnSetFocus(CWnd* pOldWnd);
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT OnGroupCommand(WPARAM wParam, LPARAM lParam);
  LRESULT OnProcessorMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnQuotePick(WPARAM wParam, LPARAM lParam);
  void OnDraw(CDC* pDC) override;
  DECLARE_MESSAGE_MAP()

  // The window's own items of the form, the code entry made.
  virtual void BuildForm() = 0;
  // A stock the quotes know: the price to start from (its last price, else its reference price); newCode when
  // it is another stock than the one subscribed before.
  virtual void OnStockFound(double price, bool newCode) = 0;
  // A push of the subscription in force (0xF666FFFE, 0xF666FFFA or 0xF666FFFB).
  virtual void OnQuotePush(UINT /*push*/) {}
  // A priced pick of the quote board or chart: the price of the picked item, the quote taken already.
  virtual void OnPickedPrice(double price) = 0;
  // The holdings list's double-click (windows with lists).
  virtual void OnHoldingsDoubleClick() {}
  // The quote boards show the stock entered (by default the lists' board and chart).
  virtual void ShowQuoteBoards();
  // Lays the form and the children out in the client rectangle.
  virtual void LayOut(const CRect& /*client*/) {}
  // The stock's accounts are of this market and board: the default chooses the account and asks its
  // available amount (1015).
  virtual void OnStockMarket(const kestro::batch::MarketBoard& market);
  // The answer to the available amount (1015) arrived.
  virtual void OnAvailableAnswer(const ordwin::AwaitedRequest& /*request*/) {}
  // The answer of the order in flight; the window sends the next or ends the run.
  virtual void OnOrderAnswer() = 0;
  // Whether an accepted order shows "委托请求已发，合同号:" and its contract number in the status (else the status
  // says only that the answer came).
  virtual bool ShowsContract() const { return true; }
  // Another account was chosen: the lists show it.
  virtual void OnAccountChosen() { ShowAccountInLists(false); }
  // The text of the form's focused numeric entry was edited (also when the form writes its values back).
  virtual void OnEntryEdited() {}
  // Another choice of the form than the account changed (the focused item).
  virtual void OnChoiceChanged(const ZylCtrlGroup_Item& /*item*/) {}
  virtual void Reset() = 0;

  // The rectangle of a form row's label or entry: rows from y = 35, labels at x = 15, entries beside them.
  static CRect FormRow(int row, bool entry);
  // The edited text of the form's focused numeric entry read into its member, the other items left alone: the
  // form writing its values back edits the focused entry before the items after it, whose texts are then still
  // the old ones.  False when the item refuses the text (its member keeps its value).
  bool TakeEditedEntry();
  // The typed code becomes the stock; false (and the status says so) when it is empty.
  bool TakeTypedCode();
  // No order of a confirmed run went out: the box says so and the run ends.
  void CannotSend();
  // The session's non-credit accounts kept and listed in the account choice; the first chosen.
  void KeepAccounts(CZylWnd_TreeGroup& session);
  // The entry's code: the picked stock's when one was picked from its list, else the text typed.
  std::string TypedCode() const;
  // Sets the entry's text as the window's own (no code list opens for it).
  void ShowCode(const char* code);
  // An order of the run before still awaits its answer: the status says so, and no confirmation is taken.
  bool SaysBusy();
  // The orders of a run for the stock entered and the chosen account (with its connection and route), one per
  // terms (their stock is left out): a plan, nothing sent.  None without an account.
  std::vector<ordwin::RunOrder> PlanOrders(std::span<const kestro::OrderTerms> orders);
  // A run of these orders confirmed by the question asked begins: from here on it owns them, and nothing the
  // window holds changes what it sends.  False, the orders dropped, when a run began after the question was
  // asked or an order of the run before awaits its answer (SaysBusy).
  bool BeginRun(const ordwin::OrderRun::Question& asked, std::vector<ordwin::RunOrder> orders);
  // The question asked of a run planned before it (PlanOrders), so what goes out is what the question named,
  // whatever changes while it is up; at Yes the run begins (BeginRun).  False, the orders dropped, at No, and
  // without a question while the window's question is up (a confirmation that came again meanwhile).
  bool AskThenBegin(const std::string& question, std::vector<ordwin::RunOrder> orders);
  // The run's next order handed to the control; false when the run has none left or the control refused it
  // (the status says "发送失败...").
  bool SendNext();
  void Refuse(const std::string& text, UINT focusId);
  // A request went out that the window awaits an answer to (1015 or 1010).
  void MarkSent(int requestCode) { m_pending.Sent(requestCode); }
  // Asks the available amount (1015) of the holder's account for the stock entered.  Only the answers of the
  // requests asked since the last ForgetAvailableAsked are the window's, each known by its connection and number.
  void AskAvailable(const tagAns_Fun1020_Ext& holder, short accountIndex);
  void ForgetAvailableAsked() { m_availableAsked = {}; }
  // The quote of the stock shown asked again; false when the quotes don't know it.
  bool RefreshQuote();
  // The lists' set-up: the saved data read once, the view as owner, the chosen account, the tab reopened.
  void SetUpLists();
  // The lists show the chosen account.
  void ShowAccountInLists(bool setUp);
  // The holding goes to the sell window: the sell function is selected and the session pre-fills it with the
  // holding's code and fund account, the sell form's quantity cleared.
  void SellHolding(const tagAns_Fun1023* holding);
  // Whether the form's focused item is id.
  bool FocusIs(UINT id);
  // The window's title in a 20-pixel bold font at the point, over a grey shadow one pixel lower right.
  static void DrawTitle(CDC* dc, const std::string& text, COLORREF colour, CPoint at);
  // The run is over: the summary under headline and the end in the session.
  void FinishRun(const char* headline);
  void Back();

  CZylCtrlGroup m_form{this};
  // The host's stock code entry ("CZylEditStockCode", with its code list) when it has one, else a plain edit.
  std::unique_ptr<CEdit> m_pCode;
  CEdit& m_code;
  std::string m_strStock;
  VandQuote m_Quote{};
  bool m_bStockFound = false;
  kestro::BatchRun m_run;

 private:
  void ChooseAccount(const kestro::batch::MarketBoard& wanted);
  // The settings changed (21029): the lists take them, the window is laid out and painted again.
  void ApplySettings();
  void Subscribe();
  void EndSubscription();
  // A key of the lists (Tab, Insert, F5-F8) handled; false for other keys.
  bool ListKey(UINT key);
  LRESULT OnAnswer(UINT code, LPARAM param);

  UINT m_nAccountId;
  UINT m_nFirstValueId;
  int m_nBackWndType;
  std::unique_ptr<kestro::HolderHandOver> m_accounts;
  kestro::login::PendingRequests m_pending{tradectrl::kAvailable, tradectrl::kOrder};
  ordwin::AwaitedRequests m_availableAsked;  // the available-amount requests still to be answered
  kestro::WipedRecord<tagReq_Fun1015> m_available;
  std::string m_strSubscribed;
  LONG m_nSubscription = -1;
};
