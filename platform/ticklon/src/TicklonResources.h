// The messaging library's own resource module: its dialog templates are registered under this handle, and a
// dialog of the library is made while the scope below names it, whatever module its caller had selected.
#pragma once

#include "win/bitmap.h"

namespace ticklon {

inline HINSTANCE ResourceInstance() {
  static char tag;
  return reinterpret_cast<HINSTANCE>(&tag);
}

// Dialog templates come from the module AfxGetResourceHandle names while the dialog is made.
class ResourceScope {
 public:
  ResourceScope() : m_previous(AfxGetResourceHandle()) { AfxSetResourceHandle(ResourceInstance()); }
  ~ResourceScope() { AfxSetResourceHandle(m_previous); }
  ResourceScope(const ResourceScope&) = delete;
  ResourceScope& operator=(const ResourceScope&) = delete;

 private:
  HINSTANCE m_previous;
};

}  // namespace ticklon
