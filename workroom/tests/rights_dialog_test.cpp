// The information-rights and operation-rights dialogs: rows loaded, changed, added and deleted over one run
// each, what OK sends for them, and what each mode offers.
#include <gtest/gtest.h>

#include "atelion_test_support.h"
#include "core/ModuleResources.h"
#include "info/InfoRightDlg.h"
#include "rights/OpRightDlg.h"
#include "win/msgbox.h"

namespace {

using namespace atelion_test;
namespace ui = win::ui;

// Plays whole runs of the two rights dialogs: server answers go into module_, the user's steps and
// the replies to boxes, menus and choosers are queued on driver_, and DoModal works through them.
// Both dialogs pair a list of rows with a check list showing the flags of the current row, so much
// here turns on when ticks pass from the check list into a row. Inserts and modifies go out at OK,
// whereas the information dialog sends a deletion at once. Steps name rows and boxes by index, and
// the expected bodies show which element each box stands for.
constexpr char kRightsSort[] = "001001S00004";

// A rights row of an answer: its elements, then the flags set.
std::string Row(const std::string& element, const std::string& fields, const std::vector<std::string>& flags) {
  // Only flags that are set get an element, with the value Tr; the others are left out and not
  // written as Fa. The dialogs thus have to read a missing flag as unticked.
  std::string xml = "<" + element + ">" + fields;
  for (const std::string& flag : flags) xml += "<" + flag + ">Tr</" + flag + ">";
  return xml + "</" + element + ">";
}

// The helpers that take a dialog or window read its live controls, so they belong in ui::Call
// steps. Bodies reads module_->sent instead and is used after DoModal has returned.
class RightsDialogTest : public AdminLoggedInTest {
 protected:
  // The id has to name a list control of a dialog whose window exists, since the result of
  // GetDlgItem is dereferenced directly.
  static CListCtrl& List(CDialog& dialog, int id) { return *static_cast<CListCtrl*>(dialog.GetDlgItem(id)); }
  static std::vector<std::string> Texts(CDialog& dialog, int id) {
    std::vector<std::string> texts;
    for (int row = 0; row < List(dialog, id).GetItemCount(); ++row) texts.emplace_back(List(dialog, id).GetItemText(row, 0));
    return texts;
  }
  // The rows of the check list that are ticked.
  static std::vector<int> Ticked(CDialog& dialog, int id) {
    std::vector<int> rows;
    for (int row = 0; row < List(dialog, id).GetItemCount(); ++row)
      if (List(dialog, id).GetCheck(row)) rows.push_back(row);
    return rows;
  }
  static std::string Title(CWnd& window) {
    // Zero-filled, so the text is terminated even if nothing is copied; a title of more than 255
    // bytes would be cut.
    char title[256] = {};
    window.GetWindowText(title, sizeof title);
    return title;
  }
  // The bodies sent of the operation.
  std::vector<std::string> Bodies(const std::string& operation) const {
    // The order of sending is kept, so index n is the nth request of that operation whatever was
    // sent in between.
    std::vector<std::string> bodies;
    for (const SentRequest& request : module_->sent)
      if (request.operation == operation) bodies.push_back(request.body);
    return bodies;
  }
};

// ---- Information rights ----------------------------------------------------------------------------------------

constexpr int kHolders = CInfoRightDlg::kHolderListId;
// The 16 boxes follow the order of the flag elements in a modify body. Those used below are 0
// CanSee, 1 CanRead, 2 CanCommit, 4 CanDelete, 7 CanBrowse, 9 CanAssignRight, 10
// CanCreateChildSort and 15 CanQryChildList.
constexpr int kInfoChecks = CInfoRightDlg::kCheckListId;

// Row 0 is complete, the later ones are irregular: row 2 has neither name nor account and carries
// CanStat, for which this dialog has no box; row 3 has no IsUserRight, no flags, and a RightID
// that is not a number.
const std::string kInfoRights =
    "<Answer><InfoRights>" +
    Row("InfoRight", "<IsUserRight>Tr</IsUserRight><UserOrGroupID>001001000101</UserOrGroupID><Name>张三</Name>"
                     "<UserAccount>zhangsan</UserAccount><RightID>11</RightID>",
        {"CanSee", "CanRead"}) +
    Row("InfoRight", "<IsUserRight>Fa</IsUserRight><UserOrGroupID>001001G00006</UserOrGroupID><Name>大客户组</Name><RightID>12</RightID>",
        {"CanSee"}) +
    Row("InfoRight", "<IsUserRight>Tr</IsUserRight><UserOrGroupID>001001000102</UserOrGroupID><RightID>13</RightID>",
        {"CanBrowse", "CanStat"}) +
    Row("InfoRight", "<UserOrGroupID>001001G00007</UserOrGroupID><Name>散户组</Name><RightID>x</RightID>", {}) +
    "</InfoRights></Answer>";

// Ticks are taken into a row when another holder is clicked or OK is pressed, so the order of the
// clicks decides which rows count as changed. Row 0 ends unchanged, rows 1 to 3 are sent.
TEST_F(RightsDialogTest, InformationRightsKeepChangedRowsMarkedAndSendEachOneAtOk) {
  module_->Answer("InfoRight!QueryList", kInfoRights);
  int modifies = 0;
  // The first member of Outcome marks a failure; the second is then the reason, otherwise the
  // answer. The failing modify is the second of three, so one request lies before it and one after
  // it.
  module_->DecideBy("InfoRight!Modify", [&](const SentRequest&) {
    return ++modifies == 2 ? AtelionUnderHost::Outcome{true, "记录被锁定"} : AtelionUnderHost::Outcome{false, "<Answer/>"};
  });
  module_->Answer("InfoRight!Delete", "<Answer/>");
  CInfoRightDlg dialog;
  dialog.Setup("001001", kRightsSort);
  dialog.Setup("999999", "999999S00001");
  driver_.ExpectDialog(
      CInfoRightDlg::kTemplateId,
      {ui::Call([&] {
         EXPECT_EQ(Texts(dialog, kHolders),
                   (std::vector<std::string>{"zhangsan(用户代码: 001001000101 姓名:张三)", "大客户组(组代码: 001001G00006)",
                                             "(用户代码: 001001000102 姓名:)", "散户组(组代码: 001001G00007)"}))
             << "a row lacking elements reads them as empty, and a group for no \"Tr\"";
         EXPECT_EQ(Texts(dialog, kInfoChecks).size(), 16u);
         EXPECT_EQ(Texts(dialog, kInfoChecks)[3], "可回复");
         // The first holder is marked as soon as the dialog opens, and its CanSee and CanRead fill
         // boxes 0 and 1.
         EXPECT_EQ(List(dialog, kHolders).GetSelectionMark(), 0);
         EXPECT_EQ(Ticked(dialog, kInfoChecks), (std::vector<int>{0, 1}));
       }),
       // Row 0: a box ticked and cleared again before leaving changes nothing.
       ui::Check(kInfoChecks, win::UiItem::Row(4)), ui::Uncheck(kInfoChecks, win::UiItem::Row(4)),
       // Row 1 changed, then changed back: it stays changed.
       ui::Click(kHolders, win::UiItem::Row(1)), ui::Check(kInfoChecks, win::UiItem::Row(2)),
       ui::Click(kHolders, win::UiItem::Row(2)),
       ui::Call([&] { EXPECT_EQ(Ticked(dialog, kInfoChecks), std::vector<int>{7}) << "CanStat is no information right"; }),
       ui::Check(kInfoChecks, win::UiItem::Row(15)), ui::Click(kHolders, win::UiItem::Row(1)),
       ui::Uncheck(kInfoChecks, win::UiItem::Row(2)),
       // Row 3 changed while marked: OK stores it.
       ui::Click(kHolders, win::UiItem::Row(3)), ui::Check(kInfoChecks, win::UiItem::Row(9)),
       ui::Click(kHolders, win::UiItem::Row(0)), ui::Click(kHolders, win::UiItem::Row(3)),
       ui::Check(kInfoChecks, win::UiItem::Row(10)), ui::Press(IDOK)});
  // Answers the box about the failed second modify, which comes up while OK is being handled; the
  // dialog still ends with IDOK.
  driver_.ExpectMessageBox(IDOK);
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(module_->sent[0].route, "001001") << "only the first set-up counts";
  EXPECT_EQ(module_->sent[0].body,
            "<Business><IsInfoSort>Tr</IsInfoSort><InfoSort><InfoSortID>001001S00004</InfoSortID></InfoSort></Business>");
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"修改信息权限失败:\n记录被锁定"});
  const std::vector<std::string> modified = Bodies("InfoRight!Modify");
  ASSERT_EQ(modified.size(), 3u) << "rows 1, 2 and 3; the third is sent after the second failed";
  // CanCommit was ticked, stored by the click on row 2, then unticked again, so this body holds
  // the same rights as were loaded. The change noted on leaving the row is not taken back when the
  // values match again. Unlike in the answers, unset flags are written out here, as Fa.
  EXPECT_EQ(modified[0],
            "<Business><InfoSort><InfoSortID>001001S00004</InfoSortID></InfoSort><IsUserRight>Fa</IsUserRight><InfoRight>"
            "<GroupID>001001G00006</GroupID><CanSee>Tr</CanSee><CanRead>Fa</CanRead><CanCommit>Fa</CanCommit>"
            "<CanReply>Fa</CanReply><CanDelete>Fa</CanDelete><CanModify>Fa</CanModify><Accessory>Fa</Accessory>"
            "<CanBrowse>Fa</CanBrowse><CanCheckup>Fa</CanCheckup><CanAssignRight>Fa</CanAssignRight>"
            "<CanCreateChildSort>Fa</CanCreateChildSort><Reserved1>Fa</Reserved1><Reserved2>Fa</Reserved2>"
            "<CanModNoteStatus>Fa</CanModNoteStatus><CanQryDraft>Fa</CanQryDraft><CanQryChildList>Fa</CanQryChildList>"
            "<RightID>12</RightID></InfoRight></Business>");
  EXPECT_NE(modified[1].find("<UserID>001001000102</UserID>"), std::string::npos);
  // Box 15 was ticked while row 2 was marked, and the click on row 1 stored it.
  EXPECT_NE(modified[1].find("<CanQryChildList>Tr</CanQryChildList>"), std::string::npos);
  // The two flags were stored at different times: box 9 by the click on row 0, box 10 by OK.
  // Finding both shows that the first survived leaving row 3 and coming back.
  EXPECT_NE(modified[2].find("<CanAssignRight>Tr</CanAssignRight><CanCreateChildSort>Tr</CanCreateChildSort>"),
            std::string::npos);
  EXPECT_NE(modified[2].find("<RightID>0</RightID>"), std::string::npos) << "a RightID that is no number reads 0";
  // Row 3 went out as a modify although its RightID reads 0, so a zero ID does not by itself make
  // a row a new one.
  EXPECT_TRUE(Bodies("InfoRight!Insert").empty());
}

TEST_F(RightsDialogTest, DeletingARowGoesAtOnceAndShowsTheNextOne) {
  module_->Answer("InfoRight!QueryList", kInfoRights);
  module_->Answer("InfoRight!Delete", "<Answer/>");
  CInfoRightDlg dialog;
  dialog.Setup("001001", kRightsSort);
  // No message box is queued, because this dialog deletes without asking. Deleting starts at row
  // 3, goes on with row 2, and the mark is -1 once the list is empty.
  driver_.ExpectDialog(CInfoRightDlg::kTemplateId,
                       {ui::Click(kHolders, win::UiItem::Row(3)), ui::Press(CInfoRightDlg::kDeleteId),
                        ui::Call([&] {
                          EXPECT_EQ(List(dialog, kHolders).GetSelectionMark(), 2) << "the last row's previous one";
                          EXPECT_EQ(Ticked(dialog, kInfoChecks), std::vector<int>{7});
                        }),
                        ui::Press(CInfoRightDlg::kDeleteId), ui::Press(CInfoRightDlg::kDeleteId),
                        ui::Press(CInfoRightDlg::kDeleteId),
                        ui::Call([&] { EXPECT_EQ(List(dialog, kHolders).GetSelectionMark(), -1); }),
                        ui::Press(CInfoRightDlg::kDeleteId), ui::Press(IDCANCEL)});
  // The four deletions stand although the dialog is cancelled: each was sent when its button was
  // pressed, and Cancel does not take it back.
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  const std::vector<std::string> deleted = Bodies("InfoRight!Delete");
  ASSERT_EQ(deleted.size(), 4u) << "nothing is left to delete the fifth time";
  // Row 3 came without IsUserRight and with the RightID x, which gives the Fa and the 0 here.
  EXPECT_EQ(deleted[0],
            "<Business><InfoSort><InfoSortID>001001S00004</InfoSortID></InfoSort><Info><InfoID/></Info>"
            "<IsUserRight>Fa</IsUserRight><InfoRight><RightID>0</RightID></InfoRight></Business>");
  // 13 belongs to row 2, the row that took over the mark after the first deletion.
  EXPECT_NE(deleted[1].find("<RightID>13</RightID>"), std::string::npos);
  EXPECT_TRUE(Bodies("InfoRight!Modify").empty()) << "the deleted rows' boxes were stored nowhere";
}

TEST_F(RightsDialogTest, AFailedQueryClosesTheDialog) {
  module_->Fail("InfoRight!QueryList", "");
  CInfoRightDlg dialog;
  dialog.Setup("001001", kRightsSort);
  // Just a box is expected and no dialog steps: the failed query ends DoModal with IDCANCEL. The
  // empty reason is replaced by 未知的错误.
  driver_.ExpectMessageBox(IDOK);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"无法查询信息分类权限:\n未知的错误"});
}

// ---- Operation rights ------------------------------------------------------------------------------------------

constexpr int kOpRows = COpRightDlg::kRightsListId;
// These boxes also follow the order of the elements sent: 0 CanRead, 1 CanCommit, 2 CanDelete, 3
// CanModify, 4 CanBrowse, 5 CanStat, 6 CanManage, 7 and 8 the reserved ones, 9 CanAssignRight. Box
// 9 is there in group mode only.
constexpr int kOpChecks = COpRightDlg::kCheckListId;

TEST_F(RightsDialogTest, HolderModeOffersTheOperationObjectsButGroupsAndKeepsTheAssignRight) {
  module_->Answer("OpRight!QueryList",
                  "<Answer><OpRights>" +
                      Row("OpRight", "<RightID>21</RightID><CodeDefineID>U</CodeDefineID><Name>用户管理</Name>",
                          {"CanRead", "CanAssignRight"}) +
                      Row("OpRight", "<RightID>22</RightID><CodeDefineID>I</CodeDefineID><Name>信息</Name>", {}) +
                      "</OpRights></Answer>");
  module_->Answer("QryCodeDefineList",
                  "<Answer><CodeDefines><CodeDefine><CodeDefineID>U</CodeDefineID><Name>用户管理</Name></CodeDefine>"
                  "<CodeDefine><CodeDefineID>G</CodeDefineID><Name>组</Name></CodeDefine>"
                  "<CodeDefine><CodeDefineID>I</CodeDefineID><Name>信息</Name></CodeDefine>"
                  "<CodeDefine><CodeDefineID>SVCX</CodeDefineID><Name>服务超长名称超过十九个字节的名字</Name></CodeDefine>"
                  "</CodeDefines></Answer>");
  module_->Answer("OpRight!Insert", "<Answer/>");
  module_->Answer("OpRight!Modify", "<Answer/>");
  COpRightDlg dialog;
  dialog.SetupHolder(TRUE, "001001", "001001000101", "zhangsan");
  // Has no effect, as the dialog is already set up for a holder: the title and the first request
  // below still belong to the user.
  dialog.SetupGroup("999999", "999999G00001", "别的组");
  driver_.ExpectDialog(COpRightDlg::kTemplateId,
                       {ui::Call([&] {
                          EXPECT_EQ(Title(dialog), "用户“zhangsan”拥的操作权限");
                          EXPECT_EQ(Texts(dialog, kOpRows), (std::vector<std::string>{"用户管理", "信息"}));
                          EXPECT_EQ(Texts(dialog, kOpChecks).size(), 9u) << "no \"分配权限\" in holder mode";
                          // Unlike the information dialog, this one opens with no row selected, so
                          // the boxes stay empty until a row is clicked or added.
                          EXPECT_EQ(List(dialog, kOpRows).GetNextItem(-1, LVNI_SELECTED), -1);
                          EXPECT_TRUE(Ticked(dialog, kOpChecks).empty());
                          // An ASSERT inside a step leaves only the lambda and the run goes on;
                          // here it keeps index 2 from being read when fewer objects are there.
                          ASSERT_EQ(dialog.OpObjects().size(), 3u);
                          EXPECT_STREQ(dialog.OpObjects()[2].szCode, "SVC");
                          // Nine two-byte characters are kept, 18 bytes; the tenth would need
                          // bytes 19 and 20. The code above is cut as well, from SVCX to SVC.
                          EXPECT_STREQ(dialog.OpObjects()[2].szName, "服务超长名称超过十") << "cut at a character";
                        }),
                        ui::Press(COpRightDlg::kAddId), ui::Press(COpRightDlg::kAddId),
                        ui::Call([&] { EXPECT_EQ(Ticked(dialog, kOpChecks), (std::vector<int>{0, 4})); }),
                        ui::Click(kOpRows, win::UiItem::Row(0)), ui::Check(kOpChecks, win::UiItem::Row(1)),
                        ui::Press(IDOK)});
  // A menu command is kFirstObjectCommand plus the index in OpObjects. The first Add picks index
  // 0, which already has a row and is refused with the box; the second picks index 2 and adds a
  // row.
  driver_.ExpectMenu(ui::MenuCommand(COpRightDlg::kFirstObjectCommand));
  driver_.ExpectMessageBox(IDOK);
  driver_.ExpectMenu(ui::MenuCommand(COpRightDlg::kFirstObjectCommand + 2));
  ASSERT_EQ(dialog.DoModal(), IDOK);
  const std::vector<win::UiRecord> menus = driver_.Records(win::UiKind::Menu);
  ASSERT_EQ(menus.size(), 2u);
  std::vector<std::string> offered;
  for (const win::MenuItemShown& item : menus[0].items) offered.push_back(item.text);
  EXPECT_EQ(offered, (std::vector<std::string>{"用户管理", "信息", "服务超长名称超过十"}));
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"已经存在操作对象(用户管理)的权限!"});
  EXPECT_EQ(module_->sent[0].body, "<Business><IsUserRight>Tr</IsUserRight><User><UserID>001001000101</UserID></User></Business>");
  EXPECT_EQ(Bodies("OpRight!Modify"),
            std::vector<std::string>{"<Business><IsUserRight>Tr</IsUserRight><OpRight><CodeDefineID>U</CodeDefineID>"
                                     "<UserID>001001000101</UserID><CanRead>Tr</CanRead><CanCommit>Tr</CanCommit>"
                                     "<CanDelete>Fa</CanDelete><CanModify>Fa</CanModify><CanBrowse>Fa</CanBrowse>"
                                     "<CanStat>Fa</CanStat><CanManage>Fa</CanManage><Reserved1>Fa</Reserved1>"
                                     "<Reserved2>Fa</Reserved2><CanAssignRight>Tr</CanAssignRight><RightID>21</RightID>"
                                     "</OpRight></Business>"});
  // A new row in holder mode starts with CanRead and CanBrowse, the boxes 0 and 4 seen ticked
  // above. It is sent without a RightID, and its code is S, the first character of SVC.
  EXPECT_EQ(Bodies("OpRight!Insert"),
            std::vector<std::string>{"<Business><IsUserRight>Tr</IsUserRight><OpRight><CodeDefineID>S</CodeDefineID>"
                                     "<UserID>001001000101</UserID><CanRead>Tr</CanRead><CanCommit>Fa</CanCommit>"
                                     "<CanDelete>Fa</CanDelete><CanModify>Fa</CanModify><CanBrowse>Tr</CanBrowse>"
                                     "<CanStat>Fa</CanStat><CanManage>Fa</CanManage><Reserved1>Fa</Reserved1>"
                                     "<Reserved2>Fa</Reserved2><CanAssignRight>Fa</CanAssignRight></OpRight></Business>"})
      << "a row added in holder mode has no right group";
}

TEST_F(RightsDialogTest, GroupModeShowsTheAssignRightAndLosesAddWithoutTheOperationObjects) {
  module_->Answer("OpRight!QryGroupRights",
                  "<Answer><OpRights>" +
                      Row("OpRight", "<RightID>31</RightID><CodeDefineID>G</CodeDefineID><UserOrGroupID>001001000101</UserOrGroupID>"
                                     "<UserOrGroupName>zhangsan</UserOrGroupName><IsUserRight>Tr</IsUserRight>",
                          {"CanBrowse"}) +
                      "</OpRights></Answer>");
  // This failure does not close the dialog as a failed rights query does in the information
  // dialog: a box gives the reason, the rows are still listed, and Add is disabled.
  module_->Fail("QryCodeDefineList", "没有操作对象");
  module_->Answer("OpRight!Modify", "<Answer/>");
  COpRightDlg dialog;
  // In group mode the rows are the users and groups holding rights over this one group. They are
  // therefore labelled by holder and not by operation object, and come from a query of their own.
  dialog.SetupGroup("001001", "001001G00006", "大客户组");
  driver_.ExpectDialog(COpRightDlg::kTemplateId,
                       {ui::Call([&] {
                          EXPECT_EQ(Title(dialog), "拥有对组“大客户组”的操作权限");
                          EXPECT_EQ(Texts(dialog, kOpRows), std::vector<std::string>{"zhangsan(用户代码: 001001000101)"});
                          EXPECT_EQ(Texts(dialog, kOpChecks).size(), 10u);
                          EXPECT_FALSE(dialog.GetDlgItem(COpRightDlg::kAddId)->IsWindowEnabled());
                        }),
                        ui::Click(kOpRows, win::UiItem::Row(0)), ui::Press(COpRightDlg::kDeleteId),
                        ui::Check(kOpChecks, win::UiItem::Row(6)), ui::Check(kOpChecks, win::UiItem::Row(9)),
                        ui::Press(IDOK)});
  driver_.ExpectMessageBox(IDNO);
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"查询操作对象列表失败:\n没有操作对象", "确实需要删除该用户此权限吗？"}));
  EXPECT_EQ(module_->sent[0].body, "<Business><RightGroup><GroupID>001001G00006</GroupID></RightGroup></Business>");
  const std::vector<std::string> modified = Bodies("OpRight!Modify");
  ASSERT_EQ(modified.size(), 1u);
  // The holder's ID was loaded as UserOrGroupID; the row's IsUserRight of Tr makes it go out as
  // UserID.
  EXPECT_NE(modified[0].find("<CodeDefineID>G</CodeDefineID><UserID>001001000101</UserID>"), std::string::npos);
  EXPECT_NE(modified[0].find("<CanManage>Tr</CanManage>"), std::string::npos);
  // Box 9, the one group mode adds, supplies CanAssignRight. The search text runs on into RightID
  // because an inserted row has its RightGroupID directly after CanAssignRight.
  EXPECT_NE(modified[0].find("<CanAssignRight>Tr</CanAssignRight><RightID>31</RightID>"), std::string::npos)
      << "a loaded row has no right group";
  // Delete was pressed on the row, but the question went unconfirmed, so the row stayed and was
  // sent as the modify above.
  EXPECT_TRUE(Bodies("OpRight!Delete").empty());
}

// ---- Holders added through the chooser -------------------------------------------------------------------------

TEST_F(RightsDialogTest, AddedInformationHoldersStartWithThreeRightsAndDuplicatesAreRefused) {
  AnswerChooser(*module_);
  module_->Answer("InfoRight!QueryList",
                  "<Answer><InfoRights>" +
                      Row("InfoRight", "<IsUserRight>Fa</IsUserRight><UserOrGroupID>001001G00006</UserOrGroupID>"
                                       "<Name>大客户组</Name><RightID>12</RightID>",
                          {"CanSee"}) +
                      "</InfoRights></Answer>");
  module_->Answer("InfoRight!Insert", "<Answer/>");
  CInfoRightDlg dialog;
  dialog.Setup("001001", kRightsSort);
  driver_.ExpectDialog(CInfoRightDlg::kTemplateId,
                       {ui::Press(CInfoRightDlg::kAddId), ui::Press(CInfoRightDlg::kAddId),
                        ui::Call([&] {
                          EXPECT_EQ(Texts(dialog, kHolders),
                                    (std::vector<std::string>{"大客户组(组代码: 001001G00006)", "zhangsan(用户代码: 001001000101)"}));
                          // The refused second choice leaves the mark on the user added before it,
                          // whose boxes 0, 1 and 7 are CanSee, CanRead and CanBrowse.
                          EXPECT_EQ(List(dialog, kHolders).GetSelectionMark(), 1);
                          EXPECT_EQ(Ticked(dialog, kInfoChecks), (std::vector<int>{0, 1, 7}));
                        }),
                        ui::Press(CInfoRightDlg::kAddId), ui::Press(CInfoRightDlg::kDeleteId),
                        ui::Press(CInfoRightDlg::kAddId),
                        ui::Call([&] { EXPECT_EQ(Texts(dialog, kHolders).size(), 2u) << "a chooser closed adds nothing"; }),
                        ui::Press(IDOK)});
  // One chooser for each Add press, queued in the order they come up: a new user, the group
  // already listed, a new group that is deleted again, and a chooser that is cancelled. The box
  // between them refuses the second choice.
  driver_.ExpectDialog(CChooseUserDlg::kTemplateId, ChooseUserSteps());
  driver_.ExpectDialog(CChooseUserDlg::kTemplateId, ChooseGroupSteps("大客户组"));
  driver_.ExpectMessageBox(IDOK);
  driver_.ExpectDialog(CChooseUserDlg::kTemplateId, ChooseGroupSteps("散户组"));
  driver_.ExpectDialog(CChooseUserDlg::kTemplateId, {ui::Press(IDCANCEL)});
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"已经存在组(代码:001001G00006)!"});
  EXPECT_TRUE(Bodies("InfoRight!Delete").empty()) << "a new row deleted was never on the server";
  // One insert for four Add presses: new rows wait for OK, so the group added and deleted again
  // left no request. The body ends without a RightID, which a modify does carry.
  EXPECT_EQ(Bodies("InfoRight!Insert"),
            std::vector<std::string>{
                "<Business><InfoSort><InfoSortID>001001S00004</InfoSortID></InfoSort><IsUserRight>Tr</IsUserRight><InfoRight>"
                "<UserID>001001000101</UserID><CanSee>Tr</CanSee><CanRead>Tr</CanRead><CanCommit>Fa</CanCommit>"
                "<CanReply>Fa</CanReply><CanDelete>Fa</CanDelete><CanModify>Fa</CanModify><Accessory>Fa</Accessory>"
                "<CanBrowse>Tr</CanBrowse><CanCheckup>Fa</CanCheckup><CanAssignRight>Fa</CanAssignRight>"
                "<CanCreateChildSort>Fa</CanCreateChildSort><Reserved1>Fa</Reserved1><Reserved2>Fa</Reserved2>"
                "<CanModNoteStatus>Fa</CanModNoteStatus><CanQryDraft>Fa</CanQryDraft><CanQryChildList>Fa</CanQryChildList>"
                "</InfoRight></Business>"});
  // The loaded group was not edited, so adding other holders does not cause it to be sent.
  EXPECT_TRUE(Bodies("InfoRight!Modify").empty());
}

TEST_F(RightsDialogTest, HoldersAddedInGroupModeCarryTheRightGroup) {
  AnswerChooser(*module_);
  module_->Answer("OpRight!QryGroupRights",
                  "<Answer><OpRights>" +
                      Row("OpRight", "<RightID>31</RightID><CodeDefineID>G</CodeDefineID><UserOrGroupID>001001000101</UserOrGroupID>"
                                     "<UserOrGroupName>zhangsan</UserOrGroupName><IsUserRight>Tr</IsUserRight>",
                          {"CanBrowse"}) +
                      "</OpRights></Answer>");
  // An answer without objects is not a failure, so Add stays usable. In this mode Add opens the
  // chooser and needs no operation object to pick from.
  module_->Answer("QryCodeDefineList", "<Answer/>");
  module_->Answer("OpRight!Insert", "<Answer/>");
  COpRightDlg dialog;
  dialog.SetupGroup("001001", "001001G00006", "大客户组");
  driver_.ExpectDialog(COpRightDlg::kTemplateId,
                       {ui::Press(COpRightDlg::kAddId), ui::Press(COpRightDlg::kAddId),
                        ui::Call([&] {
                          EXPECT_EQ(Texts(dialog, kOpRows), (std::vector<std::string>{"zhangsan(用户代码: 001001000101)",
                                                                                      "散户组(组代码: 001001G00007)"}));
                          // In group mode a new row starts with CanBrowse alone, whereas holder
                          // mode ticks CanRead as well.
                          EXPECT_EQ(Ticked(dialog, kOpChecks), std::vector<int>{4});
                        }),
                        ui::Check(kOpChecks, win::UiItem::Row(6)), ui::Press(IDOK)});
  // The first choice, zhangsan, already has a row and ends in the box; the second adds 散户组 as row
  // 1.
  driver_.ExpectDialog(CChooseUserDlg::kTemplateId, ChooseUserSteps());
  driver_.ExpectMessageBox(IDOK);
  driver_.ExpectDialog(CChooseUserDlg::kTemplateId, ChooseGroupSteps("散户组"));
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"针对该组或者用户的权限已经存在！"});
  // GroupID is the holder just chosen, RightGroupID the group the dialog was set up for; mixing
  // them up would grant the right the wrong way round. CanBrowse is the starting flag, CanManage
  // comes from box 6.
  EXPECT_EQ(Bodies("OpRight!Insert"),
            std::vector<std::string>{"<Business><IsUserRight>Fa</IsUserRight><OpRight><CodeDefineID>G</CodeDefineID>"
                                     "<GroupID>001001G00007</GroupID><CanRead>Fa</CanRead><CanCommit>Fa</CanCommit>"
                                     "<CanDelete>Fa</CanDelete><CanModify>Fa</CanModify><CanBrowse>Tr</CanBrowse>"
                                     "<CanStat>Fa</CanStat><CanManage>Tr</CanManage><Reserved1>Fa</Reserved1>"
                                     "<Reserved2>Fa</Reserved2><CanAssignRight>Fa</CanAssignRight>"
                                     "<RightGroupID>001001G00006</RightGroupID></OpRight></Business>"});
}

TEST_F(RightsDialogTest, IdsLongerThanTheirFieldsAreCutAtACharacterBoundary) {
  AnswerChooser(*module_);
  // The list starts empty, so the chosen user is the only row, and its insert carries the
  // shortened sort ID to the server.
  module_->Answer("InfoRight!QueryList", "<Answer/>");
  module_->Answer("InfoRight!Insert", "<Answer/>");
  CInfoRightDlg dialog;
  dialog.Setup("001001", "001001分类代码超长");  // 18 bytes: the 15th would split a character
  driver_.ExpectDialog(CInfoRightDlg::kTemplateId, {ui::Press(CInfoRightDlg::kAddId), ui::Press(IDOK)});
  driver_.ExpectDialog(CChooseUserDlg::kTemplateId, ChooseUserSteps());
  ASSERT_EQ(dialog.DoModal(), IDOK);
  const std::vector<std::string> inserted = Bodies("InfoRight!Insert");
  ASSERT_EQ(inserted.size(), 1u);
  // Six digits and four two-byte characters make 14 bytes. The fifth character would take bytes 15
  // and 16, so it is dropped whole and no half of it is sent.
  EXPECT_NE(inserted[0].find("<InfoSortID>001001分类代码</InfoSortID>"), std::string::npos) << inserted[0];
}

}  // namespace
