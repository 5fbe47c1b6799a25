// The buy/sell window (window type 20, template "BuySale"): the trading library's order form with the
// holdings, trades and orders lists under its tab strip.  Its own work is the wiring: which account goes to
// which list, which key does what, the layout, the form's contents per function (slots 0 to 3 of the
// session's form states for functions 4, 5, 7 and 8) and the tab per function, and the pre-filled sell order a
// holdings double-click opens.  The form and the lists send their own requests with the function view as
// reply window.  What it does alike with the combined buy and sell window is their base here,
// CKestro_BuySaleListsWnd.
//
// Saved data ("Kestro.BuySale.Set"): ids 1 to 3 the column tables of the orders (15), holdings (18) and trades
// (16) lists, id 4 their valid flag, ids 5 to 8 the tab remembered for functions 4, 5, 7 and 8.  It is read at
// the first set-up rather than at creation: the mini dock makes a mode's new windows before it destroys the
// old ones, whose saved data is written as they go.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include <initializer_list>
#include <memory>
#include <vector>

#include "glancel/Glancel.h"
#include "ordwin/ZylDockViewTab.h"
#include "ordwin/ZylQueryList.h"
#include "ordwin/ZylWnd_CreateBS.h"
#include "windows/KestroTradeWnd.h"
#include "windows/OrderWndSupport.h"
#include "windows/WindowKeys.h"

namespace kestro {

// The holdings, trades and orders lists (tabs 0 to 2) with the chart (tab 3) and the quote board of the
// buy/sell and the combined buy and sell windows: what both do alike with them.
struct BuySaleLists {
  static constexpr int kCount = 3;

  CZylList_HoldStock& holdings;
  CZylList_Made& made;
  CZylList_Order& orders;
  CZylWnd_MiniBSKiv& board;
  CZylWnd_MiniMap& chart;

  // The list of tab index, or null.
  CZylList_Query* At(int index) const;
  // The trades list's query and the column tables 1 to 3 (orders, holdings, trades) in saved.
  void SetUp(SavedColumnTables& saved) const;
  // The settings' appearance, time-out and record colours.
  void ApplySettings() const;
  // The lists, the board and the chart under parent.
  void Create(CWnd& parent, UINT holdingsId, UINT madeId, UINT ordersId, UINT boardId, UINT chartId) const;
  void SetOwner(HWND owner) const;
  // The lists show account (null: none), held (hold 1) until a refresh or not (0); the trades and orders lists
  // take their field sets.
  void GiveAccount(const tagAns_Fun1020_Ext* account, int hold) const;
  // Tab index shown, its list focused and querying again.
  void ShowTab(int index) const;
  // The board and the chart show the quote's stock; picks go to notify.
  void ShowStock(const VandQuote& quote, CWnd* notify) const;
  // An answer to every list; non-zero when one took it.
  LRESULT PassAnswer(UINT code, LPARAM param) const;
  // A list shown queries again: for account when it has one, else for its own.
  void Requery(CZylList_Query& list, const tagAns_Fun1020_Ext* account) const;
  // Whether the focus is on a list (or inside one).
  bool HasFocus() const;
  // The focus to the first visible list, if any.
  void FocusFirstVisible() const;
  // The lists and the chart at area.
  void Place(const CRect& area) const;
};

}  // namespace kestro

// The base of the buy/sell and the combined buy and sell windows: the lists, the board and the chart with their
// tab strip and saved column tables (ids 1 to 3, flag 4: read at the first set-up, written when the window
// goes), and what the windows do alike around their order forms: the processor codes (the tabs, 21029 the
// settings, 32212 back to the main panel, 32773 and 47012 refresh, 47015 the stock changed, 47026 the holdings
// double-click, 20993 an answer), the keys Tab, Esc, Insert and F6-F8, and the layout on every move.
class CKestro_BuySaleListsWnd : public CKestro_TradeWnd {
  DECLARE_DYNAMIC(CKestro_BuySaleListsWnd)

 public:
  LRESULT OnZylProcessor(UINT code, LPARAM param) override;
  // The forms into their slots, the columns into the saved data, written.
  void OnBeforeSaveRegistSaveData();

  CZylDockViewTab& Tabs() { return m_tabs; }
  CZylList_HoldStock& Holdings() { return m_holdings; }
  CZylList_Made& Made() { return m_made; }
  CZylList_Order& Orders() { return m_orders; }
  CZylWnd_MiniBSKiv& Board() { return m_board; }
  CZylWnd_MiniMap& Chart() { return m_chart; }
  const kestro::SavedColumnTables& SavedTables() const { return m_saved; }
  // The form the board, the chart and the lists follow.
  virtual CZylWnd_CreateBS& ActiveForm() = 0;

 protected:
  // The window's order forms, in the order they take answers; they are the window's members, not yet made.
  explicit CKestro_BuySaleListsWnd(std::initializer_list<CZylWnd_CreateBS*> forms);

  // The saved data's kind ("Kestro.<kind>.Set").
  virtual const char* SaveKind() const = 0;
  // The forms' contents into the session's form states.
  virtual void StoreForms() = 0;
  virtual void ApplySettings() = 0;
  virtual void LayOut() = 0;
  virtual void OnHoldingsDoubleClick() = 0;
  // A visible list asked again for the active form's account (null: none).
  virtual void RefreshList(CZylList_Query& list, const tagAns_Fun1020_Ext* account) = 0;
  // Tab index shown.
  virtual void ShowTab(int index);
  // The board and the chart show the active form's stock.
  virtual void OnStockChanged();
  // Back to the main panel.
  virtual void Back();

  // The set-up's start: the saved data read once, the function view the owner of the forms and the lists.  The
  // session, or null (nothing done) without a view or a session.
  CZylWnd_TreeGroup* PrepareSetUp();
  void ShowStock();
  // The active form's current entry focused.
  void FocusForm();
  // Tab, Esc, Insert, F6-F8 taken; false for other keys.
  bool TakeKey(WPARAM key);
  // Esc (27) as accelerator of 32212 with the text "退出".
  void RegisterEscAccelerator();

  void OnDestroy();
  void OnWindowPosChanged(WINDOWPOS* pos);
  LRESULT OnProcessorMessage(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  CZylDockViewTab m_tabs;
  CZylList_HoldStock m_holdings;
  CZylList_Made m_made;
  CZylList_Order m_orders;
  CZylWnd_MiniBSKiv m_board;
  CZylWnd_MiniMap m_chart;
  kestro::BuySaleLists m_lists{m_holdings, m_made, m_orders, m_board, m_chart};
  kestro::SavedColumnTables m_saved;

 private:
  void ReadSavedData();
  void Refresh();
  LRESULT OnAnswer(UINT code, LPARAM param);

  std::vector<CZylWnd_CreateBS*> m_forms;
  bool m_bSavedDataRead = false;
};

class CZylWnd_BuySale : public CKestro_BuySaleListsWnd {
  DECLARE_DYNCREATE(CZylWnd_BuySale)

 public:
  static constexpr UINT kFormId = 1000;
  static constexpr UINT kTabId = 1001;
  static constexpr UINT kHoldingsId = 1002;
  static constexpr UINT kMadeId = 1003;
  static constexpr UINT kOrdersId = 10104;
  static constexpr UINT kBoardId = 1005;
  static constexpr UINT kChartId = 1006;
  static constexpr char kSaveKind[] = "BuySale";
  // The functions that keep a form state and a tab, in slot order.
  static constexpr int kSlotFunctions[4] = {4, 5, 7, 8};
  // The form's rectangle and the place the quote board takes in it.
  static constexpr int kFormWidth = 260;
  static constexpr int kStackedFormHeight = 260;

  CZylWnd_BuySale();
  ~CZylWnd_BuySale() override;

  void ResetFromSession() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // Stores the form into the slot of the last function and, with restore, fills it from the current one's.
  void SwapFormState(bool restore);

  // Whether a client area of width by height stacks the lists under the form (else they stand beside it).
  static bool Stacks(int width, int height);
  // The slot of a function's form state and tab, -1 for functions without.
  static int SlotOf(int function);

  CZylWnd_CreateBS& Form() { return m_form; }
  CZylWnd_CreateBS& ActiveForm() override { return m_form; }
  int RememberedTab(int slot) const { return m_arrTab[slot]; }
  int LastFunction() const { return m_nLastFunction; }

 protected:
  // A window on the same parts with its own form (the sweep-order window).
  explicit CZylWnd_BuySale(std::unique_ptr<CZylWnd_CreateBS> form);
  // What such a window does differently: the form's side for a function, its saved data's kind and tabs, the
  // tab remembered for a function (null: none), the function whose holdings double-click fills the form
  // rather than opening a sell order, and the way back (Back).
  virtual char SideOf(int function) const;
  const char* SaveKind() const override { return kSaveKind; }
  virtual void RegisterTabs();
  virtual int* TabOf(int function);
  virtual int FillingFunction() const;

  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnSetFocus(CWnd* pOldWnd);
  void OnDraw(CDC* pDC) override;
  LRESULT OnQuotePick(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void StoreForms() override { SwapFormState(false); }
  void ApplySettings() override;
  void LayOut() override;
  void OnHoldingsDoubleClick() override;
  void RefreshList(CZylList_Query& list, const tagAns_Fun1020_Ext* account) override;
  void ShowTab(int index) override;

  std::unique_ptr<CZylWnd_CreateBS> m_pForm;
  CZylWnd_CreateBS& m_form;
  int m_nEntryOrderCopy = -1;
  int m_arrTab[4] = {};
  int m_nLastFunction = -1;
  int m_bFormFocused = 0;
};
