// The pre-set order file as the session reads it from the user's folder, and the file key made of the login
// answer's texts.  A file loads only whole: as many records as its header counts, 1 to 999 of them, which
// write back to the same bytes; a key made of any texts is a plain file name of at most 45 key bytes.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "session/PreOrderFile.h"
#include "win/path.h"
#include "zyltest/FuzzSupport.h"

namespace {

// The key and day of the seed corpus's files.
constexpr char kKey[] = "ACC1BR01C9";
constexpr int kToday = 20260101;

void CheckFile(std::string_view bytes) {
  const auto records = kestro::DecodePreOrderFile(bytes, kKey, kToday);
  if (records.empty()) return;
  zyltest::FuzzRequire(records.size() <= kestro::kPreOrderCountMax, "at most 999 records");
  const std::size_t length = sizeof(tagPreShotOrderHead) + records.size() * sizeof(tagPreShotOrder);
  zyltest::FuzzRequire(bytes.size() >= length, "no record read beyond the file");
  const std::string again =
      kestro::EncodePreOrderFile(kKey, kToday, records.data(), static_cast<int>(records.size()));
  zyltest::FuzzRequire(kestro::DecodePreOrderFile(again, kKey, kToday).size() == records.size(),
                       "the records write back as a file that loads them");
  zyltest::FuzzRequire(std::memcmp(again.data() + sizeof(tagPreShotOrderHead),
                                   bytes.data() + sizeof(tagPreShotOrderHead),
                                   records.size() * sizeof(tagPreShotOrder)) == 0,
                       "the records are the file's bytes");
}

void CheckKey(std::string_view text) {
  const std::size_t third = text.size() / 3;
  const std::string key = kestro::PreOrderFileKey(text.substr(0, third), text.substr(third, third),
                                                  text.substr(2 * third));
  zyltest::FuzzRequire(key.size() <= kestro::kPreOrderKeyMax, "a key of at most 45 bytes");
  zyltest::FuzzRequire(key.empty() || win::IsPlainFileName("f8" + key + ".ord"), "the file stays in its folder");
}

}  // namespace

ZYL_FUZZ_TARGET(trading_pre_order_file)(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = zyltest::FuzzText({data, size});
  CheckFile(input);
  CheckKey(input);
  return 0;
}
