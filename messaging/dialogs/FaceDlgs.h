// The face pickers: CCheckFaceDlg chooses one of the built-in faces (template 3113), COwnFaceDlg takes a custom
// picture from a 32 x 32 bitmap file (template 3135).
//
// Both are built with their parent, given the current face (and COwnFaceDlg the user id) in their members, and
// run with DoModal under the module's resources; the faces they show come from the module's resource object
// (none when it is absent).  Callers read the members after IDOK only.  Neither dialog writes a file or a
// record: the caller copies the chosen picture and stores the face number.  User-interface thread only.
#pragma once

#include "ticklon/ZylAppStudioListBoxIcon.h"
#include "win/cstring.h"
#include "win/imagelist.h"
#include "zylfc/ZylDialog.h"

class CZylQorQQResource;

class CCheckFaceDlg : public CZylDialog {
 public:
  static constexpr UINT kTemplateId = 3113;
  static constexpr int kFaceListId = 3039;
  // Each face's cell in the list, in pixels.
  static constexpr int kFaceCellSize = 50;

  explicit CCheckFaceDlg(CWnd* pParent = nullptr);

  BOOL OnInitDialog() override;
  void OnOK() override;

  // In: the face to preselect (nothing is selected outside 0-84); out: the chosen face, -1 when none was
  // selected.
  int m_nFace = 0;

 protected:
  void OnDblclkFaceList();

  DECLARE_MESSAGE_MAP()

 private:
  void FillFaces();

  CZylAppStudioListBoxIcon m_lstFaces;
};

class COwnFaceDlg : public CZylDialog {
 public:
  static constexpr UINT kTemplateId = 3135;
  static constexpr int kBrowseId = 3042;
  static constexpr int kPreviewId = 3083;
  static constexpr int kNoteId = 3177;
  static constexpr int kStateId = 3178;
  // The side of an accepted picture, in pixels.
  static constexpr int kPictureSize = 32;
  // Pixels of this colour (teal) are transparent in a chosen picture.
  static constexpr COLORREF kPictureMaskColour = 0x808000;

  explicit COwnFaceDlg(CWnd* pParent = nullptr);
  ~COwnFaceDlg() override;

  BOOL OnInitDialog() override;

  // 1 after a valid picture was chosen in this dialog, else 0.
  int m_nPictureChosen = 0;
  // In: the current face; out: 85 after a valid picture was chosen, else unchanged.
  int m_nFace = 0;
  // In: the user whose current custom picture is shown for face 85.
  CString m_strUserID;
  // Out: the Windows path of the chosen bitmap; emptied again when a later choice is refused for its size.
  CString m_strPictureFile;

 protected:
  void OnBrowse();

  DECLARE_MESSAGE_MAP()

 private:
  void ShowCurrentFace(CZylQorQQResource& resource);
  // The user's custom picture, asking the session to load it when it isn't in the face lists yet; a built-in
  // face when it cannot be loaded.
  void ShowCustomFace(CZylQorQQResource& resource);
  // Checks the bitmap file at path and takes it when it is 32 x 32; nothing changes when it is no loadable
  // bitmap.
  void TakePicture(const CString& path);
  // Shows an icon in the preview: one the module keeps, or one this dialog owns from now on.
  void ShowIcon(HICON icon);
  void ShowOwnedIcon(HICON icon);

  HICON m_hPictureIcon = nullptr;
  CImageList m_lstPicture;
};
