// The preview of the mail reading view: the messaging library's page control showing the module's page
// "view.htm" and, in its body, the content of the mail chosen in the list.
//
// A mail's content comes from its sender: it is shown only after ticklon::CleanPeerHtml with web links kept
// (ticklon/HtmlCleaner.h), so nothing in it can run, load or submit; the store keeps the content as it
// arrived.
//
// Owner thread only.
#pragma once

#include "ticklon/TicklonHtmlViewCtrl.h"
#include "win/cstring.h"

class CZylMailHtmlView : public CTicklonHtmlViewCtrl {
  DECLARE_DYNCREATE(CZylMailHtmlView)

 public:
  // The module's page and the text its body holds before a mail is shown.
  static constexpr const char* kPageName = "view.htm";
  static constexpr const char* kEmptyBody = "<font face=\"宋体\">暂时还没有内容。</font>";

  CZylMailHtmlView();
  ~CZylMailHtmlView() override;

  // Shows the module's page "view.htm" (its styles and the empty body); OnDocumentComplete hears its name.
  void LoadViewPage();
  // Shows a mail's content (GBK HTML from outside) in the page's body, cleaned first.
  void ShowMailContent(LPCSTR html);
};
