#include "studio/StudioRouting.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/EditionSettings.h"
#include "core/ModuleNames.h"
#include "core/StartModule.h"
#include "core/StudioRecords.h"
#include "resource/ZylStartResource.h"
#include "studio/ZylQorStudioView.h"
#include "win/messages.h"
#include "win/shell.h"
#include "zylfc/ZylResource.h"
#include "zylfc/ZylSuperFrameWnd.h"

namespace {

using dawnpad::AskModule;
using dawnpad::SecurityReference;
using dawnpad::StockDataRecord;


// Registered names of the modules and views the workbench reaches.
constexpr char kDataControl[] = "ZylDataCtrl";
constexpr char kBasicAnalysisView[] = "基本分析";

// Codes sent to the chart view with the processor message.
constexpr UINT kChartSelectSecurity = 0x70002000;
constexpr UINT kChartQuoteList = 0x20006E;
constexpr UINT kChartTrendPlayback = 0x2003EE;
constexpr UINT kChartDrawingTools = 32800;
constexpr UINT kChartTechnicalAnalysis = 32320;

// The chart module's studio-menu codes of the analysis-picture styles.
constexpr int kStyleIdFirst = 9150;
constexpr int kStyleIdLast = 9169;
constexpr int kChartMoreStyles = 0x200001;
constexpr int kChartSaveStyle = 0x200002;
constexpr int kChartFirstStyle = 0x200003;

// Views addressed by id.
constexpr int kQuoteCentreView = 1060;
constexpr int kTrendPlaybackView = 1009;
constexpr int kMyQorView = 3014;  // opened with instance 1

// Ids whose bits above 19 name the owner of the command.
constexpr UINT kOwnerShift = 20;
constexpr UINT kOwnerChart = 1;
constexpr UINT kOwnerChart2 = 2;
constexpr UINT kOwnerBaseView = 4;
constexpr UINT kOwnerTradeControl = 5;

UINT OwnerOf(UINT id) { return id >> kOwnerShift; }

struct IdRange {
  UINT first;
  UINT last;
  bool Holds(UINT id) const { return id >= first && id <= last; }
};

// ---- Host calls ----------------------------------------------------------------------------------------

void IgnoreWindowTrack(BOOL ignore) { CZylDataChannelCtrl::IgnoreWindowTrack(ignore); }

// To open view N is to make it the active view, made first when need be.
void OpenView(int viewId) {
  CZylDataChannelCtrl::ActiveZylView(viewId, viewId == kMyQorView ? 1 : -1, 0, 1);
}

CWnd* FindView(int viewId) { return CZylDataChannelCtrl::GetZylView(viewId, -1, 0); }

// The window of the active document view of that name; null when none is active.
struct DocumentView {
  CWnd* window = nullptr;
  DWORD first = 0;  // the two values that address the view for the host's SendMessageTo
  DWORD second = 0;
};
DocumentView ActiveDocumentView(LPCSTR name, int a, int b, int c) {
  DocumentView view;
  if (!CZylDataChannelCtrl::GetActiveZylDocumentView(name, &view.window, &view.first, &view.second, a, b, c)) {
    return {};
  }
  return view;
}

LRESULT SendProcessor(CWnd* window, UINT code, LPARAM argument) {
  return window != nullptr ? window->SendMessage(kZylProcessorMessage, code, argument) : 0;
}

// Shows a view that exists and is visible, else opens view viewId.
void ShowOrOpen(CWnd* view, int viewId) {
  if (view != nullptr && view->IsWindowVisible()) {
    CZylDataChannelCtrl::ShowZylView(view, 1, -1, -1, 1, 1);
  } else {
    OpenView(viewId);
  }
}

// Reads the current security of a chart view through its data channel; a view that answers nothing leaves the
// record as it was.
void ReadChartRecord(CWnd* chart, StockDataRecord& record) {
  if (CZylDataChannelCtrl* channel = CZylDataChannelCtrl::GetZylDataChannelCtrl(chart)) {
    channel->GetZylData(static_cast<int>(StockDataRecord::kDataId), record.data(), record.size());
  }
}

// Tells the messaging core about a security (code text, market text).
void SecurityToMessaging(const std::string& code, const std::string& market) {
  AskModule(dawnpad::names::kMessagingModule, 0x30002032, reinterpret_cast<WPARAM>(code.c_str()), reinterpret_cast<LPARAM>(market.c_str()));
}

// ---- The view and quote commands ------------------------------------------------------------------------

enum class ViewCommand {
  ForwardToActiveView,  // WM_USER+1 (id, param) to the active view, or a frame's active child view
  ShowStudio,           // bring up the studio view unless application integer 35 says otherwise
  OpenNamed,            // hand the record on to the view `name` with `flag`, bring it up
  OpenNamedWithStock,   // as OpenNamed with the stock popup's security in the record, always handed on
  OpenHelp,
  Chart,                // chart command `value` (0: the id itself) with the param
  ChartWithStock,       // chart command `value` for the stock popup's security
  TrendPlayback,
  EditionView3300,      // view 3300 in the editions that have it
  Trading,
  OpenView,             // view `value`, or id - `value` for OpenViewOffset
  OpenViewOffset,
  Nothing,
  ToQuoteCentre,        // WM_USER+1 (`value` or the id, 0) to view 1060, then bring it up
  ToQuoteCentreQuietly, // the same without bringing it up
  VendorChartPage,      // the vendor chart's web page `name`
  EditionLink,
  ChartModuleMenu,      // the chart module's studio menu with code `value`
  BringUpDocumentView,  // the active document view `name`
  ShowOrOpenView,       // view `value`: shown when it exists and is visible, else opened
  DrawingTools,
  EditionViewMenu,
};

struct ViewCommandRow {
  IdRange ids;
  ViewCommand action;
  UINT value = 0;
  const char* name = nullptr;
  int flag = 0;  // transfer flag of OpenNamed
};

constexpr UINT kEditionLinkExtraId = 0x200074;

constexpr ViewCommandRow kViewCommands[] = {
    {{32132, 32132}, ViewCommand::ForwardToActiveView},  // page up
    {{32140, 32140}, ViewCommand::ForwardToActiveView},  // page down
    {{32196, 32196}, ViewCommand::ForwardToActiveView},  // back
    {{32199, 32199}, ViewCommand::ForwardToActiveView},  // forward
    {{52831, 52831}, ViewCommand::ForwardToActiveView},  // refresh
    {{32300, 32300}, ViewCommand::ShowStudio},
    {{32301, 32301}, ViewCommand::OpenNamed, 0, "新闻资讯", 1},
    {{52787, 52787}, ViewCommand::OpenNamed, 0, "新闻资讯", 1},
    {{52853, 52853}, ViewCommand::OpenNamedWithStock, 0, "新闻资讯", 1},
    {{32332, 32332}, ViewCommand::OpenNamed, 0, "新闻资讯", -2},
    {{52785, 52785}, ViewCommand::OpenNamed, 0, "新闻资讯", -2},
    {{32302, 32302}, ViewCommand::OpenNamed, 0, kBasicAnalysisView, 0},
    {{52788, 52788}, ViewCommand::OpenNamed, 0, kBasicAnalysisView, 0},
    {{52855, 52855}, ViewCommand::OpenNamedWithStock, 0, kBasicAnalysisView, 0},
    {{32336, 32336}, ViewCommand::OpenNamed, 0, kBasicAnalysisView, 2},
    {{52786, 52786}, ViewCommand::OpenNamed, 0, kBasicAnalysisView, 2},
    {{32338, 32338}, ViewCommand::OpenNamed, 0, "股海日志", -2},
    {{33057, 33057}, ViewCommand::OpenNamed, 0, "股海日志", -2},
    {{33101, 33101}, ViewCommand::OpenNamed, 0, "股海日志", -2},
    {{33100, 33100}, ViewCommand::OpenNamed, 0, "十大股东搜索", -2},
    {{32303, 32303}, ViewCommand::OpenHelp},
    {{32304, 32308}, ViewCommand::Chart},  // quotes, star chart, rankings, history, sorted list
    {{32312, 32312}, ViewCommand::Chart},  // trend
    {{32320, 32320}, ViewCommand::Chart},  // technical analysis
    {{32344, 32344}, ViewCommand::Chart},  // overview
    {{52771, 52771}, ViewCommand::Chart, kChartQuoteList},
    {{52772, 52772}, ViewCommand::Chart, 32307},
    {{52773, 52773}, ViewCommand::Chart, 32308},
    {{52775, 52775}, ViewCommand::Chart, 32305},
    {{52776, 52776}, ViewCommand::Chart, 32306},
    {{52777, 52777}, ViewCommand::Chart, 32312},
    {{52778, 52778}, ViewCommand::Chart, 32320},
    {{52780, 52780}, ViewCommand::Chart, 32344},
    {{52858, 52858}, ViewCommand::ChartWithStock, kChartQuoteList},
    {{52859, 52859}, ViewCommand::ChartWithStock, 32312},
    {{52860, 52860}, ViewCommand::ChartWithStock, 32320},
    {{32315, 32315}, ViewCommand::TrendPlayback},
    {{52770, 52770}, ViewCommand::TrendPlayback},
    {{32324, 32324}, ViewCommand::EditionView3300, 3300},
    {{32328, 32328}, ViewCommand::Trading},
    {{52800, 52801}, ViewCommand::Trading},
    {{32543, 32543}, ViewCommand::OpenView, 4070},
    {{33090, 33090}, ViewCommand::Nothing},
    {{33092, 33093}, ViewCommand::Nothing},
    {{33091, 33091}, ViewCommand::ToQuoteCentre, 53000},
    {{33094, 33094}, ViewCommand::ToQuoteCentreQuietly, 998},
    {{33095, 33095}, ViewCommand::ToQuoteCentreQuietly, 997},
    {{33097, 33097}, ViewCommand::ToQuoteCentreQuietly, 996},
    {{33096, 33096}, ViewCommand::VendorChartPage, 0, dawnpad::settings::kVendorChartHomePage},
    {{33098, 33098}, ViewCommand::VendorChartPage, 0, dawnpad::settings::kVendorChartRegistrationPage},
    {{33099, 33099}, ViewCommand::VendorChartPage, 0, dawnpad::settings::kVendorChartAnnouncementPage},
    {{33150, 33152}, ViewCommand::EditionLink},
    {{33154, 33169}, ViewCommand::EditionLink},
    {{kEditionLinkExtraId, kEditionLinkExtraId}, ViewCommand::EditionLink},
    {{33180, 33180}, ViewCommand::OpenView, 5122},
    {{33181, 33181}, ViewCommand::OpenView, 5121},
    {{52781, 52781}, ViewCommand::ChartModuleMenu, 0x200070},
    {{52782, 52782}, ViewCommand::ChartModuleMenu, 0x2003EF},
    {{52783, 52783}, ViewCommand::ChartModuleMenu, 0x2007DC},
    {{52811, 52811}, ViewCommand::OpenView, 2170},
    {{52813, 52813}, ViewCommand::BringUpDocumentView, 0, "投资管理"},
    {{52826, 52827}, ViewCommand::ShowOrOpenView, 1004},
    {{52828, 52828}, ViewCommand::ShowOrOpenView, 1005},
    {{52832, 52832}, ViewCommand::DrawingTools},
    {{52864, 52864}, ViewCommand::OpenView, 1112},
    {{52865, 52872}, ViewCommand::EditionViewMenu},
    {{52900, 52904}, ViewCommand::ToQuoteCentre},
    {{52906, 52911}, ViewCommand::ToQuoteCentre},
    {{52913, 52915}, ViewCommand::ToQuoteCentre},
    {{52917, 52917}, ViewCommand::ToQuoteCentre},
    {{52919, 52921}, ViewCommand::ToQuoteCentre},
    {{52923, 52923}, ViewCommand::ToQuoteCentre},
    {{52925, 52928}, ViewCommand::ToQuoteCentre},
    {{52930, 52941}, ViewCommand::OpenViewOffset, 48366},  // views 4564 to 4575
};

// Chart commands that go to the trend playback view while it was the last one active.
constexpr UINT kPlaybackChartCodes[] = {32304, 32308, 32312, 32320};

// The OEM editions that have view 3300.
constexpr int kEditionsWithView3300[] = {0x3000007, 0x300000B};

template <class Row>
const Row* FindRow(std::span<const Row> rows, UINT id) {
  const auto found = std::ranges::find_if(rows, [id](const Row& row) { return row.ids.Holds(id); });
  return found != rows.end() ? &*found : nullptr;
}

// One view or quote command: what the preamble found out, and the steps the commands share.
class ViewCommandRun {
 public:
  ViewCommandRun(CZylQorStudioView& view, UINT id, LPARAM param) : m_view(view), m_id(id), m_param(param) {}

  // Remembers the active view, asks for the active chart and takes its current security.
  void Prepare() {
    m_previous = CZylDataChannelCtrl::GetActiveZylView(0);
    m_record.Clear();
    IgnoreWindowTrack(TRUE);
    m_chart = ActiveDocumentView(dawnpad::names::kChartView, 1, 0, 0);
    if (m_chart.window == nullptr) return;
    m_record.SetDataId(StockDataRecord::kDataId);
    m_record.SetSourceValues(static_cast<std::int32_t>(m_chart.first), static_cast<std::int32_t>(m_chart.second));
    // The news commands hand on only the chart's address, not what it shows.
    if (m_id != 52785 && m_id != 32332) ReadChartRecord(m_chart.window, m_record);
  }

  void Run(const ViewCommandRow& row, const dawnpad::SecurityRecord& stock);

 private:
  void ForwardToActiveView();
  void ShowStudio();
  void OpenNamed(LPCSTR name, int flag);
  void TakeStockSecurity(const dawnpad::SecurityRecord& stock);
  void ChartCommand(UINT code, LPARAM argument);
  void TrendPlayback();
  void ToQuoteCentre(UINT code, bool bringUp);
  void DrawingTools();

  CZylQorStudioView& m_view;
  const UINT m_id;
  const LPARAM m_param;
  CWnd* m_previous = nullptr;
  DocumentView m_chart;
  StockDataRecord m_record;
};

void ViewCommandRun::Run(const ViewCommandRow& row, const dawnpad::SecurityRecord& stock) {
  switch (row.action) {
    case ViewCommand::ForwardToActiveView: ForwardToActiveView(); break;
    case ViewCommand::ShowStudio: ShowStudio(); break;
    case ViewCommand::OpenNamed: OpenNamed(row.name, row.flag); break;
    case ViewCommand::OpenNamedWithStock:
      TakeStockSecurity(stock);
      OpenNamed(row.name, row.flag);
      break;
    case ViewCommand::OpenHelp: m_view.OpenHelp(); break;
    case ViewCommand::Chart: ChartCommand(row.value != 0 ? row.value : m_id, m_param); break;
    case ViewCommand::ChartWithStock: {
      SecurityReference reference(stock.Code(), stock.Market());
      ChartCommand(row.value, reinterpret_cast<LPARAM>(reference.data()));
      break;
    }
    case ViewCommand::TrendPlayback: TrendPlayback(); break;
    case ViewCommand::EditionView3300:
      if (std::ranges::find(kEditionsWithView3300, dawnpad::g_module.oemEdition) != std::end(kEditionsWithView3300)) {
        OpenView(static_cast<int>(row.value));
      }
      break;
    case ViewCommand::Trading: AskModule(dawnpad::names::kTradeModule, -12); break;
    case ViewCommand::OpenView: OpenView(static_cast<int>(row.value)); break;
    case ViewCommand::OpenViewOffset: OpenView(static_cast<int>(m_id - row.value)); break;
    case ViewCommand::Nothing: break;
    case ViewCommand::ToQuoteCentre: ToQuoteCentre(row.value != 0 ? row.value : m_id, true); break;
    case ViewCommand::ToQuoteCentreQuietly: ToQuoteCentre(row.value, false); break;
    case ViewCommand::VendorChartPage: CZylDataChannelCtrl::RunIE(row.name, 0, 0); break;
    case ViewCommand::EditionLink: m_view.OnEditionLinkCommand(m_id); break;
    case ViewCommand::ChartModuleMenu:
      if (CZylResource* chart = m_view.ChartResource()) chart->DoResourceAppStudioMenu(0, static_cast<int>(row.value));
      break;
    case ViewCommand::BringUpDocumentView:
      if (CWnd* window = ActiveDocumentView(row.name, 1, 1, 1).window) CZylDataChannelCtrl::ActiveZylView(window);
      break;
    case ViewCommand::ShowOrOpenView:
      IgnoreWindowTrack(FALSE);
      ShowOrOpen(FindView(static_cast<int>(row.value)), static_cast<int>(row.value));
      break;
    case ViewCommand::DrawingTools: DrawingTools(); break;
    case ViewCommand::EditionViewMenu: m_view.OnEditionViewCommand(m_id); break;
  }
}

void ViewCommandRun::ForwardToActiveView() {
  CWnd* target = m_previous;
  if (auto* frame = dynamic_cast<CZylSuperFrameWnd*>(target); frame != nullptr && frame->GetActiveZylView() != nullptr) {
    target = frame->GetActiveZylView();
  }
  SendProcessor(target, m_id, m_param);
}

void ViewCommandRun::ShowStudio() {
  // Application integer 35 set: the host keeps the studio view where it is.
  if (CZylAppStudioView::GetApplicationInt(35) == 0) CZylDataChannelCtrl::ActiveZylView(&m_view);
}

// Hands the record to the view of that name with the transfer flag and brings the view up; nothing when the
// view does not exist or is the one that was active.
void ViewCommandRun::OpenNamed(LPCSTR name, int flag) {
  CWnd* target = std::string_view(name) == kBasicAnalysisView ? ActiveDocumentView(name, 1, 1, 1).window
                                                               : CZylDataChannelCtrl::GetZylView(name, 0);
  if (target == nullptr || target == m_previous) return;
  if (m_record.DataId() != 0) {
    m_record.SetTransferFlag(flag);
    if (CZylDataChannelCtrl* channel = CZylDataChannelCtrl::GetZylDataChannelCtrl(target)) {
      channel->SetZylData(static_cast<int>(m_record.DataId()), m_record.data(), m_record.size());
    }
  }
  CZylDataChannelCtrl::ActiveZylView(target);
}

// Puts the stock popup's security into the record and forgets the view that was active, so that the target
// gets it even when it was that view.
void ViewCommandRun::TakeStockSecurity(const dawnpad::SecurityRecord& stock) {
  m_record.SetCode(stock.Code());
  m_record.SetMarket(stock.Market());
  m_previous = nullptr;
}

void ViewCommandRun::ChartCommand(UINT code, LPARAM argument) {
  if (CZylDataChannelCtrl::GetLastOnActiveZylViewID() == kTrendPlaybackView &&
      std::ranges::find(kPlaybackChartCodes, code) != std::end(kPlaybackChartCodes)) {
    SendProcessor(FindView(kTrendPlaybackView), code, argument);
    return;
  }
  CWnd* chart = ActiveDocumentView(dawnpad::names::kChartView, 1, 1, 1).window;
  if (chart == nullptr) return;
  IgnoreWindowTrack(TRUE);
  if (argument != 0) SendProcessor(chart, kChartSelectSecurity, argument);
  SendProcessor(chart, code, -1);
  CZylDataChannelCtrl::ActiveZylView(chart);
}

void ViewCommandRun::TrendPlayback() {
  IgnoreWindowTrack(FALSE);
  if (m_chart.window != nullptr) {
    SendProcessor(m_chart.window, kChartTrendPlayback, 0);
    return;
  }
  ShowOrOpen(CZylDataChannelCtrl::GetZylView("走势回放", 0), kTrendPlaybackView);
}

void ViewCommandRun::ToQuoteCentre(UINT code, bool bringUp) {
  CWnd* centre = FindView(kQuoteCentreView);
  if (centre == nullptr) return;
  SendProcessor(centre, code, 0);
  if (bringUp) CZylDataChannelCtrl::ActiveZylView(centre);
}

void ViewCommandRun::DrawingTools() {
  if (m_previous == nullptr || m_chart.window == nullptr) return;
  SendProcessor(m_chart.window, kChartTechnicalAnalysis, 0);
  CZylDataChannelCtrl::ActiveZylView(m_chart.window);
  SendProcessor(m_chart.window, kChartDrawingTools, m_previous != m_chart.window ? 1 : 0);
}

// ---- The tool and module commands -----------------------------------------------------------------------

enum class ToolCommand {
  AskModule,           // GetResourceData(`name`, `value`, `wParam`)
  OpenNamedView,       // ActiveZylView(`name`, 1)
  OpenView,            // view `value`
  QuickTrade,          // the chart's quick-trade security to the trading tasks with code `value`
  PresetOrder,
  PassBack,            // back through OnZylProcessor(id, 0)
  MultiStockDropDown,
  MessagingDropDown,
  CalculatorDropDown,
  ChartSecurityToMessaging,
  ExcelOutput,
  Calculator,
  Nothing,
  SystemMessages,
  Upgrade,             // UpgradeSoft(`value`, 0)
  StockToMessaging,
};

struct ToolCommandRow {
  IdRange ids;
  ToolCommand action;
  bool releaseTrack = false;  // IgnoreWindowTrack(FALSE) first
  UINT value = 0;
  const char* name = nullptr;
  WPARAM wParam = 0;
};

constexpr bool kRelease = true;
constexpr bool kKeep = false;

constexpr ToolCommandRow kToolCommands[] = {
    // Migrates the archive of the earlier edition.
    {{32200, 32200}, ToolCommand::AskModule, kRelease, 0xFFFF9999, dawnpad::names::kChartModule},
    {{32838, 32838}, ToolCommand::OpenNamedView, kRelease, 0, "股海日志"},
    {{32840, 32840}, ToolCommand::OpenNamedView, kRelease, 0, "信息同步浏览"},
    {{32841, 32841}, ToolCommand::OpenView, kRelease, 1111},
    {{32842, 32842}, ToolCommand::OpenView, kRelease, 99},
    {{32850, 32850}, ToolCommand::QuickTrade, kKeep, 0x4000011},  // quick buy
    {{32851, 32851}, ToolCommand::QuickTrade, kKeep, 0x4000012},  // quick sell
    {{32854, 32854}, ToolCommand::AskModule, kKeep, 0x4000013, dawnpad::names::kTradeTasksModule},  // trade query
    {{32855, 32855}, ToolCommand::PresetOrder, kKeep, 0x4000014},
    {{52771, 52772}, ToolCommand::PassBack},
    {{52777, 52778}, ToolCommand::PassBack},
    {{52780, 52780}, ToolCommand::PassBack},
    {{52785, 52786}, ToolCommand::PassBack},
    {{52800, 52800}, ToolCommand::PassBack},
    {{52811, 52811}, ToolCommand::PassBack},
    {{52813, 52813}, ToolCommand::PassBack},
    {{52826, 52828}, ToolCommand::PassBack},
    {{52784, 52784}, ToolCommand::MultiStockDropDown},
    {{52791, 52791}, ToolCommand::AskModule, kKeep, 0x100030, dawnpad::names::kIndexModule},
    {{52792, 52792}, ToolCommand::AskModule, kKeep, 0x100031, dawnpad::names::kIndexModule},
    {{52810, 52810}, ToolCommand::OpenView, kRelease, 2150},
    {{52812, 52812}, ToolCommand::OpenView, kRelease, kMyQorView},
    {{52814, 52814}, ToolCommand::OpenView, kRelease, 3001},  // the messaging main panel
    {{52815, 52815}, ToolCommand::MessagingDropDown},
    {{52816, 52816}, ToolCommand::AskModule, kRelease, 0x30003036, dawnpad::names::kMessagingModule},  // the forum view
    {{52817, 52817}, ToolCommand::OpenView, kRelease, 3011},  // the mail frame
    {{52818, 52818}, ToolCommand::OpenView, kRelease, 3020},
    {{52820, 52820}, ToolCommand::ChartSecurityToMessaging},
    {{52821, 52821}, ToolCommand::OpenView, kRelease, 3012},
    {{52822, 52822}, ToolCommand::OpenView, kRelease, 3013},
    {{52823, 52823}, ToolCommand::OpenView, kRelease, 3015},
    {{52824, 52824}, ToolCommand::OpenNamedView, kRelease, 0, "数据输出"},
    {{52825, 52825}, ToolCommand::ExcelOutput},
    {{52829, 52829}, ToolCommand::Calculator},
    {{52830, 52830}, ToolCommand::CalculatorDropDown},
    {{52833, 52834}, ToolCommand::Nothing},
    {{52843, 52843}, ToolCommand::SystemMessages, kRelease},
    {{52844, 52844}, ToolCommand::OpenView, kRelease, 998},
    {{52845, 52845}, ToolCommand::Upgrade, kKeep, 600},
    {{52846, 52846}, ToolCommand::Upgrade, kKeep, 13},
    {{52847, 52847}, ToolCommand::OpenView, kRelease, 1100},
    {{52850, 52850}, ToolCommand::AskModule, kKeep, 0x50000008, dawnpad::names::kMarketDataModule},
    {{52851, 52851}, ToolCommand::AskModule, kKeep, 0x6000008C, dawnpad::names::kMarketDataModule},
    {{52852, 52852}, ToolCommand::AskModule, kKeep, 0x6000008D, dawnpad::names::kMarketDataModule},
    {{52857, 52857}, ToolCommand::StockToMessaging},
    // Analysis data management.
    {{52861, 52861}, ToolCommand::AskModule, kKeep, 1, kDataControl, 1},
    {{52862, 52862}, ToolCommand::OpenView, kKeep, 1201},
    {{52863, 52863}, ToolCommand::OpenView, kKeep, 1202},
    {{52890, 52890}, ToolCommand::OpenView, kKeep, 1050},
    {{52891, 52891}, ToolCommand::OpenView, kKeep, 1051},
    {{52892, 52892}, ToolCommand::OpenView, kKeep, 1052},
    {{52893, 52893}, ToolCommand::OpenView, kKeep, 4080},
    {{52894, 52894}, ToolCommand::OpenView, kKeep, 1053},
    {{52896, 52896}, ToolCommand::OpenView, kKeep, 1054},
};

constexpr int kQuickTradeSecurity = static_cast<int>(0x80000003);
constexpr int kMarketDataExcel = 0x6000008E;
constexpr char kWorkbookName[] = "\\zylqoratl.xls";
constexpr char kCalculatorCaption[] = "计算器";
constexpr char kWindowsFolder[] = "C:\\Windows";
constexpr char kCalculatorProgram[] = "\\system32\\calc.exe";

// The chart module's quick-trade security: an answer the trading tasks take back, 0 without one.
LONG QuickTradeSecurity() {
  char* out = nullptr;
  return AskModule(dawnpad::names::kChartModule, kQuickTradeSecurity, 0, 0, &out);
}

void QuickTrade(int code) {
  const LONG security = QuickTradeSecurity();
  if (security != 0) {
    AskModule(dawnpad::names::kTradeTasksModule, code, static_cast<WPARAM>(security), -1);
  } else {
    ActiveDocumentView(dawnpad::names::kChartView, 1, 0, 0);
  }
}

void PresetOrder(int code) {
  const LONG security = QuickTradeSecurity();
  if (security != 0) AskModule(dawnpad::names::kTradeTasksModule, code, static_cast<WPARAM>(security), 0);
}

void ChartSecurityToMessaging() {
  CWnd* chart = ActiveDocumentView(dawnpad::names::kChartView, 1, 0, 0).window;
  if (chart == nullptr) return;
  StockDataRecord record;
  record.Clear();
  ReadChartRecord(chart, record);
  SecurityToMessaging(record.Code(), record.Market());
}

// The dynamic workbook opens in the spreadsheet program through the shell's "open".
void ExcelOutput() {
  AskModule(dawnpad::names::kMarketDataModule, kMarketDataExcel);
  const std::string workbook = std::string(CZylDataChannelCtrl::GetZylQorSystemInformation(11)) + kWorkbookName;
  ShellExecute(nullptr, "open", workbook.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void RunCalculator() {
  const std::string program = std::string(kWindowsFolder) + kCalculatorProgram;
  CZylDataChannelCtrl::RunExternExe(kCalculatorCaption, program.c_str());
}

BOOL RunToolCommand(CZylQorStudioView& view, const ToolCommandRow& row, UINT id,
                    const dawnpad::SecurityRecord& stock) {
  if (row.releaseTrack) IgnoreWindowTrack(FALSE);
  switch (row.action) {
    case ToolCommand::AskModule: AskModule(row.name, static_cast<int>(row.value), row.wParam); break;
    case ToolCommand::OpenNamedView: CZylDataChannelCtrl::ActiveZylView(row.name, 1); break;
    case ToolCommand::OpenView: OpenView(static_cast<int>(row.value)); break;
    case ToolCommand::QuickTrade: QuickTrade(static_cast<int>(row.value)); break;
    case ToolCommand::PresetOrder: PresetOrder(static_cast<int>(row.value)); break;
    case ToolCommand::PassBack: view.OnZylProcessor(id, 0); break;
    case ToolCommand::MultiStockDropDown: view.ShowMultiStockDropDown(); break;
    case ToolCommand::MessagingDropDown: view.ShowMessagingDropDown(); break;
    case ToolCommand::CalculatorDropDown: view.ShowCalculatorDropDown(); break;
    case ToolCommand::ChartSecurityToMessaging: ChartSecurityToMessaging(); break;
    case ToolCommand::ExcelOutput: ExcelOutput(); break;
    case ToolCommand::Calculator: RunCalculator(); break;
    case ToolCommand::Nothing: break;
    case ToolCommand::SystemMessages: view.SetSystemMessage(); break;
    case ToolCommand::Upgrade: CZylDataChannelCtrl::UpgradeSoft(static_cast<int>(row.value), 0); break;
    case ToolCommand::StockToMessaging: SecurityToMessaging(stock.Code(), stock.Market()); break;
  }
  return TRUE;
}

// ---- The routing of OnZylProcessor ----------------------------------------------------------------------

// Fixed ids taken before the ranges.
enum class FixedCommand { Close, Dispatch, EditionLink, Sector };

struct FixedCommandRow {
  IdRange ids;
  FixedCommand action;
  LRESULT result;
};

constexpr FixedCommandRow kFixedCommands[] = {
    {{32212, 32212}, FixedCommand::Close, 0},  // Esc
    {{52855, 52855}, FixedCommand::Dispatch, 0},
    {{52858, 52860}, FixedCommand::Dispatch, 0},
    {{33012, 33012}, FixedCommand::Sector, 0},
    {{33150, 33152}, FixedCommand::EditionLink, 0},
    {{33154, 33178}, FixedCommand::EditionLink, 0},
    {{kEditionLinkExtraId, kEditionLinkExtraId}, FixedCommand::EditionLink, 0},
    {{52790, 52790}, FixedCommand::Sector, 1},
    {{52854, 52854}, FixedCommand::Sector, 1},
};

constexpr IdRange kMessagingIds{0x300000, 0x3FFFFF};
constexpr IdRange kIndexIds{0x131000, 0x131FFF};

LRESULT RunFixedCommand(CZylQorStudioView& view, const FixedCommandRow& row, UINT id, LPARAM param) {
  switch (row.action) {
    case FixedCommand::Close: break;
    case FixedCommand::Dispatch: view.DispatchCommand(id, param); break;
    case FixedCommand::Sector: view.OnSectorCommand(id); break;
    case FixedCommand::EditionLink: view.OnEditionLinkCommand(id); break;
  }
  return row.result;
}

// The number of analysis-picture styles the start resource holds; 0 without it.
int AnalysisStyleCount() {
  const CZylStartResource* start = CZylStartResource::Find();
  return start != nullptr ? start->GetStyleCount() : 0;
}

// The chart module's studio-menu code of a command id, or 0 when the id is not the chart module's.
int ChartMenuCode(UINT id) {
  if (id >= kStyleIdFirst && id <= kStyleIdLast) {
    const int index = static_cast<int>(id) - kStyleIdFirst;
    const int styles = AnalysisStyleCount();
    if (index == styles) return kChartMoreStyles;
    if (index == styles + 1) return kChartSaveStyle;
    return kChartFirstStyle + index;
  }
  const UINT owner = OwnerOf(id);
  return owner == kOwnerChart || owner == kOwnerChart2 ? static_cast<int>(id) : 0;
}

// Hands a command id to the module that owns its range; false when no module takes it.
bool RouteToModule(CZylQorStudioView& view, UINT id) {
  if (CZylResource* chart = view.ChartResource()) {
    if (const int code = ChartMenuCode(id); code != 0) {
      chart->DoResourceAppStudioMenu(0, code);
      return true;
    }
  }
  const UINT owner = OwnerOf(id);
  if (owner == kOwnerBaseView) {
    if (CZylResource* base = view.BaseViewResource()) {
      base->DoResourceAppStudioMenu(0, static_cast<int>(id));
      return true;
    }
  }
  if (owner == kOwnerTradeControl) {
    if (CZylResource* trade = view.TradeResource()) {
      trade->DoResourceAppStudioMenu(0, static_cast<int>(id));
      return true;
    }
  }
  return false;
}

}  // namespace

// ---- StudioRouting ---------------------------------------------------------------------------------------

const dawnpad::SecurityRecord& StudioRouting::StockRecord(const CZylQorStudioView& view) { return view.m_stockRecord; }

LRESULT StudioRouting::Route(CZylQorStudioView& view, UINT id, LPARAM param) {
  if (const FixedCommandRow* fixed = FindRow<FixedCommandRow>(kFixedCommands, id)) {
    return RunFixedCommand(view, *fixed, id, param);
  }
  if (kMessagingIds.Holds(id)) {
    AskModule(dawnpad::names::kMessagingModule, static_cast<int>(id), static_cast<WPARAM>(param));
    return 1;
  }
  if (kIndexIds.Holds(id)) {
    AskModule(dawnpad::names::kIndexModule, static_cast<int>(id));
    return 1;
  }
  if (RouteToModule(view, id)) return 1;
  // Chart commands while the chart module is missing: the index module may take them.
  if (OwnerOf(id) == kOwnerChart) {
    if (const LONG answer = AskModule(dawnpad::names::kIndexModule, static_cast<int>(id)); answer != 0) return answer;
  }
  if (const BOOL handled = view.DispatchCommand(id, 0); handled != 0) return handled;
  if (const BOOL handled = view.DispatchToolCommand(id); handled != 0) return handled;
  return view.StudioBox().OnZylProcessor(id, param);
}

BOOL StudioRouting::DispatchCommand(CZylQorStudioView& view, UINT id, LPARAM param) {
  ViewCommandRun run(view, id, param);
  run.Prepare();
  const ViewCommandRow* row = FindRow<ViewCommandRow>(kViewCommands, id);
  if (row == nullptr) return 0;
  run.Run(*row, StockRecord(view));
  return 1;
}

BOOL StudioRouting::DispatchToolCommand(CZylQorStudioView& view, UINT id) {
  const ToolCommandRow* row = FindRow<ToolCommandRow>(kToolCommands, id);
  return row != nullptr ? RunToolCommand(view, *row, id, StockRecord(view)) : 0;
}

BOOL StudioRouting::OnStockPopupMenu(CZylQorStudioView& view, int kind, void* first, void* second) {
  switch (kind) {
    case 3: {
      int vendorChart = 0;
      char productText[64] = {};
      CZylDataChannelCtrl::GetResourceData(dawnpad::names::kStartPage, 0, reinterpret_cast<WPARAM>(&vendorChart), 0, productText,
                                           sizeof productText, nullptr);
      if (vendorChart == 0) view.TrackStockMenu(first, second);
      return 0;
    }
    case 4:
      view.FillStockMenu(first, second, 1);
      return 0;
    case 32312:
    case 32320: {
      SecurityReference reference(first != nullptr ? static_cast<const char*>(first) : "",
                                  second != nullptr ? static_cast<const char*>(second) : "");
      IgnoreWindowTrack(TRUE);
      const BOOL result = view.DispatchCommand(static_cast<UINT>(kind), reinterpret_cast<LPARAM>(reference.data()));
      IgnoreWindowTrack(FALSE);
      return result;
    }
    default:
      return 0;
  }
}

// ---- The view's members ----------------------------------------------------------------------------------

LRESULT CZylQorStudioView::OnZylProcessor(UINT code, LPARAM param) { return StudioRouting::Route(*this, code, param); }

BOOL CZylQorStudioView::DispatchCommand(UINT id, LPARAM param) {
  return StudioRouting::DispatchCommand(*this, id, param);
}

BOOL CZylQorStudioView::DispatchToolCommand(UINT id, LPARAM /*param*/) {
  return StudioRouting::DispatchToolCommand(*this, id);
}

BOOL CZylQorStudioView::OnStockPopupMenu(int kind, void* first, void* second) {
  return StudioRouting::OnStockPopupMenu(*this, kind, first, second);
}
