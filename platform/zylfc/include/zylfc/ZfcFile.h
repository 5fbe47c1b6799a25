// The host's files: local files with a time stamp, and files of the server named "qor:route\category\name".
//
// The file functions themselves are CZylDataChannelCtrl::read_ZfcFile, write_ZfcFile and saveas_ZfcFile.
// A local file holds exactly the caller's bytes; its stamp is the file's modification time, given as the
// local date packed yyyymmdd and the local time packed hhmmss.  Server files exist only while the host
// has a ServerFileStore; without one every server path fails.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zylfc {

struct FileStamp {
  int date;  // yyyymmdd
  int time;  // hhmmss
};

struct StampedFile {
  std::string bytes;
  FileStamp stamp;
};

// The parts of "qor:route\category\name"; each is a plain name (no separator, no "..", not empty).
struct ServerFileName {
  std::string route;
  std::string category;
  std::string name;
};

// nullopt unless path starts with "qor:" (any case) and has exactly three plain parts.
std::optional<ServerFileName> ParseServerFileName(std::string_view path);

// Where the host keeps the files of the server (its connection, or a fixture folder in tests).
class ServerFileStore {
 public:
  virtual ~ServerFileStore() = default;
  virtual std::optional<StampedFile> Read(const ServerFileName& file) = 0;
  virtual bool Write(const ServerFileName& file, const StampedFile& content) = 0;
};

// The store server paths go to; null (the default) makes them unavailable.  The host keeps the store
// alive while it is set.
void SetServerFileStore(ServerFileStore* store);

// The local date and time of the platform clock, packed.
FileStamp CurrentFileStamp();

}  // namespace zylfc
