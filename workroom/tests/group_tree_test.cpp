// The group tree: children loaded once per first expansion, the drags it refuses, a move that re-creates the
// subtree, and a delete that takes the last child's expander away.
#include <gtest/gtest.h>

#include <array>
#include <map>

#include "atelion_test_support.h"
#include "groups/GroupWnd.h"
#include "win/input.h"
#include "win/msgbox.h"

namespace {

using namespace atelion_test;

constexpr char kRoot[] = "001001G00001";

// The server's groups by parent: rows of "QryChildGroup".
const std::map<std::string, std::string> kChildren = {
    {kRoot,
     "<Group><GroupID>001001G00005</GroupID><Name>甲组</Name><IsSortGroup>Fa</IsSortGroup></Group>"
     "<Group><GroupID>001001G00002</GroupID><Name>用户组</Name><ChildNum>0</ChildNum><IsSortGroup>Fa</IsSortGroup></Group>"
     "<Group><GroupID>001001G00003</GroupID><Name>成员组</Name><ChildNum>2</ChildNum><IsSortGroup>Tr</IsSortGroup></Group>"},
    {kMemberGroup,
     "<Group><GroupID>001001G00031</GroupID><Name>子一</Name><ChildNum>0</ChildNum><IsSortGroup>Tr</IsSortGroup></Group>"
     "<Group><GroupID>001001G00032</GroupID><Name>子二</Name><ChildNum>0</ChildNum><IsSortGroup>Fa</IsSortGroup></Group>"},
    {kGroupA, "<Group><GroupID>001001G00051</GroupID><Name>乙</Name><ChildNum>0</ChildNum></Group>"},
};

// Takes the first GroupID of a request, which must contain one. In
// "<Business><Group><GroupID>001001G00001</GroupID>" the tag is found at 17, the text starts 9
// characters on at 26 and ends at 38, giving the 12 characters of the ID.
std::string GroupIdOfBody(const std::string& body) {
  const std::size_t start = body.find("<GroupID>") + 9;
  return body.substr(start, body.find("</GroupID>") - start);
}

class GroupTreeTest : public AtelionRootTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(AtelionRootTest::SetUp());
    module_ = std::make_unique<AtelionUnderHost>();
    module_->Answer("Workroom!Login", LoginAnswer());
    // The answer depends on the group asked for: its rows in kChildren, or an empty Groups element
    // for a group that has no entry there.
    module_->AnswerBy("QryChildGroup", [](const SentRequest& request) {
      const auto children = kChildren.find(GroupIdOfBody(request.body));
      return "<Answer><Groups>" + (children == kChildren.end() ? std::string() : children->second) + "</Groups></Answer>";
    });
    module_->Answer("QryGroupUser", "<Answer/>");
    ASSERT_TRUE(CZylDataChannelCtrl::ActiveZylView(2402));
    ASSERT_TRUE(module_->Frame()->Login(kWorkroom, kAdmin));
    // Points into the module's window, so it must not be used once module_ has been reset.
    tree_ = &module_->Users()->GroupWnd();
    module_->sent.clear();
  }
  void TearDown() override {
    module_.reset();
    AtelionRootTest::TearDown();
  }

  CTreeCtrl& Tree() { return tree_->Tree(); }
  // Searches depth first and returns the first item with this text, so the texts must be unique in
  // the tree. Without "from" it starts at the root item, otherwise at the children of "from".
  // Groups that have not been loaded by an expansion are not found and give null.
  HTREEITEM Find(const CString& text, HTREEITEM from = nullptr) {
    for (HTREEITEM item = from ? Tree().GetChildItem(from) : Tree().GetRootItem(); item;
         item = Tree().GetNextSiblingItem(item)) {
      if (Tree().GetItemText(item) == text) return item;
      if (HTREEITEM found = Find(text, item)) return found;
    }
    return nullptr;
  }
  // Describes a child as its text, its ID and " +" if it has an expander, for example "甲组
  // 001001G00005 +", in the order shown by the tree.
  std::vector<std::string> Children(HTREEITEM parent) {
    std::vector<std::string> texts;
    for (HTREEITEM item = Tree().GetChildItem(parent); item; item = Tree().GetNextSiblingItem(item))
      texts.emplace_back(Tree().GetItemText(item) + " " + tree_->GroupIdOf(item) + (Tree().ItemHasChildren(item) ? " +" : ""));
    return texts;
  }
  CPoint Centre(HTREEITEM item) {
    CRect rect;
    // Scrolling into view has to come before the rectangle is read, since it moves the item and an
    // item that is not visible has no rectangle.
    Tree().EnsureVisible(item);
    Tree().GetItemRect(item, &rect, TRUE);
    return rect.CenterPoint();
  }
  // The root comes first because its expansion creates the two groups that Find looks up next. The
  // three expansions send three QryChildGroup requests.
  void ExpandAll() {
    Tree().Expand(Tree().GetRootItem(), TVE_EXPAND);
    Tree().Expand(Find("成员组"), TVE_EXPAND);
    Tree().Expand(Find("甲组"), TVE_EXPAND);
  }
  // Drags an item onto another with the mouse.
  void Drag(HTREEITEM item, HTREEITEM target) {
    const CPoint from = Centre(item);
    // The middle point, 8 pixels off in both directions, takes the pointer far enough from the
    // press for it to count as a drag before it reaches the target.
    const std::array<POINT, 3> path = {from, CPoint(from.x + 8, from.y + 8), Centre(target)};
    win::DragAlong(Tree().m_hWnd, path);
  }

  std::unique_ptr<AtelionUnderHost> module_;
  CGroupWnd* tree_ = nullptr;
};

TEST_F(GroupTreeTest, EachItemAsksForItsChildrenOnceWhenFirstExpanded) {
  HTREEITEM root = Tree().GetRootItem();
  EXPECT_EQ(Tree().GetItemText(root), "第一工作室");
  EXPECT_TRUE(Tree().ItemHasChildren(root));
  Tree().Expand(root, TVE_EXPAND);
  Tree().Expand(root, TVE_COLLAPSE);
  // The children stay in the tree while it is collapsed, so this second expansion must not add a
  // request to the one checked below.
  Tree().Expand(root, TVE_EXPAND);
  ASSERT_EQ(module_->sent.size(), 1u);
  EXPECT_EQ(module_->sent[0].route, "001001");
  EXPECT_EQ(module_->sent[0].body, "<Business><Group><GroupID>001001G00001</GroupID></Group></Business>");
  // The server sends 甲组, 用户组, 成员组, and the tree shows 成员组 first.
  EXPECT_EQ(Children(root), (std::vector<std::string>{"成员组 001001G00003 +", "甲组 001001G00005 +", "用户组 001001G00002"}))
      << "sorted by text; a ChildNum of 0 has no expander, a missing one has";
  EXPECT_TRUE(tree_->IsSortGroup(Find("成员组")));
  EXPECT_FALSE(tree_->IsSortGroup(Find("甲组")));
  EXPECT_EQ(tree_->PathOf(Find("用户组")), "第一工作室/用户组");
}

TEST_F(GroupTreeTest, DragsOntoItselfItsParentOrItsSubtreeAndOfTheWorkroomsGroupsAreRefused) {
  // Needed before the table is used: 乙 and 子一 exist in the tree only after their parents have been
  // expanded.
  ExpandAll();
  // A drop on the present parent would change nothing, and one on a descendant would cut the
  // subtree off from the root. 乙 is a child of 甲组, so this pair serves both cases.
  const struct {
    const char* name;
    const char* dragged;
    const char* target;
    bool allowed;
  } cases[] = {
      {"onto itself", "甲组", "甲组", false},
      {"onto its parent", "乙", "甲组", false},
      {"onto a descendant", "甲组", "乙", false},
      {"the root anywhere", "第一工作室", "子一", false},
      {"the user group", "用户组", "甲组", false},
      {"the member group", "成员组", "甲组", false},
      {"onto another group", "乙", "子二", true},
      {"onto the root", "乙", "第一工作室", true},
  };
  // Asks the rule directly for each pair; the drags below go through the mouse to show that the
  // rule also governs a real drop.
  for (const auto& c : cases) EXPECT_EQ(tree_->CanDropGroup(Find(c.dragged), Find(c.target)), c.allowed) << c.name;

  driver_.Reset();
  Drag(Find("乙"), Find("甲组"));
  EXPECT_TRUE(driver_.Records().empty()) << "a refused drop asks nothing";
  CRect client;
  Tree().GetClientRect(&client);
  const CPoint from = Centre(Find("乙"));
  // The end point lies 2 pixels inside the lower right corner, still within the control but away
  // from the items.
  const std::array<POINT, 3> outside = {from, CPoint(from.x + 8, from.y + 8), CPoint(client.right - 2, client.bottom - 2)};
  win::DragAlong(Tree().m_hWnd, outside);
  EXPECT_TRUE(driver_.Records().empty()) << "a drop outside any item does nothing";
  // These are the three loads of ExpandAll; no MoveGroup has been added to them.
  EXPECT_EQ(module_->Operations(), (std::vector<std::string>{"QryChildGroup", "QryChildGroup", "QryChildGroup"}));
}

TEST_F(GroupTreeTest, AMoveReCreatesTheSubtreeUnderTheTargetWithItsIds) {
  ExpandAll();
  module_->Answer("MoveGroup", "<Answer/>");
  // Drops the requests of the expansion, so that sent[0] is the move.
  module_->sent.clear();
  driver_.ExpectMessageBox(IDYES);
  Drag(Find("甲组"), Find("成员组"));
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"确认要把组“甲组”移至组“成员组”下吗？"});
  // The query for users comes from selecting the moved group. No QryChildGroup is sent, so 乙 has
  // been carried over from the old subtree and not loaded again.
  ASSERT_EQ(module_->Operations(), (std::vector<std::string>{"MoveGroup", "QryGroupUser"}));
  EXPECT_EQ(module_->sent[0].body,
            "<Business><Group><GroupID>001001G00005</GroupID></Group><SupGroup><GroupID>001001G00003</GroupID></SupGroup></Business>");
  // The moved group is sorted in among its new siblings instead of being put at the end.
  EXPECT_EQ(Children(Find("成员组")),
            (std::vector<std::string>{"甲组 001001G00005 +", "子二 001001G00032", "子一 001001G00031"}));
  EXPECT_EQ(Children(Find("甲组")), std::vector<std::string>{"乙 001001G00051"});
  // The item is looked up again because the move re-created it; a handle taken before the drag
  // would no longer be valid.
  EXPECT_EQ(Tree().GetSelectedItem(), Find("甲组")) << "the moved group is selected and lists its users";
  EXPECT_EQ(Children(Tree().GetRootItem()), (std::vector<std::string>{"成员组 001001G00003 +", "用户组 001001G00002"}));
}

TEST_F(GroupTreeTest, AFailedMoveLeavesTheTreeAsItWas) {
  ExpandAll();
  // The empty reason makes the message fall back to 未知的错误！ after its heading.
  module_->Fail("MoveGroup", "");
  driver_.ExpectMessageBox(IDYES);
  driver_.ExpectMessageBox(IDOK);
  Drag(Find("乙"), Find("子二"));
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"确认要把组“乙”移至组“子二”下吗？", "移动组失败：\n未知的错误！"}));
  // 乙 is still under 甲组, so the tree waits for the server's success before it moves an item.
  EXPECT_EQ(Children(Find("甲组")), std::vector<std::string>{"乙 001001G00051"});
}

TEST_F(GroupTreeTest, DeletingTheLastChildTakesTheParentsExpanderAway) {
  ExpandAll();
  module_->Answer("DelGroup", "<Answer/>");
  // The menu choice and the answer to the question are queued first, because the right click below
  // sets off both.
  driver_.ExpectMenu(win::ui::MenuCommand(CGroupWnd::kCommandDeleteGroup));
  driver_.ExpectMessageBox(IDYES);
  win::ClickAt(Tree().m_hWnd, Centre(Find("乙")), win::MouseButton::Right);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"确定删除组：乙吗？"});
  // Takes the last request, since those of ExpandAll are still in the list before it.
  EXPECT_EQ(module_->sent.back().body, "<Business><Group><GroupID>001001G00051</GroupID></Group></Business>");
  EXPECT_EQ(Find("乙"), nullptr);
  // 乙 was the one child of 甲组, so with it gone there is nothing left to expand.
  EXPECT_FALSE(Tree().ItemHasChildren(Find("甲组")));
}

TEST_F(GroupTreeTest, TheRootsMenuOffersOnlyAddingAGroup) {
  // The menu is dismissed without a command; its items are read from the driver's record
  // afterwards.
  driver_.ExpectMenu(win::ui::MenuDismissed());
  win::ClickAt(Tree().m_hWnd, Centre(Tree().GetRootItem()), win::MouseButton::Right);
  const std::vector<win::UiRecord> menus = driver_.Records(win::UiKind::Menu);
  ASSERT_EQ(menus.size(), 1u);
  ASSERT_EQ(menus[0].items.size(), 1u);
  EXPECT_EQ(menus[0].items[0].text, "添加组(&A)");
}

}  // namespace
