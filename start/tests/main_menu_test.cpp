// The workbench's part of the host's main menu: which items each caption gets, from the workbench itself or
// from the module the caption is handed to.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu_test_support.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::StartsWith;
using menu_test::MenuLines;
using menu_test::PictureOf;
using vandcore::CallKind;
using vandcore::ScriptedAnswer;

// The raw strings hold a backslash and a t, not a tab, between caption and shortcut key. There are
// 14 items and 5 separators, which makes the 19 lines the test speaks of.
const std::vector<std::string> kSystemLines = {
    R"("动态行情\tF2" 52771)",      R"("历史行情统计\tShift+F2" 52772)", R"("星空图\tCtrl+F2" 52775)",
    R"("综合排行\tAlt+F2" 52776)",  "----",                              R"("分时走势\tF4" 52777)",
    R"("技术分析\tF6" 52778)",      R"("综合浏览\tF12" 52780)",          "----",
    R"("走势回放\tShift+F4" 52770)", "----",                             R"("新闻资讯\tF9" 52785)",
    R"("基本分析\tF10" 52786)",     "----",                              R"("个股新闻信息\tCtrl+F1" 52787)",
    R"("个股文本资料\tAlt+F1" 52788)", "----",                           R"("交易和转账\tF8" 52800)",
    R"("投资管理" 52813)",
};

// AddHostItem has to come after Start, because Start destroys m_menu and creates it again empty.
class MainMenuTest : public StudioMenusTest {
 protected:
  MainMenuTest() : StudioMenusTest("main-menu") {}

  // The host's own item, which a menu the workbench does not own keeps.
  void AddHostItem() { m_menu.AppendMenu(MF_STRING, 100, "主机项"); }
};

TEST_F(MainMenuTest, SystemMenuIsEmptiedAndFilledOnEveryBuildWithToolBarPictures) {
  CZylQorStudioView& view = Start();
  AddHostItem();

  // The two entry points report differently for the same caption, 1 and 0, so the return value
  // says nothing about how much was added.
  EXPECT_EQ(view.BuildMainMenu(&m_menu, "系统"), 1);
  EXPECT_EQ(view.BuildMainMenuEx(&m_menu, "系统"), 0);

  EXPECT_THAT(MenuLines(m_menu), ElementsAreArray(kSystemLines)) << "19 entries, not 38, and no host item";
  // Only the start of the description is compared, since further text may follow the button's
  // number.
  for (const UINT id : {52771u, 52780u, 52813u}) EXPECT_THAT(PictureOf(m_menu, id), StartsWith("button " + std::to_string(id)));
}

TEST_F(MainMenuTest, AnyOtherCaptionOrNoMenuIsLeftAlone) {
  CZylQorStudioView& view = Start();
  AddHostItem();

  // The result is 1 here as well, just as for a caption that is filled, so only the menu and the
  // recorded calls below can show that nothing was done.
  for (const char* caption : {"帮助", "视图", ""}) EXPECT_EQ(view.BuildMainMenu(&m_menu, caption), 1) << caption;
  EXPECT_EQ(view.BuildMainMenu(nullptr, "系统"), 1);

  EXPECT_THAT(MenuLines(m_menu), ElementsAre(R"("主机项" 100)"));
  EXPECT_THAT(vandcore::RecordedCalls(), IsEmpty());
}

// ---- Captions handed to modules ----------------------------------------------------------------------------

struct HandedCaption {
  // The text the host passes for the menu; the module gets it unchanged, as the expected "fill"
  // call shows.
  const char* caption;
  const char* module;
};

class HandedCaptionTest : public MainMenuTest, public ::testing::WithParamInterface<HandedCaption> {};

TEST_P(HandedCaptionTest, TheModuleAddsItsItemsToTheHostsOnes) {
  const HandedCaption& handed = GetParam();
  // Answers are scripted before Start, which clears the recorded calls but leaves the answers.
  // This one returns 1 and adds one item, 41800.
  vandcore::SetAnswer(handed.module, CallKind::AppStudioMenuFill, 0, ScriptedAnswer(1, {}, {}, {{41800, "模块项"}}));
  CZylQorStudioView& view = Start();
  AddHostItem();

  EXPECT_EQ(view.BuildMainMenu(&m_menu, handed.caption), 1);

  // Unlike the workbench's own menus, a handed one is not emptied first: the host's item stays and
  // the module's follows it.
  EXPECT_THAT(MenuLines(m_menu), ElementsAre(R"("主机项" 100)", R"("模块项" 41800)"));
  EXPECT_THAT(CallsOf(handed.module), ElementsAre(std::string("fill ") + handed.caption));
}

TEST_P(HandedCaptionTest, WithoutTheModuleTheHostsItemsStay) {
  const HandedCaption& handed = GetParam();
  // An empty list replaces the default modules instead of adding to them. With the chart module
  // off too, none of the modules named in the suite's values is registered.
  CZylQorStudioView& view = Start({.chart = false, .others = {}});
  AddHostItem();

  EXPECT_EQ(view.BuildMainMenu(&m_menu, handed.caption), 1);

  EXPECT_THAT(MenuLines(m_menu), ElementsAre(R"("主机项" 100)"));
}

// Three captions go to the chart module, so the caption in the recorded call is what tells them
// apart. Both tests above run for each of the five values.
INSTANTIATE_TEST_SUITE_P(Captions, HandedCaptionTest,
                         ::testing::Values(HandedCaption{"报价", "ZylVandChart"}, HandedCaption{"走势", "ZylVandChart"},
                                           HandedCaption{"分析", "ZylVandChart"}, HandedCaption{"资讯", "ZylBaseView"},
                                           HandedCaption{"交易", "ZylTradCtrl"}));

// ---- "交流" ------------------------------------------------------------------------------------------------

TEST_F(MainMenuTest, CommunicationMenuEndsWithTheMessagingModulesTwoPopups) {
  // This name becomes the caption of item 52816; the next test leaves it unset and gets the
  // default caption.
  dawnpad::g_module.communityName = "我的社区";
  CZylQorStudioView& view = Start();
  AddHostItem();

  EXPECT_EQ(view.BuildMainMenu(&m_menu, "交流"), 1);

  EXPECT_THAT(MenuLines(m_menu),
              ElementsAre(R"("ZylmarPyxtalk" 52814)", R"("我的社区" 52816)", R"("QOR电子邮箱" 52817)", "----",
                          R"("历史聊天记录" 52823)", R"("广播消息浏览" 52822)", "----", R"("系统消息设置" 52843)",
                          R"("未处理系统消息" 52844)", "----", R"("我的网上营业部" popup)", R"("我的经纪人" popup)"));
  // The messaging module is asked twice with the same code, and only lParam, 0 and then 1,
  // differs.
  EXPECT_THAT(CallsOf("Murmelo"), ElementsAre("0x30003037/0", "0x30003037/1"));
  EXPECT_THAT(PictureOf(m_menu, 52823), StartsWith("toolbar image 32"));
  EXPECT_THAT(PictureOf(m_menu, 52814), StartsWith("button 52814"));
}

TEST_F(MainMenuTest, CommunicationMenuKeepsItsPopupsWithoutTheMessagingModule) {
  CZylQorStudioView& view = Start({.chart = true, .others = {}});

  view.BuildMainMenu(&m_menu, "交流");
  view.BuildMainMenu(&m_menu, "交流");

  const std::vector<std::string> lines = MenuLines(m_menu);
  // Stops the test on a wrong count, because the index and the iterator arithmetic below need the
  // lines to be there.
  ASSERT_EQ(lines.size(), 12u) << "rebuilt, not doubled";
  EXPECT_EQ(lines[1], R"("Zylmar社区" 52816)");
  // The parentheses matter: with braces, the deduced type would be a vector of two iterators, not
  // of the last two lines.
  EXPECT_THAT(std::vector(lines.end() - 2, lines.end()), ElementsAre(R"("我的网上营业部" popup)", R"("我的经纪人" popup)"));
}

// ---- "工具" ------------------------------------------------------------------------------------------------

class ToolsMenuTest : public MainMenuTest {
 protected:
  // The modules and answers that give every optional part of the menu.
  CZylQorStudioView& StartWithEverything() {
    // The item's id is given in hexadecimal and shows up in decimal in the menu lines: 0x131001 is
    // 1249281.
    vandcore::SetAnswer("ZylVandIndex", CallKind::ResourceData, 0x60000021,
                        ScriptedAnswer(1, {}, {}, {{0x131001, "指数一"}}));
    // The chart module's answers to the monitor and alarm requests are not used; the items are.
    vandcore::SetAnswer("ZylVandChart", CallKind::ResourceData, 0x70002016, ScriptedAnswer(0, {}, {}, {{41801, "监视一"}}));
    vandcore::SetAnswer("ZylVandChart", CallKind::ResourceData, 0x70002018, ScriptedAnswer(0, {}, {}, {{41802, "报警一"}}));
    vandcore::SetAnswer("ZylVandData", CallKind::ResourceData, 0x10003019, ScriptedAnswer(1));
    // The index module is not named, so it keeps its default and is registered as well.
    CZylQorStudioView& view = Start({.chart = true,
                                     .others = {"Murmelo", "ZylVandSvrService", "ZylProgramTrading", "ZylPaintStudio",
                                                "ZylVandData_SQL"}});
    // EXPECT is used because ASSERT returns without a value and cannot stand in a function
    // returning a reference. The menu is expected to show the alias set next, not the name the
    // view is added with.
    EXPECT_NE(zylfc::AddHostView(5100, "服务器报警", RUNTIME_CLASS(CZylView), "test"), nullptr);
    EXPECT_TRUE(CZylDataChannelCtrl::SetZylViewAliasName("服务器报警", "报警服务"));
    return view;
  }
};

TEST_F(ToolsMenuTest, EveryModuleThereGivesEveryPart) {
  CZylQorStudioView& view = StartWithEverything();
  AddHostItem();

  EXPECT_EQ(view.BuildMainMenu(&m_menu, "工具"), 1);
  // A copy as text, so the second build cannot change it.
  const std::vector<std::string> first = MenuLines(m_menu);
  view.BuildMainMenu(&m_menu, "工具");

  // Two leading spaces mark an item inside the popup above it. The host's item is gone, so this
  // menu is emptied before it is filled.
  EXPECT_THAT(MenuLines(m_menu),
              ElementsAre(R"("自选品种管理器" 52791)", R"("设置板块标示颜色" 52792)", R"("板块和指数管理器" 52847)",
                          R"("自定义板块分析指数" popup)", R"(  "指数一" 1249281)", "----",
                          R"("动态行情监视" popup)", R"(  "监视一" 41801)", R"("动态行情报警" popup)",
                          R"(  "报警一" 41802)", R"("报警服务" 52862)", R"("服务器筛选" 52863)",
                          R"("港股跟踪工具" popup)", R"(  "经纪跟踪" 52890)", R"(  "经纪活跃排行" 52891)",
                          R"(  "Page Text View" 52892)", R"(  "香港联交所新闻" 52893)", R"(  "涡轮指南" 52894)",
                          R"(  "期权" 52896)", "----", R"("条件筛选\tShift+F9" 52811)", R"("易编程管理器" 52810)",
                          R"("程序化交易" 52864)", R"("投资管理器" 52813)", "----", R"("数据输出" 52824)",
                          R"("Excel动态数据输出" 52825)", "----", R"("计算器" popup)",
                          R"(  "投资计算器\tCtrl+F11" 52827)", R"(  "利润计算器\tAlt+F11" 52828)", "  ----",
                          R"(  "通用计算器" 52829)", R"("图画工作室" 32841)", R"("历史行情数据库" 32842)", "----",
                          R"("分析数据管理" 52861)", R"("第一次下载分析数据" 52850)", R"("数据自动更新" 52851)",
                          R"("保存动态行情数据" 52852)"));
  EXPECT_EQ(MenuLines(m_menu), first) << "a second build gives the same menu";
  EXPECT_THAT(PictureOf(m_menu, 52791), StartsWith("toolbar image 45"));
  EXPECT_THAT(PictureOf(m_menu, 52811), StartsWith("button 52811"));
}

TEST_F(ToolsMenuTest, TheModulesAreAskedWithTheSubmenusAndTheHongKongMarketCode) {
  CZylQorStudioView& view = StartWithEverything();

  view.BuildMainMenu(&m_menu, "工具");

  EXPECT_THAT(CallsOf("ZylVandIndex"), ElementsAre("0x60000021/0"));
  EXPECT_THAT(CallsOf("ZylVandChart"), ElementsAre("0x70002016/0", "0x70002018/0"));
  // The raw records are needed here because CallsOf leaves out wParam.
  const std::vector<vandcore::RecordedCall> marketData = vandcore::RecordedCallsOf("ZylVandData");
  ASSERT_EQ(marketData.size(), 2u);
  EXPECT_EQ(marketData[0].code, 0x10003019);
  // wParam carries a pointer to text. It is read after the build has returned, so the text must
  // outlive the call.
  EXPECT_STREQ(reinterpret_cast<const char*>(marketData[0].wParam), "HK");
  EXPECT_EQ(marketData[1].code, 0x1000301A);
}

TEST_F(ToolsMenuTest, WithoutTheOptionalModulesOnlyTheFixedPartsAreLeft) {
  // This setting is global to the process; the base TearDown puts it back to 1.
  zylfc::SetWindowsNT2000XP(0);
  // The full setup leaves this request unscripted and scripts 0x10003019 instead. The lines
  // expected here lack the closing group, 52861 to 52852.
  vandcore::SetAnswer("ZylVandData", CallKind::ResourceData, 0x1000301A, ScriptedAnswer(1));
  CZylQorStudioView& view = Start({.chart = false, .others = {}});

  view.BuildMainMenu(&m_menu, "工具");

  // The monitoring, alarm and Hong Kong entries are all gone, but the separators on both sides of
  // them stay, so two stand next to each other.
  EXPECT_THAT(MenuLines(m_menu),
              ElementsAre(R"("自选品种管理器" 52791)", R"("设置板块标示颜色" 52792)", R"("板块和指数管理器" 52847)",
                          "----", "----", R"("条件筛选\tShift+F9" 52811)", R"("易编程管理器" 52810)",
                          R"("投资管理器" 52813)", "----", R"("数据输出" 52824)", "----", R"("计算器" popup)",
                          R"(  "投资计算器\tCtrl+F11" 52827)", R"(  "利润计算器\tAlt+F11" 52828)", "  ----",
                          R"(  "通用计算器" 52829)"));
}

TEST_F(ToolsMenuTest, AnEmptySectorIndexMenuIsLeftOutThoughTheModuleAnswered) {
  // The module answers 1 but adds no items, so it is the empty popup, not the answer, that
  // decides.
  vandcore::SetAnswer("ZylVandIndex", CallKind::ResourceData, 0x60000021, ScriptedAnswer(1));
  CZylQorStudioView& view = Start();

  view.BuildMainMenu(&m_menu, "工具");

  EXPECT_THAT(MenuLines(m_menu), ::testing::Not(::testing::Contains(R"("自定义板块分析指数" popup)")));
}

}  // namespace
