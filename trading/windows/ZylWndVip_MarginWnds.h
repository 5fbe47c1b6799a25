// The margin trading windows: margin orders ("RZRQBS", type 80, functions 1800-1804) and the direct repayment
// ("RZRQDICFun", type 81, function 1805).  Each holds its library form with the tab strip (1000), the holdings
// (1001), the asset panel (1002) and the orders (10103) of the first credit account; margin orders also the
// quote board (1004) and the chart (1005).  Only credit accounts are handed over: the form gets them all, the
// lists and the asset panel the first one (a null pointer and 0 without).
//
// Tabs: 47003 the orders, 47004 the chart, 47037 the asset panel, 47038 the holdings.  The library's tab strip
// reports its own four tabs (47001-47004), so the asset panel and the holdings are reached by their codes.
//
// Saved data ("Kestro.RZRQBS.Set"): ids 1 and 2 the column tables of the orders (15) and holdings (18), 3 the
// valid flag.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include "glancel/Glancel.h"
#include "ordwin/AccountForms.h"
#include "ordwin/OrderForms.h"
#include "ordwin/ZylDockViewTab.h"
#include "ordwin/ZylQueryList.h"
#include "windows/KestroHostedWnd.h"

class CKestro_MarginHostWnd : public CKestro_HostedWnd {
  DECLARE_DYNAMIC(CKestro_MarginHostWnd)

 public:
  static constexpr UINT kTabId = 1000;
  static constexpr UINT kHoldingsId = 1001;
  static constexpr UINT kAssetsId = 1002;
  static constexpr UINT kOrdersId = 10103;
  static constexpr UINT kFormId = 1006;
  static constexpr int kOrdersTab = 47003;
  static constexpr int kChartTab = 47004;
  static constexpr int kAssetsTab = 47037;
  static constexpr int kHoldingsTab = 47038;

  LRESULT OnZylProcessor(UINT code, LPARAM param) override;
  CZylList_HoldStock& Holdings() { return m_holdings; }
  CZylList_Order& Orders() { return m_orders; }
  CZylWnd_ACCCodeInfo& Assets() { return m_assets; }
  CZylDockViewTab& Tabs() { return m_tabs; }
  // Whether a client area of width by height stacks the lists under the form.
  bool Stacks(int width, int height) const { return (width - m_nSideMin) / 2 < height - m_nStackedTop; }

 protected:
  // k and h of the stacking test (W - k) / 2 < H - h.
  CKestro_MarginHostWnd(CWnd& form, int sideMin, int stackedTop) : m_rForm(form), m_nSideMin(sideMin), m_nStackedTop(stackedTop) {}
  kestro::BackPath GetBackPath(int function, bool esc) const override;
  // Creates the tab strip and the lists (after the form).
  void CreateParts();
  // The function view as owner of the form and the lists, the credit accounts to the form and the first one
  // to the lists; false without a view or a session.
  bool HandOverAccounts();
  virtual void SetFormOwner(HWND owner) = 0;
  virtual void GiveFormAccounts(const tagAns_Fun1020_Ext* records, int count) = 0;
  // The chart of margin orders, or null.
  virtual CWnd* Chart() { return nullptr; }
  // The rectangles the layout gives the form in each arrangement, the tab strip and the lists.
  virtual void LayOutParts(const CRect& client, bool stacked);
  void OnWindowPosChanged(WINDOWPOS* pos);
  void OnSetFocus(CWnd* pOldWnd);
  void OnDestroy();
  void OnDraw(CDC* pDC) override;
  DECLARE_MESSAGE_MAP()

  CZylDockViewTab m_tabs;
  CZylList_HoldStock m_holdings;
  CZylWnd_ACCCodeInfo m_assets;
  CZylList_Order m_orders;

 private:
  void ShowTab(int code);

  CWnd& m_rForm;
  int m_nSideMin;
  int m_nStackedTop;
  bool m_bSavedDataRead = false;
  kestro::SavedColumnTables m_saved;
};

class CZylWndVip_RZRQ_BS : public CKestro_MarginHostWnd {
  DECLARE_DYNCREATE(CZylWndVip_RZRQ_BS)

 public:
  static constexpr UINT kBoardId = 1004;
  static constexpr UINT kChartId = 1005;

  CZylWndVip_RZRQ_BS();
  void ResetFromSession() override;
  LRESULT OnZylProcessor(UINT code, LPARAM param) override;
  CZylWnd_RZRQ_BS& Form() { return m_form; }
  // The margin type of a function (1800-1804), or 0 to keep the form.
  static char TypeOf(int function);

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  CWnd* Chart() override { return &m_chart; }
  void SetFormOwner(HWND owner) override { m_form.SetOwnerWnd(owner); }
  void GiveFormAccounts(const tagAns_Fun1020_Ext* records, int count) override {
    m_form.OnSetStockHoldInfo(records, count);
  }
  void LayOutParts(const CRect& client, bool stacked) override;
  LRESULT OnQuotePick(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  CZylWnd_RZRQ_BS m_form;
  CZylWnd_MiniBSKiv m_board;
  CZylWnd_MiniMap m_chart;
};

class CZylWndVip_RZRQ_BackFun : public CKestro_MarginHostWnd {
  DECLARE_DYNCREATE(CZylWndVip_RZRQ_BackFun)

 public:
  CZylWndVip_RZRQ_BackFun();
  void ResetFromSession() override;
  CZylWnd_DirectFun& Form() { return m_form; }

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void SetFormOwner(HWND owner) override { m_form.SetOwnerWnd(owner); }
  void GiveFormAccounts(const tagAns_Fun1020_Ext* records, int count) override {
    m_form.OnSetStockHoldInfo(records, count);
  }
  DECLARE_MESSAGE_MAP()

 private:
  CZylWnd_DirectFun m_form;
};
