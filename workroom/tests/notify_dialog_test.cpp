// The notification dialog: the entries listed, deletions of the topmost selected entry, and failures.
#include <gtest/gtest.h>

#include "atelion_test_support.h"
#include "core/ModuleResources.h"
#include "info/AutoNotifySettingsDlg.h"
#include "win/msgbox.h"

namespace {

using namespace atelion_test;
namespace ui = win::ui;
using NotifyDlg = CAutoNotifySettingsDlg;

// Runs the notification dialog from opening to closing against a scripted server: answers and
// failures are set on module_, the steps and the replies to boxes are queued on driver_, and
// DoModal then plays them. All of it has to be queued first, because DoModal returns only once the
// dialog is closed. The checks look at three places: the rows while the dialog is open, the
// message texts afterwards, and the request bodies kept in module_->sent.
constexpr char kNotifiedSort[] = "001001S00004";

// Entry 7 notifies a user and wants replies; 8 and 9 notify groups and have no IsReplyNotify
// element, which the dialog shows as 否. The IDs differ from the row numbers, so a request carrying
// a row number would be noticed.
const char kEntries[] =
    "<Answer><AutoNotifies>"
    "<AutoNotify><ID>7</ID><UserID>001001000101</UserID><UserAccount>zhangsan</UserAccount><ToUser>Tr</ToUser>"
    "<IsReplyNotify>Tr</IsReplyNotify></AutoNotify>"
    "<AutoNotify><ID>8</ID><GroupID>001001G00006</GroupID><GroupName>大客户组</GroupName><ToUser>Fa</ToUser></AutoNotify>"
    "<AutoNotify><ID>9</ID><GroupID>001001G00007</GroupID><GroupName>散户组</GroupName><ToUser>Fa</ToUser></AutoNotify>"
    "</AutoNotifies></Answer>";

class NotifyDialogTest : public AdminLoggedInTest {
 protected:
  // Each row's cells joined by "|".
  static std::vector<std::string> Rows(NotifyDlg& dialog) {
    auto* list = static_cast<CListCtrl*>(dialog.GetDlgItem(NotifyDlg::kEntryListId));
    std::vector<std::string> rows;
    for (int row = 0; row < list->GetItemCount(); ++row)
      rows.emplace_back(list->GetItemText(row, 0) + "|" + list->GetItemText(row, 1) + "|" + list->GetItemText(row, 2));
    return rows;
  }
};

TEST_F(NotifyDialogTest, DeleteRemovesTheTopmostSelectedEntryAfterAsking) {
  module_->Answer("AutoNotify!QueryList", kEntries);
  module_->Answer("AutoNotify!Delete", "<Answer/>");
  NotifyDlg dialog;
  dialog.Setup(kNotifiedSort);
  // A lambda, so that the control is looked up when a step runs; at this point DoModal has not yet
  // opened the dialog.
  auto list = [&] { return static_cast<CListCtrl*>(dialog.GetDlgItem(NotifyDlg::kEntryListId)); };
  driver_.ExpectDialog(NotifyDlg::kTemplateId,
                       {ui::Call([&] {
                          EXPECT_EQ(Rows(dialog), (std::vector<std::string>{"7|zhangsan(用户编号: 001001000101)|是",
                                                                            "8|大客户组(组代码: 001001G00006)|否",
                                                                            "9|散户组(组代码: 001001G00007)|否"}));
                        }),
                        ui::Press(NotifyDlg::kDeleteId),
                        ui::Call([&] {
                          // Row 2 is selected before row 1, yet ID 8 from row 1 is what gets
                          // deleted: the position in the list decides, not the order of selection.
                          list()->SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
                          list()->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
                        }),
                        ui::Press(NotifyDlg::kDeleteId), ui::Press(NotifyDlg::kDeleteId),
                        ui::Call([&] {
                          EXPECT_EQ(Rows(dialog), (std::vector<std::string>{"7|zhangsan(用户编号: 001001000101)|是",
                                                                            "9|散户组(组代码: 001001G00007)|否"}));
                        }),
                        ui::Press(IDCANCEL)});
  // One reply for each Delete press: the first finds nothing selected and gets a notice, the
  // second is declined, the third confirmed.
  driver_.ExpectMessageBox(IDOK);
  driver_.ExpectMessageBox(IDNO);
  driver_.ExpectMessageBox(IDYES);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"请选中条目！", "确认删除该信息自动通知设置条目？",
                                                      "确认删除该信息自动通知设置条目？"}));
  // Three presses make one Delete request: neither the press without a selection nor the declined
  // one reaches the server. An ASSERT, because the lines below index sent[0] and sent[1].
  ASSERT_EQ(module_->Operations(), (std::vector<std::string>{"AutoNotify!QueryList", "AutoNotify!Delete"}));
  EXPECT_EQ(module_->sent[0].route, "001001");
  EXPECT_EQ(module_->sent[0].body, "<Business><AutoNotify><InfoSortID>001001S00004</InfoSortID></AutoNotify></Business>");
  EXPECT_EQ(module_->sent[1].body, "<Business><AutoNotify><InfoSortID>001001S00004</InfoSortID><ID>8</ID></AutoNotify></Business>");
}

TEST_F(NotifyDialogTest, FailuresShowTheirReasonOrUnknownError) {
  module_->Fail("AutoNotify!QueryList", "");
  NotifyDlg failing;
  failing.Setup(kNotifiedSort);
  // No dialog steps are queued: the failed query shows its box and DoModal returns IDCANCEL by
  // itself.
  driver_.ExpectMessageBox(IDOK);
  EXPECT_EQ(failing.DoModal(), IDCANCEL);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"查询自动通知列表失败：\n未知的错误！"});

  module_->Answer("AutoNotify!QueryList", kEntries);
  module_->Fail("AutoNotify!Delete", "条目已被删除");
  // Drops what the first dialog left in the driver, so that the message list at the end holds just
  // the second dialog's two boxes.
  driver_.Reset();
  NotifyDlg dialog;
  dialog.Setup(kNotifiedSort);
  driver_.ExpectDialog(NotifyDlg::kTemplateId,
                       {ui::Call([&] {
                          static_cast<CListCtrl*>(dialog.GetDlgItem(NotifyDlg::kEntryListId))->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
                        }),
                        ui::Press(NotifyDlg::kDeleteId), ui::Call([&] { EXPECT_EQ(Rows(dialog).size(), 3u); }), ui::Press(IDCANCEL)});
  // The yes confirms the deletion and the OK closes the notice that it failed; the entry stays
  // listed, as the three rows counted in the step show.
  driver_.ExpectMessageBox(IDYES);
  driver_.ExpectMessageBox(IDOK);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"确认删除该信息自动通知设置条目？", "删除信息自动通知设置失败：\n条目已被删除！"}));
}

TEST_F(NotifyDialogTest, AnAddedEntryNeedsTheIdTheServerGaveAndTakesTheReplyOption) {
  AnswerChooser(*module_);
  module_->Answer("AutoNotify!QueryList", "<Answer/>");
  int inserts = 0;
  // The first insert is answered without an ID, the later ones with 14 + inserts: the second gets
  // 16, the third 17.
  module_->AnswerBy("AutoNotify!Insert", [&](const SentRequest&) {
    return ++inserts == 1 ? std::string("<Answer/>")
                          : "<Answer><AutoNotify><ID>" + std::to_string(14 + inserts) + "</ID></AutoNotify></Answer>";
  });
  NotifyDlg dialog;
  dialog.Setup(kNotifiedSort);
  driver_.ExpectDialog(NotifyDlg::kTemplateId,
                       {ui::Check(NotifyDlg::kReplyOptionId), ui::Press(NotifyDlg::kAddId),
                        ui::Press(NotifyDlg::kAddId), ui::Uncheck(NotifyDlg::kReplyOptionId),
                        ui::Press(NotifyDlg::kAddId), ui::Call([&] {
                          EXPECT_EQ(Rows(dialog), (std::vector<std::string>{"16|zhangsan(用户编号: 001001000101)|是",
                                                                            "17|散户组(组代码: 001001G00007)|否"}));
                        }),
                        ui::Press(IDCANCEL)});
  // Each Add press opens one chooser. The second names the same user as the first, which is
  // accepted because the insert without an ID left no row behind.
  driver_.ExpectDialog(CChooseUserDlg::kTemplateId, ChooseUserSteps());
  driver_.ExpectMessageBox(IDOK);
  driver_.ExpectDialog(CChooseUserDlg::kTemplateId, ChooseUserSteps());
  driver_.ExpectDialog(CChooseUserDlg::kTemplateId, ChooseGroupSteps("散户组"));
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"增加信息自动通知设置失败：\n没有找到自动通知ID节点!！"});
  std::vector<std::string> bodies;
  for (const SentRequest& request : module_->sent)
    if (request.operation == "AutoNotify!Insert") bodies.push_back(request.body);
  // All three inserts were sent, the one that got no ID back too. The reply option is read at each
  // Add: Tr for the first two, Fa once it is unchecked.
  EXPECT_EQ(bodies, (std::vector<std::string>{
                        "<Business><AutoNotify><InfoSortID>001001S00004</InfoSortID><ToUser>Tr</ToUser><UserID>001001000101</UserID>"
                        "<IsReplyNotify>Tr</IsReplyNotify></AutoNotify></Business>",
                        "<Business><AutoNotify><InfoSortID>001001S00004</InfoSortID><ToUser>Tr</ToUser><UserID>001001000101</UserID>"
                        "<IsReplyNotify>Tr</IsReplyNotify></AutoNotify></Business>",
                        "<Business><AutoNotify><InfoSortID>001001S00004</InfoSortID><ToUser>Fa</ToUser><GroupID>001001G00007</GroupID>"
                        "<IsReplyNotify>Fa</IsReplyNotify></AutoNotify></Business>"}));
}

}  // namespace
