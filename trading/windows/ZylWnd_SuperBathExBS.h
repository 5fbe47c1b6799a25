// The multi-account batch window (window type 27, strategies 2200 to 2210): one stock, a price and a total
// that a strategy spreads over the ticked accounts of the stock's board in the allocation list (1000); on
// confirmation every order of every ticked account goes out in one round, and the summary shows once every
// order has its outcome.
//
// The form: the strategy choice (43011), the values A (43013) and B (41206) and the price (41205), besides
// what the base has.  Each account of the board gets its available amount (1015, the session's account index
// as the answer's); its answer fills only the rows of that account.
//
// The allocation runs again whenever an input changes: an edit of value A, value B or the price that changes
// one of them, Enter, Down, Tab or Up in the form, a strategy chosen.  The quote board (1007) shows the stock;
// a pick of a priced item sets the price.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include "glancel/Glancel.h"

#include "windows/BatchOrderWnd.h"
#include "windows/ZylList_UserInfo.h"

class CZylWnd_SuperBathExBS : public CKestro_BatchOrderWnd {
  DECLARE_DYNCREATE(CZylWnd_SuperBathExBS)

 public:
  static constexpr UINT kStrategyId = 43011;
  static constexpr UINT kValueAId = 43013;
  static constexpr UINT kValueBId = 41206;
  static constexpr UINT kPriceId = 41205;
  static constexpr UINT kListId = 1000;
  static constexpr UINT kBoardId = 1007;

  CZylWnd_SuperBathExBS();

  void ResetFromSession() override;
  void Confirm() override;
  // The allocation over the ticked rows with the form's values.
  void Allocate();

  CZylList_UserInfo& List() { return m_list; }
  CZylWnd_MiniBSKiv& Board() { return m_board; }
  BOOL PreTranslateMessage(MSG* pMsg) override;
  int Strategy() const { return kestro::batch::kFirstStrategy + m_nStrategy; }

  int m_nStrategy = 0;
  double m_dValueA = 0;
  double m_dValueB = 1000000;
  double m_dPrice = 0;

 protected:
  void BuildForm() override;
  void OnStockFound(double price, bool newCode) override;
  void OnPickedPrice(double price) override;
  void ShowQuoteBoards() override;
  void OnEntryEdited() override;
  void LayOut(const CRect& client) override;
  void OnDraw(CDC* pDC) override;
  // A double-click on the quote board's place reaches the board.
  void OnLButtonDblClk(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()
  void OnStockMarket(const kestro::batch::MarketBoard& market) override;
  void OnAvailableAnswer(const ordwin::AwaitedRequest& request) override;
  void OnOrderAnswer() override;
  void OnChoiceChanged(const ZylCtrlGroup_Item& item) override;
  void Reset() override;

 private:
  // The allocation again when value A, value B or the price differs from the last allocation's.
  void AllocateOnChange();

  CZylList_UserInfo m_list;
  CZylWnd_MiniBSKiv m_board;
  double m_arrAllocated[3] = {};
};
