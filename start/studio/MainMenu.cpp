// The workbench's part of the host's main menu: the host asks the studio view to fill each top-level menu by its
// caption.  The commands of the items are routed by studio/StudioRouting.cpp.
#include <algorithm>
#include <string_view>

#include "core/ModuleNames.h"
#include "core/StartModule.h"
#include "studio/StudioMenus.h"
#include "studio/ZylQorStudioView.h"
#include "zylfc/ZylResource.h"

namespace {

using dawnpad::AskModule;
using dawnpad::names::kMarketDataOwnServer;
using dawnpad::menus::AppendItem;
using dawnpad::menus::AppendItems;
using dawnpad::menus::AppendPopup;
using dawnpad::menus::AppendSeparator;
using dawnpad::menus::kSeparator;
using dawnpad::menus::MenuItem;
using dawnpad::menus::RenewPopup;
using dawnpad::menus::UseImage;
using dawnpad::menus::UseToolBarImages;

// Where a top-level caption's menu comes from. System, Communication and Tools are filled by this
// view itself. ChartModule, BaseView and Trade are handed to a module's resource object, and Other
// is left as the host made it.
enum class MainMenu { System, ChartModule, BaseView, Trade, Communication, Tools, Other };

struct MainMenuCaption {
  std::string_view caption;
  MainMenu menu;
};

// Three captions share ChartModule because the caption is passed on with the menu, which lets the
// chart module tell them apart. The comparison is byte for byte, so these literals must have the
// same text and encoding as the host's captions.
constexpr MainMenuCaption kMainMenus[] = {
    {"系统", MainMenu::System},         {"报价", MainMenu::ChartModule}, {"走势", MainMenu::ChartModule},
    {"分析", MainMenu::ChartModule},    {"资讯", MainMenu::BaseView},    {"交易", MainMenu::Trade},
    {"交流", MainMenu::Communication}, {"工具", MainMenu::Tools},
};

// Looks the caption up in kMainMenus: "走势" gives ChartModule, while an empty or unlisted caption
// runs to the end of the table and gives Other.
MainMenu MainMenuOf(const CString& caption) {
  const std::string_view text(caption.GetString());
  const auto* found = std::ranges::find(kMainMenus, text, &MainMenuCaption::caption);
  return found != std::end(kMainMenus) ? found->menu : MainMenu::Other;
}

constexpr MenuItem kSystemItems[] = {
    {52771, "动态行情\tF2"},       {52772, "历史行情统计\tShift+F2"}, {52775, "星空图\tCtrl+F2"},
    {52776, "综合排行\tAlt+F2"},   kSeparator,                        {52777, "分时走势\tF4"},
    {52778, "技术分析\tF6"},       {52780, "综合浏览\tF12"},          kSeparator,
    {52770, "走势回放\tShift+F4"}, kSeparator,                        {52785, "新闻资讯\tF9"},
    {52786, "基本分析\tF10"},      kSeparator,                        {52787, "个股新闻信息\tCtrl+F1"},
    {52788, "个股文本资料\tAlt+F1"}, kSeparator,                      {52800, "交易和转账\tF8"},
    {52813, "投资管理"},
};

// "交流": the messaging entry, the community (its label an edition setting), then these.
constexpr UINT kMessagingPanelCommand = 52814;
constexpr UINT kCommunityCommand = 52816;
// The closing separator sets these items off from the two popups that FillCommunicationMenu
// appends after them.
constexpr MenuItem kCommunicationItems[] = {
    {52817, "QOR电子邮箱"}, kSeparator, {52823, "历史聊天记录"}, {52822, "广播消息浏览"}, kSeparator,
    {52843, "系统消息设置"}, {52844, "未处理系统消息"}, kSeparator,
};
// Must stay equal to the id of "历史聊天记录" in kCommunicationItems, since UseImage is given the item
// by its command.
constexpr UINT kChatHistoryCommand = 52823;
constexpr int kChatHistoryImage = 32;

// One code serves both messaging popups; the last argument, 0 or 1, chooses which entries are
// asked for.
constexpr int kMessagingFillBranchMenu = 0x30003037;
constexpr int kOnlineBranchEntries = 0;
constexpr int kBrokerEntries = 1;

// "工具".
constexpr MenuItem kToolsHeadItems[] = {{52791, "自选品种管理器"}, {52792, "设置板块标示颜色"}, {52847, "板块和指数管理器"}};
// Repeats the first id of kToolsHeadItems. HotKeyModes.cpp posts the same number for Alt+X, so a
// change has to be made in all three places.
constexpr UINT kFavouritesCommand = 52791;
constexpr int kFavouritesImage = 45;

constexpr int kIndexFillSectorIndexMenu = 0x60000021;
constexpr int kChartFillQuoteMonitorMenu = 0x70002016;
constexpr int kChartFillQuoteAlarmMenu = 0x70002018;
constexpr int kMarketDataHasMarket = 0x10003019;
constexpr char kHongKongMarket[] = "HK";

constexpr char kServerServiceModule[] = "ZylVandSvrService";
constexpr UINT kServerAlarmCommand = 52862;
constexpr UINT kServerScreeningCommand = 52863;
constexpr char kServerAlarmView[] = "服务器报警";
constexpr char kServerScreeningView[] = "服务器筛选";

constexpr MenuItem kHongKongBrokerItems[] = {{52890, "经纪跟踪"},     {52891, "经纪活跃排行"},
                                             {52892, "Page Text View"}, {52893, "香港联交所新闻"},
                                             {52894, "涡轮指南"},      {52896, "期权"}};

// The program-trading module of this installation and its entry.
constexpr char kProgramTradingModule[] = "ZylProgramTrading";
constexpr MenuItem kProgramTradingItem{52864, "程序化交易"};

constexpr MenuItem kScreeningItems[] = {{52811, "条件筛选\tShift+F9"}, {52810, "易编程管理器"}};
// This entry and the two output entries stand outside the tables because FillToolsMenu puts
// conditional items and a separator between them.
constexpr MenuItem kInvestmentItem{52813, "投资管理器"};
constexpr MenuItem kDataOutputItem{52824, "数据输出"};
constexpr MenuItem kExcelOutputItem{52825, "Excel动态数据输出"};

struct ModuleItem {
  LPCSTR module;  // shown only while this module is registered
  MenuItem item;
};
constexpr ModuleItem kOutsideToolItems[] = {{"ZylPaintStudio", {32841, "图画工作室"}},
                                            {"ZylVandData_SQL", {32842, "历史行情数据库"}}};

// The leading separator is part of the table, so it disappears together with the items when the
// group is left out.
constexpr MenuItem kAnalysisDataItems[] = {
    kSeparator, {52861, "分析数据管理"}, {52850, "第一次下载分析数据"}, {52851, "数据自动更新"}, {52852, "保存动态行情数据"}};

bool IsRegistered(LPCSTR module) { return CZylDataChannelCtrl::GetResourceClass(module) != nullptr; }

// The menu travels as a plain address, so the module must run in this process and the CMenu must
// outlive the call. The callers here pass member menus.
WPARAM MenuArgument(CMenu& menu) { return reinterpret_cast<WPARAM>(&menu); }

// A module's menu: it fills it with its own items; a module that is not registered leaves the host's.
void HandToModule(CZylResource* module, CMenu& menu, const CString& caption) {
  if (module != nullptr) module->GetResourceAppStudioMenu(0, caption, &menu);
}

// The view alias of a registered view name; the name itself while the view has none.
CString ViewText(LPCSTR viewName) {
  CString alias;
  // A failed lookup and an empty alias both fall back to the registered name, so the menu item
  // does not end up without a label.
  if (!CZylDataChannelCtrl::GetZylViewAliasName(viewName, alias) || alias.IsEmpty()) return viewName;
  return alias;
}

bool HasItems(const CMenu& menu) {
  const UINT count = menu.GetMenuItemCount();
  // GetMenuItemCount reports failure as -1, which is the largest value once unsigned. Without the
  // second test an invalid menu would pass as a filled one.
  return count > 0 && count != static_cast<UINT>(-1);
}

}  // namespace

// Fills the menu exactly as BuildMainMenu does but answers 0 instead of 1, dropping the other's
// result.
int CZylQorStudioView::BuildMainMenuEx(CMenu* menu, CString caption) {
  BuildMainMenu(menu, caption);
  return 0;
}

// Answers 1 in every case, including a null menu and an unknown caption, so the result does not
// tell whether anything was filled.
int CZylQorStudioView::BuildMainMenu(CMenu* menu, CString caption) {
  if (menu == nullptr) return 1;
  switch (MainMenuOf(caption)) {
    case MainMenu::System: FillSystemMenu(*menu); break;
    case MainMenu::ChartModule: HandToModule(ChartResource(), *menu, caption); break;
    case MainMenu::BaseView: HandToModule(BaseViewResource(), *menu, caption); break;
    case MainMenu::Trade: HandToModule(TradeResource(), *menu, caption); break;
    case MainMenu::Communication: FillCommunicationMenu(*menu); break;
    case MainMenu::Tools: FillToolsMenu(*menu); break;
    case MainMenu::Other: break;
  }
  return 1;
}

void CZylQorStudioView::FillSystemMenu(CMenu& menu) {
  // The menu is emptied first because the host may hand over one that already has items, and
  // appending would then double them.
  dawnpad::menus::EmptyMenu(menu);
  AppendItems(menu, kSystemItems);
  UseToolBarImages(menu);
}

void CZylQorStudioView::FillCommunicationMenu(CMenu& menu) {
  dawnpad::menus::EmptyMenu(menu);
  AppendItem(menu, kMessagingPanelCommand, "ZylmarPyxtalk");
  // The label is read from g_module at each fill, so the community's name must be set before the
  // host asks for this menu.
  menu.AppendMenu(MF_STRING, kCommunityCommand, dawnpad::g_module.communityName);
  AppendItems(menu, kCommunicationItems);

  // Both popups are members, so their handles outlast this call while the host's menu shows them.
  // Each is renewed before the module fills it, which keeps entries of an earlier fill from piling
  // up. Unlike the popups in AddModulePopups, they are appended even when the module adds nothing.
  RenewPopup(m_menuOnlineBranch);
  AskModule(dawnpad::names::kMessagingModule, kMessagingFillBranchMenu, MenuArgument(m_menuOnlineBranch), kOnlineBranchEntries);
  AppendPopup(menu, m_menuOnlineBranch, "我的网上营业部");
  RenewPopup(m_menuBroker);
  AskModule(dawnpad::names::kMessagingModule, kMessagingFillBranchMenu, MenuArgument(m_menuBroker), kBrokerEntries);
  AppendPopup(menu, m_menuBroker, "我的经纪人");

  UseToolBarImages(menu);
  // Set after the general image pass, so that pass cannot replace this item's own picture.
  UseImage(menu, kChatHistoryCommand, kChatHistoryImage);
}

void CZylQorStudioView::FillToolsMenu(CMenu& menu) {
  dawnpad::menus::EmptyMenu(menu);
  AppendItems(menu, kToolsHeadItems);
  // Ends with a separator of its own, which is why the screening items follow without another.
  AddModulePopups(menu);

  AppendItems(menu, kScreeningItems);
  if (IsRegistered(kProgramTradingModule)) AppendItem(menu, kProgramTradingItem);
  AppendItem(menu, kInvestmentItem);
  AppendSeparator(menu);
  AppendItem(menu, kDataOutputItem);
  // Only the Excel entry depends on this test; the separator after it is appended either way.
  if (IsWindowsNT2000XP() != 0) AppendItem(menu, kExcelOutputItem);
  AppendSeparator(menu);

  RenewPopup(m_menuCalculator);
  AppendItems(m_menuCalculator, dawnpad::menus::kCalculatorItems);
  AppendPopup(menu, m_menuCalculator, "计算器");
  // Registration is checked at each fill, so a module registered later appears the next time the
  // menu is built.
  for (const ModuleItem& outside : kOutsideToolItems) {
    if (IsRegistered(outside.module)) AppendItem(menu, outside.item);
  }
  // The group is added for an answer of exactly 0; any other value, negative ones included, leaves
  // it out.
  if (AskModule(dawnpad::names::kMarketDataModule, kMarketDataOwnServer, 0) == 0) AppendItems(menu, kAnalysisDataItems);

  UseToolBarImages(menu);
  UseImage(menu, kFavouritesCommand, kFavouritesImage);
}

// The popups the analysis modules fill, the server items and the Hong Kong tools, each ended by a separator.
void CZylQorStudioView::AddModulePopups(CMenu& menu) {
  RenewPopup(m_menuSectorIndex);
  const LONG sectorIndexes = AskModule(dawnpad::names::kIndexModule, kIndexFillSectorIndexMenu, MenuArgument(m_menuSectorIndex));
  // Needs both a nonzero answer and at least one item, so a module that reports success without
  // adding anything does not produce an empty popup.
  if (sectorIndexes != 0 && HasItems(m_menuSectorIndex)) AppendPopup(menu, m_menuSectorIndex, "自定义板块分析指数");
  AppendSeparator(menu);

  RenewPopup(m_menuQuoteMonitor);
  // The answer is ignored here and for the alarm popup below; what the module put into the menu
  // decides whether the popup is shown.
  AskModule(dawnpad::names::kChartModule, kChartFillQuoteMonitorMenu, MenuArgument(m_menuQuoteMonitor));
  if (HasItems(m_menuQuoteMonitor)) AppendPopup(menu, m_menuQuoteMonitor, "动态行情监视");
  RenewPopup(m_menuQuoteAlarm);
  AskModule(dawnpad::names::kChartModule, kChartFillQuoteAlarmMenu, MenuArgument(m_menuQuoteAlarm));
  if (HasItems(m_menuQuoteAlarm)) AppendPopup(menu, m_menuQuoteAlarm, "动态行情报警");

  if (IsRegistered(kServerServiceModule)) {
    menu.AppendMenu(MF_STRING, kServerAlarmCommand, ViewText(kServerAlarmView));
    menu.AppendMenu(MF_STRING, kServerScreeningCommand, ViewText(kServerScreeningView));
  }

  // Renewed before the market is asked for, so the member holds no items of an earlier fill even
  // when the popup is not appended.
  RenewPopup(m_menuHongKongBroker);
  // The market's name goes as an address in wParam; it points to a constant that lives as long as
  // the program. Only a positive answer counts, so a negative one is treated like a missing
  // market.
  if (AskModule(dawnpad::names::kMarketDataModule, kMarketDataHasMarket, reinterpret_cast<WPARAM>(kHongKongMarket)) > 0) {
    AppendItems(m_menuHongKongBroker, kHongKongBrokerItems);
    AppendPopup(menu, m_menuHongKongBroker, "港股跟踪工具");
  }
  AppendSeparator(menu);
}
