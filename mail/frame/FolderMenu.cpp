/*
 * Turns the folder table into a list of menu entries, last folder first, which a second step
 * appends to a pop-up menu.
 */
#include "frame/FolderMenu.h"

#include "frame/MailCommandIds.h"

namespace postwick {

namespace {

constexpr int kChainDigitsPerLevel = 5;
constexpr int kUnindentedLevels = 2;
constexpr const char* kIndentStep = "  ";

CString IndentedName(const MailGroupRecord& folder) {
  CString text;
  // "00001" plus one id is 10 characters, level 2, and gets no indent; 15 characters make level 3
  // and one step.
  const int level = folder.strParentId.GetLength() / kChainDigitsPerLevel;
  for (int step = kUnindentedLevels; step < level; ++step) text += kIndentStep;
  return text + folder.strName;
}

}  // namespace

std::vector<FolderMenuItem> FolderMenuItems(const std::vector<MailGroupRecord>& folders) {
  std::vector<FolderMenuItem> items;
  int visit = 0;
  for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder, ++visit) {
    if (visit == kFolderMenuItems) {
      items.push_back({});
      items.push_back({kMoreFoldersCommand, "更多..."});
      break;
    }
    // Counting deleted folders keeps the id convertible to a table index: visit 1 of 5 folders is
    // index 3.
    if (!folder->strName.IsEmpty()) items.push_back({kMoveToFolderFirst + visit, IndentedName(*folder)});
  }
  return items;
}

void AppendFolderMenuItems(CMenu& menu, const std::vector<FolderMenuItem>& items) {
  for (const FolderMenuItem& item : items) {
    if (item.id == 0)
      menu.AppendMenu(MF_SEPARATOR);
    else
      menu.AppendMenu(MF_STRING, item.id, item.text);
  }
}

}  // namespace postwick
