// Inside the platform: the numbered resources that modules register under their instance handles, one table
// per kind (bitmaps, icons, menus, dialog templates).
//
// No resource files of the original modules exist, so each module registers its numbered resources in code
// before anything loads them.  Numbers are per module: 3179 may be a different menu in two modules, so a
// look-up asks the module that loads first, then the null module, whose resources serve every module that has
// none of its own under that number.  UnregisterResources (win/bitmap.h) forgets a module's resources of
// every kind.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "win/types.h"

namespace win::detail {

// A table that UnregisterResources empties of a module's resources.
class ModuleResourceTable {
 public:
  virtual void Forget(HINSTANCE module) = 0;

 protected:
  ModuleResourceTable();  // enrols the table; tables live as long as the process
  ~ModuleResourceTable() = default;
};

template <typename Resource>
class NumberedResources final : public ModuleResourceTable {
 public:
  // Registers or replaces a module's resource number `id`.
  void Register(HINSTANCE module, UINT id, Resource resource) {
    std::lock_guard lock(m_mutex);
    m_resources.insert_or_assign(std::pair{module, id}, std::move(resource));
  }

  // A copy of the module's resource `id`, else of the null module's, else nothing.
  std::optional<Resource> Find(HINSTANCE module, UINT id) const {
    std::lock_guard lock(m_mutex);
    auto it = m_resources.find({module, id});
    if (it == m_resources.end()) it = m_resources.find({nullptr, id});
    if (it == m_resources.end()) return std::nullopt;
    return it->second;
  }

  void Forget(HINSTANCE module) override {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_resources, [&](const auto& entry) { return entry.first.first == module; });
  }

 private:
  mutable std::mutex m_mutex;
  std::map<std::pair<HINSTANCE, UINT>, Resource> m_resources;
};

// The number of an integer resource name (MAKEINTRESOURCE); IS_INTRESOURCE tells whether a name is one.
inline UINT ResourceNumber(LPCSTR name) { return static_cast<UINT>(reinterpret_cast<std::uintptr_t>(name)); }

}  // namespace win::detail
