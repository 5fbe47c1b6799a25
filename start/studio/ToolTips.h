// The workbench's command texts: per command id, the text a tool bar button shows and its tool tip, written
// as one text with a line feed between them.  An entry without a line feed is a menu text only and gives
// neither.
#pragma once

#include <span>
#include <string_view>

#include "win/types.h"

namespace dawnpad {

struct CommandText {
  UINT id;
  const char* text;  // GBK: "button\ntip", or a menu text alone
};

// Every entry, in ascending id order.
std::span<const CommandText> StudioCommandTexts();

// The whole text of a command; empty for an id the table doesn't hold.
std::string_view FindCommandText(UINT id);
// The button text, the part before the line feed; empty when the entry has no line feed or there is none.
std::string_view CommandButtonText(UINT id);
// The tool tip, the part after the line feed; empty when the entry has no line feed or there is none.
std::string_view CommandToolTip(UINT id);

}  // namespace dawnpad
