// The user's combinations file as the combinations window reads it: never a record beyond the file's end or
// beyond its count, every record the file's own bytes, and the records write back as a file that loads them.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "windows/SelfCombFile.h"
#include "zyltest/FuzzSupport.h"

ZYL_FUZZ_TARGET(trading_self_comb_file)(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = zyltest::FuzzText({data, size});
  const auto records = kestro::selfcomb::Decode(bytes);
  if (records.empty()) return 0;
  constexpr std::size_t kHead = sizeof(tagSelfCombFileHead);
  constexpr std::size_t kRecord = sizeof(tagSelfCombRecord);
  tagSelfCombFileHead head{};
  std::memcpy(&head, bytes.data(), kHead);
  zyltest::FuzzRequire(records.size() <= static_cast<std::size_t>(head.nCount), "no more records than counted");
  zyltest::FuzzRequire(kHead + records.size() * kRecord <= bytes.size(), "no record read beyond the file");
  zyltest::FuzzRequire(std::memcmp(records.data(), bytes.data() + kHead, records.size() * kRecord) == 0,
                       "the records are the file's bytes");
  const tagSelfCombFileHead written = kestro::selfcomb::Header(static_cast<int>(records.size()));
  std::string again(reinterpret_cast<const char*>(&written), kHead);
  again.append(reinterpret_cast<const char*>(records.data()), records.size() * kRecord);
  zyltest::FuzzRequire(kestro::selfcomb::Decode(again).size() == records.size(),
                       "the records write back as a file that loads them");
  return 0;
}
