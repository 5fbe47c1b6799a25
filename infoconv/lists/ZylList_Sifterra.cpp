/*
 * Shows the conversion items and turns progress reports into changes of their rows. A report comes
 * in through OnZylProcessor, which checks its row; TakeReport then writes the percentage, the text
 * and, at a run's end, the stamp into the item's record, repaints and hands the report to the
 * view. The cells come from the record's bytes by way of the head table, and OnGetListItemInfo
 * replaces the text of columns whose raw value would not read well. The list can work without a
 * view, so calls on m_pView are guarded.
 */
#include "lists/ZylList_Sifterra.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "core/SifterraResource.h"
#include "lists/ListSetup.h"
#include "views/ZylSifterra_View.h"
#include "win/clock.h"
#include "win/menu.h"
#include "win/textfield.h"

using sifterra::SifterraItem;

namespace {

constexpr char kItemListName[] = "信息转换";

// Column numbers of the heads.
enum Column {
  kColCheck, kColNumber, kColCategory, kColName, kColProgress, kColLastDate, kColLastTime, kColMode,
  kColInterval, kColUpdatePoint, kColRemark, kColLastInfo, kColLastInfoTime, kColumnCount
};

const ZylLISTCTRL_HEAD* ItemHeads() {
  using sifterra::Head;
  // Built at the first call and kept for the life of the program, so the returned pointer stays
  // good. The offsets tie the columns to the layout of SifterraItem. The progress column covers 52
  // bytes, the 4-byte percentage and the 48 bytes of progressText, so these two fields must stay
  // next to each other.
  static const ZylLISTCTRL_HEAD heads[kColumnCount] = {
      Head(kZylColCheck, 0, 10, " ", 20, kColCheck),
      Head(kZylColRowNumber, 0, 0, "序号", 30, kColNumber),
      Head(kZylColText, offsetof(SifterraItem, category), 1, "类型", 60, kColCategory),
      Head(kZylColText, offsetof(SifterraItem, name), 32, "名称", 140, kColName),
      Head(kZylColProgress, offsetof(SifterraItem, progress), 52, "进程", 190, kColProgress),
      Head(kZylColDate, offsetof(SifterraItem, lastDate), 4, "上次接收日期", 80, kColLastDate),
      Head(kZylColLong, offsetof(SifterraItem, lastTime), 4, "上次接收时间", 80, kColLastTime),
      Head(kZylColNumber, offsetof(SifterraItem, mode), 4, "接收方式", 60, kColMode),
      Head(kZylColNumber, offsetof(SifterraItem, interval), 4, "接收间隔", 60, kColInterval),
      Head(kZylColNumber, offsetof(SifterraItem, updatePoint), 4, "上次更新点", 90, kColUpdatePoint, 1),
      Head(kZylColText, offsetof(SifterraItem, remark), 64, "备注", 90, kColRemark, 1),
      Head(kZylColDateTime, offsetof(SifterraItem, lastInfoDate), 8, "最后日期时间", 120, kColLastInfo),
      Head(kZylColLong, offsetof(SifterraItem, lastInfoTime), 4, "最后信息时间", 80, kColLastInfoTime, 1),
  };
  return heads;
}

constexpr const char* kModeTexts[] = {"分钟", "小时", "天", "周", "月"};
constexpr const char* kCategoryTexts[] = {"基本资料", "基金", "股票", "交易所/营业部信息"};
using sifterra::kBrokerCategory;

constexpr char kConvertFormat[] = "转换:%s";
constexpr char kDeleteFormat[] = "删除[%s]";

void PutCellText(char* text, std::string_view value) { win::CopyToField(text, kZylListCellTextSize, value); }

// Items whose last-info stamp means something: the information texts and links, and the broker items.
bool ShowsLastInfo(int type) { return (type >= 300 && type <= 400) || type == 202 || type == 203; }

// "%02d:%02d:%02d" of a packed time.
void PutPackedTime(char* text, int time) {
  // 93005 gives 9, 930 % 100 = 30 and 5, shown as 09:30:05.
  std::snprintf(text, kZylListCellTextSize, "%02d:%02d:%02d", time / 10000, time / 100 % 100, time % 100);
}

// A broker item is named by the information category whose id its name holds, when there is one.
std::string CategoryText(const SifterraItem& item) {
  // Keeps the index within kCategoryTexts, whose last entry belongs to kBrokerCategory; adding a
  // category means changing both.
  if (item.category < 0 || item.category > kBrokerCategory) return "";
  if (item.category == kBrokerCategory && g_pSifterraResource)
    if (LPCSTR name = g_pSifterraResource->ChildSortName(win::FieldText(item.name).c_str())) return name;
  return kCategoryTexts[item.category];
}

void PackedNow(int& date, int& time) {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  // Decimal packing keeps the order of dates: 16 March 2026 becomes 20260316, and 09:30:05 becomes
  // 93005 below.
  date = now.wYear * 10000 + now.wMonth * 100 + now.wDay;
  time = now.wHour * 10000 + now.wMinute * 100 + now.wSecond;
}

}  // namespace

namespace sifterra {

float ProgressPercent(int current, int total) {
  const int divisor = total > 0 ? total : 1;
  // current counts from 0, hence the + 1: record 4 of 10 gives 50, and -1 gives 0. The product is
  // taken in long long so that large record numbers don't overflow, and the division drops the
  // fraction: record 0 of 3 gives 33.
  return static_cast<float>((static_cast<long long>(current) + 1) * 100 / divisor);
}

}  // namespace sifterra

IMPLEMENT_DYNCREATE(CZylList_Sifterra, CZylSelectList)

BEGIN_MESSAGE_MAP(CZylList_Sifterra, CZylSelectList)
ON_WM_CREATE()
ON_WM_LBUTTONDOWN()
ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

CZylList_Sifterra::CZylList_Sifterra() = default;

CZylList_Sifterra::~CZylList_Sifterra() = default;

int CZylList_Sifterra::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CZylSelectList::OnCreate(lpCreateStruct) == -1) return -1;
  sifterra::SetUpList(*this, ItemHeads(), kColumnCount, sizeof(SifterraItem), kItemListName);
  return 0;
}

int CZylList_Sifterra::OnGetListItemInfo(int col, int line, int flags, char* text, COLORREF* textColor,
                                         COLORREF* background1, COLORREF* background2, int* icon,
                                         COLORREF* iconColor) {
  // The base class fills the cell first; the cases below overwrite only the text, and its answer
  // is returned in any case.
  const int answer = CZylSelectList::OnGetListItemInfo(col, line, flags, text, textColor, background1, background2,
                                                       icon, iconColor);
  // col is a display position, so the head is looked up and its bColumn decides, not col itself.
  const ZylLISTCTRL_HEAD* head = GetHeadDef(GetDisplayColumnHead(col));
  const SifterraItem* item = Item(GetDataBufferRecord(line));
  if (!head || !item) return answer;
  switch (head->bColumn) {
    case kColMode:
      // A mode outside the table keeps the text the base class made.
      if (item->mode >= 0 && item->mode < static_cast<int>(std::size(kModeTexts))) PutCellText(text, kModeTexts[item->mode]);
      break;
    case kColCategory: PutCellText(text, CategoryText(*item)); break;
    case kColLastTime: PutPackedTime(text, item->lastTime); break;
    case kColLastInfo:
      if (!ShowsLastInfo(item->type)) PutCellText(text, "  ");
      break;
    default: break;
  }
  return answer;
}

void CZylList_Sifterra::OnCheckSelectItem(int line, int checked) {
  CZylSelectList::OnCheckSelectItem(line, checked);
  // The view's items are numbered by record, not by display line, so the line is translated before
  // it goes on.
  const int index = GetDataBufferRecord(line);
  if (index < 0 || GetItemCount() == 0 || !m_pView) return;
  m_pView->SetItemEnabled(index, checked != 0);
}

int CZylList_Sifterra::OnLButtonDblClkOnListRecord(int line) {
  const int record = CZylSelectList::OnLButtonDblClkOnListRecord(line);
  if (m_pView && m_pView->CanEditItems() && GetItemCount() > 0)
    m_pView->PostMessage(WM_COMMAND, kSettingsCommand);
  return record;
}

// The three item codes are answered with 1 even when the report is null or its row is outside the
// list; such a report is dropped. Other codes belong to the base class.
int CZylList_Sifterra::OnZylProcessor(int code, LPARAM value) {
  if (code != sifterra::kProgressRunning && code != sifterra::kProgressEndNow && code != sifterra::kProgressEndAtRecord)
    return CZylSelectList::OnZylProcessor(code, value);
  auto* report = reinterpret_cast<TransProgress*>(value);
  if (report && report->row >= 0 && report->row < GetItemCount()) TakeReport(code, *report);
  return 1;
}

void CZylList_Sifterra::TakeReport(int code, TransProgress& report) {
  // Changes the sender's record itself, so the detail list gets the corrected total too.
  if (report.total <= 0) report.total = 1;
  SifterraItem& item = *Item(report.row);
  item.progress = sifterra::ProgressPercent(report.current, report.total);
  // The whole field, without room kept for a NUL: the column shows at most its 48 bytes.
  const std::string text = win::FieldText(report.text, sizeof report.text);
  // The report may hold up to 64 bytes and the field takes fewer; cutting at a character boundary
  // avoids leaving half of a multi-byte character at the end.
  const std::string_view shown = win::CutAtCharBoundary(text, sizeof item.progressText);
  // Clearing first removes the rest of a longer earlier text. A text that fills the field leaves
  // no NUL, so readers must limit themselves to the field's size.
  std::memset(item.progressText, 0, sizeof item.progressText);
  std::memcpy(item.progressText, shown.data(), shown.size());
  // A running report leaves the last run's stamp alone; only the two end codes set it.
  if (code == sifterra::kProgressEndNow) PackedNow(item.lastDate, item.lastTime);
  if (code == sifterra::kProgressEndAtRecord) {
    item.lastDate = report.date;
    item.lastTime = report.time;
  }
  Invalidate();
  if (m_pView) m_pView->ShowDetail(report);
}

void CZylList_Sifterra::OnLButtonDown(UINT nFlags, CPoint point) {
  if (m_pView) m_pView->SetActiveList(this);
  SetFocus();
  CZylSelectList::OnLButtonDown(nFlags, point);
}

void CZylList_Sifterra::OnRButtonDown(UINT nFlags, CPoint point) {
  if (sifterra::InHead(*this, point)) {
    CZylSelectList::OnRButtonDown(nFlags, point);
    return;
  }
  // Gives the base class a left click first, so that it can move the cursor to the clicked row
  // before ShowItemMenu asks for the cursor line.
  CZylSelectList::OnLButtonDown(nFlags, point);
  if (!m_pView || !m_pView->CanEditItems()) return;
  ShowItemMenu(point);
}

void CZylList_Sifterra::ShowItemMenu(CPoint point) {
  const int line = GetCursorLine();
  const SifterraItem* item = Item(GetDataBufferRecord(line));
  if (line < 0 || !item) return;
  // Read with the field's size as limit, since a name may fill its field without a NUL.
  const std::string name = win::FieldText(item->name, sizeof item->name);
  CMenu menu;
  menu.CreatePopupMenu();
  CString text;
  text.Format(kConvertFormat, name.c_str());
  menu.AppendMenu(MF_STRING, kConvertCommand, text);
  if (item->category == kBrokerCategory) {
    text.Format(kDeleteFormat, name.c_str());
    menu.AppendMenu(MF_STRING, kDeleteCommand, text);
  }
  // An item whose box is not checked still shows the convert command, but greyed.
  if (!GetCheck(line)) menu.EnableMenuItem(kConvertCommand, MF_BYCOMMAND | MF_DISABLED | MF_GRAYED);
  sifterra::TrackMenu(menu, *this, point, m_pView);
}
