// Base64 texts from the server (custom faces in login and user answers): decoding into a buffer as long as
// the text must write every byte it counts; a smaller buffer must get the same bytes as far as it holds
// them; and what was decoded must encode and decode back to itself.
#include <algorithm>
#include <vector>

#include "core/Base64.h"
#include "zylfc/Base64.h"
#include "zyltest/FuzzSupport.h"

ZYL_FUZZ_TARGET(base64_decode)(const std::uint8_t* data, std::size_t size) {
  const char* text = size > 0 ? reinterpret_cast<const char*>(data) : "";
  const auto length = static_cast<unsigned>(size);

  int counted = 0;
  Base64Decode(text, length, nullptr, &counted);
  // One byte more than used, so that even an empty text has an output buffer.
  std::vector<BYTE> whole(size + 1);
  int capacity = static_cast<int>(size);
  zyltest::FuzzRequire(Base64Decode(text, length, whole.data(), &capacity) == 1 && capacity == counted,
                       "a buffer as long as the text holds every byte counted");
  whole.resize(static_cast<std::size_t>(capacity));

  const int smallCapacity = capacity / 2;
  std::vector<BYTE> part(static_cast<std::size_t>(smallCapacity) + 1, 0xA5);
  int partLength = smallCapacity;
  const int partResult = Base64Decode(text, length, part.data(), &partLength);
  zyltest::FuzzRequire(partResult == (smallCapacity == capacity ? 1 : 0) && partLength == capacity &&
                           std::equal(part.begin(), part.begin() + smallCapacity, whole.begin()) &&
                           part[static_cast<std::size_t>(smallCapacity)] == 0xA5,
                       "a small buffer gets the same bytes, and none past its end");

  const CString encoded = zylfc::Base64EncodeLines(whole.data(), whole.size());
  std::vector<BYTE> again(whole.size() + 1);
  int againLength = static_cast<int>(whole.size());
  zyltest::FuzzRequire(Base64Decode(encoded, static_cast<unsigned>(encoded.GetLength()), again.data(), &againLength) ==
                               1 &&
                           againLength == capacity && std::equal(whole.begin(), whole.end(), again.begin()),
                       "the bytes encode and decode back to themselves");
  return 0;
}
