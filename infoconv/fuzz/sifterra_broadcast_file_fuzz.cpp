// The day's broadcast file "NMemInfo.htb" as the disk holds it (damaged, or another program's): the reader
// keeps within the file, the store loads only records inside its memory, and a record appended after it
// leaves a file the reader takes whole.  The same bytes are read as the server's brand announcement file.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "data/BroadcastStore.h"
#include "data/Notices.h"
#include "win/filemapping.h"
#include "zyltest/FuzzSupport.h"

namespace {

constexpr char kBroadcastFile[] = "C:\\news\\NMemInfo.htb";

// Mapped once on the first call and then shared by every input of the process; it is never
// deleted.
sifterra::BroadcastStore& Store() {
  static sifterra::BroadcastStore* store = [] {
    // The process number in the scope keeps fuzzers running side by side from sharing one
    // broadcast memory, so it has to be set before Map.
    win::SetNamedMappingScope("sifterra-fuzz-" + std::to_string(::getpid()));
    auto* mapped = new sifterra::BroadcastStore;
    std::string message;
    if (!mapped->Map(sifterra::kBroadcastMemoryName, sifterra::kBroadcastMemorySize, message))
      zyltest::FuzzSetupFailed("the broadcast memory");
    // Removing the name now means none is left behind, however the process ends.
    win::UnlinkNamedMapping(sifterra::kBroadcastMemoryName);  // the mapping stays
    return mapped;
  }();
  return *store;
}

// The sums are made in long long, so large header values can't wrap round and pass. With
// dataOffset 100 and dataSize 50, an entry at 120 may have 30 bytes, ending at 150, but not 31,
// and the file must have at least 150 bytes.
void CheckRead(long long fileSize) {
  const sifterra::BroadcastFile file = sifterra::ReadBroadcastFile(kBroadcastFile);
  const auto& h = file.header;
  // A negative count in a damaged header has to give an empty index.
  zyltest::FuzzRequire(file.index.size() == static_cast<std::size_t>(std::max(h.count, 0)), "an entry per record");
  for (const auto& entry : file.index)
    zyltest::FuzzRequire(entry.offset >= h.dataOffset && entry.offset + static_cast<long long>(entry.length) <=
                                                              h.dataOffset + static_cast<long long>(h.dataSize) &&
                             h.dataOffset + static_cast<long long>(h.dataSize) <= fileSize,
                         "entries inside the data inside the file");
}

void CheckLoaded() {
  const sifterra::BroadcastStore& store = Store();
  const auto& h = store.Header();
  zyltest::FuzzRequire(h.count >= 0 && h.count <= sifterra::kStoreCapacity && h.dataSize >= 0 &&
                           sifterra::kStoreDataOffset + static_cast<long long>(h.dataSize) <=
                               static_cast<long long>(sifterra::kBroadcastMemorySize),
                       "the loaded store fits its memory");
}

}  // namespace

ZYL_FUZZ_TARGET(sifterra_broadcast_file)(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = zyltest::FuzzText({data, size});
  std::filesystem::create_directories(zyltest::FuzzRoot() / "c" / "news");
  zyltest::WriteFuzzFile(kBroadcastFile, bytes);
  CheckRead(static_cast<long long>(bytes.size()));
  // The result of Load is not looked at: the limits in CheckLoaded must hold whether the file was
  // taken or refused.
  Store().Load(kBroadcastFile);
  CheckLoaded();

  const std::string source(176, '\0');
  const std::vector<char> record = sifterra::BuildBroadcastRecord(source.data(), 0, "..\\news\\x.htt", nullptr, 0);
  // Appending may refuse a damaged file; only a result of 1 promises a readable file with at least
  // the new record. It runs after the other checks because it changes the file.
  if (sifterra::AppendBroadcastRecord(kBroadcastFile, 20100813, record.data(), static_cast<int>(record.size())) == 1) {
    const auto after = sifterra::ReadBroadcastFile(kBroadcastFile);
    zyltest::FuzzRequire(after.header.count >= 1, "the appended file reads whole");
  }

  // Parses the input bytes, not the file, which may have grown by now. The text must point into
  // those bytes; an empty text at their very end passes.
  if (const auto notice = sifterra::ParseBrandNotice(bytes))
    zyltest::FuzzRequire(notice->text.data() >= bytes.data() &&
                             notice->text.data() + notice->text.size() <= bytes.data() + bytes.size(),
                         "the announcement's text inside the file");
  return 0;
}
