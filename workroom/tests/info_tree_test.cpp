// The information-category tree: each level asked for once at its first expansion, the root's menu, moves
// among siblings reloaded in the server's order, deletes, rows the server sent incomplete, and adding through
// the category dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "atelion_test_support.h"
#include "info/InfoManView.h"
#include "info/InfoSortDlg.h"
#include "win/input.h"
#include "win/msgbox.h"

namespace {

using namespace atelion_test;
namespace ui = win::ui;

constexpr char kRootSort[] = "001001S00001";

// Texts exactly as they go into the answer's XML, so childNum is "2" and hidden is "Tr" or "Fa".
struct Sort {
  std::string id;
  std::string name;
  std::string childNum;
  std::string hidden;
};

// The rows differ where the tree must show it: 甲类 alone claims children and gets an expander, and
// 乙类 alone is hidden. No rows are kept for the children of 甲类, which the expansion test relies on.
const std::vector<Sort> kRootChildren = {{"001001S00002", "甲类", "2", "Fa"},
                                         {"001001S00003", "乙类", "0", "Tr"},
                                         {"001001S00004", "丙类", "0", "Fa"},
                                         {"001001S00005", "丁类", "0", "Fa"}};

std::string SortIdOfBody(const std::string& body) {
  // 12 is the length of "<InfoSortID>". The body must contain the element; TextOf is the one to
  // use where it may be absent.
  const std::size_t start = body.find("<InfoSortID>") + 12;
  return body.substr(start, body.find("</InfoSortID>") - start);
}

// Gives an empty text both for an absent element and for a self-closed one, since
// "<NextInfoSortID/>" does not contain "<NextInfoSortID>". The leading bracket in the search also
// keeps "InfoSortID" from matching inside "NextInfoSortID".
std::string TextOf(const std::string& body, const std::string& element) {
  const std::size_t start = body.find("<" + element + ">");
  if (start == std::string::npos) return {};
  // Steps over the name and its two brackets: for InfoSortID that is 10 + 2 = 12 characters.
  const std::size_t from = start + element.size() + 2;
  return body.substr(from, body.find("</" + element + ">") - from);
}

// Plays the server with children_ as its data: a reorder request changes the lists, and the next
// query for children answers from them. A test can therefore tell a tree that asked again from one
// that only moved its own item.
class InfoTreeTest : public AtelionRootTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(AtelionRootTest::SetUp());
    children_ = {{kRootSort, kRootChildren}};
    module_ = std::make_unique<AtelionUnderHost>();
    module_->Answer("Workroom!Login", LoginAnswer("Fa", "Fa", "Tr"));
    module_->Answer("QryChildGroup", "<Answer/>");
    // The answer is built anew for each request, so it follows later changes to children_. An id
    // without an entry gets an empty list from operator[], which yields an answer without rows.
    module_->AnswerBy("QryChildInfoSort", [this](const SentRequest& request) {
      std::string rows;
      for (const Sort& sort : children_[SortIdOfBody(request.body)])
        rows += "<InfoSort><InfoSortID>" + sort.id + "</InfoSortID><Name>" + sort.name + "</Name><ChildNum>" +
                sort.childNum + "</ChildNum><IsHidden>" + sort.hidden + "</IsHidden></InfoSort>";
      return "<Answer><InfoSorts>" + rows + "</InfoSorts></Answer>";
    });
    AnswerReorder();
    ASSERT_TRUE(CZylDataChannelCtrl::ActiveZylView(2402));
    ASSERT_TRUE(module_->Frame()->Login(kWorkroom, kAdmin));
    ASSERT_NE(module_->Frame()->InfoManView(), nullptr);
    module_->Frame()->ShowArchivesWnd(CQorWMFrame::kTabInfo, 1, 1);
    // Borrowed from the module's view, so it must not be used once module_ is reset.
    tree_ = &module_->Frame()->InfoManView()->SortWnd();
    // Drops the requests of the login and of showing the view, so that a test counts only its own.
    module_->sent.clear();
  }
  void TearDown() override {
    // Members are destroyed only after TearDown has run, so without this the module would outlive
    // the base fixture's cleanup.
    module_.reset();
    AtelionRootTest::TearDown();
  }

  // The server's reorder: the category goes in front of the next one, or to the end.
  void AnswerReorder() {
    module_->AnswerBy("ModInfoSortOrder", [this](const SentRequest& request) {
      std::vector<Sort>& level = children_[kRootSort];
      const std::string id = TextOf(request.body, "InfoSortID");
      const std::string next = TextOf(request.body, "NextInfoSortID");
      const auto moved = std::find_if(level.begin(), level.end(), [&](const Sort& sort) { return sort.id == id; });
      // Copied before the erase, which invalidates the iterator. The place to insert is then
      // searched in the shortened list, and an id that matches nothing gives end(), so the
      // category is appended. With 丙类 and an empty next id, 甲乙丙丁 becomes 甲乙丁 and then 甲乙丁丙.
      const Sort sort = *moved;
      level.erase(moved);
      level.insert(std::find_if(level.begin(), level.end(), [&](const Sort& other) { return other.id == next; }), sort);
      return std::string("<Answer/>");
    });
  }

  CTreeCtrl& Tree() { return tree_->Tree(); }
  HTREEITEM Root() { return Tree().GetRootItem(); }
  // Looks only at the direct children of the root and gives null for an unknown text or before the
  // root has been loaded. Items are looked up again for each use because a reload replaces them.
  HTREEITEM Find(const CString& text) {
    for (HTREEITEM item = Tree().GetChildItem(Root()); item; item = Tree().GetNextSiblingItem(item))
      if (Tree().GetItemText(item) == text) return item;
    return nullptr;
  }
  // "name id [+] [hidden]" per child.
  std::vector<std::string> Children(HTREEITEM parent) {
    std::vector<std::string> texts;
    for (HTREEITEM item = Tree().GetChildItem(parent); item; item = Tree().GetNextSiblingItem(item)) {
      int image = 0;
      int selected = 0;
      Tree().GetItemImage(item, image, selected);
      // A hidden row is recognised by its image. For example, 甲类 gives "甲类 001001S00002 +" and 乙类
      // gives "乙类 001001S00003 hidden".
      texts.emplace_back(Tree().GetItemText(item) + " " + tree_->SortIdOf(item) + (Tree().ItemHasChildren(item) ? " +" : "") +
                         (image == CInfoSortWnd::kImageHidden ? " hidden" : ""));
    }
    return texts;
  }
  CPoint Centre(HTREEITEM item) {
    CRect rect;
    // Must come before GetItemRect, which gives no rectangle for an item that is not visible. TRUE
    // limits the rectangle to the label, so the click lands on the item's text.
    Tree().EnsureVisible(item);
    Tree().GetItemRect(item, &rect, TRUE);
    return rect.CenterPoint();
  }
  // Right-clicks the item and chooses the command of its menu; then comes what the script queued after the
  // menu with then.
  void Choose(HTREEITEM item, UINT command, const std::function<void()>& then = {}) {
    // The menu and whatever follows it must be queued before the click, because the click opens
    // the menu and its command may show further windows at once.
    driver_.ExpectMenu(ui::MenuCommand(command));
    if (then) then();
    win::ClickAt(Tree().m_hWnd, Centre(item), win::MouseButton::Right);
    win::PumpMessages();
  }

  // The children of each category by the parent's id, in the server's order.
  std::map<std::string, std::vector<Sort>> children_;
  std::unique_ptr<AtelionUnderHost> module_;
  CInfoSortWnd* tree_ = nullptr;
};

TEST_F(InfoTreeTest, OnlyTheFirstExpansionAsksForTheChildrenHiddenOnesIncluded) {
  EXPECT_EQ(Tree().GetItemText(Root()), "第一工作室");
  EXPECT_EQ(tree_->SortIdOf(Root()), kRootSort);
  // The root shows an expander before anything was asked, so that a user can open it and start the
  // query.
  EXPECT_TRUE(Tree().ItemHasChildren(Root()));
  Tree().Expand(Root(), TVE_EXPAND);
  Tree().Expand(Root(), TVE_COLLAPSE);
  // The second expansion finds the children in place and sends nothing, which leaves the one
  // operation checked below.
  Tree().Expand(Root(), TVE_EXPAND);
  ASSERT_EQ(module_->Operations(), std::vector<std::string>{"QryChildInfoSort"});
  EXPECT_EQ(module_->sent[0].route, "001001");
  EXPECT_EQ(module_->sent[0].body,
            "<Business><InfoSort><InfoSortID>001001S00001</InfoSortID></InfoSort><ShowHidden>Tr</ShowHidden></Business>");
  EXPECT_EQ(Children(Root()), (std::vector<std::string>{"甲类 001001S00002 +", "乙类 001001S00003 hidden",
                                                        "丙类 001001S00004", "丁类 001001S00005"}))
      << "the server's order, no placeholder left";

  // Its ChildNum of 2 gave it an expander, but children_ has no entry for it, so the answer holds
  // no rows.
  Tree().Expand(Find("甲类"), TVE_EXPAND);
  EXPECT_FALSE(Tree().ItemHasChildren(Find("甲类"))) << "an answer without rows takes the expander away";
  EXPECT_EQ(module_->Operations().size(), 2u);
}

TEST_F(InfoTreeTest, TheRootsMenuHasNoDeleteAndNoEdit) {
  Tree().Expand(Root(), TVE_EXPAND);
  auto menuTexts = [&](HTREEITEM item) {
    // Leaves just this call's menu among the records. Without exactly one menu the lambda returns
    // no texts, which fails the comparison.
    driver_.Reset();
    driver_.ExpectMenu(ui::MenuDismissed());
    win::ClickAt(Tree().m_hWnd, Centre(item), win::MouseButton::Right);
    std::vector<std::string> texts;
    const std::vector<win::UiRecord> menus = driver_.Records(win::UiKind::Menu);
    if (menus.size() == 1)
      for (const win::MenuItemShown& shown : menus[0].items)
        if (!shown.text.empty()) texts.push_back(shown.text);
    return texts;
  };
  EXPECT_EQ(menuTexts(Root()), (std::vector<std::string>{"添加信息分类(&A)", "向上移动(U)", "向下移动(J)",
                                                         "信息通知设置(&S)...", "权限(&R)..."}));
  // The root's five entries and two more, delete and edit.
  EXPECT_EQ(menuTexts(Find("乙类")).size(), 7u);
}

TEST_F(InfoTreeTest, MovesAmongSiblingsReloadTheParentInTheServersOrder) {
  const struct {
    const char* name;
    const char* item;
    UINT command;
    bool sent;
    // The id of the category that the moved one must stand before afterwards. Moving 丙类 up gives
    // 乙类 (00003), the sibling it passes. Moving 甲类 down gives 丙类 (00004), the one after the
    // sibling it passes. Moving 丙类 down past the last one leaves no such category, so the text is
    // empty.
    const char* next;  // NextInfoSortID sent
    bool succeeds;
    std::vector<std::string> order;
  } cases[] = {
      {"the first up", "甲类", CInfoSortWnd::kCommandMoveUp, false, "", true, {"甲类", "乙类", "丙类", "丁类"}},
      {"the last down", "丁类", CInfoSortWnd::kCommandMoveDown, false, "", true, {"甲类", "乙类", "丙类", "丁类"}},
      {"the second-to-last down", "丙类", CInfoSortWnd::kCommandMoveDown, true, "", true, {"甲类", "乙类", "丁类", "丙类"}},
      {"up", "丙类", CInfoSortWnd::kCommandMoveUp, true, "001001S00003", true, {"甲类", "丙类", "乙类", "丁类"}},
      {"down", "甲类", CInfoSortWnd::kCommandMoveDown, true, "001001S00004", true, {"乙类", "甲类", "丙类", "丁类"}},
      {"refused", "甲类", CInfoSortWnd::kCommandMoveDown, true, "001001S00004", false, {"甲类", "乙类", "丙类", "丁类"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The case before may have reordered the list. The root must also be reset, since an expansion
    // asks the server only when nothing is loaded yet.
    children_[kRootSort] = kRootChildren;
    tree_->ResetRoot();
    Tree().Expand(Root(), TVE_EXPAND);
    if (c.succeeds)
      AnswerReorder();
    else
      module_->Fail("ModInfoSortOrder", "次序被锁定");
    // Comes after the expansion, whose query would otherwise be the first request in place of the
    // reorder.
    module_->sent.clear();
    driver_.Reset();
    Choose(Find(c.item), c.command, [&] {
      if (!c.succeeds) driver_.ExpectMessageBox(IDOK);
    });
    // Read from the tree and not from children_, so it shows what the user sees.
    std::vector<std::string> order;
    for (HTREEITEM item = Tree().GetChildItem(Root()); item; item = Tree().GetNextSiblingItem(item))
      order.emplace_back(Tree().GetItemText(item));
    EXPECT_EQ(order, c.order);
    // The first category cannot go up nor the last one down, and neither attempt reaches the
    // server.
    if (!c.sent) {
      EXPECT_TRUE(module_->sent.empty());
      continue;
    }
    ASSERT_FALSE(module_->sent.empty());
    EXPECT_EQ(module_->sent[0].operation, "ModInfoSortOrder");
    EXPECT_EQ(TextOf(module_->sent[0].body, "NextInfoSortID"), c.next);
    if (c.succeeds) {
      EXPECT_EQ(module_->Operations(), (std::vector<std::string>{"ModInfoSortOrder", "QryChildInfoSort"}))
          << "the parent is asked for again";
      // The reload leaves the selection on the parent, not on the row that was moved.
      EXPECT_EQ(Tree().GetSelectedItem(), Root());
    } else {
      EXPECT_EQ(MessageTexts(), std::vector<std::string>{"修改信息分类次序失败:\n次序被锁定"});
    }
  }
}

TEST_F(InfoTreeTest, AFailedDeleteKeepsTheItem) {
  Tree().Expand(Root(), TVE_EXPAND);
  // With an empty reason the message falls back to 未知的错误.
  module_->Fail("DelInfoSort", "");
  Choose(Find("乙类"), CInfoSortWnd::kCommandDelete, [&] {
    // The first box asks for confirmation and is answered with yes; the second reports the
    // failure.
    driver_.ExpectMessageBox(IDYES);
    driver_.ExpectMessageBox(IDOK);
  });
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"确实要删除信息分类“乙类”吗？", "删除信息分类失败:\n未知的错误"}));
  EXPECT_NE(Find("乙类"), nullptr);

  module_->Answer("DelInfoSort", "<Answer/>");
  module_->sent.clear();
  Choose(Find("乙类"), CInfoSortWnd::kCommandDelete, [&] { driver_.ExpectMessageBox(IDYES); });
  // The delete is the only request: the item is taken out of the tree without asking for its
  // siblings again.
  ASSERT_EQ(module_->sent.size(), 1u);
  EXPECT_EQ(module_->sent[0].route, "001001") << "the workroom's route";
  EXPECT_EQ(module_->sent[0].body, "<Business><InfoSort><InfoSortID>001001S00003</InfoSortID></InfoSort></Business>");
  EXPECT_EQ(Find("乙类"), nullptr);
}

TEST_F(InfoTreeTest, ARowLackingAnElementStopsTheLoadWithItsMessage) {
  const std::string complete = "<InfoSortID>001001S00002</InfoSortID><Name>甲类</Name><ChildNum>0</ChildNum><IsHidden>Fa</IsHidden>";
  const struct {
    const char* element;
    const char* message;
  } cases[] = {{"InfoSortID", "无法获取信息分类代码节点！"},
               {"Name", "无法获取信息分类名称节点！"},
               {"ChildNum", "无法获取子分类节点！"},
               {"IsHidden", "无法找到是否隐藏节点！"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.element);
    std::string lacking = complete;
    const std::size_t start = lacking.find(std::string("<") + c.element + ">");
    // The closing tag adds "</" and ">" to the name, three characters, so for Name the cut ends 4
    // + 3 = 7 characters after the start of "</Name>".
    const std::size_t end = lacking.find(std::string("</") + c.element + ">") + std::string(c.element).size() + 3;
    lacking.erase(start, end - start);
    // The complete row comes first, so that the test can see whether rows read before the bad one
    // are kept.
    module_->Answer("QryChildInfoSort", "<Answer><InfoSorts><InfoSort>" + complete + "</InfoSort><InfoSort>" + lacking +
                                            "</InfoSort></InfoSorts></Answer>");
    tree_->ResetRoot();
    driver_.Reset();
    driver_.ExpectMessageBox(IDOK);
    Tree().Expand(Root(), TVE_EXPAND);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{std::string("查询信息分类失败:\n") + c.message});
    EXPECT_EQ(Children(Root()), std::vector<std::string>{"甲类 001001S00002"}) << "the row before stays";
  }
}

TEST_F(InfoTreeTest, AnAddedCategoryIsInsertedOnlyWithTheIdTheServerGave) {
  Tree().Expand(Root(), TVE_EXPAND);
  // The add succeeds but brings no id, and the tree could not address such a category later.
  module_->Answer("AddInfoSort", "<Answer/>");
  Choose(Find("丙类"), CInfoSortWnd::kCommandAdd, [&] {
    driver_.ExpectDialog(CInfoSortDlg::kTemplateId, {ui::Type(CInfoSortDlg::kNameId, "新类"), ui::Press(IDOK)});
    driver_.ExpectMessageBox(IDOK);
  });
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"添加信息分类失败:\n无法获取信息分类代码节点！"})
      << "the dialog stayed open and was cancelled";
  EXPECT_TRUE(Children(Find("丙类")).empty());

  module_->Answer("AddInfoSort", "<Answer><InfoSort><InfoSortID>001001S00009</InfoSortID></InfoSort></Answer>");
  Choose(Find("丙类"), CInfoSortWnd::kCommandAdd, [&] {
    driver_.ExpectDialog(CInfoSortDlg::kTemplateId, {ui::Type(CInfoSortDlg::kNameId, "新类"),
                                                     ui::Check(CInfoSortDlg::kHiddenId), ui::Press(IDOK)});
  });
  EXPECT_EQ(Children(Find("丙类")), std::vector<std::string>{"新类 001001S00009 hidden"});
  // 丙类 came with a ChildNum of 0, so its expander is due to the inserted child.
  EXPECT_TRUE(Tree().ItemHasChildren(Find("丙类")));
  module_->sent.clear();
  Tree().Expand(Find("丙类"), TVE_EXPAND);
  EXPECT_TRUE(module_->sent.empty()) << "a category with a child item is not asked for its others";
}

}  // namespace
