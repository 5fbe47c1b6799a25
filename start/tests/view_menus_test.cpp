// The host's view menu, the common tool bar's drop-downs, the security popup, and the sector, chart-popup and
// edition commands that come with these menus.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/StudioRecords.h"
#include "menu_test_support.h"
#include "win/uidriver.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using menu_test::MenuLines;
using vandcore::CallKind;
using vandcore::ScriptedAnswer;

// The items of a shown pop-up menu as "<text> <id>", "----" or "<text> popup".
std::vector<std::string> ShownLines(const std::vector<win::MenuItemShown>& items) {
  // Captions stand unquoted here, unlike the lines MenuLines gives, so an item "通用计算器" with id
  // 52829 becomes "通用计算器 52829". For a popup the id is left out, and a separator's text and id are
  // ignored.
  std::vector<std::string> lines;
  for (const win::MenuItemShown& item : items) {
    if (item.separator) {
      lines.push_back("----");
    } else {
      lines.push_back(item.text + (item.popup ? " popup" : " " + std::to_string(item.id)));
    }
  }
  return lines;
}

// The top-level lines of a described menu (its popups' items left out).
std::vector<std::string> TopLevel(const std::vector<std::string>& lines) {
  std::vector<std::string> top;
  for (const std::string& line : lines) {
    // A leading space is what marks a popup's item, so this relies on MenuLines indenting nested
    // items. Top-level separators stay in the result and must be part of what a test expects.
    if (!line.starts_with(" ")) top.push_back(line);
  }
  return top;
}

// The items of the popup captioned caption in a described menu.
std::vector<std::string> PopupLines(const std::vector<std::string>& lines, const std::string& caption) {
  std::vector<std::string> items;
  // An unknown caption gives an empty result, just as an empty popup does.
  bool inside = false;
  for (const std::string& line : lines) {
    if (!line.starts_with(" ")) {
      // Every top-level line sets the flag anew, so the popup ends at the next unindented line.
      // The whole line has to match: for 语言 it is the quoted caption, a space and the word popup.
      inside = line == "\"" + caption + "\" popup";
    } else if (inside && !line.starts_with("    ")) {
      // Items of the popup's own level are indented by two spaces, which are cut off here. Lines
      // with four or more belong to deeper popups and are skipped by the condition above.
      items.push_back(line.substr(2));
    }
  }
  return items;
}

// Fixture for tests that build menus in m_menu or let the view show pop-up menus, which the UI
// driver records. SetUp clears that record, the test calls Start() and acts on the view, and
// TearDown fails the test if the driver has noted an error.
class ViewMenusTest : public StudioMenusTest {
 protected:
  ViewMenusTest() : StudioMenusTest("view-menus") {}

  void SetUp() override {
    // The macro returns from SetUp when the base class fails fatally, so nothing goes on with a
    // half-made fixture.
    ASSERT_NO_FATAL_FAILURE(StudioMenusTest::SetUp());
    Driver().Reset();
  }
  void TearDown() override {
    // The errors are read before Reset() gives the next test a fresh driver.
    EXPECT_THAT(Driver().Errors(), IsEmpty());
    Driver().Reset();
    StudioMenusTest::TearDown();
  }

  // There is one driver for the whole process, so what one test records or scripts would reach the
  // next one without the resets.
  static win::UiDriver& Driver() { return win::UiDriver::Instance(); }

  // Analysis-picture styles "风格1", "风格2", ... in the template settings, before the start.
  static void WriteStyles(int count) {
    // Numbers start at 1 and have no gaps: a count of 3 writes StyleName1 to StyleName3, each with
    // the StyleFile of the same number, and a count of 0 writes nothing.
    for (int i = 1; i <= count; ++i) {
      const std::string number = std::to_string(i);
      WriteConfigKey("template.ini", "分析画面风格", ("StyleName" + number).c_str(), ("风格" + number).c_str());
      WriteConfigKey("template.ini", "分析画面风格", ("StyleFile" + number).c_str(), ("style" + number + ".stl").c_str());
    }
  }

  // The view menu built with the host's three frame menus, as lines.
  std::vector<std::string> BuildViewMenu(CZylQorStudioView& view) {
    // CMenu's destructor destroys a menu that is still attached, so these locals must give up
    // their handles before they go out of scope.
    CMenu colour, display, toolBars;
    for (CMenu* menu : {&colour, &display, &toolBars}) menu->CreatePopupMenu();
    // The ids are written in hexadecimal here but appear in decimal in the expected lines: 0xE840
    // is 59456 and 0xE860 is 59488.
    colour.AppendMenu(MF_STRING, 0xE840, "颜色一");
    display.AppendMenu(MF_STRING, 0xE850, "显示一");
    toolBars.AppendMenu(MF_STRING, 0xE860, "工具栏一");
    EXPECT_EQ(view.BuildViewMenu(&m_menu, &colour, &display, &toolBars, 0), 0);
    // The view menu's items own them now.
    for (CMenu* menu : {&colour, &display, &toolBars}) menu->Detach();
    return MenuLines(m_menu);
  }

  // The menus shown so far, each as its lines.
  static std::vector<std::vector<std::string>> ShownMenus() {
    std::vector<std::vector<std::string>> menus;
    // The records keep their order, so tests can compare several menus in the order in which they
    // were shown. Other kinds of UI records are filtered out.
    for (const win::UiRecord& record : Driver().Records(win::UiKind::Menu)) menus.push_back(ShownLines(record.items));
    return menus;
  }
};

// ---- The view menu -----------------------------------------------------------------------------------------

struct ViewStyles {
  const char* name;
  int styles;
  // The style lines expected at the very top of the view menu, before the 更多... popup.
  std::vector<std::string> inViewMenu;
  // The complete expected content of the 更多... popup, separators included.
  std::vector<std::string> moreStyles;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in messages
// instead of the bytes of the struct.
void PrintTo(const ViewStyles& stylesCase, std::ostream* out) { *out << stylesCase.name; }

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class ViewMenuStylesTest : public ViewMenusTest, public ::testing::WithParamInterface<ViewStyles> {};

TEST_P(ViewMenuStylesTest, TheFirstFiveStylesAreInTheViewMenuAndTheRestInMore) {
  const ViewStyles& stylesCase = GetParam();
  // The settings have to be written before Start(), as the fixture's helper requires.
  WriteStyles(stylesCase.styles);
  CZylQorStudioView& view = Start();

  const std::vector<std::string> lines = BuildViewMenu(view);

  std::vector<std::string> expectedTop = stylesCase.inViewMenu;
  // Everything after the styles is the same for each case, so just the head of the list comes from
  // the parameter.
  expectedTop.insert(expectedTop.end(),
                     {R"("更多..." popup)", "----", R"("框架颜色风格" popup)", R"("框架显示控制" popup)",
                      R"("工具栏" popup)", "----", R"("重新打开智能提示" 9128)", R"("锁定框架停靠状态" 9133)",
                      R"("最小化时隐藏" 9127)", R"("全屏\tShift+Alt+Enter" 9125)", R"("语言" popup)", "----",
                      R"("热键操作模式" popup)", "----", R"("工具视图" popup)"});
  EXPECT_THAT(TopLevel(lines), ElementsAreArray(expectedTop));
  EXPECT_THAT(PopupLines(lines, "更多..."), ElementsAreArray(stylesCase.moreStyles));
  EXPECT_THAT(PopupLines(lines, "框架颜色风格"), ElementsAre(R"("颜色一" 59456)"));
  EXPECT_THAT(PopupLines(lines, "工具视图"),
              ElementsAre(R"("工作台\tF1" 9137)", R"("用户资源管理器\tCtrl+Alt+S" 9138)",
                          R"("属性窗口\tCtrl+Shift+C" 9139)", R"("工具箱\tCtrl+Alt+X" 9140)"));
  // The languages come from the host, so the test asks just that there are some and does not fix
  // their names.
  EXPECT_FALSE(PopupLines(lines, "语言").empty()) << "the host's languages";
}

// Ids run on from 9150 without a gap: the styles first, then 更多风格, then the save command. Three
// styles take 9150 to 9152, which leaves 9153 and 9154 for the two commands. With eight, the sixth
// to eighth take 9155 to 9157 inside 更多..., a separator follows them, and the commands get 9158
// and 9159.
INSTANTIATE_TEST_SUITE_P(
    Styles, ViewMenuStylesTest,
    ::testing::Values(
        ViewStyles{"None", 0, {}, {R"("更多风格" 9150)", "----", R"("保存当前分析画面风格" 9151)"}},
        ViewStyles{"Three",
                   3,
                   {R"("风格1" 9150)", R"("风格2" 9151)", R"("风格3" 9152)"},
                   {R"("更多风格" 9153)", "----", R"("保存当前分析画面风格" 9154)"}},
        ViewStyles{"Eight",
                   8,
                   {R"("风格1" 9150)", R"("风格2" 9151)", R"("风格3" 9152)", R"("风格4" 9153)", R"("风格5" 9154)"},
                   {R"("风格6" 9155)", R"("风格7" 9156)", R"("风格8" 9157)", "----", R"("更多风格" 9158)", "----",
                    R"("保存当前分析画面风格" 9159)"}}),
    [](const ::testing::TestParamInfo<ViewStyles>& info) { return info.param.name; });

TEST_F(ViewMenusTest, TheRadioMarkFollowsTheHotKeyMode) {
  CZylQorStudioView& view = Start();

  // Without any command given, the mark stands at 9660, the enhanced mode.
  EXPECT_THAT(PopupLines(BuildViewMenu(view), "热键操作模式"),
              ElementsAre(R"("传统模式" 9661)", R"("Zylmar增强模式" 9660 radio)"));
  view.OnHotKeyModeCommand(9661);
  // The mark is checked on a newly built menu. Starting again from an empty one matters because
  // PopupLines collects the items of every popup with the caption, so leftovers of the first build
  // would mix with the second.
  m_menu.DestroyMenu();
  m_menu.CreatePopupMenu();
  EXPECT_THAT(PopupLines(BuildViewMenu(view), "热键操作模式"),
              ElementsAre(R"("传统模式" 9661 radio)", R"("Zylmar增强模式" 9660)"));
}

TEST_F(ViewMenusTest, TheVendorChartEditionPutsTheToolViewsIntoTheViewMenuAndHasNoModes) {
  dawnpad::g_module.vendorChart = 1;
  // The three styles are there to show that this edition leaves them out: the expected lines have
  // neither a style nor the 更多... popup.
  WriteStyles(3);
  CZylQorStudioView& view = Start();
  // In the normal edition a 1 in slot 35 takes the workbench out of the tool views. Here 工作台 is
  // still expected, so the slot must not have that effect in this edition.
  zylfc::SetApplicationInt(35, 1);
  zylfc::SetApplicationInt(37, 1);

  const std::vector<std::string> lines = BuildViewMenu(view);
  // The slots are reset as soon as the menu is read. The lines are strings by then, so the checks
  // below do not depend on the slots, and a failing check cannot leave them set.
  zylfc::ResetApplicationSlots();

  EXPECT_THAT(TopLevel(lines), ElementsAre(R"("工作台\tF1" 9137)", R"("用户资源管理器\tCtrl+Alt+S" 9138)",
                                           R"("属性窗口\tCtrl+Shift+C" 9139)", R"("工具箱\tCtrl+Alt+X" 9140)", "----",
                                           R"("框架颜色风格" popup)", R"("工具栏" popup)", "----",
                                           R"("重新打开智能提示" 9128)", R"("锁定框架停靠状态" 9133)",
                                           R"("最小化时隐藏" 9127)", R"("全屏\tShift+Alt+Enter" 9125)",
                                           R"("语言" popup)", "----"));
  // The caller's own tool bar item must still be in its popup, although the frame display popup is
  // left out of this edition's menu.
  EXPECT_THAT(PopupLines(lines, "工具栏"), ElementsAre(R"("工具栏一" 59488)"));
}

TEST_F(ViewMenusTest, ApplicationIntegerThirtyFiveLeavesTheWorkbenchOutOfTheToolViews) {
  CZylQorStudioView& view = Start();
  zylfc::SetApplicationInt(35, 1);

  const std::vector<std::string> lines = BuildViewMenu(view);
  zylfc::ResetApplicationSlots();

  EXPECT_THAT(PopupLines(lines, "工具视图"), ElementsAre(R"("用户资源管理器\tCtrl+Alt+S" 9138)",
                                                         R"("属性窗口\tCtrl+Shift+C" 9139)",
                                                         R"("工具箱\tCtrl+Alt+X" 9140)"));
}

TEST_F(ViewMenusTest, TheFrameMenuIsLeftAsItIs) {
  CZylQorStudioView& view = Start();
  m_menu.AppendMenu(MF_STRING, 100, "主机项");

  // The call has to report 0 and add nothing; the single host item makes any insertion or removal
  // visible in the next check.
  EXPECT_EQ(view.OnModifyFrameMenu(&m_menu, 0, 0, 0, 0, 0), 0);

  EXPECT_THAT(MenuLines(m_menu), ElementsAre(R"("主机项" 100)"));
}

// ---- Drop-downs of the common tool bar ---------------------------------------------------------------------

TEST_F(ViewMenusTest, EachDropDownShowsItsItemsUnderItsButton) {
  CZylQorStudioView& view = Start();

  view.ShowMessagingDropDown();
  view.ShowCalculatorDropDown();
  view.ShowMultiStockDropDown();

  EXPECT_THAT(ShownMenus(),
              ElementsAre(ElementsAre("ZylmarPyxtalk 52814", "Zylmar论坛 52816", "电子信箱 52817", "----",
                                      "个股天地 52820", "----", "发送广播消息 52821", "消息广播浏览 52822"),
                          ElementsAre("投资计算器\tCtrl+F11 52827", "利润计算器\tAlt+F11 52828", "----",
                                      "通用计算器 52829"),
                          ElementsAre("综合排行 52781", "多股走势 52782", "多股K线 52783")));
}

TEST_F(ViewMenusTest, AChosenDropDownCommandGoesToTheStudioView) {
  CZylQorStudioView& view = Start();
  // The choice is scripted before the menu is shown, because the driver has to answer while the
  // drop-down is being tracked.
  Driver().ExpectMenu(win::ui::MenuCommand(52829));

  view.ShowCalculatorDropDown();
  // The chosen command travels through the message queue, so the queue is emptied before the host
  // calls are checked.
  MSG message;
  while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&message);

  // Just the program's name is compared, so a path or further arguments around calc.exe do not
  // matter.
  EXPECT_THAT(dawnpad_test::HostCallsOf("RunExternExe"), ElementsAre(::testing::HasSubstr("calc.exe")));
}

// ---- The security popup ------------------------------------------------------------------------------------

dawnpad::SecurityRecord Security(std::string_view code, std::string_view market) {
  // Fields other than the code and the market keep what the default constructor gives them.
  dawnpad::SecurityRecord record;
  record.SetCode(code);
  record.SetMarket(market);
  return record;
}

TEST_F(ViewMenusTest, TheSecurityPopupOffersQuickTradeWhenTheModuleIsThereAndUsesTheAlternateIds) {
  CZylQorStudioView& view = Start();
  dawnpad::SecurityRecord record = Security("600000", "SH");
  RECT anchor{10, 20, 110, 40};

  view.TrackStockMenu(&anchor, record.data());

  // The four trade items and their separator come first, then the usual items under their
  // alternate ids: 动态行情 is 52858 here and 52771 in the normal set.
  EXPECT_THAT(ShownMenus(), ElementsAre(ElementsAre("快速买入(&B) 32850", "快速卖出(&S) 32851", "交易查询 32854",
                                                    "预设委托 32855", "----", "今日信息 52853", "所属板块 52854",
                                                    "基本资料 52855", "----", "动态行情 52858", "分时走势 52859",
                                                    "技术分析 52860")));
  // Showing the popup also stores the security in the view, which is where the popup's sector
  // command later takes it from.
  EXPECT_EQ(view.StockRecord().Code(), "600000");
  EXPECT_EQ(view.StockRecord().Market(), "SH");
}

TEST_F(ViewMenusTest, FillingAMenuUsesTheNormalIdsUnlessAskedForTheAlternateOnesWithARecord) {
  // The empty list of other modules leaves VandBSTask out, so no trade items come before 今日信息.
  CZylQorStudioView& view = Start({.chart = true, .others = {}});
  dawnpad::SecurityRecord record = Security("000001", "SZ");
  const std::vector<std::string> normal = {R"("今日信息" 52787)", R"("所属板块" 52790)", R"("基本资料" 33012)", "----",
                                           R"("动态行情" 52771)", R"("分时走势" 52777)", R"("技术分析" 52778)"};

  view.FillStockMenu(&m_menu, record.data(), 0);
  EXPECT_THAT(MenuLines(m_menu), ElementsAreArray(normal)) << "without VandBSTask it starts with 今日信息";
  EXPECT_EQ(view.StockRecord().Code(), "000001");

  CMenu withoutRecord;
  withoutRecord.CreatePopupMenu();
  // The flag asks for alternate ids, but with a null record the normal ones are used: the
  // alternate set needs both the flag and a record.
  view.FillStockMenu(&withoutRecord, nullptr, 1);
  EXPECT_THAT(MenuLines(withoutRecord), ElementsAreArray(normal));
  EXPECT_EQ(view.StockRecord().Code(), "000001") << "the kept security stays";

  CMenu alternate;
  alternate.CreatePopupMenu();
  view.FillStockMenu(&alternate, record.data(), 1);
  // This makes sure that a real picture is found first; otherwise the equality below could also
  // hold for two items without one.
  EXPECT_THAT(menu_test::PictureOf(m_menu, 52771), ::testing::StartsWith("toolbar image"));
  EXPECT_EQ(menu_test::PictureOf(alternate, 52858), menu_test::PictureOf(m_menu, 52771))
      << "an alternate id shows its normal id's button";
}

TEST_F(ViewMenusTest, OnlyTheTextsOfTheCallersRecordAreKept) {
  CZylQorStudioView& view = Start();
  dawnpad::SecurityRecord record = Security("600000", "SH");
  // The caller's pointer to a block of its own at the record's end.
  const std::uint32_t attachment = 0xDEADBEEF;
  // The four bytes at offset 132 get a value that is not zero, so a view that copied the whole
  // record would show it in the check below.
  std::memcpy(record.data() + 132, &attachment, sizeof attachment);

  view.FillStockMenu(&m_menu, record.data(), 1);

  EXPECT_EQ(view.StockRecord().U32(132), 0u);
  EXPECT_EQ(record.U32(132), attachment) << "the caller's record is untouched";
}

TEST_F(ViewMenusTest, NoMenuOrNoAnchorShowsNothing) {
  CZylQorStudioView& view = Start();

  // Both calls have to return quietly on null arguments, and TearDown also checks that the driver
  // noted no error.
  view.FillStockMenu(nullptr, nullptr, 1);
  view.TrackStockMenu(nullptr, nullptr);

  EXPECT_THAT(ShownMenus(), IsEmpty());
}

// ---- Sector and basic-data commands ------------------------------------------------------------------------

// The index module as the sector commands reach it: the texts its two arguments point to when it is called.
class SectorIndexModule : public CZylResource {
 public:
  // Holds copies of the texts, so the checks can run after the call, when the caller's buffers may
  // be gone.
  struct Request {
    int code;
    std::string securityCode;
    std::string market;
    int length;
    // ElementsAre compares whole requests with this operator, the length included.
    bool operator==(const Request&) const = default;
  };

  // The host takes ownership of the module, so the requests go into the fixture's vector, which
  // the test can still read and which must outlive the module's last call.
  explicit SectorIndexModule(std::vector<Request>& requests) : m_requests(requests) {}

  LONG ResourceData(int code, WPARAM wParam, LPARAM lParam, char* /*buffer*/, int length, char** /*out*/) override {
    // Both arguments must point to zero-terminated text: building a std::string from a null
    // pointer is undefined, so "no security" has to arrive as empty strings.
    m_requests.push_back({code, reinterpret_cast<const char*>(wParam), reinterpret_cast<const char*>(lParam), length});
    return 1;
  }

 private:
  std::vector<Request>& m_requests;
};

using Request = SectorIndexModule::Request;
constexpr int kSectorRequest = 0x6000000D;

// Fixture for the sector commands. The index module writes down what it is asked, and the host's
// active view shows where a command led.
class SectorCommandTest : public ViewMenusTest {
 protected:
  // The studio view with the sector view 1101, the basic-analysis view and the test's index module.
  CZylQorStudioView& StartWithSectorIndex(bool chart) {
    // The usual index module is left out so that the test's own can be registered under the same
    // id and name.
    CZylQorStudioView& view = Start({.chart = chart, .index = false, .others = {}});
    EXPECT_TRUE(Host().AddHostResource(vandcore::kZylVandIndexId, vandcore::kZylVandIndexName, "",
                                       std::make_unique<SectorIndexModule>(m_requests)));
    EXPECT_NE(zylfc::AddHostView(kSectorView, "所属板块", RUNTIME_CLASS(CZylView), "test"), nullptr);
    EXPECT_NE(zylfc::AddHostView(5002, "基本分析", RUNTIME_CLASS(CZylView), "test"), nullptr);
    // Calls made while starting up are dropped, so HostCallsOf() later gives just those of the
    // command under test.
    zylfc::ClearHostCalls();
    return view;
  }

  static constexpr int kSectorView = 1101;
  std::vector<Request> m_requests;
};

TEST_F(SectorCommandTest, TheStockPopupsSectorCutsTheCodeToSevenCharacters) {
  CZylQorStudioView& view = StartWithSectorIndex(true);
  // Ten characters are stored, of which "1234567" is expected in the request; the market "HKEX"
  // passes uncut.
  view.SetStockRecord(Security("1234567890", "HKEX").data());

  // 52854 is the stock popup's alternate id for 所属板块 and works on the record kept in the view,
  // whereas 52790 asks the active chart.
  view.OnSectorCommand(52854);

  EXPECT_THAT(m_requests, ElementsAre(Request{kSectorRequest, "1234567", "HKEX", 1}));
  EXPECT_EQ(zylfc::ActiveZylViewId(), kSectorView);
  EXPECT_THAT(dawnpad_test::HostCallsOf("IgnoreWindowTrack"), ElementsAre(::testing::HasSubstr("0")));
}

TEST_F(SectorCommandTest, TheChartsSectorAsksForTheActiveChartsSecurity) {
  CZylQorStudioView& view = StartWithSectorIndex(true);
  auto* chart = dynamic_cast<vandcore::CZylVandChart*>(CZylDataChannelCtrl::GetResourceClass("ZylVandChart"));
  // A fatal check, because the next line dereferences the pointer.
  ASSERT_NE(chart, nullptr);
  chart->GetChartView()->SetSecurity({"600036", "SH"});

  view.OnSectorCommand(52790);

  EXPECT_THAT(m_requests, ElementsAre(Request{kSectorRequest, "600036", "SH", 1}));
  EXPECT_EQ(zylfc::ActiveZylViewId(), kSectorView);
}

TEST_F(SectorCommandTest, WithoutAChartTheIndexModuleIsStillAskedWithEmptyTexts) {
  CZylQorStudioView& view = StartWithSectorIndex(false);

  view.OnSectorCommand(52790);

  // The request goes out even without a security, with empty but valid texts and the same length
  // of 1.
  EXPECT_THAT(m_requests, ElementsAre(Request{kSectorRequest, "", "", 1}));
}

TEST_F(SectorCommandTest, BasicDataOpensBasicAnalysisAndOtherCommandsDoNothing) {
  CZylQorStudioView& view = StartWithSectorIndex(false);
  for (const UINT command : {33012u, 52855u}) {
    SCOPED_TRACE(command);
    // The sector view is made active before each command; otherwise the second round would pass on
    // the view the first one had opened.
    CZylDataChannelCtrl::ActiveZylView(kSectorView);

    view.OnSectorCommand(command);

    EXPECT_EQ(zylfc::ActiveZylViewId(), 5002);
  }
  CZylDataChannelCtrl::ActiveZylView(kSectorView);
  // 52791 lies right beside the sector command 52790, yet it must neither switch the view nor
  // reach the index module.
  view.OnSectorCommand(52791);
  EXPECT_EQ(zylfc::ActiveZylViewId(), kSectorView);
  EXPECT_THAT(m_requests, IsEmpty());
}

// ---- The chart module's menus and the edition commands -----------------------------------------------------

TEST_F(ViewMenusTest, TheChartModuleFillsItsPopupAndTakesItsCommandsBack) {
  // The scripted answer returns 1 and adds one item, 41810, to the menu it is given, so the popup
  // shown below can hold nothing but the module's own item.
  vandcore::SetAnswer("ZylVandChart", CallKind::ResourceData, 0x10000029, ScriptedAnswer(1, {}, {}, {{41810, "画线"}}));
  CZylQorStudioView& view = Start();

  // The last two arguments, 7 and 8, have to reach the module unchanged as wParam and lParam.
  view.TrackChartPopup(100, 200, 7, 8);
  view.DoChartStudioCommand(0x200010);

  EXPECT_THAT(ShownMenus(), ElementsAre(ElementsAre("画线 41810")));
  const std::vector<vandcore::RecordedCall> calls = vandcore::RecordedCallsOf("ZylVandChart");
  // Fatal, because the lines below index both calls.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].code, 0x10000029);
  EXPECT_EQ(calls[0].wParam, 7u);
  EXPECT_EQ(calls[0].lParam, 8);
  EXPECT_EQ(calls[1].kind, CallKind::AppStudioMenu);
  EXPECT_EQ(calls[1].code, 0x200010);
}

TEST_F(ViewMenusTest, WithoutTheChartModuleItsPopupAndCommandsDoNothing) {
  CZylQorStudioView& view = Start({.chart = false, .others = {}});

  view.TrackChartPopup(100, 200, 7, 8);
  view.DoChartStudioCommand(0x200010);

  EXPECT_THAT(ShownMenus(), IsEmpty());
  // The calls of every module are looked at, not just the chart's, so a command sent to the wrong
  // one would show up too.
  EXPECT_THAT(vandcore::RecordedCalls(), IsEmpty());
}

TEST_F(ViewMenusTest, EditionViewCommandsOpenTheirViewsOrAskTheActiveChart) {
  CZylQorStudioView& view = Start();
  EXPECT_NE(zylfc::AddHostView(2036, "view 2036", RUNTIME_CLASS(CZylView), "test"), nullptr);
  EXPECT_NE(zylfc::AddHostView(2040, "view 2040", RUNTIME_CLASS(CZylView), "test"), nullptr);

  // The two commands open different views, so each check sees a change: 52869 leads to 2040, then
  // 52865 to 2036.
  view.OnEditionViewCommand(52869);
  EXPECT_EQ(zylfc::ActiveZylViewId(), 2040);
  view.OnEditionViewCommand(52865);
  EXPECT_EQ(zylfc::ActiveZylViewId(), 2036);

  // These three commands go to the active chart. They are given before the queue is emptied, so
  // their requests must also keep their order.
  view.OnEditionViewCommand(52870);
  view.OnEditionViewCommand(52872);
  view.OnEditionViewCommand(52873);
  MSG message;
  while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&message);

  std::vector<int> requests;
  for (const vandcore::RecordedCall& call : vandcore::RecordedCallsOf("分析图表")) {
    // The chart view may record other kinds of calls as well; just the view requests count here.
    if (call.kind == CallKind::ViewRequest) requests.push_back(call.code);
  }
  // Three commands but two requests: the match is exact, so a third request or a swapped order
  // fails the test.
  EXPECT_THAT(requests, ElementsAre(40001, 40003));
}

}  // namespace
