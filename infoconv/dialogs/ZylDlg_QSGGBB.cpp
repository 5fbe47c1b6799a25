/*
 * Lays out the announcement dialog and ties its edit control to m_strText, which carries the text
 * in before the dialog runs and out again when the controls are read.
 */
#include "dialogs/ZylDlg_QSGGBB.h"

#include "core/SifterraModule.h"
#include "win/ddx.h"
#include "win/dialog.h"
#include "win/edit.h"

IMPLEMENT_DYNAMIC(CZylDlg_QSGGBB, CZylDialog)

CZylDlg_QSGGBB::CZylDlg_QSGGBB(CWnd* pParent) : CZylDialog(sifterra::kDialogAnnouncement, pParent) {}

CZylDlg_QSGGBB::~CZylDlg_QSGGBB() = default;

void CZylDlg_QSGGBB::RegisterTemplate(HINSTANCE module) {
  using namespace win::dlg;
  // ES_WANTRETURN lets Enter start a new line in the text; without it Enter would press the
  // default button and publish a half-written announcement.
  constexpr DWORD kMultiLine = ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL;
  win::RegisterDialogTemplate(module, sifterra::kDialogAnnouncement,
                              {.caption = "向Zylmar用户发布公告",
                               .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER,
                               .cx = 240,
                               .cy = 150,
                               .items = {EditText(kTextEdit, 7, 7, 226, 116, kMultiLine),
                                         DefPushButton("发布", IDOK, 120, 130, 50, 14),
                                         PushButton("取消", IDCANCEL, 180, 130, 50, 14)}});
}

void CZylDlg_QSGGBB::DoDataExchange(CDataExchange* pDX) {
  CZylDialog::DoDataExchange(pDX);
  // One call serves both directions; pDX decides whether the text is shown or read.
  DDX_Text(pDX, kTextEdit, m_strText);
}
