/*
 * Shows a rich-text file in a read-only control. OnInitDialog prepares the control, then
 * StreamAgreement opens the file and sends EM_STREAMIN, during which the control calls
 * ReadAgreement for one chunk after another. The AgreementStream on StreamAgreement's stack
 * carries the file and the remaining byte budget between those calls; it may live there, and the
 * file be closed right afterwards, because SendMessage returns only when the streaming is over.
 */
#include "dialogs/Dialog_Agreement.h"

#include <cstdio>

#include "core/UserDefSettings.h"
#include "win/dialog.h"
#include "win/path.h"
#include "win/richedit.h"

namespace {

constexpr char kAgreementFile[] = "agmt.rtf";

win::DialogTemplate AgreementTemplate() {
  return {.caption = "免责声明",
          .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER,
          .cx = 320,
          .cy = 220,
          .items = {win::dlg::Control(RICHEDIT_CLASS, CDialog_Agreement::kTextId, "",
                                      WS_BORDER | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
                                      7, 7, 306, 180),
                    win::dlg::DefPushButton("确定", IDOK, 200, 198, 50, 14),
                    win::dlg::PushButton("关闭", IDCANCEL, 263, 198, 50, 14)}};
}

// The file being streamed in and how many of its bytes may still be read.
struct AgreementStream {
  std::FILE* file;
  long remaining;
};

DWORD ReadAgreement(DWORD_PTR cookie, BYTE* buffer, LONG wanted, LONG* read) {
  auto* stream = reinterpret_cast<AgreementStream*>(cookie);
  // The budget caps the read: with 4096 bytes wanted and 1000 remaining, 1000 are asked for. At 0
  // nothing is read, and the zero count ends the stream just as the end of the file does.
  const long chunk = wanted < stream->remaining ? wanted : stream->remaining;
  const std::size_t got = chunk > 0 ? std::fread(buffer, 1, static_cast<std::size_t>(chunk), stream->file) : 0;
  stream->remaining -= static_cast<long>(got);
  *read = static_cast<LONG>(got);
  // Zero means no error to the control, so a failed read ends the text early instead of being
  // reported.
  return 0;
}

// Streams the rich-text file into the control; a missing file leaves it as it is.
void StreamAgreement(HWND control, const CString& path) {
  std::FILE* file = win::OpenFile(path.GetString(), "rb");
  if (!file) return;
  AgreementStream stream{file, CDialog_Agreement::kMaxFileBytes};
  EDITSTREAM editStream{reinterpret_cast<DWORD_PTR>(&stream), 0, ReadAgreement};
  ::SendMessage(control, EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&editStream));
  std::fclose(file);
}

}  // namespace

BEGIN_MESSAGE_MAP(CDialog_Agreement, CZylDialog)
ON_NOTIFY(EN_LINK, CDialog_Agreement::kTextId, &CDialog_Agreement::OnLink)
END_MESSAGE_MAP()

void CDialog_Agreement::RegisterTemplate(HINSTANCE module) {
  win::RegisterDialogTemplate(module, kTemplateId, AgreementTemplate());
}

CDialog_Agreement::CDialog_Agreement(CWnd* parent) : CZylDialog(kTemplateId, parent) {}

BOOL CDialog_Agreement::OnInitDialog() {
  CZylDialog::OnInitDialog();
  m_font.CreateFont(12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, PROOF_QUALITY, VARIABLE_PITCH, "宋体");
  // WM_SETFONT does not pass ownership of the font, so it is held in a member that outlives this
  // method.
  const HWND text = ::GetDlgItem(GetSafeHwnd(), kTextId);
  ::SendMessage(text, WM_SETFONT, reinterpret_cast<WPARAM>(m_font.GetSafeHandle()), TRUE);
  ::SendMessage(text, EM_EXLIMITTEXT, 0, kMaxFileBytes);
  ::SendMessage(text, EM_SETEVENTMASK, 0, ENM_LINK);
  StreamAgreement(text, dawnpad::userdef::ConfigFile(kAgreementFile));
  return TRUE;
}

void CDialog_Agreement::OnLink(NMHDR*, LRESULT* result) { *result = 0; }
