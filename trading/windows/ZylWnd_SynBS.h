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

#include "glancel/Glancel.h"
#include "ordwin/ZylDockViewTab.h"
#include "ordwin/ZylQueryList.h"
#include "ordwin/ZylWnd_CreateBS.h"
#include "win/button.h"
#include "windows/KestroTradeWnd.h"
#include "windows/OrderWndSupport.h"
#include "windows/ZylWnd_BuySale.h"

class CZylWnd_SynBS : public CKestro_TradeWnd {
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
  // Both forms into their slots, the columns into the saved data, written.
  void OnBeforeSaveRegistSaveData();
  // Makes side the active form, its current entry focused.
  void Activate(int side);

  int ActiveSide() const { return m_nActive; }
  int CodeLinkage() const { return m_bCodeLinkage; }
  CZylWnd_CreateBS& BuyForm() { return m_buy; }
  CZylWnd_CreateBS& SellForm() { return m_sell; }
  CZylWnd_CreateBS& ActiveForm() { return m_nActive == kSell ? m_sell : m_buy; }
  CButton& Linkage() { return m_linkage; }
  CZylDockViewTab& Tabs() { return m_tabs; }
  CZylList_HoldStock& Holdings() { return m_holdings; }
  CZylList_Made& Made() { return m_made; }
  CZylList_Order& Orders() { return m_orders; }
  CZylWnd_MiniBSKiv& Board() { return m_board; }

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnDestroy();
  void OnWindowPosChanged(WINDOWPOS* pos);
  void OnSetFocus(CWnd* pOldWnd);
  void OnDraw(CDC* pDC) override;
  void OnLinkageClicked();
  LRESULT OnQuotePick(WPARAM wParam, LPARAM lParam);
  LRESULT OnProcessorMessage(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void ReadSavedData();
  void ApplySettings();
  void RestoreForm(CZylWnd_CreateBS& form, int slot);
  void StoreForm(CZylWnd_CreateBS& form, int slot);
  void GiveListsAccount(const tagAns_Fun1020_Ext* account);
  void ShowTab(int index);
  void Refresh();
  void OnStockChanged();
  void OnHoldingsDoubleClick();
  void OnAnswer(UINT code, LPARAM param, LRESULT* handled);
  void Back();
  void LayOut();
  CZylWnd_CreateBS& OtherForm() { return m_nActive == kSell ? m_buy : m_sell; }

  CZylList_HoldStock m_holdings;
  CZylList_Order m_orders;
  CZylList_Made m_made;
  CZylDockViewTab m_tabs;
  CZylWnd_MiniBSKiv m_board;
  CZylWnd_MiniMap m_chart;
  kestro::BuySaleLists m_lists{m_holdings, m_made, m_orders, m_board, m_chart};
  CZylWnd_CreateBS m_buy;
  CZylWnd_CreateBS m_sell;
  CButton m_linkage;
  int m_bCodeLinkage = 1;
  int m_nActive = kBuy;
  bool m_bSavedDataRead = false;
  kestro::SavedColumnTables m_saved;
};
