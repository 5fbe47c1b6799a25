/*
 * Keeps a list of download-and-convert items, runs them through converters chosen by item type,
 * and shows the progress. Items exist twice, paired by row index: the list control's records,
 * which a run reads and changes, and the resource object's items, which get a run's results
 * through CopyBackRow before settings are saved. Starting clears the stop flag and resumes a
 * worker thread; stopping sets the flag, and the controls come back when kMsgWorkerPaused arrives.
 * RunScheduled makes one pass over the rows, while OnConvertItem runs a single row directly. Both
 * end in RunConverter, and StopRequested tells a run whether to give up.
 */
#include "views/ZylSifterra_View.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "core/SifterraModule.h"
#include "core/SifterraResource.h"
#include "data/BroadcastStore.h"
#include "data/IpxBroadcast.h"
#include "dialogs/ZylDialog_SetTrans.h"
#include "views/ItemTypes.h"
#include "win/log.h"
#include "win/path.h"
#include "win/textfield.h"
#include "win/window.h"
#include "worker/ZylTrans_Thread.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfc/ZylQorClient.h"
#include "zylfc/ZylResource.h"
#include "zylfc/ZylToolBar.h"

using sifterra::SifterraItem;

namespace {

// Serves both as the floor for the configured interval and as the value used when there is no
// resource object.
constexpr int kMinRecordIntervalMs = 50;
constexpr int kRowPauseMs = 50;
// Counted in runs, not time: RefreshHostData reloads when the run count is a multiple of this.
constexpr int kRefreshEveryRuns = 100;
constexpr int kRunCountWrap = 10000000;
constexpr int kMarketCount = 12;
// The detail list's part of the height while it is visible; the item list gets the rest.
constexpr double kDetailShare = 0.4;
// The longest EndWorker waits before it repeats its quit request; it is not a limit on the whole
// wait.
constexpr DWORD kWorkerEndSliceMs = 100;

constexpr char kItemListTitle[] = "下载转换信息列表";
constexpr char kDetailListTitle[] = "下载转换信息明细";
constexpr char kNotProvided[] = "暂不提供...";
constexpr char kNoInfoService[] = "QOR上没设置Zylmar资讯服务";
constexpr char kNoBaseDataService[] = "QOR上没设置基本资料下载服务";
constexpr char kPromptTitle[] = "提示";
constexpr char kConfirmDelete[] = "请确认是否删除?";
constexpr char kConfirmClear[] = "请确认是否清除转换明细?";
constexpr char kSettingsNotSaved[] = "保存下载转换设置失败!";
constexpr int kTrayStyle = 2;
constexpr DWORD kToolBarCheckStyle = 0x1000;

struct ButtonText {
  UINT id;
  const char* label;
  const char* tip;
};
constexpr ButtonText kButtons[] = {
    {CZylSifterra_View::kCmdStart, "开始下载", "开始下载信息"},
    {CZylSifterra_View::kCmdStop, "停止下载", "停止下载信息"},
    {CZylSifterra_View::kCmdSettings, "设置", "设置转换信息"},
    {CZylSifterra_View::kCmdDetails, "下载明细", "显示所有下载转换信息明细"},
    {CZylSifterra_View::kCmdAnnouncement, "发布公告", "向Zylmar在线工作站发布公告"},
};

// The folders the first activation makes under the client home.
constexpr const char* kFolders[] = {
    "zylconfig", "basedata", "news", "basedata\\info",
    "basedata\\info\\info_sz", "basedata\\info\\info_sh", "basedata\\info\\info_pt", "basedata\\info\\info_sp",
    "basedata\\info\\info_hj", "basedata\\info\\info_hi", "basedata\\info\\link_sz", "basedata\\info\\link_sh",
    "basedata\\info\\link_pt", "basedata\\info\\link_sp", "basedata\\info\\link_hj", "basedata\\info\\link_hi",
    "basedata\\fund", "basedata\\fund\\fund_hj", "basedata\\fund\\fund_sz", "basedata\\fund\\fund_sh",
    "basedata\\fund\\fund_pt", "basedata\\fund\\fund_sp", "basedata\\fund\\fund_hi", "basedata\\company0",
    "basedata\\company1", "basedata\\company2", "basedata\\company3", "basedata\\company4", "news\\nidx_sz",
    "news\\nidx_sh", "news\\nidx_pt", "news\\nidx_sp", "news\\nidx_hi",
};

using sifterra::kTypeBrokerFirst;
using sifterra::kTypeBrokerLast;
using sifterra::kTypeFundHoldings;
using sifterra::kTypeInfoLinks;
using sifterra::kTypeInfoText;

// Decides whether RunConverter hands an item to RunInfoConverter, which prepares the item's
// information window before the conversion and moves it afterwards.
bool UsesInfoWindow(int type) {
  return type == kTypeInfoText || type == kTypeInfoLinks || (type >= kTypeBrokerFirst && type <= kTypeBrokerLast);
}

// The converter table's key of an item type: the broker items share theirs.
int ConverterKey(int type) { return type >= kTypeBrokerFirst && type <= kTypeBrokerLast ? kTypeBrokerFirst : type; }

// Guards the map returned by Converters(); hold it for every access, since converters can be
// registered while a run looks one up.
std::mutex g_convertersMutex;
// The map is built on first use, so a registration made during static initialisation of another
// source file finds it ready.
std::map<int, CZylSifterra_View::Converter>& Converters() {
  static std::map<int, CZylSifterra_View::Converter> converters;
  return converters;
}

// A registered converter wins over the standard one. The result is a copy, so the lock is released
// before the conversion runs and replacing the table entry meanwhile does not disturb it.
// StandardConverter is called with the lock held and must not register converters itself, because
// the mutex is not recursive.
CZylSifterra_View::Converter ConverterOf(int type) {
  std::lock_guard lock(g_convertersMutex);
  const auto found = Converters().find(ConverterKey(type));
  return found == Converters().end() ? CZylSifterra_View::StandardConverter(type) : found->second;
}

// Spaces out conversions by the configured interval, but by no less than 50 ms: a setting of 20
// waits 50, a setting of 200 waits 200.
void PauseBeforeItem() {
  const int interval = g_pSifterraResource ? g_pSifterraResource->m_Settings.m_nRecordInterval : kMinRecordIntervalMs;
  ::Sleep(static_cast<DWORD>(std::max(interval, kMinRecordIntervalMs)));
}

// Copies what a run changes of an item (last run, update point, progress, and the special-times and
// information-window block) from the list's copy into the resource object's item.
void CopyRunFields(const SifterraItem& from, SifterraItem& to) {
  to.lastDate = from.lastDate;
  to.lastTime = from.lastTime;
  to.updatePoint = from.updatePoint;
  to.progress = from.progress;
  std::memcpy(to.progressText, from.progressText, sizeof to.progressText);
  // Everything from fixedOn to the end of the structure counts as run state. A field added after
  // fixedOn is therefore copied back after a run, and one added before it is not unless it gets
  // its own assignment above.
  constexpr std::size_t kRunBlockStart = offsetof(SifterraItem, fixedOn);
  // A raw byte copy, so the fields in this block must stay plain data; a string or another owning
  // member here would end up with two owners.
  std::memcpy(reinterpret_cast<BYTE*>(&to) + kRunBlockStart, reinterpret_cast<const BYTE*>(&from) + kRunBlockStart,
              sizeof(SifterraItem) - kRunBlockStart);
}

}  // namespace

IMPLEMENT_DYNCREATE(CZylSifterra_View, CZylView)

BEGIN_MESSAGE_MAP(CZylSifterra_View, CZylView)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_COMMAND(CZylSifterra_View::kCmdStart, &CZylSifterra_View::OnStartDownload)
ON_COMMAND(CZylSifterra_View::kCmdDetails, &CZylSifterra_View::OnShowDetail)
ON_COMMAND(CZylSifterra_View::kCmdStop, &CZylSifterra_View::OnStopDownload)
ON_COMMAND(CZylSifterra_View::kCmdSettings, &CZylSifterra_View::OnSetTrans)
ON_COMMAND(CZylSifterra_View::kCmdDelete, &CZylSifterra_View::OnDeleteItem)
ON_COMMAND(CZylSifterra_View::kCmdClearDetails, &CZylSifterra_View::OnClearDetail)
ON_COMMAND(CZylSifterra_View::kCmdConvertNow, &CZylSifterra_View::OnConvertItem)
ON_COMMAND(CZylSifterra_View::kCmdAnnouncement, &CZylSifterra_View::PublishBrokerNotice)
ON_MESSAGE(CZylSifterra_View::kMsgWorkerPaused, &CZylSifterra_View::OnWorkerPaused)
END_MESSAGE_MAP()

void CZylSifterra_View::RegisterConverter(int type, Converter converter) {
  std::lock_guard lock(g_convertersMutex);
  // An empty converter removes the entry, which makes ConverterOf fall back to the standard one.
  // Because of the shared key, registering for one broker type changes the converter of the whole
  // broker range.
  if (converter)
    Converters()[ConverterKey(type)] = std::move(converter);
  else
    Converters().erase(ConverterKey(type));
}

CZylSifterra_View::CZylSifterra_View() {
  m_ItemList.SetView(this);
  m_DetailList.SetView(this);
  RegisterBaseDataUpdate();
  RegisterSortDefConversion();
}

// Covers a view destroyed without OnDestroy having run; after OnDestroy the worker pointer is null
// and the call returns at once.
CZylSifterra_View::~CZylSifterra_View() { EndWorker(); }

// The worker reports to the lists, so it ends while they are still there.
void CZylSifterra_View::OnDestroy() {
  EndWorker();
  CZylView::OnDestroy();
}

// The worker runs in the view and its lists until its thread ends, so the wait has no limit: a quit stops
// every conversion and cuts the link-down pauses short, and what the worker sends meanwhile is handled.
void CZylSifterra_View::EndWorker() {
  if (!m_pWorker) return;
  // The worker reports with SendMessage, which blocks until this thread handles the message. A
  // plain wait here could leave both threads waiting for each other, hence the wait that handles
  // sends.
  m_pWorker->RequestQuit();
  while (win::WaitHandlingSends(m_pWorker->m_hThread, kWorkerEndSliceMs) != WAIT_OBJECT_0) m_pWorker->RequestQuit();
  // Deleted only once the thread handle has signalled, since the thread uses this object until
  // then. The null pointer makes a second EndWorker harmless and tells the other methods that
  // there is no worker.
  delete m_pWorker;
  m_pWorker = nullptr;
}

void CZylSifterra_View::OnDraw(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  pDC->FillSolidRect(&client, RGB(0, 0, 0));
}

LRESULT CZylSifterra_View::OnZylProcessor(UINT code, LPARAM) { return code == 1 ? 1 : 0; }

int CZylSifterra_View::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CZylView::OnCreate(lpCreateStruct) == -1) return -1;
  SetUpToolBar();
  constexpr RECT kListRect{0, 0, 200, 200};
  m_ItemList.Create(kItemListTitle, this, kItemListId, kListRect);
  // Passing WS_CHILD without WS_VISIBLE keeps the detail list hidden at first, in step with the
  // unchecked details button.
  m_DetailList.Create(kDetailListTitle, this, kDetailListId, kListRect, WS_CHILD);
  // Created suspended so that SetView can hand over the view before the thread runs any code. If
  // creation fails, m_pWorker stays null and OnStartDownload does nothing.
  m_pWorker = static_cast<CZylTrans_Thread*>(AfxBeginThread(RUNTIME_CLASS(CZylTrans_Thread), 0, 0, CREATE_SUSPENDED));
  if (m_pWorker) m_pWorker->SetView(this);
  return 0;
}

void CZylSifterra_View::SetUpToolBar() {
  {
    // The inner braces limit this scope to loading and labelling the toolbar.
    sifterra::ModuleResourceScope resources;
    m_pToolBar = LoadToolBar(sifterra::kToolBarView, kToolBarName, 0, 0, this);
    if (m_pToolBar)
      for (const ButtonText& button : kButtons) m_pToolBar->SetButtonText(button.id, button.label, "", button.tip, 0);
    ShowToolBarButton(kCmdAnnouncement, FALSE);
  }
  SetButtonEnable(kCmdStop, FALSE);
  // The button's checked state is the record of whether details are wanted: OnShowDetail flips it
  // and ShowDetail reads it.
  if (m_pToolBar) m_pToolBar->SetButtonStyle(kCmdDetails, kToolBarCheckStyle, 0);
  SetButtonEnable(kCmdAnnouncement, FALSE);
}

// Splits the area between the lists. With a height of 500 and details visible, the details take
// the bottom 200 and the items the upper 300; with details hidden the items take it all. The
// handle checks allow a layout before the lists have windows.
void CZylSifterra_View::LayoutZylView(const CRect& rect) {
  CRect items = rect;
  if (m_DetailList.GetSafeHwnd() && m_DetailList.IsWindowVisible()) {
    CRect details = rect;
    details.top = rect.bottom - static_cast<int>(rect.Height() * kDetailShare);
    items.bottom = details.top;
    m_DetailList.MoveWindow(&details);
  }
  if (m_ItemList.GetSafeHwnd()) m_ItemList.MoveWindow(&items);
}

void CZylSifterra_View::CreateFolders() {
  // CreateDirectory makes one level at a time, so kFolders must name a parent before its children.
  // A folder that already exists just makes the call fail, and the result is ignored.
  for (const char* folder : kFolders) {
    CString path;
    path.Format("%s\\%s", g_pSifterraResource->m_szHomeDir, folder);
    ::CreateDirectoryA(path, nullptr);
  }
}

void CZylSifterra_View::OnActivateZylView(bool activated) {
  CZylView::OnActivateZylView(activated);
  // The setup below runs once. Without a resource object the flag stays set, so a later activation
  // tries again.
  if (!activated || !m_bFirstActivation || !g_pSifterraResource) return;
  CZylResource_Sifterra& resource = *g_pSifterraResource;
  // Must come before CreateFolders, which builds its paths from the home folder.
  resource.TakeHomeDir();
  CreateFolders();
  resource.TakeCurrentBranch();
  resource.ReadHostSettings();
  GiveItemsToList();
  // Both indexes are reset before the query, so a -1 afterwards means that the service was not
  // found and the user is told.
  resource.m_nInfoSortIndex = -1;
  resource.m_nBaseDataSortIndex = -1;
  if (resource.QueryServices()) resource.TakeInfoCategories();
  if (resource.m_nInfoSortIndex == -1)
    CZylDataChannelCtrl::ShowTrayMessageInfo(kNoInfoService, nullptr, nullptr, 0, kTrayStyle);
  if (resource.m_nBaseDataSortIndex == -1)
    CZylDataChannelCtrl::ShowTrayMessageInfo(kNoBaseDataService, nullptr, nullptr, 0, kTrayStyle);
  OpenBroadcastStore();
  m_bFirstActivation = 0;
  if (resource.m_Settings.m_bAutoDownload) {
    if (m_pToolBar) m_pToolBar->CheckButton(kCmdDetails, TRUE);
    m_DetailList.ShowWindow(SW_SHOW);
    RecalcLayout();
    // Posted rather than called, so the start is handled from the message queue after this
    // activation has returned.
    PostMessage(WM_COMMAND, kCmdStart);
  }
}

void CZylSifterra_View::GiveItemsToList() {
  const std::vector<SifterraItem>& items = g_pSifterraResource->Items();
  m_ItemList.SetListData(items.data(), static_cast<int>(items.size()));
  // Ticks are set separately from the records. GetRecordLine turns a record index into the list
  // line that SetCheck expects.
  for (int row = 0; row < static_cast<int>(items.size()); ++row)
    m_ItemList.SetCheck(m_ItemList.GetRecordLine(row), items[static_cast<std::size_t>(row)].enabled != 0);
}

// ---- Running and stopping ------------------------------------------------------------------------------------

bool CZylSifterra_View::CanEditItems() const {
  // The stop flag alone is not enough: after a stop the worker may still be finishing a row, so it
  // must also have paused. A missing worker counts as paused, and a single-row conversion blocks
  // editing too.
  return g_pSifterraResource && g_pSifterraResource->m_bStopped.load() == 1 && !m_bConverting &&
         (!m_pWorker || m_pWorker->IsPaused());
}

bool CZylSifterra_View::StopRequested() const {
  if (m_pWorker && m_pWorker->QuitRequested()) return true;
  // A single-row conversion starts only while m_bStopped is 1, so testing that flag would end it
  // immediately. It has its own stop flag instead.
  if (m_bConverting) return m_bConvertStop.load() != 0;
  return !g_pSifterraResource || g_pSifterraResource->m_bStopped.load() == 1;
}

void CZylSifterra_View::ShowRunningState(bool running) {
  SetButtonEnable(kCmdStart, !running);
  SetButtonEnable(kCmdSettings, !running);
  SetButtonEnable(kCmdStop, running);
}

void CZylSifterra_View::OnStartDownload() {
  if (!CanEditItems() || !m_pWorker) return;
  ShowRunningState(true);
  m_ItemList.EnableWindow(FALSE);
  // Cleared before Resume, so that the worker does not wake to a stop request that is still
  // standing.
  g_pSifterraResource->m_bStopped = 0;
  // If the resume fails, the posted message brings OnWorkerPaused, which finds the stop flag clear
  // and tries again.
  if (!m_pWorker->Resume()) PostMessage(kMsgWorkerPaused);
}

void CZylSifterra_View::OnStopDownload() {
  if (!g_pSifterraResource) return;
  g_pSifterraResource->m_bStopped = 1;
  // m_bStopped is already 1 during a single-row conversion, so this flag is what actually stops
  // one.
  if (m_bConverting) m_bConvertStop = 1;
  // Nothing may start or be edited until the worker reports its pause.
  SetButtonEnable(kCmdStart, FALSE);
  SetButtonEnable(kCmdSettings, FALSE);
  SetButtonEnable(kCmdStop, FALSE);
}

LRESULT CZylSifterra_View::OnWorkerPaused(WPARAM, LPARAM) {
  if (!g_pSifterraResource || !m_pWorker) return 0;
  if (g_pSifterraResource->m_bStopped.load() == 0) {
    // A start came before the worker had suspended itself: resume it now.
    if (!m_pWorker->Resume()) PostMessage(kMsgWorkerPaused);
    return 0;
  }
  // Reached only with the stop flag set, so the controls come back once the run has really ended.
  ShowRunningState(false);
  m_ItemList.EnableWindow(TRUE);
  return 0;
}

void CZylSifterra_View::OnShowDetail() {
  if (!m_pToolBar) return;
  // The button and the list's visibility flip together, and the layout is redone because the split
  // depends on that visibility.
  const BOOL down = !m_pToolBar->IsButtonChecked(kCmdDetails);
  m_pToolBar->CheckButton(kCmdDetails, down);
  m_DetailList.ShowWindow(down ? SW_SHOW : SW_HIDE);
  RecalcLayout();
}

// A report is dropped while the details button is up. SendMessage returns after the list has
// handled it, so the caller's report need only live for the length of this call.
void CZylSifterra_View::ShowDetail(TransProgress& report) {
  if (m_pToolBar && m_pToolBar->IsButtonChecked(kCmdDetails) && m_DetailList.GetSafeHwnd())
    m_DetailList.SendMessage(kZylProcessorMessage, sifterra::kProgressDetail, reinterpret_cast<LPARAM>(&report));
}

void CZylSifterra_View::ReportProgress(int code) {
  // Sends the address of the shared m_Progress, so its row and texts must be filled in before the
  // call.
  m_ItemList.SendMessage(kZylProcessorMessage, static_cast<WPARAM>(code), reinterpret_cast<LPARAM>(&m_Progress));
}

// ---- Item commands -------------------------------------------------------------------------------------------

void CZylSifterra_View::SetItemEnabled(int index, bool enabled) {
  // During a run the change is kept in the resource object but not written to the settings file at
  // this point.
  if (g_pSifterraResource && g_pSifterraResource->SetItemEnabled(index, enabled) && CanEditItems()) SaveSettings();
}

void CZylSifterra_View::OnSetTrans() {
  if (m_ItemList.GetItemCount() < 1 || !CanEditItems()) return;
  sifterra::ModuleResourceScope resources;
  CZylDialog_SetTrans dialog(this);
  // The cast relies on the list's buffer being a contiguous array of SifterraItem.
  dialog.SetItems(reinterpret_cast<const SifterraItem*>(m_ItemList.GetDataBuffer()), m_ItemList.GetItemCount());
  if (dialog.DoModal() != IDOK) return;
  const std::vector<SifterraItem>& edited = dialog.Items();
  m_ItemList.SetListData(edited.data(), static_cast<int>(edited.size()));
  for (int row = 0; row < static_cast<int>(edited.size()); ++row) {
    // The list and the resource object take the edited items in the same order, which keeps their
    // rows paired for CopyBackRow.
    g_pSifterraResource->SetItem(row, edited[static_cast<std::size_t>(row)]);
    m_ItemList.SetCheck(m_ItemList.GetRecordLine(row), edited[static_cast<std::size_t>(row)].enabled != 0);
  }
  SaveSettings();
}

void CZylSifterra_View::OnDeleteItem() {
  const int row = m_ItemList.GetCursorRecord();
  const SifterraItem* item = m_ItemList.Item(row);
  // Only broker-category items can be deleted; for other rows the command does nothing.
  if (!CanEditItems() || !item || item->category != sifterra::kBrokerCategory) return;
  if (CZylResource::ZylMessageBox(this, kConfirmDelete, kPromptTitle, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  m_ItemList.DeleteItem(row);
  // Removes the same row as in the list; dropping it from one side only would pair every later row
  // with the wrong item.
  g_pSifterraResource->RemoveItem(row);
  m_ItemList.Invalidate();
  SaveSettings();
}

void CZylSifterra_View::OnClearDetail() {
  if (CZylResource::ZylMessageBox(this, kConfirmClear, kPromptTitle, MB_YESNO | MB_ICONQUESTION) == IDYES)
    m_DetailList.DeleteAllItems();
}

void CZylSifterra_View::OnConvertItem() {
  const int row = m_ItemList.GetCursorRecord();
  if (row < 0 || !CanEditItems()) return;
  // Set before the run so that CanEditItems refuses other commands and StopRequested watches
  // m_bConvertStop.
  m_bConverting = true;
  m_bConvertStop = 0;
  ShowRunningState(true);
  m_ItemList.EnableWindow(FALSE);
  RefreshHostData();
  m_bSaveNeeded = 0;
  g_pSifterraResource->m_bManualRun = 1;
  // A force of 1 skips the due check, but the row must still be ticked and the server connected.
  RunItemNow(row, 1);
  CopyBackRow(row);
  if (m_bSaveNeeded) SaveSettings();
  m_bConverting = false;
  ShowRunningState(false);
  m_ItemList.EnableWindow(TRUE);
}

void CZylSifterra_View::SaveSettings() {
  // Callers get no result: a failed write is logged and shown to the user here, and the changes
  // stay in memory.
  if (g_pSifterraResource->SaveSettings()) return;
  win::Log(win::LogLevel::Warning, "Sifterra: the settings file could not be written");
  CZylDataChannelCtrl::ShowSystemMessageInfo(kSettingsNotSaved);
}

void CZylSifterra_View::CopyBackRow(int row) {
  const SifterraItem* item = m_ItemList.Item(row);
  SifterraItem* target = g_pSifterraResource->ItemAt(row);
  if (item && target) CopyRunFields(*item, *target);
}

// ---- The runs ------------------------------------------------------------------------------------------------

void CZylSifterra_View::RefreshHostData() {
  // Counts of 0, 100 and 200 refresh, and those between do not. Scheduled passes and single-row
  // conversions share the count.
  if (m_nRunCount % kRefreshEveryRuns == 0) {
    g_pSifterraResource->ReadHostSettings();
    g_pSifterraResource->ReloadCodeTables();
    CZylDataChannelCtrl::GetResourceData(kZylQorClientName, kQorClientKeepAlive,
                                         reinterpret_cast<WPARAM>(g_pSifterraResource->Route()), 0, nullptr, 0,
                                         nullptr);
  }
  // Keeps the count bounded: stepping past 10000000 returns it to 0, which is itself a refreshing
  // count.
  if (++m_nRunCount > kRunCountWrap) m_nRunCount = 0;
}

void CZylSifterra_View::RunScheduled() {
  if (!g_pSifterraResource) return;
  RefreshHostData();
  m_bSaveNeeded = 0;
  // Goes from the last row to the first, so three items run as rows 2, 1, 0.
  for (int row = m_ItemList.GetItemCount() - 1; row >= 0; --row) {
    // A quit leaves at once, without copying back or saving; a stop breaks out of the loop below
    // and still does both.
    if (m_pWorker && m_pWorker->QuitRequested()) return;
    g_pSifterraResource->m_bManualRun = 0;
    SifterraItem* item = m_ItemList.Item(row);
    const bool ticked = m_ItemList.GetCheck(m_ItemList.GetRecordLine(row)) != 0;
    // The list's tick is what counts; the record is brought into line with it before the item is
    // judged.
    item->enabled = ticked ? 1 : 0;
    if (ticked && IsItemDue(row)) {
      PauseBeforeItem();
      if (g_pSifterraResource->IsServerConnected()) RunConverter(row, 0);
      if (StopRequested()) break;
    }
    ::Sleep(kRowPauseMs);
  }
  const int count = m_ItemList.GetItemCount();
  // Rows are matched by index alone, so nothing is copied back when the two counts differ.
  if (count > 0 && count == g_pSifterraResource->ItemCount())
    for (int row = 0; row < count; ++row) CopyBackRow(row);
  if (count > 0 && m_bSaveNeeded) SaveSettings();
}

// Runs one row if it is ticked, the server is connected, and it is either due or forced with 1.
// The pause comes before the connection check, so the check reflects the state just before the
// conversion.
void CZylSifterra_View::RunItemNow(int row, int force) {
  SifterraItem* item = m_ItemList.Item(row);
  if (!item) return;
  const bool ticked = m_ItemList.GetCheck(m_ItemList.GetRecordLine(row)) != 0;
  item->enabled = ticked ? 1 : 0;
  if (!ticked) return;
  if (force != 1 && !IsItemDue(row)) return;
  PauseBeforeItem();
  if (!g_pSifterraResource->IsServerConnected()) return;
  RunConverter(row, force);
}

void CZylSifterra_View::RunConverter(int row, int force) {
  const int type = m_ItemList.Item(row)->type;
  const Converter converter = ConverterOf(type);
  if (!converter) {
    m_Progress = {};
    m_Progress.row = row;
    // With no converter, the list still gets an end report, carrying the not-provided text, so the
    // row shows why nothing happened.
    m_Progress.current = -1;
    m_Progress.total = 1;
    win::CopyToField(m_Progress.text, kNotProvided);
    ReportProgress(sifterra::kProgressEndNow);
    return;
  }
  if (UsesInfoWindow(type)) {
    // The force value is not passed on; information converters are called with 0.
    RunInfoConverter(converter, row);
    return;
  }
  converter(*this, row, force);
  if (type == kTypeFundHoldings) {
    // For this type the view itself sends the end report after the converter returns, and the row
    // is set again because m_Progress is shared.
    m_Progress.row = row;
    ReportProgress(sifterra::kProgressEndNow);
  }
}

void CZylSifterra_View::RunInfoConverter(const Converter& converter, int row) {
  SifterraItem* item = m_ItemList.Item(row);
  // Both fields at zero mean that no window has been recorded yet, so it begins at the item's last
  // run.
  if (item->lastInfoDate == 0 && item->lastInfoTime == 0) {
    item->lastInfoDate = item->lastDate;
    item->lastInfoTime = item->lastTime;
  }
  converter(*this, row, 0);
  // The record is looked up again because the converter has access to the view and may have
  // changed the list, leaving the earlier pointer stale.
  if ((item = m_ItemList.Item(row))) MoveInfoWindow(*item);
}

// ---- Services for the converters -----------------------------------------------------------------------------

int CZylSifterra_View::GetFileStamp(LPCSTR path, int* length, int* date, int* time) {
  // Each output pointer may be null. A null path or a file that is not found gives zeros and a
  // return of 0.
  int size = 0, day = 0, clock = 0;
  const bool found = path && CZylDataChannelCtrl::getinfo_ZfcFile(path, &size, &day, &clock);
  if (length) *length = found ? size : 0;
  if (date) *date = found ? day : 0;
  if (time) *time = found ? clock : 0;
  return found ? 1 : 0;
}

namespace {
// Accepts either letter case. Any other character gives 0, so bad input cannot be told from a real
// zero digit.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}
}  // namespace

// A text shorter than 2 * count characters gives zero halves from its end on: nothing past its NUL is read.
void CZylSifterra_View::HexToBytes(BYTE* destination, LPCSTR source, int count) {
  const std::size_t length = source ? std::strlen(source) : 0;
  const auto digit = [&](std::size_t at) { return at < length ? HexValue(source[at]) : 0; };
  for (int i = 0; i < count; ++i) {
    const auto at = static_cast<std::size_t>(2 * i);
    // The first digit is the high half. "1aF" with a count of 2 gives 0x1A, then 0xF0, as the
    // missing fourth digit counts as 0. The destination must have room for count bytes.
    destination[i] = static_cast<BYTE>(digit(at) << 4 | digit(at + 1));
  }
}

BYTE CZylSifterra_View::LinkClassOf(short subtype) {
  if (subtype == 2) return 2;
  // Both ends belong to the range: 50 and 499 give 3, while 49 and 500 fall through to the default
  // of 1.
  if (subtype >= 50 && subtype <= 499) return 3;
  switch (subtype) {
    case 8887: return 12;
    case 8888: return 11;
    case 8889: return 10;
    default: return 1;
  }
}
