// What a module library's GetResourceName_DLL writes, called as the host calls it: the library opened on its
// own, the function given a buffer of kBufferBytes 'x' bytes and the flag kFlagBefore.
//
//   const std::optional<zyltest::WrittenModuleName> written =
//       zyltest::ReadModuleName(zyltest::InBuildFolder(TICKERRA_MODULE));
//   ASSERT_TRUE(written);
//   EXPECT_EQ(written->check, ZYL_MODULE_CHECK_VALUE);
//   EXPECT_EQ(written->buffer.substr(0, 10), std::string("Tickerra\0x", 10));  // its NUL and nothing after
//   EXPECT_EQ(written->flag, zyltest::WrittenModuleName::kFlagBefore);
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>

#include "zylfc/ZylModule.h"

namespace zyltest {

struct WrittenModuleName {
  static constexpr std::size_t kBufferBytes = 32;
  static constexpr int kFlagBefore = 7;

  int check = 0;       // what the function answered
  std::string buffer;  // the kBufferBytes bytes after the call
  int flag = kFlagBefore;
};

// Nothing, with the test failed, when the library does not load or exports no GetResourceName_DLL.
inline std::optional<WrittenModuleName> ReadModuleName(const std::string& libraryPath) {
  void* library = ::dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    ADD_FAILURE() << ::dlerror();
    return std::nullopt;
  }
  const auto getName = reinterpret_cast<GetResourceNameFunction>(::dlsym(library, "GetResourceName_DLL"));
  if (getName == nullptr) {
    ADD_FAILURE() << libraryPath << " exports no GetResourceName_DLL";
    ::dlclose(library);
    return std::nullopt;
  }
  WrittenModuleName written;
  written.buffer.assign(WrittenModuleName::kBufferBytes, 'x');
  written.check = getName(written.buffer.data(), 0, &written.flag);
  ::dlclose(library);
  return written;
}

}  // namespace zyltest
