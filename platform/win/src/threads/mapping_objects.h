// File-mapping handles in the kernel-object table (threads/sync.cpp), for win/filemapping.h.
#pragma once

#include "win/types.h"

namespace win::detail {

// A handle owning the shared memory descriptor; CloseHandle closes it.
HANDLE AddMappingObject(int descriptor);
// The descriptor a handle stands for; -1 for a handle of another kind or none.
int MappingDescriptorOfHandle(HANDLE handle);

}  // namespace win::detail
