// The window list that "StartPage" hands out with code 10: every view of the host's registry that the user
// may open from the workbench, as entries of core/StudioRecords.h (WindowListEntry), ended by a zero entry.
// Views without an id (or with id 1000), without a name, and those the fixed exclusion table
// leaves out in the running edition are not listed.
//
// Plain functions; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/StudioRecords.h"
#include "win/types.h"

namespace dawnpad {

// A view as the host's registry lists it.
struct RegisteredView {
  int id = 0;
  std::string name;
  std::string alias;              // "" when the view has none
  std::uint32_t secondValue = 0;  // the value the host keeps after the view id
};

// Whether the exclusion table leaves the view out in the OEM edition (0: the maker's own editions, where every
// row applies).
bool IsExcludedFromWindowList(int viewId, std::string_view name, int oemEdition);

// The caption of a view's entry: "<alias, or the name without one>(窗口)".
std::string WindowListCaption(const RegisteredView& view);

// The list's bytes: an entry for each listed view in the registry's order, then one zero entry.
std::vector<BYTE> BuildWindowList(const std::vector<RegisteredView>& views, int oemEdition);

// Puts the bytes of BuildWindowList into list unless it holds them already: while the listed views, their
// captions and values stay the same, the list keeps its buffer, so callers that asked before still hold the
// current list.  True when the buffer was replaced.
bool KeepWindowList(WindowList& list, const std::vector<BYTE>& bytes);

}  // namespace dawnpad
