#pragma once

#include <cstdint>
#include <string_view>

namespace zylfc {

// CRC-32 with the reflected polynomial 0xEDB88320, initial value and final xor 0xFFFFFFFF.
std::uint32_t Crc32(std::string_view bytes);

}  // namespace zylfc
