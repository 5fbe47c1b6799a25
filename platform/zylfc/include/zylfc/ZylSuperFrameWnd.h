// A host frame: a host view (tool bars, data channel) whose client area, what the tool bars leave, holds
// views side by side, left to right in the order they were added.
//
// Each shown view takes a share of the width in proportion to its ratio among the shown views, with a
// splitter of kZylSplitterSize pixels between neighbours; a hidden view gives its place to the others.  WM_SIZE
// lays the tool bars and the views out again; the background (the splitters) is the button face, and each
// view paints itself in its place.  The frame owns its views; its own mini dock lays nothing out.
//
// Owner thread only.
#pragma once

#include <memory>
#include <vector>

#include "zylfc/ZylView.h"

// The child id of the frame's first view; the next views count up from it.
constexpr UINT kZylFrameFirstViewId = 0xE900;

class CZylSuperFrameWnd : public CZylView {
  DECLARE_DYNCREATE(CZylSuperFrameWnd)

 public:
  CZylSuperFrameWnd();
  ~CZylSuperFrameWnd() override;

  // Makes a view of viewClass (a dynamic-creatable CWnd class; null: a plain CZylView) titled title, which
  // gets WM_INITIALUPDATE, and lays the frame out again; hidden when show is 0.  The first view becomes the
  // active one.  option, order, icon, view2Class and side are the host's and are not used yet.  Null, with
  // nothing made, when the frame has no window, the class can't be made or ratio is outside (0, 1].
  CWnd* AddView(LPCSTR title, int option, int order, UINT icon, CRuntimeClass* viewClass, CRuntimeClass* view2Class,
                int side, float ratio, int show = -1);
  // Shows or hides a view of this frame and lays the frame out again; FALSE for another window.
  BOOL ShowView(CWnd* view, BOOL show);
  // The view the frame's commands go to; null before the first view.
  CWnd* GetActiveZylView() const { return m_pActiveView; }
  // FALSE, with the active view unchanged, for a window that isn't a view of this frame.  A change tells the
  // view left (OnActivateZylView(false)) and the new one (true).
  BOOL SetActiveZylView(CWnd* view);
  // The frame is told: its active view is told the same.
  void OnActivateZylView(bool activated) override;
  int GetViewCount() const { return static_cast<int>(m_views.size()); }
  // The view added index-th, or null.
  CWnd* GetView(int index) const;

 protected:
  void LayoutZylView(const CRect& rect) override;

 private:
  struct FrameView {
    std::unique_ptr<CWnd> wnd;
    double ratio;
  };

  bool HoldsView(const CWnd* view) const;

  std::vector<FrameView> m_views;
  CWnd* m_pActiveView = nullptr;
};
