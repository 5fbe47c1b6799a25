// A module library opened with the dynamic loader, closed with the object.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "win/types.h"

namespace zylhost {

class ModuleLibrary {
 public:
  // The library, or null with the loader's reason in error.
  static std::unique_ptr<ModuleLibrary> Open(const std::filesystem::path& path, std::string& error);
  // Whether the library is part of the process already (one the host itself is linked with).
  static bool IsLoaded(const std::filesystem::path& path);
  ~ModuleLibrary();
  ModuleLibrary(const ModuleLibrary&) = delete;
  ModuleLibrary& operator=(const ModuleLibrary&) = delete;

  // The address of an exported symbol, or null.
  void* Symbol(const char* name) const;
  template <class Function>
  Function EntryFunction(const char* name) const {
    return reinterpret_cast<Function>(Symbol(name));
  }
  // The module handle the entry functions receive.
  HINSTANCE Instance() const { return static_cast<HINSTANCE>(m_handle); }

 private:
  explicit ModuleLibrary(void* handle) : m_handle(handle) {}
  void* m_handle;
};

}  // namespace zylhost
