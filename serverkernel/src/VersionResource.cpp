// PE layout used here: the DOS header's e_lfanew (offset 0x3C) points to "PE\0\0", followed by the file
// header (section count at +6, optional header size at +20) and the optional header, whose data directory 2
// is the resource table.  The resource table is a three-level directory (type, name, language) of 16-byte
// directory headers followed by 8-byte entries; type 16 is the version resource.  Its data is a tree of
// blocks {u16 length, u16 value length, u16 type, UTF-16 key, padding to 4, value, padding to 4, children}.
#include "VersionResource.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <string_view>
#include <system_error>
#include <vector>

#include "win/gbk.h"

namespace keelbrin {
namespace {

constexpr std::uint32_t kVersionResourceType = 16;
constexpr std::uint32_t kFixedInfoSignature = 0xFEEF04BD;
constexpr std::uint32_t kSubdirectoryBit = 0x80000000u;
constexpr int kMaxDirectoryEntries = 4096;

// Where an image's bytes come from: memory, or a file read a page at a time as the reader gets to them.
class ImageSource {
 public:
  virtual ~ImageSource() = default;
  virtual std::size_t Size() const = 0;
  // Copies the bytes [offset, offset + length), all inside Size(), to `into`; false when they can't be read.
  virtual bool Read(std::size_t offset, std::size_t length, std::uint8_t* into) const = 0;
};

class MemorySource : public ImageSource {
 public:
  explicit MemorySource(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}
  std::size_t Size() const override { return m_bytes.size(); }
  bool Read(std::size_t offset, std::size_t length, std::uint8_t* into) const override {
    std::copy_n(m_bytes.begin() + static_cast<std::ptrdiff_t>(offset), length, into);
    return true;
  }

 private:
  std::span<const std::uint8_t> m_bytes;
};

// Keeps the pages it has read: the reader goes over the same headers and blocks several times.
class FileSource : public ImageSource {
 public:
  static std::optional<FileSource> Open(const std::string& linuxPath) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(linuxPath.c_str(), "rb"), &std::fclose);
    std::error_code error;
    const auto size = std::filesystem::file_size(linuxPath, error);
    if (!file || error) return std::nullopt;
    return FileSource(std::move(file), static_cast<std::size_t>(size));
  }
  std::size_t Size() const override { return m_size; }
  bool Read(std::size_t offset, std::size_t length, std::uint8_t* into) const override {
    while (length > 0) {
      const std::vector<std::uint8_t>* page = Page(offset / kPageSize);
      const std::size_t inPage = offset % kPageSize;
      if (page == nullptr || page->size() <= inPage) return false;
      const std::size_t count = std::min(length, page->size() - inPage);
      into = std::copy_n(page->begin() + static_cast<std::ptrdiff_t>(inPage), count, into);
      offset += count;
      length -= count;
    }
    return true;
  }

 private:
  static constexpr std::size_t kPageSize = 4096;

  FileSource(std::unique_ptr<std::FILE, int (*)(std::FILE*)> file, std::size_t size)
      : m_file(std::move(file)), m_size(size) {}

  // The page's bytes as far as the file goes; null when they can't be read.
  const std::vector<std::uint8_t>* Page(std::size_t index) const {
    if (const auto found = m_pages.find(index); found != m_pages.end()) return &found->second;
    const std::size_t start = index * kPageSize;
    std::vector<std::uint8_t> page(std::min(kPageSize, m_size - start));
    if (fseeko(m_file.get(), static_cast<off_t>(start), SEEK_SET) != 0 ||
        std::fread(page.data(), 1, page.size(), m_file.get()) != page.size())
      return nullptr;
    return &m_pages.emplace(index, std::move(page)).first->second;
  }

  std::unique_ptr<std::FILE, int (*)(std::FILE*)> m_file;
  std::size_t m_size;
  mutable std::map<std::size_t, std::vector<std::uint8_t>> m_pages;
};

// A range of an image, with little-endian reads that fail (nullopt) outside it or when the source fails.
class Bytes {
 public:
  Bytes() = default;
  explicit Bytes(const ImageSource& source) : m_source(&source), m_size(source.Size()) {}

  std::optional<std::uint16_t> U16(std::size_t offset) const {
    std::uint8_t bytes[2];
    if (offset > m_size || m_size - offset < 2 || !m_source->Read(m_begin + offset, 2, bytes)) return std::nullopt;
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
  }
  std::optional<std::uint32_t> U32(std::size_t offset) const {
    const auto low = U16(offset), high = U16(offset + 2);
    if (!low || !high) return std::nullopt;
    return static_cast<std::uint32_t>(*low) | static_cast<std::uint32_t>(*high) << 16;
  }
  std::optional<Bytes> Slice(std::size_t offset, std::size_t length) const {
    if (offset > m_size || m_size - offset < length) return std::nullopt;
    Bytes slice = *this;
    slice.m_begin += offset;
    slice.m_size = length;
    return slice;
  }
  std::size_t Size() const { return m_size; }

 private:
  const ImageSource* m_source = nullptr;
  std::size_t m_begin = 0;
  std::size_t m_size = 0;
};

struct Section {
  std::uint32_t virtualAddress;
  std::uint32_t virtualSize;
  std::uint32_t rawSize;
  std::uint32_t rawOffset;
};

// The file bytes at a relative virtual address, as the section table places them.
std::optional<Bytes> AtAddress(const Bytes& image, const std::vector<Section>& sections, std::uint32_t address,
                               std::uint32_t length) {
  for (const Section& section : sections) {
    const std::uint32_t extent = std::max(section.virtualSize, section.rawSize);
    if (address < section.virtualAddress || address - section.virtualAddress >= extent) continue;
    const std::uint32_t inSection = address - section.virtualAddress;
    if (inSection > section.rawSize || section.rawSize - inSection < length) return std::nullopt;
    return image.Slice(std::size_t{section.rawOffset} + inSection, length);
  }
  return std::nullopt;
}

struct ResourceTable {
  std::uint32_t address = 0;
  std::uint32_t size = 0;
};

std::optional<ResourceTable> FindResourceTable(const Bytes& image, std::vector<Section>& sections) {
  const auto peOffset = image.U32(0x3C);
  if (image.U16(0) != 0x5A4D || !peOffset || image.U32(*peOffset) != 0x00004550u) return std::nullopt;
  const std::size_t fileHeader = std::size_t{*peOffset} + 4;
  const auto sectionCount = image.U16(fileHeader + 2);
  const auto optionalSize = image.U16(fileHeader + 16);
  const std::size_t optional = fileHeader + 20;
  const auto magic = image.U16(optional);
  if (!sectionCount || !optionalSize || !magic || (*magic != 0x10B && *magic != 0x20B)) return std::nullopt;
  const std::size_t directoryCountAt = optional + (*magic == 0x10B ? 92 : 108);
  const auto directoryCount = image.U32(directoryCountAt);
  if (!directoryCount || *directoryCount < 3 || directoryCountAt + 4 + 3 * 8 > optional + *optionalSize)
    return std::nullopt;
  const auto address = image.U32(directoryCountAt + 4 + 2 * 8);
  const auto size = image.U32(directoryCountAt + 4 + 2 * 8 + 4);
  for (std::size_t n = 0; n < *sectionCount; ++n) {
    const std::size_t header = optional + *optionalSize + n * 40;
    const auto virtualSize = image.U32(header + 8), virtualAddress = image.U32(header + 12);
    const auto rawSize = image.U32(header + 16), rawOffset = image.U32(header + 20);
    if (!virtualSize || !virtualAddress || !rawSize || !rawOffset) return std::nullopt;
    sections.push_back({*virtualAddress, *virtualSize, *rawSize, *rawOffset});
  }
  if (!address || !size || *address == 0) return std::nullopt;
  return ResourceTable{*address, *size};
}

// The offset (in the resource table) of the entry of a directory: the one with the given id, or the first.
std::optional<std::uint32_t> DirectoryEntry(const Bytes& table, std::uint32_t directory,
                                            std::optional<std::uint32_t> id) {
  const auto named = table.U16(std::size_t{directory} + 12), ids = table.U16(std::size_t{directory} + 14);
  if (!named || !ids || *named + *ids > kMaxDirectoryEntries) return std::nullopt;
  for (std::size_t n = 0; n < std::size_t{*named} + *ids; ++n) {
    const std::size_t entry = std::size_t{directory} + 16 + n * 8;
    const auto name = table.U32(entry), target = table.U32(entry + 4);
    if (!name || !target) return std::nullopt;
    if (!id || (n >= *named && *name == *id)) return *target;
  }
  return std::nullopt;
}

// The version resource's bytes: type 16, its first name, its first language.
std::optional<Bytes> VersionResourceData(const Bytes& image) {
  std::vector<Section> sections;
  const auto table = FindResourceTable(image, sections);
  if (!table) return std::nullopt;
  const auto tableBytes = AtAddress(image, sections, table->address, table->size);
  if (!tableBytes) return std::nullopt;
  // Type and name lead to subdirectories, the language to the data entry {address, size, code page, 0}.
  const std::optional<std::uint32_t> levels[] = {kVersionResourceType, std::nullopt, std::nullopt};
  std::uint32_t offset = 0;
  for (std::size_t level = 0; level < std::size(levels); ++level) {
    const auto target = DirectoryEntry(*tableBytes, offset, levels[level]);
    const bool dataEntry = level + 1 == std::size(levels);
    if (!target || ((*target & kSubdirectoryBit) == 0) != dataEntry) return std::nullopt;
    offset = *target & ~kSubdirectoryBit;
  }
  const auto dataAddress = tableBytes->U32(offset), dataSize = tableBytes->U32(std::size_t{offset} + 4);
  if (!dataAddress || !dataSize) return std::nullopt;
  return AtAddress(image, sections, *dataAddress, *dataSize);
}

std::size_t AlignTo4(std::size_t offset) { return (offset + 3) & ~std::size_t{3}; }

struct Block {
  std::u16string key;
  std::uint16_t type = 0;
  Bytes value;
  std::vector<Bytes> children;
};

std::optional<Block> ParseBlock(const Bytes& bytes) {
  const auto length = bytes.U16(0), valueLength = bytes.U16(2), type = bytes.U16(4);
  if (!length || !valueLength || !type || *length < 6 || *length > bytes.Size()) return std::nullopt;
  const auto whole = bytes.Slice(0, *length);
  Block block;
  block.type = *type;
  std::size_t offset = 6;
  for (;; offset += 2) {
    const auto unit = whole->U16(offset);
    if (!unit) return std::nullopt;
    if (*unit == 0) break;
    block.key += static_cast<char16_t>(*unit);
  }
  offset = AlignTo4(offset + 2);
  if (offset > *length) return std::nullopt;
  // Text values count UTF-16 units; a value running past its block is cut at the block's end.
  const std::size_t valueBytes = std::min<std::size_t>(*type == 1 ? std::size_t{*valueLength} * 2 : *valueLength,
                                                       *length - offset);
  block.value = *whole->Slice(offset, valueBytes);
  for (offset = AlignTo4(offset + valueBytes); offset + 6 <= *length;) {
    const auto childLength = whole->U16(offset);
    if (!childLength || *childLength < 6) break;
    const auto child = whole->Slice(offset, *childLength);
    if (!child) return std::nullopt;
    block.children.push_back(*child);
    offset = AlignTo4(offset + *childLength);
  }
  return block;
}

std::optional<Block> Child(const Block& parent, std::u16string_view key) {
  for (const Bytes& bytes : parent.children) {
    auto child = ParseBlock(bytes);
    if (child && child->key == key) return child;
  }
  return std::nullopt;
}

std::string Utf16ToGbk(const Bytes& value) {
  std::string utf8;
  for (std::size_t offset = 0; offset + 1 < value.Size(); offset += 2) {
    std::uint32_t code = *value.U16(offset);
    if (code == 0) break;
    if (code >= 0xD800 && code < 0xDC00 && offset + 3 < value.Size()) {
      const std::uint32_t low = *value.U16(offset + 2);
      if (low >= 0xDC00 && low < 0xE000) {
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        offset += 2;
      }
    }
    if (code < 0x80) {
      utf8 += static_cast<char>(code);
    } else if (code < 0x800) {
      utf8 += static_cast<char>(0xC0 | code >> 6);
      utf8 += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      utf8 += static_cast<char>(0xE0 | code >> 12);
      utf8 += static_cast<char>(0x80 | (code >> 6 & 0x3F));
      utf8 += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      utf8 += static_cast<char>(0xF0 | code >> 18);
      utf8 += static_cast<char>(0x80 | (code >> 12 & 0x3F));
      utf8 += static_cast<char>(0x80 | (code >> 6 & 0x3F));
      utf8 += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return win::Utf8ToGbk(utf8);
}

// The key of the string table of the first translation: language and code page as eight hex digits.
std::optional<std::u16string> FirstTranslationKey(const Block& root) {
  const auto varInfo = Child(root, u"VarFileInfo");
  const auto translation = varInfo ? Child(*varInfo, u"Translation") : std::nullopt;
  const auto language = translation ? translation->value.U16(0) : std::nullopt;
  const auto codePage = translation ? translation->value.U16(2) : std::nullopt;
  if (!language || !codePage) return std::nullopt;
  constexpr char16_t kHex[] = u"0123456789abcdef";
  const std::uint32_t word = static_cast<std::uint32_t>(*language) << 16 | *codePage;
  std::u16string key;
  for (int shift = 28; shift >= 0; shift -= 4) key += kHex[word >> shift & 0xF];
  return key;
}

bool SameKeyIgnoringCase(std::u16string_view a, std::u16string_view b) {
  const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char16_t x, char16_t y) { return lower(x) == lower(y); });
}

void ReadStrings(const Block& root, FileVersionInfo& info) {
  const auto key = FirstTranslationKey(root);
  const auto stringInfo = Child(root, u"StringFileInfo");
  if (!key || !stringInfo) return;
  for (const Bytes& tableBytes : stringInfo->children) {
    const auto table = ParseBlock(tableBytes);
    if (!table || !SameKeyIgnoringCase(table->key, *key)) continue;
    if (const auto name = Child(*table, u"ProductName")) info.productName = Utf16ToGbk(name->value);
    if (const auto comments = Child(*table, u"Comments")) info.comments = Utf16ToGbk(comments->value);
    return;
  }
}

std::optional<FileVersionInfo> ReadVersionResource(const ImageSource& image) {
  const auto data = VersionResourceData(Bytes(image));
  const auto root = data ? ParseBlock(*data) : std::nullopt;
  if (!root || root->key != u"VS_VERSION_INFO") return std::nullopt;
  const auto signature = root->value.U32(0);
  const auto productMS = root->value.U32(16), productLS = root->value.U32(20);
  if (signature != kFixedInfoSignature || !productMS || !productLS) return std::nullopt;
  FileVersionInfo info;
  info.productVersionMS = *productMS;
  info.productVersionLS = *productLS;
  ReadStrings(*root, info);
  return info;
}

}  // namespace

std::optional<FileVersionInfo> ReadVersionResource(std::span<const std::uint8_t> image) {
  return ReadVersionResource(MemorySource(image));
}

std::optional<FileVersionInfo> ReadFileVersionResource(const std::string& linuxPath) {
  const auto file = FileSource::Open(linuxPath);
  return file ? ReadVersionResource(*file) : std::nullopt;
}

}  // namespace keelbrin
