// The mail editor: the messaging library's HTML editor on the page "edit.htm", with the user's mail folder
// as its picture folder.  The HTML (GetSrcMsg), the send-ready HTML (GetSendMsg) and the lists of attached
// files and pictures are the base's.
//
// Owner thread only.
#pragma once

#include "ticklon/TicklonHtmlEditViewCtrl.h"

class CZylMailEditCtrl : public CTicklonHtmlEditViewCtrl {
  DECLARE_DYNCREATE(CZylMailEditCtrl)

 public:
  CZylMailEditCtrl();
  ~CZylMailEditCtrl() override;

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);

  DECLARE_MESSAGE_MAP()
};
