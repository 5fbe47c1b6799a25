/*
 * Searches a folder by wildcard. FindFile reads the whole folder at once into a sorted list, so
 * later changes on disk don't disturb a running search, and FindNextFile then steps through that
 * list. The getters describe the current entry, and there is none until FindNextFile has been
 * called once after FindFile.
 */
#include "win/filefind.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "win/gbk.h"
#include "win/path.h"

namespace fs = std::filesystem;

namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A drive colon counts only when no slash follows: "C:*.txt" splits after the colon into "C:" and
// "*.txt".
std::size_t LastSeparator(std::string_view path) {
  const std::size_t slash = path.find_last_of("\\/");
  const std::size_t colon = path.size() >= 2 && path[1] == ':' ? 1 : std::string_view::npos;
  if (slash == std::string_view::npos) return colon;
  return slash;
}

}  // namespace

namespace win {

// Iterative with one back-tracking point: linear in name × pattern, whatever the stars.
bool MatchesFilePattern(std::string_view name, std::string_view pattern) {
  std::size_t n = 0, p = 0;
  std::size_t starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || LowerAscii(pattern[p]) == LowerAscii(name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string_view::npos) {
      // On a mismatch the latest star takes one more character and matching resumes behind it. For
      // "aab" against "*ab", the star first takes nothing, fails at the second "a", then takes one
      // "a" and matches.
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace win

BOOL CFileFind::FindFile(LPCSTR pattern, DWORD) {
  Close();
  const std::string_view whole = pattern && *pattern ? pattern : "*.*";
  const std::size_t split = LastSeparator(whole);
  // The separator stays on the folder, so GetFilePath can simply put the name behind it.
  m_folder = split == std::string_view::npos ? "" : std::string(whole.substr(0, split + 1));
  std::string_view namePattern = split == std::string_view::npos ? whole : whole.substr(split + 1);
  // "*.*" matches names without a dot too, as on Windows.
  if (namePattern == "*.*") namePattern = "*";

  std::error_code error;
  fs::directory_iterator entry(win::MapPath(m_folder.empty() ? "." : m_folder), error);
  if (error) return FALSE;
  // directory_iterator leaves out "." and "..", which Windows searches report, so they are added
  // here.
  for (const char* dots : {".", ".."})
    if (win::MatchesFilePattern(dots, namePattern)) m_entries.push_back({dots, true});
  for (fs::directory_iterator end; !error && entry != end; entry.increment(error)) {
    std::string name = win::Utf8ToGbk(entry->path().filename().string());
    if (!win::MatchesFilePattern(name, namePattern)) continue;
    // Kept apart from error, so an entry whose kind can't be read is listed as a non-directory and
    // the loop goes on.
    std::error_code kindError;
    m_entries.push_back({std::move(name), entry->is_directory(kindError)});
  }
  std::sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
  return m_entries.empty() ? FALSE : TRUE;
}

BOOL CFileFind::FindNextFile() {
  if (m_next >= m_entries.size()) return FALSE;
  ++m_next;
  // FALSE already comes with the last entry, which is current all the same: with two entries the
  // calls return TRUE, then FALSE. Callers must handle the entry before testing the result.
  return m_next < m_entries.size() ? TRUE : FALSE;
}

void CFileFind::Close() {
  m_folder.clear();
  m_entries.clear();
  m_next = 0;
}

// m_next is one past the current entry; 0 means the search has not stepped yet.
const CFileFind::Entry* CFileFind::Current() const { return m_next == 0 ? nullptr : &m_entries[m_next - 1]; }

CString CFileFind::GetFileName() const { return Current() ? CString(Current()->name.c_str()) : CString(); }

CString CFileFind::GetFilePath() const { return Current() ? CString((m_folder + Current()->name).c_str()) : CString(); }

CString CFileFind::GetFileTitle() const {
  if (!Current()) return CString();
  const std::string& name = Current()->name;
  const std::size_t dot = name.find_last_of('.');
  // A name whose only dot comes first, such as ".profile", is kept whole; "a.tar.gz" gives
  // "a.tar".
  return CString(dot == std::string::npos || dot == 0 ? name.c_str() : name.substr(0, dot).c_str());
}

BOOL CFileFind::IsDirectory() const { return Current() && Current()->directory ? TRUE : FALSE; }

BOOL CFileFind::IsDots() const {
  return Current() && (Current()->name == "." || Current()->name == "..") ? TRUE : FALSE;
}
