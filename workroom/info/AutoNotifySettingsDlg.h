// The notification dialog (template 4005, "信息自动通知设置"): the users and groups told when new information
// comes into one category ("AutoNotify!QueryList").  Each entry added through the chooser ("AutoNotify!Insert",
// with the reply option as it is then) or deleted ("AutoNotify!Delete") goes to the server at once; closing
// saves nothing.
//
// Run under the module's resources (atelion::ModuleResourceScope).  User-interface thread only.
#pragma once

#include "core/ResourceIds.h"
#include "win/cstring.h"
#include "win/imagelist.h"
#include "win/listview.h"
#include "zylfc/ZylDialog.h"

class CAutoNotifySettingsDlg : public CZylDialog {
 public:
  static constexpr UINT kTemplateId = atelion::kDialogAutoNotify;
  static constexpr int kEntryListId = 4001;
  static constexpr int kReplyOptionId = 4017;
  static constexpr int kAddId = 11001;
  static constexpr int kDeleteId = 11003;

  CAutoNotifySettingsDlg();
  static void RegisterTemplate(HINSTANCE module);

  void Setup(const CString& sortId) { m_strInfoSortID = sortId; }

  BOOL OnInitDialog() override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnAdd();
  void OnDelete();

  DECLARE_MESSAGE_MAP()

 private:
  bool LoadEntries();
  void AppendEntry(const CString& id, bool toUser, const CString& shown, bool replies);

  CString m_strInfoSortID;
  int m_nReplyNotify = 0;
  CListCtrl m_EntryList;
  CImageList m_Images;
};
