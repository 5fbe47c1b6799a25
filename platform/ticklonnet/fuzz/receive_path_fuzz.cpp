// A peer's path of a file it sends: the bare name taken from it places the file in the receive folder and
// nowhere else.  Each input is placed twice: the second placement must not take the first one's file, and a
// placement given back leaves nothing behind.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "FileTransfer.h"
#include "win/path.h"
#include "zyltest/FuzzSupport.h"

namespace {

constexpr char kFolder[] = "C:\\fuzz\\in";

bool DirectlyInFolder(const std::string& windowsPath) {
  const std::filesystem::path file = std::filesystem::weakly_canonical(win::MapPath(windowsPath));
  return file.parent_path() == std::filesystem::weakly_canonical(win::MapPath(kFolder));
}

bool IsEmptyFile(const std::string& windowsPath) {
  std::error_code error;
  const std::filesystem::path file = win::MapPath(windowsPath);
  return std::filesystem::is_regular_file(file, error) && std::filesystem::file_size(file, error) == 0;
}

}  // namespace

ZYL_FUZZ_TARGET(receive_path)(const std::uint8_t* data, std::size_t size) {
  zyltest::FuzzRoot();
  const std::string_view peerPath = zyltest::FuzzText({data, size});
  const std::string_view bareName = kivnet::BareNameOf(peerPath);
  const std::optional<std::string> first = kivnet::ClaimReceivePath(kFolder, bareName);
  if (!first) return 0;
  zyltest::FuzzRequire(win::IsPlainFileName(bareName), "only a plain name is placed");
  zyltest::FuzzRequire(DirectlyInFolder(*first) && IsEmptyFile(*first), "the file is claimed in the receive folder");
  const std::optional<std::string> second = kivnet::ClaimReceivePath(kFolder, bareName);
  zyltest::FuzzRequire(second && *second != *first && DirectlyInFolder(*second) && IsEmptyFile(*second),
                       "a taken name is never given again");
  for (const std::string& claimed : {*first, *second}) {
    kivnet::ReleaseReceivePath(claimed);
    zyltest::FuzzRequire(!std::filesystem::exists(win::MapPath(claimed)), "a claim given back leaves nothing");
  }
  return 0;
}
