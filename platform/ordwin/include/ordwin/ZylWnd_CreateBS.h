// The order form of the trading library: stock code, account, price and quantity entries and the order
// button, with the stock's quote (from the analysis data module "ZylVandData", code 0x10000004) and the
// account's available amount (request 1015).  Its order command (the button, or Enter in the form) is first
// reported to the parent as processor code 47009; when the parent does not take it, the form checks the
// entries strictly (ordwin/OrderEntry.h), asks for the user's confirmation and places the order as request 1010,
// split into parts of m_nSplitQuantity when m_nSplitMode is on, each part sent when the answer to the one
// before has arrived.  The parts are one run (ordwin::OrderRun), fixed at the confirmation: each part's answer
// is read by its number, a refusal or a time-out ends the parts still to send, and no new order goes while a
// part is unanswered (the form says so).  A changed stock is reported to the parent as 47015; 47012 asks the quote and the amount
// again.
//
// The members the owning window reads and writes are public, as the window's own data.  The account records
// are a copy that is wiped when it changes or goes; the account index stays within the kept records (-1 with
// none).
//
// Owner thread: the host's user-interface thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ordwin/OrdwinRoad.h"
#include "win/button.h"
#include "win/combobox.h"
#include "win/edit.h"
#include "win/gdi_classes.h"
#include "zylfc/ZylDataChannelCtrl.h"

class CZylWnd_CreateBS : public CWnd, public CZylDataChannelCtrl {
  DECLARE_DYNCREATE(CZylWnd_CreateBS)

 public:
  // Child ids of the entries.
  static constexpr UINT kCodeId = 1101;
  static constexpr UINT kPriceId = 1102;
  static constexpr UINT kQuantityId = 1103;
  static constexpr UINT kAccountId = 1104;
  static constexpr UINT kOrderButtonId = 1105;
  // The entry items the focus can be put on.
  enum Item : int { kItemCode = 0, kItemPrice = 1, kItemQuantity = 2, kItemAccount = 3 };
  // The analysis data module's code of the quote record by stock code (wParam the code, lParam the market text
  // or null): 0 or more, the record filled; negative for an unknown stock.
  static constexpr int kVandDataQuote = 0x10000004;

  CZylWnd_CreateBS();
  ~CZylWnd_CreateBS() override;

  BOOL Create(LPCSTR title, CWnd* parent, UINT id, const RECT& rect, DWORD style = WS_CHILD | WS_VISIBLE);
  using CWnd::Create;

  void SetOwnerWnd(HWND owner) { m_road.SetOwner(owner); }
  HWND GetOwnerWnd() const { return m_road.Owner(); }
  ordwin::Road& GetRoad() { return m_road; }

  // Makes the entries for the side ('B' or 'S') in the entry order (0 quantity first, else price first),
  // labelled by them.
  void CreateControl(char side, int entryOrder);
  // Places the entries for the window's size.
  void ResetCtrlPos();
  // The account list: a copy of the records, the index kept within them.
  void OnSetStockHoldInfo(const tagAns_Fun1020_Ext* records, int count);
  void OnSetDefHoldInfo(const tagAns_Fun1020_Ext* records, int count);
  // Asks the quote of the form's stock and, with an account, its available amount.  FALSE for an unknown
  // stock (no quote kept).  A stock of another board than the current account's moves the account to the
  // record of the same fund account on the stock's board (its shareholder code is the one the market takes),
  // when there is one.
  BOOL RequestStockKiv();
  // Asks the available amount (1015) of the current account and stock.  FALSE when not sent.
  BOOL OnRequeBSData();
  BOOL OnRequeBSData(int) { return OnRequeBSData(); }
  // Recomputes what may be bought or sold at the form's price.
  void OnGetHoldInfo();
  // Takes the stock of a quote record (its code and quote) and the account index (kept within the records;
  // negative keeps the current one), then asks the available amount.
  void OnSetCode(const VandQuote* quote, int accountIndex);
  // The price for the form's side from its quote (the first ask to buy, the first bid to sell), shown.  FALSE
  // without a quote.
  BOOL GetBSPrice();
  // The answer message of the form's own requests (tradectrl::kAnswerMessage: wParam the connection, lParam
  // the request code in the high word, the account index in the low word), for a window that names itself as
  // reply window.  1 when the answer was the form's.
  LRESULT OnMsgUserDataRespone(WPARAM wParam, LPARAM lParam);
  // A new set-up: no price, no quantity, the code entry focused.
  void Init();
  // Controls to members (save TRUE) or members to controls.  Reading keeps a member whose entry does not
  // parse.
  void UpdateData(BOOL save);
  // Puts the code into the code entry and the code buffer.
  void SetCode(LPCSTR code);
  // Moves the focus to an entry item; the item the focus went to last is the current one.
  void SetFocusItem(int item);
  int GetFocusItem() const { return m_nFocusItem; }
  // The two entry labels as shown.
  void SetEntryLabels(LPCSTR first, LPCSTR second);
  const CString& GetEntryLabel(int index) const { return m_strLabels[index == 1 ? 1 : 0]; }
  // The account the form orders for, or null.
  const tagAns_Fun1020_Ext* CurrentAccount() const { return m_holders.At(m_nAccountIndex); }
  const ordwin::HolderCopy& Holders() const { return m_holders; }
  // The order command: reported to the parent (47009), else placed.  The number of parts sent.
  int OnOrderCommand();
  // The form goes: the orders of its run still in flight, which it awaits no more, for another to show their
  // answers (ordwin::OrderRun::HandOver).
  std::vector<ordwin::AwaitedRequest> HandOverOrders() { return m_run.HandOver(); }
  const ordwin::OrderRun& Run() const { return m_run; }
  // What may be bought (side 'B') or sold at the form's price, from the last 1015 answer; none when the money
  // it names is not a figure (ordwin::KnownFigure).
  std::optional<int> AvailableQuantity() const;

  BOOL PreTranslateMessage(MSG* pMsg) override;
  LRESULT OnZylProcessor(UINT code, LPARAM param) override;

  // ---- The form's data ----
  char m_cSide = 'B';
  COLORREF m_clrValue = RGB(200, 0, 0);
  int m_bNewShare = 0;
  int m_bMarketPrice = 0;
  int m_nSplitMode = 0;
  int m_nSplitQuantity = 0;
  int m_nEntryOrder = 1;
  char m_szCode[8]{};
  int m_nAccountIndex = -1;
  char m_szText2[16]{};
  int m_nPriceSource = 0;
  int m_nMarketKind = 0;
  int m_nQuantity = 0;
  double m_dPrice = 0;
  int m_nPriceDecimals = 2;
  VandQuote m_Quote{};
  int m_bQuoteValid = 0;
  int m_bListPick = 0;
  int m_bPreFilled = 0;
  tagAns_Fun1015 m_Available{};
  // Orders the form has seen accepted (answer "000").
  int m_nAccepted = 0;
  CEdit m_editCode;

 protected:
  // The request an order goes as and what a derived form adds to its record.
  virtual int OrderRequestCode() const { return tradectrl::kOrder; }
  virtual void CompleteOrder(tagReq_Fun1010&) const {}
  // The price a new quote gives the form (m_dPrice 0: none typed yet).
  virtual double QuotePrice() const;

  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnDestroy();
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* pDC);
  void OnTimer(UINT_PTR id);
  void OnCodeChanged();
  void OnAccountChanged();
  void OnOrderButton();
  void OnCodeFocused();
  void OnPriceFocused();
  void OnQuantityFocused();
  void OnAccountFocused();
  LRESULT OnProcessorMessage(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  // Reads the entries; false, with the refusal shown, when they do not make an order.
  bool CheckEntries(std::int32_t* price, std::int32_t* quantity);
  // The refusal's text, or null with price and quantity filled.
  const char* EntriesRefusal(std::int32_t* price, std::int32_t* quantity) const;
  bool Confirm(std::int32_t price, std::int32_t quantity);
  // The parts of the confirmed order for the account: the record whole, each part's quantity at most the
  // split quantity when splitting.
  std::vector<ordwin::RunOrder> OrderParts(const tagAns_Fun1020_Ext& account, std::int32_t price,
                                           std::int32_t quantity) const;
  void SendNextPart();
  void ReadOrderAnswer(const ordwin::AwaitedRequest& request);
  void ReadAvailableAnswer(const ordwin::AwaitedRequest& request);
  void FillAccountList();
  void ChooseAccountOfBoard(int board);
  void Refuse(LPCSTR text);

  ordwin::Road m_road;
  ordwin::HolderCopy m_holders;
  ordwin::HolderCopy m_defHolders;
  CEdit m_editPrice;
  CEdit m_editQuantity;
  CComboBox m_comboAccount;
  CButton m_btnOrder;
  CString m_strLabels[2];
  int m_nFocusItem = kItemCode;
  bool m_bFilling = false;
  // The order being placed, its parts.
  ordwin::OrderRun m_run;
};
