// The class library's CDialog.
#include "dialogs/dialog_internal.h"
#include "win/ddx.h"
#include "win/msgbox.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_COMMAND(IDOK, &CDialog::OnOK)
  ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

// A template set by InitModalIndirect wins over the template id.
std::optional<win::DialogTemplate> CDialog::TemplateToMake(HINSTANCE module) const {
  if (m_indirectTemplate) return m_indirectTemplate;
  return win::detail::LoadDialogTemplate(module, m_nIDTemplate);
}

INT_PTR CDialog::DoModal() {
  // One object drives one window at a time; -1 also reports a template that could not be loaded.
  if (m_hWnd) return -1;
  const auto source = TemplateToMake(AfxGetResourceHandle());
  if (!source) return -1;
  // The owner: the parent's top-level window (a dialog's parent may be a control of another dialog), else the
  // window the user is working in.
  HWND owner = m_pParentWnd && m_pParentWnd->m_hWnd ? ::GetAncestor(m_pParentWnd->m_hWnd, GA_ROOT) : ::GetActiveWindow();
  return win::detail::RunModalDialog({.source = *source, .templateId = m_nIDTemplate, .parent = owner, .object = this},
                                     true);
}

// Makes no window: it stores what the next DoModal will use.
BOOL CDialog::InitModalIndirect(const win::DialogTemplate& dialogTemplate, CWnd* pParentWnd) {
  m_indirectTemplate = dialogTemplate;
  m_pParentWnd = pParentWnd;
  return TRUE;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
  m_nIDTemplate = nIDTemplate;
  // Without this TemplateToMake would return a template left by InitModalIndirect instead of the
  // one named by nIDTemplate.
  m_indirectTemplate.reset();
  const auto source = TemplateToMake(AfxGetResourceHandle());
  return source ? CreateFromTemplate(*source, pParentWnd) : FALSE;
}

BOOL CDialog::CreateIndirect(const win::DialogTemplate& dialogTemplate, CWnd* pParentWnd) {
  return CreateFromTemplate(dialogTemplate, pParentWnd);
}

BOOL CDialog::CreateFromTemplate(const win::DialogTemplate& dialogTemplate, CWnd* pParentWnd) {
  if (m_hWnd) return FALSE;
  m_pParentWnd = pParentWnd;
  HWND parent = pParentWnd ? pParentWnd->m_hWnd : nullptr;
  return win::detail::MakeModelessDialog(
             {.source = dialogTemplate, .templateId = m_nIDTemplate, .parent = parent, .object = this})
             ? TRUE
             : FALSE;
}

void CDialog::EndDialog(int nResult) { ::EndDialog(m_hWnd, nResult); }

// A failing DDX or DDV call leaves DoDataExchange by an exception, which ends here as FALSE. The
// exchanges after it are skipped, while members already read keep their new values.
BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
  CDataExchange exchange(this, bSaveAndValidate);
  try {
    DoDataExchange(&exchange);
  } catch (const win::detail::DataExchangeFailure&) {
    return FALSE;
  }
  return TRUE;
}

// Empty on purpose of overriding: a derived dialog lists its DDX and DDV calls here, and they run
// in both directions.
void CDialog::DoDataExchange(CDataExchange*) {}

// Win32 answers DM_GETDEFID with DC_HASDEFID in the high word and the id in the low word; the
// whole value is returned.
DWORD CDialog::GetDefID() const { return static_cast<DWORD>(SendMessage(DM_GETDEFID)); }

void CDialog::SetDefID(UINT nID) { SendMessage(DM_SETDEFID, nID); }

// With lParam 0, wParam is a direction: 0 for the next control, 1 for the previous. GotoDlgCtrl
// passes lParam 1, which makes wParam a window handle.
void CDialog::NextDlgCtrl() const { SendMessage(WM_NEXTDLGCTL, 0, 0); }

void CDialog::PrevDlgCtrl() const { SendMessage(WM_NEXTDLGCTL, 1, 0); }

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl) {
  if (pWndCtrl) SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(pWndCtrl->m_hWnd), 1);
}

void CDialog::MapDialogRect(LPRECT lpRect) const { ::MapDialogRect(m_hWnd, lpRect); }

BOOL CDialog::IsDialogMessage(LPMSG lpMsg) { return ::IsDialogMessageA(m_hWnd, lpMsg); }

BOOL CDialog::PreTranslateMessage(MSG* pMsg) { return win::detail::PreTranslateDialogKeys(m_hWnd, pMsg); }

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  // TRUE asks the dialog manager to set the initial focus; an override that sets it itself returns
  // FALSE.
  return TRUE;
}

void CDialog::OnOK() {
  // A refused value keeps the dialog open for correction.
  if (UpdateData(TRUE)) EndDialog(IDOK);
}

// Ends without UpdateData, so the members keep their values.
void CDialog::OnCancel() { EndDialog(IDCANCEL); }

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // CWnd::WindowProc does not see this message; OnInitDialog's result is the whole answer.
  if (message == WM_INITDIALOG) return OnInitDialog();
  return CWnd::WindowProc(message, wParam, lParam);
}
