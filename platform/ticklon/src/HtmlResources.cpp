/*
 * Keeps HTML pages in one process-wide map keyed by module and name, where every access takes the
 * same mutex and folds the name to upper case first.
 */
#include "ticklon/HtmlResources.h"

#include <map>
#include <mutex>
#include <utility>

namespace ticklon {

namespace {

struct Registry {
  std::mutex mutex;
  std::map<std::pair<HINSTANCE, std::string>, std::string> pages;  // by module and upper-case name
};

Registry& TheRegistry() {
  // Built on first use, so pages can be registered even while other static objects are still being
  // constructed.
  static Registry registry;
  return registry;
}

std::string KeyName(std::string_view name) {
  std::string key(name);
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return key;
}

}  // namespace

void RegisterHtmlResource(HINSTANCE module, std::string_view name, std::string utf8Page) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  // A second page under the same module and name replaces the first.
  registry.pages[{module, KeyName(name)}] = std::move(utf8Page);
}

void UnregisterHtmlResources(HINSTANCE module) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  std::erase_if(registry.pages, [module](const auto& entry) { return entry.first.first == module; });
}

std::optional<std::string> FindHtmlResource(HINSTANCE module, std::string_view name) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  const auto found = registry.pages.find({module, KeyName(name)});
  if (found == registry.pages.end()) return std::nullopt;
  // Returns a copy made under the lock, so it outlives a later unregistering.
  return found->second;
}

}  // namespace ticklon
