#include "views/BaseTreeView.h"

IMPLEMENT_DYNCREATE(CBaseTreeView, CZylTreeView)

CBaseTreeView::CBaseTreeView() = default;
CBaseTreeView::~CBaseTreeView() = default;
