// The sweep-order window (window type 79, template "SPMM"): the buy/sell window's parts around the trading
// library's sweep-order form, for functions 1604 (扫盘买入, side 'B') and 1605 (扫盘卖出, side 'S').  It keeps one
// tab for both functions (saved data "Kestro.SPMM.Set", id 5; the holdings at first), no form states, and a
// holdings double-click in 1605 fills its own form (elsewhere it opens a sell order, as the buy/sell window's
// does).  Back: the strategy panel (55), group 16 selected in the session's tree; Esc too.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include "ordwin/OrderForms.h"
#include "windows/ZylWnd_BuySale.h"

class CZylWndVip_SPBuySale : public CZylWnd_BuySale {
  DECLARE_DYNCREATE(CZylWndVip_SPBuySale)

 public:
  static constexpr char kSaveKind[] = "SPMM";

  CZylWndVip_SPBuySale();

 protected:
  char SideOf(int function) const override { return function == 1604 ? 'B' : 'S'; }
  const char* SaveKind() const override { return kSaveKind; }
  void RegisterTabs() override;
  int* TabOf(int) override { return &m_nTab; }
  int FillingFunction() const override { return 1605; }
  void Back() override;

 private:
  int m_nTab = 0;
};
