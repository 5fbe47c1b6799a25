// The mini dock of a view: the CZylWnd windows made in it (CZylWnd::Create) share the view's client area
// (what its tool bars leave), split by DockZylWnd.
//
// The first window made fills the area.  DockZylWnd(wnd, against, side, ratio) splits the cell of `against`:
// wnd takes `ratio` of it along side (kZylSideLeft, Top, Right, Bottom: 1..4), or the length it asks for
// (CZylWnd::OnSetZylWndDockSize) up to the whole cell, `against` the rest, with a splitter of
// kZylSplitterSize pixels between them.  A cell whose windows are all hidden gives its place to
// the other side of the split.  A window made but not docked stays where it was made.
//
// Owner thread only.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "win/geometry.h"
#include "win/types.h"

class CWnd;
class CZylWnd;

constexpr int kZylSplitterSize = 4;

class CZylMiniDockCtrl {
 public:
  // host: the window the mini dock's windows are children of.
  explicit CZylMiniDockCtrl(CWnd* host);
  virtual ~CZylMiniDockCtrl();
  CZylMiniDockCtrl(const CZylMiniDockCtrl&) = delete;
  CZylMiniDockCtrl& operator=(const CZylMiniDockCtrl&) = delete;

  // Docks wnd at side of against with the share ratio (0 < ratio < 1); a window docked before moves.  n1,
  // n2 are the host's and are kept.  FALSE, with the layout unchanged, for windows not of this dock, the
  // same window twice, a side outside 1..4 or a ratio outside (0, 1).
  BOOL DockZylWnd(CZylWnd* wnd, CZylWnd* against, int side, double ratio, int n1, int n2);
  // Brings back the layout the user left; the mini dock keeps no layout across sessions yet, so this lays
  // the windows out as docked.
  void RestoreModelessMiniDockStatus();
  // Lays the windows out again (reason: the host's).
  void Reflash(int reason);
  CWnd* GetMiniDockHost() const { return m_pMiniDockHost; }

  // For CZylWnd: a window made in this dock, and one going away.
  void AddZylWnd(CZylWnd* wnd);
  void RemoveZylWnd(CZylWnd* wnd);

 protected:
  // Places the docked windows in rect.
  void RecalcMiniDockLayout(const CRect& rect);

 private:
  struct Cell;

  CWnd* m_pMiniDockHost;
  std::vector<CZylWnd*> m_windows;  // in the order they were made
  std::unique_ptr<Cell> m_root;     // the docked windows
};

namespace zylfc {
// The two parts of rect when a window docks at side with ratio: first the docked window's, then the rest.
std::pair<CRect, CRect> SplitDockRect(const CRect& rect, int side, double ratio);
// The same with the docked window's length in pixels (cut to rect's).
std::pair<CRect, CRect> SplitDockRectAt(const CRect& rect, int side, int dockedLength);
}  // namespace zylfc
