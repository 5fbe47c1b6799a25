// The fund list (window type 66, template "FundInfo"), a fund windows' list (KestroFundList.h): every fund the
// customer can trade at one account of the session, one row per fund of the account's fund information (1079),
// beside the company that issues it and the customer's fund account there.  Its title bar holds the account
// choice, the refresh button, the title and the row count.
//
// The list asks 1079 when the account has no cached answer or it has sent none yet; the refresh button
// always asks, F5 only by that rule.  Its own query's answer is read by the query's number, and only the query
// sent last fills the rows; one unanswered for the settings' time-out is given up and reported once
// (ordwin/AwaitedRequests.h).  Another window's 1079 answer refills it from the chosen account's cached answer.  The code columns (currency,
// charge, dividend and subscription mode) show their texts, the net value and issue price three decimals.
//
// Saved data ("Kestro.FundInfo.Set"): id 1 the columns in display order with their widths, id 2 its valid flag;
// a table that does not hold this list's columns is left for the defaults.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include "windows/KestroFundList.h"

class CZylList_OpenFundInfo : public CKestro_FundList {
  DECLARE_DYNCREATE(CZylList_OpenFundInfo)

 public:
  static constexpr int kColumnCount = 21;

  CZylList_OpenFundInfo();
  ~CZylList_OpenFundInfo() override;

  int OnZylProcessor(int code, LPARAM value) override;
  using CKestro_FundList::OnZylProcessor;

  // The 1079 query by the cache rule (see above).
  void Query() override;
  // The rows from the chosen account's cached answer.
  void FillRows() override;
  void CheckTimeOuts() override;

  bool IsQuerySent() const { return m_bQuerySent; }

  int OnGetListItemInfo(int col, int line, int flags, char* text, COLORREF* textColor, COLORREF* background1,
                        COLORREF* background2, int* icon, COLORREF* iconColor) override;
  void OnChangedSelectItem(int oldLine, int newLine) override;
  int OnSetListHeadColumeWidth(int col, int width) override;
  int OnAdjustHeadOrder(int from, int to) override;
  // The columns as shown into the saved table, then the saved data written.
  void OnBeforeSaveRegistSaveData();

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnDestroy();
  LRESULT OnBarCommand(WPARAM wParam, LPARAM lParam);
  LRESULT OnTradeAnswer(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  // The saved table when it holds this list's columns (read at the first set-up), else the defaults.
  void SetColumns() override;
  void AddBarItems() override;
  void LayOutBar() override;

 private:
  void CollectColumns();
  void OnFundInfoAnswer(LPARAM announcement);
  void ShowInfo(kestro::fund::FundInfo info);

  kestro::fund::FundInfo m_info;
  bool m_bQuerySent = false;
  ordwin::AwaitedRequests m_awaited;
  // The number of the query sent last while it is awaited.
  ordwin::RequestKey m_query;
  ZylLISTCTRL_HEAD m_savedHeads[kColumnCount]{};  // saved-data id 1, in display order
  int m_nSavedValid = 0;                          // id 2: 1 once the table holds the columns
  bool m_bSavedDataRead = false;
};

// The docked window of the fund list.
class CZylList_OpenFundInfoHost : public CKestro_FundListHostWnd {
  DECLARE_DYNCREATE(CZylList_OpenFundInfoHost)

 public:
  CZylList_OpenFundInfo* GetFundList() const;
};

namespace kestro {
// Registers the fund form's and the fund list's templates with the function view.
void RegisterFundWndTemplates(CKestro_FunView& view);
}  // namespace kestro
