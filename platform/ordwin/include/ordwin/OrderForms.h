// The order forms on the order form CZylWnd_CreateBS: margin orders (CZylWnd_RZRQ_BS) and sweep orders
// (CZylWnd_SPBS).  Entries, checks, confirmation, splitting and answers are the order form's.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include "ordwin/ZylWnd_CreateBS.h"

// Margin orders on a credit account, request 1820 (the order record with the type at byte 191,
// tradectrl::MarginKind): '0' buy on margin, '1' sell short, '2' buy to return borrowed shares, '3' sell to
// repay, '4' return held shares.
class CZylWnd_RZRQ_BS : public CZylWnd_CreateBS {
  DECLARE_DYNCREATE(CZylWnd_RZRQ_BS)

 public:
  // The type's side and labels; other types keep the form.
  void CreateControl(char type, int entryOrder);
  char GetCreditType() const { return m_cCreditType; }
  // The side of a type ('B' or 'S'), or 0 for none.
  static char SideOf(char type);

 protected:
  int OrderRequestCode() const override { return tradectrl::kMarginOrder; }
  void CompleteOrder(tagReq_Fun1010& order) const override { order.cCreditKind = m_cCreditType; }

 private:
  char m_cCreditType = '0';
};

// Sweep orders: an order whose price reaches through the board, so a new quote gives the deepest of the five
// levels that has a price on the other side (the fifth ask to buy, the fifth bid to sell).
class CZylWnd_SPBS : public CZylWnd_CreateBS {
  DECLARE_DYNCREATE(CZylWnd_SPBS)

 public:
  void CreateControl(char side) { CZylWnd_CreateBS::CreateControl(side == 'S' ? 'S' : 'B', 1); }
  using CZylWnd_CreateBS::CreateControl;

 protected:
  double QuotePrice() const override;
};
