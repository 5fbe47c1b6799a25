// The invitation dialog and the workroom chooser of an application: what each sends, what each refuses, and
// that both stay open after a failure.
#include <gtest/gtest.h>

#include "atelion_test_support.h"
#include "join/InviteUserDlg.h"
#include "join/JoinWorkroomDlg.h"
#include "win/msgbox.h"

namespace {

using namespace atelion_test;
namespace ui = win::ui;

class JoinDialogTest : public ModuleUnderHostTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ModuleUnderHostTest::SetUp());
    // The invitation takes its WorkroomID from this global record. There is no login in these
    // tests to fill it.
    win::CopyToField(g_WorkroomRecord.WorkroomID, kWorkroom);
  }
};

TEST_F(JoinDialogTest, AnInvitationSendsTheTrimmedTextsAndKeepsTheNewId) {
  module_->Answer("JoinWorkroom", "<Answer><JoinWorkroom><ID>42</ID></JoinWorkroom></Answer>");
  CInviteUserDlg dialog;
  // Both texts are typed with outer spaces, which neither the body nor UserText may keep.
  driver_.ExpectDialog(CInviteUserDlg::kTemplateId, {ui::Type(CInviteUserDlg::kUserId, " zhangsan "),
                                                     ui::Type(CInviteUserDlg::kDescriptionId, " 老客户 "),
                                                     ui::Press(IDOK)});
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.RequestId(), 42);
  EXPECT_EQ(dialog.UserText(), "zhangsan");
  ASSERT_EQ(module_->sent.size(), 1u);
  EXPECT_EQ(module_->sent[0].route, kRoute);
  // Op is a fixed text that marks the request as an invitation, and the description goes out as
  // Remark.
  EXPECT_EQ(module_->sent[0].body,
            "<Business><JoinWorkroom><WorkroomID>001001W00001</WorkroomID><UserID>zhangsan</UserID>"
            "<Op>邀请加入</Op><Remark>老客户</Remark></JoinWorkroom></Business>");
}

TEST_F(JoinDialogTest, AnInvitationRefusedStaysOpen) {
  const struct {
    const char* name;
    std::string user;
    bool fails;
    std::string answer;  // the answer's XML, or the failure's reason
    // The dialog adds its own ！ to the reason: 用户不存在 becomes 用户不存在！. The reason for the absent
    // node already ends with one, hence the two marks in that case.
    const char* message;
  } cases[] = {
      {"a blank user", "   ", false, "", "请输入用户编号或者用户名！"},
      {"no invitation in the answer", "zhangsan", false, "<Answer/>", "处理请求失败：\n没有找到邀请加入节点！！"},
      {"the server's reason", "zhangsan", true, "用户不存在", "处理请求失败：\n用户不存在！"},
      {"no reason", "zhangsan", true, "", "处理请求失败：\n未知的错误！"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    driver_.Reset();
    module_->sent.clear();
    if (c.fails) {
      module_->Fail("JoinWorkroom", c.answer);
    } else {
      module_->Answer("JoinWorkroom", c.answer);
    }
    CInviteUserDlg dialog;
    // The cancel step needs a dialog that is still open, so it proves that OK did not close it.
    driver_.ExpectDialog(CInviteUserDlg::kTemplateId,
                         {ui::Type(CInviteUserDlg::kUserId, c.user), ui::Press(IDOK), ui::Press(IDCANCEL)});
    driver_.ExpectMessageBox(IDOK);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{c.message});
    // A blank user is refused before anything is sent; the other cases fail on the server's
    // answer.
    EXPECT_EQ(module_->sent.size(), c.user == "   " ? 0u : 1u);
    // Finished inside the loop, so that anything it reports is listed under this case's name.
    EXPECT_EQ(driver_.Finish(), std::vector<std::string>{});
  }
}

// Only the exact text Tr admits a workroom: Fa, an empty text and TRUE are all left out. The two
// that remain stand in the answer with 乙工作室 first, while the chooser lists 甲工作室 first.
constexpr char kWorkrooms[] =
    "<Answer><Workrooms>"
    "<Workroom><WorkroomID>002001W00001</WorkroomID><Name>乙工作室</Name><AllowJoin>Tr</AllowJoin></Workroom>"
    "<Workroom><WorkroomID>003001W00001</WorkroomID><Name>丙工作室</Name><AllowJoin>Fa</AllowJoin></Workroom>"
    "<Workroom><WorkroomID>004001W00001</WorkroomID><Name>丁工作室</Name><AllowJoin></AllowJoin></Workroom>"
    "<Workroom><WorkroomID>005001W00001</WorkroomID><Name>戊工作室</Name><AllowJoin>TRUE</AllowJoin></Workroom>"
    "<Workroom><WorkroomID>006001W00001</WorkroomID><Name>甲工作室</Name><AllowJoin>Tr</AllowJoin></Workroom>"
    "</Workrooms></Answer>";

TEST_F(JoinDialogTest, TheChooserOffersOnlyWorkroomsTakingApplications) {
  module_->Answer("Workroom!QueryList", kWorkrooms);
  CJoinWorkroomDlg dialog;
  dialog.SetRoute("002001");
  // The list is checked from within the script because the control exists only while the dialog is
  // open.
  driver_.ExpectDialog(CJoinWorkroomDlg::kTemplateId,
                       {ui::Call([] { EXPECT_EQ(ComboItems(CJoinWorkroomDlg::kWorkroomListId), (std::vector<std::string>{"甲工作室", "乙工作室"})); }),
                        ui::Select(CJoinWorkroomDlg::kWorkroomListId, win::UiItem::Named("乙工作室")),
                        ui::Check(CJoinWorkroomDlg::kVipId), ui::Type(CJoinWorkroomDlg::kRemarkId, "大户"),
                        ui::Press(IDOK)});
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.WorkroomId(), "002001W00001");
  EXPECT_EQ(dialog.WorkroomName(), "乙工作室");
  // The script never touches the option behind 通道及软件, so it is set from the start. VIP comes from
  // the check box and 大户 from the typed remark.
  EXPECT_EQ(dialog.ApplicationRemark(), "通道及软件;VIP;大户");
  // The dialog only lists and returns the choice; it does not send the application itself.
  ASSERT_EQ(module_->sent.size(), 1u);
  EXPECT_EQ(module_->sent[0].operation, "Workroom!QueryList");
  EXPECT_EQ(module_->sent[0].route, "002001");
}

// Both cases leave the list empty, one because its only workroom has AllowJoin Fa, the other
// because the query failed. A failed query still opens the dialog.
TEST_F(JoinDialogTest, WithNoWorkroomToChooseOkIsRefused) {
  const struct {
    const char* name;
    bool fails;
    std::vector<std::string> messages;
  } cases[] = {
      {"none takes applications", false, {"请选择要申请加入的营业部或工作室！"}},
      {"the listing failed", true, {"无法查询网上营业部服务器列表:\n服务器忙", "请选择要申请加入的营业部或工作室！"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    driver_.Reset();
    if (c.fails) {
      module_->Fail("Workroom!QueryList", "服务器忙");
    } else {
      module_->Answer("Workroom!QueryList",
                      "<Answer><Workrooms><Workroom><WorkroomID>003001W00001</WorkroomID><Name>丙工作室</Name>"
                      "<AllowJoin>Fa</AllowJoin></Workroom></Workrooms></Answer>");
    }
    CJoinWorkroomDlg dialog;
    dialog.SetRoute(kRoute);
    if (c.fails) driver_.ExpectMessageBox(IDOK);  // shown while the dialog opens
    driver_.ExpectDialog(CJoinWorkroomDlg::kTemplateId, {ui::Press(IDOK), ui::Press(IDCANCEL)});
    // Answers the refusal of OK. In the failed case it is the second box, after the one for the
    // listing.
    driver_.ExpectMessageBox(IDOK);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(MessageTexts(), c.messages);
    EXPECT_EQ(driver_.Finish(), std::vector<std::string>{});
  }
}

}  // namespace
