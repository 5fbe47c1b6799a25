// The host's side of the resource registry: what the modules registered, and the objects the host made
// for them.  Modules register through CZylDataChannelCtrl::RegistZylExtResource.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "win/runtime_class.h"

class CZylResource;

namespace zylfc {

// A name registered again with the same class under another id (a module's start page) adds that id to the
// one registration: both ids name the same resource object.
struct RegisteredResource {
  int id;
  std::string name;
  std::string caption;
  CRuntimeClass* runtimeClass;
  CZylResource* object;  // null until the host attaches one
  std::vector<int> furtherIds = {};  // the ids of the later registrations, in order
};

// Every registration, in the order it was made.
std::vector<RegisteredResource> RegisteredResources();
// Makes object (owned by the caller) the one that name's calls reach.  False when name isn't registered,
// object isn't of its class, or it has an object already.
bool AttachResourceObject(std::string_view name, CZylResource* object);
// The name object is registered under; "" when it is attached to none.
std::string RegisteredNameOf(const CZylResource* object);
// The name registered under id, first or further; "" when none is.
std::string RegisteredNameOfId(int id);
// Forgets a registration and its object (the object is not deleted).
void UnregisterResource(std::string_view name);

}  // namespace zylfc
