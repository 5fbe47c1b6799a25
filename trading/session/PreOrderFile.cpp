/*
 * Turns pre-set order records into the bytes of a day file and back, and moves those bytes to and
 * from disk. The key built from three identity texts goes both into the file name and into the
 * header, so a file is accepted only when its own content names the same key. Encoding and
 * decoding work on memory alone; the read and write functions put the file access around them. A
 * missing file and a rejected one both come back as an empty list.
 */
#include "session/PreOrderFile.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "win/path.h"
#include "win/textfield.h"

namespace kestro {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr std::size_t kEscapeLength = 3;
// Upper bound for one read: 148 + 999 * 362 = 361786 bytes.
constexpr std::size_t kLargestLoadedFile = sizeof(tagPreShotOrderHead) + kPreOrderCountMax * sizeof(tagPreShotOrder);

bool IsKeyByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// Appends the key form of text; false once the key is full.
bool AppendKeyText(std::string& key, std::string_view text) {
  for (const char c : text) {
    if (IsKeyByte(c)) {
      if (key.size() + 1 > kPreOrderKeyMax) return false;
      key += c;
    } else {
      // An escape goes in whole or not at all: at 43 bytes it would make 46, over the limit of 45.
      if (key.size() + kEscapeLength > kPreOrderKeyMax) return false;
      // Unsigned, so that a byte from 0x80 up gives table indexes 0 to 15: 0xB9 becomes "%B9".
      const auto byte = static_cast<unsigned char>(c);
      key += '%';
      key += kHexDigits[byte >> 4];
      key += kHexDigits[byte & 0x0F];
    }
  }
  return true;
}

}  // namespace

std::string PreOrderFileKey(std::string_view first, std::string_view second, std::string_view third) {
  std::string key;
  if (AppendKeyText(key, first) && AppendKeyText(key, second)) AppendKeyText(key, third);
  return key;
}

std::string PreOrderFileName(std::string_view folder, std::string_view key) {
  std::string name(folder);
  name += "\\f8";
  name += key;
  name += ".ord";
  return name;
}

std::vector<tagPreShotOrder> DecodePreOrderFile(std::string_view bytes, std::string_view key, int today) {
  tagPreShotOrderHead head{};
  if (bytes.size() < sizeof head) return {};
  std::memcpy(&head, bytes.data(), sizeof head);
  // The count is held to 1..999 before it is converted and multiplied below. A file saved with no
  // orders therefore loads like a foreign one.
  if (head.nMark1 != kPreOrderMark1 || head.nMark2 != kPreOrderMark2 ||
      head.nRecordSize != static_cast<int>(sizeof(tagPreShotOrder)) || head.nDate != today ||
      head.nCount < 1 || head.nCount > kPreOrderCountMax || win::FieldText(head.szKey) != key)
    return {};
  const std::size_t count = static_cast<std::size_t>(head.nCount);
  // Two records need 148 + 724 bytes; bytes beyond the last record are ignored.
  if (bytes.size() - sizeof head < count * sizeof(tagPreShotOrder)) return {};
  std::vector<tagPreShotOrder> records(count);
  std::memcpy(records.data(), bytes.data() + sizeof head, count * sizeof(tagPreShotOrder));
  return records;
}

std::string EncodePreOrderFile(std::string_view key, int today, const tagPreShotOrder* records, int count) {
  tagPreShotOrderHead head{};
  head.nSize = sizeof head;
  win::CopyToField(head.szLabel, kPreOrderLabel);
  head.nMark1 = kPreOrderMark1;
  head.nMark2 = kPreOrderMark2;
  head.nDate = today;
  head.nCount = count;
  head.nRecordSize = sizeof(tagPreShotOrder);
  win::CopyToField(head.szKey, key);
  std::string bytes(reinterpret_cast<const char*>(&head), sizeof head);
  // With a count of 0 the records pointer may be null and the header stands alone.
  if (count > 0) bytes.append(reinterpret_cast<const char*>(records), count * sizeof(tagPreShotOrder));
  return bytes;
}

std::vector<tagPreShotOrder> ReadPreOrderFile(std::string_view path, std::string_view key, int today) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(win::OpenFile(path, "rb"), std::fclose);
  if (!file) return {};
  std::string bytes(kLargestLoadedFile, '\0');
  // Shrinks to what was really read, so that the decoder's length checks see the file's true size.
  bytes.resize(std::fread(bytes.data(), 1, kLargestLoadedFile, file.get()));
  return DecodePreOrderFile(bytes, key, today);
}

bool WritePreOrderFile(std::string_view path, std::string_view key, int today, const tagPreShotOrder* records,
                       int count) {
  win::AtomicFile file(win::MapPathForCreate(path));
  return file.Write(EncodePreOrderFile(key, today, records, count)) &&
         file.Commit(win::AtomicFile::IfExists::Replace);
}

}  // namespace kestro
