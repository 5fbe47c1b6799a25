// The branch-office pick dialog: a resizable dialog (template kYYBListDialogId) filled by one list of the
// resource's trading servers (sequence number and branch name, sortable) over a strip with the drawn
// buttons "确定" and "取消".  A double-click on a row or "确定" ends it with IDOK and the server under the
// cursor in GetResult(); "取消" and the close box end it with IDCANCEL.  The caller runs it modally under
// the module's resource scope.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include <memory>

#include "core/KestroResource.h"
#include "zylfc/ZylCtrlGroup.h"
#include "zylfc/ZylDialog.h"
#include "zylfc/ZylSelectList.h"

inline constexpr UINT kYYBListDialogId = 26001;
inline constexpr UINT kYYBOkCommand = 47009;
inline constexpr UINT kYYBCancelCommand = 47010;

class CZylList_YYB : public CZylSelectList {
  DECLARE_DYNCREATE(CZylList_YYB)

 public:
  static constexpr int kStripHeight = 32;
  static constexpr int kButtonHeight = 24;
  static constexpr int kButtonTopFromBottom = 28;
  static constexpr int kOkLeft = 65;
  static constexpr int kButtonWidth = 100;
  static constexpr int kButtonGap = 40;

  CZylList_YYB();
  ~CZylList_YYB() override;

  BOOL PreTranslateMessage(MSG* pMsg) override;
  CZylCtrlGroup* GetCtrlGroup() const { return m_pGroup.get(); }
  ZylCtrlGroup_Item* OkItem() const { return m_pOk; }
  ZylCtrlGroup_Item* CancelItem() const { return m_pCancel; }

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnLButtonDown(UINT nFlags, CPoint point);
  void OnMouseMove(UINT nFlags, CPoint point);
  void OnWindowPosChanged(WINDOWPOS* lpwndpos);
  LRESULT OnCtrlGroupCommand(WPARAM wParam, LPARAM lParam);
  int OnLButtonDblClkOnListRecord(int line) override;
  void OnGetListRectPos(CDC* pDC, RECT& rect) override;
  void OnUpdateNoListRect(CDC* pDC) override;
  DECLARE_MESSAGE_MAP()

 private:
  void PlaceButtons();

  ZylLISTCTRL_HEAD m_heads[24]{};
  int m_order[24]{};
  CFont m_buttonFont;
  std::unique_ptr<CZylCtrlGroup> m_pGroup;
  ZylCtrlGroup_Item* m_pOk = nullptr;
  ZylCtrlGroup_Item* m_pCancel = nullptr;
};

class CZylDialog_YYBList : public CZylDialog {
  DECLARE_DYNCREATE(CZylDialog_YYBList)

 public:
  explicit CZylDialog_YYBList(CWnd* parent = nullptr);

  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnOK() override;

  // The server chosen by OK (all zero before, or after Cancel).
  const tagTradeServer& GetResult() const { return m_result; }
  CZylList_YYB& GetList() { return m_list; }

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnWindowPosChanged(WINDOWPOS* lpwndpos);
  DECLARE_MESSAGE_MAP()

 private:
  CZylList_YYB m_list;
  tagTradeServer m_result{};
};
