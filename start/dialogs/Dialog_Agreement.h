// The disclaimer ("免责声明", template kTemplateId): the installation's "zylconfig\agmt.rtf" streamed as rich
// text into the rich edit kTextId.  A missing file leaves it empty; a damaged one shows as far as it reads;
// at most kMaxFileBytes of the file are read.  Links in the text open nothing.
//
// Run with DoModal under the module's resources (dawnpad::ModuleResourceScope); user-interface thread only.
#pragma once

#include "core/ResourceIds.h"
#include "win/gdi_classes.h"
#include "zylfc/ZylDialog.h"

class CDialog_Agreement : public CZylDialog {
 public:
  static constexpr UINT kTemplateId = dawnpad::kDialogAgreement;
  static constexpr int kTextId = 2003;
  static constexpr long kMaxFileBytes = 1 << 20;

  static void RegisterTemplate(HINSTANCE module);

  explicit CDialog_Agreement(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;

 protected:
  void OnLink(NMHDR* notify, LRESULT* result);

  DECLARE_MESSAGE_MAP()

 private:
  CFont m_font;
};
