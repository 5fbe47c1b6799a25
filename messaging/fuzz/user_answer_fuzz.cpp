// The user-details answer read by the panel, as both kinds of details query bring it (context 0, and 1 for a
// fresh picture).  Whatever the answer, both face lists keep the same length, the custom-face table holds one
// row per user, and a picture is written only as "face1.bmp" of a user's folder under the route's folder.
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "FuzzModule.h"
#include "faces/FaceNumbering.h"
#include "session/DisplayLock.h"
#include "win/path.h"
#include "zylfc/ClntRequest.h"
#include "zyltest/FuzzSupport.h"

namespace {

namespace fs = std::filesystem;

// The main panel, with the own user and the route the pictures are kept under.
CKivCtrlView& PanelWithRoute() {
  static CKivCtrlView& panel = [] {
    CKivCtrlView* made = FuzzModule().GetQQDisplay(0);
    made->m_myInfo.strUserID = "me";
    made->m_strRoute = "R";
    fs::create_directories(win::MapPathForCreate("C:\\ZylQor\\users"));
    return std::ref(*made);
  }();
  return panel;
}

const fs::path& RouteFolder() {
  static const fs::path folder = win::MapPathForCreate("C:\\ZylQor\\users\\R");
  return folder;
}

// Every file under the drive is a user's picture in the route's folder.
void RequirePicturesInPlace() {
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(zyltest::FuzzRoot() / "c")) {
    if (!entry.is_regular_file() || entry.path().filename() != "face1.bmp") continue;
    zyltest::FuzzRequire(entry.path().parent_path().parent_path() == RouteFolder(),
                         "a picture is written only into a user's folder of the route");
  }
}

// Back to the module's first state: no contacts, no custom faces, the face lists as built.
void ForgetCustomFaces(CKivCtrlView& panel, CZylQorQQResource& resource) {
  CQQDisplayLock lock;
  panel.m_contacts.RemoveAll();
  panel.RebuildUserIndex();
  panel.m_lstNotices.clear();
  resource.SetCustomFaceTable({});
  for (CImageList* list : {&resource.GetLargeFaceList(), &resource.GetSmallFaceList()})
    while (list->GetImageCount() > murmelo::kBuiltInFaceImageCount) list->Remove(list->GetImageCount() - 1);
  fs::remove_all(RouteFolder());
}

}  // namespace

ZYL_FUZZ_TARGET(user_answer)(const std::uint8_t* data, std::size_t size) {
  CKivCtrlView& panel = PanelWithRoute();
  CZylQorQQResource& resource = FuzzModule();
  const CString text(zyltest::FuzzText({data, size}));
  for (DWORD_PTR context : {0, 1}) {
    const std::unique_ptr<CResponse> answer = CResponse::CreateFromXML("User!Get", text);
    answer->m_dwContext = context;
    panel.OnUserAnswer(answer.get());
  }
  // What the answer posted (tree work) is handled, so nothing piles up.
  for (MSG message{}; ::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);) ::DispatchMessageA(&message);
  zyltest::FuzzRequire(resource.GetLargeFaceList().GetImageCount() == resource.GetSmallFaceList().GetImageCount(),
                       "both face lists keep the same positions");
  std::set<std::string> users;
  for (const CUSTOM_FACE& row : resource.GetCustomFaceTable())
    zyltest::FuzzRequire(users.insert(row.strUserID.GetString()).second, "one table row per user");
  RequirePicturesInPlace();
  ForgetCustomFaces(panel, resource);
  return 0;
}
