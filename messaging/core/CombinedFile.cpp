/*
 * Unpacks a bundle of files into the folder the bundle lies in and points the texts in it to the
 * unpacked files. Open lists the entries and must succeed before Unpack. Unpack holds the index
 * page in memory while the other entries are written, each of them replacing its name in the page
 * by its path on disk, and writes the page last. With imageFolder set, images go to a subfolder
 * and the other entries get the images' new paths as well.
 */
#include "core/CombinedFile.h"

#include <algorithm>
#include <memory>
#include <string>
#include <optional>
#include <vector>

#include "core/LocalFiles.h"
#include "win/path.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfc/ZylFileCombinate.h"

namespace murmelo {
namespace {

constexpr char kIndexSuffix[] = "index.htm";
constexpr char kImageFolderName[] = "image";
constexpr int kTextEntryHeaderSize = 8;

struct EntryName {
  CString full;
  CString shortName;
  bool isImage;
};

struct EntryContent {
  std::unique_ptr<char[]> data;
  int length;
  int date;
  int time;
};

CString ShortNameOf(const CString& name) { return name.Mid(LastSeparator(name) + 1); }

// Whether the entry lies in a folder named "image" of the bundle.
bool LiesInImageFolder(const CString& name) {
  const int separator = LastSeparator(name);
  const int folderLength = static_cast<int>(sizeof kImageFolderName) - 1;
  return separator >= folderLength && name.Mid(separator - folderLength, folderLength) == kImageFolderName;
}

bool EndsWith(const CString& text, const char* suffix) {
  const CString tail(suffix);
  return text.GetLength() >= tail.GetLength() && text.Right(tail.GetLength()) == tail;
}

CString UrlForm(CString name) {
  // The order matters: "a b%20c" becomes "a b%2520c" and then "a%20b%2520c". Replacing the spaces
  // first would have their new "%20" escaped a second time.
  name.Replace("%20", "%2520");
  name.Replace(" ", "%20");
  return name;
}

std::optional<EntryContent> ReadEntry(const CZylFileCombinate& bundle, const CString& name) {
  char* data = nullptr;
  EntryContent content{};
  if (!bundle.ReadFile(name, data, content.length, content.date, content.time)) return std::nullopt;
  // Takes ownership of the array ReadFile allocated, so the callers' early returns free it.
  content.data.reset(data);
  return content;
}

bool WriteFile(const CString& target, const char* data, int length, int date, int time) {
  return CZylDataChannelCtrl::write_ZfcFile(target, data, -1, length, date, time, kSettingsFileKind, 0) == 1;
}

class Unpacker {
 public:
  // The folder keeps its trailing separator, so file names are appended to it directly.
  Unpacker(const CString& bundlePath, bool writeIndex, bool imageFolder)
      : m_folder(bundlePath.Left(LastSeparator(bundlePath) + 1)), m_writeIndex(writeIndex), m_imageFolder(imageFolder) {}

  bool Open(const CString& bundlePath) {
    if (!m_bundle.OpenCombinatedFile(bundlePath)) return false;
    POSITION position = m_bundle.GetFirstFilePosition();
    while (position) {
      CString name;
      m_bundle.GetNextFile(position, name);
      // isImage can be true only when imageFolder was asked for, so later code tests isImage
      // alone.
      m_entries.push_back({name, ShortNameOf(name), m_imageFolder && LiesInImageFolder(name)});
    }
    return true;
  }

  // The page is read before the other entries, so every entry's name is rewritten in it wherever it lies
  // in the bundle.
  bool Unpack() {
    if (m_writeIndex && !ReadIndex()) return false;
    // An entry whose short name is not a plain file name is skipped without failing the whole
    // bundle, which keeps output inside the target folder. A failed read or write stops the
    // unpacking, and files written before it remain.
    for (const EntryName& entry : m_entries)
      if (!IsIndex(entry) && win::IsPlainFileName(entry.shortName.GetString()) && !WriteEntry(entry)) return false;
    return !m_index || WriteFile(m_index->target, m_index->text, m_index->text.GetLength(), -1, 0);
  }

 private:
  struct Index {
    CString target;
    CString text;
  };

  bool IsIndex(const EntryName& entry) const { return m_writeIndex && EndsWith(entry.full, kIndexSuffix); }

  bool ReadIndex() {
    for (const EntryName& entry : m_entries) {
      if (!IsIndex(entry) || !win::IsPlainFileName(entry.shortName.GetString())) continue;
      const auto content = ReadEntry(m_bundle, entry.full);
      if (!content) return false;
      // If several entries qualify as the index, the last one read is kept.
      m_index = Index{m_folder + entry.shortName, CString(content->data.get(), content->length)};
    }
    return true;
  }

  CString TargetOf(const EntryName& entry) const {
    return entry.isImage ? m_folder + kImageFolderName + "\\" + entry.shortName : m_folder + entry.shortName;
  }

  bool WriteEntry(const EntryName& entry) {
    const CString target = TargetOf(entry);
    // The page refers to entries in URL form, so the name is escaped before the search. Without an
    // index page there is nothing to rewrite.
    if (m_index) m_index->text.Replace(UrlForm(entry.full), target);
    const auto content = ReadEntry(m_bundle, entry.full);
    if (!content) return false;
    if (entry.isImage) ::CreateDirectoryA(m_folder + kImageFolderName, nullptr);
    // An entry shorter than the 8-byte header has no text to rewrite and is written unchanged. Of
    // a 20-byte entry, 8 bytes are kept and 12 are searched for image names.
    if (m_imageFolder && !entry.isImage && content->length >= kTextEntryHeaderSize) {
      const std::string rewritten = WithImagesRewritten(*content);
      return WriteFile(target, rewritten.data(), static_cast<int>(rewritten.size()), content->date, content->time);
    }
    return WriteFile(target, content->data.get(), content->length, content->date, content->time);
  }

  // The header stays as it is; the text after it gets the image files' paths.
  std::string WithImagesRewritten(const EntryContent& content) const {
    // Only the paths put into the text are lower case; the files are written under m_folder as
    // given, which Windows treats as the same path.
    CString folder = m_folder;
    folder.MakeLower();
    CString text(content.data.get() + kTextEntryHeaderSize, content.length - kTextEntryHeaderSize);
    for (const EntryName& image : m_entries)
      if (image.isImage) text.Replace(image.full, folder + kImageFolderName + "\\" + image.shortName);
    std::string result(content.data.get(), kTextEntryHeaderSize);
    result.append(text.GetString(), static_cast<std::size_t>(text.GetLength()));
    return result;
  }

  CZylFileCombinate m_bundle;
  CString m_folder;
  bool m_writeIndex;
  bool m_imageFolder;
  std::vector<EntryName> m_entries;
  std::optional<Index> m_index;
};

}  // namespace

bool UnpackCombinedFile(const CString& bundlePath, bool writeIndex, bool imageFolder) {
  Unpacker unpacker(bundlePath, writeIndex, imageFolder);
  return unpacker.Open(bundlePath) && unpacker.Unpack();
}

}  // namespace murmelo
