#include "item_actions.h"

#include <algorithm>

#include "win/input.h"

namespace win::controls {
namespace {

POINT CentreOf(const RECT& box) { return {(box.left + box.right) / 2, (box.top + box.bottom) / 2}; }

bool Delivered(bool delivered, std::string* error) {
  if (!delivered) *error = "the input reached no window";
  return delivered;
}

bool Tick(HWND control, const UiStep& step, const ItemSpot& spot, std::string* error) {
  if (!spot.checkBox) {
    *error = step.item.Describe() + " of control " + std::to_string(GetDlgCtrlID(control)) + " has no check box";
    return false;
  }
  if (spot.checked == (step.action == UiStep::Action::Check)) return true;
  return Delivered(ClickAt(control, CentreOf(*spot.checkBox)), error);
}

// Pressed on the item, moved just out of the drag rectangle towards the target (the drag begins there, still
// over the item), then to the target and let go: whoever took the drag sees the mouse over the target.
bool DragBetween(HWND control, const ItemSpot& from, const ItemSpot& to, std::string* error) {
  constexpr int kPastDragSlack = 3;
  const POINT start = CentreOf(from.box);
  const POINT end = CentreOf(to.box);
  const auto towards = [](LONG from, LONG to) { return from == to ? 0 : (to > from ? kPastDragSlack : -kPastDragSlack); };
  const POINT leaving{start.x + towards(start.x, end.x), start.y + towards(start.y, end.y)};
  const POINT path[] = {start, leaving, end};
  return Delivered(DragAlong(control, path), error);
}

}  // namespace

bool PerformItemStep(HWND control, const UiStep& step, std::span<const UiStep::Action> taken,
                     const ItemLocator& locate, std::string* error) {
  error->clear();
  if (step.item.IsNone() || std::find(taken.begin(), taken.end(), step.action) == taken.end()) return false;
  const auto spotOf = [&](const UiItem& item) {
    std::optional<ItemSpot> spot = locate(item);
    if (!spot) *error = "control " + std::to_string(GetDlgCtrlID(control)) + " has no " + item.Describe();
    return spot;
  };
  if (step.action == UiStep::Action::Drag) {
    // The item the drag starts from is found last, so it is in view even if bringing the target in moved it.
    const std::optional<ItemSpot> to = spotOf(step.target);
    const std::optional<ItemSpot> from = to ? spotOf(step.item) : std::nullopt;
    return from && DragBetween(control, *from, *to, error);
  }
  const std::optional<ItemSpot> spot = spotOf(step.item);
  if (!spot) return false;
  const POINT centre = CentreOf(spot->box);
  switch (step.action) {
    case UiStep::Action::Check:
    case UiStep::Action::Uncheck: return Tick(control, step, *spot, error);
    case UiStep::Action::RightClick: return Delivered(ClickAt(control, centre, MouseButton::Right), error);
    case UiStep::Action::DoubleClick: return Delivered(ClickAt(control, centre, MouseButton::Left, true), error);
    default: return Delivered(ClickAt(control, centre), error);
  }
}

std::optional<int> FindIndexedItem(const UiItem& item, int count, const std::function<std::string_view(int)>& textOf) {
  if (item.index >= 0) return item.index < count ? std::optional<int>(item.index) : std::nullopt;
  for (int index = 0; index < count; ++index)
    if (textOf(index) == item.text) return index;
  return std::nullopt;
}

}  // namespace win::controls
