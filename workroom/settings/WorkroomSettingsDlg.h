// The workroom settings dialog (template 4006, "证券工作室或营业部设置"): the logged-in workroom's name, remark,
// browsing flag, service person, main path and icon, read by "Workroom!Query" when it opens (a failure closes
// it) and written by "Workroom!ModSettings" at OK (a failure keeps it open).  The icon is written to
// "<users' data>\<workroom id>.bmp" and shown; a workroom id that is not a plain name writes no file.
//
// Run under the module's resources (atelion::ModuleResourceScope).  User-interface thread only.
#pragma once

#include "settings/SettingsText.h"
#include "win/cstring.h"
#include "win/static.h"
#include "zylfc/ZylDialog.h"

class CWorkroomSettingsDlg : public CZylDialog {
 public:
  static constexpr UINT kTemplateId = 4006;
  static constexpr int kWorkroomId = 4004;
  static constexpr int kNameId = 1006;
  static constexpr int kRemarkId = 1007;
  static constexpr int kMainPathId = 1008;
  static constexpr int kServUserId = 4005;
  static constexpr int kAllowBrowseId = 4006;
  static constexpr int kPictureId = 4008;
  static constexpr int kChooseServUserId = 4011;
  static constexpr int kClearServUserId = 4010;

  explicit CWorkroomSettingsDlg(CWnd* parent = nullptr);
  ~CWorkroomSettingsDlg() override;

  void SetWorkroom(const CString& workroomId);
  // The local icon file, empty when the workroom has none.
  const CString& IconFile() const { return m_strIconFile; }

  BOOL OnInitDialog() override;
  void OnOK() override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnChooseServUser();
  void OnClearServUser();

  DECLARE_MESSAGE_MAP()

 private:
  bool Load();
  void ShowIcon(const CString& hex);

  CString m_strWorkroomID;
  bool m_bGiven = false;
  atelion::WorkroomSettings m_settings;
  int m_nAllowBrowse = 0;
  CString m_strServUserShown;
  CString m_strIconFile;
  CStatic m_Picture;
  HBITMAP m_hBitmap = nullptr;
};
