// The user statistics dialog: the group line and rows of the answer, the workbook it proposes and writes
// where the save dialog says, and a failed query closing it.
#include <gtest/gtest.h>

#include <filesystem>

#include "atelion_test_support.h"
#include "core/ModuleResources.h"
#include "read_workbook.h"
#include "stats/UserStatDlg.h"
#include "users/UserListWnd.h"
#include "win/listview.h"

namespace {

using namespace atelion_test;
namespace ui = win::ui;
using StatDlg = CUserStatDlg;

// The two totals differ, 12 and 3, so a swapped row or column shows up in both the table check and
// the workbook check.
const char kStatistics[] =
    "<Answer><StatUsers><StatUser><BelongGroupID>001001G00004</BelongGroupID><UserBelong>个人用户</UserBelong>"
    "<Total>12</Total></StatUser><StatUser><BelongGroupID>001001G00005</BelongGroupID><UserBelong>机构用户</UserBelong>"
    "<Total>3</Total></StatUser></StatUsers></Answer>";

class UserStatDialogTest : public ModuleUnderHostTest {
 protected:
  // Joins the first three columns of each row with bars, as in 001001G00004|个人用户|12, so that one
  // comparison covers content, order and row count.
  static std::vector<std::string> Rows(StatDlg& dialog) {
    auto* table = static_cast<CListCtrl*>(dialog.GetDlgItem(StatDlg::kTableId));
    std::vector<std::string> rows;
    for (int row = 0; row < table->GetItemCount(); ++row)
      rows.emplace_back(table->GetItemText(row, 0) + "|" + table->GetItemText(row, 1) + "|" + table->GetItemText(row, 2));
    return rows;
  }

};

TEST_F(UserStatDialogTest, ShowsTheGroupsCategoriesAndExportsThemWhereTheSaveDialogSays) {
  module_->Answer("StatUser!ByBelongGroup", kStatistics);
  StatDlg dialog;
  dialog.SetGroup("001001", "001001G00003", "成员组");
  // The steps are queued before DoModal because that call doesn't return until the dialog ends.
  // They check the contents, press export and then cancel.
  driver_.ExpectDialog(StatDlg::kTemplateId,
                       {ui::Call([&] {
                          CString line;
                          dialog.GetDlgItemText(StatDlg::kGroupLineId, line);
                          EXPECT_EQ(line, "成员组(组代码：001001G00003)");
                          EXPECT_EQ(Rows(dialog), (std::vector<std::string>{"001001G00004|个人用户|12",
                                                                            "001001G00005|机构用户|3"}));
                        }),
                        ui::Press(StatDlg::kExportId), ui::Press(IDCANCEL)});
  // Drive C: of the test maps to root_/c, so the target folder is made there before the export
  // writes into it.
  std::filesystem::create_directories(root_ / "c" / "export");
  driver_.ExpectSaveFile("C:\\export\\statistics");
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  const std::vector<win::UiRecord> saves = driver_.Records(win::UiKind::SaveFile);
  // An ASSERT, since the next check indexes the first record.
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(saves[0].text, "组“成员组”用户统计.xlsx");  // a name typed without its extension gets it
  // The prefixes s: and n: tell text cells from numeric ones: the codes stay text, while a total
  // of 12 reads back as the number 12.0.
  EXPECT_EQ(ReadWorkbook((root_ / "c" / "export" / "statistics.xlsx").string()),
            (std::vector<std::string>{"sheet\t组“成员组”用户统计", "s:代码\ts:类别\ts:总数",
                                      "s:001001G00004\ts:个人用户\tn:12.0", "s:001001G00005\ts:机构用户\tn:3.0"}));
  ASSERT_EQ(module_->Operations(), std::vector<std::string>{"StatUser!ByBelongGroup"});
  // The first argument of SetGroup is the route; the second, the group id, goes into the body.
  EXPECT_EQ(module_->sent[0].route, "001001");
  EXPECT_EQ(module_->sent[0].body, "<Business><StatUser><GroupID>001001G00003</GroupID></StatUser></Business>");
}

TEST_F(UserStatDialogTest, AFailedQueryClosesTheDialogAfterItsMessage) {
  module_->Fail("StatUser!ByBelongGroup", "");
  StatDlg dialog;
  dialog.SetGroup("001001", "001001G00003", "成员组");
  // No dialog steps are queued here: the failed query has to end the dialog by itself, with
  // IDCANCEL.
  driver_.ExpectMessageBox(IDOK);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"查询用户统计失败：\n未知的错误！"});
}

}  // namespace
