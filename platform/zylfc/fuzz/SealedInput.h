// Our small file formats end in a CRC-32 of everything before it.  A fuzzer would spend nearly every input
// on a wrong check word, so the targets take the input as the file without it and append the right one.
#pragma once

#include <string>
#include <string_view>

#include "zylfc/ZylDataChannelCtrl.h"

inline std::string SealedInput(std::string_view fields) {
  std::string file(fields);
  const DWORD crc = CZylDataChannelCtrl::CalCRC(fields.data(), static_cast<int>(fields.size()));
  for (int shift = 0; shift < 32; shift += 8) file += static_cast<char>((crc >> shift) & 0xFF);
  return file;
}
