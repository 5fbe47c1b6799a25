// The messaging library's own resource module: its dialog templates are registered under this handle, and a
// dialog of the library is made while the scope below names it, whatever module its caller had selected.
#pragma once

#include "win/bitmap.h"
#include "zylfc/ZylResourceApp.h"

namespace ticklon {

inline HINSTANCE ResourceInstance() {
  static char tag;
  return reinterpret_cast<HINSTANCE>(&tag);
}

// Dialog templates come from the module AfxGetResourceHandle names while the dialog is made.
class ResourceScope : public CZylResourceApp {
 public:
  ResourceScope() : CZylResourceApp(ResourceInstance()) {}
};

}  // namespace ticklon
