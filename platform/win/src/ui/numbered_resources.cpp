/*
 * Keeps a process-wide list of resource tables, which each table joins in its constructor, so that
 * one call can clear a module's entries from all of them.
 */
#include "ui/numbered_resources.h"

#include <vector>

#include "win/bitmap.h"

namespace win::detail {
namespace {

struct Tables {
  std::mutex mutex;
  std::vector<ModuleResourceTable*> all;
};

Tables& Enrolled() {
  static auto* tables = new Tables;  // tables are process-wide statics that are never destroyed
  return *tables;
}

}  // namespace

ModuleResourceTable::ModuleResourceTable() {
  std::lock_guard lock(Enrolled().mutex);
  Enrolled().all.push_back(this);
}

}  // namespace win::detail

namespace win {

void UnregisterResources(HINSTANCE module) {
  std::vector<detail::ModuleResourceTable*> tables;
  {
    // The list is copied so that its lock is released before each Forget takes its table's own
    // lock.
    std::lock_guard lock(detail::Enrolled().mutex);
    tables = detail::Enrolled().all;
  }
  for (detail::ModuleResourceTable* table : tables) table->Forget(module);
}

}  // namespace win
