// Saved-data files from disk: decoded, read into registered buffers and an array of structure records, and
// saved again.  Entries of ids nothing is registered for must survive the save unchanged, and array entries
// decode to what they encode.  The input is the file without its check word (SealedInput.h).
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "SealedInput.h"
#include "win/cstring.h"
#include "win/path.h"
#include "zylfc/SaveData.h"
#include "zyltest/FuzzSupport.h"

namespace {

constexpr char kSavedFile[] = "C:\\saved.dat";
constexpr int kNumberItem = 1, kTextItem = 2, kRowsItem = 3;
constexpr int kRowStruct = 7;
constexpr int kMaxSavedRows = 50;
// More records than any array takes, for the decoder alone.
constexpr std::size_t kAnyRecords = 1000;

struct Row {
  std::int32_t number = 0;
  CString text;
};

// The owner of the array: makes its rows when the read asks.
class Rows final : public zylfc::SaveDataRecordRoom {
 public:
  void* NewRecords(int, int count) override {
    m_rows = std::make_unique<Row[]>(static_cast<std::size_t>(count));
    records = m_rows.get();
    return records;
  }
  void DeleteRecords(int) override {
    m_rows.reset();
    records = nullptr;
  }

  Row* records = nullptr;
  int count = 0;

 private:
  std::unique_ptr<Row[]> m_rows;
};

// Entries decoded, encoded and decoded again are the same entries; so are the arrays they may hold.
void CheckRoundTrip(const zylfc::SaveDataEntries& entries) {
  const auto again = zylfc::DecodeSaveData(zylfc::EncodeSaveData(entries));
  zyltest::FuzzRequire(again && *again == entries, "encoded entries decode to themselves");
  for (const auto& [id, bytes] : entries) {
    const auto array = zylfc::DecodeSaveDataArray(bytes, kAnyRecords);
    if (!array) continue;
    const auto arrayAgain = zylfc::DecodeSaveDataArray(zylfc::EncodeSaveDataArray(*array), kAnyRecords);
    zyltest::FuzzRequire(arrayAgain && *arrayAgain == *array, "encoded arrays decode to themselves");
  }
}

void CheckSaveKeepsOthers(const zylfc::SaveDataEntries& entries) {
  std::int32_t number = 0;
  std::array<char, 8> text{};
  Rows rows;
  zylfc::SaveDataSet set;
  set.Register(kNumberItem, &number, sizeof number);
  set.Register(kTextItem, text.data(), text.size());
  set.RegisterStruct(kRowStruct, sizeof(Row));
  set.RegisterMember(kRowStruct, 1, offsetof(Row, number), zylfc::SaveDataMemberKind::Int);
  set.RegisterMember(kRowStruct, 2, offsetof(Row, text), zylfc::SaveDataMemberKind::Text);
  set.RegisterArray(kRowsItem, kRowStruct, [&rows] { return static_cast<void*>(rows.records); }, &rows.count, 0,
                    kMaxSavedRows);
  set.SetFileName(kSavedFile);
  const bool read = set.Read(rows);
  zyltest::FuzzRequire(rows.count >= 0 && rows.count <= kMaxSavedRows, "a read keeps the array within its bounds");
  zyltest::FuzzRequire(read || rows.count == 0, "a failed read changes nothing");
  zyltest::FuzzRequire(set.Save(), "saved data is saved");
  const auto saved = win::ReadWholeFile(win::MapPath(kSavedFile));
  const auto after = saved ? zylfc::DecodeSaveData(*saved) : std::nullopt;
  zyltest::FuzzRequire(after.has_value(), "saved data reads back");
  for (const auto& [id, bytes] : entries) {
    if (id == kNumberItem || id == kTextItem || id == kRowsItem) continue;
    zyltest::FuzzRequire(after->contains(id) && after->at(id) == bytes, "a save keeps the entries of other ids");
  }
}

}  // namespace

ZYL_FUZZ_TARGET(save_data)(const std::uint8_t* data, std::size_t size) {
  const std::string file = SealedInput(zyltest::FuzzText({data, size}));
  const auto entries = zylfc::DecodeSaveData(file);
  if (entries) CheckRoundTrip(*entries);
  zyltest::WriteFuzzFile(kSavedFile, file);
  CheckSaveKeepsOthers(entries.value_or(zylfc::SaveDataEntries{}));
  return 0;
}
