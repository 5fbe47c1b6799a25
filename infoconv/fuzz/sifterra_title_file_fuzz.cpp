// Title files from outside the module's control (damaged on disk, or another writer's): every reader keeps
// within the file, and a merge and a trim over whatever is there neither crash nor leave a file the reader
// takes for more than it holds; a fund table written over whatever is there reads back as the table.
#include <cstring>
#include <filesystem>
#include <memory>

#include "data/FundFiles.h"
#include "data/TitleFile.h"
#include "win/path.h"
#include "zyltest/FuzzSupport.h"

namespace {

constexpr char kTitleFile[] = "C:\\fuzz\\link.hlk";

void CheckReadable() {
  int count = 0;
  sifterra::TitleFileHeader header{};
  std::unique_ptr<sifterra::NameIndexEntry[]> index;
  const auto records = sifterra::ReadIndexedTitleFile(kTitleFile, count, &header, index);
  const auto size = static_cast<long long>(
      std::filesystem::exists(win::MapPath(kTitleFile)) ? std::filesystem::file_size(win::MapPath(kTitleFile)) : 0);
  zyltest::FuzzRequire(count >= 0, "no negative count");
  zyltest::FuzzRequire(records != nullptr || count == 0, "records whenever there is a count");
  if (records == nullptr) return;
  zyltest::FuzzRequire(index != nullptr && 108 + 84LL * header.nameCapacity + 176LL * count <= size,
                       "what is read lies inside the file");
}

}  // namespace

ZYL_FUZZ_TARGET(sifterra_title_file)(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = zyltest::FuzzText({data, size});
  std::filesystem::create_directories(zyltest::FuzzRoot() / "c" / "fuzz");
  zyltest::WriteFuzzFile(kTitleFile, bytes);
  CheckReadable();
  int count = 0;
  for (const int recordSize : {176, 320, 40}) sifterra::ReadTitleRecords(kTitleFile, count, recordSize);
  sifterra::IsIndexFile(kTitleFile);

  const sifterra::FundTableDef tableDef{"10", "股票投资明细"};
  const auto fundTable = reinterpret_cast<const char*>(&tableDef);
  sifterra::WriteTableUnlessSame(kTitleFile, fundTable, 1, sizeof tableDef);
  const auto stored = sifterra::ReadTitleRecords(kTitleFile, count, sizeof tableDef);
  zyltest::FuzzRequire(count == 1 && std::memcmp(stored.get(), fundTable, sizeof tableDef) == 0,
                       "the fund table reads back");
  zyltest::WriteFuzzFile(kTitleFile, bytes);

  char record[176] = {};
  std::memcpy(record + 88, "1.htt", 5);
  const std::int32_t date = 20100813;
  std::memcpy(record, &date, sizeof date);
  std::memcpy(record + 16, &date, sizeof date);
  if (sifterra::MergeLinkFile(kTitleFile, "..\\basedata\\info\\hknw2010\\id0813\\", record, 0) == 1) {
    sifterra::TrimTitleFile(kTitleFile, -1, 4, 1, 1);
  }
  CheckReadable();
  return 0;
}
