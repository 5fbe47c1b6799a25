// The join application list of the tab "申请管理": the query its bar sends, the rows and cells it shows,
// accepting, rejecting and withdrawing a request, and the export read back; and the results list of the tab
// "申请结果" built on it.
#include <gtest/gtest.h>

#include <filesystem>

#include "atelion_test_support.h"
#include "join/ChannelCode.h"
#include "join/InputAnswerDlg.h"
#include "join/InviteUserDlg.h"
#include "join/JoinWorkroomListWnd.h"
#include "join/JoinWorkroomResultWnd.h"
#include "read_workbook.h"
#include "win/clock.h"
#include "win/combobox.h"
#include "zylfc/ZylToolBar.h"

namespace {

using namespace atelion_test;
namespace ui = win::ui;
using List = CJoinWorkroomListWnd;

// 2026-01-01 12:00 UTC: the same local day wherever the tests run.
constexpr std::time_t kNoon = 1767268800;

// The category list is filled from this answer: choosing "机构用户" there must put its GroupID,
// 001001G00005, into the query as BelongGroupID.
const char kCategories[] =
    "<Answer><Groups><Group><GroupID>001001G00004</GroupID><Name>个人用户</Name></Group>"
    "<Group><GroupID>001001G00005</GroupID><Name>机构用户</Name></Group></Groups></Answer>";

// An answer row of request 7 by zhang (张三), with the answer's "Accept".
std::string JoinRow(const char* accept) {
  // The flag goes in as given: "" shows as pending (待审), "Tr" as accepted (通过) and "Fa" as
  // rejected (驳回). The time carries a fraction of a second so that reading the stamp has something
  // to drop.
  return std::string("<JoinWorkroom><ID>7</ID><UserID>001001000104</UserID><UserAccount>zhang</UserAccount>"
                     "<UserName>张三</UserName><Op>申请加入</Op><Remark>想加入</Remark><Accept>") +
         accept + "</Accept><Time>2010-08-13 09:30:15.123</Time></JoinWorkroom>";
}

// A test starts with the administrator logged in, the join list open and no recorded calls.
// Answers are scripted by operation name before the action that asks for them, and what was sent
// is then read from module_->sent.
class JoinWindowTest : public AtelionRootTest {
 protected:
  void SetUp() override {
    // A fatal failure in the base ends just the base's own function, so the macro is needed to
    // stop here as well.
    ASSERT_NO_FATAL_FAILURE(AtelionRootTest::SetUp());
    // The clock is fixed before the frame exists, because the query bar opens with dates that
    // follow it: 2026-01-01 as the end and seven days earlier, 2025-12-25, as the start.
    win::UseManualClock(kNoon);
    module_ = std::make_unique<AtelionUnderHost>();
    // Both answers must stand before Login below, which sends these operations. The "Tr" allows
    // joining; with "Fa" there the frame has no join list and list_ would be null.
    module_->Answer("Workroom!Login", LoginAnswer("Tr"));
    module_->Answer("QryAllGroup", kCategories);
    ASSERT_TRUE(CZylDataChannelCtrl::ActiveZylView(2402));
    ASSERT_TRUE(module_->Frame()->Login(kWorkroom, kAdmin));
    list_ = module_->Frame()->JoinListWnd();
    ASSERT_NE(list_, nullptr);
    // Drops the calls of the login, so that sent[0] in a test is the test's own first call.
    module_->sent.clear();
  }
  void TearDown() override {
    atelion::ForgetChannelConnection();
    // The module goes while the clock is still the fixed one, and the base's cleanup comes last,
    // the reverse of SetUp.
    module_.reset();
    win::UseRealClock();
    AtelionRootTest::TearDown();
  }

  // Works on whatever window list_ points to, so it also serves the results list once list_ is
  // redirected. The cast is unchecked: id must name a combo box of the query bar.
  CComboBox& QueryList(UINT id) {
    return *static_cast<CComboBox*>(list_->GetZylToolBar("查询条件")->GetDlgItem(static_cast<int>(id)));
  }
  // The text must match an entry whole, including the leading space of " 所有营业部或用户类别". A text that
  // isn't found gives -1, which clears the selection instead of failing here; the mismatch then
  // shows in the query sent.
  void Choose(UINT id, const char* text) {
    CComboBox& box = QueryList(id);
    box.SetCurSel(box.FindStringExact(-1, text));
  }
  // Lists the rows of the answer's rows.
  void ListRows(const std::string& rows) {
    // The answer has to be in place before the command, as the query runs inside SendMessage.
    // Clearing sent afterwards leaves a test with just the calls that follow the listing.
    module_->Answer("JoinWorkroom!QueryList", "<Answer><JoinWorkrooms>" + rows + "</JoinWorkrooms></Answer>");
    list_->SendMessage(WM_COMMAND, List::kCommandQuery);
    module_->sent.clear();
  }
  // The cells of line 0 by column title.
  std::string Cell(const char* title) {
    // Goes through the displayed columns and maps each position to its head definition, since the
    // two numberings can differ. A title that isn't displayed returns a text naming it, so a
    // comparison with "" can't pass by mistake.
    for (int col = 0; col < list_->GetDisplayColumnCount(); ++col)
      if (std::string(list_->GetHeadDef(list_->GetDisplayColumnHead(col))->szTitle) == title)
        return list_->GetCellText(col, 0);
    return "no column " + std::string(title);
  }

  std::unique_ptr<AtelionUnderHost> module_;
  // Not owned: the window belongs to the frame of module_. A test that logs in again has to fetch
  // the pointer anew.
  List* list_ = nullptr;
  // No method touches this member; it works by its lifetime alone, from before SetUp until the
  // fixture is destroyed.
  atelion::ModuleResourceScope resources_;
};

// The cases share one list and run in order, so choices carry over from case to case. The last one
// sets every list back to its first entry and thereby shows that those entries add no condition,
// unlike the bar's opening state, which asks for pending requests.
TEST_F(JoinWindowTest, TheQueryBarsChoicesMakeTheQuery) {
  // The end carries 23:59:59 so that requests made during the last day are still inside the range;
  // the start is the bare date.
  const std::string dates = "<StartTime>2025-12-25</StartTime><EndTime>2026-01-01 23:59:59</EndTime>";
  const struct {
    const char* name;
    std::vector<std::pair<UINT, const char*>> choices;
    // The body is compared whole, so the order of the elements counts. 万 is ten thousand:
    // "1000万以上" gives a minimum of 10000000 and no maximum, "10万~30万" gives 100000 and 300000.
    // "已驳回" becomes two elements, Dealed "Tr" and Accept "Fa".
    std::string join;
  } cases[] = {
      {"as the bar opens: pending requests of every operation", {},
       dates + "<WorkroomID>001001W00001</WorkroomID><Op/><Dealed>Fa</Dealed>"},
      {"every list chosen",
       {{List::kOperationListId, "邀请加入"}, {List::kDealStateListId, "已驳回"}, {List::kCategoryListId, "机构用户"},
        {List::kTrustListId, "1000万以上"}, {List::kContributionListId, "10万~30万"}},
       dates + "<WorkroomID>001001W00001</WorkroomID><Op>邀请加入</Op><Dealed>Tr</Dealed><Accept>Fa</Accept>"
               "<MinTrustCapital>10000000</MinTrustCapital><MinContributeIncome>100000</MinContributeIncome>"
               "<MaxContributeIncome>300000</MaxContributeIncome><BelongGroupID>001001G00005</BelongGroupID>"},
      {"every list back at its first entry",
       {{List::kOperationListId, "所有操作"}, {List::kDealStateListId, "所有记录"},
        {List::kCategoryListId, " 所有营业部或用户类别"}, {List::kTrustListId, "不限"}, {List::kContributionListId, "不限"}},
       dates + "<WorkroomID>001001W00001</WorkroomID><Op/>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& [id, text] : c.choices) Choose(id, text);
    module_->Answer("JoinWorkroom!QueryList", "<Answer/>");
    list_->QueryList();
    // Must be fatal: with no call recorded, sent[0] below would read past the end of an empty
    // vector.
    ASSERT_EQ(module_->Operations(), std::vector<std::string>{"JoinWorkroom!QueryList"});
    EXPECT_EQ(module_->sent[0].route, kRoute);
    EXPECT_EQ(module_->sent[0].body, "<Business><JoinWorkroom>" + c.join + "</JoinWorkroom></Business>");
    module_->sent.clear();
  }
}

TEST_F(JoinWindowTest, RowsShowTheirStateAndMinuteStampsAndAFailureEmptiesTheList) {
  ListRows(JoinRow("") + JoinRow("Fa"));
  ASSERT_EQ(list_->GetLineCount(), 2);
  EXPECT_EQ(Cell("申报时间"), "2010-08-13 09:30");
  EXPECT_EQ(Cell("审批结果"), "待审");
  EXPECT_EQ(Cell("审批时间"), "");
  EXPECT_EQ(Cell("用户名/资金帐号"), "zhang");
  EXPECT_EQ(list_->ItemOfLine(0)->Time.Second, 15) << "the seconds kept, the fraction dropped";

  module_->Fail("JoinWorkroom!QueryList", "");
  // The box opens inside QueryList, so its reply has to be scripted beforehand. The failure has no
  // text of its own, which is why the message falls back to "未知的错误".
  driver_.ExpectMessageBox(IDOK);
  list_->QueryList();
  EXPECT_EQ(list_->GetLineCount(), 0);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"查询申请记录失败！:\n未知的错误"});
}

// Each case lists one fresh row, scripts the dialogs, sends the command, and then compares the
// calls, the messages and the row. That covers requests already dealt with, dialogs cancelled and
// a refusal by the server.
TEST_F(JoinWindowTest, DealAndCancel) {
  const std::string dealBody = "<Business><JoinWorkroom><ID>7</ID><Accept>%s</Accept><Answer>资料齐全</Answer>"
                               "</JoinWorkroom></Business>";
  auto deal = [&](const char* flag) {
    std::string body = dealBody;
    // The 2 is the length of "%s", so deal("Tr") yields <Accept>Tr</Accept> and leaves the rest as
    // it is.
    return body.replace(body.find("%s"), 2, flag);
  };
  // The scripts below capture this by reference, so it has to be declared before the table and
  // outlive it.
  const std::vector<win::UiStep> answerAndOk = {ui::Type(CInputAnswerDlg::kAnswerId, "资料齐全"), ui::Press(IDOK)};
  const struct {
    const char* name;
    const char* accept;  // the row's "Accept"
    UINT command;
    // Queues the replies before the command is sent, because the dialogs and boxes run inside
    // SendMessage and nobody else could answer them.
    std::function<void(win::UiDriver&)> script;
    bool dealFails;
    std::vector<std::string> operations;
    std::string body;
    std::vector<std::string> messages;
    std::string state;  // the row's "审批结果" after, "" when the row is gone
  } cases[] = {
      {"an accepted row is not dealt again", "Tr", List::kCommandAccept,
       [](win::UiDriver& d) { d.ExpectMessageBox(IDOK); }, false, {}, "", {"该请求已经处理！"}, "通过"},
      {"a rejected row is not withdrawn", "Fa", List::kCommandCancel,
       [](win::UiDriver& d) { d.ExpectMessageBox(IDOK); }, false, {}, "", {"该请求已经处理！"}, "驳回"},
      {"accepted with a comment", "", List::kCommandAccept,
       [&](win::UiDriver& d) {
         std::vector<win::UiStep> steps = {ui::Call([] {
           CString question;
           CWnd::GetActiveWindow()->GetDlgItemText(CInputAnswerDlg::kQuestionId, question);
           EXPECT_EQ(question, "确认通过用户“zhang”的申请加入请求吗？");
         })};
         steps.insert(steps.end(), answerAndOk.begin(), answerAndOk.end());
         d.ExpectDialog(CInputAnswerDlg::kTemplateId, steps);
       },
       false, {"JoinWorkroom!Deal"}, deal("Tr"), {}, "通过"},
      {"rejected with a comment", "", List::kCommandReject,
       [&](win::UiDriver& d) { d.ExpectDialog(CInputAnswerDlg::kTemplateId, answerAndOk); }, false,
       {"JoinWorkroom!Deal"}, deal("Fa"), {}, "驳回"},
      {"the comment cancelled", "", List::kCommandAccept,
       [](win::UiDriver& d) { d.ExpectDialog(CInputAnswerDlg::kTemplateId, {ui::Press(IDCANCEL)}); }, false,
       {}, "", {}, "待审"},
      {"a refused deal leaves the row", "", List::kCommandAccept,
       [&](win::UiDriver& d) {
         d.ExpectDialog(CInputAnswerDlg::kTemplateId, answerAndOk);
         d.ExpectMessageBox(IDOK);
       },
       true, {"JoinWorkroom!Deal"}, deal("Tr"), {"处理请求失败：\n未知的错误！"}, "待审"},
      {"withdrawn after Yes", "", List::kCommandCancel, [](win::UiDriver& d) { d.ExpectMessageBox(IDYES); },
       false, {"JoinWorkroom!Cancel"}, "<Business><JoinWorkroom><ID>7</ID></JoinWorkroom></Business>",
       {"确认撤销用户“zhang”的申请加入请求吗？"}, ""},
      {"kept after No", "", List::kCommandCancel, [](win::UiDriver& d) { d.ExpectMessageBox(IDNO); }, false,
       {}, "", {"确认撤销用户“zhang”的申请加入请求吗？"}, "待审"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ListRows(JoinRow(c.accept));
    // Forgets the messages of the case before, which MessageTexts would otherwise return along
    // with this one's.
    driver_.Reset();
    module_->Answer("JoinWorkroom!Deal", "<Answer/>");
    module_->Answer("JoinWorkroom!Cancel", "<Answer/>");
    // Has to follow the Answer for the same operation, which it overrides; the Answer of the next
    // round then replaces the failure again.
    if (c.dealFails) module_->Fail("JoinWorkroom!Deal", "");
    c.script(driver_);
    list_->SendMessage(WM_COMMAND, c.command);
    EXPECT_EQ(driver_.Finish(), std::vector<std::string>{});
    EXPECT_EQ(module_->Operations(), c.operations);
    if (!c.operations.empty()) {
      EXPECT_EQ(module_->sent[0].body, c.body);
    }
    EXPECT_EQ(MessageTexts(), c.messages);
    if (c.state.empty()) {
      EXPECT_EQ(list_->GetLineCount(), 0);
      continue;
    }
    EXPECT_EQ(Cell("审批结果"), c.state);
    // The comment reaches the row once the server has taken the deal; a refused one leaves the row
    // as listed.
    if (c.operations == std::vector<std::string>{"JoinWorkroom!Deal"} && !c.dealFails) {
      EXPECT_EQ(Cell("审批意见"), "资料齐全");
    }
  }
}

TEST_F(JoinWindowTest, ALongCommentIsSentWholeAndKeptCutAtACharacterBoundary) {
  std::string comment;
  // At two bytes a character, half the limit's number of characters makes a comment of
  // kAnswerLimit bytes, more than the row's Answer field can hold.
  for (int i = 0; i < CInputAnswerDlg::kAnswerLimit / 2; ++i) comment += "中";
  ListRows(JoinRow(""));
  driver_.Reset();
  module_->Answer("JoinWorkroom!Deal", "<Answer/>");
  driver_.ExpectDialog(CInputAnswerDlg::kTemplateId, {ui::Type(CInputAnswerDlg::kAnswerId, comment), ui::Press(IDOK)});
  list_->DealApplication(false);
  ASSERT_EQ(module_->sent.size(), 1u);
  EXPECT_NE(module_->sent[0].body.find("<Answer>" + comment + "</Answer>"), std::string::npos);
  // One byte of the field is the terminator, and one more stays unused because half a character
  // would be left in it, hence the 2.
  EXPECT_EQ(std::string(list_->ItemOfLine(0)->Answer), comment.substr(0, sizeof(tagJoinWorkroomItem::Answer) - 2));
}

TEST_F(JoinWindowTest, TheChannelCodeStepFollowsAnAcceptOnlyWhenSwitchedOn) {
  const struct {
    const char* name;
    const char* check;
    std::vector<std::string> messages;
  } cases[] = {
      {"switched off: nothing further", "0", {}},
      {"switched on without a code: refused after the row changed", "1", {"渠道代码不能为空!"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both settings are written in each round, before the accept, so neither a value from the
    // round before nor one stored earlier decides the outcome.
    CZylDataChannelCtrl::WritePrivateProfileString_UserDef(atelion::kChannelCheckKey, c.check);
    CZylDataChannelCtrl::WritePrivateProfileString_UserDef(atelion::kChannelCodeKey, "");
    ListRows(JoinRow(""));
    driver_.Reset();
    module_->Answer("JoinWorkroom!Deal", "<Answer/>");
    driver_.ExpectDialog(CInputAnswerDlg::kTemplateId, {ui::Press(IDOK)});
    // The check runs while the box is open. It proves that the row already shows "通过" when the
    // missing code is reported, so the refusal doesn't take the acceptance back.
    if (!c.messages.empty())
      driver_.ExpectMessageBox({ui::Call([this] { EXPECT_EQ(Cell("审批结果"), "通过"); }), ui::Press(IDOK)});
    list_->DealApplication(true);
    EXPECT_EQ(driver_.Finish(), std::vector<std::string>{});
    EXPECT_EQ(MessageTexts(), c.messages);
  }
}

TEST_F(JoinWindowTest, AnInvitationBecomesTheFirstRowPendingSinceNow) {
  ListRows(JoinRow("Tr"));
  driver_.Reset();
  // The new row takes its ID from this answer, while the user and the time are filled in on this
  // side.
  module_->Answer("JoinWorkroom", "<Answer><JoinWorkroom><ID>42</ID></JoinWorkroom></Answer>");
  driver_.ExpectDialog(CInviteUserDlg::kTemplateId, {ui::Type(CInviteUserDlg::kUserId, "zhangsan"), ui::Press(IDOK)});
  list_->SendMessage(WM_COMMAND, List::kCommandInvite);
  ASSERT_EQ(list_->GetLineCount(), 2);
  const tagJoinWorkroomItem& invited = *list_->ItemOfLine(0);
  EXPECT_EQ(invited.ID, 42);
  EXPECT_EQ(Cell("操作"), "邀请加入");
  EXPECT_EQ(Cell("用户ID"), "zhangsan");
  EXPECT_EQ(Cell("用户名/资金帐号"), "zhangsan");
  EXPECT_EQ(Cell("审批结果"), "待审");
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  // Computed instead of written out, because the hour of the fixed clock depends on the time zone
  // of the machine.
  EXPECT_EQ(Cell("申报时间"), atelion::JoinStampText(atelion::JoinStampOf(now), false));

  driver_.ExpectDialog(CInviteUserDlg::kTemplateId, {ui::Press(IDCANCEL)});
  list_->InviteUser();
  EXPECT_EQ(list_->GetLineCount(), 2) << "a cancelled invitation adds no row";
}

TEST_F(JoinWindowTest, TheFundAccountEditionOffersNoInvitationAndShowsTheAccountAndName) {
  zylfc::SetOemEdition(CQorWMFrame::kSpecialEdition);
  // The edition is global, so it is set just around the login and restored before the first
  // assertion. A failing ASSERT returns at once and would otherwise leave the special edition to
  // later tests.
  const BOOL loggedIn = module_->Frame()->Login(kWorkroom, kAdmin);
  zylfc::SetOemEdition(0);
  ASSERT_TRUE(loggedIn);
  List* list = module_->Frame()->JoinListWnd();
  ASSERT_NE(list, nullptr);
  EXPECT_FALSE(list->GetZylToolBar("命令")->IsButtonVisible(List::kCommandInvite));
  EXPECT_TRUE(list->GetZylToolBar("命令")->IsButtonVisible(List::kCommandAccept));
  EXPECT_STREQ(list->GetHeadDef(2)->szTitle, "资金帐号");
  EXPECT_STREQ(list->GetHeadDef(3)->szTitle, "姓名");
}

TEST_F(JoinWindowTest, TheExportProposesTheTitleAndWritesTheRowsAsShown) {
  ListRows(JoinRow("") + JoinRow("Tr"));
  driver_.Reset();
  // The folder behind C:\export in the test's root has to exist before the export writes into it.
  std::filesystem::create_directories(root_ / "c" / "export");
  driver_.ExpectSaveFile("C:\\export\\applications.xlsx");
  list_->ExportList();
  const std::vector<win::UiRecord> saves = driver_.Records(win::UiKind::SaveFile);
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(saves[0].text, "从20251225到20260101申请结果列表.xlsx");
  // The part both rows share, ending in an open "s:" that the state completes: "s:" + "待审" for the
  // first row. Unlike the list, which stops at the minute, the export writes the seconds,
  // 09:30:15. The two amounts are number cells, the rest texts.
  const std::string row = "\ts:2010-08-13 09:30:15\ts:001001000104\ts:zhang\tn:0.0\tn:0.0\ts: \ts:想加入\ts:";
  EXPECT_EQ(ReadWorkbook((root_ / "c" / "export" / "applications.xlsx").string()),
            (std::vector<std::string>{
                "sheet\t从20251225到20260101申请结果列表",
                "s:操作\ts:申报时间\ts:用户ID\ts:用户名/资金帐号\ts:托管资产\ts:贡献度\ts:用户类别\ts:申请记述\ts:审批结果"
                "\ts:审批时间\ts:审批意见",
                "s:申请加入" + row + "待审\t-\ts: ",
                "s:申请加入" + row + "通过\t-\ts: ",
            }));
}

TEST_F(JoinWindowTest, TheResultsListAsksForTheMembersApplicationsAndTitlesItsExportByTheDates) {
  // Joining is off and the second flag on, which gives the results list in place of the join list.
  module_->Answer("Workroom!Login", LoginAnswer("Fa", "Tr"));
  ASSERT_TRUE(module_->Frame()->Login(kWorkroom, kAdmin));
  EXPECT_EQ(module_->Frame()->JoinListWnd(), nullptr);
  CJoinWorkroomResultWnd* results = module_->Frame()->ResultListWnd();
  ASSERT_NE(results, nullptr);
  // The pointer from SetUp is no longer the frame's list after this login. Redirecting it lets
  // Choose, QueryList and Cell work on the results window, which derives from the join list.
  list_ = results;
  module_->sent.clear();

  CZylToolBar* queryBar = results->GetZylToolBar("查询条件");
  CZylToolBar* commandBar = results->GetZylToolBar("命令");
  for (const UINT hidden : {List::kOperationListId, List::kCategoryListId})
    EXPECT_FALSE(queryBar->IsButtonVisible(hidden)) << hidden;
  for (const UINT dropped : {List::kCommandAccept, List::kCommandReject, List::kCommandInvite})
    EXPECT_FALSE(commandBar->IsButtonVisible(dropped)) << dropped;
  for (const UINT kept : {List::kCommandQuery, List::kCommandCancel, List::kCommandExport})
    EXPECT_TRUE(commandBar->IsButtonVisible(kept)) << kept;
  // The list still exists behind its hidden button and holds a single entry, although SetUp
  // scripted categories for the join list.
  EXPECT_EQ(QueryList(List::kCategoryListId).GetCount(), 1) << "no categories loaded";

  // In place of the workroom's ID the query names a group and is fixed to "申请加入", so the member
  // sees applications and no invitations.
  const std::string results_filter =
      "<StartTime>2025-12-25</StartTime><EndTime>2026-01-01 23:59:59</EndTime>"
      "<BelongGroupID>001001G00003</BelongGroupID><Op>申请加入</Op>";
  const struct {
    const char* name;
    const char* dealState;
    std::string choice;
  } cases[] = {
      {"as the bar opens: every record", nullptr, ""},
      {"a deal state chosen", "已通过", "<Dealed>Tr</Dealed><Accept>Tr</Accept>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.dealState) Choose(List::kDealStateListId, c.dealState);
    module_->Answer("JoinWorkroom!QueryList", "<Answer><JoinWorkrooms>" + JoinRow("Tr") + "</JoinWorkrooms></Answer>");
    results->SendMessage(WM_COMMAND, List::kCommandQuery);
    ASSERT_EQ(module_->Operations(), std::vector<std::string>{"JoinWorkroom!QueryList"});
    EXPECT_EQ(module_->sent[0].body,
              "<Business><JoinWorkroom>" + results_filter + c.choice + "</JoinWorkroom></Business>");
    // This column title belongs to the results list. Were the column not displayed, Cell would
    // return "no column 申请加入" and the check would fail.
    EXPECT_EQ(Cell("申请加入"), "") << "the results' columns";
    EXPECT_EQ(Cell("审批结果"), "通过");
    module_->sent.clear();
  }

  // Picks dates unlike the opening ones, so the title below can come from nowhere but the pickers:
  // the 6th and 13th of August 2010 give "从20100806到20100813".
  for (const auto& [picker, day] : {std::pair{List::kStartDateId, 6}, std::pair{List::kEndDateId, 13}}) {
    SYSTEMTIME date{};
    date.wYear = 2010;
    date.wMonth = 8;
    date.wDay = static_cast<WORD>(day);
    static_cast<CDateTimeCtrl*>(queryBar->GetDlgItem(static_cast<int>(picker)))->SetTime(&date);
  }
  driver_.Reset();
  results->SendMessage(WM_COMMAND, List::kCommandExport);
  // No file is chosen for the dialog here; its record already holds the proposed name, which ends
  // in "申请列表" where the join list's ends in "申请结果列表".
  const std::vector<win::UiRecord> saves = driver_.Records(win::UiKind::SaveFile);
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(saves[0].text, "从20100806到20100813申请列表.xlsx");
}

}  // namespace
