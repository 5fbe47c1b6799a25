/*
 * Creates the folder tree in an archive window while the view itself is being created, then
 * forwards folder calls to it through the one pointer that OnCreate sets.
 */
#include "frame/ZylMailOutlookView.h"

#include "core/ModuleResources.h"
#include "folders/ZylMailTreeWnd.h"

namespace {

constexpr int kTreeArchiveIcon = 0;
constexpr int kTreeArchiveFlag = 0;

}  // namespace

IMPLEMENT_DYNCREATE(CZylMailOutlookView, CZylArchivesView)

BEGIN_MESSAGE_MAP(CZylMailOutlookView, CZylArchivesView)
  ON_WM_CREATE()
END_MESSAGE_MAP()

CZylMailOutlookView::CZylMailOutlookView() = default;

CZylMailOutlookView::~CZylMailOutlookView() = default;

int CZylMailOutlookView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CZylArchivesView::OnCreate(lpCreateStruct) == -1) return -1;
  // Comes after the base call because changing a style needs an existing window.
  ModifyStyle(WS_BORDER, 0);
  // Stays in scope until return, so it covers the tree's creation below.
  const postwick::ModuleResourceScope resources;
  // The cast also turns a window of another class into null.
  m_pTreeWnd = dynamic_cast<CZylMailTreeWnd*>(AddArchivesWnd(kTreeArchiveTitle, kTreeArchiveTitle, kTreeArchiveIcon,
                                                             kTreeArchiveId, RUNTIME_CLASS(CZylMailTreeWnd),
                                                             kTreeArchiveFlag));
  // Returning -1 makes the framework destroy the window and fail its creation.
  return m_pTreeWnd ? 0 : -1;
}

const std::vector<MailGroupRecord>& CZylMailOutlookView::UserFolders() const {
  // Static, so the returned reference stays valid after the call.
  static const std::vector<MailGroupRecord> kNoFolders;
  return m_pTreeWnd ? m_pTreeWnd->Folders() : kNoFolders;
}

BOOL CZylMailOutlookView::SelectFolderByName(LPCSTR name) {
  return m_pTreeWnd ? m_pTreeWnd->SelectFolderByName(name) : FALSE;
}

void CZylMailOutlookView::ShowFolder(int code) {
  if (m_pTreeWnd) m_pTreeWnd->ShowFolder(code);
}

void CZylMailOutlookView::BuildFolderTree() {
  if (m_pTreeWnd) m_pTreeWnd->BuildFolderTree();
}

void CZylMailOutlookView::RemoveUserFolders() {
  if (m_pTreeWnd) m_pTreeWnd->RemoveUserFolders();
}
