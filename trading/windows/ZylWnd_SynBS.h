// The combined buy and sell window (window type 60, template "SynBuySale", function 26): a buy form and a sell
// form side by side over the holdings, trades and orders lists of the buy/sell window, with the quote board
// between the forms and a check box "买卖代码联动" that hands a stock typed into one form to the other.  One
// form is active: its stock is on the board and the chart, a quote pick prices it, and the lists show its
// account.  F10 switches the active form; a click in a form makes it active.
//
// The forms keep their contents in slots 4 (buy) and 5 (sell) of the session's form states.  Saved data
// ("Kestro.SynBuySale.Set"): ids 1 to 3 the column tables of the orders (15), holdings (18) and trades (16)
// lists, id 4 their valid flag; read at the first set-up, as the buy/sell window does.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include "ordwin/ZylWnd_CreateBS.h"
#include "win/button.h"
#include "windows/ZylWnd_BuySale.h"

class CZylWnd_SynBS : public CKestro_BuySaleListsWnd {
  DECLARE_DYNCREATE(CZylWnd_SynBS)

 public:
  static constexpr UINT kBuyFormId = 1001;
  static constexpr UINT kSellFormId = 1002;
  static constexpr UINT kTabId = 1003;
  static constexpr UINT kHoldingsId = 1004;
  static constexpr UINT kMadeId = 1005;
  static constexpr UINT kOrdersId = 1006;
  static constexpr UINT kBoardId = 1007;
  static constexpr UINT kChartId = 1008;
  static constexpr UINT kLinkageId = 47016;
  static constexpr char kSaveKind[] = "SynBuySale";
  static constexpr int kBuySlot = 4;
  static constexpr int kSellSlot = 5;
  enum Side : int { kBuy = 0, kSell = 1 };

  CZylWnd_SynBS();
  ~CZylWnd_SynBS() override;

  void ResetFromSession() override;
  LRESULT OnZylProcessor(UINT code, LPARAM param) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // Makes side the active form, its current entry focused.
  void Activate(int side);

  int ActiveSide() const { return m_nActive; }
  int CodeLinkage() const { return m_bCodeLinkage; }
  CZylWnd_CreateBS& BuyForm() { return m_buy; }
  CZylWnd_CreateBS& SellForm() { return m_sell; }
  CZylWnd_CreateBS& ActiveForm() override { return m_nActive == kSell ? m_sell : m_buy; }
  CButton& Linkage() { return m_linkage; }

 protected:
  const char* SaveKind() const override { return kSaveKind; }
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnSetFocus(CWnd* pOldWnd);
  void OnDraw(CDC* pDC) override;
  void OnLinkageClicked();
  LRESULT OnQuotePick(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void StoreForms() override;
  void ApplySettings() override;
  void LayOut() override;
  void OnStockChanged() override;
  void OnHoldingsDoubleClick() override;
  void RefreshList(CZylList_Query& list, const tagAns_Fun1020_Ext* account) override;
  void RestoreForm(CZylWnd_CreateBS& form, int slot);
  void StoreForm(CZylWnd_CreateBS& form, int slot);
  CZylWnd_CreateBS& OtherForm() { return m_nActive == kSell ? m_buy : m_sell; }

  CZylWnd_CreateBS m_buy;
  CZylWnd_CreateBS m_sell;
  CButton m_linkage;
  int m_bCodeLinkage = 1;
  int m_nActive = kBuy;
};
