// The user tree built from the group and contact tables, and the custom faces of the users in it.
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/NeighbourModules.h"
#include "core/ZylQorQQResource.h"
#include "faces/FaceLists.h"
#include "faces/FaceNumbering.h"
#include "panel/CustomFacePictures.h"
#include "panel/GroupTreeNotes.h"
#include "panel/GroupTreeSupport.h"
#include "panel/KivCtrlView.h"
#include "session/DisplayLock.h"
#include "views/BaseTreeView.h"
#include "win/path.h"
#include "win/textfield.h"
#include "zylfc/ZylDataChannelCtrl.h"

using murmelo::kMailModule;
using murmelo::kMailRefresh;
using murmelo::panel::AddCustomFacePictures;
using murmelo::panel::CustomFacePicturePath;
using murmelo::panel::InsertContactItem;
using murmelo::panel::InsertGroupItem;
using murmelo::panel::IsHidden;

namespace {

// The rows of the groups by the id of their parent group, each list in table order.
using ChildRows = std::unordered_map<std::string, std::vector<int>>;

ChildRows ChildRowsOf(std::span<const GROUP_INFO> groups) {
  ChildRows children;
  for (std::size_t row = 0; row < groups.size(); ++row)
    children[groups[row].strSupGroupID.GetString()].push_back(static_cast<int>(row));
  return children;
}

// Puts the top group and the groups below it into the tree, depth first, the children of a group in table
// order.  Every group row is placed once: a group that names itself or one of its descendants as its
// parent, or a row reached twice through groups sharing an id, is not put into the tree again.  A hidden
// group has no item, and its subgroups go under its parent.
void PlaceGroupTree(CTreeCtrl& tree, std::span<GROUP_INFO> groups, const ChildRows& children, int top,
                    std::vector<bool>& placed) {
  std::vector<std::pair<int, HTREEITEM>> pending{{top, TVI_ROOT}};
  while (!pending.empty()) {
    const auto [row, parent] = pending.back();
    pending.pop_back();
    if (placed[static_cast<std::size_t>(row)]) continue;
    placed[static_cast<std::size_t>(row)] = true;
    GROUP_INFO& group = groups[static_cast<std::size_t>(row)];
    if (!IsHidden(group)) group.hItem = InsertGroupItem(tree, group.strName, parent);
    const HTREEITEM under = group.hItem ? static_cast<HTREEITEM>(group.hItem) : parent;
    const auto found = children.find(group.strGroupID.GetString());
    if (found == children.end()) continue;
    // Last child first on the stack, so the first is placed first.
    for (auto child = found->second.rbegin(); child != found->second.rend(); ++child)
      if (!placed[static_cast<std::size_t>(*child)]) pending.emplace_back(*child, under);
  }
}

// Places every group of layer 1 and what lies below it; the item of the last layer-1 group, or null.
HTREEITEM PlaceGroups(CTreeCtrl& tree, std::span<GROUP_INFO> groups) {
  for (GROUP_INFO& group : groups) group.hItem = nullptr;
  const ChildRows children = ChildRowsOf(groups);
  std::vector<bool> placed(groups.size());
  HANDLE lastTop = nullptr;
  for (std::size_t row = 0; row < groups.size(); ++row) {
    if (groups[row].nLayer != 1 || placed[row]) continue;
    PlaceGroupTree(tree, groups, children, static_cast<int>(row), placed);
    lastTop = groups[row].hItem;
  }
  return static_cast<HTREEITEM>(lastTop);
}

// Puts every contact shown (role right kFriendRightShown) under its group's item and opens the groups that
// have contacts; a shown contact whose custom picture is missing has it asked for.
void PlaceContacts(CKivCtrlView& panel, CTreeCtrl& tree) {
  // One reading of the notes for every label.
  const murmelo::panel::UserNotes notes(panel.m_strConfigFile);
  std::vector<bool> groupsToOpen(static_cast<std::size_t>(panel.m_groups.GetCount()));
  const std::span<FRIEND_INFO> contacts = panel.m_contacts.Rows();
  for (std::size_t i = 0; i < contacts.size(); ++i) {
    FRIEND_INFO& row = contacts[i];
    const GROUP_INFO* group = panel.m_groups.GetAt(row.nGroup);
    if (!group) continue;
    const std::string userId = win::FieldText(row.szUserID);
    int image = 0;
    DWORD order = 0;
    const CString label = panel.GetContactLabel(row, image, order, notes.NoteOf(userId.c_str()));
    // Users of a group without an item (hidden) are not shown.
    if (!group->hItem) continue;
    groupsToOpen[static_cast<std::size_t>(row.nGroup)] = true;
    if (!(row.nRights & kFriendRightShown)) continue;
    InsertContactItem(tree, label, image, static_cast<int>(i), static_cast<HTREEITEM>(group->hItem), order);
    if (row.nFace == murmelo::kCustomFaceNumber && CKivNetSession::CustomFaceIndex(userId.c_str()) < 0 &&
        !row.strNetAddress.IsEmpty())
      panel.SetContactFace(static_cast<int>(i), murmelo::kCustomFaceNumber, userId.c_str());
  }
  for (std::size_t group = 0; group < groupsToOpen.size(); ++group)
    if (groupsToOpen[group]) tree.Expand(static_cast<HTREEITEM>(panel.m_groups.GetAt(static_cast<int>(group))->hItem), TVE_EXPAND);
}

// The user's custom picture into the face lists; its large-list index, 0 when there is none yet (then the
// user's details are asked for, which bring it).
int LoadCustomFace(CKivCtrlView& panel, CZylQorQQResource& resource, const CString& userId) {
  const CString path = CustomFacePicturePath(panel.m_strRoute, userId);
  if (path.IsEmpty()) return 0;
  if (::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES)
    return AddCustomFacePictures(resource, path, murmelo::kFaceFileMask);
  panel.SetFaceById(userId, murmelo::kCustomFaceNumber);
  return 0;
}

}  // namespace

void CKivCtrlView::RebuildUserTree() {
  {
    CQQDisplayLock lock;
    if (CBaseTreeView* tree = murmelo::panel::UserTreeOf(*this)) {
      tree->DeleteAllItems();
      const HTREEITEM lastTop = PlaceGroups(*tree, m_groups.Rows());
      PlaceContacts(*this, *tree);
      SetTimer(kTimerStatusNotices, kStatusNoticesMs);
      if (lastTop) tree->Expand(lastTop, TVE_EXPAND);
    }
  }
  GetResourceData(kMailModule, kMailRefresh, 0, 0, nullptr, 0, nullptr);
}

void CKivCtrlView::LoadCustomFaces() {
  CQQDisplayLock lock;
  CZylQorQQResource* resource = CZylQorQQResource::GetResource();
  if (!resource) return;
  std::vector<CString> userIds;
  std::unordered_set<std::string> collected;
  const auto collect = [&](const std::string& userId) {
    if (collected.insert(userId).second) userIds.emplace_back(userId.c_str());
  };
  if (m_myInfo.nFace == murmelo::kCustomFaceNumber) collect(m_myInfo.strUserID.GetString());
  for (const FRIEND_INFO& row : m_contacts.Rows())
    if (row.nFace == murmelo::kCustomFaceNumber) collect(win::FieldText(row.szUserID));
  std::vector<CUSTOM_FACE> table;
  for (const CString& userId : userIds) table.push_back({userId, LoadCustomFace(*this, *resource, userId)});
  resource->SetCustomFaceTable(std::move(table));
}
