// The UI driver's steps on the items of controls: list and tree views, list and combo boxes, tab strips.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "win/combobox.h"
#include "win/control.h"
#include "win/listbox.h"
#include "win/listview.h"
#include "win/modal.h"
#include "win/msgbox.h"
#include "win/tabctrl.h"
#include "win/treeview.h"
#include "win/uidriver.h"

namespace {

using win::UiItem;
namespace ui = win::ui;

// The id ties a script to its window: Run hands the same number to ExpectDialog and to
// OnModalShown.
constexpr UINT kDialog = 3101;
constexpr int kControl = 100;

// What the dialog heard: a notification (WM_NOTIFY or WM_COMMAND) with the item it concerned, or the mouse
// while the dialog held the capture, with the tree item under it.
struct Heard {
  // For WM_COMMAND this is the high word of wParam, for WM_NOTIFY the header's code, and for the
  // mouse the message itself, so that one vector keeps all three kinds in the order they came.
  UINT code;
  // A tree item's text, or "row: old to new" for a check box; empty for WM_COMMAND and for
  // notifications that HearNotice does not look into.
  std::string item;
  bool operator==(const Heard&) const = default;
};
// Google Test finds this by argument-dependent lookup and uses it in failure messages. Codes print
// as unsigned numbers, so NM_CLICK, which is 0 minus 2, shows as 4294967294.
void PrintTo(const Heard& heard, std::ostream* out) { *out << "{" << heard.code << ", " << heard.item << "}"; }

constexpr UINT kMouseUpHeard = WM_LBUTTONUP;
constexpr UINT kMouseMoveHeard = WM_MOUSEMOVE;

std::string TreeText(HWND tree, HTREEITEM item) {
  char text[64] = "";
  TVITEMA fields{};
  fields.mask = TVIF_TEXT;
  fields.hItem = item;
  fields.pszText = text;
  fields.cchTextMax = sizeof text;
  // A null item, which a hit test that misses leaves behind, gives an empty string without a
  // message being sent. The result is a std::string, so it outlives the local buffer.
  return item && SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&fields)) ? text : "";
}

// The tree item at a point of a window.
std::string TreeItemAt(HWND tree, HWND window, POINT point) {
  // A null `window` means that the point is in screen coordinates. The point is a copy, so the
  // caller's stays as it was.
  MapWindowPoints(window, tree, &point, 1);
  TVHITTESTINFO hit{point, 0, nullptr};
  SendMessageA(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
  return TreeText(tree, hit.hItem);
}

// The tree's click notifications carry a bare NMHDR without an item, so the item is looked up at
// the cursor. A click test therefore passes only if the step also left the cursor over the item.
std::string TreeItemUnderCursor(HWND tree) {
  POINT cursor{};
  GetCursorPos(&cursor);
  return TreeItemAt(tree, nullptr, cursor);
}

// A top-level window that stands for a dialog: it holds one control with id kControl, writes down what it
// hears, and takes the capture when a tree drag begins, as a window that moves tree items does.
// A control of the dialog: its class and style, and what it is filled with.
struct ControlKind {
  LPCSTR className;
  DWORD style;
  // Runs from ItemDialog's constructor once the control exists. It is a plain function pointer, so
  // a lambda given here must not capture.
  void (*fill)(HWND control);
};

// The window procedure finds its object through GWLP_USERDATA, which holds a raw `this`. The
// object must therefore stay where it is, hence no copies, and the window must not outlive it.
// Construction creates and fills the control; Run then plays the steps, and the tests read `heard`
// afterwards.
class ItemDialog {
 public:
  explicit ItemDialog(const ControlKind& kind) {
    // A class name can be registered once per process, while the tests make many dialogs, so the
    // static keeps the first call's result for the later ones.
    static const bool registered = [] {
      const WNDCLASS windowClass{0, &Procedure, "DriverItemsDialog"};
      return RegisterClassA(&windowClass) != FALSE;
    }();
    EXPECT_TRUE(registered);
    m_hwnd = CreateWindowExA(0, "DriverItemsDialog", "items", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, 0,
                             nullptr);
    // Messages sent during the creation above find no object yet and go straight to
    // DefWindowProcA. From here on the window records what it hears.
    SetWindowLongPtrA(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    control = CreateWindowExA(0, kind.className, "", WS_CHILD | WS_VISIBLE | kind.style, 10, 10, 300, 200, m_hwnd,
                              kControl, nullptr);
    kind.fill(control);
    // Filling the control may notify the parent too, for instance when new rows get their first
    // state image. Only what the steps cause should be left for the tests.
    heard.clear();
  }
  // Controls can still notify their parent while being destroyed; the members are alive until this
  // body ends, so recording such a notice does no harm.
  ~ItemDialog() { DestroyWindow(m_hwnd); }
  ItemDialog(const ItemDialog&) = delete;
  ItemDialog& operator=(const ItemDialog&) = delete;

  // Runs the dialog modal through the driver with the steps; answers the driver's errors.
  std::vector<std::string> Run(std::vector<win::UiStep> steps) {
    win::UiDriver& driver = win::UiDriver::Instance();
    // The driver is one shared instance, so scripts and errors of an earlier case would otherwise
    // show up in this run.
    driver.Reset();
    // The script has to be queued before OnModalShown announces the window under the same id.
    driver.ExpectDialog(kDialog, std::move(steps));
    win::ModalLoop loop(m_hwnd, nullptr);
    // The window has no OK or Cancel button and its procedure does not end the loop, so this
    // handler is the class's own way out of loop.Run().
    loop.SetCancel([&loop] { loop.End(IDCANCEL); });
    driver.OnModalShown(m_hwnd, kDialog);
    loop.Run();
    // The errors are taken into a vector of their own before Reset clears the driver for the next
    // case.
    std::vector<std::string> errors = driver.Finish();
    driver.Reset();
    return errors;
  }

  // Keeps the order of arrival and drops the other codes, so that a test need not list notices it
  // does not care about, such as focus changes.
  std::vector<Heard> HeardOf(std::initializer_list<UINT> codes) const {
    std::vector<Heard> found;
    for (const Heard& one : heard)
      if (std::find(codes.begin(), codes.end(), one.code) != codes.end()) found.push_back(one);
    return found;
  }

  HWND control = nullptr;
  std::vector<Heard> heard;

 private:
  static LRESULT Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* dialog = reinterpret_cast<ItemDialog*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (dialog) dialog->Hear(message, wParam, lParam);
    // Hearing only records; the answer is still the default one. For WM_NOTIFY that is 0, which
    // lets a tab strip go on from TCN_SELCHANGING to TCN_SELCHANGE.
    return DefWindowProcA(hwnd, message, wParam, lParam);
  }

  void Hear(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      // The structure belongs to the sender and is good only during the message, so its texts are
      // read out at once.
      case WM_NOTIFY: return HearNotice(*reinterpret_cast<const NMHDR*>(lParam));
      case WM_COMMAND: heard.push_back({HIWORD(wParam), {}}); return;
      case WM_MOUSEMOVE:
      case WM_LBUTTONUP:
        // Mouse messages count only between TVN_BEGINDRAG, where HearNotice takes the capture, and
        // the button's release.
        if (GetCapture() != m_hwnd) return;
        // The point is in the dialog's client area and TreeItemAt converts it: with the control at
        // (10, 10), a point (30, 25) here is (20, 15) in the tree.
        heard.push_back({message, TreeItemAt(control, m_hwnd, POINT{LOWORD(lParam), HIWORD(lParam)})});
        // Released after the entry is written; later mouse messages then fail the capture check
        // above and are not heard.
        if (message == WM_LBUTTONUP) ReleaseCapture();
        return;
      default: return;
    }
  }

  void HearNotice(const NMHDR& header) {
    // Both references view the same memory, since each structure begins with an NMHDR. The code
    // decides which one may be read: `tree` only under the TVN_ codes, `list` only under
    // LVN_ITEMCHANGED.
    const auto& tree = reinterpret_cast<const NMTREEVIEWA&>(header);
    const auto& list = reinterpret_cast<const NMLISTVIEW&>(header);
    switch (header.code) {
      case NM_CLICK:
      case NM_RCLICK:
      case NM_DBLCLK: heard.push_back({header.code, TreeItemUnderCursor(control)}); return;
      case TVN_BEGINDRAG:
        // Without the capture the moves and the release would go to the window under the cursor,
        // and the WM_MOUSEMOVE branch of Hear would ignore any that came here.
        SetCapture(m_hwnd);
        [[fallthrough]];
      case TVN_SELCHANGEDA:
      case TVN_ITEMEXPANDEDA: heard.push_back({header.code, TreeText(control, tree.itemNew.hItem)}); return;
      case LVN_ITEMCHANGED: {
        // The state image's index sits in bits 12 to 15; for check boxes 1 is unticked and 2 is
        // ticked. A change of row 2 from 0x1000 to 0x2000 is written as "2: 1 to 2".
        const UINT was = list.uOldState & LVIS_STATEIMAGEMASK;
        const UINT now = list.uNewState & LVIS_STATEIMAGEMASK;
        // Selection and focus raise LVN_ITEMCHANGED as well but leave the state image alone.
        // Dropping them leaves one entry for each real tick or untick.
        if (was != now)
          heard.push_back({header.code, std::to_string(list.iItem) + ": " + std::to_string(was >> 12) + " to " +
                                            std::to_string(now >> 12)});
        return;
      }
      default: heard.push_back({header.code, {}}); return;
    }
  }

  HWND m_hwnd = nullptr;
};

// Fills a tree: "Friends" with "Bob" and "Carol" (collapsed), then "Work" with "Dave".
void FillTree(HWND tree) {
  // TVI_LAST keeps the order of the calls, and the returned handle serves as the parent of the
  // next level.
  const auto add = [tree](LPCSTR text, HTREEITEM parent) {
    TVINSERTSTRUCTA insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = const_cast<LPSTR>(text);
    return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
  };
  const HTREEITEM friends = add("Friends", TVI_ROOT);
  add("Bob", friends);
  add("Carol", friends);
  // The inner call runs first, so "Work" exists before "Dave" is put under it. With both groups
  // collapsed the visible rows are 0 "Friends" and 1 "Work", which is why the tests find Work at
  // Row(1) and nothing at Row(2).
  add("Dave", add("Work", TVI_ROOT));
}

// A report list with a column and rows "row 0" to "row 4"; `extended` its extended style.
void FillReportList(HWND list, DWORD extended) {
  // The first argument is the mask of the bits to change. For the plain list both are 0 and
  // nothing is set. The style comes before the rows so that they are inserted into a list that
  // already has check boxes.
  SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, extended, extended);
  LVCOLUMNA column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.cx = 200;
  column.pszText = const_cast<LPSTR>("name");
  SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
  for (int row = 0; row < 5; ++row) {
    // A std::string rather than a literal, because pszText wants a writable pointer; it has to
    // live until the insert message returns.
    std::string text = "row " + std::to_string(row);
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.pszText = text.data();
    SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
  }
}

void FillStrings(HWND control, UINT addMessage) {
  // The combo and list boxes below lack the sorting styles, so the entries keep this order: Red 0,
  // Green 1, Blue 2. The expected selections rely on it.
  for (LPCSTR text : {"Red", "Green", "Blue"}) SendMessageA(control, addMessage, 0, reinterpret_cast<LPARAM>(text));
}
void FillComboBox(HWND combo) { FillStrings(combo, CB_ADDSTRING); }

void FillTabs(HWND tabs) {
  int index = 0;
  for (LPCSTR text : {"General", "Sounds", "Privacy"}) {
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<LPSTR>(text);
    SendMessageA(tabs, TCM_INSERTITEMA, index++, reinterpret_cast<LPARAM>(&item));
  }
}

const ControlKind kTree{"SysTreeView32", TVS_HASBUTTONS | TVS_LINESATROOT, FillTree};
const ControlKind kCheckBoxList{"SysListView32", LVS_REPORT, [](HWND list) { FillReportList(list, LVS_EX_CHECKBOXES); }};
const ControlKind kPlainList{"SysListView32", LVS_REPORT, [](HWND list) { FillReportList(list, 0); }};
const ControlKind kDropList{"ComboBox", CBS_DROPDOWNLIST, FillComboBox};
const ControlKind kDropDown{"ComboBox", CBS_DROPDOWN, FillComboBox};
const ControlKind kSimpleCombo{"ComboBox", CBS_SIMPLE, FillComboBox};
// A list box tells its parent about selections and double clicks only with LBS_NOTIFY.
const ControlKind kListBox{"ListBox", LBS_NOTIFY, [](HWND list) { FillStrings(list, LB_ADDSTRING); }};
const ControlKind kTabs{"SysTabControl32", 0, FillTabs};

// Each case gets a fresh list whose rows all start unticked, at state image 1. Checking row 1
// twice gives one "1: 1 to 2", because the second step finds the row ticked already and must not
// toggle it back.
TEST(DriverItems, CheckBoxStepsOnAReportListClickTheRowsCheckBoxes) {
  const struct {
    const char* name;
    std::vector<win::UiStep> steps;
    std::vector<Heard> changes;
  } cases[] = {
      {"tick rows 2 and 3",
       {ui::Check(kControl, UiItem::Row(2)), ui::Check(kControl, UiItem::Row(3))},
       {{LVN_ITEMCHANGED, "2: 1 to 2"}, {LVN_ITEMCHANGED, "3: 1 to 2"}}},
      {"a row named by its text", {ui::Check(kControl, UiItem::Named("row 4"))}, {{LVN_ITEMCHANGED, "4: 1 to 2"}}},
      {"ticking a ticked row changes nothing",
       {ui::Check(kControl, UiItem::Row(1)), ui::Check(kControl, UiItem::Row(1))},
       {{LVN_ITEMCHANGED, "1: 1 to 2"}}},
      {"unticking an unticked row changes nothing", {ui::Uncheck(kControl, UiItem::Row(1))}, {}},
      {"unticking a ticked row",
       {ui::Check(kControl, UiItem::Row(0)), ui::Uncheck(kControl, UiItem::Row(0))},
       {{LVN_ITEMCHANGED, "0: 1 to 2"}, {LVN_ITEMCHANGED, "0: 2 to 1"}}},
  };
  for (const auto& c : cases) {
    ItemDialog dialog(kCheckBoxList);
    EXPECT_EQ(dialog.Run(c.steps), std::vector<std::string>{}) << c.name;
    EXPECT_EQ(dialog.HeardOf({LVN_ITEMCHANGED}), c.changes) << c.name;
  }
}

// The order of the notices matters as much as the item. "Carol" starts in a collapsed group and
// has no place to click, so the expansion of "Friends" comes first and "Friends" itself is neither
// clicked nor selected. The right click selects nothing.
TEST(DriverItems, ClicksOnTreeItemsLandOnTheNamedItem) {
  const struct {
    const char* name;
    win::UiStep step;
    std::vector<Heard> heard;
  } cases[] = {
      {"a right click by name", ui::RightClick(kControl, UiItem::Named("Work")), {{NM_RCLICK, "Work"}}},
      {"a double click expands",
       ui::DoubleClick(kControl, UiItem::Named("Friends")),
       {{NM_CLICK, "Friends"}, {TVN_SELCHANGEDA, "Friends"}, {NM_DBLCLK, "Friends"}, {TVN_ITEMEXPANDEDA, "Friends"}}},
      {"a click by visible row", ui::Click(kControl, UiItem::Row(1)), {{NM_CLICK, "Work"}, {TVN_SELCHANGEDA, "Work"}}},
      {"an item in a collapsed group is brought into view",
       ui::Select(kControl, UiItem::Named("Carol")),
       {{TVN_ITEMEXPANDEDA, "Friends"}, {NM_CLICK, "Carol"}, {TVN_SELCHANGEDA, "Carol"}}},
  };
  for (const auto& c : cases) {
    ItemDialog dialog(kTree);
    EXPECT_EQ(dialog.Run({c.step}), std::vector<std::string>{}) << c.name;
    EXPECT_EQ(dialog.HeardOf({NM_CLICK, NM_RCLICK, NM_DBLCLK, TVN_SELCHANGEDA, TVN_ITEMEXPANDEDA}), c.heard) << c.name;
  }
}

// TVN_BEGINDRAG makes the dialog take the capture, and only then can it hear the move and the
// release. "Dave" begins in a collapsed group; the expansion this needs is left out by the filter.
TEST(DriverItems, ADragBetweenTreeItemsEndsOverTheTarget) {
  ItemDialog dialog(kTree);
  EXPECT_EQ(dialog.Run({ui::Drag(kControl, UiItem::Named("Dave"), UiItem::Named("Friends"))}),
            std::vector<std::string>{});
  EXPECT_EQ(dialog.HeardOf({TVN_BEGINDRAG, kMouseMoveHeard, kMouseUpHeard}),
            (std::vector<Heard>{{TVN_BEGINDRAG, "Dave"}, {kMouseMoveHeard, "Friends"}, {kMouseUpHeard, "Friends"}}));
}

TEST(DriverItems, EntriesAndTabsAreChosenAsAUserChoosesThem) {
  const struct {
    const char* name;
    // A reference is enough, since the kinds are constants at namespace scope and outlive the
    // table.
    const ControlKind& kind;
    win::UiStep step;
    std::vector<UINT> heard;
    UINT selectionQuery;
    LRESULT selection;
  } cases[] = {
      {"a drop-down list entry by text", kDropList, ui::Select(kControl, UiItem::Named("Blue")),
       {CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}, CB_GETCURSEL, 2},
      {"a drop-down combo box entry by row", kDropDown, ui::Click(kControl, UiItem::Row(1)),
       {CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}, CB_GETCURSEL, 1},
      {"a simple combo box entry, case ignored", kSimpleCombo, ui::Select(kControl, UiItem::Named("green")),
       {CBN_SELCHANGE}, CB_GETCURSEL, 1},
      {"a list box entry by text", kListBox, ui::Select(kControl, UiItem::Named("Green")), {LBN_SELCHANGE},
       LB_GETCURSEL, 1},
      {"a double click on a list box entry", kListBox, ui::DoubleClick(kControl, UiItem::Row(2)),
       {LBN_SELCHANGE, LBN_DBLCLK}, LB_GETCURSEL, 2},
      {"a tab by text", kTabs, ui::Select(kControl, UiItem::Named("Privacy")), {TCN_SELCHANGING, TCN_SELCHANGE},
       TCM_GETCURSEL, 2},
  };
  for (const auto& c : cases) {
    ItemDialog dialog(c.kind);
    EXPECT_EQ(dialog.Run({c.step}), std::vector<std::string>{}) << c.name;
    std::vector<UINT> codes;
    // Focus notices are dropped because they tell about the focus and not about the choice; all
    // other codes must match in number and order.
    for (const Heard& one : dialog.heard)
      if (one.code != NM_SETFOCUS && one.code != CBN_SETFOCUS && one.code != LBN_SETFOCUS) codes.push_back(one.code);
    EXPECT_EQ(codes, c.heard) << c.name;
    // The three queries take no arguments and answer an index counted from 0, so one call fits
    // combo box, list box and tab strip.
    EXPECT_EQ(SendMessageA(dialog.control, c.selectionQuery, 0, 0), c.selection) << c.name;
  }
}

TEST(DriverItems, AStepOnAMissingItemFailsWithAnErrorNamingTheControlAndItem) {
  const struct {
    const char* name;
    const ControlKind& kind;
    win::UiStep step;
    std::string error;
  } cases[] = {
      {"a tree item by name", kTree, ui::RightClick(kControl, UiItem::Named("Zoe")), "control 100 has no \"Zoe\""},
      {"a tree row past the visible ones", kTree, ui::Click(kControl, UiItem::Row(2)), "control 100 has no row 2"},
      {"a drag onto a missing item", kTree, ui::Drag(kControl, UiItem::Named("Work"), UiItem::Named("Zoe")),
       "control 100 has no \"Zoe\""},
      {"a list row", kCheckBoxList, ui::Check(kControl, UiItem::Row(5)), "control 100 has no row 5"},
      {"a check box on a list without them", kPlainList, ui::Check(kControl, UiItem::Row(1)),
       "row 1 of control 100 has no check box"},
      {"a combo box entry", kDropList, ui::Select(kControl, UiItem::Named("Mauve")), "control 100 has no \"Mauve\""},
      {"a tab", kTabs, ui::Select(kControl, UiItem::Row(3)), "control 100 has no row 3"},
      {"a step the control does not take", kTabs, ui::Drag(kControl, UiItem::Row(0), UiItem::Row(1)),
       "it does not carry out this step"},
  };
  for (const auto& c : cases) {
    ItemDialog dialog(c.kind);
    // The window has no button with the id IDOK, so a press would be a second failure. Exactly one
    // error therefore shows that the steps after a failed one add none.
    const std::vector<std::string> errors = dialog.Run({c.step, ui::Press(IDOK)});
    ASSERT_EQ(errors.size(), 1u) << c.name;
    EXPECT_NE(errors[0].find(c.error), std::string::npos) << c.name << ": " << errors[0];
  }
}

}  // namespace
