// Saved-data files from disk: decoded, read into registered buffers and saved again.  Entries of ids no
// buffer is registered for must survive the save unchanged.  The input is the file without its check word
// (SealedInput.h).
#include <array>
#include <cstdint>

#include "SealedInput.h"
#include "win/path.h"
#include "zylfc/SaveData.h"
#include "zyltest/FuzzSupport.h"

namespace {

constexpr char kFile[] = "C:\\saved.dat";

// Entries decoded, encoded and decoded again are the same entries.
void CheckRoundTrip(const zylfc::SaveDataEntries& entries) {
  const auto again = zylfc::DecodeSaveData(zylfc::EncodeSaveData(entries));
  zyltest::FuzzRequire(again && *again == entries, "encoded entries decode to themselves");
}

void CheckSaveKeepsOthers(const zylfc::SaveDataEntries& entries) {
  std::int32_t number = 0;
  std::array<char, 8> text{};
  zylfc::SaveDataSet set;
  set.Register(1, &number, sizeof number);
  set.Register(2, text.data(), text.size());
  set.SetFileName(kFile);
  set.Read();
  zyltest::FuzzRequire(set.Save(), "saved data is saved");
  const auto saved = win::ReadWholeFile(win::MapPath(kFile));
  const auto after = saved ? zylfc::DecodeSaveData(*saved) : std::nullopt;
  zyltest::FuzzRequire(after.has_value(), "saved data reads back");
  for (const auto& [id, bytes] : entries) {
    if (id == 1 || id == 2) continue;
    zyltest::FuzzRequire(after->contains(id) && after->at(id) == bytes, "a save keeps the entries of other ids");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string file = SealedInput(zyltest::FuzzText({data, size}));
  const auto entries = zylfc::DecodeSaveData(file);
  if (entries) CheckRoundTrip(*entries);
  zyltest::WriteFuzzFile(kFile, file);
  CheckSaveKeepsOthers(entries.value_or(zylfc::SaveDataEntries{}));
  return 0;
}
