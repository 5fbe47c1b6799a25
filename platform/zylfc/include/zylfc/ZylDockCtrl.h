// The tool bars of a host window (a view or a window of a mini dock): made from a module's numbered bitmap
// strip, docked along a side of the window, owned here.
//
// Owner thread only, as every window.
#pragma once

#include <memory>
#include <vector>

#include "win/geometry.h"
#include "win/gdi_picture.h"
#include "win/types.h"

class CWnd;
class CZylToolBar;

class CZylDockCtrl {
 public:
  // host: the window the tool bars are children of; it lays them out on WM_SIZE (RecalcToolBarLayout).
  explicit CZylDockCtrl(CWnd* host);
  virtual ~CZylDockCtrl();
  CZylDockCtrl(const CZylDockCtrl&) = delete;
  CZylDockCtrl& operator=(const CZylDockCtrl&) = delete;

  // A tool bar named name with count buttons ids[0..count), whose images are cx wide in that order in bitmap
  // bitmapId of the module AfxGetResourceHandle names, transparent colour the mask; docked at the top, shown.
  // A click on a button sends WM_COMMAND with its id to target (null: owner; null too: the host).  A bitmap
  // that isn't registered is an error of the UI driver naming it; the bar is made with buttons without
  // images.  Null when the host has no window or count is below 0.
  CZylToolBar* LoadToolBar(UINT bitmapId, COLORREF transparent, const UINT* ids, int count, int cx, int cy,
                           LPCSTR name, CWnd* owner, CWnd* target);
  // A tool bar named name from tool bar resource toolBarId of the module AfxGetResourceHandle names
  // (zylfc::RegisterToolBarResource: its buttons, separators and bitmap, magenta transparent), its texts
  // under the language key (group, key id); otherwise as above.  Null when the module has no such resource.
  CZylToolBar* LoadToolBar(UINT toolBarId, LPCSTR name, int languageGroup, UINT languageKeyId,
                           CWnd* target = nullptr);
  // The tool bar of a name; null when none.
  CZylToolBar* GetZylToolBar(LPCSTR name) const;

  // The host made this view the active one (activated true, also when it was already) or another view
  // took its place (false): the host's dock views when ActiveZylView brings one up, a frame's views when its
  // active view changes or the frame itself is told.  The base does nothing.
  virtual void OnActivateZylView(bool activated);

  // Every tool bar of this host: a button of that id shown or hidden, enabled or disabled.
  void ShowToolBarButton(UINT id, BOOL show);
  void SetButtonEnable(UINT id, BOOL enable);

 protected:
  // Places the visible tool bars along their sides of rect, each on a line of its own or beside the bar
  // before it (CZylToolBar::SetDockBeside), and gives back what is left.
  CRect RecalcToolBarLayout(CRect rect);

 private:
  struct DockedBar {
    CZylToolBar* bar = nullptr;
    CRect place{};
  };
  // Shares the line of last with bar when it fits there; last becomes bar.  false when it doesn't fit.
  static bool PlaceBeside(DockedBar& last, CZylToolBar& bar);

  CWnd* m_pDockHost;
  std::vector<std::unique_ptr<CZylToolBar>> m_toolBars;
};

namespace zylfc {
// Asks a host window to lay out its tool bars, mini dock and views again (a WM_SIZE of its present size).
void RequestHostLayout(CWnd* host);
}  // namespace zylfc
