// Where a test, fuzz target or benchmark finds what the build made or the checkout holds (a peer program, a module
// library, fixtures): its CMakeLists gives each as a path relative to the build folder (zyl_build_folder_paths),
// resolved here against the build folder of the running program, whatever the working directory.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zyltest {

// The build folder (build/<kind>): every test, fuzz target and benchmark lands one folder below it, in tests/,
// fuzz/ or bench/.
inline std::filesystem::path BuildFolder() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
}

// A path the build gave relative to its folder, as an absolute path.
inline std::string InBuildFolder(std::string_view relative) {
  return (BuildFolder() / relative).lexically_normal().string();
}

}  // namespace zyltest
