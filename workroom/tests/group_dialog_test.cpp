// The group dialog: a new group's body in its order, the name it requires, and a modification that never
// overwrites a group it could not read.
#include <gtest/gtest.h>

#include "atelion_test_support.h"
#include "core/ModuleResources.h"
#include "groups/GroupDlg.h"
#include "win/msgbox.h"

namespace {

using namespace atelion_test;
namespace ui = win::ui;

constexpr char kParentGroup[] = "001001G00004";
constexpr char kGroup[] = "001001G00005";

class GroupDialogTest : public ModuleUnderHostTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ModuleUnderHostTest::SetUp());
    // GetResult is expected to return this new ID after an add, which shows that it is taken from
    // the server's answer.
    module_->Answer("AddGroup", "<Answer><Group><GroupID>001001G00009</GroupID></Group></Answer>");
    module_->Answer("ModGroup", "<Answer/>");
  }
};

TEST_F(GroupDialogTest, AnAddNeedsANameAndSendsTheGroupInOrder) {
  CGroupDlg dialog;
  dialog.Setup(CGroupDlg::kModeAdd, "根/客户", kParentGroup);
  // The first OK meets a name of two spaces, which counts as empty: the message box appears and
  // the dialog stays open for the second round. " 贵宾 " is then sent and returned without its outer
  // spaces.
  driver_.ExpectDialog(CGroupDlg::kTemplateId, {ui::Type(CGroupDlg::kNameId, "  "), ui::Press(IDOK),
                                                ui::Type(CGroupDlg::kNameId, " 贵宾 "), ui::Type(CGroupDlg::kAliasId, "VIP"),
                                                ui::Press(IDOK)});
  driver_.ExpectMessageBox(IDOK);
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"请输入组名称！"});
  // One request in total shows that the refused first OK sent nothing.
  ASSERT_EQ(module_->sent.size(), 1u);
  EXPECT_EQ(module_->sent[0].route, "001001");
  // The untouched description goes out as an empty Desc element, not left out, and the parent
  // given to Setup becomes SupGroupID.
  EXPECT_EQ(module_->sent[0].body,
            "<Business><Group><Name>贵宾</Name><Desc/><SupGroupID>001001G00004</SupGroupID><Alias>VIP</Alias>"
            "<IsSortGroup>Fa</IsSortGroup><IsWorkroom>Fa</IsWorkroom></Group></Business>");
  const CGroupDlg::Result result = dialog.GetResult();
  EXPECT_EQ(result.groupId, "001001G00009");
  EXPECT_EQ(result.name, "贵宾");
}

TEST_F(GroupDialogTest, AModificationSendsBackTheFlagsTheServerGave) {
  module_->Answer("QryGroup", "<Answer><Group><Name>贵宾</Name><Desc>d</Desc><Alias>A</Alias><IsSortGroup>Tr</IsSortGroup>"
                              "<IsWorkroom>Fa</IsWorkroom></Group></Answer>");
  CGroupDlg dialog;
  dialog.Setup(CGroupDlg::kModeModify, "根/客户/贵宾", kParentGroup, kGroup);
  // Only the name is typed, so the other values in the request must be those read by QryGroup.
  driver_.ExpectDialog(CGroupDlg::kTemplateId, {ui::Type(CGroupDlg::kNameId, "大客户"), ui::Press(IDOK)});
  ASSERT_EQ(dialog.DoModal(), IDOK);
  ASSERT_EQ(module_->Operations(), (std::vector<std::string>{"QryGroup", "ModGroup"}));
  // Desc, Alias and the flag Tr return as they were read. The body carries the group's own GroupID
  // and no SupGroupID, although Setup was given the parent as well.
  EXPECT_EQ(module_->sent[1].body,
            "<Business><Group><Name>大客户</Name><Desc>d</Desc><GroupID>001001G00005</GroupID><Alias>A</Alias>"
            "<IsSortGroup>Tr</IsSortGroup><IsWorkroom>Fa</IsWorkroom></Group></Business>");
  EXPECT_TRUE(dialog.GetResult().sortGroup);
}

TEST_F(GroupDialogTest, AGroupThatCouldNotBeReadIsNeverOverwritten) {
  // An answer without the expected elements still shows the dialog, after its message; a failed
  // call shows the message alone. The failure text gains one more "！" after the server's own.
  const struct {
    const char* name;
    const char* answer;  // null: the call fails
    const char* message;
    bool shown;
  } cases[] = {
      {"no group element", "<Answer/>", "无法找到组节点！", true},
      {"no description", "<Answer><Group><Name>贵宾</Name></Group></Answer>", "无法找到组描述节点！", true},
      {"a failed call", nullptr, "无法查询组信息:\n您没有登录！！", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    driver_.Reset();
    module_->sent.clear();
    if (c.answer)
      module_->Answer("QryGroup", c.answer);
    else
      module_->Fail("QryGroup", "您没有登录！");
    CGroupDlg dialog;
    dialog.Setup(CGroupDlg::kModeModify, "根/客户/贵宾", kParentGroup, kGroup);
    driver_.ExpectMessageBox(IDOK);
    // Starts as TRUE so that the case without a dialog, where the step below never runs, still
    // matches !c.shown.
    BOOL okEnabled = TRUE;
    if (c.shown)
      driver_.ExpectDialog(CGroupDlg::kTemplateId, {ui::Call([&] {
                             const HWND ok = ::GetDlgItem(::GetActiveWindow(), IDOK);
                             // A fatal assertion returns from the lambda alone; okEnabled then
                             // keeps TRUE and the check after DoModal fails as well.
                             ASSERT_NE(ok, nullptr);
                             okEnabled = ::IsWindowEnabled(ok);
                           })});
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{c.message});
    EXPECT_EQ(okEnabled, !c.shown) << "OK stays disabled";
    // No ModGroup follows the query, so the unreadable group is left as it is on the server.
    EXPECT_EQ(module_->Operations(), std::vector<std::string>{"QryGroup"});
    EXPECT_EQ(driver_.Finish(), std::vector<std::string>{});
  }
}

}  // namespace
