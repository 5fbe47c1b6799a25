// The quote library "Glancel": the bid/ask board CZylWnd_MiniBSKiv and the price chart CZylWnd_MiniMap.  Each
// shows one stock, set with SetStockCode, from the 8,288-byte quote record (VandQuote) that the market-data
// module "ZylVandData" fills (code 0x10000004).  A click on an item of the quote is a pick: the window named
// in SetStockCode is sent the pick message with the quote record as wParam (valid for the call) and the item
// (VandQuote::dPrices index) as lParam.
//
// Owner thread: the user-interface thread that made the window.
#pragma once

#include <memory>
#include <string>

#include "tradectrl/TradeRecords.h"
#include "zylfc/ZylWnd.h"

namespace glancel {

// The pick message the trading windows ask for.
inline constexpr UINT kQuotePickMessage = 0x4F01;
inline constexpr char kVandDataName[] = "ZylVandData";
inline constexpr int kVandDataQuote = 0x10000004;

}  // namespace glancel

// What both windows share: the stock, its quote, the pick.
class CZylGlancelQuoteWnd : public CZylWnd {
  DECLARE_DYNAMIC(CZylGlancelQuoteWnd)

 public:
  CZylGlancelQuoteWnd();
  ~CZylGlancelQuoteWnd() override;

  // Shows the stock of code and market text ("SH", "SZ", "PT"; may be null), whose quote is asked of
  // "ZylVandData"; picks go to notify as message.  FALSE, with no quote shown, when the stock is unknown.
  BOOL SetStockCode(LPCSTR code, LPCSTR marketText, CWnd* notify, UINT message);
  // Asks for the quote of the stock shown again; FALSE when there is none.
  BOOL RefreshQuote();
  // The quote shown, or null.
  const VandQuote* GetQuote() const { return m_bHasQuote ? m_pQuote.get() : nullptr; }
  // Sends the pick of item; FALSE without a quote or a window to tell.
  BOOL Pick(int item);
  // The item at a point of the client area, or -1.
  virtual int ItemAt(CPoint point) const = 0;

 protected:
  // The price of an item with the quote's decimals; "-" when it is not above 0.
  std::string PriceText(int item) const;
  double Price(int item) const { return m_pQuote->dPrices[item]; }

  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnLButtonDown(UINT nFlags, CPoint point);
  // A double-click (also relayed by a host window with client coordinates) picks as a click does.
  void OnLButtonDblClk(UINT nFlags, CPoint point);

  DECLARE_MESSAGE_MAP()

 private:
  std::unique_ptr<VandQuote> m_pQuote;
  bool m_bHasQuote = false;
  std::string m_strCode;
  std::string m_strMarket;
  HWND m_hNotify = nullptr;
  UINT m_nNotifyMsg = glancel::kQuotePickMessage;
};

// Five ask levels above five bid levels, then the last, reference and limit prices: one row each, label and
// price; a row's item is its price's.
class CZylWnd_MiniBSKiv : public CZylGlancelQuoteWnd {
  DECLARE_DYNCREATE(CZylWnd_MiniBSKiv)

 public:
  static constexpr int kRowHeight = 18;
  // The row of an item on the board, or -1.
  static int RowOf(int item);
  int ItemAt(CPoint point) const override;

 protected:
  void OnDraw(CDC* pDC) override;
};

// The price line of the stock between its limits: the reference price as a dotted line, the last price as the
// line from the reference at the left to the last price at the right.  Any click picks the last price.
class CZylWnd_MiniMap : public CZylGlancelQuoteWnd {
  DECLARE_DYNCREATE(CZylWnd_MiniMap)

 public:
  int ItemAt(CPoint point) const override;
  // The height in the client area of a price, between the limits (the lower at the bottom).
  int PriceY(double price) const;

 protected:
  void OnDraw(CDC* pDC) override;
};
