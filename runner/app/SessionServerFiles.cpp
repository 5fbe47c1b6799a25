/*
 * Keeps a session's server files in a folder of its own and registers itself as the store that the
 * file functions use. Read and Write both find a file through PathOf, and its stamp is the file's
 * modification time on disk.
 */
#include "SessionServerFiles.h"

#include <sys/stat.h>

#include <system_error>

#include "win/gbk.h"
#include "win/path.h"

namespace zylqor {

namespace fs = std::filesystem;

SessionServerFiles::SessionServerFiles(const fs::path& fixtures, fs::path folder) : m_folder(std::move(folder)) {
  std::error_code error;
  // Clears what an earlier session left. Errors don't stop the constructor: without fixture files
  // the store simply starts empty.
  fs::remove_all(m_folder, error);
  fs::create_directories(m_folder, error);
  fs::copy(fixtures / "serverfiles", m_folder, fs::copy_options::recursive, error);
  zylfc::SetServerFileStore(this);
}

SessionServerFiles::~SessionServerFiles() { zylfc::SetServerFileStore(nullptr); }

// The parts are plain names (zylfc::ParseServerFileName), so the path stays inside the folder.
fs::path SessionServerFiles::PathOf(const zylfc::ServerFileName& file) const {
  return m_folder / win::GbkToUtf8(file.route) / win::GbkToUtf8(file.category) / win::GbkToUtf8(file.name);
}

std::optional<zylfc::StampedFile> SessionServerFiles::Read(const zylfc::ServerFileName& file) {
  const std::string path = PathOf(file).string();
  struct stat status {};
  // A missing file and a folder of that name both count as no file.
  if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  std::optional<std::string> bytes = win::ReadWholeFile(path);
  if (!bytes) return std::nullopt;
  const win::PackedDateTime written = win::PackLocalDateTime(status.st_mtime);
  return zylfc::StampedFile{std::move(*bytes), {written.date, written.time}};
}

bool SessionServerFiles::Write(const zylfc::ServerFileName& file, const zylfc::StampedFile& content) {
  const fs::path path = PathOf(file);
  std::error_code error;
  fs::create_directories(path.parent_path(), error);
  win::AtomicFile out(path.string());
  // Commit runs only after all bytes are written, so a failed write leaves an existing file as it
  // was. The stamp in content is not used.
  return out.Write(content.bytes) && out.Commit(win::AtomicFile::IfExists::Replace);
}

}  // namespace zylqor
