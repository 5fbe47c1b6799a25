/*
 * Registers the module's dock view and window template with the host, passes the opening and
 * closing of a user document on to the views, and starts downloads. Each download runs as a task
 * with its own copies of settings and strings, and tasks that write the same local file take turns
 * through the FileTurns table.
 */
#include "core/NewsmereResource.h"

#include <map>
#include <mutex>
#include <string>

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

// A lock for each local file, which a download holds while it writes the file.
struct CNewsmereResource::FileTurns {
  // The table's mutex covers just the lookup, so downloads of different files don't hold each
  // other up. Entries stay in the map, so the same path gets the same mutex each time.
  std::shared_ptr<std::mutex> For(const std::string& localFile) {
    std::lock_guard lock(mutex);
    std::shared_ptr<std::mutex>& turn = byFile[localFile];
    if (!turn) turn = std::make_shared<std::mutex>();
    return turn;
  }

  std::mutex mutex;
  std::map<std::string, std::shared_ptr<std::mutex>> byFile;
};

IMPLEMENT_DYNCREATE(CNewsmereResource, CZylResource)

CNewsmereResource::CNewsmereResource() : m_fileTurns(std::make_shared<FileTurns>()) {
  g_pNewsmereResource = this;
  m_downloadSettings.totalTimeout = kDownloadDeadlineMs;
}

CNewsmereResource::~CNewsmereResource() {
  // Cleared only if it still points here, so an instance made later keeps its registration.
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

int CNewsmereResource::OnOpenUserDocument() {
  CZylTyrnBaseView::ServeTheUserInEveryView();
  return 1;
}

int CNewsmereResource::OnCloseUserDocument() {
  CZylTyrnBaseView::ForgetTheUserInEveryView();
  return 1;
}

int CNewsmereResource::OnReleaseResource() {
  // Balances the SockStartup of OnInitResource.
  WSACleanup();
  return 1;
}

CString CNewsmereResource::DefaultCategoryAddress() {
  char address[kAddressBufferSize] = {};
  CZylDataChannelCtrl::GetPrivateProfileString_UserDef(kCategoryAddressKey, "", address, sizeof address);
  return address;
}

std::uint64_t CNewsmereResource::StartDownload(HWND window, UINT message, const CString& address,
                                              const CString& localFile, std::int64_t maxBytes) {
  // A copy, so the byte limit of one download doesn't carry over to the next.
  HttpDownloadSettings settings = m_downloadSettings;
  settings.maxBytes = maxBytes;
  // Everything is captured by value because the task can outlast this call and its arguments; the
  // shared pointer keeps the table of turns alive for it.
  return m_downloads.Start(window, message,
                           [settings = std::move(settings), address = std::string(address.GetString()),
                            localFile = std::string(localFile.GetString()),
                            turns = m_fileTurns](std::stop_token stop) {
                             // Declared before the guard, so the mutex still exists when the guard
                             // unlocks it.
                             const std::shared_ptr<std::mutex> turn = turns->For(localFile);
                             const std::lock_guard ownTurn(*turn);
                             // Made only once the turn has come, and before the stop callback that
                             // refers to it. The callback is thus destroyed first, and its
                             // destructor waits for an Abort running on another thread.
                             CHttpDownload download(settings);
                             // Aborts at once when the stop came earlier; the download then ends at its start.
                             const std::stop_callback abort(stop, [&download] { download.Abort(); });
                             const int result = download.Download(address, localFile, FALSE);
                             return DownloadOutcome{result, download.LimitReached()};
                           });
}
