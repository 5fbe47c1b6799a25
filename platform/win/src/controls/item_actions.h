// Inside the controls: the UI driver's steps on the items of a control (rows, tree items, entries, tabs),
// carried out as a user's hand does them.  The control finds the item a step names and brings it into view;
// the click, double click or drag then lands on the item's rectangle through win/input.h, so the control and
// its parent go through everything a real click makes them do.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>

#include "win/uidriver.h"

namespace win::controls {

// Where an item lies, in the control's client coordinates.
struct ItemSpot {
  RECT box{};                    // where a click on the item lands: its centre
  std::optional<RECT> checkBox;  // its check box, when it shows one
  bool checked = false;
};

// Finds the item a step names and brings it into view (scrolled to, a drop-down list dropped); nullopt when
// the control has no such item, and then it changes nothing.
using ItemLocator = std::function<std::optional<ItemSpot>(const UiItem& item)>;

// The steps a control takes on items where the mouse points at them (tree and list views).
inline constexpr UiStep::Action kPointedItemSteps[] = {
    UiStep::Action::Click, UiStep::Action::DoubleClick, UiStep::Action::RightClick, UiStep::Action::Select,
    UiStep::Action::Check, UiStep::Action::Uncheck,    UiStep::Action::Drag};

// What a win::UserActionTarget of a control with items answers: carries out a step on an item when the step
// names one and is among `taken`.  Steps that name no item, or that the control does not take, are left to the
// driver's plain handling (false with an empty *error).
bool PerformItemStep(HWND control, const UiStep& step, std::span<const UiStep::Action> taken,
                     const ItemLocator& locate, std::string* error);

// The item of `count` that a step names: its index, or the first whose text (`textOf`) is the name exactly.
std::optional<int> FindIndexedItem(const UiItem& item, int count, const std::function<std::string_view(int)>& textOf);

}  // namespace win::controls
