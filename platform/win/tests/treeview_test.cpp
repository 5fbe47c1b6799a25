/*
 * Checks a tree control from outside: items are added, walked, sorted, hit-tested, scrolled,
 * selected, edited, dragged and painted, and the answers are compared with handles, pixels and
 * notifications. The parent window passes each notification to the fixture's Record, which stores
 * what it told and returns the answer a test has put in answers(), so a test can refuse a change
 * as a real parent would. Tests that must act inside a notification install their own handler
 * instead, and nothing is recorded for them. Positions are computed from a row height of 18 and a
 * cell width of 19, so a change of font or image size moves them all.
 */
#include "win/treeview.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gdi_test_canvas.h"
#include "view_test_parent.h"
#include "win/input.h"

namespace {

using view_test::TestParent;
using namespace gdi_test::colours;

// With lines and buttons at the root, top-level items have a button cell too, so their images or
// labels start at x = 19 and not at 0.
constexpr DWORD kTreeStyle = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT;

// Layout with the default font (12 pixels, 6 per character) and 16-pixel images: rows 18 high, cells 19 wide.
constexpr int kTreeRow = 18;
// Depth adds one cell: a top item's content starts at 19, its child's at 38.
constexpr int kIndent = 19;

// Guards the cast in Record. Only these codes are treated as arriving with an NMTREEVIEW; for
// others, such as NM_CLICK, the cast would read past the end of a smaller record. A tree code left
// out of the list is still noted, but with no action and no items.
bool CarriesTreeRecord(UINT code) {
  for (UINT treeCode : {TVN_SELCHANGING, TVN_SELCHANGED, TVN_ITEMEXPANDING, TVN_ITEMEXPANDED, TVN_BEGINDRAG,
                        TVN_BEGINRDRAG, TVN_DELETEITEM})
    if (code == treeCode) return true;
  return false;
}

// What a notification told: its code, action and items.
struct TreeNotice {
  UINT code;
  UINT action = 0;
  HTREEITEM oldItem = nullptr;
  HTREEITEM newItem = nullptr;
  // Compares the action and both handles as well as the code. Fields left out of an expected
  // notice are zero or null, so {NM_CLICK} matches a click recorded without items.
  bool operator==(const TreeNotice&) const = default;
};

// Lets a failed comparison print readable notices. The codes are negative numbers kept in a UINT,
// so NM_CLICK prints as -2 and not as 4294967294.
std::ostream& operator<<(std::ostream& out, const TreeNotice& notice) {
  return out << "{code " << static_cast<int>(notice.code) << ", action " << notice.action << ", old " << notice.oldItem
             << ", new " << notice.newItem << "}";
}

// Fixture with a 200 by 180 tree, ten rows high, and a log of what it told its parent. The log
// keeps growing through a test, so tests clear notices_ or deletedData_ before a step whose
// notifications they compare exactly.
class TreeViewTest : public testing::Test {
 protected:
  void SetUp() override {
    parent_.onNotify = [this](const NMHDR& header) { return Record(header); };
    ASSERT_TRUE(tree_.Create(kTreeStyle | WS_VISIBLE, RECT{0, 0, 200, 180}, CWnd::FromHandle(parent_.hwnd()), 100));
  }
  // The handler goes first because destroying the tree sends TVN_DELETEITEM for the items still in
  // it. A handler set by a test captures that test's locals by reference, and those are gone by
  // now.
  void TearDown() override {
    parent_.onNotify = nullptr;
    tree_.DestroyWindow();
  }

  // Runs inside the tree's call, so it sees the tree as it is at the moment of the notification.
  // The return value goes back to the tree: TRUE for TVN_SELCHANGING, for example, refuses the
  // selection.
  LRESULT Record(const NMHDR& header) {
    TreeNotice notice{header.code};
    if (CarriesTreeRecord(header.code)) {
      const auto& record = reinterpret_cast<const NMTREEVIEW&>(header);
      notice = {header.code, record.action, record.itemOld.hItem, record.itemNew.hItem};
      // A deletion tells its item in itemOld. The item's own data is kept, which lets a test name
      // the order of deletions by plain numbers.
      if (header.code == TVN_DELETEITEM) deletedData_.push_back(record.itemOld.lParam);
      if (header.code == TVN_BEGINDRAG) dragPoint_ = record.ptDrag;
    }
    // The selection has to be read here: once the click has been handled it has already moved on.
    if (header.code == NM_CLICK) selectedAtClick_ = tree_.GetSelectedItem();
    if (header.code == TVN_ENDLABELEDIT) {
      // A cancelled edit tells a null text, kept as nullopt so that it differs from an edit that
      // ended with an empty string.
      const LPCSTR text = reinterpret_cast<const NMTVDISPINFO&>(header).item.pszText;
      editedText_ = text ? std::optional<std::string>(text) : std::nullopt;
    }
    notices_.push_back(notice);
    return parent_.AnswerFor(header.code);
  }

  // The notices of the given codes, in order.
  std::map<UINT, LRESULT>& answers() { return parent_.answers; }

  // Filtering lets a test compare an exact list without naming the other notifications its steps
  // may send.
  std::vector<TreeNotice> NoticesOf(std::initializer_list<UINT> codes) const {
    return view_test::NoticesOf(notices_, codes);
  }

  // The mask names text and data alone, so the zeros passed for images and state are not taken as
  // values. Returns null when the tree refuses the place.
  HTREEITEM Add(LPCSTR text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST, LPARAM data = 0) {
    return tree_.InsertItem(TVIF_TEXT | TVIF_PARAM, text, 0, 0, 0, 0, data, parent, after);
  }

  // Lists direct children in sibling order, whether or not the parent is expanded; TVI_ROOT gives
  // the top-level items.
  std::vector<std::string> ChildTexts(HTREEITEM parent) const {
    std::vector<std::string> texts;
    for (HTREEITEM item = tree_.GetChildItem(parent); item; item = tree_.GetNextSiblingItem(item))
      texts.emplace_back(tree_.GetItemText(item));
    return texts;
  }

  // The caller keeps the image list and destroys it at the end of the test.
  void SetImages(HIMAGELIST images, int kind) {
    tree_.SendMessage(TVM_SETIMAGELIST, static_cast<WPARAM>(kind), reinterpret_cast<LPARAM>(images));
  }

  // A point in the middle of a row, at x.
  static POINT AtRow(int row, int x) { return POINT{x, row * kTreeRow + kTreeRow / 2}; }

  TestParent parent_;
  CTreeCtrl tree_;
  std::vector<TreeNotice> notices_;
  std::vector<LPARAM> deletedData_;
  HTREEITEM selectedAtClick_ = nullptr;
  std::optional<std::string> editedText_;
  POINT dragPoint_{};
};

// The top level grows as b; b d; A b d; A b c d; and the sorted insertion then puts "ab" second.
TEST_F(TreeViewTest, InsertsAtEachPlace) {
  const HTREEITEM b = Add("b");
  Add("d");
  Add("A", TVI_ROOT, TVI_FIRST);
  Add("c", TVI_ROOT, b);
  Add("ab", TVI_ROOT, TVI_SORT);  // after "A" (case ignored), before "b"
  EXPECT_EQ(ChildTexts(TVI_ROOT), (std::vector<std::string>{"A", "ab", "b", "c", "d"}));
  EXPECT_EQ(tree_.GetCount(), 5u);

  const HTREEITEM child = Add("child", b);
  EXPECT_EQ(Add("x", TVI_ROOT, child), nullptr) << "after an item of another parent";
  EXPECT_EQ(tree_.GetParentItem(child), b);
  EXPECT_EQ(tree_.GetParentItem(b), nullptr);
  EXPECT_TRUE(tree_.ItemHasChildren(b));
  EXPECT_FALSE(tree_.ItemHasChildren(child));
}

TEST_F(TreeViewTest, ItemFieldsRoundTrip) {
  // This form of InsertItem has no argument for the children count, so naming TVIF_CHILDREN still
  // leaves the count at 0.
  const HTREEITEM item =
      tree_.InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_STATE | TVIF_CHILDREN, "联系人",
                       3, 4, TVIS_BOLD, TVIS_BOLD, 77, TVI_ROOT, TVI_LAST);
  TVITEM read{};
  read.mask = TVIF_HANDLE | TVIF_CHILDREN;
  read.hItem = item;
  ASSERT_TRUE(tree_.GetItem(&read));
  EXPECT_EQ(read.cChildren, 0) << "no children flag given";

  // The mask covers the overlay bits alone. TVIS_BOLD in the state argument is therefore ignored,
  // and the bold read back below is the one given at insertion.
  tree_.SetItemState(item, INDEXTOOVERLAYMASK(1) | TVIS_BOLD, TVIS_OVERLAYMASK);
  EXPECT_EQ(tree_.GetItemText(item), "联系人");
  int image = 0;
  int selectedImage = 0;
  ASSERT_TRUE(tree_.GetItemImage(item, image, selectedImage));
  EXPECT_EQ(image, 3);
  EXPECT_EQ(selectedImage, 4);
  EXPECT_EQ(tree_.GetItemData(item), 77u);
  EXPECT_EQ(tree_.GetItemState(item, TVIS_BOLD | TVIS_OVERLAYMASK), TVIS_BOLD | INDEXTOOVERLAYMASK(1));
  EXPECT_EQ(tree_.GetItemState(item, TVIS_SELECTED), 0u);

  // A text longer than the buffer is cut at a character boundary and ends with a NUL.
  char small[6] = "xxxxx";
  TVITEM cut{};
  cut.mask = TVIF_TEXT | TVIF_HANDLE;
  cut.hItem = item;
  cut.pszText = small;
  // Six bytes leave five for text. 联系人 needs six, so the third character is dropped whole: four
  // bytes of text and a NUL are written.
  cut.cchTextMax = 6;
  ASSERT_TRUE(tree_.GetItem(&cut));
  EXPECT_STREQ(small, "联系");
}

TEST_F(TreeViewTest, WalksSkipCollapsedChildren) {
  const HTREEITEM a = Add("A");
  const HTREEITEM a1 = Add("A1", a);
  const HTREEITEM a2 = Add("A2", a);
  const HTREEITEM a2x = Add("A2x", a2);
  const HTREEITEM b = Add("B");
  Add("B1", b);
  const HTREEITEM c = Add("C");
  // Only A is opened. A2 stays closed and hides A2x, B stays closed and hides B1, which leaves
  // five rows: A, A1, A2, B, C.
  tree_.Expand(a, TVE_EXPAND);

  std::vector<HTREEITEM> down;
  for (HTREEITEM item = tree_.GetFirstVisibleItem(); item; item = tree_.GetNextVisibleItem(item)) down.push_back(item);
  EXPECT_EQ(down, (std::vector<HTREEITEM>{a, a1, a2, b, c}));
  std::vector<HTREEITEM> up;
  for (HTREEITEM item = c; item; item = tree_.GetPrevVisibleItem(item)) up.push_back(item);
  EXPECT_EQ(up, (std::vector<HTREEITEM>{c, b, a2, a1, a}));

  // A null handle is accepted by the codes that need no starting item: root, child and last
  // visible. The visible walks start from a shown item, so the hidden A2x gives null in both
  // directions, while A2 leads out of its parent to B.
  const struct {
    const char* name;
    HTREEITEM from;
    UINT code;
    HTREEITEM expected;
  } cases[] = {
      {"root", nullptr, TVGN_ROOT, a},
      {"child of nothing is the first item", nullptr, TVGN_CHILD, a},
      {"child", a, TVGN_CHILD, a1},
      {"next", a1, TVGN_NEXT, a2},
      {"previous", a2, TVGN_PREVIOUS, a1},
      {"no previous", a, TVGN_PREVIOUS, nullptr},
      {"parent", a2x, TVGN_PARENT, a2},
      {"parent of a top item", a, TVGN_PARENT, nullptr},
      {"last visible", nullptr, TVGN_LASTVISIBLE, c},
      {"next visible of a hidden item", a2x, TVGN_NEXTVISIBLE, nullptr},
      {"previous visible of a hidden item", a2x, TVGN_PREVIOUSVISIBLE, nullptr},
      {"next visible leaves a subtree", a2, TVGN_NEXTVISIBLE, b},
      {"unknown code", a, 0x55, nullptr},
  };
  for (const auto& c : cases) EXPECT_EQ(tree_.GetNextItem(c.from, c.code), c.expected) << c.name;
}

// Compares by tens: 31 / 10 and 32 / 10 are both 3 and give 0, while 31 against 20 gives 3 - 2 = 1
// and sorts later. sortParam is the lParam of the TVSORTCB and turns the order round when it is
// not zero.
int ByData(LPARAM a, LPARAM b, LPARAM sortParam) {
  const int order = static_cast<int>(a / 10 - b / 10);  // data 31 and 32 compare equal
  return sortParam ? -order : order;
}

TEST_F(TreeViewTest, SortsChildrenByCallbackKeepingEqualOnesInOrder) {
  const HTREEITEM group = Add("group");
  for (const auto& [text, data] : {std::pair{"x", 31}, {"y", 10}, {"z", 20}, {"w", 32}})
    Add(text, group, TVI_LAST, data);
  // The parent of this item is "x", the first child at this point. The descending sort puts "x"
  // first again, which is why the last check can compare with the first child.
  const HTREEITEM grandchild = Add("deep", tree_.GetChildItem(group));

  TVSORTCB ascending{group, &ByData, 0};
  ASSERT_TRUE(tree_.SortChildrenCB(&ascending));
  EXPECT_EQ(ChildTexts(group), (std::vector<std::string>{"y", "z", "x", "w"}));
  // Starts from y z x w. Equal items must keep their order, so x stays before w; simply reversing
  // the list would give w x z y.
  TVSORTCB descending{group, &ByData, 1};
  ASSERT_TRUE(tree_.SortChildrenCB(&descending));
  EXPECT_EQ(ChildTexts(group), (std::vector<std::string>{"x", "w", "z", "y"}));
  EXPECT_EQ(tree_.GetParentItem(grandchild), tree_.GetChildItem(group)) << "subtrees move with their items";

  TVSORTCB noCallback{group, nullptr, 0};
  EXPECT_FALSE(tree_.SortChildrenCB(&noCallback));
  EXPECT_FALSE(tree_.SortChildrenCB(nullptr));
}

TEST_F(TreeViewTest, SortsByTextIgnoringCaseAndRecursively) {
  const HTREEITEM top = Add("top");
  Add("b", top);
  Add("C", top);
  Add("a", top);
  Add("Z");
  // TRUE asks for the whole subtree, so the children of "top" are sorted although the message
  // names the root. Ignoring case puts "C" last; by character code it would come first.
  ASSERT_TRUE(static_cast<BOOL>(tree_.SendMessage(TVM_SORTCHILDREN, TRUE, reinterpret_cast<LPARAM>(TVI_ROOT))));
  EXPECT_EQ(ChildTexts(TVI_ROOT), (std::vector<std::string>{"top", "Z"}));
  EXPECT_EQ(ChildTexts(top), (std::vector<std::string>{"a", "b", "C"}));
}

// Rows: 0 "Alpha" (expanded, with a child), 1 "Child", 2 "Beta" with a state image.  Images are 16 wide.
TEST_F(TreeViewTest, HitTestsTellTheItemAndThePart) {
  HIMAGELIST images = view_test::SolidImages({kRed, kBlue});
  HIMAGELIST states = view_test::SolidImages({kGreen});
  SetImages(images, TVSIL_NORMAL);
  SetImages(states, TVSIL_STATE);
  const HTREEITEM alpha = Add("Alpha");
  const HTREEITEM child = Add("Child", alpha);
  const HTREEITEM beta = Add("Beta");
  // Only Beta gets a state image. It takes the 16 pixels from x = 19 and pushes Beta's icon to x =
  // 35, where the labels of the other top item start.
  tree_.SetItemState(beta, INDEXTOSTATEIMAGEMASK(1), TVIS_STATEIMAGEMASK);
  tree_.Expand(alpha, TVE_EXPAND);

  // In row 0 the button cell covers x 0 to 18, the icon 19 to 34 and the label 35 to 68: five
  // characters of 6 pixels plus 4. So 68 is still the label and 69 is right of it. Child is one
  // level deeper, with its icon at 38 and its label at 54. The last point is outside the 200 by
  // 180 view on two sides and gets both flags.
  const struct {
    const char* name;
    POINT point;
    HTREEITEM item;
    UINT flags;
  } cases[] = {
      {"button", AtRow(0, 9), alpha, TVHT_ONITEMBUTTON},
      {"icon", AtRow(0, kIndent + 3), alpha, TVHT_ONITEMICON},
      {"label", AtRow(0, kIndent + 16 + 5), alpha, TVHT_ONITEMLABEL},
      {"last pixel of the label", AtRow(0, kIndent + 16 + 5 * 6 + 4 - 1), alpha, TVHT_ONITEMLABEL},
      {"right of the label", AtRow(0, kIndent + 16 + 5 * 6 + 4), alpha, TVHT_ONITEMRIGHT},
      {"indent", AtRow(1, 5), child, TVHT_ONITEMINDENT},
      {"cell of an item without children", AtRow(1, kIndent + 5), child, TVHT_ONITEMINDENT},
      {"child's label", AtRow(1, 2 * kIndent + 16 + 2), child, TVHT_ONITEMLABEL},
      {"state image", AtRow(2, kIndent + 2), beta, TVHT_ONITEMSTATEICON},
      {"icon after the state image", AtRow(2, kIndent + 16 + 2), beta, TVHT_ONITEMICON},
      {"below the last row", AtRow(5, 40), nullptr, TVHT_NOWHERE},
      {"left of the view", POINT{-1, 5}, nullptr, TVHT_TOLEFT},
      {"below and right of the view", POINT{250, 400}, nullptr, TVHT_BELOW | TVHT_TORIGHT},
  };
  for (const auto& c : cases) {
    UINT flags = 0;
    EXPECT_EQ(tree_.HitTest(c.point, &flags), c.item) << c.name;
    EXPECT_EQ(flags, c.flags) << c.name;
  }
  ImageList_Destroy(images);
  ImageList_Destroy(states);
}

TEST_F(TreeViewTest, ItemRectanglesAndHeights) {
  const HTREEITEM alpha = Add("Alpha");
  const HTREEITEM hidden = Add("Hidden", alpha);
  const HTREEITEM beta = Add("Beta");
  EXPECT_EQ(tree_.GetItemHeight(), kTreeRow);

  RECT row{};
  // Alpha is closed, so Beta is in row 1, from y = 18 to 36. The row rectangle spans the full
  // width, while the text rectangle asked for below runs from 19 to 19 + 24 + 4 = 47.
  ASSERT_TRUE(tree_.GetItemRect(beta, &row, FALSE));
  EXPECT_EQ(row.top, kTreeRow);
  EXPECT_EQ(row.bottom, 2 * kTreeRow);
  EXPECT_EQ(row.left, 0);
  EXPECT_EQ(row.right, 200);
  RECT text{};
  ASSERT_TRUE(tree_.GetItemRect(beta, &text, TRUE));
  EXPECT_EQ(text.left, kIndent) << "no images: the label follows the button cell";
  EXPECT_EQ(text.right, kIndent + 4 * 6 + 4);
  EXPECT_FALSE(tree_.GetItemRect(hidden, &row, FALSE)) << "inside a collapsed parent";

  const struct {
    const char* name;
    short requested;
    DWORD style;
    short expected;
  } heights[] = {
      {"even", 20, 0, 20},
      {"odd rounds down", 17, 0, 16},
      {"odd kept with TVS_NONEVENHEIGHT", 17, TVS_NONEVENHEIGHT, 17},
      {"at least one", 0, 0, 1},
      {"-1 is the default", -1, 0, kTreeRow},
  };
  for (const auto& h : heights) {
    // This replaces the whole style, so the fixture's bits and WS_CHILD have to be given again. It
    // comes before SetItemHeight because the style decides whether 17 is kept or becomes 16.
    SetWindowLongA(tree_, GWL_STYLE, static_cast<LONG>(kTreeStyle | WS_CHILD | WS_VISIBLE | h.style));
    tree_.SetItemHeight(h.requested);
    EXPECT_EQ(tree_.GetItemHeight(), h.expected) << h.name;
  }
  // Relies on the last row of the table having put the default height back.
  EXPECT_EQ(tree_.SetItemHeight(18), kTreeRow) << "answers the previous height";
}

TEST_F(TreeViewTest, ScrollsToShowItemsAndKeepsTheLastPageFull) {
  std::vector<HTREEITEM> items;
  for (int i = 0; i < 20; ++i) items.push_back(Add(std::to_string(i).c_str()));
  EXPECT_EQ(tree_.GetVisibleCount(), 10u);  // 180 pixels of 18-pixel rows

  // The view moves no further than needed: with ten rows, item 15 becomes the last one shown and
  // item 6 the first. Going back up, item 2 becomes the first.
  tree_.EnsureVisible(items[15]);
  EXPECT_EQ(tree_.GetFirstVisibleItem(), items[6]);
  tree_.EnsureVisible(items[2]);
  EXPECT_EQ(tree_.GetFirstVisibleItem(), items[2]);
  // Item 18 at the top would leave eight empty rows, so the first row is held at 20 - 10 = 10.
  tree_.SelectSetFirstVisible(items[18]);
  EXPECT_EQ(tree_.GetFirstVisibleItem(), items[10]) << "no empty rows below the last item";
  UINT flags = 0;
  EXPECT_EQ(tree_.HitTest(AtRow(0, 30), &flags), items[10]);

  // Twelve items remain, and 12 - 10 = 2 is then the furthest the view can be scrolled.
  for (int i = 19; i >= 12; --i) tree_.DeleteItem(items[static_cast<std::size_t>(i)]);
  EXPECT_EQ(tree_.GetFirstVisibleItem(), items[2]) << "the view moves up as items go";
}

TEST_F(TreeViewTest, SelectionChangesAreToldWithOldAndNewItems) {
  const HTREEITEM a = Add("A");
  const HTREEITEM a1 = Add("A1", a);
  const HTREEITEM b = Add("B");

  // A is closed here, so selecting A1 has to open it, and both expansion notices come before those
  // of the selection. A selection made by a call is told as TVC_UNKNOWN.
  ASSERT_TRUE(tree_.SelectItem(a1));
  EXPECT_EQ(tree_.GetSelectedItem(), a1);
  EXPECT_EQ(NoticesOf({TVN_ITEMEXPANDING, TVN_ITEMEXPANDED, TVN_SELCHANGING, TVN_SELCHANGED}),
            (std::vector<TreeNotice>{{TVN_ITEMEXPANDING, TVE_EXPAND, nullptr, a},
                                 {TVN_ITEMEXPANDED, TVE_EXPAND, nullptr, a},
                                 {TVN_SELCHANGING, TVC_UNKNOWN, nullptr, a1},
                                 {TVN_SELCHANGED, TVC_UNKNOWN, nullptr, a1}}))
      << "a hidden item's parent opens first";
  EXPECT_EQ(tree_.GetItemState(a1, TVIS_SELECTED), TVIS_SELECTED);

  notices_.clear();
  tree_.SelectItem(a1);
  EXPECT_TRUE(notices_.empty()) << "selecting the selected item tells nothing";

  answers()[TVN_SELCHANGING] = TRUE;
  EXPECT_FALSE(tree_.SelectItem(b));
  EXPECT_EQ(tree_.GetSelectedItem(), a1) << "the parent refused";
  answers().clear();

  // A is open, so the rows are A, A1, B. There is no image list, and the label starts right after
  // the cell.
  notices_.clear();
  ASSERT_TRUE(win::ClickAt(tree_, AtRow(2, kIndent + 3)));  // the label of B
  EXPECT_EQ(selectedAtClick_, a1) << "NM_CLICK comes before the selection changes";
  EXPECT_EQ(NoticesOf({NM_CLICK, TVN_SELCHANGED}),
            (std::vector<TreeNotice>{{NM_CLICK}, {TVN_SELCHANGED, TVC_BYMOUSE, a1, b}}));

  // The click left B selected. A1 must be selected again so that the collapse has a hidden
  // selection to move, and its notices are cleared away first.
  tree_.SelectItem(a1);
  notices_.clear();
  tree_.Expand(a, TVE_COLLAPSE);
  EXPECT_EQ(tree_.GetSelectedItem(), a) << "collapsing takes the selection out of the hidden items";
  EXPECT_EQ(NoticesOf({TVN_SELCHANGED}), (std::vector<TreeNotice>{{TVN_SELCHANGED, TVC_UNKNOWN, a1, a}}));

  notices_.clear();
  tree_.DeleteItem(a);
  EXPECT_EQ(tree_.GetSelectedItem(), b) << "a deleted selection goes to the next sibling";
  EXPECT_EQ(NoticesOf({TVN_SELCHANGED}), (std::vector<TreeNotice>{{TVN_SELCHANGED, TVC_UNKNOWN, a, b}}));
}

TEST_F(TreeViewTest, KeysMoveTheSelectionAndOpenItems) {
  const HTREEITEM a = Add("A");
  const HTREEITEM a1 = Add("A1", a);
  const HTREEITEM b = Add("B");
  // The steps run in order on one tree, each starting from the selection and expansion the step
  // before left. Moving or removing a row changes what the later ones should give.
  const struct {
    const char* name;
    int key;
    HTREEITEM selected;
    UINT expanded;  // the state of A afterwards
  } steps[] = {
      {"down from nothing takes the first item", VK_DOWN, a, 0},
      {"right opens", VK_RIGHT, a, TVIS_EXPANDED},
      {"right again goes to the first child", VK_RIGHT, a1, TVIS_EXPANDED},
      {"left goes up to the parent", VK_LEFT, a, TVIS_EXPANDED},
      {"left again closes", VK_LEFT, a, 0},
      {"end takes the last visible item", VK_END, b, 0},
      {"up", VK_UP, a, 0},
  };
  for (const auto& step : steps) {
    ASSERT_TRUE(win::PressKey(tree_, step.key)) << step.name;
    EXPECT_EQ(tree_.GetSelectedItem(), step.selected) << step.name;
    EXPECT_EQ(tree_.GetItemState(a, TVIS_EXPANDED), step.expanded) << step.name;
  }
  // The last change is the step up from B to A, told as made by the keyboard.
  EXPECT_EQ(NoticesOf({TVN_SELCHANGED}).back(), (TreeNotice{TVN_SELCHANGED, TVC_BYKEYBOARD, b, a}));
}

TEST_F(TreeViewTest, ExpansionThroughTheMessageIsToldOnlyTheFirstTime) {
  const HTREEITEM group = Add("group");
  Add("member", group);

  // Of these three calls only the first is told. TVIS_EXPANDEDONCE marks that it has happened and
  // stays set through the collapse, so the second opening is silent. A parent that fills a branch
  // on TVN_ITEMEXPANDING is thus asked once by this path.
  tree_.Expand(group, TVE_EXPAND);
  tree_.Expand(group, TVE_COLLAPSE);
  tree_.Expand(group, TVE_EXPAND);
  EXPECT_EQ(NoticesOf({TVN_ITEMEXPANDING, TVN_ITEMEXPANDED}),
            (std::vector<TreeNotice>{{TVN_ITEMEXPANDING, TVE_EXPAND, nullptr, group},
                                 {TVN_ITEMEXPANDED, TVE_EXPAND, nullptr, group}}));
  EXPECT_EQ(tree_.GetItemState(group, TVIS_EXPANDED | TVIS_EXPANDEDONCE), TVIS_EXPANDED | TVIS_EXPANDEDONCE);

  notices_.clear();
  // kIndent / 2 is 9, the middle of the 19-pixel button cell. The group is open, so the click
  // closes it.
  ASSERT_TRUE(win::ClickAt(tree_, AtRow(0, kIndent / 2)));  // the button
  EXPECT_EQ(NoticesOf({TVN_ITEMEXPANDED}), (std::vector<TreeNotice>{{TVN_ITEMEXPANDED, TVE_COLLAPSE, nullptr, group}}))
      << "the user's expansions are always told";
  EXPECT_EQ(tree_.GetItemState(group, TVIS_EXPANDED), 0u);

  // The same answer stops an expansion by mouse: without it, this click would open the group
  // again.
  answers()[TVN_ITEMEXPANDING] = TRUE;
  win::ClickAt(tree_, AtRow(0, kIndent / 2));
  EXPECT_EQ(tree_.GetItemState(group, TVIS_EXPANDED), 0u) << "the parent refused";
  answers().clear();

  EXPECT_FALSE(tree_.Expand(tree_.GetChildItem(group), TVE_EXPAND)) << "nothing to expand";
}

TEST_F(TreeViewTest, ChildrenAddedWhileExpandingAreShown) {
  const HTREEITEM lazy = tree_.InsertItem(TVIF_TEXT | TVIF_CHILDREN, "lazy", 0, 0, 0, 0, 0, TVI_ROOT, TVI_LAST);
  // The children flag is set in a second step, as InsertItem has no argument for it. It claims
  // children the item does not have yet.
  TVITEM flag{};
  flag.mask = TVIF_HANDLE | TVIF_CHILDREN;
  flag.hItem = lazy;
  flag.cChildren = 1;
  tree_.SetItem(&flag);
  // Replaces the fixture's handler and adds the child before the expansion is carried out. The
  // tree must look at the children after this returns, or it would find nothing to open. The 0
  // lets the expansion go on.
  parent_.onNotify = [&](const NMHDR& header) -> LRESULT {
    if (header.code == TVN_ITEMEXPANDING) Add("loaded", lazy);
    return 0;
  };
  UINT flags = 0;
  tree_.HitTest(AtRow(0, kIndent / 2), &flags);
  EXPECT_EQ(flags, TVHT_ONITEMBUTTON) << "the children flag shows a button";
  ASSERT_TRUE(win::ClickAt(tree_, AtRow(0, kIndent / 2)));
  // The next shown item is the new child only if the branch really opened and the child got a row.
  EXPECT_EQ(tree_.GetNextVisibleItem(lazy), tree_.GetChildItem(lazy));
  EXPECT_EQ(tree_.GetItemText(tree_.GetChildItem(lazy)), "loaded");
}

TEST_F(TreeViewTest, DeletionTellsEveryItemChildrenFirst) {
  const HTREEITEM group = Add("group", TVI_ROOT, TVI_LAST, 1);
  const HTREEITEM member = Add("member", group, TVI_LAST, 2);
  Add("deep", member, TVI_LAST, 3);
  Add("other", TVI_ROOT, TVI_LAST, 4);

  // The data tell the order: "deep" (3) goes before "member" (2), and that before "group" (1), so
  // a parent hears of an item while its ancestors still exist.
  ASSERT_TRUE(tree_.DeleteItem(group));
  EXPECT_EQ(deletedData_, (std::vector<LPARAM>{3, 2, 1}));
  EXPECT_EQ(tree_.GetCount(), 1u);

  deletedData_.clear();
  const HTREEITEM last = Add("last", TVI_ROOT, TVI_LAST, 5);
  EXPECT_NE(last, group) << "handles are not handed out again";
  EXPECT_NE(last, member);
  // Top-level items go from first to last, here 4 and then 5.
  ASSERT_TRUE(tree_.DeleteAllItems());
  EXPECT_EQ(deletedData_, (std::vector<LPARAM>{4, 5}));
  EXPECT_EQ(tree_.GetCount(), 0u);
  EXPECT_EQ(tree_.GetRootItem(), nullptr);

  Add("kept to the end", TVI_ROOT, TVI_LAST, 6);
  deletedData_.clear();
  tree_.DestroyWindow();
  EXPECT_EQ(deletedData_, (std::vector<LPARAM>{6})) << "a tree being destroyed tells its items";
}

TEST_F(TreeViewTest, DeletingFromADeletionNotificationIsRefusedWithinTheDeletion) {
  const HTREEITEM group = Add("group");
  const HTREEITEM first = Add("first", group);
  const HTREEITEM second = Add("second", group);
  const HTREEITEM outside = Add("outside");
  std::vector<BOOL> nested;
  // Acts while the deletion of the group is under way. The item and the whole tree it is already
  // working on are refused, and so is a new child of the group, but an unrelated item may go.
  // Deleting "outside" calls this handler again, and the test on the handle keeps that call from
  // doing anything.
  parent_.onNotify = [&](const NMHDR& header) -> LRESULT {
    const auto& record = reinterpret_cast<const NMTREEVIEW&>(header);
    if (header.code == TVN_DELETEITEM && record.itemOld.hItem == first) {
      nested.push_back(tree_.DeleteItem(second));
      nested.push_back(tree_.DeleteItem(TVI_ROOT));
      nested.push_back(tree_.DeleteItem(outside));
      nested.push_back(tree_.InsertItem("under a dying parent", group) != nullptr);
    }
    return 0;
  };
  ASSERT_TRUE(tree_.DeleteItem(group));
  EXPECT_EQ(nested, (std::vector<BOOL>{FALSE, FALSE, TRUE, FALSE}));
  // Zero shows that "outside" went too and that the refused insertion left no item behind.
  EXPECT_EQ(tree_.GetCount(), 0u);
}

TEST_F(TreeViewTest, StaleAndNullHandlesGetTheWindowsAnswers) {
  const HTREEITEM gone = Add("gone");
  const HTREEITEM kept = Add("kept");
  tree_.DeleteItem(gone);
  // Even if the slot is used again the handle must differ; otherwise every call with the old
  // handle below would reach the new item.
  const HTREEITEM reused = Add("new");  // may take the slot of the deleted item
  EXPECT_NE(reused, gone);

  TVITEM item{};
  item.mask = TVIF_HANDLE | TVIF_TEXT;
  item.hItem = gone;
  RECT rect{};
  EXPECT_FALSE(tree_.GetItem(&item));
  EXPECT_FALSE(tree_.SetItem(&item));
  EXPECT_EQ(tree_.GetNextItem(gone, TVGN_NEXT), nullptr);
  EXPECT_FALSE(tree_.Expand(gone, TVE_EXPAND));
  EXPECT_FALSE(tree_.SelectItem(gone));
  EXPECT_FALSE(tree_.SelectDropTarget(gone));
  EXPECT_FALSE(tree_.DeleteItem(gone));
  EXPECT_FALSE(tree_.GetItemRect(gone, &rect, TRUE));
  EXPECT_FALSE(tree_.EnsureVisible(gone));
  EXPECT_EQ(tree_.InsertItem("orphan", gone), nullptr);
  EXPECT_EQ(tree_.CreateDragImage(gone), nullptr);
  EXPECT_EQ(tree_.GetItemState(gone, 0xFFFF), 0u);
  EXPECT_EQ(tree_.GetItemText(gone), "");
  TVSORTCB sort{gone, &ByData, 0};
  EXPECT_FALSE(tree_.SortChildrenCB(&sort));

  // Sent as raw messages because the record pointer itself is null. Each has to answer zero
  // without reading through it.
  EXPECT_EQ(tree_.SendMessage(TVM_INSERTITEM, 0, 0), 0);
  EXPECT_EQ(tree_.SendMessage(TVM_GETITEM, 0, 0), FALSE);
  EXPECT_EQ(tree_.SendMessage(TVM_SETITEM, 0, 0), FALSE);
  EXPECT_EQ(tree_.SendMessage(TVM_HITTEST, 0, 0), 0);
  EXPECT_EQ(tree_.SendMessage(TVM_GETITEMRECT, 0, 0), FALSE);
  // Unlike root or child, the next sibling needs a starting item.
  EXPECT_EQ(tree_.GetNextItem(nullptr, TVGN_NEXT), nullptr);
  EXPECT_EQ(tree_.GetItemText(kept), "kept") << "the living items are untouched";
  // "kept" and "new" remain, so the failed insertion under the stale handle added nothing.
  EXPECT_EQ(tree_.GetCount(), 2u);
}

TEST_F(TreeViewTest, MouseGesturesTellTheParent) {
  const HTREEITEM a = Add("Apple");
  const HTREEITEM b = Add("Banana");
  tree_.SelectItem(b);
  notices_.clear();

  // The drag starts on Apple while Banana is selected. TVN_BEGINDRAG names the pressed item, and
  // the selection stays where it was.
  ASSERT_TRUE(win::DragTo(tree_, AtRow(0, kIndent + 5), AtRow(1, kIndent + 5)));
  EXPECT_EQ(NoticesOf({TVN_BEGINDRAG, NM_CLICK, TVN_SELCHANGED}),
            (std::vector<TreeNotice>{{TVN_BEGINDRAG, 0, nullptr, a}}))
      << "a drag is no click";
  EXPECT_EQ(dragPoint_.x, kIndent + 5);
  EXPECT_EQ(tree_.GetSelectedItem(), b);

  notices_.clear();
  // A right click is told but does not select: the list has no TVN_SELCHANGED.
  ASSERT_TRUE(win::ClickAt(tree_, AtRow(0, kIndent + 5), win::MouseButton::Right));
  EXPECT_EQ(NoticesOf({NM_RCLICK, TVN_SELCHANGED}), (std::vector<TreeNotice>{{NM_RCLICK}}));
  EXPECT_EQ(parent_.contextMenus, 1) << "NM_RCLICK answered 0 lets the context menu through";
  // A non-zero answer means that the parent has dealt with the click, so no context menu follows
  // and the count stays at 1.
  answers()[NM_RCLICK] = TRUE;
  win::ClickAt(tree_, AtRow(0, kIndent + 5), win::MouseButton::Right);
  EXPECT_EQ(parent_.contextMenus, 1);
  answers().clear();

  // Gives Apple a child so that the double click has something to open.
  const HTREEITEM child = Add("seed", a);
  notices_.clear();
  ASSERT_TRUE(win::ClickAt(tree_, AtRow(0, kIndent + 5), win::MouseButton::Left, true));
  EXPECT_EQ(NoticesOf({NM_DBLCLK, TVN_ITEMEXPANDED}),
            (std::vector<TreeNotice>{{NM_DBLCLK}, {TVN_ITEMEXPANDED, TVE_EXPAND, nullptr, a}}));
  EXPECT_EQ(tree_.GetNextVisibleItem(a), child);
  answers()[NM_DBLCLK] = TRUE;
  // Apple is open now, and an unanswered double click would close it.
  win::ClickAt(tree_, AtRow(0, kIndent + 5), win::MouseButton::Left, true);
  EXPECT_EQ(tree_.GetItemState(a, TVIS_EXPANDED), TVIS_EXPANDED) << "the parent took the double click";
}

TEST_F(TreeViewTest, LabelEditsEndWithTheParentsAnswer) {
  const HTREEITEM item = Add("old");
  // TRUE accepts the new text. The answer stays in force for the cancelled edit below, where the
  // label is kept because no text is told.
  answers()[TVN_ENDLABELEDIT] = TRUE;
  HWND edit = tree_.EditLabel(item);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(reinterpret_cast<HWND>(tree_.SendMessage(TVM_GETEDITCONTROL)), edit);
  SetWindowTextA(edit, "新名字");
  // Return ends the edit: the parent is told, the label changes, the edit window is destroyed and
  // the tree no longer reports one.
  ASSERT_TRUE(win::PressKey(edit, VK_RETURN));
  EXPECT_EQ(editedText_, "新名字");
  EXPECT_EQ(tree_.GetItemText(item), "新名字");
  EXPECT_FALSE(IsWindow(edit));
  EXPECT_EQ(tree_.SendMessage(TVM_GETEDITCONTROL), 0);

  edit = tree_.EditLabel(item);
  SetWindowTextA(edit, "cancelled");
  win::PressKey(edit, VK_ESCAPE);
  EXPECT_EQ(editedText_, std::nullopt) << "Esc tells no text";
  EXPECT_EQ(tree_.GetItemText(item), "新名字");

  // The parent still hears the typed text, as editedText_ shows, but FALSE keeps the label as it
  // was.
  answers()[TVN_ENDLABELEDIT] = FALSE;
  edit = tree_.EditLabel(item);
  SetWindowTextA(edit, "refused");
  // FALSE means the edit is ended and not cancelled, so the text is offered to the parent.
  EXPECT_TRUE(tree_.EndEditLabelNow(FALSE));
  EXPECT_EQ(editedText_, "refused");
  EXPECT_EQ(tree_.GetItemText(item), "新名字") << "the parent did not take the text";

  // For TVN_BEGINLABELEDIT the sense is the other way round: TRUE forbids the edit. With no edit
  // open, ending one fails.
  answers()[TVN_BEGINLABELEDIT] = TRUE;
  EXPECT_EQ(tree_.EditLabel(item), nullptr) << "the parent forbade the edit";
  EXPECT_FALSE(tree_.EndEditLabelNow(FALSE));
}

TEST_F(TreeViewTest, DragImagesFollowTheDrag) {
  HIMAGELIST images = view_test::SolidImages({kRed});
  SetImages(images, TVSIL_NORMAL);
  const HTREEITEM item = Add("Drag");
  // The caller owns the image list that CreateDragImage returns, so it is held in a unique_ptr.
  std::unique_ptr<CImageList> dragImage(tree_.CreateDragImage(item));
  ASSERT_NE(dragImage, nullptr);
  int width = 0;
  int height = 0;
  ImageList_GetIconSize(*dragImage, &width, &height);
  // 16 for the image, 24 for four characters and 4 more make 44 pixels.
  EXPECT_EQ(width, 16 + 4 * 6 + 4) << "the image and the label";
  EXPECT_EQ(height, kTreeRow);

  EXPECT_FALSE(CImageList::DragMove(POINT{1, 1})) << "no drag yet";
  // The drag is one state shared by the whole process, which is why moving, entering and ending
  // are static calls. A second start is refused and leaves the first hotspot in place, as the -15
  // below shows.
  ASSERT_TRUE(dragImage->BeginDrag(0, POINT{-15, -15}));
  EXPECT_FALSE(dragImage->BeginDrag(0, POINT{0, 0})) << "one drag at a time";
  ASSERT_TRUE(CImageList::DragEnter(&tree_, POINT{10, 20}));
  ASSERT_TRUE(CImageList::DragMove(POINT{30, 40}));
  auto drag = win::CurrentDragImage();
  ASSERT_TRUE(drag);
  EXPECT_EQ(drag->lockWindow, tree_.m_hWnd);
  EXPECT_EQ(drag->point.x, 30);
  EXPECT_EQ(drag->hotspot.y, -15);
  EXPECT_TRUE(drag->shown);
  // Hides the image without ending the drag; the drag can still be queried.
  CImageList::DragShowNolock(FALSE);
  EXPECT_FALSE(win::CurrentDragImage()->shown);
  POINT point{};
  POINT hotspot{};
  EXPECT_EQ(ImageList_GetImageCount(ImageList_GetDragImage(&point, &hotspot)), 1);
  // Leaving releases the window but keeps the drag. It takes EndDrag to make CurrentDragImage
  // empty.
  CImageList::DragLeave(&tree_);
  EXPECT_EQ(win::CurrentDragImage()->lockWindow, nullptr);
  CImageList::EndDrag();
  EXPECT_FALSE(win::CurrentDragImage());
  ImageList_Destroy(images);
}

// The dark pixels of a box: the ink of its text.
int InkIn(const win::Picture& picture, const RECT& box) {
  int ink = 0;
  // Right and bottom edges are left out, as is usual for a RECT. A pixel counts if it is not the
  // window colour and its red part is below 128, so light edge pixels of smoothed letters are not
  // counted.
  for (LONG y = box.top; y < box.bottom; ++y)
    for (LONG x = box.left; x < box.right; ++x)
      if ((picture.Pixel(x, y) & 0xFFFFFF) != GetSysColor(COLOR_WINDOW) && GetRValue(picture.Pixel(x, y)) < 128) ++ink;
  return ink;
}

TEST_F(TreeViewTest, PaintsImagesBoldItemsAndTheSelection) {
  HIMAGELIST images = view_test::SolidImages({kRed, kBlue, kGreen});
  // Makes image 2, the green one, overlay number 1. Item states name the overlay by that number
  // and not by the image index.
  ImageList_SetOverlayImage(images, 2, 1);
  SetImages(images, TVSIL_NORMAL);
  const HTREEITEM group = tree_.InsertItem("Group", 0, 1);
  tree_.SetItemState(group, TVIS_BOLD, TVIS_BOLD);
  const HTREEITEM member = tree_.InsertItem("Group", 0, 1, group);
  const HTREEITEM marked = tree_.InsertItem("Marked", 0, 1);
  tree_.SetItemState(marked, INDEXTOOVERLAYMASK(1), TVIS_OVERLAYMASK);
  tree_.Expand(group, TVE_EXPAND);
  tree_.SelectItem(member);
  // A tree without TVS_SHOWSELALWAYS shows its selection only while it has the focus, and the
  // highlight colour is checked below.
  SetFocus(tree_);

  const std::optional<win::Picture> picture = win::RenderWindow(tree_);
  ASSERT_TRUE(picture);
  // Row 0: button cell, image 0 (red), bold label.  Row 1: indent, cell, selected image 1 (blue), highlight.
  EXPECT_EQ(picture->Pixel(kIndent + 8, kTreeRow / 2), kRed);
  EXPECT_EQ(picture->Pixel(2 * kIndent + 8, kTreeRow + kTreeRow / 2), kBlue)
      << "a selected item shows its selected image";
  // One pixel inside the label's corner, at (55, 19), where the background shows and no letter is
  // drawn.
  EXPECT_EQ(picture->Pixel(2 * kIndent + 16 + 1, kTreeRow + 1), GetSysColor(COLOR_HIGHLIGHT));
  // The button is centred at x = 9 in its cell, so x = 5 is on the left side of its frame.
  EXPECT_EQ(picture->Pixel(kIndent / 2 - 4, kTreeRow / 2), GetSysColor(COLOR_BTNSHADOW)) << "the button's frame";
  // The image under the overlay is red, so green here can only come from the overlay.
  EXPECT_EQ(picture->Pixel(kIndent + 8, 2 * kTreeRow + kTreeRow / 2), kGreen) << "overlay 1 drawn over the image";
  // The box has the width of the label in plain type and is used for both pictures, so the two
  // counts cover the same area.
  const RECT label{kIndent + 16, 0, kIndent + 16 + 5 * 6 + 4, kTreeRow};
  EXPECT_GT(InkIn(*picture, label), 0);

  // The same text unbolded has less ink.
  tree_.SetItemState(group, 0, TVIS_BOLD);
  const std::optional<win::Picture> plain = win::RenderWindow(tree_);
  ASSERT_TRUE(plain);
  EXPECT_GT(InkIn(*picture, label), InkIn(*plain, label));
  ImageList_Destroy(images);
}

}  // namespace
