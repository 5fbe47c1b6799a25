#include "panel/KivCtrlView.h"

#include "faces/FaceVariant.h"
#include "views/LinkManView.h"
#include "win/path.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylDataChannelCtrl.h"

IMPLEMENT_DYNCREATE(CKivCtrlView, CZylArchivesView)

CKivCtrlView::CKivCtrlView() = default;

CKivCtrlView::~CKivCtrlView() { SetNetFrameQQToNull(); }

void CKivCtrlView::ActivateUser(int) {}
void CKivCtrlView::PopupUserMenu(int, int) {}
void CKivCtrlView::ApplyStatus(int) {}
void CKivCtrlView::RefreshUser(const CString&, int) {}
CLinkManView* CKivCtrlView::GetUserList() const { return nullptr; }

int CKivCtrlView::OnReceiveFile(CString, CString, CString) { return 0; }
void CKivCtrlView::OnHeadCmd(int, LPCSTR, BYTE*, UINT) {}
void CKivCtrlView::OnUserOnline(LPCSTR, LPCSTR, LPCSTR, LPCSTR, int, int, int) {}
void CKivCtrlView::OnFriendRequest(LPCSTR, LPCSTR, LPCSTR) {}
void CKivCtrlView::OnMessage(QQMsg*, int) {}
void CKivCtrlView::AddUserToTree(LPCSTR, LPCSTR, LPCSTR, LPCSTR, LPCSTR, int, int) {}
void CKivCtrlView::OpenContact(int) {}

int CKivCtrlView::MakeFaceVariant(const CString& path, int mode, int index, int replace) {
  const auto variant = mode == 1 || mode == 2 ? static_cast<murmelo::FaceVariant>(mode) : murmelo::FaceVariant::Unchanged;
  return murmelo::MakeFaceVariant(path, variant, index, replace != 0) ? 1 : 0;
}

void CKivCtrlView::ReloadFaceImages(int index, const CString& userId) {
  // The user id may come from a peer: it must not lead the path out of the users' folder.
  const CString route = CZylDataChannelCtrl::GetQorID();
  if (!win::IsPlainFileName(route.GetString()) || !win::IsPlainFileName(userId.GetString())) return;
  CString path;
  path.Format("%s\\%s\\%s\\face1.bmp", CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoUsersData),
              route.GetString(), userId.GetString());
  murmelo::ReloadFaceImages(index, path);
}
