/*
 * Creates a window from a run-time class, refusing a class that can't make objects or doesn't
 * derive from CWnd.
 */
#include "WindowOfClass.h"

namespace zylfc {

bool IsCreatableWindowClass(const CRuntimeClass* windowClass) {
  return windowClass && windowClass->m_pfnCreateObject && windowClass->IsDerivedFrom(RUNTIME_CLASS(CWnd));
}

std::unique_ptr<CWnd> CreateWindowOfClass(CRuntimeClass* windowClass, LPCSTR caption, DWORD style,
                                          const RECT& rect, CWnd* parent, UINT id) {
  if (!IsCreatableWindowClass(windowClass)) return nullptr;
  // The check above is what makes the static_cast valid. Owning the object from the start means it
  // is deleted when CreateEx fails.
  std::unique_ptr<CWnd> window(static_cast<CWnd*>(windowClass->CreateObject()));
  if (!window || !window->CreateEx(0, nullptr, caption ? caption : "", style, rect, parent, id)) return nullptr;
  return window;
}

}  // namespace zylfc
