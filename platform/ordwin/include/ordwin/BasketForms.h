// The basket forms and their companions: the ETF basket form (CZylWnd_ETFBS) and the combination form on it
// (CZylWnd_CombBS), the ETF creation and redemption form (CZylWnd_ETFSGSH), the component list
// (CZylList_ElemStock) and the arbitrage calculator (CZylWnd_ShowCalInfo).
//
// A basket form asks the funds (request 2510) when its code entry holds six characters, and on refresh
// (47012); when the code is among them it asks the fund's components (2511).  Component prices come from the
// analysis data module's quote of each stock (its last price from the answer when it has none).  When the
// components arrive the form reports processor code 47025 (new component records) and then 47034 (figures to
// recompute) to its parent, as kProcessorMessage; a code that names no fund reports 47025 with none.  Its
// order command sends one order (1010) per component that is not cash only, each after the answer to the one
// before, and stops at the first refusal.  The basket is fixed when the button is pressed (ordwin::OrderRun):
// the account, the components with their prices at the price type and their quantities for the baskets; an
// account chosen, a code typed or a refresh meanwhile changes nothing of it.  A code typed again stops it; its
// order in flight still reads its own answer, and no new basket goes while that one is unanswered or not yet
// given up at its time-out (the road's).
//
// Owner thread: the host's user-interface thread.
#pragma once

#include <string>
#include <vector>

#include "ordwin/ZylWnd_TradeForm.h"
#include "zylfc/ZylSelectList.h"

namespace ordwin {

inline constexpr int kProcessorComponents = 47025;
inline constexpr int kProcessorRecalculate = 47034;
// The most component records a form, the list and the calculator take.
inline constexpr int kMaxComponents = 1000;
// The most funds a 2510 answer is read for.
inline constexpr int kMaxFunds = 200;
// The price types of a basket (tradectrl::MusterPrice), as its choice lists them.
inline constexpr char kPriceTypeEntries[] = "最新价;买一价;卖一价;涨停价;跌停价;昨收价;";
// The columns of the component list.
inline constexpr int kElemColumns = 15;

}  // namespace ordwin

class CZylWnd_ETFBS : public CZylWnd_TradeForm {
  DECLARE_DYNCREATE(CZylWnd_ETFBS)

 public:
  static constexpr UINT kCodeId = 1202;
  static constexpr UINT kPriceTypeId = 1203;
  static constexpr UINT kUnitsId = 1204;
  static constexpr UINT kArbitrageId = 1205;
  static constexpr UINT kPickedId = 1206;
  static constexpr int kMostUnits = 10000;
  // The time-out timer of the basket's order in flight (the road's time-out).
  static constexpr UINT_PTR kRunTimer = 1002;

  // The side of the basket ('B' or 'S'); other values keep it.
  void CreateControl(char side);
  char GetSide() const { return m_cSide; }
  // The captions of the code row (0) and the price row (1).
  void SetCaption(int index, LPCSTR text);
  // The arbitrage choice (entries each followed by ';'): shown with entries, hidden without.
  void SetArbitrageChoices(LPCSTR entries);
  std::string GetArbitrageText() const;
  // Puts code into the code entry, which asks the funds when it holds six characters.
  void SetCode(LPCSTR code);
  std::string GetCode() const;
  // Asks the list and the components of the code's fund; FALSE when not sent.
  BOOL RequestComponents();
  // The order command: every component at the price type, m_dUnits baskets.  TRUE when the first order went.
  BOOL SendBasketOrder();
  // The form goes: the orders of its run still in flight, which it awaits no more, for another to show their
  // answers (ordwin::OrderRun::HandOver).
  std::vector<ordwin::AwaitedRequest> HandOverOrders() { return m_run.HandOver(); }
  // A component record picked in the list: shown as the form's current component.
  void OnSetPrcNum(const tag_ETFMuster& component);
  const tag_ETFMuster* PickedComponent() const { return m_bPicked ? &m_picked : nullptr; }

  // ---- The fund's figures (valid once HasComponents()) ----
  const tag_ETFMuster* Components() const { return m_components.empty() ? nullptr : m_components.data(); }
  int ComponentCount() const { return static_cast<int>(m_components.size()); }
  bool HasComponents() const { return !m_components.empty(); }
  const ZylETFCreationRedemptionList& CreationRedemption() const { return m_list; }
  const std::string& FundName() const { return m_strFundName; }
  // The fund's last price from its quote (0 without one).
  double FundPrice() const { return m_dFundPrice; }
  int GetPriceType() const { return m_nPriceType; }

  int m_nPriceType = tradectrl::kMusterLast;
  double m_dUnits = 1;
  int m_nArbitrage = 0;

  LRESULT OnZylProcessor(UINT code, LPARAM param) override;

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnCodeChanged();
  void OnCommand(UINT id) override;
  void OnAnswer(int requestCode, int accountIndex) override;
  bool IsOwnRequest(int requestCode) const override;
  void OnTimer(UINT_PTR id);
  // The form's title for its side.
  virtual const char* TitleOf(char side) const;
  void Report(int code);
  DECLARE_MESSAGE_MAP()

  char m_cSide = 'B';

 private:
  bool ReadFund(int accountIndex);
  void ReadComponents(int accountIndex);
  void ClearComponents();
  // The basket's orders for the account, or the refusal's text.
  const char* BasketOrders(const tagAns_Fun1020_Ext& account, std::vector<ordwin::RunOrder>& orders) const;
  void SendNextOrder();
  // "篮子委托已发 %d 笔" when any order of the basket was accepted.
  void ShowPlaced();
  void ReadOrderAnswer(const ordwin::AwaitedRequest& request);


  CEdit* m_pCode = nullptr;
  ZylCtrlGroup_Item* m_pArbitrage = nullptr;
  ZylCtrlGroup_Item* m_pPicked = nullptr;
  ZylETFCreationRedemptionList m_list{};
  std::string m_strFundName;
  double m_dFundPrice = 0;
  std::vector<tag_ETFMuster> m_components;
  tag_ETFMuster m_picked{};
  bool m_bPicked = false;
  // The basket being ordered.
  ordwin::OrderRun m_run;
};

// The combination form: a basket form whose mode (0 buy, 1 sell) is set by its host before CreateControl(),
// and which shows the money a basket needs (OnCalculateUseFun).
class CZylWnd_CombBS : public CZylWnd_ETFBS {
  DECLARE_DYNCREATE(CZylWnd_CombBS)

 public:
  static constexpr UINT kNeededId = 1207;

  void CreateControl() { CZylWnd_ETFBS::CreateControl(m_nMode == 1 ? 'S' : 'B'); }
  using CZylWnd_ETFBS::CreateControl;
  // The money count component records need at the form's price type for m_dUnits baskets, shown; NaN, and shown
  // as unknown, when a price or cash amount it needs is not a figure (ordwin::KnownFigure).
  double OnCalculateUseFun(const tag_ETFMuster* records, int count);
  int m_nMode = 0;

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  const char* TitleOf(char side) const override;
  DECLARE_MESSAGE_MAP()

 private:
  ZylCtrlGroup_Item* m_pNeeded = nullptr;
};

// ETF creation ('G') and redemption ('H') in creation units (request 2512).
class CZylWnd_ETFSGSH : public CZylWnd_TradeForm {
  DECLARE_DYNCREATE(CZylWnd_ETFSGSH)

 public:
  static constexpr UINT kCodeId = 1202;
  static constexpr UINT kQuantityId = 1203;
  static constexpr int kMostUnits = 100;

  // 'G' creation, 'H' redemption; other values keep the kind.
  void CreateControl(char kind);
  char GetKind() const { return m_cKind; }
  // A new set-up: no quantity, the code entry focused.
  void Init();
  BOOL SendCreationRedemption();
  // The form goes: its creations and redemptions still in flight, which it awaits no more, for another to show
  // their answers (their answer is an order's: the contract).
  std::vector<ordwin::AwaitedRequest> HandOverOrders() { return GetRoad().HandOver(); }
  double m_dQuantity = 0;

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnCommand(UINT id) override;
  void OnAnswer(int requestCode, int accountIndex) override;
  bool IsOwnRequest(int requestCode) const override;
  DECLARE_MESSAGE_MAP()

 private:
  char m_cKind = 'G';
  CEdit* m_pCode = nullptr;
};

// The component list: tag_ETFMuster rows under 15 columns; the price column shows the price type handed over.
class CZylList_ElemStock : public CZylSelectList {
  DECLARE_DYNCREATE(CZylList_ElemStock)

 public:
  // Index of the column that shows the price of the price type.
  static constexpr int kPriceColumn = 7;

  // Gives the list its columns.
  BOOL SetFieldAndDataBuff();
  // The rows (at most kMaxComponents of count) and the price type (kept within the types).
  BOOL OnSetListDataAndPrcType(const tag_ETFMuster* records, int count, int priceType);
  int GetPriceType() const { return m_nPriceType; }
  static const ZylLISTCTRL_HEAD* DefaultColumns();

  int OnGetListItemInfo(int col, int line, int flags, char* text, COLORREF* textColor, COLORREF* background1,
                        COLORREF* background2, int* icon, COLORREF* iconColor) override;

 private:
  int m_nPriceType = tradectrl::kMusterLast;
};

// The arbitrage calculator: from the components, the creation and redemption list, the fund's price and the
// eight fee slots it works out the premium arbitrage (buy the basket, create, sell the fund) or the discount
// arbitrage (buy the fund, redeem, sell the basket) and shows the steps as lines.
//
// Fee slots (1 to 8): the buy and sell fee rates, the least fee, the buy and sell stamp duties (rates in
// tenths of a per mille), the transfer fee per thousand shares, the creation and redemption fee rates.
class CZylWnd_ShowCalInfo : public CWnd {
  DECLARE_DYNCREATE(CZylWnd_ShowCalInfo)

 public:
  enum Slot : int {
    kBuyFee = 1,
    kSellFee = 2,
    kMinFee = 3,
    kBuyStamp = 4,
    kSellStamp = 5,
    kTransferFee = 6,
    kCreationFee = 7,
    kRedemptionFee = 8,
  };
  static constexpr int kSlotCount = 8;

  BOOL Create(LPCSTR title, CWnd* parent, UINT id, const RECT& rect, DWORD style = WS_CHILD | WS_VISIBLE);
  using CWnd::Create;

  // Slot 1 to 8; others are ignored (0 read).
  void SetFeeSlot(int slot, int value);
  int GetFeeSlot(int slot) const;
  void SetFundPrice(double price) { m_dFundPrice = price; }
  // The figures to work on (at most kMaxComponents records) and the arbitrage's name as the form's choice
  // shows it: "溢价套利过程" the premium, anything else the discount.
  void OnSetData(const tag_ETFMuster* records, int count, ZylETFCreationRedemptionList list, LPCSTR choice);
  // Works the figures out into the lines and shows them.
  void OnSetCalETFInfo();
  const std::vector<std::string>& Lines() const { return m_lines; }
  // The result of the last working out: the profit of one creation unit (negative: a loss); NaN, and shown as
  // unknown, when a figure it needs is not one (ordwin::KnownFigure).
  double Profit() const { return m_dProfit; }

 protected:
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()

 private:
  struct Side {
    double value = 0;   // the basket at the side's prices, cash components included
    double fees = 0;    // trading fees, stamp duty and transfer fee
  };
  Side Basket(bool buying) const;
  double TradeFee(double value, bool buying, int shares) const;

  int m_nFees[kSlotCount]{};
  double m_dFundPrice = 0;
  std::vector<tag_ETFMuster> m_components;
  ZylETFCreationRedemptionList m_list{};
  std::string m_strChoice;
  std::vector<std::string> m_lines;
  double m_dProfit = 0;
};
