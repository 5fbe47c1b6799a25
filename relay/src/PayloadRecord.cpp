/*
 * Copies a payload of any length into a record of fixed size, cutting what is too long and filling
 * the rest with zeros, so that handlers can read fields by offset without checking what was sent.
 */
#include "PayloadRecord.h"

#include <algorithm>
#include <cstring>

#include "ticklon/TransmitPacket.h"
#include "win/textfield.h"

PayloadRecord::PayloadRecord(std::span<const BYTE> payload, std::size_t recordSize) : m_bytes(recordSize, 0) {
  const std::size_t sent = std::min(payload.size(), recordSize);
  if (sent > 0) std::memcpy(m_bytes.data(), payload.data(), sent);
}

// The range is not checked here; the caller's offset plus width must stay within the record size.
std::string PayloadRecord::Text(std::size_t offset, std::size_t width) const {
  return win::FieldText(reinterpret_cast<const char*>(m_bytes.data() + offset), width);
}

std::int32_t PayloadRecord::Int32(std::size_t offset) const { return ReadInt32(m_bytes, offset); }

std::span<const BYTE> PayloadRecord::Bytes(std::size_t offset, std::size_t count) const {
  return std::span(m_bytes).subspan(offset, count);
}

std::string PayloadText(std::span<const BYTE> payload) {
  if (payload.empty()) return {};
  return win::FieldText(reinterpret_cast<const char*>(payload.data()), payload.size());
}
