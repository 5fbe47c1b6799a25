// Web servers' answers to downloads: the input is read as a response header, a date and an address by the
// downloader's parsers, then served as the whole answer to a download of a file.
#include "LoopbackAnswer.h"
#include "NoNameLookups.h"
#include "net/HttpDownload.h"
#include "zyltest/FuzzSupport.h"

namespace {

constexpr char kLocalFile[] = "C:\\downloaded.txt";

void ParseAlone(std::string_view text) {
  CHttpDownload download;
  download.ParseUrl(text);
  download.ParseResponseHeader(text);
  CHttpDownload::ParseHttpDate(text);
  CHttpDownload::TemporaryFileName(text);
}

}  // namespace

ZYL_FUZZ_TARGET(http_download)(const std::uint8_t* data, std::size_t size) {
  static LoopbackAnswer server;
  const std::string_view answer = zyltest::FuzzText({data, size});
  ParseAlone(answer);

  zyltest::FuzzRoot();
  LookUpNoNames();  // redirects go nowhere but to numeric addresses
  server.Set(answer);
  HttpDownloadSettings settings;
  settings.connectTimeout = settings.receiveTimeout = settings.sendTimeout = settings.lookupTimeout = 2000;
  CHttpDownload download(settings);
  download.Download("http://127.0.0.1:" + std::to_string(server.Port()) + "/file.txt", kLocalFile, FALSE);
  return 0;
}
