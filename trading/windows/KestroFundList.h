// The base of the fund windows' lists (the fund list and the agreement list): a select list over one of the
// session's fund accounts (the fund windows' accounts), with a title bar above the rows.  The bar is a control
// group drawn over the list's outer gradient at least 800 pixels wide: the account choice (41200), the refresh
// button "刷新[F5]" (32773), the bar's title, the row count "共%d条" in its box at the right and "资金账号:",
// with a hidden label; a list adds its own items and places them.  The bar's items stay hidden until its first
// layout.
//
// Set-up (InitListHead(0)): style 0x11, no check boxes, the list's columns and title, sorting, then its rows.
// ResetFromSession takes the session's accounts, chooses the first and asks the list's query; an account
// change and F5 (processor code 32773) ask it too.  Esc (32212) goes back to the fund panel (61).  Timer 1001
// (3 s) runs the list's time-out check.
//
// The function view docks a list as the view of its CKestro_FundListHostWnd, whose set-up runs InitListHead(0)
// and then ResetFromSession, and which hands the list every processor code.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "win/gdi_classes.h"
#include "windows/FundInfo.h"
#include "windows/WindowKeys.h"
#include "windows/ZylListWnds.h"
#include "zylfc/ZylCtrlGroup.h"
#include "zylfc/ZylSelectList.h"

namespace kestro::fund {

// A column of a fund list: its title, kind, field in the row, decimals and width.
struct ListColumn {
  const char* title;
  int kind;
  int offset;
  int size;
  int decimals;
  int width;
};

// The column definitions of columns, each numbered by its place.
std::vector<ZylLISTCTRL_HEAD> ListHeads(std::span<const ListColumn> columns);

}  // namespace kestro::fund

class CKestro_FundList : public CZylSelectList, public CKestro_ListSetUp {
  DECLARE_DYNAMIC(CKestro_FundList)

 public:
  static constexpr UINT kAccountId = 41200;
  static constexpr UINT kRefreshId = 32773;
  static constexpr UINT kTimerTimeOut = 1001;
  // The least width of the band drawn above the rows.
  static constexpr int kLeastBarWidth = 800;

  // The measures that tell the lists' title bars apart.
  struct BarShape {
    int height;              // of the band drawn above the rows
    int listTop;             // where the rows begin
    int separatorFromRight;  // the line between the refresh button and the account's label
    int accountHeight;       // of the account choice
  };

  ~CKestro_FundList() override;

  // The columns, the title and sorting, then the rows; 0 (nothing done) for a kind other than 0.
  int InitListHead(int kind);
  void ResetFromSession() override;
  // 32212 back to the fund panel, 32773 the query; other codes go to the select list.
  int OnZylProcessor(int code, LPARAM value) override;
  using CZylSelectList::OnZylProcessor;

  // The list's query of the chosen account.
  virtual void Query() = 0;
  // The rows of the chosen account's answer.
  virtual void FillRows() = 0;
  // The time-out check of timer 1001.
  virtual void CheckTimeOuts() = 0;

  CZylCtrlGroup& TitleBar() { return m_bar; }
  const std::string& CountText() const { return m_count->text; }
  int m_nAccountIndex = 0;

  void OnUpdateNoListRect(CDC* pDC) override;

 protected:
  CKestro_FundList(const char* listTitle, const BarShape& shape);

  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnWindowPosChanged(WINDOWPOS* pos);
  void OnTimer(UINT_PTR id);
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonDown(UINT flags, CPoint point);
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  DECLARE_MESSAGE_MAP()

  // The columns of the set-up.
  virtual void SetColumns() = 0;
  // Adds the bar's items at creation, in their order, through the Add* below.
  virtual void AddBarItems() = 0;
  // Places the bar's items; PlaceBarItems places the shared ones.
  virtual void LayOutBar() = 0;

  void AddAccountChoice();
  void AddRefreshButton();
  // The title, the count, the account's label and the hidden label.
  void AddTitleLabels(const char* title, const char* hiddenLabel);
  // A button of the bar, in the bar's text font.
  ZylCtrlGroup_Item* AddBarButton(const char* text, UINT id);
  // Whether the bar has its items and the list its window: what a layout needs.
  bool IsBarReady() const;
  // Places the shared items, right-aligned to right, in the band whose top is top, and shows them.
  void PlaceBarItems(int right, int top);
  // The row count in the bar, then the bar laid out.
  void ShowCount(std::size_t rows);
  const tagAns_Fun1020_Ext* ChosenAccount() const;

  CZylCtrlGroup m_bar{this};

 private:
  void Back();

  const char* m_listTitle;
  BarShape m_shape;
  ZylCtrlGroup_Item* m_account = nullptr;
  ZylCtrlGroup_Item* m_refresh = nullptr;
  ZylCtrlGroup_Item* m_title = nullptr;
  ZylCtrlGroup_Item* m_count = nullptr;
  ZylCtrlGroup_Item* m_accountLabel = nullptr;
  CFont m_fontText;
  CFont m_fontTitle;
  std::unique_ptr<kestro::HolderHandOver> m_accounts;
  bool m_bCreated = false;
};

// The docked window of a fund list: its set-up and the processor codes the function view hands it go to the
// list.
class CKestro_FundListHostWnd : public CKestro_ListHostWnd {
  DECLARE_DYNAMIC(CKestro_FundListHostWnd)

 public:
  void ResetFromSession() override;
  LRESULT OnZylProcessor(UINT code, LPARAM param) override;

 protected:
  CKestro_FundList* GetFundListView() const;
};
