#include "WindowOfClass.h"
#include "zylfc/ZylDocument.h"

#include "zylfc/ZylRegistZylFileType.h"

IMPLEMENT_DYNCREATE(CZylDocument, CCmdTarget)

CZylDocument::CZylDocument() = default;

CZylDocument::~CZylDocument() = default;

void CZylDocument::SetTitle(LPCSTR title) {
  m_strTitle = title ? title : "";
  if (m_pView && m_pView->GetSafeHwnd()) m_pView->SetWindowText(m_strTitle);
}

void CZylDocument::SetDocumentIcon(HICON icon) {
  m_hIcon = icon;
  ShowIconOnView();
}

void CZylDocument::ShowIconOnView() {
  if (m_pView && m_pView->GetSafeHwnd()) m_pView->SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
}

BOOL CZylDocument::OnNewZylDocument() {
  CRuntimeClass* viewClass = m_pFileType ? m_pFileType->GetViewClass() : nullptr;
  const RECT place = m_bUseDefaultRect ? m_rcDefault : RECT{100, 100, 500, 500};
  DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  if (m_bShow) style |= WS_VISIBLE;
  if (m_bMaximize) style |= WS_MAXIMIZE;
  std::unique_ptr<CWnd> view = zylfc::CreateWindowOfClass(viewClass, m_strTitle, style, place, nullptr, 0);
  if (!view) return FALSE;
  m_pView = std::move(view);
  if (m_hIcon) ShowIconOnView();
  return TRUE;
}

BOOL CZylDocument::OnOpenZylDocument(LPCSTR) { return TRUE; }

BOOL CZylDocument::OnSaveZylDocument(LPCSTR) { return TRUE; }

void CZylDocument::OnCloseZylDocument() {
  if (m_pView && m_pView->GetSafeHwnd()) m_pView->DestroyWindow();
  m_pView.reset();
  m_bOpen = FALSE;
}
