// The folder menu of the "转移" button: the user's folders as menu items, the chosen one's command sent to
// the frame (kMoveToFolderFirst + visit number).
#pragma once

#include <vector>

#include "store/MailRecord.h"
#include "win/cstring.h"
#include "win/menu.h"
#include "win/types.h"

namespace postwick {

struct FolderMenuItem {
  UINT id = 0;  // 0: a separator
  CString text;

  bool operator==(const FolderMenuItem&) const = default;
};

// The folders are visited from the last to the first, each visit counting, named or not.  A named folder of
// visit i gives item kMoveToFolderFirst + i, its name indented by two blanks for each level below the second
// (its chain holds five digits a level).  Only the first kFolderMenuItems visits give items; a further folder
// ends the menu with a separator and "更多..." (kMoreFoldersCommand), which moves nothing.
std::vector<FolderMenuItem> FolderMenuItems(const std::vector<MailGroupRecord>& folders);

// Appends the items to a pop-up menu.
void AppendFolderMenuItems(CMenu& menu, const std::vector<FolderMenuItem>& items);

}  // namespace postwick
