#include "zylfc/SaveData.h"

#include <cstdint>
#include <cstring>
#include <filesystem>

#include "SealedFile.h"
#include "win/path.h"

namespace zylfc {
namespace {

constexpr std::string_view kMagic = "ZSD1";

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
  Seal(out);
  return out;
}

std::optional<SaveDataEntries> DecodeSaveData(std::string_view bytes) {
  if (bytes.size() > kMaxSaveDataFileSize) return std::nullopt;
  const std::optional<std::string_view> fields = UnsealedFields(bytes, kMagic);
  if (!fields) return std::nullopt;
  FieldReader reader(*fields);
  const std::optional<std::uint32_t> count = reader.Word();
  if (!count) return std::nullopt;
  SaveDataEntries entries;
  for (std::uint32_t i = 0; i < *count; ++i) {
    const std::optional<std::uint32_t> id = reader.Word();
    const std::optional<std::string_view> data = reader.CountedBytes();
    if (!id || !data || !entries.emplace(static_cast<int>(*id), std::string(*data)).second) return std::nullopt;
  }
  if (!reader.AtEnd()) return std::nullopt;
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
