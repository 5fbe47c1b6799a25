// Saved data: buffers registered by id, kept in one file per owner.
//
// File format (all integers little-endian):
//
//   offset 0   4 bytes   "ZSD1"
//   offset 4   uint32    number of entries N
//   then N entries:      int32 id, uint32 length L, L bytes of data (ids unique)
//   last       uint32    CRC-32 (CalCRC) of every byte before it
//
// A file that is shorter or longer than its entries say, whose check word doesn't match, that repeats an
// id, or that is larger than kMaxSaveDataFileSize is damaged and reads as no entries at all.  An entry whose
// length differs from the size its id is registered with is passed over, so a buffer is filled completely
// or not at all.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zylfc {

constexpr std::size_t kMaxSaveDataFileSize = 16 * 1024 * 1024;

// Entries by id, each the bytes of one buffer.
using SaveDataEntries = std::map<int, std::string>;

std::string EncodeSaveData(const SaveDataEntries& entries);
// nullopt when the bytes are damaged (see above).
std::optional<SaveDataEntries> DecodeSaveData(std::string_view bytes);

// The registered buffers of one owner and its file.
class SaveDataSet {
 public:
  bool Register(int id, void* address, std::size_t size);
  void SetFileName(std::string windowsPath) { m_fileName = std::move(windowsPath); }
  // See CZylDataChannelCtrl::ReadRegistSaveData and SaveRegistSaveData.
  bool Read();
  bool Save();
  void SetModified(bool modified) { m_modified = modified; }
  bool IsModified() const { return m_modified; }

 private:
  struct Buffer {
    void* address;
    std::size_t size;
  };

  std::optional<SaveDataEntries> ReadFile() const;

  std::map<int, Buffer> m_buffers;
  std::string m_fileName;
  bool m_modified = false;
};

}  // namespace zylfc
