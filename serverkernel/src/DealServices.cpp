// Small services of CDealBase for handlers: the connection pool given to Init, and directory creation.
#include <sys/stat.h>

#include <cerrno>

#include "keelbrin/DataConnectionPool.h"
#include "keelbrin/DealBase.h"
#include "win/gbk.h"
#include "win/path.h"

namespace {

std::string_view Trim(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n";
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

bool IsDirectory(const std::string& linuxPath) {
  struct stat info {};
  return stat(linuxPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool MakeDirectory(std::string_view windowsPath) {
  const std::string linuxPath = win::MapPathForCreate(windowsPath);
  // A level that already exists is fine as long as it is a directory; a plain file of that name
  // makes the call fail. errno is read only after mkdir has failed.
  return mkdir(linuxPath.c_str(), 0777) == 0 || (errno == EEXIST && IsDirectory(linuxPath));
}

}  // namespace

int CDealBase::GetDataConnectionSt(CDataConnectionEx*& connection) {
  // Cleared first, so the caller sees null when there is no pool.
  connection = nullptr;
  // The 0 lets the pool wait for a connection to come free, so this call can block for up to
  // kBorrowWaitMs.
  return m_pConnPool != nullptr ? m_pConnPool->GetDataConnection(connection, 0) : 0;
}

void CDealBase::CloseDataConnectionSt(CDataConnectionEx* connection) {
  if (connection != nullptr && m_pConnPool != nullptr) m_pConnPool->CloseDataConnection(connection);
}

void CDealBase::RemoveDataConnection(CDataConnectionEx* connection) {
  if (m_pConnPool != nullptr) m_pConnPool->RemoveDataConnection(connection);
}

// Every prefix of the path that ends before a separator is made in turn, from the top down.
int CDealBase::CreateMultiLevelDir(std::string_view path) {
  std::string directory(Trim(path));
  if (directory.empty()) return -1;
  // The loop makes a level only when it meets the separator after it, so without this one the last
  // level would be left out.
  if (directory.back() != '\\' && directory.back() != '/') directory += '\\';
  // Steps by whole GBK characters, because the second byte of one can have the value of a
  // backslash and would split a name.
  for (std::size_t pos = 0; pos < directory.size(); pos += win::GbkCharLength(directory, pos)) {
    const char c = directory[pos];
    const bool separator = c == '\\' || c == '/';
    const std::string_view prefix = std::string_view(directory).substr(0, pos);
    const bool isDriveOrRoot = prefix.empty() || prefix.back() == ':';
    // For "C:\a\b" the prefix "C:" is skipped, then "C:\a" and "C:\a\b" are made. Levels made
    // before a failure stay in place.
    if (separator && !isDriveOrRoot && !MakeDirectory(prefix)) return -1;
  }
  return 0;
}
