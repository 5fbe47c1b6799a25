// The news viewer's resource object: registers the dock view "Tyrn" (3021) and the window template "TyrnWnd",
// starts the socket layer, and owns the one downloader of the module, which the category tree uses for the
// category file and the news indexes.
//
// Owner thread: the host's user-interface thread; a download blocks it until its deadline at most
// (kDownloadDeadlineMs unless the settings were changed).
#pragma once

#include <cstdint>

#include "net/HttpDownload.h"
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
  // The dock view, the sockets, the window template; 1.
  int OnInitResource() override;
  // Ends the sockets; 1.
  int OnReleaseResource() override;

  CHttpDownload& Downloader() { return m_download; }
  // Downloads address into localFile (a Windows path) within the deadline, refusing a file larger than
  // maxBytes; Download's result.
  int Download(const CString& address, const CString& localFile, std::int64_t maxBytes);
  static CString DefaultCategoryAddress();

 private:
  CHttpDownload m_download;
};

// The module's resource object, set by its constructor; null before and after it lives.
extern CNewsmereResource* g_pNewsmereResource;
