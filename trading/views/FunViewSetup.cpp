// The function view's creation: its toolbar, window templates and dock modes, and the set-up of the windows
// of each mode shown.
#include <cstring>
#include <vector>

#include "road/KestroFunView.h"
#include "session/ZylWnd_TreeGroup.h"
#include "views/ZylWnd_TradeInfo.h"
#include "win/textfield.h"
#include "windows/KestroTradeWnd.h"
#include "windows/ZylListWnds.h"
#include "windows/ZylList_OpenFundInfo.h"
#include "windows/ZylList_OpenFundPactWH.h"
#include "windows/ZylWnd_ChanageInfo.h"
#include "windows/ZylWnd_MoneyTrans.h"
#include "windows/ZylWnd_OpenFunAccount.h"
#include "windows/ZylWnd_StartTrade.h"
#include "windows/ZylWnd_SuperBathBS.h"
#include "windows/ZylWnd_SuperBathExBS.h"
#include "windows/ZylWnd_SuperResource0BS.h"
#include "windows/ZylWnd_SuperResourceBS.h"
#include "windows/ZylWnd_SynBS.h"
#include "windows/ZylWndVip_DefHold.h"
#include "windows/ZylWndVip_ETFCal.h"
#include "windows/ZylWndVip_HostedForms.h"
#include "windows/ZylWndVip_MarginWnds.h"
#include "windows/ZylWndVip_OtherBS.h"
#include "windows/ZylWndVip_SPBuySale.h"
#include "windows/ZylWndVip_SelfComb.h"
#include "zylfc/ZylResource.h"
#include "zylfc/ZylToolBar.h"

namespace kestro {
namespace {

// Sets up the function view when its window is created and looks after the windows docked in it.
// OnCreate loads the toolbar, finds out whether the host offers a news window, then registers
// window templates and dock modes before restoring saved state. A template ties a window type to a
// runtime class, and a mode carries the same number as its main window's type, with an optional
// status strip below. Later, docked trade windows are prepared from the current session, and
// keyboard focus is handed on to a docked window.
constexpr int kStatusStripWndType = 101;
// Serves as template type and as mode number for the news window, so the two registrations must
// keep using this one constant.
constexpr int kNewsWndType = 42;
constexpr char kNewsTemplate[] = "TyrnWnd";
constexpr char kGroupName[] = "信息列表";

// The number identifies the template, while wndType is what the modes refer to. For example,
// template 5 has type 50, and mode 50 in kSetupModes is the one that goes with it.
struct TemplateEntry {
  int number;
  // Not unique: SuperBathExFun stands for templates 11, 12 and 13, so an entry cannot be found by
  // name alone.
  const char* name;
  CRuntimeClass* runtimeClass;
  int wndType;
};

// The templates of the windows this plug-in has.
const std::vector<TemplateEntry>& Templates() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid.
  static const std::vector<TemplateEntry> templates = {
      {1, "StartTrade", RUNTIME_CLASS(CZylWnd_StartTrade), 1},
      {2, "Register", RUNTIME_CLASS(CZylWnd_Register), 2},
      {3, "MainFunction", RUNTIME_CLASS(CZylWnd_MainFun), 3},
      {4, "ChangePwd", RUNTIME_CLASS(CZylWndVip_ChangePassWord), 4},
      {5, "AssistFunction", RUNTIME_CLASS(CZylWnd_AssistFun), 50},
      {6, "OpenFund", RUNTIME_CLASS(CZylWnd_OpenFundFun), 61},
      {7, "OpenFundYYWT", RUNTIME_CLASS(CZylWnd_OpenFundYYWTFun), 62},
      {8, "RZRQFunction", RUNTIME_CLASS(CZylWnd_RZRQFun), 63},
      {10, "SuperBathFun", RUNTIME_CLASS(CZylWnd_SuperBathFun), 54},
      {11, "SuperBathExFun", RUNTIME_CLASS(CZylWnd_SuperBathExFun), 56},
      {12, "SuperBathExFun", RUNTIME_CLASS(CZylWnd_SuperResourceFun), 55},
      {13, "SuperBathExFun", RUNTIME_CLASS(CZylWnd_ETFFun), 59},
      {14, "SysZHTFun", RUNTIME_CLASS(CZylWnd_SysZHTFun), 57},
      {15, "SelfZHTFun", RUNTIME_CLASS(CZylWnd_SelfZHTFun), 58},
      {16, "OtherFun", RUNTIME_CLASS(CZylWnd_OtherFun), 53},
      {17, "HisFun", RUNTIME_CLASS(CZylWnd_HisFun), 52},
      {18, "BankFun", RUNTIME_CLASS(CZylWnd_BankFun), 51},
      {19, "ChangeInfo", RUNTIME_CLASS(CZylWnd_ChanageInfo), 10},
      {20, "MoneyTrans", RUNTIME_CLASS(CZylWnd_MoneyTrans), 28},
      {27, "SynBuySale", RUNTIME_CLASS(CZylWnd_SynBS), 60},
      {29, "OtherBS", RUNTIME_CLASS(CZylWndVip_OtherBS), 22},
      {30, "CombBS", RUNTIME_CLASS(CZylWndVip_CombBS), 70},
      {31, "OtherBS", RUNTIME_CLASS(CZylWndVip_SelfComb), 72},
      {33, "ETFBS", RUNTIME_CLASS(CZylWndVip_ETFBS), 73},
      {35, "YZZZ", RUNTIME_CLASS(CZylWndVip_BankZZ), 40},
      {37, "SuperBathBS", RUNTIME_CLASS(CZylWnd_SuperBathBS), 15},
      {38, "SuperBathExBS", RUNTIME_CLASS(CZylWnd_SuperBathExBS), 27},
      {39, "SuperResourBS0", RUNTIME_CLASS(CZylWnd_SuperResource0BS), 25},
      {40, "SuperResourBS", RUNTIME_CLASS(CZylWnd_SuperResourceBS), 24},
      {41, "ETFSHSH", RUNTIME_CLASS(CZylWndVip_SGSH), 74},
      {42, "RZRQBS", RUNTIME_CLASS(CZylWndVip_RZRQ_BS), 80},
      {43, "RZRQDICFun", RUNTIME_CLASS(CZylWndVip_RZRQ_BackFun), 81},
      {44, "SETDEFHOLD", RUNTIME_CLASS(CZylWndVip_DefHold), 82},
      {45, "ETFCAL", RUNTIME_CLASS(CZylWndVip_ETFCal), 75},
      {47, "SPMM", RUNTIME_CLASS(CZylWndVip_SPBuySale), 79},
      {48, "SPMM", RUNTIME_CLASS(CZylWnd_OpenFunAccount), 67},
  };
  return templates;
}

// One row of the mode table; AddMode turns it into the nested structures the dock control takes.
struct ModeEntry {
  int mode;
  const char* name;
  float proportion;  // of the status strip; 0: none
};

// A proportion of 0.1 or 0.5 gives the mode a status strip; mode 1 has 0 and gets none. Names may
// repeat, as for modes 8 and 22, so the number is what tells modes apart.
constexpr ModeEntry kSetupModes[] = {
    {1, "Start", 0},
    {2, "注册", 0.1f},
    {3, "主功能窗口", 0.1f},
    {4, "修改密码", 0.1f},
    {10, "修改客户资料", 0.1f},
    {50, "辅助功能", 0.1f},
    {61, "开放基金", 0.1f},
    {62, "基金预约委托", 0.1f},
    {63, "融资融券", 0.1f},
    {64, "开放基金申赎", 0.1f},
    {65, "基金协议", 0.1f},
    {66, "基金信息表", 0.1f},
    {54, "单账号批量", 0.1f},
    {56, "多账号批量", 0.1f},
    {55, "策略委托", 0.1f},
    {59, "ETF交易", 0.1f},
    {57, "系统组合通", 0.1f},
    {58, "自设组合通", 0.1f},
    {53, "其它委托", 0.1f},
    {52, "历史查询", 0.1f},
    {51, "银证功能", 0.1f},
    {28, "资金台账", 0.1f},
    {67, "基金开户", 0.1f},
    {6, "委托查询", 0.5f},
    {20, "买卖委托", 0.5f},
    {7, "成交查询", 0.5f},
    {5, "余额余股", 0.5f},
    {60, "对买对卖", 0.5f},
    {8, "历史查询列表", 0.5f},
    {22, "历史查询列表", 0.5f},
    {70, "组合通买卖", 0.5f},
    {71, "组合列表", 0.5f},
    {73, "ETF买卖", 0.1f},
    {72, "自设组合通", 0.5f},
    {51, "银证功能", 0.1f},
    {40, "银证转账", 0.1f},
    {41, "转账查询", 0.1f},
    {15, "单账号批量买卖", 0.1f},
    {27, "多账号批量买卖", 0.1f},
    {25, "多股买卖", 0.1f},
    {24, "追价买卖", 0.1f},
    {74, "申购赎回", 0.1f},
    {80, "融资融券交易", 0.1f},
    {81, "融资融券直接还款", 0.1f},
    {82, "默认股东", 0.1f},
    {75, "ETF计算器", 0.1f},
    {83, "融资融券", 0.1f},
    {79, "扫盘买卖", 0.1f},
};
// Kept out of the table because it is registered only when the host supplies the news window
// class.
constexpr ModeEntry kNewsMode = {kNewsWndType, "券商信息", 0};

// Registers one mode: the main window of its type, with the status strip below it when proportion is given.
void AddMode(CZylMiniDockCtrl& dock, const ModeEntry& entry) {
  // The braces zero both elements, so fields not set below are 0. Only the first is filled,
  // matching the window count of 1 given to the group.
  ZylVIEW_WNDDEFINE strip[2]{};
  strip[0].nWndType = kStatusStripWndType;
  // The window type is the same in every mode, while nMode on the next line ties this strip to the
  // mode being registered.
  strip[0].nMode = entry.mode;
  strip[0].nLink = -1;
  strip[0].nFlags = 1;
  strip[0].bySide = kZylSideBottom;
  strip[0].byShow = 1;
  strip[0].fProportion = strip[0].fProportion2 = entry.proportion;
  strip[0].nMargin[0] = strip[0].nMargin[1] = 8;
  strip[0].nSize[0] = 200;
  strip[0].nSize[1] = 300;
  ZylVIEW_GROUPDEFINE groups[2]{};
  groups[0].nWndCount = 1;
  groups[0].nReserved8 = 1;
  groups[0].nStyle = 73;
  groups[0].nKind = 4;
  win::CopyToField(groups[0].szName, kGroupName);
  groups[0].pWnds = strip;
  ZylVIEW_MODEDEFINE mode{};
  mode.nMode = mode.nMode2 = entry.mode;
  win::CopyToField(mode.szName, entry.name);
  // A proportion of 0 yields no group and a null pointer, as for modes 1 and 42; the strip filled
  // in above is then simply not passed on. With 0.1 or 0.5 the count is 1 and the pointer leads to
  // groups.
  mode.nGroupCount = entry.proportion > 0 ? 1 : 0;
  mode.pGroups = mode.nGroupCount ? groups : nullptr;
  // The mode points to groups and groups to strip, both locals of this function. Those pointers
  // are good only during this call.
  dock.AddZylWndDockMode(&mode, nullptr);
}

}  // namespace
}  // namespace kestro

using namespace kestro;

int CKestro_FunView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  // Must succeed first, since the steps below need the created window. Returning -1 makes the
  // framework give up the window.
  if (CZylView::OnCreate(lpCreateStruct) == -1) return -1;
  LoadFunViewToolBar();
  // Looked up before the two Register calls because both test m_pNewsWndClass. It comes after the
  // toolbar is loaded so that the next line has a news button to hide when there is no such class.
  m_pNewsWndClass = CZylResource::GetZylWndRuntimeClassFromTemplate(kNewsTemplate);
  if (!m_pNewsWndClass) ShowToolBarButton(kCmdNews, FALSE);
  RegisterTemplates();
  RegisterDockModes();
  // Ties m_nToolbarState to the saved data before that data is read on the next line;
  // SetToolbarState keeps the member up to date.
  RegisterSaveData(1, &m_nToolbarState, 1, 8);
  ReadRegistSaveData();
  // Comes last, when the templates and modes that a restored window may depend on are registered.
  RestoreModelessMiniDockStatus();
  return 0;
}

void CKestro_FunView::OnDestroy() {
  // Cancels under this view's identity while the window still exists, hence before the base
  // class's OnDestroy. If the data resource cannot be found, the step is skipped and destruction
  // goes on.
  if (CZylResource* data = CZylDataChannelCtrl::GetResourceClass(kVandDataName))
    data->ResourceData(kVandDataCancelSubscriptions, 0, 0, reinterpret_cast<char*>(&m_Identity), sizeof m_Identity,
                       nullptr);
  CZylView::OnDestroy();
}

void CKestro_FunView::RegisterTemplates() {
  for (const TemplateEntry& entry : Templates())
    AddZylWndTemplate(entry.number, entry.name, entry.runtimeClass, entry.wndType, 0, "", nullptr, nullptr);
  RegisterOrderWndTemplates(*this);
  RegisterFundWndTemplates(*this);
  RegisterPactWndTemplate(*this);
  // Tests the same pointer as RegisterDockModes, so the news window gets either both a template
  // and a mode or neither.
  if (m_pNewsWndClass) AddZylWndTemplate(48, "SpecInfo", m_pNewsWndClass, kNewsWndType, 0, "", nullptr, nullptr);
  // The status strip's type, which AddMode names in every mode that has a strip; without this
  // template that type would have no class behind it here.
  AddZylWndTemplate(-1, "交易信息", RUNTIME_CLASS(CZylWnd_TradeInfo), kStatusStripWndType, 0, "", nullptr, nullptr);
}

void CKestro_FunView::RegisterDockModes() {
  for (const ModeEntry& entry : kSetupModes) AddMode(*this, entry);
  if (m_pNewsWndClass) AddMode(*this, kNewsMode);
}

// Walks the docked windows and brings each trade window in line with the current session.
void CKestro_FunView::OnDynZylWndCreateAfter() {
  POSITION pos = GetFirstZylMiniDockPosition();
  while (pos) {
    const ZylMINIDOCK_WND* entry = GetNextZylMiniDock(pos);
    // An entry may have no window, or one whose handle does not exist yet; neither can be set up.
    if (!entry || !entry->pWnd || !entry->pWnd->GetSafeHwnd()) continue;
    // Also true for classes derived from CKestro_TradeWnd, and it is what makes the static_cast
    // below valid.
    if (!entry->pWnd->IsKindOf(RUNTIME_CLASS(CKestro_TradeWnd))) continue;
    // Preparation depends on a session and comes before the reset. The reset itself runs even when
    // there is no session.
    if (m_pCurSession) PrepareOrderWnd(*entry->pWnd, *m_pCurSession);
    static_cast<CKestro_TradeWnd*>(entry->pWnd)->ResetFromSession();
  }
}

// Passes the focus on to the first docked window that has a handle, then stops. If there is none,
// the view keeps it.
void CKestro_FunView::OnSetFocus(CWnd* /*pOldWnd*/) {
  POSITION pos = GetFirstZylMiniDockPosition();
  while (pos) {
    const ZylMINIDOCK_WND* entry = GetNextZylMiniDock(pos);
    if (entry && entry->pWnd && entry->pWnd->GetSafeHwnd()) {
      entry->pWnd->SetFocus();
      return;
    }
  }
}

void CKestro_FunView::OnActivate(UINT nState, CWnd* /*pWndOther*/, BOOL /*bMinimized*/) {
  // Losing activation must not pull the focus back into this view.
  if (nState == WA_INACTIVE) return;
  POSITION pos = GetFirstZylMiniDockPosition();
  // Looks at the first docked entry alone, unlike OnSetFocus, which goes on to the next when an
  // entry has no window.
  const ZylMINIDOCK_WND* main = pos ? GetNextZylMiniDock(pos) : nullptr;
  if (main && main->pWnd && main->pWnd->GetSafeHwnd()) main->pWnd->SetFocus();
}
