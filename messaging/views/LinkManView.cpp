#include "views/LinkManView.h"

IMPLEMENT_DYNCREATE(CLinkManView, CZylView)

CLinkManView::CLinkManView() = default;
CLinkManView::~CLinkManView() = default;
