// Bundles from outside unpacked beside themselves, in every mode.  Whatever the entries' names, every file
// written must lie directly in the bundle's folder or its image folder.  The input's first byte picks the
// mode; the rest is the bundle without its check word (SealedInput.h).
#include <filesystem>

#include "SealedInput.h"
#include "core/CombinedFile.h"
#include "zyltest/FuzzSupport.h"

namespace {

constexpr char kBundle[] = "C:\\inbox\\page.zcb";

bool InsideItsFolders(const std::filesystem::path& file, const std::filesystem::path& folder) {
  return file.parent_path() == folder || file.parent_path() == folder / "image";
}

}  // namespace

ZYL_FUZZ_TARGET(bundle_unpack)(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::filesystem::path folder = zyltest::FuzzRoot() / "c/inbox";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directory(folder);
  zyltest::WriteFuzzFile(kBundle, SealedInput(zyltest::FuzzText({data + 1, size - 1})));

  murmelo::UnpackCombinedFile(kBundle, (data[0] & 1) != 0, (data[0] & 2) != 0);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(zyltest::FuzzRoot())) {
    if (entry.is_regular_file()) {
      zyltest::FuzzRequire(InsideItsFolders(entry.path(), folder), "unpacked files stay in the bundle's folders");
    }
  }
  return 0;
}
