// The information-category dialog: the add and modify bodies in their order, the answers it refuses to load,
// and the name it requires.
#include <gtest/gtest.h>

#include <map>

#include "atelion_test_support.h"
#include "core/ModuleResources.h"
#include "info/InfoSortDlg.h"
#include "win/msgbox.h"

namespace {

using namespace atelion_test;
namespace ui = win::ui;
using SortDlg = CInfoSortDlg;

// Goes out as ParentSortID when a category is added. A modification is set up with an empty parent
// instead.
constexpr char kParentSort[] = "001001S00004";
constexpr char kEditedSort[] = "001001S00007";

// A "QryInfoSort" answer: every element, then the replacements (an empty text drops the element).
std::string SortAnswer(const std::map<std::string, std::string>& changed = {}) {
  // A vector of pairs keeps the elements in the written order, where a map would sort them by
  // name. Only names listed here are looked up in the replacements, so a replacement for another
  // element has no effect. Manager2UserID and Manager3UserID are not listed, so a loaded category
  // has just its first manager.
  const std::vector<std::pair<std::string, std::string>> elements = {
      {"Name", "研究报告"}, {"IsPublic", "Fa"},    {"MustCheckup", "Tr"}, {"CanRevert", "Fa"},
      {"CanSaveFile", "Tr"}, {"SaveToFS", "Fa"},   {"CanHasChild", "Tr"}, {"IsHidden", "Tr"},
      {"IsFaq", "Tr"},       {"IsAutoNotify", "Tr"}, {"Manager1UserID", "001001000104"},
      {"Manager1Account", "lisi"}, {"TableName", "Info_W1"}, {"HomePage", "http://h"}, {"StoredBy", "M"},
      {"Brief", "简介"}};
  std::string xml = "<Answer><InfoSort>";
  for (const auto& [element, text] : elements) {
    const auto replaced = changed.find(element);
    const std::string value = replaced == changed.end() ? text : replaced->second;
    // The whole element goes, tags included, so {"Brief", ""} tests an absent node and not an
    // empty one.
    if (!value.empty()) xml += "<" + element + ">" + value + "</" + element + ">";
  }
  return xml + "</InfoSort></Answer>";
}

class InfoSortDialogTest : public AdminLoggedInTest {
 protected:
  void SetUp() override {
    // A fatal assertion in the base SetUp only returns from that function. The wrapper ends this
    // one too, before it uses module_.
    ASSERT_NO_FATAL_FAILURE(AdminLoggedInTest::SetUp());
    // The id here is the one GetResult must hand back after an add. A test that wants another
    // outcome overrides this default.
    module_->Answer("AddInfoSort", "<Answer><InfoSort><InfoSortID>001001S00009</InfoSortID></InfoSort></Answer>");
    module_->Answer("ModInfoSort", "<Answer/>");
  }
};

TEST_F(InfoSortDialogTest, AnAddNeedsANameAndSendsTheCategoryUnderItsParentInTheWorkroomsTable) {
  SortDlg dialog;
  dialog.Setup(SortDlg::kModeAdd, "丙类", kParentSort);
  // All four steps run in one opening of the dialog: OK with three spaces brings the message and
  // leaves it open, and the second OK saves " 新类 " without its outer spaces.
  driver_.ExpectDialog(SortDlg::kTemplateId, {ui::Type(SortDlg::kNameId, "   "), ui::Press(IDOK),
                                          ui::Type(SortDlg::kNameId, " 新类 "), ui::Press(IDOK)});
  driver_.ExpectMessageBox(IDOK);
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"请输入信息分类名称！"});
  ASSERT_EQ(module_->sent.size(), 1u) << "a blank name sends nothing";
  EXPECT_EQ(module_->sent[0].route, "001001");
  // Comparing the whole text fixes the order of the elements as well as their values. The script
  // touches nothing but the name, so the options seen here are the defaults of an add. InfoSortID
  // carries a fixed text because the id exists only once the server has answered.
  EXPECT_EQ(module_->sent[0].body,
            "<Business><InfoSort><InfoSortID>待添加后返回</InfoSortID><Name>新类</Name><ParentSortID>001001S00004</ParentSortID>"
            "<IsPublic>Tr</IsPublic><MustCheckup>Fa</MustCheckup><CanRevert>Tr</CanRevert><CanSaveFile>Fa</CanSaveFile>"
            "<SaveToFS>Fa</SaveToFS><CanHasChild>Tr</CanHasChild><IsHidden>Fa</IsHidden><IsFaq>Tr</IsFaq>"
            "<IsAutoNotify>Fa</IsAutoNotify><Brief/><TableName>Info_W1</TableName><StoredBy>T</StoredBy>"
            "<Manager1UserID/><Manager2UserID/><Manager3UserID/><HomePage/></InfoSort></Business>");
  CString code;
  CString name;
  dialog.GetResult(code, name);
  // Taken from the answer to AddInfoSort, not from the fixed text sent in the request.
  EXPECT_EQ(code, "001001S00009");
  EXPECT_EQ(name, "新类");
  EXPECT_FALSE(dialog.GetHidden());
}

TEST_F(InfoSortDialogTest, AModificationSendsBackWhatItLoadedWithAnEmptyParent) {
  module_->Answer("QryInfoSort", SortAnswer());
  SortDlg dialog;
  dialog.Setup(SortDlg::kModeModify, "研究报告", CString(), kEditedSort);
  // Clearing the second manager, who was not set, must leave the first one alone: 001001000104 is
  // still in the body below.
  driver_.ExpectDialog(SortDlg::kTemplateId,
                       {ui::Type(SortDlg::kNameId, "研究"), ui::Click(SortDlg::kClearManagerIds[1]), ui::Press(IDOK)});
  ASSERT_EQ(dialog.DoModal(), IDOK);
  ASSERT_EQ(module_->Operations(), (std::vector<std::string>{"QryInfoSort", "ModInfoSort"}));
  EXPECT_EQ(module_->sent[0].body, "<Business><InfoSort><InfoSortID>001001S00007</InfoSortID></InfoSort></Business>");
  // The loaded IsPublic, MustCheckup, CanRevert, CanSaveFile, IsHidden, IsAutoNotify and StoredBy
  // differ from the defaults of an add, so a value that was not loaded would show here.
  // Manager1Account is loaded too but not sent back; the manager travels by id.
  EXPECT_EQ(module_->sent[1].body,
            "<Business><InfoSort><InfoSortID>001001S00007</InfoSortID><Name>研究</Name><ParentSortID/>"
            "<IsPublic>Fa</IsPublic><MustCheckup>Tr</MustCheckup><CanRevert>Fa</CanRevert><CanSaveFile>Tr</CanSaveFile>"
            "<SaveToFS>Fa</SaveToFS><CanHasChild>Tr</CanHasChild><IsHidden>Tr</IsHidden><IsFaq>Tr</IsFaq>"
            "<IsAutoNotify>Tr</IsAutoNotify><Brief>简介</Brief><TableName>Info_W1</TableName><StoredBy>M</StoredBy>"
            "<Manager1UserID>001001000104</Manager1UserID><Manager2UserID/><Manager3UserID/><HomePage>http://h</HomePage>"
            "</InfoSort></Business>");
  // Follows the loaded IsHidden of Tr, since the script does not touch that option.
  EXPECT_TRUE(dialog.GetHidden());
}

TEST_F(InfoSortDialogTest, AnswersItCannotLoadEndTheDialogWithTheirReason) {
  const struct {
    const char* name;
    std::map<std::string, std::string> changed;
    const char* reason;  // null: loads
    // Null in the cases that have a reason. Those leave the loop before it is used, and a case
    // that loads must set it because find needs a real text.
    const char* sentFaq;
  } cases[] = {
      {"an unknown storage mode", {{"StoredBy", "X"}}, "存储方式错误！", nullptr},
      {"no storage mode", {{"StoredBy", ""}}, "无法找到存储方式节点！", nullptr},
      {"no brief", {{"Brief", ""}}, "无法找到信息分类描述节点！", nullptr},
      {"no hidden option", {{"IsHidden", ""}}, "无法找到是否隐藏节点！", nullptr},
      {"no question-and-answer option", {{"IsFaq", ""}, {"IsAutoNotify", ""}}, nullptr, "<IsFaq>Fa</IsFaq><IsAutoNotify>Fa</IsAutoNotify>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    module_->Answer("QryInfoSort", SortAnswer(c.changed));
    // The checks compare whole lists and counts, so requests of the case before must not remain.
    module_->sent.clear();
    driver_.Reset();
    SortDlg dialog;
    dialog.Setup(SortDlg::kModeModify, "研究报告", CString(), kEditedSort);
    if (c.reason) {
      driver_.ExpectMessageBox(IDOK);
      // No dialog is scripted for a refused answer: the load fails while the dialog starts, its
      // message is shown, and DoModal returns as if cancelled. The single operation checked below
      // shows that nothing was saved.
      EXPECT_EQ(dialog.DoModal(), IDCANCEL);
      EXPECT_EQ(MessageTexts(), std::vector<std::string>{std::string("查询信息分类失败:\n") + c.reason});
      EXPECT_EQ(module_->Operations(), std::vector<std::string>{"QryInfoSort"});
      continue;
    }
    // OK alone passes the name check, as a modification starts with a name.
    driver_.ExpectDialog(SortDlg::kTemplateId, {ui::Press(IDOK)});
    EXPECT_EQ(dialog.DoModal(), IDOK);
    ASSERT_EQ(module_->sent.size(), 2u);
    // One search covers both options, which stand next to each other in the body. An absent IsFaq
    // loads as Fa although an add starts with Tr, while an absent IsHidden is refused.
    EXPECT_NE(module_->sent[1].body.find(c.sentFaq), std::string::npos) << "missing options read as cleared";
  }
}

TEST_F(InfoSortDialogTest, AFailedSaveKeepsTheDialogOpen) {
  // Replaces the good answer registered in SetUp.
  module_->Fail("AddInfoSort", "名称重复");
  SortDlg dialog;
  dialog.Setup(SortDlg::kModeAdd, "丙类", kParentSort);
  // The second OK can only run if the dialog survived the first failure. After the last step it is
  // still open and ends as cancelled, hence IDCANCEL below.
  driver_.ExpectDialog(SortDlg::kTemplateId, {ui::Type(SortDlg::kNameId, "新类"), ui::Press(IDOK), ui::Press(IDOK)});
  driver_.ExpectMessageBox(IDOK);
  driver_.ExpectMessageBox(IDOK);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"添加信息分类失败:\n名称重复", "添加信息分类失败:\n名称重复"}));
}

TEST_F(InfoSortDialogTest, ManagersAreChosenAmongTheWorkroomsUsersAndCleared) {
  AnswerChooser(*module_);
  SortDlg dialog;
  dialog.Setup(SortDlg::kModeAdd, "丙类", kParentSort);
  // The managers are clicked in the order first, third, second, and the chooser scripts below are
  // queued in that same order. The first and third get a user, and the second chooser is
  // cancelled.
  driver_.ExpectDialog(SortDlg::kTemplateId,
                       {ui::Type(SortDlg::kNameId, "新类"), ui::Click(SortDlg::kChooseManagerIds[0]), ui::Click(SortDlg::kChooseManagerIds[2]),
                        ui::Click(SortDlg::kChooseManagerIds[1]),
                        ui::Call([&] {
                          // Read from inside the script, while the dialog's controls exist. The
                          // box shows the account, whereas the body sends the user's id.
                          char account[32] = {};
                          dialog.GetDlgItemText(SortDlg::kManagerBoxIds[2], account, sizeof account);
                          EXPECT_STREQ(account, "zhangsan");
                        }),
                        ui::Click(SortDlg::kClearManagerIds[2]), ui::Press(IDOK)});
  driver_.ExpectDialog(CChooseUserDlg::kTemplateId, ChooseUserSteps());
  driver_.ExpectDialog(CChooseUserDlg::kTemplateId, ChooseUserSteps());
  driver_.ExpectDialog(CChooseUserDlg::kTemplateId, {ui::Press(IDCANCEL)});
  ASSERT_EQ(dialog.DoModal(), IDOK);
  const std::vector<win::UiRecord> dialogs = driver_.Records(win::UiKind::Dialog);
  // The category dialog itself comes first, then the three choosers, so index 1 is the first
  // chooser.
  ASSERT_EQ(dialogs.size(), 4u);
  EXPECT_EQ(dialogs[1].caption, "选择用户") << "only users may manage a category";
  // The last request is the add, whatever was asked for the choosers before it.
  const std::string body = module_->sent.back().body;
  // The second manager is empty because its chooser was cancelled, the third because it was chosen
  // and then cleared.
  EXPECT_NE(body.find("<Manager1UserID>001001000101</Manager1UserID><Manager2UserID/><Manager3UserID/>"), std::string::npos);
}

}  // namespace
