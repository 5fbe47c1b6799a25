// The studio view's command routing against what the outside modules and the host were asked: the analysis
// modules' recording stand-ins (vandcore::RecordedCalls) and the host's recorded calls.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/StudioRecords.h"
#include "dawnpad_test_support.h"
#include "studio/ToolTips.h"
#include "vandcore/RecordingResource.h"
#include "vandcore/StandInRecorder.h"
#include "vandcore/VandChartView.h"
#include "vandcore/ZylVandChart.h"
#include "vandcore/ZylVandData.h"
#include "vandcore/ZylVandIndex.h"
#include "win/shell.h"

// A view the routing opens by name or id: records, under its caption, the processor requests it gets and the
// records handed to it (as the chart's stand-in view does), and reads nothing.
class CRoutingTestView : public CZylView {
  // Gives the class the run-time information from which zylfc::AddHostView makes the view. It
  // needs a constructor without arguments, so state a test wants to pass in has to come another
  // way.
  DECLARE_DYNCREATE(CRoutingTestView)

 public:
  // Copies the bytes at once, since the sender may hand over a local record that is gone when the
  // test looks. The buffer must hold size bytes. Answering size reports all of it as taken.
  int SetZylData(int id, const void* buffer, int size) override {
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    Record(vandcore::CallKind::DataWrite, id, 0, std::vector<std::uint8_t>(bytes, bytes + size));
    return size;
  }

 protected:
  // WM_USER + 1 is the message of a processor request, with the code in wParam and the param in
  // lParam. It is answered with 1 without reaching the base class; all other messages go there, so
  // the window works as usual.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != WM_USER + 1) return CZylView::WindowProc(message, wParam, lParam);
    Record(vandcore::CallKind::ViewRequest, static_cast<int>(wParam), lParam, {});
    return 1;
  }

 private:
  void Record(vandcore::CallKind kind, int code, LPARAM lParam, std::vector<std::uint8_t> bytes) {
    // The caption takes the place of a module name, so that test views and modules appear in one
    // trace, in the order they were called. Two views with one caption could not be told apart.
    vandcore::AddRecordedCall({GetZylViewTitle().GetString(), kind, code, 0, lParam, "", std::move(bytes), 1});
  }
};

IMPLEMENT_DYNCREATE(CRoutingTestView, CZylView)

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using vandcore::CallKind;

// Which outside modules are registered.
enum class Modules {
  kAll,      // the analysis modules with the chart (and its view "分析图表"), the others and "Murmelo"
  kNoChart,  // all but the chart module
  kNone,     // none at all
};

// The views the routing opens, by name and id: recording views of the test.  The test's start view is active
// before each command; the table gives the view active after it.
struct TestView {
  int id;
  const char* name;
};
// No command in the tables opens this view, so if it is still active after a command, the command
// brought up no other view.
constexpr int kStartView = 4999;
constexpr int kStudioView = 999;
constexpr int kChartViewId = vandcore::kChartViewId;
// A view can become active only if it is registered, so a new table row that opens a view needs an
// entry here as well. The chart view is absent because the chart module registers its own. Views
// with a Chinese name keep that exact name, as it is also what the trace shows.
constexpr TestView kTestViews[] = {
    {kStartView, "test start"}, {5001, "新闻资讯"}, {5002, "基本分析"}, {5003, "股海日志"},
    {5004, "十大股东搜索"},     {5005, "投资管理"}, {5006, "信息同步浏览"}, {5007, "数据输出"},
    {1060, "行情中心"},         {1009, "走势回放"}, {99, "view 99"},    {998, "view 998"},
    {1004, "view 1004"},        {1005, "view 1005"}, {1050, "view 1050"}, {1054, "view 1054"},
    {1100, "view 1100"},        {1111, "view 1111"}, {1112, "view 1112"}, {1201, "view 1201"},
    {1202, "view 1202"},        {2150, "view 2150"}, {2170, "view 2170"}, {3001, "view 3001"},
    {3011, "view 3011"},        {3012, "view 3012"}, {3013, "view 3013"}, {3014, "view 3014"},
    {3015, "view 3015"},        {3020, "view 3020"}, {3300, "view 3300"}, {4070, "view 4070"},
    {4080, "view 4080"},        {4564, "view 4564"}, {4575, "view 4575"}, {5121, "view 5121"},
    {5122, "view 5122"},
};

// A code as the tables write it: decimal for command ids and small negative codes, else hexadecimal (of the 32
// bits).
std::string CodeText(int code) {
  char text[16];
  // The code -12 prints as "-12" and 52771 as "52771". 0x80000003 is a large negative int, falls
  // below -0x100 and prints as "0x80000003"; 0x10000 is the first positive code in hexadecimal.
  // Expected texts in the tables must follow the same limits or they will not match.
  if (code > -0x100 && code < 0x10000) {
    std::snprintf(text, sizeof text, "%d", code);
  } else {
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(code));
  }
  return text;
}

std::string KindText(CallKind kind) {
  // There is no default, so a compiler that checks enum switches can report a new kind that lacks
  // a text. The "?" after the switch serves values outside the enum.
  switch (kind) {
    case CallKind::ResourceData: return "data";
    case CallKind::AppStudioMenu: return "menu";
    case CallKind::AppStudioMenuFill: return "menufill";
    case CallKind::ViewRequest: return "request";
    case CallKind::DataRead: return "read";
    case CallKind::DataWrite: return "write";
  }
  return "?";
}

// "<module or view> <kind> <code>" of each recorded call; the reads of the current security only when asked.
std::vector<std::string> ModuleCalls(bool withReads = false) {
  std::vector<std::string> calls;
  for (const vandcore::RecordedCall& call : vandcore::RecordedCalls()) {
    // The tables leave reads out, so a row such as Basic32302 lists just the write. Tests about
    // where a record comes from ask for the reads too.
    if (call.kind == CallKind::DataRead && !withReads) continue;
    calls.push_back(call.module + " " + KindText(call.kind) + " " + CodeText(call.code));
  }
  return calls;
}

// The recorded host services the routing calls, as "<name>: <arguments>".
std::vector<std::string> RoutedHostCalls() {
  // Other host calls, such as IgnoreWindowTrack, are dropped so that the tables need not list
  // them. A service missing here goes unnoticed even when a command calls it, so add its name
  // before a row relies on it.
  constexpr std::string_view kRouted[] = {"RunIE", "RunExternExe", "UpgradeSoft", "SetSystemMessage", "HtmlHelp"};
  std::vector<std::string> calls;
  for (const zylfc::HostCall& call : zylfc::RecordedHostCalls()) {
    if (std::ranges::find(kRouted, call.name) != std::end(kRouted)) calls.push_back(call.name + ": " + call.arguments);
  }
  return calls;
}

// Each host call holds its expected text ("RunIE: address ...").
MATCHER_P(HostCallsMatch, expected, "") {
  // The sizes are compared first, which keeps arg[i] in range and makes an empty expectation match
  // nothing but an empty trace. Position counts: the first text is looked for in the first call,
  // and so on.
  if (arg.size() != expected.size()) return false;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (arg[i].find(expected[i]) == std::string::npos) return false;
  }
  return true;
}

// A stand-in for the messaging core: records the codes it gets, answers 0.
std::unique_ptr<CZylResource> MessagingStandIn() {
  // The name given to the recorder is the one the trace shows. It equals the name the module is
  // registered under, so the two have to be changed together.
  return std::make_unique<vandcore::CZylRecordingResource>("Murmelo");
}

}  // namespace

class StudioRoutingTest : public DawnpadRootTest {
 protected:
  void SetUp() override {
    // Stops here if the base fixture fails, since the host cannot be built without what it
    // prepares.
    ASSERT_NO_FATAL_FAILURE(DawnpadRootTest::SetUp());
    vandcore::ResetAnswers();
  }
  void TearDown() override {
    // The host is torn down before the records are cleared, so that calls made while it closes do
    // not stay behind for the next test. Scripted answers are dropped too, as they outlive the
    // host.
    m_host.reset();
    vandcore::ClearRecordedCalls();
    vandcore::ResetAnswers();
    DawnpadRootTest::TearDown();
  }

  // The start resource with styles analysis-picture styles, the studio view, the modules and the test's views;
  // the test's start view is the active view and every record is cleared.
  CZylQorStudioView& Start(Modules modules, int styles = 0) {
    // Writes StyleName1 and StyleFile1 up to the number asked for. With 0 the loop does not run
    // and the section gets no entry.
    for (int i = 1; i <= styles; ++i) {
      const std::string number = std::to_string(i);
      WriteConfigKey("template.ini", "分析画面风格", ("StyleName" + number).c_str(), ("风格" + number).c_str());
      WriteConfigKey("template.ini", "分析画面风格", ("StyleFile" + number).c_str(), ("style" + number + ".stl").c_str());
    }
    // The template file must be written by now, and the host must exist before modules or views
    // can be added to it, hence the order of the steps in this function.
    m_host = std::make_unique<DawnpadUnderHost>(DawnpadUnderHost::Options{.studioView = true});
    m_view = DawnpadUnderHost::StudioView();
    // The ASSERT macros need a function that returns void. This one returns a reference, so it
    // reports failures with EXPECT and carries on.
    EXPECT_NE(m_view, nullptr);
    if (modules != Modules::kNone) AddModules(modules == Modules::kAll);
    for (const TestView& view : kTestViews) {
      EXPECT_NE(zylfc::AddHostView(view.id, view.name, RUNTIME_CLASS(CRoutingTestView), "test"), nullptr)
          << view.name;
    }
    // Reads the styles written above. The number found decides which ids from 9150 on mean a
    // style.
    CZylStartResource::Find()->LoadAnalysisStyles();
    // Activating a view may itself be recorded, so the records are cleared after it and the test
    // sees just what its command does.
    CZylDataChannelCtrl::ActiveZylView(kStartView);
    ClearRecords();
    return *m_view;
  }

  // Empties the records of the modules, of the host and of the shell. Scripted answers stay, so a
  // test can clear in the middle and keep its script.
  static void ClearRecords() {
    vandcore::ClearRecordedCalls();
    zylfc::ClearHostCalls();
    win::ClearShellRequests();
  }

  // The chart view the chart module registered; null without it.
  static vandcore::CZylVandChartView* ChartView() {
    // A cast of a null pointer yields null, so a missing module and one of another class end in
    // the same null view.
    auto* chart = dynamic_cast<vandcore::CZylVandChart*>(CZylDataChannelCtrl::GetResourceClass("ZylVandChart"));
    return chart != nullptr ? chart->GetChartView() : nullptr;
  }

  // The processor requests the chart view got.
  static std::vector<vandcore::RecordedCall> ChartRequests() {
    std::vector<vandcore::RecordedCall> requests;
    for (const vandcore::RecordedCall& call : vandcore::RecordedCallsOf("分析图表")) {
      if (call.kind == CallKind::ViewRequest) requests.push_back(call);
    }
    return requests;
  }

  // The bytes the last call recorded of module and kind had.
  static std::vector<std::uint8_t> LastBytes(std::string_view module, CallKind kind) {
    // Each match replaces the one before, which leaves the last. With no match the result is
    // empty, so callers check the size before they decode.
    std::vector<std::uint8_t> bytes;
    for (const vandcore::RecordedCall& call : vandcore::RecordedCallsOf(module)) {
      if (call.kind == kind) bytes = call.bytes;
    }
    return bytes;
  }

  // Gives the view a stock popup's security.
  void SetStockSecurity(std::string_view code, std::string_view market) {
    // The record is a local that ends with this function, while the commands that use the security
    // run later; the view therefore has to keep the texts and not the pointer.
    dawnpad::SecurityRecord record;
    record.SetCode(code);
    record.SetMarket(market);
    m_view->SetStockRecord(record.data());
  }

  // Set by Start and owned by the host, so it is of no use before Start or after TearDown.
  CZylQorStudioView* m_view = nullptr;

 private:
  void AddModules(bool withChart) {
    zylhost::ZylHost& host = m_host->host;
    // The ids of these modules are fixed numbers, and the names must be those the routing and
    // ChartView() look up.
    EXPECT_TRUE(host.AddHostResource(3000, "Murmelo", "", MessagingStandIn()));
    EXPECT_TRUE(host.AddHostResource(100, "ZylVandData", "", std::make_unique<vandcore::CZylVandData>()));
    EXPECT_TRUE(host.AddHostResource(1002, "ZylVandIndex", "", std::make_unique<vandcore::CZylVandIndex>()));
    if (withChart) {
      EXPECT_TRUE(host.AddHostResource(101, "ZylVandChart", "", std::make_unique<vandcore::CZylVandChart>()));
    }
    // The four recorders take the ids 7000 to 7003, clear of each other and of the modules above.
    // They are added with or without the chart, so kNoChart differs from kAll in the chart module
    // alone.
    int id = 7000;
    for (const char* name : {vandcore::kZylBaseViewName, vandcore::kZylTradCtrlName, vandcore::kVandBSTaskName,
                             vandcore::kZylDataCtrlName}) {
      EXPECT_TRUE(host.AddHostResource(id++, name, "", std::make_unique<vandcore::CZylRecordingResource>(name)));
    }
  }

  std::unique_ptr<DawnpadUnderHost> m_host;
};

// ---- One table: a command id through OnZylProcessor ---------------------------------------------------------

struct RoutingCase {
  // The defaults describe a command that is answered with 1 and does nothing visible, so a row as
  // short as {"Nothing33090", 33090} still checks the result, the trace, the active view and the
  // host calls.
  const char* name;
  UINT id;
  Modules modules = Modules::kAll;
  // With n styles, 9150 up to 9150 + n - 1 are the styles and the next two ids are special. For n
  // = 3, 9150 gives 0x200003 and 9152 gives 0x200005, then 9153 gives 0x200001 and 9154 gives
  // 0x200002. With no styles the special pair is 9150 and 9151. Ids beyond the pair are mapped
  // like styles: 9169 is 19 further than 9150 and gives 0x200016.
  int styles = 0;
  LRESULT result = 1;
  std::vector<std::string> moduleCalls = {};
  int activeView = kStartView;              // the view active afterwards
  std::vector<std::string> hostCalls = {};  // each holds the text given, in order
};

// GoogleTest finds this overload through the namespace of the type and prints the name of the row;
// otherwise it would dump the bytes of the struct.
void PrintTo(const RoutingCase& routingCase, std::ostream* out) { *out << routingCase.name; }

class StudioRoutingTableTest : public StudioRoutingTest, public ::testing::WithParamInterface<RoutingCase> {};

// Start runs anew for each row, so rows do not depend on each other and may be moved or removed
// freely.
TEST_P(StudioRoutingTableTest, RoutesTheCommandToItsOwner) {
  const RoutingCase& routingCase = GetParam();
  CZylQorStudioView& view = Start(routingCase.modules, routingCase.styles);

  EXPECT_EQ(view.OnZylProcessor(routingCase.id, 0), routingCase.result);

  // The list is compared whole and in order, so a call too many fails as well. That matters for
  // rows with two requests, where the security has to be chosen before the chart is told what to
  // show.
  EXPECT_THAT(ModuleCalls(), ElementsAreArray(routingCase.moduleCalls));
  EXPECT_EQ(zylfc::ActiveZylViewId(), routingCase.activeView);
  EXPECT_THAT(RoutedHostCalls(), HostCallsMatch(routingCase.hostCalls));
}

// The title of the chart view, which is also its name in the trace. Calls to the chart module
// itself appear under "ZylVandChart", so the two ways to the chart can be told apart in a row.
constexpr char kChart[] = "分析图表";
// The chart view's trace of chart command code c: the command, then the chart brought up.
std::vector<std::string> ChartCommand(int code) { return {std::string(kChart) + " request " + CodeText(code)}; }

// Ranges and single ids overlap, and the rows pin down which wins. 0x200074 lies among the chart
// codes but is an edition link and reaches no module; 0x131000 to 0x131FFF go to the index module
// although the chart takes the ids on either side. Without the chart, 0x100123 falls to the index
// module. A button often sends another code than its own: 52777 asks the chart for 32312. Rows at
// the limits of a range guard against a comparison that is off by one.
const RoutingCase kRoutingCases[] = {
    // Fixed ids.
    {"EscDoesNothing", 32212, Modules::kAll, 0, 0},
    {"SectorCommand33012", 33012, Modules::kAll, 0, 0, {"基本分析 write 1000"}, 5002},
    {"SectorCommand52790", 52790, Modules::kAll, 0, 1, {"ZylVandIndex data 0x6000000D"}},
    {"SectorCommand52854", 52854, Modules::kAll, 0, 1, {"ZylVandIndex data 0x6000000D"}},
    {"EditionLink33150", 33150, Modules::kAll, 0, 0},
    {"EditionLink33178", 33178, Modules::kAll, 0, 0},
    {"EditionLink0x200074BeforeTheChartRange", 0x200074, Modules::kAll, 0, 0},
    // The messaging core's range.
    {"MessagingFirst", 0x300000, Modules::kAll, 0, 1, {"Murmelo data 0x300000"}},
    {"Messaging0x312345", 0x312345, Modules::kAll, 0, 1, {"Murmelo data 0x312345"}},
    {"MessagingLast", 0x3FFFFF, Modules::kAll, 0, 1, {"Murmelo data 0x3FFFFF"}},
    {"MessagingWithoutTheCore", 0x312345, Modules::kNone, 0, 1},
    // The index module's range, and the chart range around it.
    {"IndexFirst", 0x131000, Modules::kAll, 0, 1, {"ZylVandIndex data 0x131000"}},
    {"IndexLast", 0x131FFF, Modules::kAll, 0, 1, {"ZylVandIndex data 0x131FFF"}},
    {"BelowIndexIsChart", 0x130FFF, Modules::kAll, 0, 1, {"ZylVandChart menu 0x130FFF"}},
    {"AboveIndexIsChart", 0x132000, Modules::kAll, 0, 1, {"ZylVandChart menu 0x132000"}},
    {"IndexWithoutTheModule", 0x131000, Modules::kNone, 0, 1},
    // Chart ranges.
    {"Chart0x100123", 0x100123, Modules::kAll, 0, 1, {"ZylVandChart menu 0x100123"}},
    {"Chart0x100123WithoutChartGoesToIndex", 0x100123, Modules::kNoChart, 0, 1, {"ZylVandIndex data 0x100123"}},
    {"Chart0x2ABCDE", 0x2ABCDE, Modules::kAll, 0, 1, {"ZylVandChart menu 0x2ABCDE"}},
    {"BaseView", 0x412345, Modules::kAll, 0, 1, {"ZylBaseView menu 0x412345"}},
    {"TradeControl", 0x512345, Modules::kAll, 0, 1, {"ZylTradCtrl menu 0x512345"}},
    // Analysis-picture styles: three, then none.
    {"Style9150OfThree", 9150, Modules::kAll, 3, 1, {"ZylVandChart menu 0x200003"}},
    {"Style9152OfThree", 9152, Modules::kAll, 3, 1, {"ZylVandChart menu 0x200005"}},
    {"MoreStyles9153OfThree", 9153, Modules::kAll, 3, 1, {"ZylVandChart menu 0x200001"}},
    {"SaveStyle9154OfThree", 9154, Modules::kAll, 3, 1, {"ZylVandChart menu 0x200002"}},
    {"Style9169OfThree", 9169, Modules::kAll, 3, 1, {"ZylVandChart menu 0x200016"}},
    {"MoreStyles9150OfNone", 9150, Modules::kAll, 0, 1, {"ZylVandChart menu 0x200001"}},
    {"SaveStyle9151OfNone", 9151, Modules::kAll, 0, 1, {"ZylVandChart menu 0x200002"}},
    {"Style9152OfNone", 9152, Modules::kAll, 0, 1, {"ZylVandChart menu 0x200005"}},
    // View and quote commands: chart commands.
    {"Quotes32304", 32304, Modules::kAll, 0, 1, ChartCommand(32304), kChartViewId},
    {"StarChart32305", 32305, Modules::kAll, 0, 1, ChartCommand(32305), kChartViewId},
    {"Ranking32306", 32306, Modules::kAll, 0, 1, ChartCommand(32306), kChartViewId},
    {"History32307", 32307, Modules::kAll, 0, 1, ChartCommand(32307), kChartViewId},
    {"Sorted32308", 32308, Modules::kAll, 0, 1, ChartCommand(32308), kChartViewId},
    {"Trend32312", 32312, Modules::kAll, 0, 1, ChartCommand(32312), kChartViewId},
    {"Technical32320", 32320, Modules::kAll, 0, 1, ChartCommand(32320), kChartViewId},
    {"Overview32344", 32344, Modules::kAll, 0, 1, ChartCommand(32344), kChartViewId},
    {"QuoteList52771", 52771, Modules::kAll, 0, 1, ChartCommand(0x20006E), kChartViewId},
    {"Button52772", 52772, Modules::kAll, 0, 1, ChartCommand(32307), kChartViewId},
    {"Button52773", 52773, Modules::kAll, 0, 1, ChartCommand(32308), kChartViewId},
    {"StarChart52775As32305", 52775, Modules::kAll, 0, 1, ChartCommand(32305), kChartViewId},
    {"Button52776", 52776, Modules::kAll, 0, 1, ChartCommand(32306), kChartViewId},
    {"Button52777", 52777, Modules::kAll, 0, 1, ChartCommand(32312), kChartViewId},
    {"Button52778", 52778, Modules::kAll, 0, 1, ChartCommand(32320), kChartViewId},
    {"Button52780", 52780, Modules::kAll, 0, 1, ChartCommand(32344), kChartViewId},
    {"ChartCommandWithoutChart", 52775, Modules::kNoChart},
    {"StockQuoteList52858", 52858, Modules::kAll, 0, 0,
     {"分析图表 request 0x70002000", "分析图表 request 0x20006E"}, kChartViewId},
    {"StockTrend52859", 52859, Modules::kAll, 0, 0, {"分析图表 request 0x70002000", "分析图表 request 32312"}, kChartViewId},
    {"StockChart52860", 52860, Modules::kAll, 0, 0, {"分析图表 request 0x70002000", "分析图表 request 32320"}, kChartViewId},
    // Named views with the current security.
    {"News32301", 32301, Modules::kAll, 0, 1, {"新闻资讯 write 1000"}, 5001},
    {"News52787", 52787, Modules::kAll, 0, 1, {"新闻资讯 write 1000"}, 5001},
    {"News32332", 32332, Modules::kAll, 0, 1, {"新闻资讯 write 1000"}, 5001},
    {"News52785", 52785, Modules::kAll, 0, 1, {"新闻资讯 write 1000"}, 5001},
    {"NewsWithoutChartHandsNothing", 52785, Modules::kNoChart, 0, 1, {}, 5001},
    {"Basic32302", 32302, Modules::kAll, 0, 1, {"基本分析 write 1000"}, 5002},
    {"Basic52788", 52788, Modules::kAll, 0, 1, {"基本分析 write 1000"}, 5002},
    {"Basic32336", 32336, Modules::kAll, 0, 1, {"基本分析 write 1000"}, 5002},
    {"Basic52786", 52786, Modules::kAll, 0, 1, {"基本分析 write 1000"}, 5002},
    {"Journal32338", 32338, Modules::kAll, 0, 1, {"股海日志 write 1000"}, 5003},
    {"Journal33057", 33057, Modules::kAll, 0, 1, {"股海日志 write 1000"}, 5003},
    {"Journal33101", 33101, Modules::kAll, 0, 1, {"股海日志 write 1000"}, 5003},
    {"TopTen33100", 33100, Modules::kAll, 0, 1, {"十大股东搜索 write 1000"}, 5004},
    {"StockNews52853", 52853, Modules::kAll, 0, 1, {"新闻资讯 write 1000"}, 5001},
    // Other view commands.
    {"Help32303", 32303, Modules::kAll, 0, 1, {}, kStartView, {"HtmlHelp: "}},
    {"Studio32300", 32300, Modules::kAll, 0, 1, {}, kStudioView},
    {"Playback32315WithChart", 32315, Modules::kAll, 0, 1, ChartCommand(0x2003EE)},
    {"Playback52770WithoutChart", 52770, Modules::kNoChart, 0, 1, {}, 1009},
    {"Edition3300NotInThisEdition", 32324},
    {"Trading32328", 32328, Modules::kAll, 0, 1, {"ZylTradCtrl data -12"}},
    {"Trading52800", 52800, Modules::kAll, 0, 1, {"ZylTradCtrl data -12"}},
    {"Trading52801", 52801, Modules::kAll, 0, 1, {"ZylTradCtrl data -12"}},
    {"View4070", 32543, Modules::kAll, 0, 1, {}, 4070},
    {"Nothing33090", 33090},
    {"Nothing33093", 33093},
    {"QuoteCentre33091", 33091, Modules::kAll, 0, 1, {"行情中心 request 53000"}, 1060},
    {"QuoteCentre33094", 33094, Modules::kAll, 0, 1, {"行情中心 request 998"}},
    {"QuoteCentre33095", 33095, Modules::kAll, 0, 1, {"行情中心 request 997"}},
    {"QuoteCentre33097", 33097, Modules::kAll, 0, 1, {"行情中心 request 996"}},
    {"QuoteCentre52900", 52900, Modules::kAll, 0, 1, {"行情中心 request 52900"}, 1060},
    {"QuoteCentre52928", 52928, Modules::kAll, 0, 1, {"行情中心 request 52928"}, 1060},
    {"VendorHome33096", 33096, Modules::kAll, 0, 1, {}, kStartView, {"RunIE: address \"http://www.plotwick.com/\""}},
    {"VendorRegistration33098", 33098, Modules::kAll, 0, 1, {}, kStartView, {"RunIE: address \"http://www.plotwick.com/register.htm\""}},
    {"VendorNotice33099", 33099, Modules::kAll, 0, 1, {}, kStartView, {"RunIE: address \"http://www.plotwick.com/notice.htm\""}},
    {"Views5122", 33180, Modules::kAll, 0, 1, {}, 5122},
    {"Views5121", 33181, Modules::kAll, 0, 1, {}, 5121},
    {"ChartMenu52781", 52781, Modules::kAll, 0, 1, {"ZylVandChart menu 0x200070"}},
    {"ChartMenu52782", 52782, Modules::kAll, 0, 1, {"ZylVandChart menu 0x2003EF"}},
    {"ChartMenu52783", 52783, Modules::kAll, 0, 1, {"ZylVandChart menu 0x2007DC"}},
    {"ChartMenuWithoutChart", 52783, Modules::kNoChart},
    {"View2170", 52811, Modules::kAll, 0, 1, {}, 2170},
    {"Investment52813", 52813, Modules::kAll, 0, 1, {}, 5005},
    {"Calculator52826", 52826, Modules::kAll, 0, 1, {}, 1004},
    {"Calculator52827", 52827, Modules::kAll, 0, 1, {}, 1004},
    {"Calculator52828", 52828, Modules::kAll, 0, 1, {}, 1005},
    {"DrawingTools", 52832, Modules::kAll, 0, 1, {"分析图表 request 32320", "分析图表 request 32800"}, kChartViewId},
    {"DrawingToolsWithoutChart", 52832, Modules::kNoChart},
    {"View1112", 52864, Modules::kAll, 0, 1, {}, 1112},
    {"EditionView52865", 52865},
    {"View4564", 52930, Modules::kAll, 0, 1, {}, 4564},
    {"View4575", 52941, Modules::kAll, 0, 1, {}, 4575},
    // Tool and module commands.
    {"Migrate32200", 32200, Modules::kAll, 0, 1, {"ZylVandChart data 0xFFFF9999"}},
    {"Journal32838", 32838, Modules::kAll, 0, 1, {}, 5003},
    {"SyncBrowse32840", 32840, Modules::kAll, 0, 1, {}, 5006},
    {"View1111", 32841, Modules::kAll, 0, 1, {}, 1111},
    {"View99", 32842, Modules::kAll, 0, 1, {}, 99},
    {"QuickBuyWithoutSecurity", 32850, Modules::kAll, 0, 1, {"ZylVandChart data 0x80000003"}},
    {"TradeQuery32854", 32854, Modules::kAll, 0, 1, {"VandBSTask data 0x4000013"}},
    {"PresetOrderWithoutSecurity", 32855, Modules::kAll, 0, 1, {"ZylVandChart data 0x80000003"}},
    {"MultiStockDropDown52784", 52784},
    {"Index52791", 52791, Modules::kAll, 0, 1, {"ZylVandIndex data 0x100030"}},
    {"Index52792", 52792, Modules::kAll, 0, 1, {"ZylVandIndex data 0x100031"}},
    {"View2150", 52810, Modules::kAll, 0, 1, {}, 2150},
    {"MyQor3014", 52812, Modules::kAll, 0, 1, {}, 3014},
    {"MessagingPanel3001", 52814, Modules::kAll, 0, 1, {}, 3001},
    {"MessagingDropDown52815", 52815},
    {"Forum52816", 52816, Modules::kAll, 0, 1, {"Murmelo data 0x30003036"}},
    {"MailFrame3011", 52817, Modules::kAll, 0, 1, {}, 3011},
    {"View3020", 52818, Modules::kAll, 0, 1, {}, 3020},
    {"ChartSecurityToMessaging", 52820, Modules::kAll, 0, 1, {"Murmelo data 0x30002032"}},
    {"ChartSecurityWithoutChart", 52820, Modules::kNoChart},
    {"View3012", 52821, Modules::kAll, 0, 1, {}, 3012},
    {"View3013", 52822, Modules::kAll, 0, 1, {}, 3013},
    {"View3015", 52823, Modules::kAll, 0, 1, {}, 3015},
    {"DataOutput52824", 52824, Modules::kAll, 0, 1, {}, 5007},
    {"SystemCalculator", 52829, Modules::kAll, 0, 1, {}, kStartView,
     {"RunExternExe: caption \"计算器\", path \"C:\\Windows\\system32\\calc.exe\""}},
    {"CalculatorDropDown52830", 52830},
    {"Maintenance52833", 52833},
    {"Maintenance52834", 52834},
    {"SystemMessages52843", 52843, Modules::kAll, 0, 1, {}, kStartView, {"SetSystemMessage"}},
    {"View998", 52844, Modules::kAll, 0, 1, {}, 998},
    {"Upgrade600", 52845, Modules::kAll, 0, 1, {}, kStartView, {"UpgradeSoft: code 600, reserved 0"}},
    {"Upgrade13", 52846, Modules::kAll, 0, 1, {}, kStartView, {"UpgradeSoft: code 13, reserved 0"}},
    {"View1100", 52847, Modules::kAll, 0, 1, {}, 1100},
    {"MarketData52850", 52850, Modules::kAll, 0, 1, {"ZylVandData data 0x50000008"}},
    {"MarketData52851", 52851, Modules::kAll, 0, 1, {"ZylVandData data 0x6000008C"}},
    {"MarketData52852", 52852, Modules::kAll, 0, 1, {"ZylVandData data 0x6000008D"}},
    {"StockToMessaging52857", 52857, Modules::kAll, 0, 1, {"Murmelo data 0x30002032"}},
    {"DataManagement52861", 52861, Modules::kAll, 0, 1, {"ZylDataCtrl data 1"}},
    {"View1201", 52862, Modules::kAll, 0, 1, {}, 1201},
    {"View1202", 52863, Modules::kAll, 0, 1, {}, 1202},
    {"View1050", 52890, Modules::kAll, 0, 1, {}, 1050},
    {"View1054", 52896, Modules::kAll, 0, 1, {}, 1054},
    {"View4080", 52893, Modules::kAll, 0, 1, {}, 4080},
};

// The names become part of the test names, so GoogleTest wants them unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Ids, StudioRoutingTableTest, ::testing::ValuesIn(kRoutingCases),
                         [](const ::testing::TestParamInfo<RoutingCase>& info) { return info.param.name; });

// ---- Ids nobody takes reach the studio box with their param ------------------------------------------------

struct UnclaimedCase {
  // There are no expectation fields because all rows expect the same: result 0, no module call, no
  // host call, and the id and param left in the studio box.
  const char* name;
  UINT id;
  Modules modules = Modules::kAll;
  int styles = 0;
};

void PrintTo(const UnclaimedCase& unclaimedCase, std::ostream* out) { *out << unclaimedCase.name; }

class StudioRoutingUnclaimedTest : public StudioRoutingTest, public ::testing::WithParamInterface<UnclaimedCase> {};

TEST_P(StudioRoutingUnclaimedTest, ReachesTheStudioBoxWithItsParam) {
  const UnclaimedCase& unclaimedCase = GetParam();
  CZylQorStudioView& view = Start(unclaimedCase.modules, unclaimedCase.styles);

  // The param is not 0, so a box that was never given it cannot pass by chance. The result alone
  // would prove little, as some claimed commands, 32212 among them, also answer 0.
  EXPECT_EQ(view.OnZylProcessor(unclaimedCase.id, 4321), 0);

  EXPECT_EQ(view.StudioBox().GetLastCommand(), unclaimedCase.id);
  EXPECT_EQ(view.StudioBox().GetLastParam(), 4321);
  EXPECT_THAT(ModuleCalls(), ElementsAre());
  EXPECT_THAT(RoutedHostCalls(), ElementsAre());
}

// The rows without modules show that a missing owner is treated differently by range: 0x2ABCDE
// without the chart comes here, while 0x100123 goes on to the index module and 0x312345 without
// the messaging core is still answered with 1. 9150 is tried with three styles, so it is a real
// style id that merely lacks its chart.
const UnclaimedCase kUnclaimedCases[] = {
    {"UnknownId", 40000},
    {"Id33153IsNoEditionLink", 33153},
    {"Id52905IsNoQuoteCentreCommand", 52905},
    {"Id52895IsNoView", 52895},
    {"ChartRangeWithoutChart", 0x2ABCDE, Modules::kNoChart},
    {"StyleWithoutChart", 9150, Modules::kNoChart, 3},
    {"BaseViewMissing", 0x412345, Modules::kNone},
    {"TradeControlMissing", 0x512345, Modules::kNone},
    {"OwnerSixIsNobodys", 0x612345},
};

INSTANTIATE_TEST_SUITE_P(Ids, StudioRoutingUnclaimedTest, ::testing::ValuesIn(kUnclaimedCases),
                         [](const ::testing::TestParamInfo<UnclaimedCase>& info) { return info.param.name; });

// ---- Arguments and records -------------------------------------------------------------------------------

TEST_F(StudioRoutingTest, MessagingRangeCarriesTheParamAsWParam) {
  CZylQorStudioView& view = Start(Modules::kAll);
  EXPECT_EQ(view.OnZylProcessor(0x312345, 77), 1);
  const std::vector<vandcore::RecordedCall> calls = vandcore::RecordedCallsOf("Murmelo");
  ASSERT_EQ(calls.size(), 1u);
  // The param 77 travels as wParam and lParam stays 0, unlike a view request, where the param is
  // found in lParam.
  EXPECT_EQ(calls[0].wParam, 77u);
  EXPECT_EQ(calls[0].lParam, 0);
}

TEST_F(StudioRoutingTest, NewsGetsTheChartsAddressWithFlagMinusTwoAndNothingIsRead) {
  CZylQorStudioView& view = Start(Modules::kAll);
  vandcore::CZylVandChartView* chart = ChartView();
  ASSERT_NE(chart, nullptr);
  // The chart is given a security on purpose: had the routing read it, the code checked at the end
  // would be "600000" and not empty.
  chart->SetSecurity({"600000", "SH"});

  EXPECT_EQ(view.OnZylProcessor(52785, 0), 1);

  EXPECT_THAT(ModuleCalls(/*withReads=*/true), ElementsAre("新闻资讯 write 1000"));
  const std::vector<std::uint8_t> bytes = LastBytes("新闻资讯", CallKind::DataWrite);
  // Assign takes a bare pointer and cannot check the length, so the size has to be confirmed
  // before the record is decoded.
  ASSERT_EQ(bytes.size(), 200u);
  dawnpad::StockDataRecord record;
  record.Assign(bytes.data());
  EXPECT_EQ(record.DataId(), 1000u);
  EXPECT_EQ(record.TransferFlag(), -2);
  // The record has 32 bits for the window handle, so the handle is reduced to its lower half, and
  // the signed field is cast to compare it as unsigned.
  EXPECT_EQ(static_cast<DWORD>(record.FirstValue()), HandleToUlong(chart->GetSafeHwnd()));
  EXPECT_EQ(record.SecondValue(), 0);
  EXPECT_EQ(record.Code(), "");  // the chart's security was not read
}

TEST_F(StudioRoutingTest, BasicAnalysisGetsTheChartsSecurityWithItsFlag) {
  CZylQorStudioView& view = Start(Modules::kAll);
  ChartView()->SetSecurity({"600000", "SH"});

  EXPECT_EQ(view.OnZylProcessor(52786, 0), 1);

  // The read has to come before the write: the record is filled by the chart and then handed on,
  // here with the flag 2. The news view in the test above gets the address of the chart and the
  // flag -2 instead.
  EXPECT_THAT(ModuleCalls(/*withReads=*/true), ElementsAre("分析图表 read 1000", "基本分析 write 1000"));
  dawnpad::StockDataRecord record;
  const std::vector<std::uint8_t> bytes = LastBytes("基本分析", CallKind::DataWrite);
  ASSERT_EQ(bytes.size(), 200u);
  record.Assign(bytes.data());
  EXPECT_EQ(record.Code(), "600000");
  EXPECT_EQ(record.Market(), "SH");
  EXPECT_EQ(record.TransferFlag(), 2);
}

TEST_F(StudioRoutingTest, ActiveBasicAnalysisIsNeitherHandedTheRecordNorBroughtUpExceptBy52855) {
  CZylQorStudioView& view = Start(Modules::kAll);
  SetStockSecurity("000001", "SZ");
  // The view is looked up by name and made active before the command, which is the state the test
  // is about. The records are cleared next, so the activation does not count.
  CZylDataChannelCtrl::ActiveZylView(CZylDataChannelCtrl::GetZylView("基本分析", 0));
  ClearRecords();

  // Answered with 1 although nothing is handed over: the command counts as done when its view is
  // already in front.
  EXPECT_EQ(view.OnZylProcessor(52788, 0), 1);
  EXPECT_THAT(ModuleCalls(), ElementsAre());

  // 52855 forgets the active view first and hands the stock popup's security on.
  EXPECT_EQ(view.OnZylProcessor(52855, 0), 0);
  // One write in the whole trace: the first command added none, and 52855 wrote although the same
  // view was still active. Its record holds 000001 of the stock popup and the flag 0.
  EXPECT_THAT(ModuleCalls(), ElementsAre("基本分析 write 1000"));
  const std::vector<std::uint8_t> bytes = LastBytes("基本分析", CallKind::DataWrite);
  ASSERT_EQ(bytes.size(), 200u);
  dawnpad::StockDataRecord record;
  record.Assign(bytes.data());
  EXPECT_EQ(record.Code(), "000001");
  EXPECT_EQ(record.Market(), "SZ");
  EXPECT_EQ(record.TransferFlag(), 0);
}

TEST_F(StudioRoutingTest, StockChartCommandSelectsTheStockPopupsSecurityFirst) {
  CZylQorStudioView& view = Start(Modules::kAll);
  // Sets the security of the stock popup, not that of the chart, so the first request can have its
  // texts from nowhere else.
  SetStockSecurity("600036", "SH");

  EXPECT_EQ(view.OnZylProcessor(52858, 0), 0);

  const std::vector<vandcore::RecordedCall> requests = ChartRequests();
  ASSERT_EQ(requests.size(), 2u);
  // The security is sent first, as a reference of 120 bytes, and the chart command second. The
  // other way round the chart would show the page for the security it had before.
  EXPECT_EQ(requests[0].code, 0x70002000);
  dawnpad::SecurityReference reference;
  ASSERT_EQ(requests[0].bytes.size(), 120u);
  reference.Assign(requests[0].bytes.data());
  EXPECT_EQ(reference.Code(), "600036");
  EXPECT_EQ(reference.Market(), "SH");
  EXPECT_EQ(requests[1].code, 0x20006E);
  EXPECT_EQ(requests[1].lParam, -1);
}

TEST_F(StudioRoutingTest, ChartCommandsGoToTheTrendPlaybackWhileItWasActiveLast) {
  CZylQorStudioView& view = Start(Modules::kAll);
  // Makes the playback the view that was active last. The command 32312 goes to it for that reason
  // alone; in the table, where the start view is active, the same id reaches the chart.
  CZylDataChannelCtrl::ActiveZylView(1009);
  ClearRecords();

  EXPECT_EQ(view.OnZylProcessor(32312, 0), 1);
  EXPECT_EQ(view.OnZylProcessor(32305, 0), 1);  // not a playback code: to the chart

  EXPECT_THAT(ModuleCalls(), ElementsAre("走势回放 request 32312", "分析图表 request 32305"));
}

TEST_F(StudioRoutingTest, PageCommandsGoToTheActiveView) {
  CZylQorStudioView& view = Start(Modules::kAll);
  CZylDataChannelCtrl::ActiveZylView(ChartView());
  ClearRecords();

  EXPECT_EQ(view.OnZylProcessor(32132, 0), 1);
  // The second call goes in through DispatchCommand, which takes a param; the 9 has to arrive as
  // lParam of the request.
  EXPECT_EQ(view.DispatchCommand(52831, 9), 1);

  const std::vector<vandcore::RecordedCall> requests = ChartRequests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].code, 32132);
  EXPECT_EQ(requests[1].code, 52831);
  EXPECT_EQ(requests[1].lParam, 9);
}

TEST_F(StudioRoutingTest, DrawingToolsFromTheChartItselfSendZero) {
  CZylQorStudioView& view = Start(Modules::kAll);
  // In the table the command comes from another view. Here the chart is in front already, and the
  // request 32800 that follows the change of page must carry 0 as its param.
  CZylDataChannelCtrl::ActiveZylView(ChartView());
  ClearRecords();

  EXPECT_EQ(view.OnZylProcessor(52832, 0), 1);

  const std::vector<vandcore::RecordedCall> requests = ChartRequests();
  // The chart still gets two requests, so being active does not spare it the first one.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].code, 32800);
  EXPECT_EQ(requests[1].lParam, 0);
}

TEST_F(StudioRoutingTest, StudioCommandLeavesTheStudioAloneWhenApplicationInt35IsSet) {
  CZylQorStudioView& view = Start(Modules::kAll);
  // With slot 35 set, 32300 is answered with 1 but the start view stays in front. The row
  // Studio32300 is the counterpart, where the slot is not set and view 999 comes up.
  ASSERT_TRUE(CZylAppStudioView::SetApplicationInt(35, 1));
  EXPECT_EQ(view.OnZylProcessor(32300, 0), 1);
  EXPECT_EQ(zylfc::ActiveZylViewId(), kStartView);
}

TEST_F(StudioRoutingTest, View3300OnlyInItsEditions) {
  CZylQorStudioView& view = Start(Modules::kAll);
  for (int edition : {0x3000007, 0x300000B}) {
    // Goes back to the start view in each round. Otherwise view 3300 would still be active from
    // the first edition, and the second would pass without opening it.
    CZylDataChannelCtrl::ActiveZylView(kStartView);
    dawnpad::g_module.oemEdition = edition;
    EXPECT_EQ(view.OnZylProcessor(32324, 0), 1);
    EXPECT_EQ(zylfc::ActiveZylViewId(), 3300) << std::hex << edition;
  }
}

TEST_F(StudioRoutingTest, QuickTradeHandsTheChartsSecurityToTheTradingTasks) {
  CZylQorStudioView& view = Start(Modules::kAll);
  vandcore::ScriptedAnswer security;
  // A non-zero answer stands for a security the chart has. Without the script, the rows
  // QuickBuyWithoutSecurity and PresetOrderWithoutSecurity show that the command ends after the
  // question and no trading task is called.
  security.result = 4711;
  vandcore::SetAnswer("ZylVandChart", CallKind::ResourceData, static_cast<int>(0x80000003), security);

  EXPECT_EQ(view.OnZylProcessor(32851, 0), 1);
  EXPECT_EQ(view.OnZylProcessor(32855, 0), 1);

  const std::vector<vandcore::RecordedCall> tasks = vandcore::RecordedCallsOf("VandBSTask");
  ASSERT_EQ(tasks.size(), 2u);
  // The number 4711 is passed on unchanged as wParam. The two commands differ in the task code and
  // in lParam: -1 for 32851, 0 for 32855.
  EXPECT_EQ(tasks[0].code, 0x4000012);
  EXPECT_EQ(tasks[0].wParam, 4711u);
  EXPECT_EQ(tasks[0].lParam, -1);
  EXPECT_EQ(tasks[1].code, 0x4000014);
  EXPECT_EQ(tasks[1].wParam, 4711u);
  EXPECT_EQ(tasks[1].lParam, 0);
}

TEST_F(StudioRoutingTest, ExcelOutputOpensTheWorkbookThroughTheShell) {
  CZylQorStudioView& view = Start(Modules::kAll);
  EXPECT_EQ(view.OnZylProcessor(52825, 0), 1);
  // The data module is called with 0x6000008E as part of the same command that hands the workbook
  // to the shell; the trace has no other module call.
  EXPECT_THAT(ModuleCalls(), ElementsAre("ZylVandData data 0x6000008E"));
  const std::vector<win::ShellRequest> requests = win::ShellRequests();
  // The shell stands in as a recorder here, so the test checks the request and starts no program.
  // Exactly one request is expected.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].verb, "open");
  EXPECT_EQ(requests[0].target, "C:\\ZylQor\\zylconfig\\zylqoratl.xls");
  EXPECT_EQ(requests[0].show, SW_SHOWNORMAL);
}

TEST_F(StudioRoutingTest, PassedBackToolCommandsTakeTheViewRoute) {
  CZylQorStudioView& view = Start(Modules::kAll);
  // The id is translated as in the table: 52777 reaches the chart as 32312. An id without an
  // owner, such as 52905, is answered with 0 so the caller can tell that it was not taken.
  EXPECT_EQ(view.DispatchToolCommand(52777), 1);
  EXPECT_THAT(ModuleCalls(), ElementsAre("分析图表 request 32312"));
  EXPECT_EQ(view.DispatchToolCommand(52905), 0);
}

// ---- The chart module's calls into the view --------------------------------------------------------------

TEST_F(StudioRoutingTest, StockPopupTrendOpensTheChartWithTheSecurityAndReleasesTheTrack) {
  CZylQorStudioView& view = Start(Modules::kAll);
  char code[] = "600519";
  char market[] = "SH";

  EXPECT_EQ(view.OnStockPopupMenu(32312, code, market), 1);

  const std::vector<vandcore::RecordedCall> requests = ChartRequests();
  // The popup passes its security along with the command, so the first request must carry the
  // texts given here and not those set through SetStockRecord.
  ASSERT_EQ(requests.size(), 2u);
  dawnpad::SecurityReference reference;
  ASSERT_EQ(requests[0].bytes.size(), 120u);
  reference.Assign(requests[0].bytes.data());
  EXPECT_EQ(reference.Code(), "600519");
  EXPECT_EQ(reference.Market(), "SH");
  EXPECT_EQ(requests[1].code, 32312);
  // Looks at the last such call, since there may be earlier ones that turn the track off. Ending
  // on "ignore 0" means the window is tracked again once the menu is done.
  EXPECT_THAT(dawnpad_test::HostCallsOf("IgnoreWindowTrack").back(), HasSubstr("ignore 0"));
}

TEST_F(StudioRoutingTest, StockPopupKinds) {
  CZylQorStudioView& view = Start(Modules::kAll);
  RECT rect{10, 10, 50, 30};
  BYTE record[dawnpad::SecurityRecord::kSize] = {};
  // The first three calls are answered with 0 and leave nothing in the trace below: kinds 3 and 4,
  // and 32304, which the popup does not take although it is a chart command elsewhere.
  EXPECT_EQ(view.OnStockPopupMenu(3, &rect, record), 0);
  EXPECT_EQ(view.OnStockPopupMenu(4, nullptr, record), 0);
  EXPECT_EQ(view.OnStockPopupMenu(32304, nullptr, nullptr), 0);
  EXPECT_EQ(view.OnStockPopupMenu(32320, nullptr, nullptr), 1);  // no texts: an empty security
  // Null texts do not stop 32320: the request that selects the security is still sent, and the
  // chart command follows it.
  EXPECT_THAT(ModuleCalls(), ElementsAre("分析图表 request 0x70002000", "分析图表 request 32320"));
}

// ---- Command texts ---------------------------------------------------------------------------------------

TEST(StudioCommandTextsTest, ButtonTextAndTipAreSplitAtTheLineFeed) {
  // The table keeps both texts in one string, the button text before the line feed and the tip
  // after it. 52771 therefore gives "动态" for the button and "动态行情(F2)" for the tip.
  EXPECT_EQ(dawnpad::CommandButtonText(52771), "动态");
  EXPECT_EQ(dawnpad::CommandToolTip(52771), "动态行情(F2)");
  EXPECT_EQ(dawnpad::CommandToolTip(32199), "前进(Shift+Backspace)");
  // Menu texts only.
  EXPECT_EQ(dawnpad::FindCommandText(52827), "投资计算器");
  // A text without a line feed belongs to a menu. FindCommandText returns it whole, while the
  // button text and the tip are both empty, so a button given such an id shows no text from this
  // table.
  EXPECT_EQ(dawnpad::CommandButtonText(52827), "");
  EXPECT_EQ(dawnpad::CommandToolTip(52827), "");
  // Not in the table.
  EXPECT_EQ(dawnpad::FindCommandText(52830), "");
}
