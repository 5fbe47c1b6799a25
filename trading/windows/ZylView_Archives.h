// The connections view: one tab per session window.  Its toolbar carries the connection commands (32771 to
// 32780 and 32787), which the function view shows, hides, enables and disables; its tab menu offers a new,
// modify and delete connection, whose commands go to the frame.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include "win/menu.h"
#include "zylfc/ZylArchivesView.h"

namespace kestro {

// Commands of the connections view's toolbar.
inline constexpr UINT kCmdNewConnection = 32771;
inline constexpr UINT kCmdDeleteConnection = 32772;
inline constexpr UINT kCmdModifyConnection = 32780;
inline constexpr UINT kArchivesToolBarId = 7002;
inline constexpr char kArchivesToolBarName[] = "Tool_Archives";

}  // namespace kestro

class CZylView_Archives : public CZylArchivesView {
  DECLARE_DYNCREATE(CZylView_Archives)

 public:
  // The commands of the tab menu: new, modify and delete connection.
  void SetTabMenuCommands(UINT newCommand, UINT modifyCommand, UINT deleteCommand);
  // The tab menu for a tab titled name ("" for a click beside the tabs): "新建连接" (greyed while the frame
  // allows a single connection), "修改连接:<name>", "删除连接:<name>".
  void BuildTabMenu(CMenu& menu, LPCSTR name) const;
  CZylToolBar* GetToolBar() const { return GetZylToolBar(kestro::kArchivesToolBarName); }

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnArchivesFrameRButtonUp(int code, CPoint point, LPCSTR title, int index) override;

  DECLARE_MESSAGE_MAP()

 private:
  UINT m_nNewCommand = kestro::kCmdNewConnection;
  UINT m_nModifyCommand = kestro::kCmdModifyConnection;
  UINT m_nDeleteCommand = kestro::kCmdDeleteConnection;
};
