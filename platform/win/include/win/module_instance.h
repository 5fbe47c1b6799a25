// The instance handle of a loaded module library or program.
#pragma once

#include "win/types.h"

namespace win {

// The instance handle of the loaded library or program that holds the address (its load address): what a
// module registers its resources under, found from an object of its own.  Null for an address no loaded object
// holds.  Any thread.
HINSTANCE ModuleInstanceOf(const void* addressInModule);

}  // namespace win
