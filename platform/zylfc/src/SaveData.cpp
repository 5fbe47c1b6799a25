#include "zylfc/SaveData.h"

#include <cstdint>
#include <cstring>
#include <filesystem>

#include "Crc32.h"
#include "win/path.h"

namespace zylfc {
namespace {

constexpr std::string_view kMagic = "ZSD1";
constexpr std::size_t kWordSize = 4;
constexpr std::size_t kEntryHeaderSize = 2 * kWordSize;

void AppendWord(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

std::uint32_t WordAt(std::string_view bytes, std::size_t offset) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < kWordSize; ++i)
    value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
  return value;
}

bool HasValidFrame(std::string_view bytes) {
  if (bytes.size() < kMagic.size() + 2 * kWordSize || bytes.size() > kMaxSaveDataFileSize) return false;
  if (bytes.substr(0, kMagic.size()) != kMagic) return false;
  const std::size_t checkedSize = bytes.size() - kWordSize;
  return Crc32(bytes.substr(0, checkedSize)) == WordAt(bytes, checkedSize);
}

// The bytes of a file no larger than a saved-data file may be; nullopt for a missing or larger one.
std::optional<std::string> ReadBoundedFile(const std::string& linuxPath) {
  std::error_code error;
  const auto size = std::filesystem::file_size(linuxPath, error);
  if (error || size > kMaxSaveDataFileSize) return std::nullopt;
  return win::ReadWholeFile(linuxPath);
}

}  // namespace

std::string EncodeSaveData(const SaveDataEntries& entries) {
  std::string out(kMagic);
  AppendWord(out, static_cast<std::uint32_t>(entries.size()));
  for (const auto& [id, data] : entries) {
    AppendWord(out, static_cast<std::uint32_t>(id));
    AppendWord(out, static_cast<std::uint32_t>(data.size()));
    out += data;
  }
  AppendWord(out, Crc32(out));
  return out;
}

std::optional<SaveDataEntries> DecodeSaveData(std::string_view bytes) {
  if (!HasValidFrame(bytes)) return std::nullopt;
  const std::string_view body = bytes.substr(0, bytes.size() - kWordSize);
  const std::uint32_t count = WordAt(body, kMagic.size());
  std::size_t offset = kMagic.size() + kWordSize;
  SaveDataEntries entries;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (body.size() - offset < kEntryHeaderSize) return std::nullopt;
    const int id = static_cast<int>(WordAt(body, offset));
    const std::uint32_t length = WordAt(body, offset + kWordSize);
    offset += kEntryHeaderSize;
    if (body.size() - offset < length) return std::nullopt;
    if (!entries.emplace(id, std::string(body.substr(offset, length))).second) return std::nullopt;
    offset += length;
  }
  if (offset != body.size()) return std::nullopt;
  return entries;
}

bool SaveDataSet::Register(int id, void* address, std::size_t size) {
  if (!address || size == 0) return false;
  return m_buffers.emplace(id, Buffer{address, size}).second;
}

std::optional<SaveDataEntries> SaveDataSet::ReadFile() const {
  if (m_fileName.empty()) return std::nullopt;
  std::optional<std::string> bytes = ReadBoundedFile(win::MapPath(m_fileName));
  if (!bytes) return std::nullopt;
  return DecodeSaveData(*bytes);
}

bool SaveDataSet::Read() {
  std::optional<SaveDataEntries> entries = ReadFile();
  if (!entries) return false;
  for (const auto& [id, buffer] : m_buffers) {
    auto entry = entries->find(id);
    if (entry != entries->end() && entry->second.size() == buffer.size)
      std::memcpy(buffer.address, entry->second.data(), buffer.size);
  }
  return true;
}

bool SaveDataSet::Save() {
  if (m_fileName.empty()) return false;
  SaveDataEntries entries = ReadFile().value_or(SaveDataEntries{});
  for (const auto& [id, buffer] : m_buffers)
    entries[id] = std::string(static_cast<const char*>(buffer.address), buffer.size);
  win::AtomicFile file(win::MapPathForCreate(m_fileName));
  if (!file.Write(EncodeSaveData(entries)) || !file.Commit(win::AtomicFile::IfExists::Replace)) return false;
  m_modified = false;
  return true;
}

}  // namespace zylfc
