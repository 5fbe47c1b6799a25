// The work of the module's entry functions (module/NewsmereModule.cpp): the registered name and the resource
// class "Newsmere" registered as 3005.
//
// Host's user-interface thread, in the order the host calls the entry functions.
#pragma once

namespace newsmere {

// GetResourceName_DLL: "Newsmere" with its NUL (the host's buffer has room); the flag is left as it is.
int BindName(char* name);
// InitilizeResource_DLL: registers the resource class under the module's resources; the check value whatever
// the registration answered.
int BindResource();

}  // namespace newsmere
