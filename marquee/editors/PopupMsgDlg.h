// The marquee popup (template kTemplateId, "信息公告"): a marquee of display kind 3 shown in the messaging
// library's HTML pane over the dialog's client area, as the body of the library's page "note.htm" (its message
// styles); the pane follows the client area while there is a text.
// The text comes from another user: only what ticklon::CleanWebNoticeHtml keeps is shown (plain formatting,
// links and pictures over http or https).
//
// Run with DoModal under the module's resources; user-interface thread only.
#pragma once

#include "core/ResourceIds.h"
#include "ticklon/DisplayHtml.h"
#include "win/cstring.h"
#include "zylfc/ZylDialog.h"

class CPopupMsgDlg : public CZylDialog {
 public:
  static constexpr UINT kTemplateId = tickerra::kDialogPopupMsg;
  static constexpr UINT kDisplayId = 1002;

  static void RegisterTemplate(HINSTANCE module);

  CPopupMsgDlg(const CString& text, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;

  CDisplayHtml& Display() { return m_display; }
  // What the pane shows of a marquee's text.
  static CString CleanedText(const CString& text);

 protected:
  void OnSize(UINT nType, int cx, int cy);

  DECLARE_MESSAGE_MAP()

 private:
  CString m_strText;
  CDisplayHtml m_display;
};
