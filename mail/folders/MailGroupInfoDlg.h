// The folder-name form (template postwick::kDialogMailGroupInfo): asks for the name of a new mail folder, or
// a folder's new name.
//
// m_strName is shown when the form opens and holds the accepted name after IDOK; m_strTitle is the caption.
// OK refuses, with a message box and the form left open, an empty name ("文件夹名称不能为空！"), a name of
// more than kNameLimit bytes, a name a folder of the store already has ("和已有文件夹名称重名！", the folder's
// own name too) and the name of a system folder ("和系统文件夹重名！").  Without a store OK does nothing.
//
// Built on the caller's stack and run with DoModal inside postwick::ModuleResourceScope (the template is the
// mail module's); user-interface thread only.
#pragma once

#include "core/ResourceIds.h"
#include "win/cstring.h"
#include "zylfc/ZylDialog.h"

class MailDatabase;

class CMailGroupInfoDlg : public CZylDialog {
 public:
  static constexpr UINT kTemplateId = postwick::kDialogMailGroupInfo;
  static constexpr int kNameEditId = 3072;
  static constexpr int kNameLimit = 60;
  static constexpr const char* kNewFolderTitle = "添加一个新文件夹";

  // Registers the form's template under the module's instance (when the module is attached).
  static void RegisterTemplate(HINSTANCE module);

  // store: where the names in use are looked up (not owned; null: OK does nothing).
  explicit CMailGroupInfoDlg(MailDatabase* store, CWnd* owner = nullptr);

  BOOL OnInitDialog() override;
  void OnOK() override;

  CString m_strName;
  CString m_strTitle = kNewFolderTitle;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;

 private:
  MailDatabase* m_pStore;
};
