// The mail file type "邮件" (id 3003): registered with the host now, its documents (the compose documents)
// come with the compose window.
#pragma once

#include "zylfc/ZylRegistZylFileType.h"

class CZFtMail : public CZylRegistZylFileType {
  DECLARE_DYNCREATE(CZFtMail)
};
