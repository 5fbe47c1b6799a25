// The multi-stock window (window type 25, template "SuperResourBS0"; function 1600 buys, any other sells): one
// order for each of many stocks in one confirmation.  Buying, the rows are the stocks of the chosen category
// of "ZylVandIndex" with the account of their market; selling, the holdings of the chosen fund account.  The
// rows live in the session (m_pMultiStockRows) and the list beside the form (CZylList_SuperResourceS) shows
// them with their check marks.
//
// Quantities follow the buy type and total (MultiStockRules.h) or the sell fraction, and are computed again
// at set-up, after every holdings answer (1023, read straight from the trading control), on every change of
// the form and at the start of a confirmation.  A confirmed batch (kestro::BatchRun) is fixed then: one order
// per row, at most the settings' single-order limit, for the row's account at the price of the chosen level;
// what the user types, ticks or chooses while it runs, and the rows a holdings answer builds meanwhile, change
// the view only.  It sends one order at a time, the next when the answer to the one before arrived; each answer
// is read by its order's number and written to that order's row.  A row's ordered quantity grows only by an
// order the control took, and a row passed over (no quote, no price, refused) says why in its status.  The
// batch ends with the summary box, a new holdings request and the session's cached queries marked stale; Esc
// while sending stops it after the answer in flight, without a summary.  A running batch waits for a late
// answer; a stopped batch's order is given up at its time-out (its row says "请求响应超时..."), and no new batch
// begins while it is in flight: a confirmation then says "上一笔委托尚未应答,请稍候..." in the status line.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "ordwin/AwaitedRequests.h"
#include "road/OrderSteps.h"
#include "windows/BatchRun.h"
#include "windows/KestroTradeWnd.h"
#include "windows/MultiStockRules.h"
#include "windows/OrderWndSupport.h"
#include "windows/RegisterForm.h"
#include "windows/ZylList_SuperResourceS.h"
#include "zylfc/ZylCtrlGroup.h"

class CZylWnd_SuperResource0BS : public CKestro_TradeWnd {
  DECLARE_DYNCREATE(CZylWnd_SuperResource0BS)

 public:
  static constexpr UINT kAccountId = 40013;
  static constexpr UINT kCategoryTextId = 43020;
  static constexpr UINT kBuyTypeId = 43011;
  static constexpr UINT kTotalId = 43013;
  // Its own id: the account choice has 40013.
  static constexpr UINT kPriceLevelId = 40014;
  static constexpr UINT kCategoryButtonId = 43021;
  static constexpr UINT kConfirmId = 40010;
  static constexpr UINT kResetId = 40011;
  static constexpr UINT kFirstFractionCode = 43030;
  static constexpr UINT kTimerTimeOut = 1001;

  CZylWnd_SuperResource0BS();
  ~CZylWnd_SuperResource0BS() override;

  void ResetFromSession() override;
  LRESULT OnZylProcessor(UINT code, LPARAM param) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // The rows built again from the category (buy) or the holdings of accountIndex (sell).
  // The rows from the holdings answer numbered number of the account index (0: the latest the control holds).
  void BuildRows(int accountIndex, short number = 0);
  // The quantities of every row by the buy type and total, or by the sell fraction.
  void ComputeQuantities();
  // The confirm button: the checks, the question and the first order.
  void Confirm();
  void CheckTimeOuts();
  // The list's two column tables into the saved data (ids 1 and 2, "Kestro.SuperResourBS0.Set"), then saved.
  // They are kept for the settings file; the list starts from its own tables.
  void OnBeforeSaveRegistSaveData();
  const ZylLISTCTRL_HEAD* SavedRowColumns() const { return m_savedRows.data(); }

  CZylCtrlGroup& Form() { return m_form; }
  CZylList_SuperResourceS& List() { return m_list; }
  bool IsSending() const { return m_run.IsActive(); }
  const kestro::BatchRun& Run() const { return m_run; }
  const std::string& CategoryText() const;

  int m_nAccount = 0;
  int m_nBuyType = 0;
  double m_dTotal = 0;
  int m_nPriceLevel = 0;
  int m_nFraction = 0;

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnDestroy();
  void OnWindowPosChanged(WINDOWPOS* pos);
  void OnTimer(UINT_PTR id);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT OnGroupCommand(WPARAM wParam, LPARAM lParam);
  LRESULT OnProcessorMessage(WPARAM wParam, LPARAM lParam);
  void OnDraw(CDC* pDC) override;
  DECLARE_MESSAGE_MAP()

 private:
  bool IsBuy() const;
  std::span<tagMultiStockRow> Rows() const;
  void FreeRows(CZylWnd_TreeGroup& session);
  void BuildForm();
  void LayOut();
  void KeepAccounts(CZylWnd_TreeGroup& session);
  void ShowCategoryText();
  void ShowFraction(int fraction);
  void SendHoldingsRequest();
  // Answer set of 1023 numbered number for the account index (0: the latest held), when it is readable and "000".
  template <class Record>
  std::vector<Record> ReadHoldingsSet(int accountIndex, int set, short number) const;
  void FillBuyRow(CZylWnd_TreeGroup& session, const std::vector<tagAns_Fun1023>& holdings, const VandQuote& quote,
                  tagMultiStockRow& row) const;
  void FillSellRow(CZylWnd_TreeGroup& session, const tagAns_Fun1023& holding, tagMultiStockRow& row) const;
  void Subscribe();
  void EndSubscriptions();
  // The batch's orders from the rows as they are at the confirmation: one per row that is ticked, has an account
  // and a quantity, at most the single-order limit, at the chosen level's price of a fresh quote.  A row without
  // a quantity or a price says why and orders nothing.  The rows given are marked so (statuses cleared, the price
  // taken, the reason): the confirmation plans on a copy of the window's rows before its question.
  std::vector<ordwin::RunOrder> BatchOrders(bool buy, std::span<tagMultiStockRow> rows) const;
  // The marks of a plan's rows (BatchOrders) put on the window's rows of the same stock, board and holder.
  void MarkRows(std::span<const tagMultiStockRow> planned) const;
  // The row of an order of the batch (its stock, board and shareholder code), or null when the rows were built
  // again without it.
  tagMultiStockRow* RowOf(const tagReq_Fun1010& order) const;
  bool SendNext();
  void OnOrderAnswer(const ordwin::AwaitedRequest& request);
  void OnHoldingsAnswer(const ordwin::AwaitedRequest& request);
  void EndBatch();
  void StopBatch();
  void CategoryMenu();
  void CategoryPicked(UINT code);
  void TakeCategory(const std::array<char, 32>& key);
  void Reset();
  void Notice(const std::string& text, UINT focusId);
  void FocusItem(UINT id);
  bool FocusIs(UINT id);

  CZylCtrlGroup m_form{this};
  CZylList_SuperResourceS m_list;
  bool m_bCreated = false;
  double m_dPreviousTotal = 0;
  std::array<char, 120> m_workArea{};
  std::array<char, 16> m_subscriptionBlock{};
  int m_nSubscriptions = 0;
  int m_nHoldingsIndex = 0;
  bool m_bNoRebuild = false;
  int m_nConnectId = -1;
  std::unique_ptr<kestro::HolderHandOver> m_accounts;
  // The batch: its orders fixed at the confirmation, the one in flight known by its number.
  kestro::BatchRun m_run;
  // The holdings query, known by its number while it is awaited; it is not given up.
  ordwin::AwaitedRequests m_awaited;
  ordwin::RequestKey m_holdings;
  kestro::login::PendingRequests m_pending{tradectrl::kHoldingsQuery, tradectrl::kOrder};
  std::string m_strCategory;
  std::array<ZylLISTCTRL_HEAD, CZylList_SuperResourceS::kRowColumns> m_savedRows{};
  std::array<ZylLISTCTRL_HEAD, CZylList_SuperResourceS::kPreOrderColumns> m_savedPreOrders{};
  int m_nSavedMarker = 0;
};
