/*
 * Builds the studio view when its window is created, places and repaints its parts, and passes
 * keys, commands and queries on to modules found by name. The constructor makes the popup menus,
 * which the menu code fills later. OnCreate then sets the application slots, loads the bitmaps,
 * creates and fills the studio box, registers the accelerators and sets up the tool bar. Until
 * that is done, a flag keeps PlaceStudioBox from moving the box. Pointers to three modules are
 * kept after the first successful lookup, while market-data queries look theirs up each time.
 */
#include "studio/ZylQorStudioView.h"

#include <array>
#include <optional>
#include <string_view>

#include "core/EditionSettings.h"
#include "core/ModuleNames.h"
#include "core/ModuleResources.h"
#include "core/ResourceIds.h"
#include "core/StartModule.h"
#include "core/UserDefSettings.h"
#include "notice/NoticeLayout.h"
#include "resource/ZylStartResource.h"
#include "studio/StudioSettings.h"
#include "win/bitmap.h"
#include "win/hotkey.h"
#include "win/messages.h"
#include "zylfc/ZylDraw.h"
#include "zylfc/ZylResource.h"
#include "zylfc/ZylToolBar.h"

namespace {


// Codes of the modules this view calls.
constexpr int kChartCommandACode = 0x70002017;
constexpr int kChartCommandBCode = 0x70002019;
constexpr int kChartKeyboardWizard = 1;
using dawnpad::names::kMarketDataOwnServer;
constexpr int kMessagingUserDetails = 0x30002034;
// Serves both the query without arguments and the one with two texts; the null or set pointers
// tell them apart.
constexpr int kMarketDataQueryDefault = 0x30001005;
constexpr int kMarketDataQueryPair2 = 0x30001004;
constexpr int kMarketDataQueryTriple = 0x30001003;

constexpr UINT kBackCommand = 32212;
constexpr char kStudioBoxCaption[] = "我的工作台";
constexpr char kStudioIconFolder[] = "..\\zylconfig\\zylqorico";
constexpr char kStudioSaveSet[] = "QorStudi.set";
constexpr char kHelpFile[] = "zylqor.chm";
constexpr char kHelpTopic[] = "mk:@MSITStore:zylqor.CHM::/工作台.htm";
constexpr int kServerPort = 708;
constexpr char kServerCaption[] = "ZylmarQOR服务器";
constexpr int kServerCaptionOwnServer = 31;
constexpr int kServerCaptionStandard = 2;

// Application slots the view sets at creation.
constexpr int kAppStringDisclaimer = 5;
constexpr int kAppStringRegistration = 6;
constexpr int kAppStringStartLink = 7;
constexpr int kAppIntVendorChartOff = 2;
constexpr std::array<int, 3> kAppIntsVendorChartOn = {3, 4, 5};

struct StudioFunction {
  int kind;
  // The shown caption may differ from the registered name: "自助交易" stands for the view "委托交易",
  // "条件筛选" for "筛选方案".
  LPCSTR caption;
  LPCSTR functionName;  // the name the function's view is registered under
};

// In the order of their positions.
constexpr std::array<StudioFunction, 8> kStudioFunctions = {{
    {kZylStudioKindFunction, "分析图表", "分析图表"},
    {kZylStudioKindFunction, "基本分析", "基本分析"},
    {kZylStudioKindFunction, "新闻资讯", "新闻资讯"},
    {kZylStudioKindFunction, "自助交易", "委托交易"},
    {kZylStudioKindMessaging, "即时交流", "ZylmarPyxtalk"},
    {kZylStudioKindFunction, "投资管理", "投资管理"},
    {kZylStudioKindFunction, "条件筛选", "筛选方案"},
    {kZylStudioKindFunction, "易编程管理器", "易编程管理器"},
}};

struct Accelerator {
  UINT key;
  UINT modifiers;
  UINT command;
  LPCSTR name;
};

// Combined modifiers include kZylAccelNone as well, the value plain keys use alone.
constexpr UINT kShift = kZylAccelNone | kZylAccelShift;
constexpr UINT kCtrl = kZylAccelNone | kZylAccelCtrl;
constexpr UINT kAlt = kZylAccelNone | kZylAccelAlt;

// In the order they are registered.
constexpr std::array<Accelerator, 23> kAccelerators = {{
    {VK_F1, kShift, 32303, "系统帮助"},
    {VK_F1, kZylAccelNone, 32300, "工作台"},
    {VK_F2, kZylAccelNone, 32304, "动态行情列表"},
    {VK_F2, kShift, 32307, "历史行情列表"},
    {VK_F3, kZylAccelNone, 32308, "行情排行列表"},
    {VK_F2, kCtrl, 32305, "星空图"},
    {VK_F2, kAlt, 32306, "综合排行"},
    {VK_F4, kZylAccelNone, 32312, "分时走势图"},
    {VK_F6, kZylAccelNone, 32320, "技术指标分析"},
    {VK_F7, kZylAccelNone, 32324, "成交公告"},
    {VK_F9, kZylAccelNone, 32332, "新闻信息"},
    {VK_F12, kZylAccelNone, 32344, "综合浏览"},
    {VK_F1, kAlt, 32302, "个股文本资料"},
    {VK_F1, kCtrl, 32301, "个股新闻信息"},
    {VK_F10, kAlt, 32338, "股海日志"},
    {VK_F4, kShift, 52770, "走势回放"},
    {VK_F6, kShift, 32847, "Ｋ线回放"},
    {VK_F10, kZylAccelNone, 32336, "基本分析"},
    {VK_F8, kZylAccelNone, 32328, "交易和转账"},
    {VK_F8, kCtrl, 52801, "外挂网上交易"},
    {VK_F9, kShift, 52811, "条件筛选"},
    {VK_F11, kCtrl, 52827, "投资计算器"},
    {VK_F11, kAlt, 52828, "利润计算器"},
}};

// The common tool bar's group buttons and the drop-down command of each.
struct DropButton {
  // The drop commands 52815, 52830 and 52834 come back through this view's message map, which
  // opens the matching drop-down.
  UINT button;
  UINT dropCommand;
};
constexpr std::array<DropButton, 4> kDropButtons = {{{52780, 52784}, {52814, 52815}, {52826, 52830}, {52833, 52834}}};
// Buttons the drop-downs carry now, or that the workbench does not show.
constexpr std::array<UINT, 18> kButtonsInDropDowns = {52781, 52782, 52783, 52816, 52817, 52820, 32838, 32840, 32841,
                                                      52845, 32843, 32844, 32845, 52790, 52812, 52851, 32847, 32842};
constexpr UINT kExcelOutputButton = 52825;  // shown only where the system can run the live output
// The four ids 32850-32855 listed here remain reachable as quick-trade items of the security
// popup.
constexpr std::array<UINT, 9> kHiddenToolButtons = {52827, 52828, 52829, 52831, 32850, 32851, 32854, 32855, 52864};

// Plain ASCII comparisons keep the answer independent of the locale, and bytes of Chinese
// characters, negative in a signed char, are refused.
bool IsWizardCharacter(char c) {
  return c == '.' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

IMPLEMENT_DYNCREATE(CZylQorStudioView, CZylAppStudioView)

BEGIN_MESSAGE_MAP(CZylQorStudioView, CZylAppStudioView)
ON_WM_CREATE()
ON_COMMAND_RANGE(CZylQorStudioView::kChartCommandAFirst, CZylQorStudioView::kChartCommandALast,
                 &CZylQorStudioView::OnChartCommandA)
ON_COMMAND_RANGE(CZylQorStudioView::kChartCommandBFirst, CZylQorStudioView::kChartCommandBLast,
                 &CZylQorStudioView::OnChartCommandB)
ON_COMMAND(52830, &CZylQorStudioView::OnCalculatorDropDown)
ON_COMMAND(52834, &CZylQorStudioView::OnDataMaintenanceDropDown)
ON_COMMAND(52815, &CZylQorStudioView::OnMessagingDropDown)
ON_MESSAGE(CZylQorStudioView::kNoticeClosedMessage, &CZylQorStudioView::OnNoticeClosed)
ON_WM_SIZE()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_DESTROY()
END_MESSAGE_MAP()

// ---- Construction ------------------------------------------------------------------------------------------

CZylQorStudioView::CZylQorStudioView() {
  // The popups exist from construction on, so menu code can use them before the window is created.
  for (CMenu* menu : PopupMenus()) menu->CreatePopupMenu();
  g_pStudioView = this;
}

CZylQorStudioView::~CZylQorStudioView() {
  // Another view may have put itself here since, and its pointer must survive this one's end.
  if (g_pStudioView == this) g_pStudioView = nullptr;
  for (CMenu* menu : PopupMenus()) menu->DestroyMenu();
  // Loaded from a file without sharing, so the view owns the bitmap and has to delete it.
  if (m_hCallCenterBmp) DeleteObject(m_hCallCenterBmp);
}

// The one list that construction and destruction both walk. A new popup member has to be added
// here, with the array size raised, or it is neither created nor destroyed.
std::array<CMenu*, 14> CZylQorStudioView::PopupMenus() {
  return {&m_menuMessaging,          &m_menuCalculator,         &m_menuQuoteMonitor, &m_menuQuoteAlarm,
          &m_menuSectorIndex,        &m_menuHongKongBroker,     &m_menuOnlineBranch, &m_menuBroker,
          &m_menuMoreStyles,         &m_menuToolViews,          &m_menuHotKeyMode,   &m_menuLanguage,
          &m_menuEditionFrameColour, &m_menuEditionFrameDisplay};
}

// ---- Creation ----------------------------------------------------------------------------------------------

int CZylQorStudioView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  // Nothing of the studio is set up when the base class refuses creation.
  if (CZylAppStudioView::OnCreate(lpCreateStruct) == -1) return -1;
  g_pStudioView = this;
  RegisterAccelerator(27, kZylAccelNone, kBackCommand, 0, 0, "", "关闭", 0);

  // Held until the function returns, so it covers the bitmaps loaded by resource id below.
  dawnpad::ModuleResourceScope resources;
  SetEditionApplicationSlots();
  LoadBitmaps();
  // The box must exist before function groups and bitmaps can be added to it.
  m_wndStudioBox.Create(kStudioBoxCaption, this, -1, nullptr, nullptr, CRect(), 0);
  AddFunctionGroups();
  m_wndStudioBox.AddAppStudioBitmaps(kStudioIconFolder);
  RegisterAccelerators();
  SetUpCommonToolBar();
  // Size messages can arrive while the window is still being created; PlaceStudioBox ignores them
  // until this is set.
  m_bLayoutReady = TRUE;
  m_wndStudioBox.ShowWindow(SW_SHOW);
  SetLogoutCheckAddation(nullptr, "");
  return 0;
}

// Writes the application slots that differ by edition. The standard edition sets only its start
// link and returns. The vendor-chart edition empties that link, sets slots 3, 4 and 5 to 1 and
// slot 2 to 0, and adds its registration address and the disclaimer in the host's language.
void CZylQorStudioView::SetEditionApplicationSlots() {
  if (!dawnpad::g_module.vendorChart) {
    const CString link = CString("x=342;y=108;addr=") + dawnpad::settings::kHomePageHost;
    SetApplicationString(kAppStringStartLink, link);
    return;
  }
  SetApplicationString(kAppStringStartLink, "");
  for (int slot : kAppIntsVendorChartOn) SetApplicationInt(slot, 1);
  SetApplicationInt(kAppIntVendorChartOff, 0);
  SetApplicationString(kAppStringRegistration, dawnpad::settings::kVendorChartRegistrationAddress);
  SetApplicationString(kAppStringDisclaimer,
                       dawnpad::studio::VendorChartDisclaimer(dawnpad::studio::LanguageCodePage()));
}

void CZylQorStudioView::LoadBitmaps() {
  m_bmpHeader.LoadBitmap(dawnpad::kBitmapHeader);
  m_bmpUserButton.LoadBitmap(dawnpad::kBitmapUserButton);
  for (std::size_t i = 0; i < m_bmpMenuBarButtons.size(); ++i)
    m_bmpMenuBarButtons[i].LoadBitmap(dawnpad::kBitmapMenuBarButtons[i]);

  const CString name = dawnpad::userdef::ReadText(dawnpad::userdef::kCallCenterBmp, 64);
  const CString path = dawnpad::studio::StudioIconPath(name);
  // With no configured picture, or when loading fails, the handle stays null, which the destructor
  // checks for. Width and height 0 keep the picture's own size.
  if (!path.IsEmpty())
    m_hCallCenterBmp = static_cast<HBITMAP>(LoadImage(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
}

void CZylQorStudioView::AddFunctionGroups() {
  for (std::size_t position = 0; position < kStudioFunctions.size(); ++position) {
    const StudioFunction& function = kStudioFunctions[position];
    // The row's position in the table is passed as the function's number, so reordering the table
    // renumbers the functions.
    m_wndStudioBox.AddStudioFunction(function.kind, static_cast<int>(position), function.caption, "", "",
                                     function.functionName, 1);
  }
}

void CZylQorStudioView::RegisterAccelerators() {
  for (const Accelerator& accelerator : kAccelerators)
    RegisterZylAppAccelerator(accelerator.key, accelerator.modifiers, accelerator.command, 0, 0, "", accelerator.name,
                              0);
}

void CZylQorStudioView::SetUpCommonToolBar() {
  CZylStartResource* startResource = CZylStartResource::Find();
  CZylToolBar* toolBar = startResource ? startResource->CommonToolBar() : nullptr;
  // The start resource or its tool bar may be absent; the view then works without one.
  if (!toolBar) return;
  // Makes this view the bar's target, so that the drop-down commands set below reach its message
  // map.
  toolBar->SetAssociatedWnd(this);
  for (const DropButton& drop : kDropButtons) toolBar->SetButtonStyle(drop.button, kZylButtonDrop, drop.dropCommand);
  for (UINT id : kButtonsInDropDowns) toolBar->ShowToolBarButton(id, FALSE);
  if (!IsWindowsNT2000XP()) toolBar->ShowToolBarButton(kExcelOutputButton, FALSE);
  toolBar->EnableShowTextInfo(kZylToolTextRight);
  for (UINT id : kHiddenToolButtons) toolBar->ShowToolBarButton(id, FALSE);
}

// ---- Layout and painting -----------------------------------------------------------------------------------

void CZylQorStudioView::OnSize(UINT nType, int cx, int cy) {
  CZylAppStudioView::OnSize(nType, cx, cy);
  // Comes after the base class has handled the new size.
  PlaceStudioBox();
}

// Moves the studio box to m_rcStudioBox. The window's rectangle comes in screen coordinates and is
// converted first, since the wanted one is relative to this view. If they are equal nothing is
// done, which avoids needless moving and raising of the box on each size message.
void CZylQorStudioView::PlaceStudioBox() {
  if (!m_bLayoutReady || !m_wndStudioBox.GetSafeHwnd()) return;
  CRect box;
  m_wndStudioBox.GetWindowRect(&box);
  ScreenToClient(&box);
  if (box != m_rcStudioBox)
    m_wndStudioBox.SetWindowPos(&wndTop, m_rcStudioBox.left, m_rcStudioBox.top, m_rcStudioBox.Width(),
                                m_rcStudioBox.Height(), 0);
}

void CZylQorStudioView::OnDraw(CDC* pDC) {
  CZylAppStudioView::OnDraw(pDC);
  // The box is a child window that normally paints itself; on a printout it appears only if
  // printed into the same device context.
  if (IsZylPrinting()) m_wndStudioBox.Print(pDC, kZylStudioPrintInPlace, kZylStudioPrintInPlace);
}

// ---- Header links ------------------------------------------------------------------------------------------

int CZylQorStudioView::HeaderLinkAt(CPoint point) const {
  // The help link is tested first and wins where the two rectangles overlap.
  if (CZylDraw::isInRectangle(m_rcHelpLink, point)) return kHelpLink;
  if (CZylDraw::isInRectangle(m_rcUserLink, point)) return kUserLink;
  return kNoLink;
}

// Accepts kNoLink too, which matches neither test and repaints nothing, so OnMouseMove can pass
// the old and the new link unchecked.
void CZylQorStudioView::InvalidateHeaderLink(int link) {
  if (link == kHelpLink) InvalidateRect(&m_rcHelpLink, TRUE);
  if (link == kUserLink) InvalidateRect(&m_rcUserLink, TRUE);
}

void CZylQorStudioView::OnMouseMove(UINT nFlags, CPoint point) {
  const int link = HeaderLinkAt(point);
  // Repaints only when the pointer crosses a link's border: the link it left and the one it
  // entered. Without this test every mouse move would cause a repaint.
  if (link != m_nHoverLink) {
    InvalidateHeaderLink(m_nHoverLink);
    m_nHoverLink = link;
    InvalidateHeaderLink(m_nHoverLink);
  }
  CZylAppStudioView::OnMouseMove(nFlags, point);
}

void CZylQorStudioView::OnLButtonDown(UINT nFlags, CPoint point) {
  switch (HeaderLinkAt(point)) {
    case kHelpLink:
      OpenHelp();
      break;
    case kUserLink:
      OpenUserDetails();
      break;
    default:
      break;
  }
  // The base class gets the click even when a link has handled it.
  CZylAppStudioView::OnLButtonDown(nFlags, point);
}

void CZylQorStudioView::OpenUserDetails() {
  IgnoreWindowTrack(1);
  GetResourceData(dawnpad::names::kMessagingModule, kMessagingUserDetails, 0, 0, nullptr, 0, nullptr);
}

// ---- Help --------------------------------------------------------------------------------------------------

void CZylQorStudioView::OpenHelp() {
  CString file, topic;
  int flag = 0;
  const int hasTopic = GetHelpFile(file, topic, flag);
  const CString program = GetHostProgramPath();
  // An empty file name makes HelpPath use "zylqor.chm". A missing topic is passed as nullopt,
  // because an empty text would still append "::\".
  const CString path =
      dawnpad::studio::HelpPath(program.GetString(), file.GetString(),
                                hasTopic ? std::optional<std::string_view>(topic.GetString()) : std::nullopt);
  HtmlHelp(nullptr, path, HH_DISPLAY_TOPIC, 0);
}

int CZylQorStudioView::OnGetHelp(CString& /*file*/, CString& topic, int& /*flag*/) {
  topic = kHelpTopic;
  return 1;
}

// ---- Window messages ---------------------------------------------------------------------------------------

LRESULT CZylQorStudioView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The hot key's id is not compared, so any hot key registered for this window toggles the
  // program. The message then goes on to the base class.
  if (message == WM_HOTKEY) ToggleMainWindow();
  return CZylAppStudioView::WindowProc(message, wParam, lParam);
}

void CZylQorStudioView::ToggleMainWindow() {
  CWnd* mainWindow = GetZylMainWnd();
  // A missing main window counts as hidden: ShowApp is still asked to show the program, but there
  // is nothing to activate. The window is shown before it is activated and brought to the front.
  if (mainWindow && mainWindow->IsWindowVisible()) {
    ShowApp(0);
    return;
  }
  ShowApp(SW_SHOW);
  if (!mainWindow) return;
  mainWindow->SetActiveWindow();
  mainWindow->SetForegroundWindow();
}

void CZylQorStudioView::OnDestroy() {
  CZylAppStudioView::OnDestroy();
  // Zero means that no hot key was registered.
  if (!m_atomHideKey) return;
  // The atom serves as the hot key's id, so the key is released before the atom is deleted.
  // Clearing the member keeps a second pass from releasing them again.
  UnregisterHotKey(m_hWnd, m_atomHideKey);
  GlobalDeleteAtom(m_atomHideKey);
  m_atomHideKey = 0;
}

int CZylQorStudioView::OnCloseUserDocument(CString /*path*/, CString /*name*/) {
  // The box's settings are saved while the closing user's state is still in place.
  m_wndStudioBox.SaveAppStudioSaveSet();
  // The notice and its page were the user's own (his id is in its address).
  m_pNoticeFrame.reset();
  SetApplicationString(dawnpad::kAppStringNoticePage, "");
  return 1;
}

// ---- Forwards to the analysis modules ----------------------------------------------------------------------

void CZylQorStudioView::OnChartCommandA(UINT id) {
  // The command id itself travels as the first parameter, so one code serves the whole id range.
  GetResourceData(dawnpad::names::kChartModule, kChartCommandACode, id, 0, nullptr, 0, nullptr);
}

void CZylQorStudioView::OnChartCommandB(UINT id) {
  GetResourceData(dawnpad::names::kChartModule, kChartCommandBCode, id, 0, nullptr, 0, nullptr);
}

LRESULT CZylQorStudioView::OnZylLastAppProcessor(UINT message, WPARAM wParam, LPARAM lParam) {
  // Typed digits, letters and "." go to the chart module's keyboard wizard, both as the raw key
  // message and as the translated character. Returning 1 ends the handling there; "*" or a key
  // without a character falls through to the base class.
  if (message == WM_KEYDOWN && lParam != 0) {
    BOOL valid = FALSE;
    const char character = GetCharFromKeyDownMessage(wParam, lParam, &valid);
    if (valid && IsWizardCharacter(character)) {
      GetResourceData(dawnpad::names::kChartModule, kChartKeyboardWizard, wParam, lParam, nullptr, character, nullptr);
      return 1;
    }
  }
  return CZylAppStudioView::OnZylLastAppProcessor(message, wParam, lParam);
}

int CZylQorStudioView::QueryMarketData(int code, WPARAM wParam, LPARAM lParam, char* buffer) {
  CZylResource* marketData = GetResourceClass(dawnpad::names::kMarketDataModule);
  // -1 stands for a missing market-data module; any other answer is the module's own.
  if (!marketData) return -1;
  return marketData->ResourceData(code, wParam, lParam, buffer, 0, nullptr);
}

int CZylQorStudioView::QueryDataDefault() { return QueryMarketData(kMarketDataQueryDefault, 0, 0, nullptr); }

// The module receives the addresses of the two by-value strings, one as LPARAM and one in the
// buffer parameter. They live only as long as this call, so the query has to be finished when it
// returns. The two queries below follow the same pattern.
int CZylQorStudioView::QueryDataPair(CString first, CString second) {
  return QueryMarketData(kMarketDataQueryDefault, 0, reinterpret_cast<LPARAM>(&first),
                         reinterpret_cast<char*>(&second));
}

int CZylQorStudioView::QueryDataPair2(CString first, CString second) {
  return QueryMarketData(kMarketDataQueryPair2, 0, reinterpret_cast<LPARAM>(&first), reinterpret_cast<char*>(&second));
}

int CZylQorStudioView::QueryDataTriple(int number, CString first, CString second) {
  return QueryMarketData(kMarketDataQueryTriple, static_cast<WPARAM>(number), reinterpret_cast<LPARAM>(&first),
                         reinterpret_cast<char*>(&second));
}

int CZylQorStudioView::OnMenuNameHook(CString /*name*/) { return 0; }

// Gives the built-in server, port 708 and caption. The port pointer may be null, and the strings
// are set in any case.
int CZylQorStudioView::GetServerCaption(CString& host, int* port, CString& caption) {
  host = dawnpad::settings::kDefaultServerHost;
  if (port) *port = kServerPort;
  caption = kServerCaption;
  return 1;
}

int CZylQorStudioView::GetServerCaptionEx(CString& caption, CString& host, int* port) {
  // The argument order differs between the two methods: caption comes first here and last there.
  GetServerCaption(host, port, caption);
  const LONG ownServer = GetResourceData(dawnpad::names::kMarketDataModule, kMarketDataOwnServer, 0, 0, nullptr, 0, nullptr);
  // Only the returned number depends on the market-data module's answer, 31 for a nonzero one and
  // 2 otherwise; the texts stay the same.
  return ownServer != 0 ? kServerCaptionOwnServer : kServerCaptionStandard;
}

// FillStockMenu stores the popup's security through this, and the alternate-id commands read it
// afterwards.
void CZylQorStudioView::SetStockRecord(const BYTE* callerRecord) { m_stockRecord.TakeTexts(callerRecord); }

// ---- Resource objects kept by name -------------------------------------------------------------------------

CZylResource* CZylQorStudioView::KeptResource(CZylResource*& kept, LPCSTR name) {
  // A failed lookup leaves the slot null, so a module registered later is found on the next call.
  // Once found, the pointer is not looked up again.
  if (!kept) kept = GetResourceClass(name);
  return kept;
}

CZylResource* CZylQorStudioView::ChartResource() { return KeptResource(m_pChartResource, dawnpad::names::kChartModule); }
CZylResource* CZylQorStudioView::BaseViewResource() { return KeptResource(m_pBaseViewResource, dawnpad::names::kBaseViewModule); }
CZylResource* CZylQorStudioView::TradeResource() { return KeptResource(m_pTradeResource, dawnpad::names::kTradeModule); }

// ---- Menu operations that come with the workbench menus ----------------------------------------------------

void CZylQorStudioView::OnCalculatorDropDown() { ShowCalculatorDropDown(); }
// The data-maintenance drop-down shows nothing.
void CZylQorStudioView::OnDataMaintenanceDropDown() {}
void CZylQorStudioView::OnMessagingDropDown() { ShowMessagingDropDown(); }
