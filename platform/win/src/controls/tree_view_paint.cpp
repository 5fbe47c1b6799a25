// The tree view's rows on the screen: their layout, hit tests, painting, and the mouse and keys.
#include <algorithm>
#include <cstring>
#include <utility>

#include "tree_view.h"

namespace win::views {
namespace {

// An odd side leaves a true centre pixel: 9 / 2 is 4, so PaintButton puts 4 pixels on either side
// of the centre.
constexpr int kButtonSide = 9;

COLORREF LineColour() { return GetSysColor(COLOR_BTNSHADOW); }

// The item after `node` in a walk of the whole tree, parents before their children.
TreeNode* NextInWalk(TreeNode* node, const TreeItems& items) {
  // Climbs from a childless node to the nearest ancestor, itself included, that has a next
  // sibling. With A holding A1 and A2, and B after A, the walk is A, A1, A2, B, then null once the
  // hidden root is reached. Collapsed items are walked too.
  if (node->firstChild) return node->firstChild;
  for (; !items.IsRoot(*node); node = node->parent)
    if (node->next) return node->next;
  return nullptr;
}

}  // namespace

// Places one item's row whose upper edge is at `top`; painting, hit tests and GetItemRect share
// it, so what is drawn and what is hit agree. At 2 levels and an indent of 19, `left` is 38 and
// the button cell spans 19 to 38.
TreeView::Row TreeView::LayOutRow(TreeNode& node, int top) {
  const int height = ItemHeight();
  const int levels = m_items.Depth(node) + ((Style() & TVS_LINESATROOT) ? 1 : 0);
  const int left = levels * m_indent;
  Row row{&node, RECT{0, top, std::max<LONG>(Client().right, 0), top + height}, levels, {}, {}};
  // Without indent cells both sides equal `left`, which makes the cell empty.
  row.button = RECT{levels > 0 ? left - m_indent : left, top, left, top + height};
  int stateWidth = 0;
  int iconWidth = 0;
  int unused = 0;
  // Only an item with a state image number gets room for one, so its icon and label start further
  // right than those of a sibling without it. The widths start at 0, so a size call that writes
  // nothing reserves no room.
  if (node.state & TVIS_STATEIMAGEMASK) ImageList_GetIconSize(m_stateImages, &stateWidth, &unused);
  ImageList_GetIconSize(m_normalImages, &iconWidth, &unused);
  const int labelLeft = left + stateWidth + iconWidth;
  row.boxes = LayOutBoxes(left, top, top + height, stateWidth, iconWidth, labelLeft + m_look.LabelWidth(node.text));
  return row;
}

// Rows above the top row come out negative: an item in row 3 while row 10 is at the top gives -7.
std::optional<int> TreeView::ScreenRow(const TreeNode& node) {
  if (!m_items.IsVisible(node)) return std::nullopt;
  TreeNode* top = Top();
  // Most questions are about rows on the screen: look there before counting from the first item.
  const int page = VisibleCount();
  // The walk includes row `page` itself, one past the count, before falling back to counting both
  // rows from the first item.
  int row = 0;
  for (const TreeNode* at = top; at && row <= page; at = m_items.NextVisible(*at), ++row)
    if (at == &node) return row;
  return m_items.RowOf(node) - m_items.RowOf(*top);
}

// Walks down from the top row and gives null when the visible items end first. It doesn't go
// upwards: a negative row yields the top item, so callers pass 0 or more.
TreeNode* TreeView::NodeAtScreenRow(int row) {
  TreeNode* node = Top();
  for (; node && row > 0; --row) node = m_items.NextVisible(*node);
  return node;
}

TVHITTESTINFO TreeView::HitTest(POINT point) {
  TVHITTESTINFO hit{point, 0, nullptr};
  const RECT client = Client();
  // A point outside the client area can get two flags, such as left and above, and names no item.
  // Returning here also keeps negative heights away from the row division below.
  if (point.x < client.left) hit.flags |= TVHT_TOLEFT;
  if (point.x >= client.right) hit.flags |= TVHT_TORIGHT;
  if (point.y < client.top) hit.flags |= TVHT_ABOVE;
  if (point.y >= client.bottom) hit.flags |= TVHT_BELOW;
  if (hit.flags) return hit;
  const int height = ItemHeight();
  TreeNode* node = NodeAtScreenRow(point.y / height);
  if (!node) {
    hit.flags = TVHT_NOWHERE;
    return hit;
  }
  // The division rounds down to the row's upper edge: with rows 16 high, y 37 is in row 2, which
  // starts at 32.
  const Row row = LayOutRow(*node, point.y / height * height);
  hit.hItem = node->handle;
  switch (PartAt(row.boxes, point.x)) {
    case ItemPart::Before: {
      // Only the last indent cell can hold a button, and only for an item with children; the cells
      // further left are plain indent. The whole cell counts, not just the small box drawn in it.
      const bool onButton = point.x >= row.button.left && (Style() & TVS_HASBUTTONS) && node->HasChildren();
      hit.flags = onButton ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
      break;
    }
    case ItemPart::StateIcon:
      hit.flags = TVHT_ONITEMSTATEICON;
      break;
    case ItemPart::Icon:
      hit.flags = TVHT_ONITEMICON;
      break;
    case ItemPart::Label:
      hit.flags = TVHT_ONITEMLABEL;
      break;
    case ItemPart::After:
      hit.flags = TVHT_ONITEMRIGHT;
      break;
  }
  return hit;
}

BOOL TreeView::GetItemRect(BOOL textOnly, RECT* rect) {
  if (!rect) return FALSE;
  // The item's handle comes in the first bytes of the rectangle.
  static_assert(sizeof(HTREEITEM) <= sizeof(RECT));
  // The handle has to be copied out before the result overwrites the same bytes.
  HTREEITEM handle = nullptr;
  std::memcpy(&handle, rect, sizeof(handle));
  TreeNode* node = m_items.Find(handle);
  const std::optional<int> row = node ? ScreenRow(*node) : std::nullopt;
  // Only an unknown handle or an item inside a collapsed parent fails. An item scrolled out of
  // view still gets a rectangle, above or below the client area.
  if (!row) return FALSE;
  const Row layout = LayOutRow(*node, *row * ItemHeight());
  *rect = textOnly ? layout.boxes.label : layout.bounds;
  return TRUE;
}

// The drop mark is tested first, so a drop target is shown as focused whether or not it is
// selected or the control has the focus.
Highlight TreeView::HighlightOf(const TreeNode& node) const {
  if (node.state & TVIS_DROPHILITED) return Highlight::Focused;
  // While something is a drop target, the selection is not shown.
  if (!(node.state & TVIS_SELECTED) || m_dropTarget) return Highlight::None;
  if (GetFocus() == Hwnd()) return Highlight::Focused;
  return (Style() & TVS_SHOWSELALWAYS) ? Highlight::Unfocused : Highlight::None;
}

// Both image numbers are packed into the state bits: the overlay in bits 8 to 11 and the state
// image in bits 12 to 15. A state of 0x2000 therefore gives state image 2 and overlay 0.
ItemFace TreeView::FaceOf(const TreeNode& node) const {
  ItemFace face;
  face.text = node.text;
  face.bold = (node.state & TVIS_BOLD) != 0;
  face.images = m_normalImages;
  face.image = (node.state & TVIS_SELECTED) ? node.selectedImage : node.image;
  face.overlay = (node.state & TVIS_OVERLAYMASK) >> 8;
  face.states = m_stateImages;
  face.stateImage = (node.state & TVIS_STATEIMAGEMASK) >> 12;
  face.highlight = HighlightOf(node);
  return face;
}

// Clears the whole area first, so the space below the last item needs no painting of its own. The
// loop stops at the first row starting at or below the bottom edge, so a partly visible last row
// is still painted.
void TreeView::Paint(HDC dc, const RECT& client) {
  FillBox(dc, client, m_look.Background());
  const int height = ItemHeight();
  int top = 0;
  for (TreeNode* node = Top(); node && top < client.bottom; node = m_items.NextVisible(*node), top += height)
    PaintRow(dc, LayOutRow(*node, top));
}

// The order is the stacking: the button covers the crossing of the lines in its cell, and the row
// highlight goes down before the icons and label. The highlight fills the full row only without
// lines, which it would otherwise paint over.
void TreeView::PaintRow(HDC dc, const Row& row) {
  const DWORD style = Style();
  if (style & TVS_HASLINES) PaintLines(dc, row);
  if ((style & TVS_HASBUTTONS) && row.levels > 0 && row.node->HasChildren()) PaintButton(dc, row);
  const ItemFace face = FaceOf(*row.node);
  if ((style & TVS_FULLROWSELECT) && !(style & TVS_HASLINES)) FillHighlight(dc, row.bounds, face.highlight);
  PaintItem(dc, m_look, row.boxes, face);
}

// Dotted lines: from the item's cell to its label, up to its parent or previous sibling, down to its next
// sibling, and through the cells of ancestors that have siblings below.
void TreeView::PaintLines(HDC dc, const Row& row) {
  if (row.levels == 0) return;
  const TreeNode& node = *row.node;
  const LONG top = row.bounds.top;
  const LONG bottom = row.bounds.bottom;
  const LONG middle = (top + bottom) / 2;
  // With an indent of 19 and the cell at 19 to 38, the vertical line runs at 19 + 9 = 28.
  const LONG centre = row.button.left + m_indent / 2;
  DrawDottedLine(dc, {centre, middle}, {row.button.right, middle}, LineColour());
  // The very first top-level item has nothing above it to connect to, so its line begins at the
  // middle.
  if (node.previous || !m_items.IsRoot(*node.parent)) DrawDottedLine(dc, {centre, top}, {centre, middle}, LineColour());
  if (node.next) DrawDottedLine(dc, {centre, middle}, {centre, bottom}, LineColour());
  // The item's own cell is levels - 1, so its parent's is levels - 2, and each step up the tree
  // moves one cell left. The loop ends at the hidden root or at the left edge, whichever comes
  // first, since TVS_LINESATROOT shifts the cells by one.
  int cell = row.levels - 2;
  for (const TreeNode* ancestor = node.parent; cell >= 0 && !m_items.IsRoot(*ancestor); ancestor = ancestor->parent) {
    const LONG x = cell * m_indent + m_indent / 2;
    if (ancestor->next) DrawDottedLine(dc, {x, top}, {x, bottom}, LineColour());
    --cell;
  }
}

// A small box in the middle of the item's cell with a minus, or a plus while collapsed.
void TreeView::PaintButton(HDC dc, const Row& row) {
  const LONG x = row.button.left + m_indent / 2;
  const LONG y = (row.bounds.top + row.bounds.bottom) / 2;
  const LONG half = kButtonSide / 2;
  // The right and bottom edges of a RECT lie outside it, hence the + 1: x - 4 to x + 5 is 9 pixels
  // wide. The second fill leaves a one-pixel frame.
  const RECT box{x - half, y - half, x + half + 1, y + half + 1};
  FillBox(dc, box, LineColour());
  FillBox(dc, RECT{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1}, GetSysColor(COLOR_WINDOW));
  const COLORREF ink = GetSysColor(COLOR_WINDOWTEXT);
  DrawLine(dc, {x - 2, y}, {x + 3, y}, ink);
  if (!row.node->IsExpanded()) DrawLine(dc, {x, y - 2}, {x, y + 3}, ink);
}

// A left press on a button toggles at once and returns before StartPress, so it isn't tracked as
// the start of a click or drag. Other presses only remember the item; OnClick or OnDragStart uses
// it later.
void TreeView::OnPress(PressTracker::Button button, WPARAM, POINT point) {
  const TVHITTESTINFO hit = HitTest(point);
  if (button == PressTracker::Button::Left && (hit.flags & TVHT_ONITEMBUTTON)) {
    Toggle(hit.hItem);
    return;
  }
  StartPress(button, point);
  // With full-row selection, a press beside the label or in the indent also counts as a press on
  // the item.
  const bool onRow = (Style() & TVS_FULLROWSELECT) && hit.hItem;
  m_pressedItem = (hit.flags & TVHT_ONITEM) || onRow ? hit.hItem : nullptr;
}

void TreeView::OnDragStart() {
  // Taking the handle out of the field ends the press for selection purposes. Live gives null if
  // the item was deleted since the press, and then no drag is reported.
  const TreeNode* node = Live(std::exchange(m_pressedItem, nullptr));
  if (!node || (Style() & TVS_DISABLEDRAGDROP)) return;
  const bool left = m_press.PressedButton() == PressTracker::Button::Left;
  NotifyTree(left ? TVN_BEGINDRAG : TVN_BEGINRDRAG, 0, nullptr, node, m_press.PressPoint());
}

// A right click is only reported and leaves the selection alone. After a left click, a nonzero
// answer from the parent keeps the selection as it was. The item is held as a handle because the
// parent may delete it while handling NM_CLICK.
LRESULT TreeView::OnClick(PressTracker::Button button) {
  const HTREEITEM item = std::exchange(m_pressedItem, nullptr);
  if (button == PressTracker::Button::Right) return NotifyParent(NM_RCLICK);
  // NM_CLICK comes before the selection changes, so its receiver still sees the previous one.
  const LRESULT answer = NotifyParent(NM_CLICK);
  if (answer == 0 && item) ChangeCaret(item, TVC_BYMOUSE);
  return answer;
}

// The second press on a button toggles again without an NM_DBLCLK. Elsewhere the parent hears
// first, and a nonzero answer stops the toggle.
void TreeView::OnDoubleClick(WPARAM, POINT point) {
  const TVHITTESTINFO hit = HitTest(point);
  if (hit.flags & TVHT_ONITEMBUTTON) {
    Toggle(hit.hItem);
    return;
  }
  if (NotifyParent(NM_DBLCLK) == 0 && (hit.flags & TVHT_ONITEM)) Toggle(hit.hItem);
}

void TreeView::OnKey(WPARAM key) {
  NMTVKEYDOWN record{};
  record.wVKey = static_cast<WORD>(key);
  NotifyParent(TVN_KEYDOWN, record.hdr);
  // Read after the notification, since the parent's handler may have moved the caret or deleted
  // its item.
  TreeNode* caret = m_caret;
  TreeNode* target = nullptr;
  switch (key) {
    case VK_UP:
      target = caret ? m_items.PreviousVisible(*caret) : nullptr;
      break;
    case VK_DOWN:
      // With no caret yet, Down starts at the top row on the screen, while Up does nothing.
      target = caret ? m_items.NextVisible(*caret) : Top();
      break;
    case VK_HOME:
      target = m_items.Root().firstChild;
      break;
    case VK_END:
      target = m_items.LastVisible();
      break;
    case VK_LEFT:
      // Collapses an expanded item, else goes up to the parent.
      if (caret && caret->IsExpanded() && caret->HasChildren()) {
        Toggle(caret->handle);
        return;
      }
      // A top-level item's parent is the hidden root, which must not become the caret.
      target = caret && !m_items.IsRoot(*caret->parent) ? caret->parent : nullptr;
      break;
    case VK_RIGHT:
      // Expands a collapsed item, else goes down to the first child.
      if (caret && !caret->IsExpanded() && caret->HasChildren()) {
        Toggle(caret->handle);
        return;
      }
      target = caret && caret->IsExpanded() ? caret->firstChild : nullptr;
      break;
    case VK_RETURN:
      NotifyParent(NM_RETURN);
      return;
    default:
      return;
  }
  if (target && ChangeCaret(target->handle, TVC_BYKEYBOARD)) EnsureVisible(target->handle);
}

bool TreeView::PerformUserAction(const UiStep& step, std::string* error) {
  return controls::PerformItemStep(Hwnd(), step, controls::kPointedItemSteps,
                                   [this](const UiItem& item) { return Locate(item); }, error);
}

// An index of 0 or more takes precedence over the text and counts visible rows only, with the
// range checked before stepping. A text search also reaches items in collapsed parents and passes
// over those being deleted.
TreeNode* TreeView::FindNamed(const UiItem& item) {
  TreeNode* first = m_items.Root().firstChild;
  if (item.index >= 0) return first && item.index < m_items.RowCount() ? m_items.StepVisible(first, item.index) : nullptr;
  for (TreeNode* node = first; node; node = NextInWalk(node, m_items))
    if (!node->dying && node->text == item.text) return node;
  return nullptr;
}

std::optional<controls::ItemSpot> TreeView::Locate(const UiItem& item) {
  const TreeNode* named = FindNamed(item);
  if (!named) return std::nullopt;
  const HTREEITEM handle = named->handle;
  // Expands collapsed ancestors and scrolls, so that the label has a place on the screen to point
  // at.
  EnsureVisible(handle);
  TreeNode* node = Live(handle);  // the parent hears of the expansions and may delete items
  const std::optional<int> row = node ? ScreenRow(*node) : std::nullopt;
  if (!row) return std::nullopt;
  const Row layout = LayOutRow(*node, *row * ItemHeight());
  controls::ItemSpot spot{layout.boxes.label, {}, false};
  // The box has a width only if the item shows a state image; otherwise the spot has no check box.
  // By the tree view's check box convention, state image 1 is unchecked and 2 is checked.
  if (layout.boxes.state.right > layout.boxes.state.left) {
    spot.checkBox = layout.boxes.state;
    spot.checked = (node->state & TVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2);
  }
  return spot;
}

}  // namespace win::views
