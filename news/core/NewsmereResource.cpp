#include "core/NewsmereResource.h"

#include "core/NewsmereModule.h"
#include "net/Socket.h"
#include "views/ZylTyrnBaseView.h"
#include "zylfc/ZylDataChannelCtrl.h"

CNewsmereResource* g_pNewsmereResource = nullptr;

namespace {

constexpr DWORD kDockViewStyle = 0x80000001;
constexpr RECT kDockViewRect{20, 20, 600, 430};
constexpr int kAddressBufferSize = 260;

}  // namespace

IMPLEMENT_DYNCREATE(CNewsmereResource, CZylResource)

CNewsmereResource::CNewsmereResource() {
  g_pNewsmereResource = this;
  m_download.Settings().totalTimeout = kDownloadDeadlineMs;
}

CNewsmereResource::~CNewsmereResource() {
  if (g_pNewsmereResource == this) g_pNewsmereResource = nullptr;
}

int CNewsmereResource::OnInitResource() {
  using namespace newsmere;
  LoadDockView(kCaption, "", kDockViewStyle, kDockViewId, 0, kDockViewRect, RUNTIME_CLASS(CZylTyrnBaseView), nullptr,
               0, 1, 1, 0, 1, 1);
  SockStartup();
  // Other modules open the view by the template's registered name.
  RegistZylWndTemplate(kTemplateId, 0, kTemplateName, kCaption, "", RUNTIME_CLASS(CZylTyrnWnd), 0);
  return 1;
}

int CNewsmereResource::OnReleaseResource() {
  WSACleanup();
  return 1;
}

CString CNewsmereResource::DefaultCategoryAddress() {
  char address[kAddressBufferSize] = {};
  CZylDataChannelCtrl::GetPrivateProfileString_UserDef(kCategoryAddressKey, "", address, sizeof address);
  return address;
}

int CNewsmereResource::Download(const CString& address, const CString& localFile, std::int64_t maxBytes) {
  m_download.Settings().maxBytes = maxBytes;
  return m_download.Download(address.GetString(), localFile.GetString(), FALSE);
}
