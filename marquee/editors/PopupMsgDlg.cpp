/*
 * Shows a notice in an HTML pane that fills a resizable dialog. The constructor keeps the raw
 * text, and OnInitDialog creates the pane and gives it the text through CleanedText.
 * RegisterTemplate must have run before a dialog is opened, since the dialog is built from that
 * template.
 */
#include "editors/PopupMsgDlg.h"

#include <string>

#include "ticklon/HtmlCleaner.h"
#include "win/dialog.h"

namespace {

constexpr const char* kPopupCaption = "信息公告";
// The library's page for a notice shown on its own: empty, with the message styles.
constexpr const char* kNotePage = "note.htm";

win::DialogTemplate PopupTemplate() {
  return {.caption = kPopupCaption,
          .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | DS_CENTER,
          .cx = 240,
          .cy = 150,
          .items = {}};
}

}  // namespace

BEGIN_MESSAGE_MAP(CPopupMsgDlg, CZylDialog)
ON_WM_SIZE()
END_MESSAGE_MAP()

void CPopupMsgDlg::RegisterTemplate(HINSTANCE module) {
  win::RegisterDialogTemplate(module, kTemplateId, PopupTemplate());
}

CPopupMsgDlg::CPopupMsgDlg(const CString& text, CWnd* parent) : CZylDialog(kTemplateId, parent), m_strText(text) {}

CString CPopupMsgDlg::CleanedText(const CString& text) {
  return CString(ticklon::CleanWebNoticeHtml(std::string_view(text.GetString(), text.GetLength())).c_str());
}

BOOL CPopupMsgDlg::OnInitDialog() {
  CZylDialog::OnInitDialog();
  CRect client;
  GetClientRect(&client);
  m_display.Create(client, this, kDisplayId);
  m_display.ModifyStyleEx(WS_EX_CLIENTEDGE, WS_EX_STATICEDGE);
  m_display.SetPageBody(kNotePage, CleanedText(m_strText));
  return TRUE;
}

void CPopupMsgDlg::OnSize(UINT nType, int cx, int cy) {
  CZylDialog::OnSize(nType, cx, cy);
  // WM_SIZE can arrive before OnInitDialog has created the pane, hence the test of its handle.
  if (m_display.GetSafeHwnd() && !m_strText.IsEmpty()) m_display.MoveWindow(0, 0, cx, cy);
}
