/*
 * Creates the category tree's pane as a child while the view itself is being created, and returns
 * -1 to abandon the view if either creation fails.
 */
#include "info/InfoManView.h"

#include "core/PaneWindow.h"

IMPLEMENT_DYNCREATE(CInfoManView, CZylView)

BEGIN_MESSAGE_MAP(CInfoManView, CZylView)
ON_WM_CREATE()
END_MESSAGE_MAP()

namespace {

using atelion::kPaneKind;
using atelion::kPaneOption;
using atelion::kPaneRect;

constexpr char kTreeTitle[] = "信息分类";
constexpr UINT kTreeChildId = 1;

}  // namespace

int CInfoManView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CZylView::OnCreate(lpCreateStruct) == -1) return -1;
  if (!m_SortWnd.Create(kTreeTitle, kPaneKind, kPaneRect, kPaneOption, kTreeChildId, this, 1)) return -1;
  m_SortWnd.Show(1);
  return 0;
}
