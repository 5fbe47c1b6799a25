// Bundles from outside: opened, every entry walked and read, written back and opened again, which must give
// the same entries.  The input is the bundle without its check word (SealedInput.h).
#include <string>
#include <vector>

#include "SealedInput.h"
#include "zylfc/ZylFileCombinate.h"
#include "zyltest/FuzzSupport.h"

namespace {

constexpr char kBundleFile[] = "C:\\input.zcb";
// A different name from the input's, so writing the copy never replaces the file the first bundle
// was opened from.
constexpr char kCopy[] = "C:\\copy.zcb";

struct EntryRead {
  std::string name;
  std::string data;
  int date = 0;
  int time = 0;
  bool operator==(const EntryRead&) const = default;
};

// Each step of the walk moves the position on through GetNextFile, then reads the entry by the
// name it gave. The buffer from ReadFile belongs to the caller and is released with delete[] once
// copied.
std::vector<EntryRead> ReadEntries(const CZylFileCombinate& bundle) {
  std::vector<EntryRead> entries;
  for (POSITION position = bundle.GetFirstFilePosition(); position != nullptr;) {
    CString name;
    bundle.GetNextFile(position, name);
    EntryRead& entry = entries.emplace_back();
    entry.name = name.GetString();
    char* data = nullptr;
    int length = 0;
    zyltest::FuzzRequire(bundle.ReadFile(name, data, length, entry.date, entry.time), "a listed entry reads");
    // Copied by length, not as a C string, so zero bytes inside an entry are kept and compared.
    entry.data.assign(data, static_cast<std::size_t>(length));
    delete[] data;
  }
  zyltest::FuzzRequire(static_cast<int>(entries.size()) == bundle.GetFileCount(), "the walk meets every entry");
  return entries;
}

}  // namespace

ZYL_FUZZ_TARGET(bundle_file)(const std::uint8_t* data, std::size_t size) {
  zyltest::WriteFuzzFile(kBundleFile, SealedInput(zyltest::FuzzText({data, size})));
  CZylFileCombinate bundle;
  // Refusing the input is a valid outcome and ends the run; once it opens, every later step must
  // succeed.
  if (!bundle.OpenCombinatedFile(kBundleFile)) return 0;
  const std::vector<EntryRead> entries = ReadEntries(bundle);
  zyltest::FuzzRequire(bundle.WriteCombinatedFile(kCopy), "an opened bundle is written");
  CZylFileCombinate copy;
  zyltest::FuzzRequire(copy.OpenCombinatedFile(kCopy), "a written bundle opens");
  // Vectors compare element by element, so the copy must also keep the entries' order, dates and
  // times.
  zyltest::FuzzRequire(ReadEntries(copy) == entries, "a written bundle holds the same entries");
  return 0;
}
