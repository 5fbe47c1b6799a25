/*
 * Lets the user pick a face, either from a list of built-in ones or from a bitmap file. In the
 * first dialog the row index doubles as the face number, from filling the list to reading the
 * selection back. In the second, the preview shows the current face until a browsed bitmap passes
 * the size check; then the face number, icon, path and chosen flag are set together. Icons
 * extracted from image lists belong to that dialog, while those handed out by GetLargeFace are
 * just shown.
 */
#include "dialogs/FaceDlgs.h"

#include "core/ModuleAttachment.h"
#include "core/TextGroups.h"
#include "core/ZylQorQQResource.h"
#include "faces/FaceNumbering.h"
#include "session/DisplayLock.h"
#include "session/KivNetSession.h"
#include "win/bitmap.h"
#include "win/button.h"
#include "win/dialog.h"
#include "win/listbox.h"
#include "win/static.h"
#include "zylfc/QorFileDialog.h"
#include "zylfc/ZylDataChannelCtrl.h"

using murmelo::kLngDialogs;

namespace {

// The face shown when a custom picture cannot be loaded.
constexpr int kFallbackFace = 2;

constexpr char kPictureFilter[] = "头像文件 (*.bmp)|*.bmp||";
constexpr char kWrongSizeNotice[] = "头像文件的图片高度和宽度只能是32，请调整后再加入：\nKiv提示！";

bool IsBuiltInFace(int face) { return face >= 0 && face < murmelo::kBuiltInFaceCount; }

win::DialogTemplate CheckFaceTemplate() {
  using namespace win::dlg;
  return {.caption = "选择头像",
          .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER,
          .cx = 229,
          .cy = 178,
          .items = {ListBox(CCheckFaceDlg::kFaceListId, 7, 7, 215, 140,
                            LBS_OWNERDRAWFIXED | LBS_MULTICOLUMN | WS_HSCROLL),
                    DefPushButton("确定", IDOK, 118, 155, 50, 14),
                    PushButton("取消", IDCANCEL, 172, 155, 50, 14)}};
}

win::DialogTemplate OwnFaceTemplate() {
  using namespace win::dlg;
  return {.caption = "自定义头像",
          .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER,
          .cx = 136,
          .cy = 84,
          .items = {Control("Static", COwnFaceDlg::kPreviewId, "", SS_ICON, 12, 10, 20, 20),
                    CText("在线", COwnFaceDlg::kStateId, 8, 34, 28, 8),
                    LText("注意头像文件的大小规格为32*32，不满足条件者将无法使用", COwnFaceDlg::kNoteId, 44, 8,
                          86, 28),
                    PushButton("浏览", COwnFaceDlg::kBrowseId, 80, 40, 50, 14),
                    DefPushButton("确定", IDOK, 24, 62, 50, 14),
                    PushButton("取消", IDCANCEL, 80, 62, 50, 14)}};
}

// Both constructors come here; the static initializer runs once, so whichever dialog is built
// first registers both templates and later calls do nothing.
void RegisterTemplatesOnce() {
  static const bool registered = [] {
    win::RegisterDialogTemplate(murmelo::ModuleInstance(), CCheckFaceDlg::kTemplateId, CheckFaceTemplate());
    win::RegisterDialogTemplate(murmelo::ModuleInstance(), COwnFaceDlg::kTemplateId, OwnFaceTemplate());
    return true;
  }();
  (void)registered;
}

// The large-list index of the user's custom picture after asking the session to load it; 0 when it could not.
int LoadedCustomFace(const CString& userId) {
  // The lock is held until the return, so the session pointer is tested and used under it.
  const CQQDisplayLock lock;
  return lock.Session() ? lock.Session()->RefreshUserFace(userId) : 0;
}

// The path the user chose in the open-file dialog; empty when cancelled.
CString ChoosePictureFile(CWnd* parent) {
  CQorFileDialog dialog(TRUE, "*.bmp", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kPictureFilter, parent);
  return dialog.DoModal() == IDOK ? dialog.GetPathName() : CString();
}

}  // namespace

// ---- CCheckFaceDlg ----

BEGIN_MESSAGE_MAP(CCheckFaceDlg, CZylDialog)
ON_LBN_DBLCLK(CCheckFaceDlg::kFaceListId, &CCheckFaceDlg::OnDblclkFaceList)
END_MESSAGE_MAP()

CCheckFaceDlg::CCheckFaceDlg(CWnd* pParent) : CZylDialog(kTemplateId, pParent) {
  RegisterTemplatesOnce();
  RegisterLanguageKeyID(kLngDialogs, kTemplateId);
}

BOOL CCheckFaceDlg::OnInitDialog() {
  const BOOL result = CZylDialog::OnInitDialog();
  // The base call comes first because the list control must exist before it can be subclassed, and
  // the rows must exist before one can be selected.
  m_lstFaces.SubclassDlgItem(kFaceListId, this);
  FillFaces();
  m_lstFaces.SetCurSel(IsBuiltInFace(m_nFace) ? m_nFace : -1);
  return result;
}

void CCheckFaceDlg::FillFaces() {
  CZylQorQQResource* resource = CZylQorQQResource::GetResource();
  if (!resource) return;
  // The list style has no LBS_SORT, so AddString appends and row n holds face n; OnOK relies on
  // this when it takes the row index as the face number.
  for (int face = 0; face < murmelo::kBuiltInFaceCount; ++face) {
    const int item = m_lstFaces.AddString("");
    m_lstFaces.SetItemHeight(item, kFaceCellSize);
    m_lstFaces.SetColumnWidth(kFaceCellSize);
    m_lstFaces.SetItemData(item, reinterpret_cast<DWORD_PTR>(resource->GetLargeFace(face, 0)));
  }
}

void CCheckFaceDlg::OnOK() {
  m_nFace = m_lstFaces.GetCurSel();
  CZylDialog::OnOK();
}

void CCheckFaceDlg::OnDblclkFaceList() { OnOK(); }

// ---- COwnFaceDlg ----

BEGIN_MESSAGE_MAP(COwnFaceDlg, CZylDialog)
ON_BN_CLICKED(COwnFaceDlg::kBrowseId, &COwnFaceDlg::OnBrowse)
END_MESSAGE_MAP()

COwnFaceDlg::COwnFaceDlg(CWnd* pParent) : CZylDialog(kTemplateId, pParent) {
  RegisterTemplatesOnce();
  RegisterLanguageKeyID(kLngDialogs, kTemplateId);
}

COwnFaceDlg::~COwnFaceDlg() {
  if (m_hPictureIcon) ::DestroyIcon(m_hPictureIcon);
}

BOOL COwnFaceDlg::OnInitDialog() {
  const BOOL result = CZylDialog::OnInitDialog();
  if (CZylQorQQResource* resource = CZylQorQQResource::GetResource()) {
    m_lstPicture.Create(kPictureSize, kPictureSize, ILC_COLOR24 | ILC_MASK, 1, 1);
    ShowCurrentFace(*resource);
  }
  return result;
}

void COwnFaceDlg::ShowCurrentFace(CZylQorQQResource& resource) {
  if (m_nFace < murmelo::kCustomFaceNumber)
    ShowIcon(resource.GetLargeFace(m_nFace, 0));
  else if (m_nFace == murmelo::kCustomFaceNumber)
    ShowCustomFace(resource);
}

void COwnFaceDlg::ShowCustomFace(CZylQorQQResource& resource) {
  // Indexes of 0 or less count as not loaded: the known index is tried first, then a load, and if
  // that also gives 0 the preview falls back to built-in face 2.
  int image = CKivNetSession::CustomFaceIndex(m_strUserID);
  if (image <= 0) image = LoadedCustomFace(m_strUserID);
  if (image > 0)
    ShowOwnedIcon(resource.GetLargeFaceList().ExtractIcon(image));
  else
    ShowIcon(resource.GetLargeFace(kFallbackFace, 0));
}

void COwnFaceDlg::OnBrowse() {
  const CString path = ChoosePictureFile(this);
  if (!path.IsEmpty()) TakePicture(path);
}

void COwnFaceDlg::TakePicture(const CString& path) {
  CBitmap picture;
  // LoadImageA returns null for a file it cannot read as a bitmap; Attach then fails and the
  // method leaves before touching a member.
  if (!picture.Attach(::LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE))) return;
  BITMAP size{};
  picture.GetBitmap(&size);
  // Both sides must match: a 32 x 48 bitmap is refused, and the path is cleared so that one from
  // an earlier choice does not linger.
  if (size.bmWidth != kPictureSize || size.bmHeight != kPictureSize) {
    CZylDataChannelCtrl::ShowSystemMessageInfo(kWrongSizeNotice);
    m_strPictureFile.Empty();
    return;
  }
  m_nFace = murmelo::kCustomFaceNumber;
  // Add returns the index of the image just appended, so a second choice extracts its own picture
  // and not the first one.
  ShowOwnedIcon(m_lstPicture.ExtractIcon(m_lstPicture.Add(&picture, kPictureMaskColour)));
  m_strPictureFile = path;
  m_nPictureChosen = 1;
}

void COwnFaceDlg::ShowIcon(HICON icon) { SendDlgItemMessage(kPreviewId, STM_SETICON, reinterpret_cast<WPARAM>(icon)); }

void COwnFaceDlg::ShowOwnedIcon(HICON icon) {
  // The control gets the new icon before the old one is destroyed, so the preview is not left
  // pointing at a dead handle.
  ShowIcon(icon);
  if (m_hPictureIcon) ::DestroyIcon(m_hPictureIcon);
  m_hPictureIcon = icon;
}
