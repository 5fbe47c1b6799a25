/*
 * Tests the shared recorder and answer table through the modules built on them. A call on a module
 * looks up an answer by module name, kind of call and code, applies its text, bytes or menu items
 * to the caller's arguments, returns its result, and is logged with a line for the listener.
 * Answers come from SetAnswer or from script text, and ResetAnswers restores the built-in ones.
 * Log, answers and listener are global, so the fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "vandcore/PlotwickResource.h"
#include "vandcore/RecordingResource.h"
#include "vandcore/StandInRecorder.h"
#include "vandcore/ZylVandChart.h"
#include "vandcore/ZylTrdExt.h"
#include "vandcore/ZylVandIndex.h"
#include "win/gbk.h"
#include "win/menu.h"

namespace {

using vandcore::CallKind;
using vandcore::CZylRecordingResource;
using vandcore::RecordedCall;

class StandInRecorderTest : public testing::Test {
 protected:
  // The log and the answers outlive a test, so both are cleared here; the listener then collects
  // lines as "module: text".
  void SetUp() override {
    vandcore::ClearRecordedCalls();
    vandcore::ResetAnswers();
    vandcore::SetStandInListener(
        [this](const std::string& module, const std::string& text) { lines_.push_back(module + ": " + text); });
  }
  void TearDown() override {
    // The listener captures this fixture and must not outlive it.
    vandcore::SetStandInListener(nullptr);
    vandcore::ResetAnswers();
  }

  std::vector<std::string> lines_;
};

TEST_F(StandInRecorderTest, TradingAnswersPresentAndOpenUntilScriptedOtherwise) {
  CZylRecordingResource trade(vandcore::kZylTradCtrlName);
  CZylRecordingResource task(vandcore::kVandBSTaskName);
  EXPECT_EQ(trade.ResourceData(-10, 0, 0, nullptr, 0, nullptr), 1);
  EXPECT_EQ(trade.ResourceData(-12, 0, 0, nullptr, 0, nullptr), 1);
  // Built-in answers exist per code as well as per name, so a code without one gives the
  // unscripted result.
  EXPECT_EQ(trade.ResourceData(13, 0, 0, nullptr, 0, nullptr), vandcore::kUnscriptedResult);
  EXPECT_EQ(task.ResourceData(-10, 0, 0, nullptr, 0, nullptr), vandcore::kUnscriptedResult) << "answers are per name";
  vandcore::SetAnswer(vandcore::kZylTradCtrlName, CallKind::ResourceData, -10, {0});
  EXPECT_EQ(trade.ResourceData(-10, 0, 0, nullptr, 0, nullptr), 0) << "a test takes the simulator away";
  // This brings the built-in answer of 1 back and doesn't empty the log, which is why all five
  // calls on this module are still counted below.
  vandcore::ResetAnswers();
  EXPECT_EQ(trade.ResourceData(-10, 0, 0, nullptr, 0, nullptr), 1);
  EXPECT_EQ(vandcore::RecordedCallsOf(vandcore::kZylTradCtrlName).size(), 5u);
}

TEST_F(StandInRecorderTest, EveryCallIsRecordedWithItsArgumentsBufferTextAndAnswer) {
  CZylRecordingResource task(vandcore::kVandBSTaskName);
  char text[16] = "600000";
  EXPECT_EQ(task.ResourceData(0x4000011, 7, -1, text, sizeof text, nullptr), 0);
  // All four bytes are used, so reading this as a C string would run past the array; the size
  // argument is what bounds the search for a NUL.
  char unterminated[4] = {'a', 'b', 'c', 'd'};
  task.ResourceData(0x4000014, 7, 0, unterminated, sizeof unterminated, nullptr);
  EXPECT_EQ(task.DoResourceAppStudioMenu(0, 0x400123), 1) << "a menu command is taken";
  CMenu menu;
  // The menu has to exist before the fill; with no scripted items it stays empty, though the call
  // is still logged with the caption as its text.
  menu.CreatePopupMenu();
  EXPECT_EQ(task.GetResourceAppStudioMenu(0, "资讯", &menu), 0);
  EXPECT_EQ(menu.GetMenuItemCount(), 0u);

  const std::vector<RecordedCall> calls = vandcore::RecordedCallsOf(vandcore::kVandBSTaskName);
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].kind, CallKind::ResourceData);
  EXPECT_EQ(calls[0].code, 0x4000011);
  EXPECT_EQ(calls[0].wParam, 7u);
  EXPECT_EQ(calls[0].lParam, -1);
  EXPECT_EQ(calls[0].text, "600000");
  EXPECT_EQ(calls[1].text, "") << "a buffer without a NUL is no text";
  EXPECT_EQ(calls[2].kind, CallKind::AppStudioMenu);
  // For a menu command the logged code is the command identifier, the second argument.
  EXPECT_EQ(calls[2].code, 0x400123);
  EXPECT_EQ(calls[3].kind, CallKind::AppStudioMenuFill);
  EXPECT_EQ(calls[3].text, "资讯");
  ASSERT_EQ(lines_.size(), 4u);
  // The line shows the code as eight hex digits and the arguments in decimal.
  EXPECT_EQ(lines_[0], "VandBSTask: ResourceData 0x04000011 wParam 7 lParam -1 text \"600000\" -> 0");
}

TEST_F(StandInRecorderTest, ScriptedTextsAndRecordsGoIntoTheCallersBufferOnlyWhereTheyFit) {
  vandcore::CPlotwickResource chart;
  vandcore::SetAnswer("ZylPlotwick", CallKind::ResourceData, 1, {5, "港股图表"});
  vandcore::SetAnswer("ZylPlotwick", CallKind::ResourceData, 2, {1, "", {1, 2, 3, 4}});
  char buffer[8];
  std::memset(buffer, 'x', sizeof buffer);
  // The text is 8 bytes in GBK. A length of 5 leaves 4 for text, two whole characters, plus the
  // NUL, so the byte at index 5 keeps its filler.
  EXPECT_EQ(chart.ResourceData(1, 0, 0, buffer, 5, nullptr), 5);
  EXPECT_STREQ(buffer, "港股") << "cut to the length on whole characters, with its NUL";
  EXPECT_EQ(buffer[5], 'x');

  std::memset(buffer, 'x', sizeof buffer);
  // Unlike a text, a record is never cut: 4 bytes don't fit in 3, so nothing is written and the
  // result still comes back.
  EXPECT_EQ(chart.ResourceData(2, 0, 0, buffer, 3, nullptr), 1);
  EXPECT_EQ(buffer[0], 'x') << "a record that doesn't fit is not written";
  EXPECT_EQ(chart.ResourceData(2, 0, 0, buffer, 4, nullptr), 1);
  // Exactly 4 bytes are written with no NUL added, so the fifth keeps its filler.
  EXPECT_EQ(std::vector<char>(buffer, buffer + 5), (std::vector<char>{1, 2, 3, 4, 'x'}));
  EXPECT_EQ(chart.ResourceData(1, 0, 0, nullptr, 0, nullptr), 5) << "no buffer: the result only";
}

TEST_F(StandInRecorderTest, AnswerScriptLinesAreCheckedOneByOne) {
  const char* script =
      "# answers of the session\r\n"
      "ZylTradCtrl -10 0\n"
      "ZylVandChart 0x80000003 7 选中 证券\n"
      "ZylVandChart 0xFFFF9999 -1\n"
      "ZylBaseView menu 0x400001 0\n"
      "ZylBaseView menufill 2\n"
      "ZylVandChart 0x70002016 1 items 0x9001=监控一; 36866 = 监控二\n"
      "ZylVandChart menufill 1 items 0x200010=分时走势\n"
      "\n"
      "VandBSTask\n"
      "VandBSTask 0x4000011\n"
      "VandBSTask 99999999999 1\n"
      "VandBSTask 12 one\n"
      "ZylBaseView menu 1 0 text\n"
      "VandBSTask --12 1\n"
      "ZylVandChart 0x70002018 1 items 0x9001\n"
      "ZylVandChart 0x70002018 1 items =名字\n"
      "ZylVandChart menu 9 1 items 1=一\n";
  EXPECT_EQ(vandcore::LoadAnswerText(win::GbkToUtf8(script)), 7);
  EXPECT_EQ(vandcore::FindAnswer("ZylTradCtrl", CallKind::ResourceData, -10)->result, 0);
  // A code above 0x7FFFFFFF is kept as the int with the same 32 bits, so the hex form in the
  // script and the converted argument here meet.
  const auto chart = vandcore::FindAnswer("ZylVandChart", CallKind::ResourceData, 0x80000003);
  ASSERT_TRUE(chart);
  EXPECT_EQ(chart->result, 7);
  EXPECT_EQ(chart->text, "选中 证券");
  EXPECT_EQ(vandcore::FindAnswer("ZylVandChart", CallKind::ResourceData, static_cast<int>(0xFFFF9999))->result, -1);
  EXPECT_EQ(vandcore::FindAnswer("ZylBaseView", CallKind::AppStudioMenu, 0x400001)->result, 0);
  // A menufill line has no code of its own and is stored under 0.
  EXPECT_EQ(vandcore::FindAnswer("ZylBaseView", CallKind::AppStudioMenuFill, 0)->result, 2);
  EXPECT_FALSE(vandcore::FindAnswer("VandBSTask", CallKind::ResourceData, 12));
  // Item identifiers may be hex or decimal, 36866 being 0x9002, and spaces around the separators
  // are dropped.
  EXPECT_EQ(vandcore::FindAnswer("ZylVandChart", CallKind::ResourceData, 0x70002016)->menuItems,
            (std::vector<vandcore::ScriptedMenuItem>{{0x9001, "监控一"}, {0x9002, "监控二"}}));
  EXPECT_FALSE(vandcore::FindAnswer("ZylVandChart", CallKind::ResourceData, 0x70002018));
  EXPECT_EQ(lines_.size(), 9u) << "each refused line is noted";
  EXPECT_EQ(lines_.front(), "answers: line 10 skipped: a module, a code and a result are needed");
}

TEST_F(StandInRecorderTest, ScriptedMenuItemsFillTheMenuTheCallCarries) {
  vandcore::CZylVandChart chart;
  vandcore::CZylVandIndex index;
  const std::vector<vandcore::ScriptedMenuItem> items = {{0x9001, "监控"}, {0x9002, "预警"}};
  // The first two codes carry their menu in wParam and the third in the buffer, so the same items
  // test both routes.
  for (int code : {0x70002016, 0x70002018, 0x10000029})
    vandcore::SetAnswer("ZylVandChart", CallKind::ResourceData, code, {2, "", {}, items});
  vandcore::SetAnswer("ZylVandChart", CallKind::AppStudioMenuFill, 0, {2, "", {}, items});
  vandcore::SetAnswer("ZylVandIndex", CallKind::ResourceData, vandcore::kFillSectorIndexMenu, {2, "", {}, items});
  // This code gets items as well, so an empty menu later shows that the code carries no menu, not
  // that items were lacking.
  vandcore::SetAnswer("ZylVandChart", CallKind::ResourceData, 0x70000101, {2, "", {}, items});

  // Runs one call on a fresh popup menu and reads the items back by position, so the comparisons
  // cover order as well as content.
  const auto itemsAfter = [](const auto& call) {
    CMenu menu;
    menu.CreatePopupMenu();
    call(menu);
    std::vector<vandcore::ScriptedMenuItem> added;
    for (UINT i = 0; i < menu.GetMenuItemCount(); ++i) {
      char text[32] = {};
      menu.GetMenuString(i, text, sizeof text, MF_BYPOSITION);
      added.push_back({menu.GetMenuItemID(static_cast<int>(i)), text});
    }
    return added;
  };
  const auto asWParam = [](CMenu& menu) { return reinterpret_cast<WPARAM>(&menu); };
  EXPECT_EQ(itemsAfter([&](CMenu& m) { chart.ResourceData(0x70002016, asWParam(m), 0, nullptr, 0, nullptr); }), items);
  EXPECT_EQ(itemsAfter([&](CMenu& m) { chart.ResourceData(0x70002018, asWParam(m), 0, nullptr, 0, nullptr); }), items);
  EXPECT_EQ(itemsAfter([&](CMenu& m) {
              // 5 and 6 aren't menu addresses and the length is 0, so the menu can only be found
              // through the buffer pointer.
              chart.ResourceData(0x10000029, 5, 6, reinterpret_cast<char*>(&m), 0, nullptr);
            }),
            items)
      << "the chart popup comes as the buffer";
  EXPECT_EQ(itemsAfter([&](CMenu& m) { chart.GetResourceAppStudioMenu(0, "分析", &m); }), items);
  // The second fill finds both identifiers already present and must not append them again.
  EXPECT_EQ(itemsAfter([&](CMenu& m) {
              chart.GetResourceAppStudioMenu(0, "分析", &m);
              chart.GetResourceAppStudioMenu(0, "分析", &m);
            }),
            items)
      << "a menu the host opens again keeps one of each item";
  EXPECT_EQ(itemsAfter([&](CMenu& m) {
              index.ResourceData(vandcore::kFillSectorIndexMenu, asWParam(m), 0, nullptr, 0, nullptr);
            }),
            items);
  EXPECT_TRUE(itemsAfter([&](CMenu& m) { chart.ResourceData(0x70000101, asWParam(m), 0, nullptr, 0, nullptr); })
                  .empty())
      << "a code that carries no menu";
  // A null menu skips the filling, and the scripted result is returned all the same.
  EXPECT_EQ(chart.ResourceData(0x70002016, 0, 0, nullptr, 0, nullptr), 2) << "no menu: the result only";
}

TEST_F(StandInRecorderTest, AMenuFillForACaptionComesBeforeTheModulesAnswerForAnyCaption) {
  // The first and third lines are tied to a caption and the second serves any caption of its
  // module. The fourth has "for" without a caption and the fifth has a stray word, so 3 lines are
  // accepted and 2 noted.
  const char* script =
      "ZylVandChart menufill 1 for 报价 items 41800=沪深A股;41801=沪深B股\n"
      "ZylVandChart menufill 3 items 41700=K线分析\n"
      "ZylTradCtrl menufill 1 for 交易 items 0x500001=委托下单\n"
      "ZylVandChart menufill 1 for\n"
      "ZylVandChart menufill 1 for 走势 extra\n";
  EXPECT_EQ(vandcore::LoadAnswerText(win::GbkToUtf8(script)), 3);
  EXPECT_EQ(lines_, (std::vector<std::string>{"answers: line 4 skipped: \"for\" needs the menu's caption",
                                              "answers: line 5 skipped: only a ResourceData answer has a text"}));

  vandcore::CZylVandChart chart;
  CZylRecordingResource trading(vandcore::kZylTradCtrlName);
  // Returns the result with the item identifiers, so one comparison shows both which answer was
  // chosen and that its items were added. The menu is new each time, so earlier fills can't leak
  // in.
  const auto fill = [](CZylResource& module, const char* caption) {
    CMenu menu;
    menu.CreatePopupMenu();
    const int result = module.GetResourceAppStudioMenu(0, caption, &menu);
    std::vector<UINT> ids;
    for (UINT i = 0; i < menu.GetMenuItemCount(); ++i) ids.push_back(menu.GetMenuItemID(static_cast<int>(i)));
    return std::make_pair(result, ids);
  };
  EXPECT_EQ(fill(chart, "报价"), std::make_pair(1, std::vector<UINT>{41800, 41801}));
  EXPECT_EQ(fill(chart, "分析"), std::make_pair(3, std::vector<UINT>{41700})) << "the answer for any caption";
  EXPECT_EQ(fill(trading, "交易"), std::make_pair(1, std::vector<UINT>{0x500001}));
  // This module has an answer for one other caption only and none for any caption, so the result
  // is 0 and the menu stays empty.
  EXPECT_EQ(fill(trading, "资讯"), std::make_pair(0, std::vector<UINT>{}));
  const std::vector<RecordedCall> calls = vandcore::RecordedCallsOf("ZylVandChart");
  // The log is kept per module, so the two fills on the trading module aren't counted here.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].text, "报价");

  vandcore::ResetAnswers();
  // The reset removes the caption answers together with the general one.
  EXPECT_EQ(fill(chart, "报价"), std::make_pair(0, std::vector<UINT>{}));
}

// The statuses of a request's polls, after the table's script for command 3 (none: the module's own).
std::string PollStatuses(const char* script, int polls) {
  vandcore::CZylTrdExt ext;
  // The script becomes the text of an answer with code 3 and result 1. In "2 1" the first number
  // is how many polls stay pending and the second the status that follows.
  if (script) vandcore::LoadAnswerText(std::string("ZylTrdExt 3 1 ") + script);
  std::vector<std::uint8_t> request(vandcore::CZylTrdExt::kRequestSize);
  // The request is sent before any poll, because the polls below ask for its answer.
  ext.ResourceData(vandcore::CZylTrdExt::kSendRequest, reinterpret_cast<WPARAM>(request.data()), 0, nullptr, 0, nullptr);
  std::string statuses;
  for (int i = 0; i < polls; ++i) {
    // A new zeroed buffer for each poll keeps an earlier status from showing through.
    std::vector<char> answer(vandcore::CZylTrdExt::kAnswerSize);
    char* out = nullptr;
    EXPECT_EQ(ext.ResourceData(vandcore::CZylTrdExt::kPollAnswer, reinterpret_cast<WPARAM>(answer.data()), 0, nullptr,
                               0, &out),
              1);
    const char status = answer[vandcore::CZylTrdExt::kStatusOffset];
    // A zero status means pending and is shown as a dot, so "2 1" polled four times reads "..11".
    statuses += status ? status : '.';
  }
  // The answer table is global, so without this one case's script would still apply to the next.
  vandcore::ResetAnswers();
  return statuses;
}

TEST_F(StandInRecorderTest, TheTradeExtensionAnswersItsPollsAsScripted) {
  const struct {
    const char* name;
    const char* script;
    std::string statuses;
  } cases[] = {
      {"no script: done at once", nullptr, "111"},
      {"pending for two polls, then done", "2 1", "..11"},
      {"pending for one poll, then failed", "1 0", ".0"},
      {"never answered", "0 never", "...."},
      {"a script it can't read: done at once", "soon", "1"},
  };
  // The expected string also sets the number of polls, one per character. An unreadable script
  // gives the same status as no script.
  for (const auto& c : cases) EXPECT_EQ(PollStatuses(c.script, static_cast<int>(c.statuses.size())), c.statuses) << c.name;
}

TEST_F(StandInRecorderTest, TheTradeExtensionRecordsItsConnectionAndTheRequestBytes) {
  vandcore::CZylTrdExt ext;
  const std::string address = "127.0.0.1:7001";
  // The buffer parameter isn't const, so the name needs a writable array.
  char name[] = "处理机名";
  EXPECT_EQ(ext.ResourceData(vandcore::CZylTrdExt::kConnectToAddress, 900, reinterpret_cast<LPARAM>(address.c_str()),
                             name, 0, nullptr),
            1);
  EXPECT_EQ(ext.GetConnectedAddress(), address);
  EXPECT_EQ(ext.ResourceData(vandcore::CZylTrdExt::kConnectDefault, 0, 0, nullptr, 0, nullptr), 1);
  std::vector<std::uint8_t> request(vandcore::CZylTrdExt::kRequestSize);
  // Non-zero bytes make the later comparison meaningful, as an all-zero request would match any
  // cleared buffer of that size.
  request[60] = 91;
  request[75] = '1';
  ext.ResourceData(vandcore::CZylTrdExt::kSendRequest, reinterpret_cast<WPARAM>(request.data()), 0, nullptr, 0, nullptr);
  const std::vector<RecordedCall> calls = vandcore::RecordedCallsOf(vandcore::kZylTrdExtName);
  // The two connects and the request share one log in call order, so the request is at index 2.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].code, 1);
  EXPECT_EQ(calls[0].wParam, 900u);
  EXPECT_EQ(calls[2].bytes, request);
  EXPECT_EQ(lines_.front(), "ZylTrdExt: connect " + address);

  // The built-in answer to this connect was 1 above; a scripted answer for its code 4 replaces it,
  // and the fixture's reset removes it afterwards.
  vandcore::LoadAnswerText("ZylTrdExt 4 -1");
  EXPECT_EQ(ext.ResourceData(vandcore::CZylTrdExt::kConnectDefault, 0, 0, nullptr, 0, nullptr), -1)
      << "a refused connection as the table says";
}

}  // namespace
