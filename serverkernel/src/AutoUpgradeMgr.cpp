/*
 * Scans the subdirectories of an upgrade directory into ready-made XML file lists, then answers
 * lookups from that table. ReadUpgradeList has to run after the directory is set, since the
 * lookups choose among the keys it stored and do not scan themselves. Two caller keys and a
 * default compete for each lookup through FindKey, so the list and the paths returned for the same
 * keys agree as long as the table is unchanged.
 */
#include "keelbrin/AutoUpgradeMgr.h"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "AnswerText.h"
#include "CallerText.h"
#include "VersionResource.h"
#include "win/gbk.h"
#include "win/path.h"

namespace {

namespace fs = std::filesystem;
using keelbrin::CReaderWriterGuard;
using keelbrin::LockMode;
using keelbrin::TextOf;

// Both names are lower case because they are compared with table keys that went through
// LowerAscii.
constexpr const char* kDefaultKey = "__default";
constexpr const char* kTestSuffix = "__t";

struct DirectoryEntry {
  std::string name;  // GBK
  bool isDirectory;
};

// The entries of a directory in byte order of their names; nullopt when it cannot be listed.  A link to a
// directory is not followed, so a link cycle cannot make the scan endless.
std::optional<std::vector<DirectoryEntry>> ListDirectory(const std::string& windowsPath) {
  std::error_code error;
  fs::directory_iterator it(win::MapPath(windowsPath), error);
  if (error) return std::nullopt;
  std::vector<DirectoryEntry> entries;
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (error) return std::nullopt;
    const bool isLink = it->is_symlink(error);
    const bool isDirectory = it->is_directory(error);
    if (isLink && isDirectory) continue;
    entries.push_back({win::Utf8ToGbk(it->path().filename().string()), isDirectory});
  }
  // Directory iteration has no specified order; sorting the GBK names makes the lists come out the
  // same for the same files.
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  return entries;
}

// Steps by whole GBK characters, because the second byte of a double-byte character can lie in the
// range of 'A' to 'Z' and changing it would yield another character.
std::string LowerAscii(std::string text) {
  for (std::size_t pos = 0; pos < text.size(); pos += win::GbkCharLength(text, pos)) {
    if (text[pos] >= 'A' && text[pos] <= 'Z') text[pos] = static_cast<char>(text[pos] - 'A' + 'a');
  }
  return text;
}

// The content is inserted as it is, so free text must be escaped before the call, while nested
// elements can be passed directly.
std::string Element(const char* tag, const std::string& escapedContent) {
  return std::string("<") + tag + ">" + escapedContent + "</" + tag + ">";
}

// Uses gmtime_r with a local buffer, so concurrent calls share no static result. Fractions of a
// second are dropped, and the text has the form "2001-02-03 04:05:06".
std::string UtcTimeText(fs::file_time_type time) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(time));
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
  return text;
}

}  // namespace

void CAutoUpgradeMgr::SetAutoUpgradeDir(const char* directory) {
  const CReaderWriterGuard lock(m_lock, LockMode::Write);
  m_sAutoUpgradeDir = TextOf(directory);
}

void CAutoUpgradeMgr::SetCompressedDir(const char* directory) { m_sCompressedDir = TextOf(directory); }

// Holds the write lock for the whole scan, so lookups wait and never see a half-filled table. When
// the upgrade directory cannot be listed, the table stays as it was and the result is 0.
int CAutoUpgradeMgr::ReadUpgradeList() {
  const CReaderWriterGuard lock(m_lock, LockMode::Write);
  const auto entries = ListDirectory(m_sAutoUpgradeDir);
  if (entries) {
    for (const DirectoryEntry& entry : *entries) {
      if (!entry.isDirectory) continue;
      const std::string path = m_sAutoUpgradeDir + "\\" + entry.name;
      // The key is lowered but the path keeps the name as found. If "ABC" and "abc" both exist,
      // "abc" sorts later and its list replaces the other. The null name marks the top level of a
      // list.
      m_lists[LowerAscii(entry.name)] = ReadUpgradeListImpl(nullptr, path.c_str());
    }
    m_bReaded = 1;
  }
  return entries ? 1 : 0;
}

// Recurses depth first, joining files and subdirectories in name order. A directory that cannot be
// listed or contributes no content yields an empty text, so it leaves no <Path> element in its
// parent. It takes no lock itself; ReadUpgradeList already holds it.
std::string CAutoUpgradeMgr::ReadUpgradeListImpl(const char* name, const char* path) {
  const std::string directory(TextOf(path));
  const auto entries = ListDirectory(directory);
  if (!entries) return {};
  std::string content;
  for (const DirectoryEntry& entry : *entries) {
    const std::string entryPath = directory + "\\" + entry.name;
    content += entry.isDirectory ? ReadUpgradeListImpl(entry.name.c_str(), entryPath.c_str())
                                 : FileElement(entry.name, entryPath);
  }
  if (content.empty()) return {};
  const std::string label = name != nullptr ? name : kWorkPathName;
  return "<Path>" + Element("Name", keelbrin::XmlEscape(label)) + content + "</Path>";
}

// An empty result leaves the file out of the list, as when it disappears between the listing and
// the reading of its size or time. The version elements appear only for a file with a version
// resource.
std::string CAutoUpgradeMgr::FileElement(const std::string& name, const std::string& path) {
  std::error_code error;
  const fs::path file = win::MapPath(path);
  const auto size = fs::file_size(file, error);
  if (error) return {};
  const auto written = fs::last_write_time(file, error);
  if (error) return {};
  std::string element = "<File>" + Element("Name", keelbrin::XmlEscape(name)) + Element("LWTime", UtcTimeText(written)) +
                        Element("Size", std::to_string(static_cast<std::int32_t>(static_cast<std::uint32_t>(size))));
  std::string version, productName, comments;
  if (GetVersionInfo(path.c_str(), version, productName, comments)) {
    element += Element("Version", keelbrin::XmlEscape(version)) + Element("ProdName", keelbrin::XmlEscape(productName)) +
               Element("UpgradeInfo", keelbrin::XmlEscape(comments));
  }
  return element + "</File>";
}

// Returns 0 without touching the three outputs when no version resource can be read.
int CAutoUpgradeMgr::GetVersionInfo(const char* file, std::string& version, std::string& productName,
                                    std::string& comments) {
  const auto info = keelbrin::ReadFileVersionResource(win::MapPath(TextOf(file)));
  if (!info) return 0;
  version = std::to_string(info->productVersionMS >> 16) + "." + std::to_string(info->productVersionMS & 0xFFFF) +
            "." + std::to_string(info->productVersionLS >> 16) + "." + std::to_string(info->productVersionLS & 0xFFFF);
  productName = info->productName;
  comments = info->comments;
  return 1;
}

// Must run under m_lock, which it does not take itself. With keys "a" and "b" and exact 0 it tries
// b__t, b, a__t, a, __default__t, __default; with exact set, only b, a, __default. Empty keys are
// skipped, and the result is empty when nothing matches. The comparison is by exact bytes, so a
// caller's key matches only in lower case.
std::string CAutoUpgradeMgr::FindKey(const char* keyA, const char* keyB, int exact) const {
  std::vector<std::string> candidates;
  for (const std::string_view key : {TextOf(keyB), TextOf(keyA), std::string_view(kDefaultKey)}) {
    if (key.empty()) continue;
    if (!exact) candidates.push_back(std::string(key) + kTestSuffix);
    candidates.emplace_back(key);
  }
  for (const std::string& candidate : candidates) {
    if (m_lists.contains(candidate)) return candidate;
  }
  return {};
}

std::string CAutoUpgradeMgr::GetUpgradeListXML(const char* keyA, const char* keyB, int exact) {
  const CReaderWriterGuard lock(m_lock, LockMode::Read);
  // An empty key finds nothing, since directory names are never empty, so no match gives an empty
  // list.
  const auto found = m_lists.find(FindKey(keyA, keyB, exact));
  return found != m_lists.end() ? found->second : std::string();
}

std::string CAutoUpgradeMgr::GetAutoUpgradeDir(const char* keyA, const char* keyB, int exact) {
  const CReaderWriterGuard lock(m_lock, LockMode::Read);
  // Without a match the result is the upgrade directory followed by a backslash.
  return m_sAutoUpgradeDir + "\\" + FindKey(keyA, keyB, exact);
}

// The key is still chosen from the scanned upgrade directory; whether the compressed directory has
// such an entry is not checked.
std::string CAutoUpgradeMgr::GetCompressedDir(const char* keyA, const char* keyB, int exact) {
  const CReaderWriterGuard lock(m_lock, LockMode::Read);
  return m_sCompressedDir + "\\" + FindKey(keyA, keyB, exact);
}

// Copies what it needs under the lock and tests the file after releasing it, so disk access does
// not hold up a writer.
std::string CAutoUpgradeMgr::GetUpgradeInfoPath(const char* keyA, const char* keyB, int exact) {
  std::string key;
  std::string directory;
  {
    const CReaderWriterGuard lock(m_lock, LockMode::Read);
    key = FindKey(keyA, keyB, exact);
    directory = m_sAutoUpgradeDir;
  }
  // The default key leaves no trace in the file name: "__default" gives upgradeinfo.xml,
  // "__default__t" gives upgradeinfo__t.xml, and "abc__t" gives upgradeinfo_abc__t.xml.
  for (std::size_t at = key.find(kDefaultKey); at != std::string::npos; at = key.find(kDefaultKey))
    key.erase(at, std::string_view(kDefaultKey).size());
  const std::string separator = key.empty() || key == kTestSuffix ? "" : "_";
  const std::string path = directory + "\\upgradeinfo" + separator + key + ".xml";
  std::error_code error;
  // Falls back to the common file when the specific one is absent or cannot be examined; the
  // common file itself is not checked for existence.
  return fs::is_regular_file(win::MapPath(path), error) ? path : directory + "\\upgradeinfo.xml";
}
