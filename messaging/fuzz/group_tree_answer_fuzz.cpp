// Answers of the login's group road (the outer-system login, the group tree, a group's children, a user's
// online details) read into the session, then the user tree rebuilt from the tables.  Whatever the answer, the contact table keeps below its cap, every contact names a row of the group
// table, and the tree holds no more items than groups and contacts: no group is put below itself.
#include <memory>

#include "core/ZylQorQQResource.h"
#include "host/ZylHost.h"
#include "panel/KivCtrlView.h"
#include "session/DisplayLock.h"
#include "views/BaseTreeView.h"
#include "views/LinkManView.h"
#include "zylfc/ClntRequest.h"
#include "zylfc/SystemInformation.h"
#include "zyltest/FuzzSupport.h"

namespace {

// The module under a host, made once and never destroyed: its windows belong to a thread queue that is gone
// at exit.
CKivCtrlView& Panel() {
  static CKivCtrlView& panel = [] {
    zyltest::FuzzRoot();
    zylfc::SetClientHome("C:\\ZylQor");
    auto* host = new zylhost::ZylHost;
    host->AddHostResource(90000, "Murmelo", "", std::make_unique<CZylQorQQResource>());
    host->Start();
    CKivCtrlView* made = CZylQorQQResource::GetResource()->GetQQDisplay(1);
    if (!made) zyltest::FuzzSetupFailed("the main panel");
    made->m_myInfo.strUserID = "me";
    made->m_strRootGroupID = "R";
    return std::ref(*made);
  }();
  return panel;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CKivCtrlView& panel = Panel();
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
  for (const FRIEND_INFO& row : panel.m_contacts.Rows())
    zyltest::FuzzRequire(panel.m_groups.GetAt(row.nGroup) != nullptr, "a contact names a group row");
  const UINT items = panel.GetUserList()->GetContactTree()->GetCount();
  zyltest::FuzzRequire(items <= static_cast<UINT>(panel.m_groups.GetCount() + panel.m_contacts.GetCount()),
                       "every group and contact placed at most once");
  return 0;
}
