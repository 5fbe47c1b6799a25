// Finding files by a pattern: the class library's CFileFind.
//
// The pattern is a Windows path whose last component may hold the wildcards '*' (any run of characters) and
// '?' (one byte); they match without regard to ASCII case, as on Windows.  The entries of the folder are
// taken when FindFile is called, in byte order, with "." and ".." among them as Windows gives them.  As in
// the class library, FindNextFile moves to the next entry and answers whether another one follows it, so
// the usual loop is:
//
//   for (BOOL more = finder.FindFile(pattern); more;) { more = finder.FindNextFile(); ... }
//
// Threads: one object per thread.
#pragma once

#include <string>
#include <vector>

#include "win/cstring.h"
#include "win/types.h"

class CFileFind {
 public:
  CFileFind() = default;
  CFileFind(const CFileFind&) = delete;
  CFileFind& operator=(const CFileFind&) = delete;

  // Takes the entries of the pattern's folder that match its last component (null: "*.*"); TRUE when there
  // is at least one.  No entry is current until FindNextFile.
  BOOL FindFile(LPCSTR pattern = nullptr, DWORD flags = 0);
  // Makes the next entry current; TRUE when another follows it.  Without a next entry: FALSE, no change.
  BOOL FindNextFile();
  void Close();

  // Of the current entry (empty, or false, before the first FindNextFile).
  CString GetFileName() const;   // "name.ext"
  CString GetFilePath() const;   // the pattern's folder, a separator and the name
  CString GetFileTitle() const;  // the name without its last extension
  BOOL IsDirectory() const;
  BOOL IsDots() const;  // "." or ".."

 private:
  struct Entry {
    std::string name;  // GBK
    bool directory = false;
  };

  const Entry* Current() const;

  std::string m_folder;  // the pattern's folder with its trailing separator, or empty
  std::vector<Entry> m_entries;
  std::size_t m_next = 0;
};

namespace win {
// Whether name matches pattern ('*' and '?', ASCII case ignored).
bool MatchesFilePattern(std::string_view name, std::string_view pattern);
}  // namespace win
