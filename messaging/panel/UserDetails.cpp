// The user-details answer with its custom picture, the custom-face table and the screen snapshot.
#include <algorithm>
#include <optional>
#include <vector>

#include "core/ZylQorQQResource.h"
#include "faces/FaceLists.h"
#include "faces/FaceNumbering.h"
#include "panel/CustomFacePictures.h"
#include "panel/GroupTreeSupport.h"
#include "panel/KivCtrlView.h"
#include "panel/PanelSupport.h"
#include "records/GroupInfo.h"
#include "session/DisplayLock.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "win/gdi.h"
#include "win/path.h"
#include "zylfc/ClntRequest.h"
#include "zylfc/QorNode.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfclng/ZylFCLng.h"

using murmelo::panel::CustomFacePicturePath;
using murmelo::panel::kLngPrompts;

namespace {

// The context of the details query that asks for a fresh picture (the kMsgUserRequest handler's).
constexpr DWORD_PTR kFreshPictureContext = 1;
// The language group of the snapshot's failure notice.
constexpr int kLngSnapshotTexts = 3002;

// The values of the answer's "User" node.
struct UserDetails {
  CString userId;
  CString account;
  int face = 0;
  CString customFace;  // Base64, may be empty
};

// nullopt when the node names no user.
std::optional<UserDetails> ReadUserDetails(const CQorNode& user) {
  UserDetails details;
  details.userId = user.GetValue("UserID");
  if (details.userId.IsEmpty()) return std::nullopt;
  details.account = user.GetValue("QorAccount");
  details.customFace = user.GetValue("CustomFace");
  details.face = murmelo::FaceOfText(user.GetValue("Face"));
  return details;
}

// Queues the reader's failure notice; false, the reader's answer then.
bool FailUserAnswer(CKivNetSession& session, const CString& reason) {
  session.AddNotice(murmelo::panel::ReaderFailureNotice("查询用户信息失败", reason));
  return false;
}

// Writes the user's picture file: when it is missing, or always for a fresh picture.
void SavePicture(const CKivCtrlView& panel, const UserDetails& user, bool fresh) {
  const CString path = CustomFacePicturePath(panel.m_strRoute, user.userId);
  if (path.IsEmpty()) return;
  if (!fresh && ::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) return;
  murmelo::panel::WriteCustomFacePicture(path, user.customFace);
}

// The fresh picture into the face lists (over the user's images when there are some), and the user shown
// with it: a user the table doesn't hold joins the strangers.
void ShowFreshPicture(CKivCtrlView& panel, const UserDetails& user) {
  const int index = CKivNetSession::CustomFaceIndex(user.userId);
  if (index > 0)
    panel.ReloadFaceImages(index, user.userId);
  else
    panel.RefreshUserFace(user.userId);
  if (panel.FindUserIndex(user.userId, 0) == -1) {
    const CString nickname = CZylQorQQBaseFunction::Remove_StrServer(user.account);
    panel.AddUserToTree(user.userId, "", kStrangersGroup, nickname, user.account, user.face, 0);
  } else {
    panel.RefreshUser(user.userId, 0);
  }
}

// The table with the user's row pointing at index; a user without a row gets a new last one.
std::vector<CUSTOM_FACE> WithFaceIndex(std::vector<CUSTOM_FACE> table, const CString& userId, int index) {
  const auto row = std::ranges::find(table, userId, &CUSTOM_FACE::strUserID);
  if (row != table.end())
    row->nImageIndex = index;
  else
    table.push_back({userId, index});
  return table;
}

// The whole screen saved as a new BMP file of the user settings folder; empty when it could not be saved.
CString SaveScreenPicture() {
  CString folder;
  folder.Format("%s\\%s\\ChatSet\\", CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoUsersData),
                CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoUserFolder));
  const CString file = CZylQorQQBaseFunction::CreateFileName(folder, "Screen", "bmp");
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  const int width = ::GetDeviceCaps(screen, HORZRES);
  const int height = ::GetDeviceCaps(screen, VERTRES);
  HBITMAP picture = ::CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ previous = ::SelectObject(memory, picture);
  ::BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
  ::SelectObject(memory, previous);
  const bool saved = !file.IsEmpty() && SaveBitmapToFile(picture, file);
  ::DeleteObject(picture);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  return saved ? file : CString();
}

}  // namespace

bool CKivCtrlView::OnUserAnswer(CResponse* answer) {
  CQQDisplayLock lock;
  CQorNode* body = answer ? answer->GetAnswer() : nullptr;
  if (!body) return true;
  CQorNode* userNode = nullptr;
  if (!body->SelectSingleNode("User", &userNode))
    return FailUserAnswer(*this, GetLngText(kLngPrompts, 0, "无法找到用户节点！"));
  const std::optional<UserDetails> user = ReadUserDetails(*userNode);
  // An unreadable value has no text of its own: the notice gives "Kiv提示" as the reason.
  if (!user) return FailUserAnswer(*this, "");
  if (user->customFace.IsEmpty()) return true;
  const bool fresh = answer->m_dwContext == kFreshPictureContext;
  SavePicture(*this, *user, fresh);
  if (fresh) ShowFreshPicture(*this, *user);
  return true;
}

int CKivCtrlView::RefreshUserFace(CString userId) {
  CQQDisplayLock lock;
  CZylQorQQResource* resource = CZylQorQQResource::GetResource();
  if (!resource) return 0;
  const CString path = CustomFacePicturePath(m_strRoute, userId);
  if (path.IsEmpty()) return 0;
  const int index = murmelo::panel::AddCustomFacePictures(*resource, path, murmelo::kSmallCustomFaceMask);
  if (index == 0) return 0;
  // Readers of the table see it whole: it is replaced only once the lists hold the new images.
  resource->SetCustomFaceTable(WithFaceIndex(resource->GetCustomFaceTable(), userId, index));
  return index;
}

void CKivCtrlView::OnScreenSnapshot() {
  CString file = SaveScreenPicture();
  if (file.IsEmpty()) {
    CZylDataChannelCtrl::ShowSystemMessageInfo(GetLngText(kLngSnapshotTexts, 0, "Kiv提示：\n屏幕截图无法保存!"));
    return;
  }
  // A failed conversion leaves the BMP, which is sent as it is.
  BmpToPic(file, kBmpToPng);
  CString address = "File:///" + file;
  address.Replace('\\', '/');
  file.Replace('\\', '/');
  CString html;
  html.Format("<img src=\"%s\">", address.GetString());
  html.MakeLower();
  SendScreenToPeer(file, html);
}
