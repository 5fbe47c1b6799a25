/*
 * Unpacks a bundle into the folder it lies in and points its message page at the files written
 * there. UnpackMessagePackageFile drives a PackageUnpacker, whose Open has to succeed before
 * Unpack, because it fills the name list that both of Unpack's passes walk. Each entry written
 * adds a pair of page reference and new path, and RewritePage applies the collected pairs at the
 * end. Of the path helpers, only UnusedFilePath asks the file system.
 */
#include "files/MessagePackage.h"

#include <algorithm>
#include <memory>
#include <string_view>

#include "core/LocalFiles.h"
#include "win/gbk.h"
#include "win/path.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfc/ZylFileCombinate.h"

namespace murmelo {
namespace {

// The name with "(number)" before its extension.
CString NumberedName(const CString& name, int number) {
  const int dot = name.ReverseFind('.');
  // A dot at position 0 counts as part of the stem: with number 1, ".lst" becomes ".lst(1)", while
  // "a.b.txt" becomes "a.b(1).txt".
  const int stemLength = dot > 0 ? dot : name.GetLength();
  CString numbered;
  numbered.Format("%s(%d)%s", name.Left(stemLength).GetString(), number, name.Mid(stemLength).GetString());
  return numbered;
}

bool IsMessagePage(const CString& name) {
  // sizeof counts the closing NUL, so 15 - 1 leaves the 14 characters to compare.
  const int suffixLength = static_cast<int>(sizeof kMessagePageSuffix) - 1;
  CString tail = name.Right(suffixLength);
  return tail.GetLength() == suffixLength && tail.MakeLower() == kMessagePageSuffix;
}

struct EntryBytes {
  std::unique_ptr<char[]> data;  // length bytes and a NUL
  int length;
};

// nullopt when the bundle can't deliver the entry.
std::optional<EntryBytes> ReadEntryBytes(const CZylFileCombinate& bundle, const CString& name) {
  char* data = nullptr;
  int length = 0;
  int date = 0;
  int time = 0;
  if (!bundle.ReadFile(name, data, length, date, time)) return std::nullopt;
  // The buffer the bundle handed out is owned here from now on and freed with delete[].
  return EntryBytes{std::unique_ptr<char[]>(data), length};
}

// The entry's content as text, up to its first NUL.
std::optional<CString> ReadEntryText(const CZylFileCombinate& bundle, const CString& name) {
  const std::optional<EntryBytes> entry = ReadEntryBytes(bundle, name);
  if (!entry) return std::nullopt;
  return CString(entry->data.get());
}

class PackageUnpacker {
 public:
  explicit PackageUnpacker(const CString& packagePath) : m_path(packagePath), m_folder(FolderOfPath(packagePath)) {}

  bool Open() {
    if (!m_bundle.OpenCombinatedFile(m_path)) return false;
    // The names are copied out first, so Unpack holds no position in the bundle while
    // TakeDepartmentList removes entries from it.
    for (POSITION position = m_bundle.GetFirstFilePosition(); position;) {
      CString name;
      m_bundle.GetNextFile(position, name);
      m_names.push_back(name);
    }
    return true;
  }

  // The page first, so that every entry's reference is rewritten wherever the entry lies in the bundle.
  std::optional<UnpackedPackage> Unpack(bool extractEntries) {
    UnpackedPackage package;
    CString page;
    for (const CString& name : m_names) {
      if (!IsMessagePage(name)) continue;
      const std::optional<CString> text = ReadEntryText(m_bundle, name);
      if (!text) return std::nullopt;
      // If several entries qualify as the page, the last one in bundle order wins.
      page = *text;
    }
    std::vector<PageReplacement> replacements;
    for (const CString& name : m_names) {
      if (!extractEntries || IsMessagePage(name) || BareFileName(name).IsEmpty()) continue;
      if (BareFileName(name) == kDepartmentListName) {
        if (!TakeDepartmentList(name, package.departmentLists)) return std::nullopt;
      } else if (!ExtractEntry(name, replacements)) {
        return std::nullopt;
      }
    }
    package.page = RewritePage(page, replacements);
    return package;
  }

 private:
  // False when the entry can't be read; a list that can't be taken out of the bundle is left in it.
  bool TakeDepartmentList(const CString& name, std::vector<CString>& lists) {
    const std::optional<CString> text = ReadEntryText(m_bundle, name);
    if (!text) return false;
    // The text was read before the removal, and it is handed on only once the bundle has been
    // written back without the entry. A failed removal skips the write.
    if (m_bundle.RemoveFile(name) && m_bundle.WriteCombinatedFile()) lists.push_back(*text);
    return true;
  }

  // False when the entry can't be read; an entry that can't be written is skipped.
  bool ExtractEntry(const CString& name, std::vector<PageReplacement>& replacements) {
    const std::optional<EntryBytes> entry = ReadEntryBytes(m_bundle, name);
    if (!entry) return false;
    const CString target = UnusedFilePath(m_folder, BareFileName(name));
    // The pair is recorded only after a successful write, so the page keeps its old reference to a
    // skipped entry. The reference is made from the full stored name, though the file gets just
    // the bare one.
    if (!target.IsEmpty() && CZylDataChannelCtrl::write_ZfcFile(target, entry->data.get(), -1, entry->length, -1, 0,
                                                                kSettingsFileKind, 0) == 1)
      replacements.emplace_back(PageReference(name), target);
    return true;
  }

  CZylFileCombinate m_bundle;
  CString m_path;
  CString m_folder;
  std::vector<CString> m_names;
};

}  // namespace

// Cuts at the same place as FolderOfPath, so the two parts joined give the path back: "a\b.zip"
// splits into "a\" and "b.zip".
CString BareFileName(const CString& path) { return path.Mid(LastSeparator(path) + 1); }

CString FolderOfPath(const CString& path) { return path.Left(LastSeparator(path) + 1); }

CString PageReference(const CString& storedName) {
  CString reference = storedName;
  // This must come before the blanks are replaced, or the "%20" made from a blank would be escaped
  // again. "a b%20c" becomes "a%20b%2520c".
  reference.Replace("%20", "%2520");
  reference.Replace(" ", "%20");
  return reference;
}

// Nothing is created here, so a second call returns the same path until the file exists.
// ExtractEntry writes each file before the next name is chosen, which keeps entries with equal
// bare names apart.
CString UnusedFilePath(const CString& folder, const CString& name) {
  if (!win::IsPlainFileName(name.GetString())) return {};
  if (!FileExists(folder + name)) return folder + name;
  for (int number = 1; number <= kMaxNameNumber; ++number) {
    const CString path = folder + NumberedName(name, number);
    if (!FileExists(path)) return path;
  }
  return {};
}

CString RewritePage(const CString& page, const std::vector<PageReplacement>& replacements) {
  const std::string_view text(page.GetString(), static_cast<std::size_t>(page.GetLength()));
  std::string rewritten;
  rewritten.reserve(text.size());
  std::size_t position = 0;
  while (position < text.size()) {
    const PageReplacement* longest = nullptr;
    for (const PageReplacement& replacement : replacements) {
      const std::string_view reference(replacement.first.GetString(), replacement.first.GetLength());
      // An empty reference would match everywhere without moving position, and the loop would
      // never end. Of equally long matches the first in the list is kept.
      if (!reference.empty() && text.substr(position, reference.size()) == reference &&
          (!longest || reference.size() > static_cast<std::size_t>(longest->first.GetLength())))
        longest = &replacement;
    }
    if (longest) {
      rewritten += longest->second.GetString();
      position += static_cast<std::size_t>(longest->first.GetLength());
    } else {
      // Steps over a whole GBK character, since its second byte can equal an ASCII letter and be
      // mistaken for the start of a reference.
      const std::size_t characterLength = win::GbkCharLength(text, position);
      rewritten += text.substr(position, characterLength);
      position += characterLength;
    }
  }
  return CString(rewritten);
}

std::optional<ChatPackageName> ReadChatPackageName(const CString& packagePath) {
  CString name = BareFileName(packagePath);
  const int dot = name.ReverseFind('.');
  if (dot >= 0) name = name.Left(dot);
  const int dollar = name.Find('$');
  // Covers both a missing "$" (-1) and a leading one (0).
  if (dollar < 1) return std::nullopt;
  // For "abcdefghi123$Room.zip" the "$" is at 12, so the code is the 3 characters from position 9,
  // "123", and the name is "Room". Any later "$" stays in the name.
  const CString code = dollar > kChatCodePosition ? name.Mid(kChatCodePosition, dollar - kChatCodePosition) : "";
  return ChatPackageName{code, name.Mid(dollar + 1)};
}

// Without extractEntries only the page is read, its references stay as they were, and neither the
// bundle nor its folder is written to.
std::optional<UnpackedPackage> UnpackMessagePackageFile(const CString& packagePath, bool extractEntries) {
  PackageUnpacker unpacker(packagePath);
  if (!unpacker.Open()) return std::nullopt;
  return unpacker.Unpack(extractEntries);
}

}  // namespace murmelo
