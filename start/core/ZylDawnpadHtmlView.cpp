/*
 * Turns the host's WM_INITIALUPDATE message into a load of the installation's start page: the
 * message map leads it to the virtual OnInitialUpdate, which navigates to the file path built
 * under the client home.
 */
#include "core/ZylDawnpadHtmlView.h"

#include "core/EditionSettings.h"
#include "core/UserDefSettings.h"
#include "zylfc/ZylView.h"

IMPLEMENT_DYNCREATE(CZylDawnpadHtmlView, CTicklonHtmlViewCtrl)

BEGIN_MESSAGE_MAP(CZylDawnpadHtmlView, CTicklonHtmlViewCtrl)
ON_WM_CREATE()
ON_MESSAGE(WM_INITIALUPDATE, &CZylDawnpadHtmlView::OnInitialUpdateMessage)
END_MESSAGE_MAP()

CString CZylDawnpadHtmlView::StartPageAddress() {
  return dawnpad::userdef::ConfigFile(dawnpad::settings::kStartPageFile);
}

int CZylDawnpadHtmlView::OnCreate(LPCREATESTRUCT createStruct) {
  return CTicklonHtmlViewCtrl::OnCreate(createStruct) == -1 ? -1 : 0;
}

void CZylDawnpadHtmlView::OnInitialUpdate() { Navigate(StartPageAddress()); }

// The call is virtual, so a derived view can load something else without a message entry of its
// own.
LRESULT CZylDawnpadHtmlView::OnInitialUpdateMessage(WPARAM, LPARAM) {
  OnInitialUpdate();
  return 0;
}
