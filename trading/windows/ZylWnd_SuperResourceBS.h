// The ladder window (window type 24, template "SuperResourBS"; function 1602 buys, 1603 sells): one order of a
// quantity up to five times, each at a price one step (price step x the stock's price unit) further, the next
// sent when the answer to the one before arrived.  Beside the form the info panel (43041) shows the account's
// money and shares and the five orders to come, filled again as the quantity, start price or step is typed.
//
// A run ends after five orders, before a price not above 0 (or beyond the record), on a refused send (with the
// summary), on Esc or on a new set-up (without it).  Esc during a run only ends it; otherwise it goes back.
//
// Below the form the lists of the chosen account; the quote board beside it.  Until the start price is filled
// from the stock's pushed quote (0xF666FFFE: its pushed last price, else its pushed reference price) or while
// it is 0, a push of the quote fills it, and the other pushes fill the info panel.  A holdings double-click
// sells the holding: here in a sell ladder (its code and shares), else through the sell window.
//
// Saved data ("Kestro.SuperResourBS.Set"): ids 1 to 3 the orders, holdings and fills column tables, id 4
// their valid flag, id 5 the tab (its index).
//
// Owner thread: the host's user-interface thread.
#pragma once

#include <vector>

#include "windows/BatchListsWnd.h"
#include "windows/Wnd_BSInfo.h"

class CZylWnd_SuperResourceBS : public CKestro_BatchListsWnd {
  DECLARE_DYNCREATE(CZylWnd_SuperResourceBS)

 public:
  static constexpr UINT kAccountId = 41200;
  static constexpr UINT kQuantityId = 43013;
  static constexpr UINT kStartPriceId = 41205;
  static constexpr UINT kStepId = 43011;
  static constexpr UINT kInfoId = 43041;

  CZylWnd_SuperResourceBS();

  void ResetFromSession() override;
  void Confirm() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // The info panel's lines from the last available amount and the form.
  void FillInfoPanel();

  CWnd_BSInfo& Info() { return m_info; }

  double m_dQuantity = 0;
  double m_dStartPrice = 0;
  double m_dStep = 1;

 protected:
  void BuildForm() override;
  void OnStockFound(double price, bool newCode) override;
  void OnQuotePush(UINT push) override;
  void OnPickedPrice(double price) override;
  bool SellsHoldings() const override;
  void TakeHeldShares(int shares) override;
  void OnAccountChosen() override;
  void OnEntryEdited() override;
  void LayOut(const CRect& client) override;
  void OnDraw(CDC* pDC) override;
  void OnAvailableAnswer(const ordwin::AwaitedRequest& request) override;
  void OnOrderAnswer() override;
  void Reset() override;

 private:
  int Function() const;

  CWnd_BSInfo m_info;
  bool m_bStartFilled = false;
  tagAns_Fun1015 m_Available{};
};
