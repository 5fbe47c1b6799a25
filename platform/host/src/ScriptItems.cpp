/*
 * Finds items in a window's controls by sending them messages, and clicks, drags or lists what it
 * finds. The control's window class picks the way: the Find functions give a tree handle or a list
 * row, the Box functions scroll that item into view and give its client rectangle, and SelectItem
 * and DragItem send mouse input to the rectangle's centre. An item with an index of 0 or more is
 * meant by number, otherwise by text. The messages carry pointers to local buffers, so the
 * controls must live in this process.
 */
#include "ScriptItems.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "ticklon/TicklonHtmlEditViewCtrl.h"
#include "win/combobox.h"
#include "win/input.h"
#include "win/listview.h"
#include "win/treeview.h"
#include "zylfc/ZylSelectList.h"

namespace zylhost {
namespace {

enum class ItemControl { Tree, List, Other };

// The class name must match exactly, so a control registered under a class name of its own counts
// as Other. If the name can't be read, the zeroed buffer stays empty and the answer is Other too.
ItemControl KindOf(HWND control) {
  char name[64] = {};
  GetClassNameA(control, name, sizeof name);
  if (std::strcmp(name, WC_TREEVIEW) == 0) return ItemControl::Tree;
  if (std::strcmp(name, WC_LISTVIEW) == 0) return ItemControl::List;
  return ItemControl::Other;
}

bool IsComboBox(HWND control) {
  char name[64] = {};
  GetClassNameA(control, name, sizeof name);
  return std::strcmp(name, WC_COMBOBOX) == 0;
}

// A combo box's entry by index, or by its text as CB_FINDSTRINGEXACT finds it.
bool ComboBoxShows(HWND combo, const win::UiItem& item) {
  // With three entries the indexes 0 to 2 pass. A failed count is CB_ERR, which is -1, so no index
  // passes then.
  if (item.index >= 0) return item.index < static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
  const auto text = reinterpret_cast<LPARAM>(item.text.c_str());
  // Starting at -1 searches from the first entry. The message compares whole entries but ignores
  // case, unlike the tree and list look-ups here, which compare exactly.
  return SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), text) != CB_ERR;
}

POINT CentreOf(const RECT& box) { return {(box.left + box.right) / 2, (box.top + box.bottom) / 2}; }

// Gives at most 259 characters, so an item with a longer label is compared and listed by its cut
// text. The buffer starts zeroed, so a failed message gives an empty string.
std::string TreeText(HWND tree, HTREEITEM item) {
  char text[260] = {};
  TVITEMA fields{};
  fields.mask = TVIF_TEXT | TVIF_HANDLE;
  fields.hItem = item;
  fields.pszText = text;
  fields.cchTextMax = sizeof text;
  SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&fields));
  return text;
}

HTREEITEM TreeNext(HWND tree, HTREEITEM item, UINT code) {
  return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
}

// The first item showing text in walk order (each item before its children), from first and its siblings on.
HTREEITEM FindInWalk(HWND tree, HTREEITEM first, const std::string& text) {
  for (HTREEITEM item = first; item; item = TreeNext(tree, item, TVGN_NEXT)) {
    if (TreeText(tree, item) == text) return item;
    // The children are searched before the next sibling, which makes the walk order. Nothing is
    // expanded here: collapsed children are found if the tree already holds them, but children
    // that are inserted on expansion are not.
    if (HTREEITEM below = FindInWalk(tree, TreeNext(tree, item, TVGN_CHILD), text)) return below;
  }
  return nullptr;
}

// The item at the path from the top, each item on the way expanded so that its children are there.
HTREEITEM FindByPath(HWND tree, const std::string& path) {
  HTREEITEM level = TreeNext(tree, nullptr, TVGN_ROOT);
  HTREEITEM found = nullptr;
  // For "A/B" the first round takes "A" and sets start to 2, and the second takes "B" and sets
  // start to 4, past the size of 3, which ends the loop. For "A/" start becomes 2, equal to the
  // size, so one more round looks for a child with an empty label.
  for (std::size_t start = 0; start <= path.size();) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    const std::string name = path.substr(start, slash - start);
    for (found = level; found && TreeText(tree, found) != name;) found = TreeNext(tree, found, TVGN_NEXT);
    if (!found) return nullptr;
    start = slash + 1;
    if (start > path.size()) break;
    // The tree's parent hears of the expansion before SendMessage returns, so children it inserts
    // then are there when the next line asks for the first one. The last item of the path is not
    // expanded, as the loop has ended by then.
    SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(found));
    level = TreeNext(tree, found, TVGN_CHILD);
  }
  return found;
}

// The tree item showing the text, or at the path; null when there is none (and for a row).
HTREEITEM FindTreeItem(HWND tree, const win::UiItem& item) {
  if (item.index >= 0) return nullptr;
  // Any slash makes the text a path, so an item whose own label holds a slash is not found by that
  // label.
  return item.text.find('/') != std::string::npos ? FindByPath(tree, item.text)
                                                  : FindInWalk(tree, TreeNext(tree, nullptr, TVGN_ROOT), item.text);
}

// The list's row of that number, or the first whose first column shows the text.
std::optional<int> FindListRow(HWND list, const win::UiItem& item) {
  const int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
  int row = item.index;
  // A given index skips the loop. Otherwise row stays -1 until the first match, which also ends
  // the loop, so later rows with the same text are not reached.
  for (int index = 0; row < 0 && index < count; ++index) {
    char text[260] = {};
    LVITEMA fields{};
    fields.pszText = text;
    fields.cchTextMax = sizeof text;
    SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&fields));
    if (item.text == text) row = index;
  }
  // Catches a text that no row shows, which leaves row at -1, and a given number past the end,
  // such as row 3 of three rows.
  if (row < 0 || row >= count) return std::nullopt;
  return row;
}

std::optional<RECT> TreeItemBox(HWND tree, const win::UiItem& item) {
  const HTREEITEM found = FindTreeItem(tree, item);
  if (!found) return std::nullopt;
  // Scrolling comes before the rectangle is asked for, because it moves the item and because an
  // item under a collapsed parent has no rectangle until the tree opens that parent.
  SendMessageA(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(found));
  RECT box{};
  // TVM_GETITEMRECT reads the item's handle from the start of the rectangle it is about to fill,
  // hence the copy of the handle's bytes. TRUE asks for the box of the label alone, so the centre
  // falls on the text and not on the empty rest of the line.
  std::memcpy(&box, &found, sizeof found);
  if (!SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&box))) return std::nullopt;
  return box;
}

std::optional<RECT> ListItemBox(HWND list, const win::UiItem& item) {
  const std::optional<int> row = FindListRow(list, item);
  if (!row) return std::nullopt;
  // FALSE means that a partly visible row is not enough: the list scrolls until the whole row is
  // in view.
  SendMessageA(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(*row), FALSE);
  RECT box{};
  // The message reads from left which part of the row is wanted, then overwrites the rectangle
  // with that part's box.
  box.left = LVIR_LABEL;
  if (!SendMessageA(list, LVM_GETITEMRECT, static_cast<WPARAM>(*row), reinterpret_cast<LPARAM>(&box)))
    return std::nullopt;
  return box;
}

// The item's rectangle in the control's client coordinates; nullopt when the control has no such item.
std::optional<RECT> ItemBox(HWND control, const win::UiItem& item) {
  switch (KindOf(control)) {
    case ItemControl::Tree: return TreeItemBox(control, item);
    case ItemControl::List: return ListItemBox(control, item);
    case ItemControl::Other: return std::nullopt;
  }
  return std::nullopt;
}

std::string NoItem(HWND control, const win::UiItem& item) {
  if (KindOf(control) == ItemControl::Other) return "control " + std::to_string(GetDlgCtrlID(control)) + " has no items";
  return "control " + std::to_string(GetDlgCtrlID(control)) + " has no " + item.Describe();
}

// The target's centre in the control's client coordinates: an item of the control, else of another tree or
// list under the same top-level window.
std::optional<POINT> TargetPoint(HWND control, const win::UiItem& target) {
  // The control itself has precedence; other windows are searched only when it lacks the item.
  if (const std::optional<RECT> box = ItemBox(control, target)) return CentreOf(*box);
  struct Search {
    HWND control;
    const win::UiItem* target;
    std::optional<POINT> screen;
  } search{control, &target, std::nullopt};
  EnumChildWindows(
      GetAncestor(control, GA_ROOT),
      [](HWND child, LPARAM param) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(param);
        // TRUE goes on to the next window. The control is passed over because it was searched
        // above.
        if (child == s.control || KindOf(child) == ItemControl::Other) return TRUE;
        const std::optional<RECT> box = ItemBox(child, *s.target);
        if (!box) return TRUE;
        POINT centre = CentreOf(*box);
        // The centre is in the child's own coordinates, so it goes through screen coordinates to
        // reach the control's. With the child's client area at screen (300,100) and the control's
        // at (100,100), (10,20) becomes (310,120) and then (210,20). The result may lie outside
        // the control, even at negative coordinates.
        ClientToScreen(child, &centre);
        s.screen = centre;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  if (!search.screen) return std::nullopt;
  POINT point = *search.screen;
  ScreenToClient(control, &point);
  return point;
}

std::string ListRowText(HWND list, int row, int columns) {
  std::string line;
  // At least one column is read, so a list without column headers still gives its row labels.
  for (int column = 0; column < std::max(columns, 1); ++column) {
    char text[260] = {};
    LVITEMA fields{};
    fields.iSubItem = column;
    fields.pszText = text;
    fields.cchTextMax = sizeof text;
    SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&fields));
    line += (column > 0 ? "\t" : "") + std::string(text);
  }
  return line;
}

// Counts by asking for column 0, 1, 2 and so on until the list refuses one; a list without columns
// gives 0.
int ListColumns(HWND list) {
  int columns = 0;
  LVCOLUMNA column{};
  column.mask = LVCF_WIDTH;
  while (SendMessageA(list, LVM_GETCOLUMNA, static_cast<WPARAM>(columns), reinterpret_cast<LPARAM>(&column))) ++columns;
  return columns;
}

void AddTreeTexts(HWND tree, HTREEITEM first, std::vector<std::string>& texts) {
  for (HTREEITEM item = first; item; item = TreeNext(tree, item, TVGN_NEXT)) {
    texts.push_back(TreeText(tree, item));
    AddTreeTexts(tree, TreeNext(tree, item, TVGN_CHILD), texts);
  }
}

// The items of one control as ShownTexts lists them, after its caption.
void AddItemTexts(HWND control, std::vector<std::string>& texts) {
  switch (KindOf(control)) {
    case ItemControl::Tree: AddTreeTexts(control, TreeNext(control, nullptr, TVGN_ROOT), texts); return;
    case ItemControl::List: {
      const int rows = static_cast<int>(SendMessageA(control, LVM_GETITEMCOUNT, 0, 0));
      const int columns = ListColumns(control);
      for (int row = 0; row < rows; ++row) texts.push_back(ListRowText(control, row, columns));
      return;
    }
    case ItemControl::Other: break;
  }
  // A page view's body as its markup (an editor's: what the user wrote).
  CWnd* object = CWnd::FromHandlePermanent(control);
  // FromHandlePermanent gives null for a window that has no CWnd object attached, and a
  // dynamic_cast of null is null, so such a window falls through to the combo box test, which
  // needs just the handle.
  if (auto* editor = dynamic_cast<CTicklonHtmlEditViewCtrl*>(object)) {
    texts.push_back(editor->GetHtmlStr().GetString());
  } else if (auto* page = dynamic_cast<CTicklonHtmlViewCtrl*>(object)) {
    texts.push_back(page->GetHtmlStr().GetString());
  } else if (IsComboBox(control)) {
    const int entries = static_cast<int>(SendMessageA(control, CB_GETCOUNT, 0, 0));
    for (int entry = 0; entry < entries; ++entry) {
      char text[260] = {};
      SendMessageA(control, CB_GETLBTEXT, static_cast<WPARAM>(entry), reinterpret_cast<LPARAM>(text));
      texts.push_back(text);
    }
  } else if (auto* selectList = dynamic_cast<CZylSelectList*>(object)) {
    for (int line = 0; line < selectList->GetItemCount(); ++line) {
      std::string text;
      for (int col = 0; col < selectList->GetDisplayColumnCount(); ++col)
        text += (col > 0 ? "\t" : "") + selectList->GetCellText(col, line);
      texts.push_back(text);
    }
  }
}

// A window is shown when it and every parent up to the top-level window are visible.
bool IsShown(HWND window, HWND top) {
  // The top window is checked as well, and then the walk ends; whatever lies above it is not
  // asked.
  for (HWND at = window; at; at = at == top ? nullptr : GetParent(at))
    if (!IsWindowVisible(at)) return false;
  return true;
}

void AddWindowTexts(HWND window, std::vector<std::string>& texts) {
  // The reported length leaves out the terminator, so "Open" needs a buffer of 5. The second call
  // returns the count really copied, 4, and the resize drops the terminator and any surplus. An
  // empty caption adds no entry.
  std::string caption(static_cast<std::size_t>(GetWindowTextLengthA(window)) + 1, '\0');
  caption.resize(static_cast<std::size_t>(GetWindowTextA(window, caption.data(), static_cast<int>(caption.size()))));
  if (!caption.empty()) texts.push_back(caption);
  AddItemTexts(window, texts);
}

// The system's stock cursors are shared, so loading one again gives the same handle and comparing
// handles is enough.
std::string CursorName(HCURSOR cursor) {
  if (cursor == LoadCursor(nullptr, IDC_ARROW)) return "arrow";
  if (cursor == LoadCursor(nullptr, IDC_NO)) return "no-drop";
  return "another cursor";
}

}  // namespace

std::vector<std::string> ShownTexts(HWND window) {
  std::vector<std::string> texts;
  if (!IsWindowVisible(window)) return texts;
  AddWindowTexts(window, texts);
  struct Walk {
    HWND top;
    std::vector<std::string>* texts;
  } walk{window, &texts};
  // The enumeration reaches descendants at every depth, also those below a hidden window, which is
  // why IsShown checks the whole chain of parents. The callback returns TRUE for a hidden child
  // too, since FALSE would stop the walk and lose the windows after it.
  EnumChildWindows(
      window,
      [](HWND child, LPARAM param) -> BOOL {
        auto& w = *reinterpret_cast<Walk*>(param);
        if (IsShown(child, w.top)) AddWindowTexts(child, *w.texts);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&walk));
  return texts;
}

std::string ItemName(const win::UiItem& item) {
  return item.index >= 0 ? "row " + std::to_string(item.index) : "\"" + item.text + "\"";
}

bool ShowsItem(HWND control, const win::UiItem& item) {
  switch (KindOf(control)) {
    case ItemControl::Tree: return FindTreeItem(control, item) != nullptr;
    case ItemControl::List: return FindListRow(control, item).has_value();
    case ItemControl::Other: break;
  }
  if (IsComboBox(control)) return ComboBoxShows(control, item);
  auto* selectList = dynamic_cast<CZylSelectList*>(CWnd::FromHandlePermanent(control));
  // A window that is no select list gives a null pointer here and so answers false, like a missing
  // line.
  return selectList && selectList->FindLineNamed(item) >= 0;
}

std::string SelectItem(HWND control, const win::UiItem& item) {
  const std::optional<RECT> box = ItemBox(control, item);
  if (!box) return NoItem(control, item);
  return win::ClickAt(control, CentreOf(*box)) ? std::string() : "the click reached no window";
}

DragOutcome DragItem(HWND control, const win::UiItem& item, const win::UiItem& target, bool ctrl) {
  // The target is found first, so the dragged item is in view even if bringing the target in moved it.
  const std::optional<POINT> end = TargetPoint(control, target);
  if (!end) return {"no tree or list of the window has " + target.Describe(), ""};
  const std::optional<RECT> from = ItemBox(control, item);
  if (!from) return {NoItem(control, item), ""};
  constexpr int kPastDragSlack = 3;
  const POINT start = CentreOf(*from);
  // Moves 3 pixels towards the end on each axis where the two differ. From (50,40) to (20,40) the
  // middle point is (47,40), so the drag starts beside the item and the pointer then goes on to
  // the target.
  const auto towards = [](LONG a, LONG b) { return a == b ? 0 : (b > a ? kPastDragSlack : -kPastDragSlack); };
  const POINT path[] = {start, {start.x + towards(start.x, end->x), start.y + towards(start.y, end->y)}, *end};
  HCURSOR cursor = nullptr;
  if (!win::DragAlong(control, path, win::MouseButton::Left, ctrl ? win::kControl : win::kNoModifier, &cursor))
    return {"the drag reached no window", ""};
  return {"", CursorName(cursor)};
}

}  // namespace zylhost
