#include "win/profile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "win/gbk.h"
#include "win/path.h"
#include "win/textfield.h"

namespace {

constexpr char kWindowsFolder[] = "C:\\windows";
constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kLineEnd = "\r\n";
constexpr auto kNotFound = std::string_view::npos;

// One writer at a time: a write reads, changes and replaces the whole file.
std::mutex writerMutex;

std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == kNotFound) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::string_view TrimRight(std::string_view text) { return text.substr(0, text.find_last_not_of(kBlanks) + 1); }

std::string_view Unquote(std::string_view value) {
  const bool quoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front();
  return quoted ? value.substr(1, value.size() - 2) : value;
}

enum class LineKind { Section, Entry, Other };

// What a line of the file is; name and value point into the line.
struct ProfileLine {
  LineKind kind = LineKind::Other;
  std::string_view name;
  std::string_view value;
};

ProfileLine Classify(std::string_view line) {
  const std::string_view text = Trim(line);
  if (text.empty() || text.front() == ';') return {};
  if (text.front() == '[') {
    const std::size_t close = win::FindGbkChar(text, ']', 1);
    return {LineKind::Section, Trim(text.substr(1, close == kNotFound ? kNotFound : close - 1)), {}};
  }
  const std::size_t equals = win::FindGbkChar(text, '=');
  if (equals == kNotFound) return {};
  const std::string_view key = Trim(text.substr(0, equals));
  if (key.empty()) return {};
  return {LineKind::Entry, key, Unquote(Trim(text.substr(equals + 1)))};
}

// An INI file as its lines, so that a change touches only the lines it is about.
class ProfileDocument {
 public:
  static ProfileDocument Parse(std::string_view bytes) {
    ProfileDocument document;
    for (std::size_t start = 0; start < bytes.size();) {
      const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
      std::string_view line = bytes.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      document.lines_.emplace_back(line);
      start = end + 1;
    }
    return document;
  }

  std::string Serialize() const {
    std::string bytes;
    for (const std::string& line : lines_) bytes.append(line).append(kLineEnd);
    return bytes;
  }

  const std::vector<std::string>& Lines() const { return lines_; }

  std::vector<std::string_view> SectionNames() const { return NamesOf(LineKind::Section, 0, lines_.size()); }

  std::vector<std::string_view> KeyNames(std::string_view section) const {
    const std::optional<Section> found = FindSection(section);
    return found ? NamesOf(LineKind::Entry, found->header + 1, found->end) : std::vector<std::string_view>{};
  }

  void SetValue(std::string_view section, std::string_view key, std::string_view value) {
    const std::optional<Section> found = FindSection(section);
    if (!found) {
      lines_.push_back("[" + std::string(section) + "]");
      lines_.push_back(EntryLine(key, value));
    } else if (const std::optional<std::size_t> entry = FindEntry(*found, key)) {
      lines_[*entry] = EntryLine(Classify(lines_[*entry]).name, value);
    } else {
      lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(LastEntryOrHeader(*found) + 1), EntryLine(key, value));
    }
  }

  // Both return whether anything was deleted.
  bool DeleteKey(std::string_view section, std::string_view key) {
    const std::optional<Section> found = FindSection(section);
    if (!found) return false;
    bool deleted = false;
    for (std::size_t line = found->end; line-- > found->header + 1;) {
      if (IsEntryFor(line, key)) {
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(line));
        deleted = true;
      }
    }
    return deleted;
  }

  bool DeleteSection(std::string_view section) {
    bool deleted = false;
    while (const std::optional<Section> found = FindSection(section)) {
      lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(found->header),
                   lines_.begin() + static_cast<std::ptrdiff_t>(found->end));
      deleted = true;
    }
    return deleted;
  }

 private:
  // The header's line and the line after the section's last line.
  struct Section {
    std::size_t header;
    std::size_t end;
  };

  static std::string EntryLine(std::string_view key, std::string_view value) {
    return std::string(key) + "=" + std::string(value);
  }

  std::optional<Section> FindSection(std::string_view name) const {
    for (std::size_t line = 0; line < lines_.size(); ++line) {
      const ProfileLine parsed = Classify(lines_[line]);
      if (parsed.kind == LineKind::Section && win::GbkEqualsIgnoreCase(parsed.name, name)) {
        std::size_t end = line + 1;
        while (end < lines_.size() && Classify(lines_[end]).kind != LineKind::Section) ++end;
        return Section{line, end};
      }
    }
    return std::nullopt;
  }

  bool IsEntryFor(std::size_t line, std::string_view key) const {
    const ProfileLine parsed = Classify(lines_[line]);
    return parsed.kind == LineKind::Entry && win::GbkEqualsIgnoreCase(parsed.name, key);
  }

  std::optional<std::size_t> FindEntry(const Section& section, std::string_view key) const {
    for (std::size_t line = section.header + 1; line < section.end; ++line) {
      if (IsEntryFor(line, key)) return line;
    }
    return std::nullopt;
  }

  std::size_t LastEntryOrHeader(const Section& section) const {
    for (std::size_t line = section.end; line-- > section.header + 1;) {
      if (Classify(lines_[line]).kind == LineKind::Entry) return line;
    }
    return section.header;
  }

  std::vector<std::string_view> NamesOf(LineKind kind, std::size_t begin, std::size_t end) const {
    std::vector<std::string_view> names;
    for (std::size_t line = begin; line < end; ++line) {
      const ProfileLine parsed = Classify(lines_[line]);
      if (parsed.kind == kind) names.push_back(parsed.name);
    }
    return names;
  }

  std::vector<std::string> lines_;
};

// A name with the ASCII letters of its single-byte characters in lower case: two names that
// GbkEqualsIgnoreCase finds equal fold to the same bytes.
std::string FoldedName(std::string_view name) {
  std::string folded(name);
  for (std::size_t pos = 0; pos < folded.size();) {
    const std::size_t length = win::GbkCharLength(folded, pos);
    const bool upperAscii = length == 1 && folded[pos] >= 'A' && folded[pos] <= 'Z';
    if (upperAscii) folded[pos] = static_cast<char>(folded[pos] - 'A' + 'a');
    pos += length;
  }
  return folded;
}

// The values of a file by section and key name, for look-ups; the first section and key of a name count.
class ProfileValues {
 public:
  explicit ProfileValues(const std::vector<std::string>& lines) {
    Entries* section = nullptr;  // null above the first section and in a repeated one
    for (const std::string& line : lines) {
      const ProfileLine parsed = Classify(line);
      if (parsed.kind == LineKind::Section) {
        const auto [place, first] = sections_.try_emplace(FoldedName(parsed.name));
        section = first ? &place->second : nullptr;
      } else if (parsed.kind == LineKind::Entry && section != nullptr) {
        section->try_emplace(FoldedName(parsed.name), parsed.value);
      }
    }
  }

  std::optional<std::string_view> Value(std::string_view section, std::string_view key) const {
    const auto entries = sections_.find(FoldedName(section));
    if (entries == sections_.end()) return std::nullopt;
    const auto entry = entries->second.find(FoldedName(key));
    if (entry == entries->second.end()) return std::nullopt;
    return entry->second;
  }

 private:
  using Entries = std::unordered_map<std::string, std::string>;
  std::unordered_map<std::string, Entries> sections_;
};

// A file as read: its lines for the lists of names, its values for look-ups.
struct ParsedProfile {
  explicit ParsedProfile(std::string_view bytes) : document(ProfileDocument::Parse(bytes)), values(document.Lines()) {}

  ProfileDocument document;
  ProfileValues values;
};

// ---- Parsed files, kept while they stay as they were ----

// What tells one version of a file from another: a write in place changes its time or size, a replacement
// its inode.
struct FileVersion {
  dev_t device;
  ino_t inode;
  off_t size;
  timespec modified;

  bool operator==(const FileVersion& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
  }
};

std::optional<FileVersion> VersionOf(const std::string& linuxPath) {
  struct stat status {};
  if (::stat(linuxPath.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return FileVersion{status.st_dev, status.st_ino, status.st_size, status.st_mtim};
}

// A file written again within the resolution of its time stamp keeps the stamp, and maybe its size, so a
// version is kept only once its stamp is older than the coarsest resolution (FAT's two seconds).  Time
// stamps are on the real clock, whatever the platform clock says.
constexpr std::chrono::seconds kSettledAfter{2};

bool IsSettled(const FileVersion& version, std::chrono::system_clock::time_point readStart) {
  using namespace std::chrono;
  const nanoseconds sinceEpoch = seconds(version.modified.tv_sec) + nanoseconds(version.modified.tv_nsec);
  return system_clock::time_point(duration_cast<system_clock::duration>(sinceEpoch)) + kSettledAfter <= readStart;
}

// Parsed profile files by Linux path, each used only while its file's version is the one that was read.
// Bounded: files over kMaxFileBytes are not kept, and past kMaxFiles the least recently used one goes.
class ProfileCache {
 public:
  std::shared_ptr<const ParsedProfile> Read(const std::string& linuxPath) {
    const auto readStart = std::chrono::system_clock::now();
    const std::optional<FileVersion> version = VersionOf(linuxPath);
    if (!version) {
      Forget(linuxPath);
      return std::make_shared<const ParsedProfile>("");
    }
    if (std::shared_ptr<const ParsedProfile> kept = Kept(linuxPath, *version)) return kept;
    const std::optional<std::string> bytes = win::ReadWholeFile(linuxPath);
    auto parsed = std::make_shared<const ParsedProfile>(bytes.value_or(std::string()));
    if (bytes && version->size <= kMaxFileBytes && IsSettled(*version, readStart)) Keep(linuxPath, *version, parsed);
    return parsed;
  }

  void Forget(const std::string& linuxPath) {
    std::lock_guard lock(mutex_);
    entries_.erase(linuxPath);
  }

 private:
  static constexpr std::size_t kMaxFiles = 32;
  static constexpr off_t kMaxFileBytes = 1 << 20;

  struct Entry {
    FileVersion version;
    std::shared_ptr<const ParsedProfile> parsed;
    std::uint64_t lastUse;
  };

  // The kept file when it is of this version; an entry of another version is dropped.
  std::shared_ptr<const ParsedProfile> Kept(const std::string& linuxPath, const FileVersion& version) {
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(linuxPath);
    if (found == entries_.end()) return nullptr;
    if (!(found->second.version == version)) {
      entries_.erase(found);
      return nullptr;
    }
    found->second.lastUse = ++uses_;
    return found->second.parsed;
  }

  void Keep(const std::string& linuxPath, const FileVersion& version, std::shared_ptr<const ParsedProfile> parsed) {
    std::lock_guard lock(mutex_);
    if (entries_.size() >= kMaxFiles && !entries_.contains(linuxPath)) {
      entries_.erase(std::min_element(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) {
        return a.second.lastUse < b.second.lastUse;
      }));
    }
    entries_.insert_or_assign(linuxPath, Entry{version, std::move(parsed), ++uses_});
  }

  std::mutex mutex_;
  std::unordered_map<std::string, Entry> entries_;
  std::uint64_t uses_ = 0;
};

// Never destroyed, so that a thread still reading settings while the process ends finds it.
ProfileCache& Cache() {
  static ProfileCache& cache = *new ProfileCache;
  return cache;
}

std::string ProfileWindowsPath(std::string_view fileName) {
  if (!win::IsPlainFileName(fileName)) return std::string(fileName);
  return std::string(kWindowsFolder) + "\\" + std::string(fileName);
}

std::shared_ptr<const ParsedProfile> ReadProfile(LPCSTR fileName) {
  if (fileName == nullptr) return std::make_shared<const ParsedProfile>("");
  return Cache().Read(win::MapPath(ProfileWindowsPath(fileName)));
}

DWORD CopyValue(std::string_view value, std::span<char> buffer) {
  return static_cast<DWORD>(win::CopyToField(buffer.data(), buffer.size(), value));
}

DWORD CopyList(const std::vector<std::string_view>& names, std::span<char> buffer) {
  std::string list;
  for (std::string_view name : names) list.append(name).push_back('\0');
  if (list.size() < buffer.size()) return CopyValue(list, buffer);
  // Too long: cut to nSize - 2 bytes, followed by two NULs.
  buffer.back() = '\0';
  if (buffer.size() < 2) return 0;
  win::CopyToField(buffer.data(), buffer.size() - 1, list);
  return static_cast<DWORD>(buffer.size() - 2);
}

UINT LeadingDecimal(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  UINT number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    number = number * 10 + static_cast<UINT>(c - '0');
  }
  return negative ? 0u - number : number;
}

// A section or key name as the file holds it: without the blanks around it.  None for a name that ends in a
// lead byte without its second byte: written, that byte would take the ']' or '=' after it for its second
// byte, so such a name is never written and finds nothing.
std::optional<std::string_view> ProfileName(std::string_view name) {
  const std::string_view trimmed = Trim(name);
  if (win::EndsWithLoneLeadByte(trimmed)) return std::nullopt;
  return trimmed;
}

std::optional<std::string_view> FindValue(const ProfileValues& values, LPCSTR section, LPCSTR key) {
  const std::optional<std::string_view> sectionName = ProfileName(section);
  const std::optional<std::string_view> keyName = ProfileName(key);
  if (!sectionName || !keyName) return std::nullopt;
  return values.Value(*sectionName, *keyName);
}

bool HasLineBreak(std::string_view text) { return text.find_first_of(kLineEnd) != kNotFound; }

bool IsWritableSection(std::string_view name) {
  return !HasLineBreak(name) && win::FindGbkChar(name, ']') == kNotFound;
}

bool IsWritableKey(std::string_view name) {
  return !name.empty() && name.front() != '[' && name.front() != ';' && !HasLineBreak(name) &&
         win::FindGbkChar(name, '=') == kNotFound;
}

// A write with its names as the file will hold them.  No key deletes the section, no value the key.
struct ProfileChange {
  std::string_view section;
  std::optional<std::string_view> key;
  std::optional<std::string_view> value;
};

// None when a name or the value would change the file's structure.
std::optional<ProfileChange> WritableChange(LPCSTR section, LPCSTR key, LPCSTR value) {
  ProfileChange change;
  const std::optional<std::string_view> sectionName = ProfileName(section);
  if (!sectionName || !IsWritableSection(*sectionName)) return std::nullopt;
  change.section = *sectionName;
  if (key != nullptr) {
    change.key = ProfileName(key);
    if (!change.key || !IsWritableKey(*change.key)) return std::nullopt;
  }
  if (value != nullptr) {
    if (HasLineBreak(value)) return std::nullopt;
    change.value = value;
  }
  return change;
}

// Applies a write to the document; false when there was nothing to delete.
bool Apply(ProfileDocument& document, const ProfileChange& change) {
  if (!change.key) return document.DeleteSection(change.section);
  if (!change.value) return document.DeleteKey(change.section, *change.key);
  document.SetValue(change.section, *change.key, *change.value);
  return true;
}

bool Save(const ProfileDocument& document, const std::string& linuxPath) {
  win::AtomicFile file(linuxPath);
  return file.Write(document.Serialize()) && file.Commit(win::AtomicFile::IfExists::Replace);
}

// Applies the changes to the file in one replacement; false, the file untouched, when it can't be read, locked
// or written.  Nothing is written when no change changes anything.
BOOL WriteChanges(LPCSTR fileName, std::span<const ProfileChange> changes) {
  std::lock_guard lock(writerMutex);
  if (win::IsPlainFileName(fileName)) CreateDirectoryA(kWindowsFolder, nullptr);  // there on every Windows machine
  const std::string linuxPath = win::MapPathForCreate(ProfileWindowsPath(fileName));
  const win::FileWriteLock hold(linuxPath, win::FileWriteLock::IfMissing::Make);
  if (!hold.Held()) return FALSE;
  const std::optional<std::string> bytes = hold.Read();
  if (!bytes) return FALSE;  // never replace a file that could not be read

  ProfileDocument document = ProfileDocument::Parse(*bytes);
  bool changed = false;
  for (const ProfileChange& change : changes) changed |= Apply(document, change);
  if (!changed) return TRUE;
  const bool saved = Save(document, linuxPath);
  Cache().Forget(linuxPath);
  return saved;
}

}  // namespace

DWORD GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString,
                               DWORD nSize, LPCSTR lpFileName) {
  if (lpReturnedString == nullptr || nSize == 0) return 0;
  const std::span<char> buffer(lpReturnedString, nSize);
  const std::shared_ptr<const ParsedProfile> profile = ReadProfile(lpFileName);
  if (lpAppName == nullptr) return CopyList(profile->document.SectionNames(), buffer);
  if (lpKeyName == nullptr) {
    const std::optional<std::string_view> section = ProfileName(lpAppName);
    return CopyList(section ? profile->document.KeyNames(*section) : std::vector<std::string_view>{}, buffer);
  }
  const std::optional<std::string_view> value = FindValue(profile->values, lpAppName, lpKeyName);
  return CopyValue(value ? *value : TrimRight(lpDefault != nullptr ? lpDefault : ""), buffer);
}

UINT GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName) {
  if (lpAppName == nullptr || lpKeyName == nullptr) return static_cast<UINT>(nDefault);
  const std::shared_ptr<const ParsedProfile> profile = ReadProfile(lpFileName);
  const std::optional<std::string_view> value = FindValue(profile->values, lpAppName, lpKeyName);
  return value ? LeadingDecimal(*value) : static_cast<UINT>(nDefault);
}

BOOL WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName) {
  if (lpAppName == nullptr) return lpKeyName == nullptr && lpString == nullptr;
  if (lpFileName == nullptr || *lpFileName == '\0') return FALSE;
  const std::optional<ProfileChange> change = WritableChange(lpAppName, lpKeyName, lpString);
  if (!change) return FALSE;
  return WriteChanges(lpFileName, std::span(&*change, 1));
}

BOOL win::WriteProfileEntries(LPCSTR lpAppName, std::span<const ProfileEntry> entries, LPCSTR lpFileName) {
  if (lpAppName == nullptr || lpFileName == nullptr || *lpFileName == '\0') return FALSE;
  std::vector<ProfileChange> changes;
  for (const ProfileEntry& entry : entries) {
    if (entry.key == nullptr) return FALSE;
    const std::optional<ProfileChange> change = WritableChange(lpAppName, entry.key, entry.value.c_str());
    if (!change) return FALSE;
    changes.push_back(*change);
  }
  return WriteChanges(lpFileName, changes);
}
