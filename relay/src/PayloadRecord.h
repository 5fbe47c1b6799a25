// Reading a command's payload.
//
// A fixed record is read at exactly its size: bytes the sender did not send count as zero.  A text field is
// read up to its first NUL and never beyond its width; a text payload runs up to its NUL or, when it has
// none, to the end of the bytes received.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "win/types.h"

class PayloadRecord {
 public:
  PayloadRecord(std::span<const BYTE> payload, std::size_t recordSize);

  std::string Text(std::size_t offset, std::size_t width) const;
  std::int32_t Int32(std::size_t offset) const;
  BYTE Byte(std::size_t offset) const { return m_bytes[offset]; }
  std::span<const BYTE> Bytes(std::size_t offset, std::size_t count) const;

 private:
  std::vector<BYTE> m_bytes;
};

// The GBK text at the start of `payload`, up to its NUL or the end of the payload.
std::string PayloadText(std::span<const BYTE> payload);
