/*
 * Shows one item of m_Items at a time in a single set of controls, with the global settings beside
 * it. Data moves in two stages: UpdateData carries it between controls and members, and StoreItem
 * and LoadItem between members and an item. ExchangeItem joins the two whenever another row is
 * picked, so the item being left is stored before the new one overwrites the members. The global
 * settings come from the resource object when the dialog opens and return to it only in OnOK.
 */
#include "dialogs/ZylDialog_SetTrans.h"

#include "core/SifterraModule.h"
#include "core/SifterraResource.h"
#include "dialogs/PickerTimes.h"
#include "dialogs/ZylDialog_ExtraTimes.h"
#include "win/button.h"
#include "win/combobox.h"
#include "win/datetime.h"
#include "win/ddx.h"
#include "win/dialog.h"
#include "win/textfield.h"

using sifterra::SifterraItem;

namespace {

constexpr int kNameColumnWidth = 142;
// First mode value the mode list cannot show: its entries 0 to 3 are minutes, hours, days and
// weeks.
constexpr int kModeMonths = 4;

win::DialogTemplate SetTransTemplate() {
  constexpr DWORD kListStyle = LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP;
  constexpr DWORD kDropList = CBS_DROPDOWNLIST | WS_VSCROLL;
  constexpr DWORD kPicker = WS_TABSTOP | WS_BORDER;
  using namespace win::dlg;
  using Dlg = CZylDialog_SetTrans;
  return {.caption = "设置下载转换信息",
          .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER,
          .cx = 330,
          .cy = 236,
          .items = {Control(WC_LISTVIEW, Dlg::kItemList, "", kListStyle, 7, 7, 110, 200),
                    AutoCheckBox("允许转换", Dlg::kEnabled, 125, 7, 60, 10),
                    LText("转换内容:", Dlg::kItemName, 190, 8, 133, 8),
                    LText("上次下载日期:", -1, 125, 24, 60, 8),
                    Control(DATETIMEPICK_CLASS, Dlg::kLastDate, "", kPicker | DTS_LONGDATEFORMAT, 190, 22, 100, 12),
                    LText("上次下载时间:", -1, 125, 40, 60, 8),
                    Control(DATETIMEPICK_CLASS, Dlg::kLastTime, "", kPicker | DTS_TIMEFORMAT, 190, 38, 100, 12),
                    LText("接收方式:", -1, 125, 56, 60, 8),
                    ComboBox(Dlg::kMode, 190, 54, 60, 80, kDropList),
                    LText("间隔:", -1, 255, 56, 20, 8),
                    EditText(Dlg::kInterval, 278, 54, 40, 12),
                    LText("上次下载序号:", -1, 125, 72, 60, 8),
                    EditText(Dlg::kUpdatePoint, 190, 70, 60, 12),
                    AutoCheckBox("特殊时段", Dlg::kSpecial, 125, 88, 60, 10),
                    PushButton("设置", Dlg::kSpecialSet, 190, 86, 40, 14),
                    LText("基金更新方式:", -1, 125, 112, 60, 8),
                    ComboBox(Dlg::kFundMode, 190, 110, 70, 60, kDropList),
                    LText("信息更新方式:", -1, 125, 128, 60, 8),
                    ComboBox(Dlg::kInfoMode, 190, 126, 70, 60, kDropList),
                    LText("记录处理间隔:", -1, 125, 144, 60, 8),
                    EditText(Dlg::kRecordInterval, 190, 142, 50, 12),
                    LText("(毫秒)", -1, 245, 144, 30, 8),
                    AutoCheckBox("局域网播报当日信息", Dlg::kLanBroadcast, 125, 160, 120, 10),
                    AutoCheckBox("接收Zylmar公告信息", Dlg::kRecvNotice, 125, 174, 120, 10),
                    AutoCheckBox("进入后自动下载转换", Dlg::kAutoDownload, 125, 188, 120, 10),
                    DefPushButton("确定", IDOK, 210, 214, 50, 14),
                    PushButton("取消", IDCANCEL, 270, 214, 50, 14)}};
}

// Replaces the entries and picks one by its index; a selection of -1 leaves the combo box with
// nothing picked.
void FillCombo(CWnd& dialog, int id, std::initializer_list<const char*> entries, int selection) {
  dialog.SendDlgItemMessage(id, CB_RESETCONTENT, 0, 0);
  for (const char* entry : entries) dialog.SendDlgItemMessage(id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
  dialog.SendDlgItemMessage(id, CB_SETCURSEL, static_cast<WPARAM>(selection), 0);
}

}  // namespace

IMPLEMENT_DYNAMIC(CZylDialog_SetTrans, CZylDialog)

BEGIN_MESSAGE_MAP(CZylDialog_SetTrans, CZylDialog)
ON_BN_CLICKED(CZylDialog_SetTrans::kSpecial, &CZylDialog_SetTrans::OnSpecialCheck)
ON_BN_CLICKED(CZylDialog_SetTrans::kSpecialSet, &CZylDialog_SetTrans::OnSpecialSet)
ON_CBN_SELCHANGE(CZylDialog_SetTrans::kMode, &CZylDialog_SetTrans::OnModeChange)
ON_NOTIFY(LVN_ITEMCHANGED, CZylDialog_SetTrans::kItemList, &CZylDialog_SetTrans::OnItemChanged)
END_MESSAGE_MAP()

CZylDialog_SetTrans::CZylDialog_SetTrans(CWnd* pParent) : CZylDialog(sifterra::kDialogSetTrans, pParent) {}

CZylDialog_SetTrans::~CZylDialog_SetTrans() = default;

// Uses the same template number as the constructor, so the two have to change together.
void CZylDialog_SetTrans::RegisterTemplate(HINSTANCE module) {
  win::RegisterDialogTemplate(module, sifterra::kDialogSetTrans, SetTransTemplate());
}

// Call it before the dialog runs: OnInitDialog builds the rows from m_Items once, and row numbers
// serve as indexes into it from then on.
void CZylDialog_SetTrans::SetItems(const SifterraItem* items, int count) {
  if (!items || count <= 0) return;
  m_Items.assign(items, items + count);
}

// Null while nothing is current or the index lies outside m_Items. The pointer goes straight into
// the vector, so it must not be kept across a SetItems.
SifterraItem* CZylDialog_SetTrans::Current() {
  return m_nCurrent >= 0 && m_nCurrent < static_cast<int>(m_Items.size()) ? &m_Items[static_cast<std::size_t>(m_nCurrent)]
                                                                          : nullptr;
}

void CZylDialog_SetTrans::DoDataExchange(CDataExchange* pDX) {
  CZylDialog::DoDataExchange(pDX);
  DDX_Check(pDX, kEnabled, m_bEnabled);
  DDX_CBIndex(pDX, kMode, m_nMode);
  DDX_DateTimeCtrl(pDX, kLastDate, m_LastDate);
  DDX_DateTimeCtrl(pDX, kLastTime, m_LastTime);
  DDX_Text(pDX, kInterval, m_nInterval);
  // Each range check comes directly after the exchange of its own field, the MFC order, in which a
  // failed check refers to the control exchanged last.
  DDV_MinMaxInt(pDX, m_nInterval, sifterra::kShortestItemInterval, sifterra::kLongestItemInterval);
  DDX_Text(pDX, kUpdatePoint, m_nUpdatePoint);
  DDX_CBIndex(pDX, kFundMode, m_nFundMode);
  DDX_CBIndex(pDX, kInfoMode, m_nInfoMode);
  DDX_Check(pDX, kSpecial, m_bSpecial);
  DDX_Text(pDX, kRecordInterval, m_nRecordInterval);
  DDV_MinMaxInt(pDX, m_nRecordInterval, sifterra::kShortestRecordInterval, sifterra::kLongestRecordInterval);
  DDX_Check(pDX, kLanBroadcast, m_bLanBroadcast);
  DDX_Check(pDX, kRecvNotice, m_bRecvNotice);
  DDX_Check(pDX, kAutoDownload, m_bAutoDownload);
  DDX_Control(pDX, kItemList, m_List);
}

BOOL CZylDialog_SetTrans::OnInitDialog() {
  const BOOL result = CZylDialog::OnInitDialog();
  // The DDX_Control in DoDataExchange may already have attached the list; it is subclassed here
  // only if it still has no window.
  if (!m_List.GetSafeHwnd()) m_List.SubclassDlgItem(kItemList, this);
  m_List.InsertColumn(0, "名称", LVCFMT_LEFT, kNameColumnWidth);
  for (int row = 0; row < static_cast<int>(m_Items.size()); ++row)
    m_List.InsertItem(row, win::FieldText(m_Items[static_cast<std::size_t>(row)].name).c_str());
  // The settings must reach the members before the combo boxes are filled, because m_nFundMode and
  // m_nInfoMode choose the selection there, and before the first UpdateData(FALSE) shows the rest.
  if (g_pSifterraResource) {
    const sifterra::GlobalSettings& settings = g_pSifterraResource->m_Settings;
    m_nRecordInterval = settings.m_nRecordInterval;
    m_nFundMode = settings.m_nFundMode;
    m_nInfoMode = settings.m_nInfoMode;
    m_bLanBroadcast = settings.m_bLanBroadcast;
    m_bRecvNotice = settings.m_bRecvNotice;
    m_bAutoDownload = settings.m_bAutoDownload;
  }
  // The position of an entry is the value stored in the item or the settings, so entries can't be
  // reordered or inserted without changing what saved values mean.
  FillCombo(*this, kMode, {"分钟", "小时", "天", "周"}, 0);
  FillCombo(*this, kFundMode, {"具体项", "报告期"}, m_nFundMode);
  FillCombo(*this, kInfoMode, {"所有记录", "文件日期"}, m_nInfoMode);
  if (!m_Items.empty()) {
    m_nCurrent = 0;
    // With -1 nothing is stored first: the controls don't hold an item yet, and storing them would
    // overwrite a real one.
    ExchangeItem(-1);
  } else {
    UpdateData(FALSE);
  }
  return result;
}

void CZylDialog_SetTrans::StoreItem(SifterraItem& item) {
  item.special = static_cast<BYTE>(m_bSpecial);
  item.enabled = static_cast<BYTE>(m_bEnabled);
  // The mode list has no entry for months: with nothing picked the item keeps its mode.
  if (m_nMode >= 0) item.mode = m_nMode;
  item.lastDate = sifterra::PackedDateOf(m_LastDate);
  item.lastTime = sifterra::PackedTimeOf(m_LastTime);
  item.interval = m_nInterval;
  item.updatePoint = m_nUpdatePoint;
}

// Changes the item as well as the controls: a missing last date is replaced in the item itself.
void CZylDialog_SetTrans::LoadItem(SifterraItem& item) {
  m_bSpecial = item.special;
  if (CWnd* button = GetDlgItem(kSpecialSet); button && !item.special) button->EnableWindow(FALSE);
  m_bEnabled = item.enabled;
  // A mode of 4 gives -1, which shows an empty selection; StoreItem then skips the mode and the
  // item still has 4 afterwards.
  m_nMode = item.mode >= 0 && item.mode < kModeMonths ? item.mode : -1;
  // A date of 0 or less is no calendar day for the picker, so the item gets 19900101, 1 January
  // 1990.
  if (item.lastDate <= 0) item.lastDate = kFirstLastDate;
  m_LastDate = sifterra::PickerDateOf(item.lastDate);
  m_LastTime = sifterra::PickerTimeOf(item.lastTime);
  m_nInterval = item.interval;
  m_nUpdatePoint = item.updatePoint;
  SetDlgItemText(kItemName, win::FieldText(item.name).c_str());
  // Must come before OnSpecialCheck, which reads every control back into the members and would
  // otherwise fetch the previous item's values.
  UpdateData(FALSE);
  OnSpecialCheck();
}

// Expects m_nCurrent to name the new item already, while the controls still show the item at
// previous.
void CZylDialog_SetTrans::ExchangeItem(int previous) {
  if (previous >= 0 && previous < static_cast<int>(m_Items.size())) {
    UpdateData(TRUE);
    StoreItem(m_Items[static_cast<std::size_t>(previous)]);
  }
  if (SifterraItem* item = Current()) LoadItem(*item);
}

void CZylDialog_SetTrans::OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult) {
  const auto* change = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
  if (pResult) *pResult = 0;
  // A list view reports several state changes for one click, including the old row losing its
  // selection. Those for the current row are dropped here, as is a negative index, which names no
  // single row.
  if (change->iItem < 0 || change->iItem == m_nCurrent) return;
  const int previous = m_nCurrent;
  // Switched before the exchange, since ExchangeItem loads whatever Current() returns; the old
  // index is passed along so the controls are stored in the right item.
  m_nCurrent = change->iItem;
  ExchangeItem(previous);
}

void CZylDialog_SetTrans::OnModeChange() {
  SifterraItem* item = Current();
  const auto selection = static_cast<int>(SendDlgItemMessage(kMode, CB_GETCURSEL, 0, 0));
  // Written to the item at once, without waiting for StoreItem; this is how an item in months gets
  // a mode the list can show.
  if (item && selection >= 0) item->mode = selection;
  OnSpecialCheck();
}

// Reads all controls, not just the check box, so it may run only when they show the current item.
void CZylDialog_SetTrans::OnSpecialCheck() {
  UpdateData(TRUE);
  CWnd* special = GetDlgItem(kSpecial);
  CWnd* button = GetDlgItem(kSpecialSet);
  if (!special || !button) return;
  // The button needs both a ticked check box and one that is itself enabled.
  button->EnableWindow(m_bSpecial && special->IsWindowEnabled());
}

void CZylDialog_SetTrans::OnSpecialSet() {
  SifterraItem* item = Current();
  if (!item) return;
  CZylDialog_SpecSet dialog(this);
  // The nested dialog edits a copy, so cancelling it leaves the item untouched.
  dialog.m_Item = *item;
  if (dialog.DoModal() != IDOK) return;
  // The pointer is taken anew because messages were handled while the nested dialog ran. Only the
  // extra times and the last-info stamp are copied back, so the item's other fields stay as they
  // are.
  item = Current();
  CZylDialog_SpecSet::CopyExtraTimes(dialog.m_Item, *item);
}

void CZylDialog_SetTrans::OnOK() {
  // A value outside its range makes this fail, and the dialog stays open with nothing stored.
  if (!UpdateData(TRUE)) return;
  // Only the current item is still unsaved in the controls; the others were stored when the
  // selection left them.
  if (SifterraItem* item = Current()) StoreItem(*item);
  if (g_pSifterraResource) {
    sifterra::GlobalSettings& settings = g_pSifterraResource->m_Settings;
    settings.m_nFundMode = m_nFundMode;
    settings.m_nInfoMode = m_nInfoMode;
    settings.m_nRecordInterval = m_nRecordInterval;
    settings.m_bLanBroadcast = m_bLanBroadcast;
    settings.m_bRecvNotice = m_bRecvNotice;
    settings.m_bAutoDownload = m_bAutoDownload;
  }
  EndDialog(IDOK);
}
