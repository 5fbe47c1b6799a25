// Answers of the login's group road (the outer-system login, the group tree, a group's children, a user's
// online details) read into the session, then the user tree rebuilt from the tables.  Whatever the answer, the
// contact table keeps below its cap, every contact names a row of the group table and has a face the face lists
// hold, and the tree holds no more items than groups and contacts: no group is put below itself.
#include <functional>

#include "FuzzModule.h"
#include "faces/FaceNumbering.h"
#include "session/DisplayLock.h"
#include "views/BaseTreeView.h"
#include "views/LinkManView.h"
#include "zylfc/ClntRequest.h"
#include "zyltest/FuzzSupport.h"

namespace {

// The main panel, with the own user and the root group the tables are read for.
CKivCtrlView& PanelWithRootGroup() {
  static CKivCtrlView& panel = [] {
    CKivCtrlView* made = FuzzModule().GetQQDisplay(0);
    made->m_myInfo.strUserID = "me";
    made->m_strRootGroupID = "R";
    return std::ref(*made);
  }();
  return panel;
}

}  // namespace

ZYL_FUZZ_TARGET(group_tree_answer)(const std::uint8_t* data, std::size_t size) {
  CKivCtrlView& panel = PanelWithRootGroup();
  {
    CQQDisplayLock lock;
    panel.m_contacts.RemoveAll();
    panel.RebuildUserIndex();
  }
  const CString text(zyltest::FuzzText({data, size}));
  panel.ReadAppSystem(CResponse::CreateFromXML("AppSystem!Login", text).get());
  panel.m_strRootGroupID = "R";
  panel.ReadGroupTree(CResponse::CreateFromXML("Group!GetRightsGroupUser", text).get());
  panel.ReadGroupChildren(CResponse::CreateFromXML("Group!GetChildren", text).get());
  panel.OnOnlineUserAnswer(CResponse::CreateFromXML("OnlineUser!Get", text).get());
  panel.RebuildUserTree();
  // What the rebuild posted (requests for custom pictures, sorting) is handled, so nothing piles up.
  for (MSG message{}; ::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);) ::DispatchMessageA(&message);
  CQQDisplayLock lock;
  zyltest::FuzzRequire(panel.m_contacts.GetCount() < CRowTable<FRIEND_INFO>::kMaxRows, "the table keeps its cap");
  for (const FRIEND_INFO& row : panel.m_contacts.Rows()) {
    zyltest::FuzzRequire(panel.m_groups.GetAt(row.nGroup) != nullptr, "a contact names a group row");
    zyltest::FuzzRequire(row.nFace >= 0 && row.nFace <= murmelo::kCustomFaceNumber, "a face the face lists hold");
  }
  const UINT items = panel.GetUserList()->GetContactTree()->GetCount();
  zyltest::FuzzRequire(items <= static_cast<UINT>(panel.m_groups.GetCount() + panel.m_contacts.GetCount()),
                       "every group and contact placed at most once");
  return 0;
}
