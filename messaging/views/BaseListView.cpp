#include "views/BaseListView.h"

IMPLEMENT_DYNCREATE(CBaseListView, CZylListView)
