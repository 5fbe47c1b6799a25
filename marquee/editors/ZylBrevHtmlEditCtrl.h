// The HTML marquee editor: the messaging library's editor as it is; made by CZylBrevHtmlEditWnd.
#pragma once

#include "ticklon/TicklonHtmlEditViewCtrl.h"

class CZylBrevHtmlEditCtrl : public CTicklonHtmlEditViewCtrl {
  DECLARE_DYNCREATE(CZylBrevHtmlEditCtrl)
};
