// The geometry and the name line of the main panel's header strip (panel/PanelHeader.cpp draws them).
#pragma once

#include "ticklonnet/KivNetRecords.h"
#include "win/cstring.h"
#include "win/geometry.h"

namespace murmelo {

// The status drop-down button right after a name of that width; empty when the name leaves the button no
// room, so that no click lands on a button that is not drawn.
RECT StatusButtonRect(const RECT& head, int nameWidth);
// The frame of the personal-information line of a text of that extent.
RECT InfoTextRect(const RECT& head, SIZE text);
// The name line: the nickname and the own status, "（脱机）" while there is no own net address.
CString HeaderNameText(const DIRode& own);

}  // namespace murmelo
