// The mail file type "邮件" (id 3003): its documents are the compose documents (CZud_Mail, files ".msl"),
// each shown by a compose view (CZylMailEditView) in a window of its own.
#pragma once

#include "zylfc/ZylRegistZylFileType.h"

class CZFtMail : public CZylRegistZylFileType {
  DECLARE_DYNCREATE(CZFtMail)

 public:
  // The name the type is registered under (CZylDataChannelCtrl::GetHft).
  static constexpr char kTypeName[] = "邮件";

  int OnRegistZylFileType() override;
};
