#include "info/InfoManView.h"

IMPLEMENT_DYNCREATE(CInfoManView, CZylView)

BEGIN_MESSAGE_MAP(CInfoManView, CZylView)
ON_WM_CREATE()
END_MESSAGE_MAP()

namespace {

constexpr char kTreeTitle[] = "信息分类";
constexpr int kWndKind = 31;
constexpr RECT kWndRect = {0, 0, 200, 200};
constexpr int kWndOption = 1;
constexpr UINT kTreeChildId = 1;

}  // namespace

int CInfoManView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CZylView::OnCreate(lpCreateStruct) == -1) return -1;
  if (!m_SortWnd.Create(kTreeTitle, kWndKind, kWndRect, kWndOption, kTreeChildId, this, 1)) return -1;
  m_SortWnd.Show(1);
  return 0;
}
