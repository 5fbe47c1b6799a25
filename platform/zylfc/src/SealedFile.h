// The frame our own small file formats share (saved data, bundles): a 4-byte magic, fields of little-endian
// 32-bit words and byte runs, and at the end a CRC-32 of everything before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zylfc {

constexpr std::size_t kWordSize = 4;

void AppendWord(std::string& out, std::uint32_t value);
// Appends the CRC-32 of what out holds, closing the frame.
void Seal(std::string& out);
// The fields after the magic, when the magic and the CRC match; nullopt for anything else.
std::optional<std::string_view> UnsealedFields(std::string_view bytes, std::string_view magic);

// Reads fields in order; every read is checked against the bytes left.
class FieldReader {
 public:
  explicit FieldReader(std::string_view bytes) : m_rest(bytes) {}

  std::optional<std::uint32_t> Word();
  // A run of bytes led by a word that gives its length.
  std::optional<std::string_view> CountedBytes();
  std::size_t Left() const { return m_rest.size(); }
  bool AtEnd() const { return m_rest.empty(); }

 private:
  std::optional<std::string_view> Bytes(std::uint32_t length);

  std::string_view m_rest;
};

}  // namespace zylfc
