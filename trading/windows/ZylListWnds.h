// The order and query list windows of the function view: thin windows around the trading library's lists
// that hand the lists the current session's accounts, choose the field set of the function, give them the
// settings' appearance, time-out and colours, and know the way back to the function panel.  For holdings a
// double click on a row opens a sell order of it in the buy/sell window.
//
// The windows that keep saved column tables read them at their first set-up rather than at creation: the mini
// dock makes a mode's new windows before it destroys the old ones, whose saved data is written as they go.
//
// Two shapes: the window is the list (CZylList_OrderQue, CZylListVip_Made, CZylListVip_HoldStock,
// CZylListVip_Normal, each deriving from its library list and docked as the view of a CKestro_ListHostWnd), or
// a trading window holding the list(s) (CZylListVip_BankZZ, CZylListVip_Comb, CZylListVIP_CreditOrdBarg).
//
// Owner thread: the host's user-interface thread.
#pragma once

#include "ordwin/ZylQueryList.h"
#include "windows/KestroTradeWnd.h"
#include "windows/OrderWndSupport.h"

// The set-up of a window that is a list (the function view reaches it through its host window).
class CKestro_ListSetUp {
 public:
  virtual void ResetFromSession() = 0;

 protected:
  ~CKestro_ListSetUp() = default;
};

// The docked window whose view is a list window: its set-up and the processor codes the function view hands
// it go to the list.
class CKestro_ListHostWnd : public CKestro_TradeWnd {
  DECLARE_DYNCREATE(CKestro_ListHostWnd)

 public:
  void ResetFromSession() override;
  LRESULT OnZylProcessor(UINT code, LPARAM param) override;
  // The list window of the view, or null.
  CZylList_Query* GetList() const;

 protected:
  void OnDestroy();
  DECLARE_MESSAGE_MAP()
};

class CZylList_OrderQue : public CZylList_Order, public CKestro_ListSetUp {
  DECLARE_DYNCREATE(CZylList_OrderQue)

 public:
  CZylList_OrderQue();
  void ResetFromSession() override;
  int OnZylProcessor(int code, LPARAM value) override;
  using CZylList_Order::OnZylProcessor;

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  DECLARE_MESSAGE_MAP()
};

class CZylListVip_Made : public CZylList_Made, public CKestro_ListSetUp {
  DECLARE_DYNCREATE(CZylListVip_Made)

 public:
  CZylListVip_Made();
  void ResetFromSession() override;
  int OnZylProcessor(int code, LPARAM value) override;
  using CZylList_Made::OnZylProcessor;

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  DECLARE_MESSAGE_MAP()
};

class CZylListVip_HoldStock : public CZylList_HoldStock, public CKestro_ListSetUp {
  DECLARE_DYNCREATE(CZylListVip_HoldStock)

 public:
  static constexpr char kSaveKind[] = "List_HoldStock";

  CZylListVip_HoldStock();
  void ResetFromSession() override;
  int OnZylProcessor(int code, LPARAM value) override;
  using CZylList_HoldStock::OnZylProcessor;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // The flag bytes of the shown table's columns from the live columns, then the saved data written.
  void OnBeforeSaveRegistSaveData();

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void ReadSavedData(CZylWnd_TreeGroup& session);
  void OpenSellOrder();

  bool m_bSavedDataRead = false;
};

class CZylListVip_Normal : public CZylList_Normal, public CKestro_ListSetUp {
  DECLARE_DYNCREATE(CZylListVip_Normal)

 public:
  CZylListVip_Normal();
  void ResetFromSession() override;
  int OnZylProcessor(int code, LPARAM value) override;
  using CZylList_Normal::OnZylProcessor;
  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  DECLARE_MESSAGE_MAP()
};

class CZylListVip_BankZZ : public CKestro_TradeWnd {
  DECLARE_DYNCREATE(CZylListVip_BankZZ)

 public:
  static constexpr UINT kListId = 1001;

  void ResetFromSession() override;
  LRESULT OnZylProcessor(UINT code, LPARAM param) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  CZylList_BankZZ& List() { return m_list; }

 protected:
  void OnDraw(CDC* pDC) override;
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnWindowPosChanged(WINDOWPOS* pos);
  DECLARE_MESSAGE_MAP()

 private:
  void ApplySettings();
  void Back();

  CZylList_BankZZ m_list;
};

class CZylListVip_Comb : public CKestro_TradeWnd {
  DECLARE_DYNCREATE(CZylListVip_Comb)

 public:
  static constexpr UINT kMadeListId = 1001;
  static constexpr UINT kOrderListId = 1002;
  static constexpr char kSaveKind[] = "ListCombo";

  CZylListVip_Comb();
  void ResetFromSession() override;
  LRESULT OnZylProcessor(UINT code, LPARAM param) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnBeforeSaveRegistSaveData();
  CZylList_CombOrder& OrderList() { return m_orders; }
  CZylList_CombMade& MadeList() { return m_made; }
  const kestro::SavedColumnTables& SavedTables() const { return m_saved; }

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnDestroy();
  void OnWindowPosChanged(WINDOWPOS* pos);
  DECLARE_MESSAGE_MAP()

 private:
  void ApplySettings();
  void Back();
  void ReadSavedData();

  CZylList_CombMade m_made;
  CZylList_CombOrder m_orders;
  kestro::SavedColumnTables m_saved;
  bool m_bSavedDataRead = false;
};

class CZylListVIP_CreditOrdBarg : public CKestro_TradeWnd {
  DECLARE_DYNCREATE(CZylListVIP_CreditOrdBarg)

 public:
  static constexpr UINT kListId = 1001;

  CZylListVIP_CreditOrdBarg();
  void ResetFromSession() override;
  LRESULT OnZylProcessor(UINT code, LPARAM param) override;
  CZylList_CreditOrdBarg& List() { return m_list; }

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnWindowPosChanged(WINDOWPOS* pos);
  DECLARE_MESSAGE_MAP()

 private:
  CZylList_CreditOrdBarg m_list;
};

namespace kestro {

// Before a window's set-up, what the function view sets for the session's function: the field set of the
// order and history lists, the buy/sell window's market-price flag.
void PrepareOrderWnd(CWnd& window, const CZylWnd_TreeGroup& session);
// Registers the order and list windows' templates with the function view.
void RegisterOrderWndTemplates(CKestro_FunView& view);

}  // namespace kestro
