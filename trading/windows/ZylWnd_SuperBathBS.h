// The single-account batch window (window type 15, functions 1500 to 1504): one stock, one shareholder account,
// a price and a batch rule (BatchRules.h), confirmed once; then one order goes out, and the next on each
// answer, until the rule is met, a send is refused, or the count limit is reached, and the summary shows.
//
// The form: the mode (43011) and account (1020) choices, the values A (43013) and B (41206) and the price
// (41205), besides what the base has.  An answer that arrives after the time-out still continues the batch;
// nothing is sent again by itself.
//
// A stock entered presets the price (and, with value A empty, the values of its mode: PresetOnStock); the
// first push of its quotes after a set-up, or any while the price is 0, takes the price again (and in mode
// 1500 the total the money buys); a price stepped with value A empty sets it to what the money buys.  A
// holdings double-click sells the holding: in modes 1503 and 1504 here, in the others through the sell
// window.  Enter on value A or B shows the batch limits in the status strip.
//
// Saved data ("Kestro.SuperBathBS.Set"): ids 1 to 3 the orders, holdings and fills column tables, id 4 the tab
// (its strip key), id 5 their valid flag.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include <optional>

#include "windows/BatchListsWnd.h"

class CZylWnd_SuperBathBS : public CKestro_BatchListsWnd {
  DECLARE_DYNCREATE(CZylWnd_SuperBathBS)

 public:
  static constexpr UINT kModeId = 43011;
  static constexpr UINT kValueAId = 43013;
  static constexpr UINT kValueBId = 41206;
  static constexpr UINT kPriceId = 41205;
  static constexpr UINT kAccountId = 1020;

  CZylWnd_SuperBathBS();

  void ResetFromSession() override;
  void Confirm() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  int Mode() const { return m_nMode; }

  int m_nMode = 0;
  double m_dValueA = 0;
  double m_dValueB = 0;
  double m_dPrice = 0;

 protected:
  void BuildForm() override;
  void OnStockFound(double price, bool newCode) override;
  void OnQuotePush(UINT push) override;
  void OnPickedPrice(double price) override;
  bool SellsHoldings() const override;
  void TakeHeldShares(int shares) override;
  void LayOut(const CRect& client) override;
  void OnDraw(CDC* pDC) override;
  // A right-click on the lists' place (not on a list) reaches the fills and orders lists shown.
  void OnRButtonDown(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()
  void OnOrderAnswer() override;
  // An accepted order of the batch leaves the status without its contract number.
  bool ShowsContract() const override { return false; }
  void OnChoiceChanged(const ZylCtrlGroup_Item& item) override;
  void Reset() override;

 private:
  int Function() const { return kestro::batch::kTotalBuy + m_nMode; }
  char Side() const { return Function() <= kestro::batch::kAmountBuy ? 'B' : 'S'; }
  void ShowModeLabels();

  // A price stepped with '+' or '-' and value A empty: value A becomes what the money buys at it.
  void PresetFromPrice();

  CRect m_rcListArea;  // the lists' place in the arrangement in force
  bool m_bQuoteTaken = false;
};
