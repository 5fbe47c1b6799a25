/*
 * Writes words low byte first, closes a frame with its CRC and takes the fields apart again.
 * UnsealedFields checks magic and CRC, and a FieldReader then removes fields from the front of the
 * view it was given. Nothing is copied on reading: the returned views point into the caller's
 * bytes, which must outlive them.
 */
#include "SealedFile.h"

#include "Crc32.h"

namespace zylfc {

void AppendWord(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

void Seal(std::string& out) { AppendWord(out, Crc32(out)); }

std::optional<std::string_view> UnsealedFields(std::string_view bytes, std::string_view magic) {
  if (bytes.size() < magic.size() + kWordSize || bytes.substr(0, magic.size()) != magic) return std::nullopt;
  const std::string_view sealed = bytes.substr(0, bytes.size() - kWordSize);
  const std::optional<std::uint32_t> crc = FieldReader(bytes.substr(sealed.size())).Word();
  if (crc != Crc32(sealed)) return std::nullopt;
  return sealed.substr(magic.size());
}

std::optional<std::uint32_t> FieldReader::Word() {
  if (m_rest.size() < kWordSize) return std::nullopt;
  std::uint32_t value = 0;
  // The cast to unsigned char comes first, since a negative char would otherwise be sign-extended
  // and set the higher bits too. Bytes 04 03 02 01 give 0x01020304.
  for (std::size_t i = 0; i < kWordSize; ++i)
    value |= static_cast<std::uint32_t>(static_cast<unsigned char>(m_rest[i])) << (8 * i);
  m_rest.remove_prefix(kWordSize);
  return value;
}

std::optional<std::string_view> FieldReader::Bytes(std::uint32_t length) {
  if (m_rest.size() < length) return std::nullopt;
  const std::string_view bytes = m_rest.substr(0, length);
  m_rest.remove_prefix(length);
  return bytes;
}

std::optional<std::string_view> FieldReader::CountedBytes() {
  const std::optional<std::uint32_t> length = Word();
  if (!length) return std::nullopt;
  return Bytes(*length);
}

}  // namespace zylfc
