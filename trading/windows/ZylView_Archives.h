// The connections view "委托管理": one tab per session window, shown without a tab strip (the function view's
// session tabs switch them).  Its toolbar (resource 7000, "Tool_normal") carries the connection commands, which
// the function view shows, hides, enables and disables after creation, and whose clicks reach the frame as
// processor codes; its tab menu offers a new, modify and delete connection, whose command is posted to the frame.
// Activating a tab makes its session the current one of its function view.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include "win/imagelist.h"
#include "win/menu.h"
#include "zylfc/ZylArchivesView.h"

class CZylToolBar;

namespace kestro {

// Commands of the connections view's toolbar.
inline constexpr UINT kCmdNewConnection = 32771;
inline constexpr UINT kCmdDeleteConnection = 32772;
inline constexpr UINT kCmdModifyConnection = 32780;
inline constexpr UINT kCmdExit = 32778;
inline constexpr UINT kCmdToggleTree = 32776;
inline constexpr UINT kCmdRelogin = 32787;
inline constexpr UINT kCmdSpare = 32781;
inline constexpr UINT kArchivesToolBarId = 7000;
inline constexpr char kArchivesToolBarName[] = "Tool_normal";
// The menu's pictures: bitmap 7008, 16 pixels a picture; picture 4 is overlay 1.
inline constexpr UINT kArchivesImagesId = 7008;

}  // namespace kestro

class CZylView_Archives : public CZylArchivesView {
  DECLARE_DYNCREATE(CZylView_Archives)

 public:
  // The commands of the tab menu: new, modify and delete connection (100, 101 and 102 until set).
  void SetMenuCommandIDs(UINT newId, UINT modifyId, UINT deleteId);
  // The tab menu for the tab titled name: "修改连接:<name>", "删除连接:<name>" (both greyed unless the tab is
  // the active one) and "新建连接" (greyed while the frame allows a single connection), with their pictures.
  void BuildTabMenu(CMenu& menu, LPCSTR name, bool activeTab);
  CZylToolBar* GetToolBar() const { return GetZylToolBar(kestro::kArchivesToolBarName); }
  // The session window of the active tab; null before the first.
  CWnd* GetActiveSession() const { return m_pActiveSession; }
  CImageList& GetImageList() { return m_imageList; }

  // The frame's kMsgRefreshViews (0x419, the settings changed): every session takes the tree font and colours
  // again; 1.
  LRESULT OnRefreshTreeFonts(WPARAM wParam, LPARAM lParam);

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnDestroy();
  void OnDraw(CDC* pDC) override;
  void OnActiveArchivesWnd(CWnd* wnd) override;
  void OnArchivesFrameRButtonUp(int code, CPoint point, LPCSTR title, int index) override;
  // A button of the toolbar: its id goes to the frame as a processor code.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  DECLARE_MESSAGE_MAP()

 private:
  void LoadArchivesToolBar();
  CWnd* TabWindow(int index) const;

  CImageList m_imageList;
  CWnd* m_pActiveSession = nullptr;
  UINT m_nNewId = 100;
  UINT m_nModifyId = 101;
  UINT m_nDeleteId = 102;
};
