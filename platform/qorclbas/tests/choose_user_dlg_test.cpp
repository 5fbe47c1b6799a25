// The chooser of a user or group: the groups a level at a time, every page of a group's users, what OK takes
// for each choose type, and the refusals and failures that choose nothing.  The host's server connection
// answers from the test's table of groups and users.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/QorClientResource.h"
#include "host/ZylHost.h"
#include "qorclbas/ChooseUserDlg.h"
#include "win/uidriver.h"
#include "win/textfield.h"
#include "zylfc/ClntRequest.h"
#include "zylfc/QorNode.h"
#include "zyltest/ClientHomeRoot.h"

namespace {

namespace ui = win::ui;
using win::UiItem;
using win::UiStep;

constexpr char kRoute[] = "001001";
// Begins with the six characters of kRoute, so the tests can also pass a full group id where a
// route is expected.
constexpr char kRoot[] = "001001G00001";

// The groups below the root and the users of the customer group: three, on pages of two.
std::string ChildGroups(const std::string& group) {
  if (group == kRoot)
    return "<Answer><Groups><Group><GroupID>001001G00003</GroupID><Name>成员组</Name><ChildNum>0</ChildNum></Group>"
           "<Group><GroupID>001001G00004</GroupID><Name>大客户组</Name><ChildNum>1</ChildNum></Group></Groups></Answer>";
  if (group == "001001G00004")
    return "<Answer><Groups><Group><GroupID>001001G00005</GroupID><Name>VIP组</Name><ChildNum>0</ChildNum></Group>"
           "</Groups></Answer>";
  // The groups with a ChildNum of 0, and unknown ids, have no sub-groups.
  return "<Answer><Groups/></Answer>";
}

// UserRow(1) gives the id 001001000001 and the account user001. Keep n to one digit: the id is
// then 12 characters, which with its NUL fills szID exactly.
std::string UserRow(int n) {
  const std::string number = std::to_string(n);
  return "<User><UserID>00100100000" + number + "</UserID><UserAccount>user00" + number +
         "</UserAccount><Belong>大客户组</Belong></User>";
}

std::string GroupUsers(const std::string& group, const std::string& page) {
  if (group != "001001G00004") return "<Answer><Users/><Page><Total>0</Total></Page></Answer>";
  // Sends two users a page whatever page size was asked for, so the total of 3 forces a second
  // request.
  const std::string rows = page == "1" ? UserRow(1) + UserRow(2) : page == "2" ? UserRow(3) : "";
  return "<Answer><Users>" + rows + "</Users><Page><Total>3</Total></Page></Answer>";
}

// Puts a host with a scripted server connection behind the dialog and records what passes through
// it. SetUp installs answers for the two operations the chooser sends; a test then queues its
// dialog steps with the driver, runs DoModal and compares the choice, the requests in sent_ and
// the message boxes. Setting failing_ turns every answer into a failure.
class ChooseUserDlgTest : public zyltest::ClientHomeRootTest {
 protected:
  ChooseUserDlgTest() : ClientHomeRootTest("chooser") {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ClientHomeRootTest::SetUp());
    driver_.Reset();
    auto client = std::make_unique<zylhost::CZylQorClientResource>();
    // The host takes ownership below, so this plain pointer is kept for setting handlers and is
    // good only as long as the host keeps the resource.
    client_ = client.get();
    client_->AddServer({"工作室服务器", kRoute, "001001000001", "", true});
    host_.AddHostResource(zylhost::kZylQorClientId, kZylQorClientName, "", std::move(client));
    host_.Start();
    Answer("QryChildGroup", [](const CQorNode& body) { return ChildGroups(body.GetValue("Group/GroupID").GetString()); });
    Answer("QryGroupUser", [](const CQorNode& body) {
      return GroupUsers(body.GetValue("Group/GroupID").GetString(), body.GetValue("Page/PageNo").GetString());
    });
  }
  void TearDown() override {
    // The host shuts down before the base class takes away the home root it was started in.
    host_.Shutdown();
    EXPECT_EQ(driver_.Finish(), std::vector<std::string>{});
    ClientHomeRootTest::TearDown();
  }

  void Answer(const std::string& operation, std::function<std::string(const CQorNode&)> answer) {
    client_->SetHandler(operation, [this, answer](const CClntRequest& request) -> zylhost::QorAnswer {
      // Records the request before deciding on failure, so failed ones are listed too. A user
      // request reads "QryGroupUser 001001 001001G00004 page 2"; a group request has no page
      // number and ends after the group id.
      sent_.push_back(std::string(request.m_szOperation) + " " + request.m_szRoute + " " +
                      request.m_pBody->GetValue("Group/GroupID").GetString() +
                      (request.m_pBody->GetValue("Page/PageNo").IsEmpty()
                           ? ""
                           : " page " + std::string(request.m_pBody->GetValue("Page/PageNo").GetString())));
      // A string in place of a tree makes the request fail, and an empty one gives no reason, so
      // the dialog falls back to its unknown-error text.
      if (failing_) return std::string();
      auto tree = std::make_unique<CQorNode>();
      tree->LoadXML(answer(*request.m_pBody).c_str());
      return tree;
    });
  }
  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> texts;
    for (const win::UiRecord& record : driver_.Records(win::UiKind::MessageBox)) texts.push_back(record.text);
    return texts;
  }

  // One driver serves the whole process, so SetUp and each table case reset it; otherwise the
  // message boxes of one case would show up in the next.
  win::UiDriver& driver_ = win::UiDriver::Instance();
  zylhost::ZylHost host_;
  zylhost::CZylQorClientResource* client_ = nullptr;
  std::vector<std::string> sent_;
  bool failing_ = false;
};

// Selects the rows of the user list, as a click with the control key held does.
UiStep SelectRows(CChooseUserDlg& dialog, std::vector<int> rows) {
  // The rows are captured by value because the step runs later, inside DoModal. The list is looked
  // up there too, since the control does not exist before the dialog opens.
  return ui::Call([&dialog, rows] {
    auto* list = static_cast<CListCtrl*>(dialog.GetDlgItem(CChooseUserDlg::kUserListId));
    // Adds to the selection without clearing it, so {2, 0} ends with both rows selected and shows
    // that the result follows list order, not click order.
    for (const int row : rows) list->SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
  });
}

// Opens the tree's selected group, as a click on its expand button does.
UiStep OpenSelectedGroup(CChooseUserDlg& dialog) {
  return ui::Call([&dialog] {
    auto* tree = static_cast<CTreeCtrl*>(dialog.GetDlgItem(CChooseUserDlg::kGroupTreeId));
    // Expanding a group for the first time makes the dialog fetch its sub-groups, which the
    // expected requests of the deeper cases include.
    tree->Expand(tree->GetSelectedItem(), TVE_EXPAND);
  });
}

// Each case runs one dialog from the table and checks both ways of reading the choice. The request
// lists also fix the order of events: selecting 大客户组 fetches its two user pages, opening it
// fetches its sub-groups, and selecting VIP组 fetches a single page, because its total is 0.
TEST_F(ChooseUserDlgTest, OkTakesTheSelectedUsersOrElseTheSelectedGroup) {
  const struct {
    const char* name;
    int chooseType;
    std::vector<std::string> path;  // the tree's items selected in turn, each opened before the next
    std::vector<int> rows;
    std::vector<std::string> chosen;  // id, account, name of each entry; "" for a refusal
    std::vector<std::string> sent;
  } cases[] = {
      {"a user of the group, before the group", CChooseUserDlg::kUsersOrGroups, {"大客户组"}, {1},
       {"001001000002 user002 user002 user"},
       {"QryChildGroup 001001 001001G00001", "QryGroupUser 001001 001001G00004 page 1",
        "QryGroupUser 001001 001001G00004 page 2"}},
      {"several users, in list order", CChooseUserDlg::kUsers, {"大客户组"}, {2, 0},
       {"001001000001 user001 user001 user", "001001000003 user003 user003 user"},
       {"QryChildGroup 001001 001001G00001", "QryGroupUser 001001 001001G00004 page 1",
        "QryGroupUser 001001 001001G00004 page 2"}},
      {"a group opened to", CChooseUserDlg::kUsersOrGroups, {"大客户组", "VIP组"}, {},
       {"001001G00005  VIP组 group"},
       {"QryChildGroup 001001 001001G00001", "QryGroupUser 001001 001001G00004 page 1",
        "QryGroupUser 001001 001001G00004 page 2", "QryChildGroup 001001 001001G00004",
        "QryGroupUser 001001 001001G00005 page 1"}},
      {"groups only: no users asked for", CChooseUserDlg::kGroups, {"大客户组", "VIP组"}, {},
       {"001001G00005  VIP组 group"},
       {"QryChildGroup 001001 001001G00001", "QryChildGroup 001001 001001G00004"}},
  };
  for (const auto& c : cases) {
    driver_.Reset();
    sent_.clear();
    CChooseUserDlg dialog;
    // Passes a full group id as the route; the expected requests show it cut to 001001.
    dialog.Init("001001G00001", c.chooseType, kRoot);
    std::vector<UiStep> steps;
    for (const std::string& group : c.path) {
      // Skipped for the first group, which is visible at once. A path of two becomes select, open,
      // select, since the second item exists only after the first is opened.
      if (!steps.empty()) steps.push_back(OpenSelectedGroup(dialog));
      steps.push_back(ui::Select(CChooseUserDlg::kGroupTreeId, UiItem::Named(group)));
    }
    if (!c.rows.empty()) steps.push_back(SelectRows(dialog, c.rows));
    steps.push_back(ui::Press(IDOK));
    driver_.ExpectDialog(CChooseUserDlg::kTemplateId, steps);
    ASSERT_EQ(dialog.DoModal(), IDOK) << c.name;

    const USERGROUP* entries = nullptr;
    int count = 0;
    ASSERT_TRUE(dialog.GetSelectedUserOrGroup(&entries, &count)) << c.name;
    std::vector<std::string> chosen;
    // Joins id, account and name with spaces; a group's empty account leaves the two spaces in
    // "001001G00005  VIP组 group".
    for (int n = 0; n < count; ++n)
      chosen.push_back(std::string(entries[n].szID) + " " + entries[n].szAccount + " " + entries[n].szName +
                       (entries[n].bIsUser ? " user" : " group"));
    EXPECT_EQ(chosen, c.chosen) << c.name;
    USERGROUP first{};
    int isUser = -1;
    ASSERT_TRUE(dialog.GetSelectedUserOrGroup(&first, &isUser)) << c.name;
    // The single-entry getter must agree with the first entry of the full list.
    EXPECT_EQ(std::string(first.szID), std::string(entries[0].szID)) << c.name;
    EXPECT_EQ(isUser, entries[0].bIsUser) << c.name;
    EXPECT_EQ(sent_, c.sent) << c.name;
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{}) << c.name;
  }
}

// In both cases OK is refused and the dialog is then cancelled. The first selects a group where
// only users count; the second has no groups at all, because the first fetch fails while the
// dialog opens.
TEST_F(ChooseUserDlgTest, ARefusedOrFailedChoiceChoosesNothing) {
  const struct {
    const char* name;
    int chooseType;
    bool failing;
    std::vector<std::string> messages;
  } cases[] = {
      {"a group where a user is asked for", CChooseUserDlg::kUsers, false, {"请选择用户！"}},
      {"the groups cannot be fetched", CChooseUserDlg::kUsersOrGroups, true,
       {"查询组失败:\n未知的错误", "请选择用户或组！"}},
  };
  for (const auto& c : cases) {
    driver_.Reset();
    failing_ = c.failing;
    CChooseUserDlg dialog;
    dialog.Init(kRoute, c.chooseType, kRoot);
    std::vector<UiStep> steps;
    // With failing answers the tree stays empty, so there is no item to select.
    if (!c.failing) steps.push_back(ui::Select(CChooseUserDlg::kGroupTreeId, UiItem::Named("成员组")));
    // Stands for the fetch failure shown from OnInitDialog, before the dialog's steps run. The one
    // expected after the dialog is the refusal of OK.
    if (c.failing) driver_.ExpectMessageBox(IDOK);
    steps.push_back(ui::Press(IDOK));
    // Works only because the refused OK left the dialog open; it also gives DoModal the IDCANCEL
    // checked below.
    steps.push_back(ui::Press(IDCANCEL));
    driver_.ExpectDialog(CChooseUserDlg::kTemplateId, steps);
    driver_.ExpectMessageBox(IDOK);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL) << c.name;
    USERGROUP record{};
    // A value the dialog never writes, so finding it unchanged proves that the getter left its
    // outputs alone.
    int isUser = -1;
    EXPECT_FALSE(dialog.GetSelectedUserOrGroup(&record, &isUser)) << c.name;
    EXPECT_EQ(isUser, -1) << c.name;
    EXPECT_EQ(MessageTexts(), c.messages) << c.name;
  }
}

}  // namespace
