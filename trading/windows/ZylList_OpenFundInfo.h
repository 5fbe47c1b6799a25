// The fund list (window type 66, template "FundInfo"): every fund the customer can trade at one account of
// the session, one row per fund of the account's fund information (1079), beside the company that issues it
// and the customer's fund account there.  Above the rows a title bar: the account choice (41200), the refresh
// button (32773), the title and the row count.
//
// The list asks 1079 when the account has no cached answer or it has sent none yet; the refresh button
// always asks, F5 only by that rule.  Another window's 1079 answer fills it too.  The code columns (currency,
// charge, dividend and subscription mode) show their texts, the net value and issue price three decimals.
//
// Saved data ("Kestro.FundInfo.Set"): id 1 the columns in display order with their widths, id 2 its valid flag;
// a table that does not hold this list's columns is left for the defaults.
//
// The function view docks it as the view of a CZylList_OpenFundInfoHost, whose set-up gives it its columns
// (InitListHead) and then its accounts (ResetFromSession).
//
// Owner thread: the host's user-interface thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "win/gdi_classes.h"
#include "windows/FundInfo.h"
#include "windows/ZylListWnds.h"
#include "zylfc/ZylCtrlGroup.h"
#include "zylfc/ZylSelectList.h"

class CZylList_OpenFundInfo : public CZylSelectList, public CKestro_ListSetUp {
  DECLARE_DYNCREATE(CZylList_OpenFundInfo)

 public:
  static constexpr UINT kAccountId = 41200;
  static constexpr UINT kRefreshId = 32773;
  static constexpr UINT kTimerTimeOut = 1001;
  static constexpr int kColumnCount = 21;

  CZylList_OpenFundInfo();
  ~CZylList_OpenFundInfo() override;

  // The columns, the title and sorting, then the rows of the cached answer; 0 (nothing done) for a kind
  // other than 0.
  int InitListHead(int kind);
  void ResetFromSession() override;
  int OnZylProcessor(int code, LPARAM value) override;
  using CZylSelectList::OnZylProcessor;

  // The 1079 query by the cache rule (see above).
  void Query();
  // The rows from the chosen account's answer.
  void FillRows();
  // The time-out check of timer 1001.
  void CheckTimeOut();

  CZylCtrlGroup& TitleBar() { return m_bar; }
  const std::string& CountText() const { return m_count->text; }
  bool IsQuerySent() const { return m_bQuerySent; }
  int m_nAccountIndex = 0;

  int OnGetListItemInfo(int col, int line, int flags, char* text, COLORREF* textColor, COLORREF* background1,
                        COLORREF* background2, int* icon, COLORREF* iconColor) override;
  void OnChangedSelectItem(int oldLine, int newLine) override;
  int OnSetListHeadColumeWidth(int col, int width) override;
  int OnAdjustHeadOrder(int from, int to) override;
  // The columns as shown into the saved table, then the saved data written.
  void OnBeforeSaveRegistSaveData();
  void OnUpdateNoListRect(CDC* pDC) override;

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnDestroy();
  void OnWindowPosChanged(WINDOWPOS* pos);
  void OnTimer(UINT_PTR id);
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonDown(UINT flags, CPoint point);
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT OnBarCommand(WPARAM wParam, LPARAM lParam);
  LRESULT OnTradeAnswer(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  const tagAns_Fun1020_Ext* ChosenAccount() const;
  // The columns: the saved table when it holds this list's columns (read at the first set-up), else the
  // defaults.
  void SetColumns();
  void CollectColumns();
  void OnFundInfoAnswer();
  void LayOutBar();
  void ShowCount(int rows);
  void Back();

  CZylCtrlGroup m_bar{this};
  ZylCtrlGroup_Item* m_account = nullptr;
  ZylCtrlGroup_Item* m_refresh = nullptr;
  ZylCtrlGroup_Item* m_title = nullptr;
  ZylCtrlGroup_Item* m_count = nullptr;
  ZylCtrlGroup_Item* m_accountLabel = nullptr;
  CFont m_fontText;
  CFont m_fontTitle;
  std::unique_ptr<kestro::HolderHandOver> m_accounts;
  kestro::fund::FundInfo m_info;
  bool m_bQuerySent = false;
  kestro::fund::RequestStamp m_query;
  bool m_bCreated = false;
  ZylLISTCTRL_HEAD m_savedHeads[kColumnCount]{};  // saved-data id 1, in display order
  int m_nSavedValid = 0;                          // id 2: 1 once the table holds the columns
  bool m_bSavedDataRead = false;
};

// The docked window of the fund list: its set-up and the processor codes the function view hands it go to
// the list.
class CZylList_OpenFundInfoHost : public CKestro_ListHostWnd {
  DECLARE_DYNCREATE(CZylList_OpenFundInfoHost)

 public:
  void ResetFromSession() override;
  LRESULT OnZylProcessor(UINT code, LPARAM param) override;
  CZylList_OpenFundInfo* GetFundList() const;
};

namespace kestro {
// Registers the fund form's and the fund list's templates with the function view.
void RegisterFundWndTemplates(CKestro_FunView& view);
}  // namespace kestro
