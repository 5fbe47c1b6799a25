// Records as bytes, for tests that compare a request with the bytes the wire format gives it.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace kestrotest {

template <class Record>
std::string BytesAt(const Record& record, std::size_t offset, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(&record) + offset, size);
}
inline std::string IntBytes(std::int32_t value) {
  return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}
inline std::string DoubleBytes(double value) {
  return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}
// A text field's bytes: the text, NUL-padded (or cut) to size.
inline std::string FieldBytes(std::string text, std::size_t size) {
  text.resize(size, '\0');
  return text;
}
// A record as the server writes it: bytes at offsets of an all-zero record.
template <class Record>
Record RecordFromBytes(std::initializer_list<std::pair<std::size_t, std::string>> fields) {
  std::string raw(sizeof(Record), '\0');
  for (const auto& [offset, bytes] : fields) raw.replace(offset, bytes.size(), bytes);
  Record record;
  std::memcpy(&record, raw.data(), sizeof record);
  return record;
}

}  // namespace kestrotest
