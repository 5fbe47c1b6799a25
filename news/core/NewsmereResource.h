// The news viewer's resource object: registers the dock view "Tyrn" (3021) and the window template "TyrnWnd",
// starts the socket layer, and runs the module's downloads (the category file and the news indexes) on
// workers, each with the download settings of the module.
//
// Owner thread: the host's user-interface thread; a download never blocks it.  Destroying the object stops the
// downloads still running and waits for them: each ends at once, a host lookup under way included.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "net/HttpDownload.h"
#include "ticklon/WindowJobs.h"
#include "win/cstring.h"
#include "zylfc/ZylResource.h"

class CNewsmereResource : public CZylResource {
  DECLARE_DYNCREATE(CNewsmereResource)

 public:
  // The category file's address unless the server names another: the user-definition setting
  // kCategoryAddressKey, by default none (no category file is fetched).
  static constexpr char kCategoryAddressKey[] = "TyrnNewsUrl";
  // The whole of one download, repeats included.
  static constexpr DWORD kDownloadDeadlineMs = 15000;

  CNewsmereResource();
  ~CNewsmereResource() override;

  int OnCreate() override { return 1; }
  int OnAfterOpenUserDocument() override { return OnCreate(); }
  // Every news view builds its tree for the new user when on show; 1.
  int OnOpenUserDocument() override;
  // Every news view, whichever module opened it, forgets the user's categories, list and downloads; 1.
  int OnCloseUserDocument() override;
  // The dock view, the sockets, the window template; 1.
  int OnInitResource() override;
  // Ends the sockets; 1.
  int OnReleaseResource() override;

  // How a download ended: Download's result, and the bound that ended it when one did.
  struct DownloadOutcome {
    int result = CHttpDownload::kDownloadSourceFailed;
    CHttpDownload::Limit limit = CHttpDownload::Limit::None;
  };

  // What every download starts from: the downloader's defaults with the deadline kDownloadDeadlineMs.
  HttpDownloadSettings& DownloadSettings() { return m_downloadSettings; }
  // Downloads address into localFile (a Windows path) on a worker within the deadline, refusing a file larger
  // than maxBytes.  When it ends, message is posted to window (wParam: the number returned), whose handler
  // takes the outcome with TakeDownload.  Downloads into one local file take turns.
  std::uint64_t StartDownload(HWND window, UINT message, const CString& address, const CString& localFile,
                              std::int64_t maxBytes);
  std::optional<DownloadOutcome> TakeDownload(WPARAM number) { return m_downloads.Take(number); }
  // Asks a download to end early (kDownloadAborted); its outcome still arrives.
  void StopDownload(std::uint64_t number) { m_downloads.Stop(number); }
  static CString DefaultCategoryAddress();

 private:
  struct FileTurns;

  HttpDownloadSettings m_downloadSettings;
  std::shared_ptr<FileTurns> m_fileTurns;
  ticklon::WindowJobs<DownloadOutcome> m_downloads;  // destroyed first: the workers use the turns
};

// The module's resource object, set by its constructor; null before and after it lives.
extern CNewsmereResource* g_pNewsmereResource;
