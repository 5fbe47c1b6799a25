// Program files of the upgrade list: the version resource read from a PE image in memory, and from the same
// bytes as a file, read a page at a time; both must give the same answer.
#include "VersionResource.h"
#include "win/path.h"
#include "zyltest/FuzzSupport.h"

namespace {

bool SameAnswer(const std::optional<keelbrin::FileVersionInfo>& a, const std::optional<keelbrin::FileVersionInfo>& b) {
  if (!a || !b) return !a && !b;
  return a->productVersionMS == b->productVersionMS && a->productVersionLS == b->productVersionLS &&
         a->productName == b->productName && a->comments == b->comments;
}

}  // namespace

ZYL_FUZZ_TARGET(version_resource)(const std::uint8_t* data, std::size_t size) {
  constexpr const char* kProgramFile = "C:\\program.exe";
  const auto fromMemory = keelbrin::ReadVersionResource({data, size});
  zyltest::WriteFuzzFile(kProgramFile, zyltest::FuzzText({data, size}));
  const auto fromFile = keelbrin::ReadFileVersionResource(win::MapPath(kProgramFile));
  zyltest::FuzzRequire(SameAnswer(fromMemory, fromFile), "the file and the memory give the same version");
  return 0;
}
