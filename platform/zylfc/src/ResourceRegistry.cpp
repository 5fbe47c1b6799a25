/*
 * Keeps one process-wide table of resource modules, each under a name with one or more ids, its
 * runtime class and, later, its object. A name is registered first, then its object is attached,
 * and from then on requests by name reach that object. Each access to the table holds its mutex.
 */
#include "zylfc/ResourceRegistry.h"

#include <algorithm>
#include <mutex>

#include "zylfc/ZylResource.h"

namespace zylfc {
namespace {

struct Registry {
  std::mutex mutex;
  std::vector<RegisteredResource> entries;

  // Takes no lock: the caller must hold the mutex, and the pointer is good only until entries
  // changes.
  RegisteredResource* Find(std::string_view name) {
    auto found = std::ranges::find(entries, name, &RegisteredResource::name);
    return found == entries.end() ? nullptr : &*found;
  }
  RegisteredResource* FindId(int id) {
    auto found = std::ranges::find_if(
        entries, [id](const RegisteredResource& entry) { return entry.id == id || std::ranges::count(entry.furtherIds, id); });
    return found == entries.end() ? nullptr : &*found;
  }
};

Registry& TheRegistry() {
  static Registry* registry = new Registry;  // reached from module libraries unloading at any time
  return *registry;
}

}  // namespace

std::vector<RegisteredResource> RegisteredResources() {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  return registry.entries;
}

bool AttachResourceObject(std::string_view name, CZylResource* object) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  RegisteredResource* entry = registry.Find(name);
  // An object goes in once and must be of the registered class; another can follow only after the
  // name is unregistered and registered again.
  if (!entry || !object || entry->object || !object->IsKindOf(entry->runtimeClass)) return false;
  entry->object = object;
  return true;
}

std::string RegisteredNameOf(const CZylResource* object) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  auto found = std::ranges::find(registry.entries, object, &RegisteredResource::object);
  // Without the test for null, a null object would match the first entry that has none attached
  // yet.
  return object && found != registry.entries.end() ? found->name : std::string();
}

std::string RegisteredNameOfId(int id) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  const RegisteredResource* entry = registry.FindId(id);
  return entry ? entry->name : std::string();
}

void UnregisterResource(std::string_view name) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  std::erase_if(registry.entries, [name](const RegisteredResource& entry) { return entry.name == name; });
}

}  // namespace zylfc

BOOL CZylDataChannelCtrl::RegistZylExtResource(int id, LPCSTR name, LPCSTR caption, CRuntimeClass* runtimeClass) {
  if (!name || !*name || !runtimeClass || !runtimeClass->IsDerivedFrom(RUNTIME_CLASS(CZylResource))) return FALSE;
  zylfc::Registry& registry = zylfc::TheRegistry();
  std::lock_guard lock(registry.mutex);
  // An id may stand for one name only, whether as a first or a further id.
  if (registry.FindId(id)) return FALSE;
  // Registering a name again with the same class adds an id and ignores the new caption: "A" under
  // 10 and then 11 stays one entry, found by either id.
  if (zylfc::RegisteredResource* again = registry.Find(name)) {
    if (again->runtimeClass != runtimeClass) return FALSE;
    again->furtherIds.push_back(id);
    return TRUE;
  }
  registry.entries.push_back({id, name, caption ? caption : "", runtimeClass, nullptr});
  return TRUE;
}

CZylResource* CZylDataChannelCtrl::GetResourceClass(LPCSTR name) {
  if (!name) return nullptr;
  zylfc::Registry& registry = zylfc::TheRegistry();
  std::lock_guard lock(registry.mutex);
  zylfc::RegisteredResource* entry = registry.Find(name);
  // Null means either an unknown name or one whose object is not attached yet.
  return entry ? entry->object : nullptr;
}

LONG CZylDataChannelCtrl::GetResourceData(LPCSTR name, int code, WPARAM wParam, LPARAM lParam, char* buffer, int length,
                                          char** out) {
  CZylResource* resource = GetResourceClass(name);
  if (!resource) {
    zylfc::PutReplyText(buffer, length, std::string("没有找到资源模块：") + (name ? name : ""));
    return -1;
  }
  // The lock was released when GetResourceClass returned, so the module may call back into the
  // registry here without blocking on the non-recursive mutex.
  return resource->ResourceData(code, wParam, lParam, buffer, length, out);
}
