#include "frame/ZylMailOutlookView.h"

IMPLEMENT_DYNCREATE(CZylMailOutlookView, CZylView)

CZylMailOutlookView::CZylMailOutlookView() = default;

CZylMailOutlookView::~CZylMailOutlookView() = default;

BOOL CZylMailOutlookView::SelectFolderByName(LPCSTR) { return FALSE; }
