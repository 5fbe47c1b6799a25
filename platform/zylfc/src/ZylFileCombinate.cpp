/*
 * Keeps a set of named, dated files in memory and turns it into one sealed bundle file and back.
 * Entries lie in m_entries in their stored order and m_indexByName maps a name to its index there,
 * so the two must change together. Opening parses into local containers and moves them in only
 * once the whole bundle has proved valid, and writing emits the fields in the order in which
 * opening reads them. Positions and Find results refer to the vector, so adding or removing
 * entries can make them stale.
 */
#include "zylfc/ZylFileCombinate.h"

#include <sys/stat.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>

#include "SealedFile.h"
#include "win/path.h"
#include "zylfc/ZylDataChannelCtrl.h"

namespace {

constexpr std::string_view kMagic = "ZCB1";
// The fewest bytes an entry takes: its four words and a name of one byte.
constexpr std::size_t kSmallestEntryBytes = 4 * zylfc::kWordSize + 1;

// The bundle file's bytes, or nullopt when it can't be read or is too large to be a bundle.
std::optional<std::string> ReadBundleBytes(LPCSTR path) {
  const std::string linuxPath = win::MapPath(path);
  struct stat status {};
  // The size is checked before the read, so that an oversized file is refused without being
  // loaded.
  if (stat(linuxPath.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
      static_cast<std::uintmax_t>(status.st_size) > CZylFileCombinate::kMaxBundleSize)
    return std::nullopt;
  std::optional<std::string> bytes = win::ReadWholeFile(linuxPath);
  // Checked again because the file may have grown since the stat.
  if (!bytes || bytes->size() > CZylFileCombinate::kMaxBundleSize) return std::nullopt;
  return bytes;
}

}  // namespace

CZylFileCombinate::Entry* CZylFileCombinate::Find(std::string_view name) {
  const auto found = m_indexByName.find(name);
  return found == m_indexByName.end() ? nullptr : &m_entries[found->second];
}

const CZylFileCombinate::Entry* CZylFileCombinate::Find(std::string_view name) const {
  return const_cast<CZylFileCombinate*>(this)->Find(name);
}

void CZylFileCombinate::IndexNames() {
  // Removing an entry lowers the index of those behind it, so the map is built afresh rather than
  // patched.
  m_indexByName.clear();
  for (std::size_t i = 0; i < m_entries.size(); ++i) m_indexByName.emplace(m_entries[i].name, i);
}

BOOL CZylFileCombinate::OpenCombinatedFile(LPCSTR path) {
  // The old content goes first, so a failed open leaves an empty bundle; m_path still names the
  // file, and a later write with a null path goes there.
  m_entries.clear();
  m_indexByName.clear();
  m_path = path ? path : "";
  std::optional<std::string> bytes = path ? ReadBundleBytes(path) : std::nullopt;
  const std::optional<std::string_view> fields = bytes ? zylfc::UnsealedFields(*bytes, kMagic) : std::nullopt;
  if (!fields) return FALSE;
  zylfc::FieldReader reader(*fields);
  std::optional<std::uint32_t> count = reader.Word();
  // Bounds the count by the bytes left before reserve relies on it. With a smallest entry of 17
  // bytes, 100 bytes left would allow a count of 5 at most.
  if (!count || *count > reader.Left() / kSmallestEntryBytes) return FALSE;
  std::vector<Entry> entries;
  NameIndex indexByName;
  entries.reserve(*count);
  indexByName.reserve(*count);
  for (std::uint32_t i = 0; i < *count; ++i) {
    std::optional<std::string_view> name = reader.CountedBytes();
    std::optional<std::uint32_t> date = reader.Word();
    std::optional<std::uint32_t> time = reader.Word();
    std::optional<std::string_view> data = reader.CountedBytes();
    // The emplace stands last, so a name is entered only when its entry is whole, with the index
    // the coming push_back gives it. A repeated name fails the bundle.
    if (!name || name->empty() || name->find('\0') != std::string_view::npos || !date || !time || !data ||
        !indexByName.emplace(*name, entries.size()).second)
      return FALSE;
    entries.push_back({std::string(*name), std::string(*data), static_cast<int>(*date), static_cast<int>(*time)});
  }
  if (!reader.AtEnd()) return FALSE;
  m_entries = std::move(entries);
  m_indexByName = std::move(indexByName);
  return TRUE;
}

POSITION CZylFileCombinate::GetFirstFilePosition() const {
  return m_entries.empty() ? nullptr : reinterpret_cast<POSITION>(std::uintptr_t{1});
}

// A position is the entry's index plus one, so that null is the end.
void CZylFileCombinate::GetNextFile(POSITION& position, CString& name) const {
  // With two entries, position 1 yields index 0 and becomes 2, which yields index 1 and becomes
  // null.
  const std::uintptr_t index = reinterpret_cast<std::uintptr_t>(position) - 1;
  if (!position || index >= m_entries.size()) {
    position = nullptr;
    name.Empty();
    return;
  }
  name = CString(m_entries[index].name);
  position = index + 1 < m_entries.size() ? reinterpret_cast<POSITION>(index + 2) : nullptr;
}

BOOL CZylFileCombinate::ReadFile(LPCSTR name, char*& data, int& length, int& date, int& time) const {
  const Entry* entry = name ? Find(name) : nullptr;
  if (!entry) return FALSE;
  // The caller owns this buffer and frees it with delete[]. The closing NUL is not counted in
  // length, and on failure the outputs stay untouched.
  data = new char[entry->data.size() + 1];
  std::memcpy(data, entry->data.data(), entry->data.size());
  data[entry->data.size()] = '\0';
  length = static_cast<int>(entry->data.size());
  date = entry->date;
  time = entry->time;
  return TRUE;
}

int CZylFileCombinate::GetFileCount() const { return static_cast<int>(m_entries.size()); }

BOOL CZylFileCombinate::AddFile(LPCSTR path) {
  int length = 0;
  int date = 0;
  int time = 0;
  std::unique_ptr<char[]> data(path ? CZylDataChannelCtrl::read_ZfcFile(path, -1, &length, &date, &time) : nullptr);
  return data && AddFileData(path, data.get(), length, date, time);
}

BOOL CZylFileCombinate::AddFileData(LPCSTR name, const void* data, int length, int date, int time) {
  if (!name || !*name || length < 0 || (!data && length > 0)) return FALSE;
  std::string bytes = length > 0 ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(length)) : "";
  // A known name is overwritten in place, so it keeps its index and the map needs no change.
  if (Entry* entry = Find(name)) {
    *entry = {name, std::move(bytes), date, time};
  } else {
    m_indexByName.emplace(name, m_entries.size());
    m_entries.push_back({name, std::move(bytes), date, time});
  }
  return TRUE;
}

BOOL CZylFileCombinate::RemoveFile(LPCSTR name) {
  const auto found = name ? m_indexByName.find(std::string_view(name)) : m_indexByName.end();
  if (found == m_indexByName.end()) return FALSE;
  m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(found->second));
  IndexNames();
  return TRUE;
}

BOOL CZylFileCombinate::WriteCombinatedFile(LPCSTR path) {
  const std::string target = path ? path : m_path;
  if (target.empty()) return FALSE;
  std::string out(kMagic);
  zylfc::AppendWord(out, static_cast<std::uint32_t>(m_entries.size()));
  for (const Entry& entry : m_entries) {
    zylfc::AppendWord(out, static_cast<std::uint32_t>(entry.name.size()));
    out += entry.name;
    zylfc::AppendWord(out, static_cast<std::uint32_t>(entry.date));
    zylfc::AppendWord(out, static_cast<std::uint32_t>(entry.time));
    zylfc::AppendWord(out, static_cast<std::uint32_t>(entry.data.size()));
    out += entry.data;
  }
  zylfc::Seal(out);
  // The same limit that opening applies, measured after sealing, so no bundle is written that
  // would be too large to open again.
  if (out.size() > kMaxBundleSize) return FALSE;
  win::AtomicFile file(win::MapPathForCreate(target));
  if (!file.Write(out) || !file.Commit(win::AtomicFile::IfExists::Replace)) return FALSE;
  m_path = target;
  return TRUE;
}

BOOL CZylFileCombinate::CreateCombinatedFile(LPCSTR bundlePath, const CStringArray& files) {
  // Built aside, so that an unreadable file or a failed write leaves this object as it was.
  CZylFileCombinate bundle;
  for (INT_PTR i = 0; i < files.GetSize(); ++i)
    if (!bundle.AddFile(files[i])) return FALSE;
  if (!bundle.WriteCombinatedFile(bundlePath)) return FALSE;
  *this = std::move(bundle);
  return TRUE;
}
