// The host's view menu, the drop-downs of the common tool bar's group buttons, the security popup and the
// commands that come with these menus.  The commands of the items are routed by studio/StudioRouting.cpp.
#include <cstdint>
#include <span>

#include "core/ModuleNames.h"
#include "core/StartModule.h"
#include "core/StudioRecords.h"
#include "resource/ZylStartResource.h"
#include "studio/StudioMenus.h"
#include "studio/ZylQorStudioView.h"
#include "win/messages.h"
#include "zylfc/ZylResource.h"
#include "zylfc/ZylSuperFrameWnd.h"
#include "zylfc/ZylToolBar.h"

namespace {

using dawnpad::StockDataRecord;
using dawnpad::menus::AppendItem;
using dawnpad::menus::AppendItems;
using dawnpad::menus::AppendPopup;
using dawnpad::menus::AppendSeparator;
using dawnpad::menus::CommonToolBar;
using dawnpad::menus::kSeparator;
using dawnpad::menus::MenuItem;
using dawnpad::menus::RenewPopup;

// Application integers of the host.
constexpr int kAppIntNoWorkbenchItem = 35;   // 1: no "工作台" among the tool views
constexpr int kAppIntNoFrameDisplayMenu = 37;

// The workbench item has to stay first: BuildToolViewsMenu leaves it out by skipping one entry.
constexpr MenuItem kToolViewItems[] = {{9137, "工作台\tF1"},
                                       {9138, "用户资源管理器\tCtrl+Alt+S"},
                                       {9139, "属性窗口\tCtrl+Shift+C"},
                                       {9140, "工具箱\tCtrl+Alt+X"}};
constexpr MenuItem kFrameItems[] = {kSeparator,
                                    {9128, "重新打开智能提示"},
                                    {9133, "锁定框架停靠状态"},
                                    {9127, "最小化时隐藏"},
                                    {9125, "全屏\tShift+Alt+Enter"}};

// Analysis styles: the first ones in the view menu, the others in "更多...", each with its index's id.
constexpr UINT kFirstStyleCommand = 9150;
constexpr int kStylesInViewMenu = 5;

constexpr MenuItem kMessagingItems[] = {
    {52814, "ZylmarPyxtalk"}, {52816, "Zylmar论坛"},   {52817, "电子信箱"},     kSeparator,
    {52820, "个股天地"},      kSeparator,              {52821, "发送广播消息"}, {52822, "消息广播浏览"}};
constexpr UINT kCalculatorButton = 52826;
constexpr UINT kMultiStockButton = 52780;
constexpr MenuItem kMultiStockItems[] = {{52781, "综合排行"}, {52782, "多股走势"}, {52783, "多股K线"}};

// The security popup.
constexpr MenuItem kQuickTradeItems[] = {
    {32850, "快速买入(&B)"}, {32851, "快速卖出(&S)"}, {32854, "交易查询"}, {32855, "预设委托"}};
// One row of the security popup. The plain id acts on the active chart's security, the alternate
// id on the record given with the popup.
struct StockItem {
  LPCSTR text;  // null: a separator
  UINT id;
  UINT alternateId;  // when the caller asks for the alternate ids with a record
};
constexpr StockItem kStockItems[] = {{"今日信息", 52787, 52853}, {"所属板块", 52790, 52854},
                                     {"基本资料", 33012, 52855}, {nullptr, 0, 0},
                                     {"动态行情", 52771, 52858}, {"分时走势", 52777, 52859},
                                     {"技术分析", 52778, 52860}};

// Sector and basic-data commands.
constexpr UINT kBasicDataCommand = 33012;
constexpr UINT kStockBasicDataCommand = 52855;
constexpr UINT kChartSectorCommand = 52790;
constexpr UINT kStockSectorCommand = 52854;
constexpr UINT kBasicAnalysisCommand = 52786;
constexpr int kIndexSectorRequest = 0x6000000D;
constexpr int kSectorView = 1101;

constexpr int kChartFillPopup = 0x10000029;

// Edition view commands.
constexpr UINT kEditionViewFirst = 52865;
constexpr UINT kEditionViewLast = 52869;
constexpr int kEditionFirstView = 2036;
constexpr UINT kEditionChartFirst = 52870;
constexpr UINT kEditionChartLast = 52872;
constexpr UINT kEditionChartCodeOffset = 12869;  // 52870 is processor code 40001

// Pops menu up under a button of the common tool bar; its command goes to the bar's target, the studio view.
void PopupUnderButton(CMenu& menu, UINT button) {
  // Without a common tool bar the menu is simply not shown.
  if (CZylToolBar* bar = CommonToolBar()) bar->PopupZylToolBarMenu(&menu, button);
}

// The active analysis chart's window and the two values that address it; a null window without one.
struct ChartDocument {
  CWnd* window = nullptr;
  DWORD first = 0;
  DWORD second = 0;
};
// Asks the data channel for the active view registered under the chart's name. On failure a fresh
// empty value is returned, so callers need to test only the window and never see half-filled
// address values.
ChartDocument ActiveChart() {
  ChartDocument chart;
  if (!CZylDataChannelCtrl::GetActiveZylDocumentView(dawnpad::names::kChartView, &chart.window, &chart.first, &chart.second, 1, 0,
                                                      0)) {
    return {};
  }
  return chart;
}

}  // namespace

// ---- The view menu -----------------------------------------------------------------------------------------

int CZylQorStudioView::OnModifyFrameMenu(CMenu* /*menu*/, int, int, int, int, int) { return 0; }

// Fills the host's view menu from top to bottom. The tool-views and language popups are rebuilt
// before the null check, so they are renewed even when the host passes no view menu;
// AddHotKeyModeMenu later attaches the tool-views popup, which must be filled by then. Popups the
// host passes as null are left out.
int CZylQorStudioView::BuildViewMenu(CMenu* viewMenu, CMenu* frameColourMenu, CMenu* frameDisplayMenu,
                                     CMenu* toolBarMenu, int /*reserved*/) {
  BuildToolViewsMenu();
  RenewPopup(m_menuLanguage);
  const int languages = CreateLanguageMenu(&m_menuLanguage);
  if (viewMenu == nullptr) return 0;
  CMenu& menu = *viewMenu;

  const bool vendorChart = dawnpad::g_module.vendorChart != 0;
  // The vendor-chart edition lists the tool views directly here. The other edition starts with the
  // analysis styles and gets the tool views as a popup at the end, through AddHotKeyModeMenu.
  if (vendorChart) {
    AppendItems(menu, kToolViewItems);
    AppendSeparator(menu);
  } else {
    AddAnalysisStyles(menu);
    AppendSeparator(menu);
  }
  if (frameColourMenu != nullptr) AppendPopup(menu, *frameColourMenu, "框架颜色风格");
  if (frameDisplayMenu != nullptr && GetApplicationInt(kAppIntNoFrameDisplayMenu) == 0) {
    AppendPopup(menu, *frameDisplayMenu, "框架显示控制");
  }
  if (toolBarMenu != nullptr) AppendPopup(menu, *toolBarMenu, "工具栏");
  AppendItems(menu, kFrameItems);
  // A language popup without entries is not attached.
  if (languages > 0) AppendPopup(menu, m_menuLanguage, "语言");
  AppendSeparator(menu);
  if (!vendorChart) AddHotKeyModeMenu(menu);
  return 0;
}

void CZylQorStudioView::BuildToolViewsMenu() {
  RenewPopup(m_menuToolViews);
  std::span<const MenuItem> items = kToolViewItems;
  if (GetApplicationInt(kAppIntNoWorkbenchItem) == 1) items = items.subspan(1);
  AppendItems(m_menuToolViews, items);
}

// Gives style number index the command 9150 + index, whichever menu it lands in. With 7 styles,
// 9150-9154 go to the view menu, 9155 and 9156 to the "更多..." popup, followed there by 9157 "更多风格"
// and 9158 for saving the current style. The routing takes 9150-9169 as style commands, which
// leaves room for 18 styles beside those two.
void CZylQorStudioView::AddAnalysisStyles(CMenu& viewMenu) {
  RenewPopup(m_menuMoreStyles);
  CZylStartResource* start = CZylStartResource::Find();
  int styles = 0;
  if (start != nullptr) {
    start->LoadAnalysisStyles();
    styles = start->GetStyleCount();
  }
  // start is used only inside this loop, and the count stays 0 when it is null. The popup then
  // still gets its two fixed items, as 9150 and 9151.
  for (int index = 0; index < styles; ++index) {
    CMenu& target = index < kStylesInViewMenu ? viewMenu : m_menuMoreStyles;
    target.AppendMenu(MF_STRING, kFirstStyleCommand + index, start->GetStyleName(index));
  }
  // The separator is needed only when styles stand above it in this popup.
  if (styles > kStylesInViewMenu) AppendSeparator(m_menuMoreStyles);
  AppendItem(m_menuMoreStyles, kFirstStyleCommand + styles, "更多风格");
  AppendSeparator(m_menuMoreStyles);
  AppendItem(m_menuMoreStyles, kFirstStyleCommand + styles + 1, "保存当前分析画面风格");
  AppendPopup(viewMenu, m_menuMoreStyles, "更多...");
}

void CZylQorStudioView::AddHotKeyModeMenu(CMenu& viewMenu) {
  RenewPopup(m_menuHotKeyMode);
  // The mode names are shown as they are, in every language.
  m_menuHotKeyMode.AppendMenu(MF_STRING, kTraditionalModeCommand, "传统模式");
  m_menuHotKeyMode.AppendMenu(MF_STRING, kEnhancedModeCommand, "Zylmar增强模式");
  // The mode is an offset from kEnhancedModeCommand, so mode 0 marks the enhanced item. The
  // enhanced command is passed as the low end of the range although its item stands second in the
  // menu.
  m_menuHotKeyMode.CheckMenuRadioItem(kEnhancedModeCommand, kTraditionalModeCommand,
                                      kEnhancedModeCommand + static_cast<UINT>(m_nHotKeyMode), MF_BYCOMMAND);
  AppendPopup(viewMenu, m_menuHotKeyMode, "热键操作模式");
  AppendSeparator(viewMenu);
  AppendPopup(viewMenu, m_menuToolViews, "工具视图");
}

// ---- Drop-downs of the common tool bar ---------------------------------------------------------------------

void CZylQorStudioView::BuildMessagingMenu() {
  // The popup is a member that outlives the call, so it is renewed before filling; otherwise each
  // opening would add the items once more.
  RenewPopup(m_menuMessaging);
  AppendItems(m_menuMessaging, kMessagingItems);
}

void CZylQorStudioView::ShowMessagingDropDown() {
  BuildMessagingMenu();
  PopupUnderButton(m_menuMessaging, kMessagingButton);
}

void CZylQorStudioView::ShowCalculatorDropDown() {
  // A local popup, filled afresh for each click. It lasts only until this function returns, so the
  // tool bar must be done with it by then.
  CMenu popup;
  popup.CreatePopupMenu();
  AppendItems(popup, dawnpad::menus::kCalculatorItems);
  PopupUnderButton(popup, kCalculatorButton);
}

void CZylQorStudioView::ShowMultiStockDropDown() {
  CMenu popup;
  popup.CreatePopupMenu();
  AppendItems(popup, kMultiStockItems);
  dawnpad::menus::UseToolBarImages(popup);
  PopupUnderButton(popup, kMultiStockButton);
}

// ---- The security popup ------------------------------------------------------------------------------------

void CZylQorStudioView::FillStockMenu(void* menu, void* securityRecord, int alternateIds) {
  if (menu == nullptr) return;
  CMenu& target = *static_cast<CMenu*>(menu);
  bool alternate = false;
  // Alternate ids make sense only with a record. Their commands read m_stockRecord, as 52854 does
  // in OnSectorCommand, while 52790 asks the active chart. Without a record the plain ids are used
  // even if the caller wants the others.
  if (securityRecord != nullptr) {
    // The record is kept in the view because the chosen command arrives later, without the
    // caller's pointer.
    SetStockRecord(static_cast<const BYTE*>(securityRecord));
    alternate = alternateIds != 0;
  }
  // Quick-trade items appear only when the trade-tasks module is registered.
  if (GetResourceClass(dawnpad::names::kTradeTasksModule) != nullptr) {
    AppendItems(target, kQuickTradeItems);
    AppendSeparator(target);
    dawnpad::menus::UseToolBarImages(target);
  }
  for (const StockItem& item : kStockItems) {
    if (item.text == nullptr) {
      AppendSeparator(target);
      continue;
    }
    const UINT id = alternate ? item.alternateId : item.id;
    AppendItem(target, id, item.text);
    // The picture is looked up under the plain id, also for an alternate item: 52858 is paired
    // with button 52771.
    dawnpad::menus::UseButtonImage(target, id, item.id);
  }
}

void CZylQorStudioView::TrackStockMenu(void* screenRect, void* securityRecord) {
  if (screenRect == nullptr) return;
  const RECT& anchor = *static_cast<const RECT*>(screenRect);
  CMenu popup;
  popup.CreatePopupMenu();
  // The 1 asks for alternate ids, which FillStockMenu grants only if there is a record.
  FillStockMenu(&popup, securityRecord, 1);
  // The menu opens at the lower left corner of the rectangle, and its command comes to this view.
  popup.TrackPopupMenu(TPM_RIGHTBUTTON, anchor.left, anchor.bottom, this);
}

// ---- Sector and basic-data commands ------------------------------------------------------------------------

void CZylQorStudioView::OnSectorCommand(UINT command) {
  IgnoreWindowTrack(0);
  StockDataRecord record;
  // The sector request goes out even when no chart or data channel fills the record, so it must
  // not hold stray bytes.
  record.Clear();
  switch (command) {
    case kBasicDataCommand:
    case kStockBasicDataCommand:
      // Both basic-data ids are sent through the routing again as 52786, so the behaviour lives in
      // one place.
      OnZylProcessor(kBasicAnalysisCommand, 0);
      break;
    case kChartSectorCommand:
      if (const ChartDocument chart = ActiveChart(); chart.window != nullptr) {
        // The chart's two address values go in before the query, because the channel gets nothing
        // but the data id and this record.
        record.SetSourceValues(static_cast<std::int32_t>(chart.first), static_cast<std::int32_t>(chart.second));
        record.SetDataId(StockDataRecord::kDataId);
        if (CZylDataChannelCtrl* channel = GetZylDataChannelCtrl(chart.window)) {
          channel->GetZylData(StockDataRecord::kDataId, record.data(), record.size());
        }
      }
      RequestSector(record);
      break;
    case kStockSectorCommand:
      record.SetDataId(StockDataRecord::kDataId);
      record.SetCode(m_stockRecord.Code());
      // The market text may take the rest of the record.
      record.SetText(StockDataRecord::kMarketOffset, StockDataRecord::kSize - StockDataRecord::kMarketOffset,
                     m_stockRecord.Market());
      RequestSector(record);
      break;
    default:
      break;
  }
}

// Hands the index module pointers to the code and market inside the caller's local record, so they
// are valid only during the call. The sector view is activated after the request has been made.
void CZylQorStudioView::RequestSector(StockDataRecord& record) {
  GetResourceData(dawnpad::names::kIndexModule, kIndexSectorRequest,
                  reinterpret_cast<WPARAM>(record.data() + StockDataRecord::kCodeOffset),
                  reinterpret_cast<LPARAM>(record.data() + StockDataRecord::kMarketOffset), nullptr, 1, nullptr);
  ActiveZylView(kSectorView, -1, 0, 1);
}

// ---- The chart module's menus ------------------------------------------------------------------------------

void CZylQorStudioView::DoChartStudioCommand(int command) {
  if (CZylResource* chart = ChartResource()) chart->DoResourceAppStudioMenu(0, command);
}

// Lets the chart module fill an empty popup and shows it at the given point. The address of the
// menu travels in the text buffer parameter, so the receiver must treat it as a CMenu.
void CZylQorStudioView::TrackChartPopup(int x, int y, WPARAM wParam, LPARAM lParam) {
  CZylResource* chart = ChartResource();
  if (chart == nullptr) return;
  CMenu popup;
  popup.CreatePopupMenu();
  chart->ResourceData(kChartFillPopup, wParam, lParam, reinterpret_cast<char*>(&popup), 0, nullptr);
  popup.TrackPopupMenu(TPM_RIGHTBUTTON, x, y, this);
}

// ---- Commands of edition menus -----------------------------------------------------------------------------

// The standard workbench has no edition menus, so none of their link commands reaches it.
void CZylQorStudioView::OnEditionLinkCommand(UINT /*command*/) {}

void CZylQorStudioView::OnEditionViewCommand(UINT command) {
  if (command >= kEditionViewFirst && command <= kEditionViewLast) {
    // 52865 opens view 2036, 52869 view 2040.
    ActiveZylView(kEditionFirstView + static_cast<int>(command - kEditionViewFirst), -1, 0, 1);
    return;
  }
  if (command < kEditionChartFirst || command > kEditionChartLast) return;
  CWnd* target = ActiveChart().window;
  if (target == nullptr) return;
  // When the chart's window is a frame with an active view, the frame is activated and its view
  // gets the message; otherwise the window itself does.
  if (auto* frame = dynamic_cast<CZylSuperFrameWnd*>(target); frame != nullptr && frame->GetActiveZylView() != nullptr) {
    ActiveZylView(frame);
    target = frame->GetActiveZylView();
  }
  // Posted, so this command returns before the chart handles it. 52872 arrives as 40003.
  target->PostMessage(kZylProcessorMessage, command - kEditionChartCodeOffset, 0);
}
