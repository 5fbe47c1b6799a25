/*
 * Lets the user edit the fixed time, two extra times and last-information time of one
 * SifterraItem. Initialization copies m_Item into the dialog's members and from there into the
 * controls; OK runs the same path backwards, so m_Item must be filled before the dialog opens and
 * changes only when OK succeeds. Times and dates are packed integers in the item and SYSTEMTIME
 * values in the pickers. A separate static helper copies these settings from one item to another.
 */
#include "dialogs/ZylDialog_ExtraTimes.h"

#include <cstddef>
#include <cstring>

#include "core/SifterraModule.h"
#include "dialogs/PickerTimes.h"
#include "win/combobox.h"
#include "win/datetime.h"
#include "win/ddx.h"
#include "win/dialog.h"

using sifterra::SifterraItem;

namespace {

// Both are thresholds compared with less-than: the fixed time can be edited from mode 2 up, the
// weekday lists from mode 3 up.
constexpr int kModeDays = 2, kModeWeeks = 3;
// The position in this list is the number stored in the item, Sunday being 0, so reordering it
// would change the meaning of stored weekdays.
const std::vector<std::string> kWeekdays = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};

win::DialogTemplate SpecSetTemplate() {
  // CBS_SORT must stay out of this style: a sorted list would break the match between list
  // position and stored weekday.
  constexpr DWORD kDropList = CBS_DROPDOWNLIST | WS_VSCROLL;
  constexpr DWORD kPicker = WS_TABSTOP | WS_BORDER;
  using namespace win::dlg;
  using Dlg = CZylDialog_SpecSet;
  return {.caption = "指定转换设置",
          .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER,
          .cx = 260,
          .cy = 190,
          .items = {AutoCheckBox("指定日期时间", Dlg::kFixedOn, 7, 9, 90, 10),
                    ComboBox(Dlg::kFixedWeekday, 100, 7, 60, 90, kDropList),
                    Control(DATETIMEPICK_CLASS, Dlg::kFixedTime, "", kPicker | DTS_TIMEFORMAT, 165, 7, 70, 12),
                    AutoCheckBox("附加日期时间转换1", Dlg::kExtra1On, 7, 27, 90, 10),
                    ComboBox(Dlg::kExtra1Weekday, 100, 25, 60, 90, kDropList),
                    Control(DATETIMEPICK_CLASS, Dlg::kExtra1Time, "", kPicker | DTS_TIMEFORMAT, 165, 25, 70, 12),
                    AutoCheckBox("附加日期时间转换2", Dlg::kExtra2On, 7, 45, 90, 10),
                    ComboBox(Dlg::kExtra2Weekday, 100, 43, 60, 90, kDropList),
                    Control(DATETIMEPICK_CLASS, Dlg::kExtra2Time, "", kPicker | DTS_TIMEFORMAT, 165, 43, 70, 12),
                    LText("最后转换信息的日期时间", -1, 7, 65, 90, 8),
                    Control(DATETIMEPICK_CLASS, Dlg::kLastInfoDate, "", kPicker | DTS_SHORTDATEFORMAT, 100, 63, 60, 12),
                    Control(DATETIMEPICK_CLASS, Dlg::kLastInfoTime, "", kPicker | DTS_TIMEFORMAT, 165, 63, 70, 12),
                    LText("指定日期时间：指当判断可转换时还要比较此条件是否符合才可转换", -1, 7, 85, 246, 16),
                    LText("附加日期时间转换：只要条件符合就可转换", -1, 7, 105, 246, 8),
                    LText("特别说明设为天的每天指定时间都转换", -1, 7, 117, 246, 8),
                    DefPushButton("确定", IDOK, 140, 168, 50, 14),
                    PushButton("取消", IDCANCEL, 200, 168, 50, 14)}};
}

}  // namespace

IMPLEMENT_DYNAMIC(CZylDialog_SpecSet, CZylDialog)

CZylDialog_SpecSet::CZylDialog_SpecSet(CWnd* pParent) : CZylDialog(sifterra::kDialogSpecSet, pParent) {}

CZylDialog_SpecSet::~CZylDialog_SpecSet() = default;

// The constructor refers to the template only by this id, so registration has to come before the
// dialog is created.
void CZylDialog_SpecSet::RegisterTemplate(HINSTANCE module) {
  win::RegisterDialogTemplate(module, sifterra::kDialogSpecSet, SpecSetTemplate());
}

// Copies two byte ranges of the item: fixedOn through extra2Time, and lastInfoSet through the end
// of the structure. Whatever lies outside them keeps the target's value. The result depends on the
// member order of SifterraItem, so a member added inside either range, or at the end, is copied as
// well.
void CZylDialog_SpecSet::CopyExtraTimes(const SifterraItem& from, SifterraItem& to) {
  constexpr std::size_t kTimesStart = offsetof(SifterraItem, fixedOn);
  // The size is added so that the range takes in extra2Time itself.
  constexpr std::size_t kTimesEnd = offsetof(SifterraItem, extra2Time) + sizeof(int32_t);
  constexpr std::size_t kInfoStart = offsetof(SifterraItem, lastInfoSet);
  const auto* source = reinterpret_cast<const BYTE*>(&from);
  auto* target = reinterpret_cast<BYTE*>(&to);
  std::memcpy(target + kTimesStart, source + kTimesStart, kTimesEnd - kTimesStart);
  std::memcpy(target + kInfoStart, source + kInfoStart, sizeof(SifterraItem) - kInfoStart);
}

// Serves both directions: UpdateData(FALSE) moves the members into the controls, UpdateData(TRUE)
// moves the controls into the members.
void CZylDialog_SpecSet::DoDataExchange(CDataExchange* pDX) {
  CZylDialog::DoDataExchange(pDX);
  DDX_Check(pDX, kFixedOn, m_bFixedOn);
  DDX_CBIndex(pDX, kFixedWeekday, m_nFixedWeekday);
  DDX_DateTimeCtrl(pDX, kFixedTime, m_FixedTime);
  DDX_Check(pDX, kExtra1On, m_bExtra1On);
  DDX_CBIndex(pDX, kExtra1Weekday, m_nExtra1Weekday);
  DDX_DateTimeCtrl(pDX, kExtra1Time, m_Extra1Time);
  DDX_Check(pDX, kExtra2On, m_bExtra2On);
  DDX_CBIndex(pDX, kExtra2Weekday, m_nExtra2Weekday);
  DDX_DateTimeCtrl(pDX, kExtra2Time, m_Extra2Time);
  DDX_DateTimeCtrl(pDX, kLastInfoDate, m_LastInfoDate);
  DDX_DateTimeCtrl(pDX, kLastInfoTime, m_LastInfoTime);
}

BOOL CZylDialog_SpecSet::OnInitDialog() {
  const BOOL result = CZylDialog::OnInitDialog();
  // The lists must be filled before the UpdateData call below, since a weekday is selected by
  // index and an empty list has nothing to select.
  for (const int id : {kFixedWeekday, kExtra1Weekday, kExtra2Weekday})
    for (const std::string& day : kWeekdays) SendDlgItemMessage(id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(day.c_str()));
  m_nFixedWeekday = m_Item.fixedWeekday;
  m_nExtra1Weekday = m_Item.extra1Weekday;
  m_nExtra2Weekday = m_Item.extra2Weekday;
  m_bFixedOn = m_Item.fixedOn;
  m_bExtra1On = m_Item.extra1On;
  m_bExtra2On = m_Item.extra2On;
  m_FixedTime = sifterra::PickerTimeOf(m_Item.fixedTime);
  m_Extra1Time = sifterra::PickerTimeOf(m_Item.extra1Time);
  m_Extra2Time = sifterra::PickerTimeOf(m_Item.extra2Time);
  m_LastInfoDate = sifterra::PickerDateOf(m_Item.lastInfoDate);
  m_LastInfoTime = sifterra::PickerTimeOf(m_Item.lastInfoTime);
  // Mode 1 disables the weekday lists and the fixed time, mode 2 the weekday lists alone, mode 3
  // nothing. The check boxes and times of the two extra conversions stay usable in every mode.
  if (m_Item.mode < kModeWeeks)
    for (const int id : {kFixedWeekday, kExtra1Weekday, kExtra2Weekday}) GetDlgItem(id)->EnableWindow(FALSE);
  if (m_Item.mode < kModeDays)
    for (const int id : {kFixedOn, kFixedTime}) GetDlgItem(id)->EnableWindow(FALSE);
  UpdateData(FALSE);
  return result;
}

void CZylDialog_SpecSet::OnOK() {
  // When the exchange fails, the dialog stays open and m_Item is still untouched.
  if (!UpdateData(TRUE)) return;
  m_Item.fixedOn = static_cast<BYTE>(m_bFixedOn);
  m_Item.fixedWeekday = m_nFixedWeekday;
  m_Item.fixedTime = sifterra::PackedTimeOf(m_FixedTime);
  m_Item.extra1On = static_cast<BYTE>(m_bExtra1On);
  // Both done marks are cleared on each accepted OK, even if the extra times were left as they
  // were.
  m_Item.extra1Done = 0;
  m_Item.extra1Weekday = m_nExtra1Weekday;
  m_Item.extra1Time = sifterra::PackedTimeOf(m_Extra1Time);
  m_Item.extra2On = static_cast<BYTE>(m_bExtra2On);
  m_Item.extra2Done = 0;
  m_Item.extra2Weekday = m_nExtra2Weekday;
  m_Item.extra2Time = sifterra::PackedTimeOf(m_Extra2Time);
  m_Item.lastInfoDate = sifterra::PackedDateOf(m_LastInfoDate);
  m_Item.lastInfoTime = sifterra::PackedTimeOf(m_LastInfoTime);
  EndDialog(IDOK);
}
