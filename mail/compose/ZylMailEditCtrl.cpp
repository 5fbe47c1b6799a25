/*
 * Points the editor at the user's mail directory for its pictures once the base window exists;
 * without the resource object creation still succeeds and no folder is set.
 */
#include "compose/ZylMailEditCtrl.h"

#include "core/PostwickResource.h"

IMPLEMENT_DYNCREATE(CZylMailEditCtrl, CTicklonHtmlEditViewCtrl)

BEGIN_MESSAGE_MAP(CZylMailEditCtrl, CTicklonHtmlEditViewCtrl)
  ON_WM_CREATE()
END_MESSAGE_MAP()

CZylMailEditCtrl::CZylMailEditCtrl() = default;
CZylMailEditCtrl::~CZylMailEditCtrl() = default;

int CZylMailEditCtrl::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CTicklonHtmlEditViewCtrl::OnCreate(lpCreateStruct) == -1) return -1;
  if (g_pPostwickResource) SetPictureFolder(g_pPostwickResource->m_strMailDir);
  return 0;
}
