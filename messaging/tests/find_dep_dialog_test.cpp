// The list of open branch offices and workrooms: the queued query with the dialog as its reply window, the
// places that accept members, the line shown when there are none, the choice and the failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/FindDepDlg.h"
#include "panel/PanelSupport.h"
#include "panel_test_support.h"
#include "win/listbox.h"
#include "win/uidriver.h"

namespace {

using murmelo::panel::ModuleResourceScope;
using win::UiItem;
namespace ui = win::ui;
using Names = std::vector<std::string>;

using Dlg = CFindDepDlg;

constexpr char kOperation[] = "Workroom!QueryList";
// The listed places are W1 and W3: AllowJoin counts as open both as "true" and as "1". W2 is left
// out, so row 1 of the list is W3, not the second Workroom of the answer.
constexpr char kMixedAnswer[] =
    "<Answer><Workrooms>"
    "<Workroom><WorkroomID>W1</WorkroomID><Name>东城营业部</Name><AllowJoin>true</AllowJoin></Workroom>"
    "<Workroom><WorkroomID>W2</WorkroomID><Name>西城营业部</Name><AllowJoin>false</AllowJoin></Workroom>"
    "<Workroom><WorkroomID>W3</WorkroomID><Name>南城营业部</Name><AllowJoin>1</AllowJoin></Workroom>"
    "</Workrooms></Answer>";
// Neither place is open: W2 says false and W4 has no AllowJoin at all, which must count as closed.
constexpr char kNoneOpenAnswer[] =
    "<Answer><Workrooms>"
    "<Workroom><WorkroomID>W2</WorkroomID><Name>西城营业部</Name><AllowJoin>false</AllowJoin></Workroom>"
    "<Workroom><WorkroomID>W4</WorkroomID><Name>北城营业部</Name></Workroom>"
    "</Workrooms></Answer>";

// Can be polled at any moment: while the dialog or its list box has no CListBox object attached,
// the cast gives null, the loop is skipped and the result is empty.
Names RowsOf(const CFindDepDlg& dialog) {
  Names rows;
  const auto* list =
      dynamic_cast<const CListBox*>(CWnd::FromHandlePermanent(::GetDlgItem(dialog.GetSafeHwnd(), Dlg::kPlaceListId)));
  for (int i = 0; list && i < list->GetCount(); ++i) {
    CString text;
    list->GetText(i, text);
    rows.push_back(text.GetString());
  }
  return rows;
}

class FindDepDialogTest : public PanelTest {
 protected:
  // The server answers the query with the tree of xml, or fails with the reason when xml is null.
  void Answer(const char* xml, const char* reason = "服务器忙") {
    // The handler keeps the pointers, not the text, so xml and reason must outlive every query;
    // the tests pass literals. Each request adds to types_ and modes_, which therefore grow across
    // all dialogs of one test.
    client_->SetHandler(kOperation, [this, xml, reason](const CClntRequest& request) -> zylhost::QorAnswer {
      types_.push_back(request.m_pBody->GetValue("Workroom/Type").GetString());
      modes_.push_back(request.m_nMode);
      if (!xml) return std::string(reason);
      // Every request gets a new tree, because returning it hands over ownership.
      auto tree = std::make_unique<CQorNode>();
      EXPECT_TRUE(tree->LoadXML(xml)) << xml;
      return tree;
    });
  }
  // Runs the dialog: once the query has been answered (a row shown or a notice given), rows_ notes the list,
  // then the steps run.
  INT_PTR Run(CFindDepDlg& dialog, std::vector<win::UiStep> steps) {
    // These steps go in front of the caller's, so that a row exists before it is selected and the
    // list and caption are read while the window still exists. An answer that yields neither a row
    // nor a notice would never end the wait.
    steps.insert(steps.begin(),
                 {ui::WaitUntil([&dialog, this] { return !RowsOf(dialog).empty() || !panel_->m_lstNotices.empty(); }),
                  ui::Call([&dialog, this] {
                    rows_ = RowsOf(dialog);
                    caption_ = CaptionOf(dialog);
                  })});
    driver_.ExpectDialog(Dlg::kTemplateId, std::move(steps));
    const ModuleResourceScope resources;
    return dialog.DoModal();
  }
  static std::string CaptionOf(const CWnd& window) {
    char caption[128] = {};
    ::GetWindowTextA(window.GetSafeHwnd(), caption, sizeof caption);
    return caption;
  }
  Names Notices() const {
    Names notices;
    for (const CString& notice : panel_->m_lstNotices) notices.push_back(notice.GetString());
    return notices;
  }

  win::UiDriver& driver_ = win::UiDriver::Instance();
  Names types_;
  std::vector<int> modes_;
  Names rows_;
  std::string caption_;
};

// m_strType is left alone here, so the recorded type also pins the default.
TEST_F(FindDepDialogTest, ListsThePlacesThatAcceptMembersAndReturnsTheChosenOne) {
  Answer(kMixedAnswer);
  CFindDepDlg dialog(*panel_);
  ASSERT_EQ(Run(dialog, {ui::Select(Dlg::kPlaceListId, UiItem::Row(1)), ui::Press(IDOK)}), IDOK);
  EXPECT_EQ(rows_, (Names{"东城营业部", "南城营业部"}));
  EXPECT_EQ(caption_, "所有开放的营业部");
  EXPECT_EQ(types_, Names{"营业部"});
  EXPECT_EQ(modes_, std::vector<int>{0});
  EXPECT_STREQ(dialog.m_strWorkroomID.GetString(), "W3");
  EXPECT_STREQ(dialog.m_strWorkroomName.GetString(), "南城营业部");
  EXPECT_TRUE(Notices().empty());
}

// The none line is an ordinary row: it can be selected and OK closes the dialog with IDOK, so a
// caller must check for an empty ID.
TEST_F(FindDepDialogTest, NoOpenPlaceShowsOnlyTheNoneLineWhichGivesEmptyResults) {
  struct Case {
    const char* type;
    const char* caption;
    const char* noneLine;
  };
  const Case cases[] = {{"营业部", "所有开放的营业部", "目前还没有营业部"},
                        {"工作室", "所有开放的工作室", "目前还没有工作室"}};
  Answer(kNoneOpenAnswer);
  for (const Case& c : cases) {
    CFindDepDlg dialog(*panel_);
    dialog.m_strType = c.type;
    EXPECT_EQ(Run(dialog, {ui::Select(Dlg::kPlaceListId, UiItem::Row(0)), ui::Press(IDOK)}), IDOK) << c.type;
    EXPECT_EQ(rows_, Names{c.noneLine});
    EXPECT_EQ(caption_, c.caption);
    EXPECT_TRUE(dialog.m_strWorkroomID.IsEmpty() && dialog.m_strWorkroomName.IsEmpty()) << c.type;
  }
  // One handler serves both dialogs, so types_ holds one entry for each, in order.
  EXPECT_EQ(types_, (Names{"营业部", "工作室"})) << "each dialog's query went out: the queue moved on";
}

TEST_F(FindDepDialogTest, OkWithoutASelectionAsksForOneAndStaysOpen) {
  Answer(kMixedAnswer);
  CFindDepDlg dialog(*panel_);
  bool openAfterOk = false;
  // The first OK must leave the window alive, or the later selection of row 0, which is W1, would
  // have nothing to act on.
  ASSERT_EQ(Run(dialog, {ui::Press(IDOK), ui::Call([&] { openAfterOk = ::IsWindow(dialog.GetSafeHwnd()) != 0; }),
                         ui::Select(Dlg::kPlaceListId, UiItem::Row(0)), ui::Press(IDOK)}),
            IDOK);
  EXPECT_TRUE(openAfterOk);
  const auto boxes = driver_.Records(win::UiKind::MessageBox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "请选定一个营业部");
  EXPECT_EQ(boxes[0].caption, "Kiv提示");
  EXPECT_STREQ(dialog.m_strWorkroomID.GetString(), "W1");
}

TEST_F(FindDepDialogTest, AFailedQueryShowsNothingAndReachesTheNoticeQueue) {
  struct Case {
    const char* name;
    bool linkUp;
    const char* notice;
  };
  const Case cases[] = {
      {"refused answer", true, "查询所有营业部列表失败：：\n服务器忙！"},
      {"send failed", false, "查询所有营业部列表失败：：\n与服务器的连接已中断！"},
  };
  Answer(nullptr);
  for (const Case& c : cases) {
    // A notice left from the previous case would end the wait in Run too early and add a second
    // entry to the comparison below.
    panel_->m_lstNotices.clear();
    client_->SetLinkUp(kRoute, c.linkUp);
    CFindDepDlg dialog(*panel_);
    // With no row to select, pressing OK does not yield IDOK.
    EXPECT_EQ(Run(dialog, {ui::Press(IDOK)}), IDCANCEL) << c.name << ": OK needs a selection";
    EXPECT_EQ(rows_, Names{}) << c.name;
    EXPECT_EQ(Notices(), Names{c.notice}) << c.name;
  }
}

TEST_F(FindDepDialogTest, AnAnswerWithoutPlacesLeavesTheDialogUsable) {
  Answer("<Answer><Other/></Answer>");
  CFindDepDlg dialog(*panel_);
  Names rows;
  // Run does not fit, since neither a row nor a notice will come. The handler notes the type
  // before it returns its answer, so the count alone does not show that the dialog has received
  // it; the extra wait comes before the rows are read.
  driver_.ExpectDialog(Dlg::kTemplateId, {ui::WaitUntil([this] { return types_.size() == 1; }), ui::Wait(0),
                                          ui::Call([&] { rows = RowsOf(dialog); }), ui::Press(IDCANCEL)});
  const ModuleResourceScope resources;
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(rows, Names{});
  EXPECT_TRUE(Notices().empty());
}

TEST_F(FindDepDialogTest, ClosedBeforeItsAnswerTheDialogLeavesTheQueueMoving) {
  Answer(kMixedAnswer);
  {
    CFindDepDlg closed(*panel_);
    // Scripted directly, because Run would hold the dialog open until its answer arrived.
    driver_.ExpectDialog(Dlg::kTemplateId, {ui::Press(IDCANCEL)});
    const ModuleResourceScope resources;
    ASSERT_EQ(closed.DoModal(), IDCANCEL);
  }
  // The inner block has destroyed the first dialog by now, yet its query was sent; the next one
  // must still get through.
  ASSERT_EQ(types_.size(), 1u) << "its query went out";
  CFindDepDlg next(*panel_);
  ASSERT_EQ(Run(next, {ui::Press(IDCANCEL)}), IDCANCEL);
  EXPECT_EQ(rows_, (Names{"东城营业部", "南城营业部"})) << "the next dialog's query was answered";
  EXPECT_EQ(types_.size(), 2u);
  EXPECT_TRUE(Notices().empty());
}

}  // namespace
