/*
 * Wraps the POSIX dynamic loader: Open turns a path into an owned handle, Symbol looks names up in
 * it, and the destructor gives the handle back.
 */
#include "ModuleLibrary.h"

#include <dlfcn.h>

namespace zylhost {

std::unique_ptr<ModuleLibrary> ModuleLibrary::Open(const std::filesystem::path& path, std::string& error) {
  // Local binding: the entry functions of one module never stand in for another's.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* reason = dlerror();
    error = reason ? reason : "unknown loader error";
    return nullptr;
  }
  return std::unique_ptr<ModuleLibrary>(new ModuleLibrary(handle));
}

bool ModuleLibrary::IsLoaded(const std::filesystem::path& path) {
  // RTLD_NOLOAD loads nothing, but a hit still adds a reference, which dlclose must drop again.
  void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

ModuleLibrary::~ModuleLibrary() { dlclose(m_handle); }

void* ModuleLibrary::Symbol(const char* name) const { return dlsym(m_handle, name); }

}  // namespace zylhost
