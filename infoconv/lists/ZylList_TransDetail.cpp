/*
 * Keeps a trace of conversion reports with the newest on top. OnZylProcessor picks out the detail
 * code and AddNewest puts the record in the first row, then trims the oldest rows from the bottom.
 * The right button offers a clear command, which goes to the view when one is set.
 */
#include "lists/ZylList_TransDetail.h"

#include <cstddef>

#include "lists/ListSetup.h"
#include "views/ZylSifterra_View.h"
#include "win/menu.h"

namespace {

constexpr char kDetailListName[] = "信息转换跟踪";
constexpr char kClearText[] = "清除所有明细信息";

const ZylLISTCTRL_HEAD* DetailHeads() {
  using sifterra::Head;
  // The rows are whole TransProgress records, so the offsets follow that struct; its row field has
  // no column.
  static const ZylLISTCTRL_HEAD heads[] = {
      Head(kZylColRowNumber, 0, 0, "序号", 30, 0),
      Head(kZylColNumber, offsetof(TransProgress, current), 4, "NowRec", 60, 1),
      Head(kZylColNumber, offsetof(TransProgress, total), 4, "TotRec", 60, 2),
      Head(kZylColText, offsetof(TransProgress, text), 64, "名称", 360, 3),
      Head(kZylColDate, offsetof(TransProgress, date), 4, "日期", 80, 4),
      Head(kZylColLong, offsetof(TransProgress, time), 4, "时间", 60, 5),
  };
  return heads;
}
// Must equal the number of heads in DetailHeads, as SetUpList gets only a pointer and this count.
constexpr int kDetailHeadCount = 6;

}  // namespace

IMPLEMENT_DYNCREATE(CZylList_TransDetail, CZylSelectList)

BEGIN_MESSAGE_MAP(CZylList_TransDetail, CZylSelectList)
ON_WM_CREATE()
ON_WM_LBUTTONDOWN()
ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

CZylList_TransDetail::CZylList_TransDetail() = default;

CZylList_TransDetail::~CZylList_TransDetail() = default;

int CZylList_TransDetail::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CZylSelectList::OnCreate(lpCreateStruct) == -1) return -1;
  sifterra::SetUpList(*this, DetailHeads(), kDetailHeadCount, sizeof(TransProgress), kDetailListName);
  return 0;
}

int CZylList_TransDetail::OnZylProcessor(int code, LPARAM value) {
  if (code != sifterra::kProgressDetail) return CZylSelectList::OnZylProcessor(code, value);
  // A null report adds nothing but still counts as handled.
  if (const auto* report = reinterpret_cast<const TransProgress*>(value)) AddNewest(*report);
  return 1;
}

void CZylList_TransDetail::AddNewest(const TransProgress& report) {
  // Row 0 is the top, so the oldest report is last: with 2000 rows present, the insertion makes
  // 2001 and the loop drops the bottom one.
  InsertItem(&report, 0);
  while (GetItemCount() > kCapacity) DeleteItem(GetItemCount() - 1);
}

void CZylList_TransDetail::OnLButtonDown(UINT nFlags, CPoint point) {
  if (m_pView) m_pView->SetActiveList(this);
  SetFocus();
  CZylSelectList::OnLButtonDown(nFlags, point);
}

void CZylList_TransDetail::OnRButtonDown(UINT nFlags, CPoint point) {
  if (sifterra::InHead(*this, point)) {
    CZylSelectList::OnRButtonDown(nFlags, point);
    return;
  }
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, kClearCommand, kClearText);
  sifterra::TrackMenu(menu, *this, point, m_pView);
}
